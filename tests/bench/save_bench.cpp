// Writing and reading back a large journey: an autosave must fit in a frame.

#include "core/journey.h"
#include "core/world.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <benchmark/benchmark.h>

namespace qiongli {
namespace {

// 1,500 nodes, 300 buildings with chests full, a full journal and long lists.
GameState large() {
  GameState s = newOdysseyJourney(20261022);
  const char* types[] = {"tree", "rock", "bush", "grass", "flower", "ore"};
  for (int i = 0; s.nodes.size() < 1500; ++i) {
    double x = 300.5 + (i * 37) % 3000, y = 350.25 + (i * 53) % 2100;
    if (isLand(x, y)) s.nodes.push_back({.id = "c" + std::to_string(i), .type = types[i % 6], .x = x, .y = y, .hp = 1});
  }
  for (int i = 0; s.buildings.size() < 300; ++i) {
    double x = 500.75 + (i * 71) % 2600, y = 500.5 + (i * 29) % 1800;
    if (!isLand(x, y)) continue;
    Building b{.builtAt = 28.0 + i, .id = "b" + std::to_string(i) + "-2800", .type = i % 3 ? "campfire" : "chest",
               .x = x, .y = y, .fuel = i % 3 ? 120.5 : 0.0};
    if (b.type == "chest") b.inventory = ItemBag{};
    if (b.inventory)
      for (const char* item : {"wood", "stone", "ore", "berry", "grass"}) (*b.inventory)[item] = 99;
    s.buildings.push_back(b);
  }
  for (int i = 0; i < 80; ++i) say(s, "第 " + std::to_string(i) + " 天。你平安度过了一个夜晚。", true);
  for (int i = 0; i < 22; ++i)
    for (int j = 0; j < 17; ++j) s.explored.push_back(std::to_string(i) + "," + std::to_string(j));
  return s;
}

void BM_SerializeLarge(benchmark::State& st) {
  installGame();
  GameState s = large();
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string text = serializeState(s);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeLarge)->Unit(benchmark::kMillisecond);

void BM_ParseLarge(benchmark::State& st) {
  installGame();
  std::string text = serializeState(large());
  for (auto _ : st) benchmark::DoNotOptimize(parseSave(text));
}
BENCHMARK(BM_ParseLarge)->Unit(benchmark::kMillisecond);

// The load of the same journey, step by step: the text to a JSON document,
// the checks on the document, the document to a journey.
void BM_LoadLargeRead(benchmark::State& st) {
  installGame();
  std::string text = serializeState(large());
  for (auto _ : st) benchmark::DoNotOptimize(readRecord(text));
}
BENCHMARK(BM_LoadLargeRead)->Unit(benchmark::kMillisecond);

void BM_LoadLargeCheck(benchmark::State& st) {
  installGame();
  // A record of this version: the checks leave it as it is.
  Json record = readRecord(serializeState(large()));
  for (auto _ : st) benchmark::DoNotOptimize(checkRecord(record));
}
BENCHMARK(BM_LoadLargeCheck)->Unit(benchmark::kMillisecond);

void BM_LoadLargeConvert(benchmark::State& st) {
  installGame();
  const Json record = readRecord(serializeState(large()));
  for (auto _ : st) benchmark::DoNotOptimize(recordToState(record));
}
BENCHMARK(BM_LoadLargeConvert)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qiongli
