// The crowded map the benchmarks share: 1,500 nodes and 300 buildings on the
// home island. A module that adds things to step or draw adds its share here.
#pragma once

#include "core/journey.h"
#include "core/json.h"
#include "core/world.h"

#include <string>

namespace qiongli {

inline GameState crowded() {
  GameState s = newOdysseyJourney(20261022);
  const char* types[] = {"tree", "rock", "bush", "grass", "flower", "ore"};
  for (int i = 0; s.nodes.size() < 1500; ++i) {
    double x = 300 + (i * 37) % 3000, y = 350 + (i * 53) % 2100;
    if (!isLand(x, y)) continue;
    s.nodes.push_back({.id = "c" + std::to_string(i), .type = types[i % 6], .x = x, .y = y, .hp = 1});
  }
  const char* kinds[] = {"campfire", "chest", "farm", "drill", "shelter", "table", "cookpot", "trap"};
  for (int i = 0; s.buildings.size() < 300; ++i) {
    double x = 500 + (i * 71) % 2600, y = 500 + (i * 29) % 1800;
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
