// The crowded map the benchmarks share: 1,500 nodes and 300 buildings on the
// home island, or `scale` times as many (more than a save may hold: a map of
// what is to come, to see that a frame's cost follows the view, not the map).
// A module that adds things to step or draw adds its share here.
#pragma once

#include "core/journey.h"
#include "core/json.h"
#include "core/world.h"

#include <cmath>
#include <string>

namespace qiongli {

inline GameState crowded(int scale = 1) {
  GameState s = newOdysseyJourney(20261022);
  const char* types[] = {"tree", "rock", "bush", "grass", "flower", "ore"};
  const std::size_t nodes = 1500 * static_cast<std::size_t>(scale), buildings = 300 * static_cast<std::size_t>(scale);
  // Beyond the first tenth, spots move by a fraction of a unit per round so
  // that they do not all stand on the same few lines.
  for (int i = 0; s.nodes.size() < nodes; ++i) {
    double jitter = (i / 3000) * 0.37;
    double x = 300 + (i * 37) % 3000 + std::fmod(jitter * 97, 37), y = 350 + (i * 53) % 2100 + std::fmod(jitter * 61, 53);
    if (!isLand(x, y)) continue;
    s.nodes.push_back({.id = "c" + std::to_string(i), .type = types[i % 6], .x = x, .y = y, .hp = 1});
  }
  const char* kinds[] = {"campfire", "chest", "farm", "drill", "shelter", "table", "cookpot", "trap"};
  for (int i = 0; s.buildings.size() < buildings; ++i) {
    double jitter = (i / 2600) * 0.37;
    double x = 500 + (i * 71) % 2600 + std::fmod(jitter * 89, 71), y = 500 + (i * 29) % 1800 + std::fmod(jitter * 43, 29);
    if (!isLand(x, y)) continue;
    s.buildings.push_back({.builtAt = 28, .id = "b" + std::to_string(i) + "-2800", .type = kinds[i % 8], .x = x,
                           .y = y, .fuel = i % 8 == 0 ? 200.0 : 0.0});
    // Pots stewing and traps baited, all the run long.
    Building& b = s.buildings.back();
    if (b.type == "cookpot") {
      b.inventory.emplace();
      b.extra["kitchen"] = Json{{"dish", "stew"}, {"readyAt", 1e8}};
    } else if (b.type == "trap") {
      b.inventory.emplace();
      b.extra["baitAt"] = 1e8;
    }
  }
  return s;
}

}  // namespace qiongli
