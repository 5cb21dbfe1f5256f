// Creating and writing a journey.

#include "core/journey.h"
#include "persist/save.h"
#include "game/install.h"

#include <benchmark/benchmark.h>

namespace qiongli {
namespace {

// Both benchmarks install the game before the timed loop starts and use one fixed seed, so every
// pass gets the same input.
void BM_NewJourney(benchmark::State& st) {
  installGame();
  for (auto _ : st) benchmark::DoNotOptimize(newJourney(20261022));
}
BENCHMARK(BM_NewJourney)->Unit(benchmark::kMicrosecond);

void BM_SerializeState(benchmark::State& st) {
  installGame();
  GameState s = newOdysseyJourney(20261022);
  // Kept outside the loop so the last text's length outlives it and can be reported beside the
  // time.
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string text = serializeState(s);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeState)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qiongli
