// What every HUD refresh asks of the tiers, on the crowded map: the growth
// strip's conditions, the quest card's guide and the advice cards. Tier 1
// reads the first rite's list, 2 the beacon's (buildings scanned), 7 the
// station list with the gardens' regions.

#include "core/queries.h"
#include "game/install.h"
#include "tests/bench/crowded.h"

#include <benchmark/benchmark.h>

namespace qiongli {
namespace {

GameState atTier(int level) {
  installGame();
  GameState s = crowded();
  s.level = level;
  s.chapterCompleted = level >= 3;
  return s;
}

void BM_PromotionConditions(benchmark::State& st) {
  const GameState s = atTier(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(promotionConditions(s));
}
BENCHMARK(BM_PromotionConditions)->Arg(1)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

void BM_ChapterGuide(benchmark::State& st) {
  const GameState s = atTier(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(guideGoal(s));
}
BENCHMARK(BM_ChapterGuide)->Arg(1)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

void BM_AdviceList(benchmark::State& st) {
  const GameState s = atTier(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(advice(s));
}
BENCHMARK(BM_AdviceList)->Arg(1)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qiongli
