// Frames of the default and the crowded scenes against the record in
// tests/fixtures/frames: culling, caching and packing must leave every
// frame's picture exactly as it was. QIONGLI_RECORD_FRAMES=1 rewrites the
// record (only for a change that is meant to alter the picture).

#include "core/journey.h"
#include "game/install.h"
#include "tests/bench/crowded.h"
#include "tests/render_frames_test.h"
#include "ui/memory_platform.h"
#include "ui/renderer.h"
#include "ui/sprite_list.h"
#include "ui/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qiongli {
namespace {

struct Scene {
  const char* name;
  GameState (*make)();
  double time;
  std::vector<Point> spots;  // where the player stands, the camera on them
  enum Screen { desk, sharp, phone } screen = desk;  // sharp: twice the pixels
};

GameState plain() { return newOdysseyJourney(); }
GameState crowd() { return crowded(); }

std::string frames(const Scene& scene) {
  installGame();
  testkit::PictureLog log;
  MemorySurface surface;
  if (scene.screen == Scene::sharp) surface.ratio = 2;
  if (scene.screen == Scene::phone) {
    surface.w = 390, surface.h = 844, surface.ratio = 3;
    surface.device.coarsePointer = true;
  }
  WorldRenderer renderer{surface};
  log.worldSize(surface.bufferWidth, surface.bufferHeight);
  // The terrain as one picture: its tiles are logged as parts of it.
  DrawList terrain;
  double ts = renderer.terrainScale();
  terrain.setTransform(ts, 0, 0, ts, 0, 0);
  drawTerrain(terrain, "home");
  log.tiledPicture(terrain, std::round(3600 * ts), std::round(2800 * ts));
  for (std::size_t i = 0; i < kSprites.size(); ++i) renderer.spriteLoaded(static_cast<int>(i));
  GameState s = scene.make();
  s.time = scene.time;
  std::string out;
  for (const Point& at : scene.spots) {
    s.player.x = at.x;
    s.player.y = at.y;
    renderer.camera = at;
    // The first frame at a spot makes its rasters; the second is the steady one.
    renderer.render(s, 0.016);
    log.frame(surface.lastOps, renderer.list());
    renderer.render(s, 0.016);
    out += "# frame at " + std::to_string(at.x) + "," + std::to_string(at.y) + "\n";
    out += log.frame(surface.lastOps, renderer.list());
  }
  return out;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RenderFrames, TheDefaultAndCrowdedScenesPaintAsRecorded) {
  const Scene scenes[] = {
      {"default-day", plain, 60, {{1100, 1050}}},
      {"default-night", plain, 300 + 240, {{1100, 1050}}},
      // Dusk and night over the crowd, in the middle and at each edge of the map.
      {"crowded-dusk", crowd, 215, {{1800, 1400}, {40, 40}, {3560, 2760}, {40, 2760}, {3560, 40}}},
      {"crowded-night", crowd, 300 + 240, {{1200, 900}, {2600, 1900}}},
      // Pictures scaled to the screen: a sharp screen, and a phone's smaller
      // terrain picture under its closer camera.
      {"sharp-dusk", crowd, 215, {{1800, 1400}, {40, 2760}}, Scene::sharp},
      {"phone-dusk", crowd, 215, {{1800, 1400}, {3560, 40}}, Scene::phone},
  };
  const bool record = std::getenv("QIONGLI_RECORD_FRAMES") != nullptr;
  for (const Scene& scene : scenes) {
    std::string path = std::string(QIONGLI_SOURCE_DIR) + "/tests/fixtures/frames/" + scene.name + ".txt";
    std::string got = frames(scene);
    if (record) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    std::string want = read(path);
    ASSERT_FALSE(want.empty()) << "no record at " << path;
    if (got == want) continue;
    std::string mine = std::string(QIONGLI_BIN_DIR) + "/" + scene.name + ".frames.txt";
    std::ofstream(mine, std::ios::binary) << got;
    ADD_FAILURE() << scene.name << " paints differently: compare " << mine << " with " << path;
  }
}

}  // namespace
}  // namespace qiongli
