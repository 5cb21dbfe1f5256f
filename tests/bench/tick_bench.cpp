// One simulation step on a new journey and on a crowded map.

#include "core/journey.h"
#include "core/movement.h"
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

}  // namespace
}  // namespace qiongli
