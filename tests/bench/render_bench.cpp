// Building one frame's command list for the crowded map and for ten times
// its crowd, at dusk (darkness with every campfire's light), walking. The
// page's replay of the list is measured by `make bench-web`.

#include "core/journey.h"
#include "game/install.h"
#include "tests/bench/crowded.h"
#include "ui/renderer.h"
#include "ui/sprite_list.h"

#include <benchmark/benchmark.h>

namespace qiongli {
namespace {

// A page that takes the list and keeps nothing.
class NullSurface : public Surface {
 public:
  double width() const override { return 1280; }
  double height() const override { return 820; }
  double pixelRatio() const override { return 1; }
  DeviceHints hints() const override { return {}; }
  void setBufferSize(int, int) override {}
  void loadSprite(int) override {}
  void unloadSprite(int) override {}
  double measureText(std::string_view, std::string_view text) override { return 7.0 * static_cast<double>(text.size()); }
  std::vector<int> present(DrawList& list) override {
    commands = list.ops().size();
    return {};
  }
  std::size_t commands = 0;
};

void frames(benchmark::State& st, GameState s) {
  NullSurface surface;
  WorldRenderer renderer{surface};
  for (std::size_t i = 0; i < kSprites.size(); ++i) renderer.spriteLoaded(static_cast<int>(i));
  s.time = 215;
  const double x0 = s.player.x;
  int n = 0;
  for (auto _ : st) {
    // Back and forth across 600 units, a step a frame.
    s.player.x = x0 + std::abs((n++ % 240) - 120) * 5.0;
    renderer.render(s, 1.0 / 60);
  }
  st.counters["floats"] = static_cast<double>(surface.commands);
}

void BM_FrameCrowded(benchmark::State& st) {
  installGame();
  frames(st, crowded());
}
BENCHMARK(BM_FrameCrowded)->Unit(benchmark::kMicrosecond);

// Ten times the crowd over the same island: ten times as much in view.
void BM_FrameTenfold(benchmark::State& st) {
  installGame();
  frames(st, crowded(10));
}
BENCHMARK(BM_FrameTenfold)->Unit(benchmark::kMicrosecond);

// The crowded view in a map holding ten times the crowd, the rest of it out
// of sight: what a frame costs follows the view, not the map.
void BM_FrameCrowdedInATenfoldMap(benchmark::State& st) {
  installGame();
  GameState s = crowded();
  const GameState more = crowded(9);
  const double west = s.player.x + 1400;  // the walk and its view stay west of this
  for (MapNode n : more.nodes) {
    n.id += "-far";
    n.x = west + std::fmod(n.x, 3600 - west);
    s.nodes.push_back(std::move(n));
  }
  for (Building b : more.buildings) {
    b.id += "-far";
    b.x = west + std::fmod(b.x, 3600 - west);
    s.buildings.push_back(std::move(b));
  }
  frames(st, std::move(s));
}
BENCHMARK(BM_FrameCrowdedInATenfoldMap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qiongli
