// One simulation step on a new journey, on a crowded map, and on a crowded map
// in the middle of a fight; one hammer swing over a crowd.

#include "core/creatures.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/tick.h"
#include "core/world.h"
#include "game/install.h"
#include "tests/bench/crowded.h"

#include <benchmark/benchmark.h>

namespace qiongli {
namespace {

void run(benchmark::State& st, GameState s) {
  Controls walk{.x = 1, .y = 0.3};
  int n = 0;
  for (auto _ : st) {
    // Turn round now and then so the player stays on land.
    if (++n % 240 == 0) walk.x = -walk.x;
    tick(s, 1.0 / 60, walk);
    if (s.status != "playing") {
      s.status = "playing";
      s.player.hp = 100;
    }
  }
}

void BM_TickNewJourney(benchmark::State& st) {
  installGame();
  run(st, newOdysseyJourney(20261022));
}
BENCHMARK(BM_TickNewJourney)->Unit(benchmark::kMicrosecond);

void BM_TickCrowded(benchmark::State& st) {
  installGame();
  run(st, crowded());
}
BENCHMARK(BM_TickCrowded)->Unit(benchmark::kMicrosecond);

// Ten times the crowd: more than a save holds, what the coming lands may.
void BM_TickTenfold(benchmark::State& st) {
  installGame();
  run(st, crowded(10));
}
BENCHMARK(BM_TickTenfold)->Unit(benchmark::kMicrosecond);

// The crowded map at night with a full map of creatures around the player,
// all of them engaged, and four shadows.
GameState fighting() {
  GameState s = crowded();
  s.time = 300 + 240;  // night
  const char* kinds[] = {"boar", "spider", "rockling", "emberling", "frostwolf", "icecrab"};
  ExpeditionState& e = *expedition(s);
  for (int i = 0; e.creatures.size() < 40; ++i) {
    double x = s.player.x + (i % 8 - 3.5) * 30, y = s.player.y + (i / 8 - 2.5) * 30;
    if (!isLand(x, y)) continue;
    const char* kind = kinds[i % 6];
    e.creatures.push_back({.id = "m" + std::to_string(i), .kind = kind, .x = x, .y = y, .homeX = x, .homeY = y,
                           .hp = CREATURES().find(kind)->hp, .alert = 1e6});
  }
  for (int i = 0; i < 4; ++i)
    s.enemies.push_back({"e" + std::to_string(i), s.player.x + 200 * (i % 2 ? 1 : -1), s.player.y + 100 * i, 35});
  s.enemyClock = -1e9;  // the four stay four
  return s;
}

void BM_TickFighting(benchmark::State& st) {
  installGame();
  GameState s = fighting();
  expedition(s)->invulnerable = 1e9;  // the fight goes on
  run(st, s);
}
BENCHMARK(BM_TickFighting)->Unit(benchmark::kMicrosecond);

void BM_HammerSwingOverACrowd(benchmark::State& st) {
  installGame();
  const GameState start = [] {
    GameState s = fighting();
    s.inventory["hammer"] = 1;
    s.durability["hammer"] = 120;
    expedition(s)->equipped = std::string("hammer");
    for (Creature& c : expedition(s)->creatures) c.hp = 1e6;  // none falls
    return s;
  }();
  GameState s = start;
  for (auto _ : st) {
    s.attackCooldown = 0;
    s.durability["hammer"] = 120;
    benchmark::DoNotOptimize(attack(s));
  }
}
BENCHMARK(BM_HammerSwingOverACrowd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qiongli
