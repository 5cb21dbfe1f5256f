// The world renderer's pure parts and one frame against the in-memory surface.

#include "core/journey.h"
#include "core/survival.h"
#include "game/install.h"
#include "tests/render_frames_test.h"
#include "tests/scoped_module.h"
#include "ui/memory_platform.h"
#include "ui/renderer.h"
#include "ui/sprite_cache.h"
#include "ui/sprite_list.h"
#include "ui/terrain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace qiongli {
namespace {

// The window size times the pixel ratio gives the buffer, unless that holds more pixels than the
// budget; then the ratio drops to sqrt(budget / window area). Both sides are cut down to whole
// pixels: 820 · 1.5433 = 1265.5 gives 1265, so rounding must not carry the buffer over its budget.
TEST(CanvasBufferSize, CapsByPixelBudget) {
  struct Case {
    double w, h, ratio;
    bool mobile;
    std::string_view quality;
    BufferSize expected;
  } cases[] = {
      {1280, 820, 1, false, "auto", {1280, 820}},
      {1280, 820, 2, false, "auto", {1975, 1265}},   // sqrt(2.5e6 / (1280 · 820)) = 1.543
      {1280, 820, 2, false, "clear", {2498, 1600}},  // budget 4e6
      {1280, 820, 3, false, "smooth", {1530, 980}},  // budget 1.5e6
      {390, 844, 3, true, "auto", {585, 1266}},      // the mobile cap 1.5
      {800, 1280, 3, true, "smooth", {750, 1200}},   // budget 0.9e6
      {800, 1280, 3, true, "auto", {968, 1549}},     // budget 1.5e6
      {800, 600, 0, false, "auto", {800, 600}},      // no ratio reads as 1
      {800, 600, 0.05, false, "auto", {80, 60}},     // at least 0.1
      {1, 1, 1, false, "auto", {1, 1}},
  };
  // The sizes are compared exactly, so a change from cutting to rounding fails here, as does a
  // changed budget.
  for (const Case& c : cases)
    EXPECT_EQ(canvasBufferSize(c.w, c.h, c.ratio, c.mobile, c.quality), c.expected)
        << c.w << "x" << c.h << " @" << c.ratio << " " << c.quality;
}

TEST(DarknessBufferSize, FollowsTheQualityNotThePixelRatio) {
  struct Case {
    double w, h;
    bool mobile;
    std::string_view quality;
    BufferSize expected;
  } cases[] = {
      {1280, 820, false, "auto", {832, 533}},
      {1280, 820, false, "clear", {1280, 820}},
      {1280, 820, false, "smooth", {640, 410}},
      {390, 844, true, "auto", {293, 633}},
      {390, 844, true, "clear", {293, 633}},
      {390, 844, true, "smooth", {195, 422}},
      {1, 1, false, "smooth", {1, 1}},  // never empty
  };
  for (const Case& c : cases)
    EXPECT_EQ(darknessBufferSize(c.w, c.h, c.mobile, c.quality), c.expected) << c.w << "x" << c.h << " " << c.quality;
}

// The recurrence is written out a second time here, and relies on unsigned 32-bit arithmetic
// wrapping at 4294967296. The terrain is drawn from this sequence, so any change to it would move
// the scenery.
TEST(TerrainRandom, FollowsTheLinearCongruentialSequenceFrom17) {
  TerrainRandom r;
  std::uint32_t state = 17;
  for (int k = 0; k < 1000; ++k) {
    state = state * 1664525u + 1013904223u;
    ASSERT_DOUBLE_EQ(r.next(), state / 4294967296.0) << k;
  }
  // A literal first value guards against the same slip in both copies of the recurrence: 17 ·
  // 1664525 + 1013904223 = 1042201148, which is about 0.2427 after the division.
  TerrainRandom fresh;
  EXPECT_NEAR(fresh.next(), 1042201148 / 4294967296.0, 1e-15);
}

TEST(Terrain, IsTheSameEveryTimeAndRealmsDifferOnlyWhereTheyShould) {
  // Each build gets its own list, so its text numbers start from 0 again and two op streams can be
  // compared number by number.
  auto build = [](std::string_view realm) {
    DrawList list;
    drawTerrain(list, realm);
    return list.ops();
  };
  std::vector<float> home = build("home");
  EXPECT_EQ(home, build("home"));
  // Only the lengths are compared, so verdant may use other colours but may not add or drop an
  // operation.
  EXPECT_EQ(home.size(), build("verdant").size()) << "no extras for verdant";
  EXPECT_GT(build("frost").size(), home.size()) << "snow patches";
  EXPECT_EQ(terrainPalette("tide").sea, "#223d42");
  EXPECT_EQ(terrainPalette("fungus").land, terrainPalette("tide").land);
  EXPECT_EQ(terrainPalette("home").land, "#929575");
}

TEST(SpriteCache, EvictsTheOldestByBytesAndBlocksFailures) {
  // A 96 x 120 raster is 46,080 bytes; the budget holds two.
  int next = 1;
  // Surface numbers come from the caller's counter, which starts at 1; that leaves 0 free to mean
  // "no raster, draw the picture itself".
  SpriteCache cache(2 * 46080, [&] { return next++; });
  DrawList list;
  int a = cache.get(list, 0, "tree", 96, 120);
  int b = cache.get(list, 1, "bush", 96, 120);
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.bytes(), 2u * 46080);
  // A hit returns the same surface and also moves the entry to the newest place. Without that move
  // the next insertion would evict the tree, not the bush.
  EXPECT_EQ(cache.get(list, 0, "tree", 96, 120), a) << "a hit, now the newest";
  EXPECT_EQ(cache.hits(), 1u);
  cache.get(list, 3, "flint", 96, 120);  // evicts the oldest: the bush
  EXPECT_EQ(cache.count(), 2u);
  // This lookup is a hit too, so it leaves the flint as the oldest entry, and the flint is what
  // the returning bush pushes out.
  EXPECT_EQ(cache.get(list, 0, "tree", 96, 120), a) << "the tree survived";
  int b2 = cache.get(list, 1, "bush", 96, 120);
  EXPECT_NE(b2, b) << "the bush was evicted and rastered again";
  // The four misses are tree, bush, flint and bush again; the two later lookups of the tree were
  // hits.
  EXPECT_EQ(cache.misses(), 4u);
  // With one small raster kept the total would be 72,000 + 46,080 = 118,080 bytes, over the budget
  // of 92,160, so eviction has to go on until both are gone.
  int big = cache.get(list, 4, "rock", 120, 150);  // 72,000 bytes: evicts both others
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_NE(big, 0);
  EXPECT_LE(cache.bytes(), cache.budget());
  // The list released every evicted surface.
  int released = 0;
  const auto& ops = list.ops();
  // The list is flat: an opcode, then its arguments. Each step must skip exactly the arguments, or
  // a coordinate would be read as an opcode.
  for (std::size_t i = 0; i < ops.size(); i += 1 + DrawList::argCount(static_cast<Op>(ops[i]), &ops[i + 1]))
    if (static_cast<Op>(ops[i]) == Op::ReleaseSurface) ++released;
  // In order, the releases are the first bush, the flint, the tree and the second bush.
  EXPECT_EQ(released, 4);

  // The raster would take 2000 · 2500 · 4 = 20,000,000 bytes. The size has to be checked before
  // evicting, or the cache would be emptied for something that can never fit.
  EXPECT_EQ(cache.get(list, 5, "giant", 2000, 2500), 0) << "larger than the whole budget: the picture";
  EXPECT_EQ(cache.count(), 1u) << "and nothing was evicted for it";

  // Failure is reported by surface number, but the block is kept by name and size, so a later
  // request for the same raster is refused without another try. Clearing lifts the block as well.
  int c = cache.get(list, 2, "bush", 96, 120);
  cache.failed(list, c);
  EXPECT_TRUE(cache.blocked("bush:96x120"));
  EXPECT_EQ(cache.get(list, 2, "bush", 96, 120), 0) << "a blocked key draws the picture";
  cache.clear(list);
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_FALSE(cache.blocked("bush:96x120"));
}

// The screen is cut into horizontal bands, and each band loses the stretch that a circle covers at
// the band's middle row. What remains are the rectangles to darken.
TEST(UnlitRectangles, LeavesTheChordsOfLightOpen) {
  // With no lights the bands are not cut up: one rectangle covers the whole area, although 50 is
  // not a multiple of 7.
  auto none = unlitRectangles(100, 50, {}, 7);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0], (Rect{0, 0, 100, 50}));

  auto rects = unlitRectangles(100, 20, {{50, 10, 10}}, 10);
  // Bands at mid rows 5 and 15: chord half-width sqrt(100 - 25) = 8.66.
  ASSERT_EQ(rects.size(), 4u);
  // The first band therefore leaves 0 to 41.34 and 58.66 to 100 dark, and the second band the
  // same, which makes the four rectangles.
  double u = std::sqrt(75.0);
  EXPECT_NEAR(rects[0].w, 50 - u, 1e-9);
  EXPECT_NEAR(rects[1].x, 50 + u, 1e-9);
  EXPECT_NEAR(rects[1].x + rects[1].w, 100, 1e-9);

  // Overlapping circles make one opening; a circle off the band leaves it dark.
  auto merged = unlitRectangles(100, 7, {{30, 3, 20}, {45, 3, 20}, {50, 500, 10}}, 7);
  // At mid row 3.5 the two near circles cover about 10 to 50 and 25 to 65, joined as 10 to 65.
  // Left unjoined, they would leave a dark rectangle across light. The third circle is 496.5 away
  // with a radius of 10 and takes no part.
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_LT(merged[0].w, 30);
  EXPECT_GT(merged[1].x, 45);
}

// Shared setup for the renderer tests: a new journey, an in-memory surface, and a renderer that
// already has its pictures, so that a single frame can draw everything.
class RenderTest : public ::testing::Test {
 protected:
  // The members are constructed before this runs, so the renderer exists before the game is
  // installed. The journey is made only after the installation.
  void SetUp() override {
    installGame();
    state = newOdysseyJourney();
    for (std::size_t i = 0; i < kSprites.size(); ++i) renderer.spriteLoaded(static_cast<int>(i));
  }

  MemorySurface surface;
  // Declared after the surface because it is built on it and goes on using it: later changes to
  // the surface's size are picked up by resize(). Members are destroyed in reverse order, so the
  // surface outlives the renderer.
  WorldRenderer renderer{surface};
  GameState state;
};

TEST_F(RenderTest, ConstructionAsksForNoPictureAndSizesTheBuffer) {
  EXPECT_TRUE(surface.requested.empty()) << "pictures wait for a frame that wants them";
  EXPECT_EQ(surface.bufferWidth, 1280);
  EXPECT_EQ(surface.bufferHeight, 820);
  EXPECT_DOUBLE_EQ(renderer.zoom, 1);
  // Changing the surface alone does nothing to the renderer; width and zoom are read again in
  // resize().
  surface.w = 600;
  renderer.resize();
  EXPECT_DOUBLE_EQ(renderer.zoom, 0.82) << "narrow windows zoom out";
  // A width that is not a number falls back to 1, so nothing later computes with NaN or divides by
  // an empty size.
  surface.w = std::nan("");
  renderer.resize();
  EXPECT_DOUBLE_EQ(renderer.width(), 1);
}

// A screen point is measured from the middle of the window, 640, 410, and divided by the zoom
// before the camera is added. At zoom 0.82 the column 100 is (100 - 640) / 0.82 + 1000, about
// 341.5.
TEST_F(RenderTest, ToWorldAndBackAtAnyZoom) {
  renderer.camera = {1000, 700};
  for (double zoom : {1.0, 0.82, 1.6}) {
    renderer.zoom = zoom;
    EXPECT_DOUBLE_EQ(renderer.toWorld(640, 410).x, 1000);
    Point p = renderer.toWorld(100, 33);
    Point s = renderer.toScreen(p.x, p.y);
    EXPECT_NEAR(s.x, 100, 1e-9);
    EXPECT_NEAR(s.y, 33, 1e-9);
    EXPECT_NEAR(p.x, (100 - 640) / zoom + 1000, 1e-9);
  }
}

TEST_F(RenderTest, HitPrefersCreaturesThenTheNearestCandidate) {
  state.nodes.clear();
  MapNode tree;
  tree.id = "t";
  tree.type = "tree";
  tree.x = 1000;
  tree.y = 1000;
  state.nodes.push_back(tree);
  Building fire;
  fire.id = "b";
  fire.type = "campfire";
  fire.x = 1080;
  fire.y = 1000;
  state.buildings.push_back(fire);
  renderer.camera = {1000, 1000};
  // Turns world coordinates into the screen position that hit() expects. It holds only at zoom 1
  // with the camera at 1000, 1000.
  auto at = [&](double x, double y) { return renderer.hit(state, x - 1000 + 640, y - 1000 + 410); };

  ASSERT_TRUE(at(1000, 900));
  EXPECT_EQ(at(1000, 900)->id, "t") << "the crown of a tree is easy to hit";
  EXPECT_EQ(at(1080, 975)->id, "b");
  // The point is 30 across from the fire and 50 from the tree, at the same height above both, so
  // the fire is the nearer candidate.
  EXPECT_EQ(at(1050, 980)->id, "b") << "outside the trunk box the tree counts from its point";
  EXPECT_EQ(at(1030, 980)->id, "t") << "the trunk formula: min(55, 30 + 20) = 50 < 50.3";
  EXPECT_FALSE(at(1300, 1300));

  state.nodes[0].available = false;
  // The same point found the tree a moment ago, so it is availability alone that removes it.
  EXPECT_FALSE(at(1000, 900)) << "depleted nodes are not candidates";
  state.nodes[0].type = "pond";
  EXPECT_EQ(at(1000, 978)->id, "t") << "a resting pond still is";

  Enemy shadow;
  shadow.id = "s";
  shadow.x = 1082;
  shadow.y = 1010;
  state.enemies.push_back(shadow);
  // The shadow is hypot(2, 35), about 35.1, from the pointer, and the fire was the answer at this
  // very point before. Creatures win by being looked at first, not by being nearer.
  auto h = at(1080, 975);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, Hit::Kind::enemy) << "within 40 of a shadow: the shadow";
  EXPECT_EQ(h->type, "enemy");
}

TEST_F(RenderTest, EntitiesAreDrawnByDepthRobotsLastAtEqualY) {
  state.nodes.clear();
  state.player.x = 1000;
  state.player.y = 1000;
  // The camera already stands on the player, so rendering does not move it and all the entities
  // stay in view.
  renderer.camera = {1000, 1000};
  // The heights are pushed out of order, so the expected order can only come from sorting.
  for (double y : {1040.0, 960.0, 1000.0}) {
    MapNode n;
    n.id = "n" + std::to_string(static_cast<int>(y));
    n.type = "rock";
    n.x = 1000;
    n.y = y;
    state.nodes.push_back(n);
  }
  ScopedModule robots({.name = "robots",
                       .figures = {.collect = [](const GameState&, std::vector<Entity>& out) {
                         // The robot shares y 960 with a rock. It comes from a module's collect
                         // hook, and must still be drawn after the rock.
                         Entity robot{Entity::Kind::robot, "gatherbot", "r1", 990, 960};
                         robot.state = "idle";
                         robot.battery = 80;
                         out.push_back(robot);
                       }}});
  renderer.render(state, 0.016);
  std::vector<std::string> order;
  for (const Entity& e : renderer.lastEntities()) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<std::string>{"n960", "r1", "n1000", "player", "n1040"}))
      << "the player keeps list order after the node at the same y";
}

// The renderer's circles and the simulation's isLit() are separate calculations. Were they to
// disagree, the player could be harmed inside a drawn light, or be spared in the dark.
TEST_F(RenderTest, LightsMatchTheLitRule) {
  state.buildings.clear();
  Building fire;
  fire.type = "campfire";
  fire.fuel = 50;
  fire.x = 1000;
  fire.y = 1000;
  Building lantern;
  lantern.type = "lantern";
  lantern.x = 2000;
  lantern.y = 1000;
  // The beacon's light reaches farthest: a point at its very edge is lit.
  Building beacon;
  beacon.type = "beacon";
  beacon.x = 1000;
  beacon.y = 2200;
  state.chapterCompleted = true;
  state.buildings = {fire, lantern, beacon};
  state.torchOn = true;
  state.torchFuel = 30;
  state.player.x = 1500;
  state.player.y = 1500;
  auto lights = lightSources(state);
  auto litByLights = [&](double x, double y) {
    // The edge counts as lit, so this has to be <= to agree with isLit() at the exact radius.
    for (const Circle& c : lights)
      if (std::hypot(x - c.x, y - c.y) <= c.r) return true;
    return false;
  };
  // The lights stand more than 700 apart and the probes go no farther than 261, so each row of
  // probes tests only the light it starts from. The pair 260 and 260.001 looks at both sides of an
  // edge.
  for (double d : {0.0, 140.0, 150.0, 185.0, 189.0, 195.0, 200.0, 214.0, 220.0, 259.0, 260.0, 260.001, 261.0}) {
    EXPECT_EQ(litByLights(1000 + d, 1000), isLit(state, 1000 + d, 1000)) << "campfire at " << d;
    EXPECT_EQ(litByLights(1000 + d, 2200), isLit(state, 1000 + d, 2200)) << "beacon at " << d;
    EXPECT_EQ(litByLights(2000 - d, 1000), isLit(state, 2000 - d, 1000)) << "lantern at " << d;
    EXPECT_EQ(litByLights(1500, 1500 + d), isLit(state, 1500, 1500 + d)) << "torch at " << d;
  }
}

// After the start of the day the dark fades evenly: 0.45 at 0, half of that at 10, none at 20. At
// 300 the value of time 0 is back, so the dark drops from 0.88 to 0.45 in one step.
TEST_F(RenderTest, DarknessFollowsTheDay) {
  struct Case {
    double time, dark;
  } cases[] = {{0, 0.45}, {10, 0.225}, {20, 0}, {100, 0}, {180, 0.06}, {190, 0.14}, {210, 0.425}, {230, 0.88},
               {299, 0.88}, {300, 0.45}};
  for (const Case& c : cases) {
    state.time = c.time;
    EXPECT_NEAR(darkness(state), c.dark, 1e-9) << c.time;
  }
}

TEST_F(RenderTest, NightWarningTooltipAndFloatingTexts) {
  state.time = 250;  // night
  state.darkTime = 3;
  state.fx.push_back({state.player.x, state.player.y, 249, "+4 木材"});
  // The reference points into state.nodes, so the nodes must not be added to or removed while it
  // is used. The search also relies on a new journey having a tree.
  const MapNode& tree = *std::find_if(state.nodes.begin(), state.nodes.end(),
                                      [](const MapNode& n) { return n.type == "tree"; });
  renderer.hover = Hit{Hit::Kind::node, tree.id, tree.type, {}, tree.x, tree.y};
  renderer.render(state, 0.1);
  // This has to be a copy: the second render below replaces lastOps, and a frame whose lights have
  // not moved does not fill the darkness buffer again.
  std::vector<float> ops = surface.lastOps;  // the night's first frame makes its buffer
  EXPECT_TRUE(surface.drew("缺光 · 点火炬或回到光圈"));
  EXPECT_TRUE(surface.drew("青杉")) << "the tooltip names the node kind";
  EXPECT_TRUE(surface.drew("+4 木材"));
  state.darkTime = 8;
  renderer.render(state, 0.1);
  EXPECT_TRUE(surface.drew("正在受伤 · 尽快回到光圈"));

  // The soft night made its buffer; a failure switches to simple lighting.
  EXPECT_FALSE(renderer.simpleLighting);
  // The darkness buffer: the surface targeted and filled with the night colour.
  int dark = 0, targeted = 0;
  for (std::size_t i = 0; i < ops.size(); i += 1 + DrawList::argCount(static_cast<Op>(ops[i]), &ops[i + 1])) {
    auto op = static_cast<Op>(ops[i]);
    // Target 0 is the screen and any other number is a surface. The fill colour is stored as a
    // text number, so it must be looked up in the renderer's list to be recognised.
    if (op == Op::Target) targeted = static_cast<int>(ops[i + 1]);
    if (op == Op::FillStyle && targeted && renderer.list().textAt(static_cast<std::size_t>(ops[i + 1])) == "#0a1825")
      dark = targeted;
  }
  ASSERT_NE(dark, 0);
  renderer.surfacesFailed({dark});
  EXPECT_TRUE(renderer.simpleLighting);
  renderer.contextRestored(true);
  EXPECT_FALSE(renderer.simpleLighting) << "a restored context tries the soft night again";
}

TEST_F(RenderTest, TheDarknessIsDrawnAgainOnlyWhenItsLightsMoveOnTheScreen) {
  state.time = 250;  // night
  state.buildings.push_back(
      {.id = "b-fire", .type = "campfire", .x = state.player.x + 100, .y = state.player.y, .fuel = 300});
  // Frames drawn into the darkness buffer, and frames laying it down.
  int buffer = 0;
  // Renders one frame and returns how often the darkness was filled and how often it was laid on
  // the screen. The buffer's number is kept outside, since a frame that reuses the buffer never
  // fills it and so could not tell which surface it is.
  auto frame = [&] {
    renderer.render(state, 0.016);
    int drawn = 0, laid = 0, target = 0;
    testkit::eachOp(surface.lastOps, [&](Op op, const float* a, int) {
      if (op == Op::Target) target = static_cast<int>(a[0]);
      if (op == Op::FillStyle && target && renderer.list().textAt(static_cast<std::size_t>(a[0])) == "#0a1825")
        ++drawn, buffer = target;
      if (op == Op::DrawSurface && !target && static_cast<int>(a[0]) == buffer) ++laid;
    });
    return std::pair{drawn, laid};
  };
  // Starting on the player keeps the camera's smoothing from shifting the lights between two
  // frames that should be equal.
  renderer.camera = {state.player.x, state.player.y};
  EXPECT_EQ(frame(), std::pair(1, 1)) << "the first night frame";
  EXPECT_EQ(frame(), std::pair(0, 1)) << "nothing moved";
  // Camera and player move together, so the camera has nothing to catch up with. The fire stays
  // put in the world and therefore shifts by 7 on the screen.
  renderer.camera.x += 7;
  state.player.x += 7;
  EXPECT_EQ(frame(), std::pair(1, 1)) << "the light moved on the screen";
  state.buildings.back().fuel = 0;
  EXPECT_EQ(frame(), std::pair(1, 1)) << "the fire went out";
  // Surfaces do not keep their contents when a context is lost, so equal lights are no reason to
  // reuse the buffer here.
  renderer.contextRestored(true);
  EXPECT_EQ(frame(), std::pair(1, 1)) << "a restored context draws it again";
  renderer.quality = "smooth";
  // The new quality takes effect on the buffer here: for a 1280 x 820 window "smooth" asks for 640
  // x 410, and the old picture no longer fits.
  renderer.resize();
  EXPECT_EQ(frame(), std::pair(1, 1)) << "a new buffer size";
}

TEST_F(RenderTest, TheTerrainKeepsTheTilesNearTheViewAndMakesThemBetweenFrames) {
  // Terrain surfaces alive, and how many the last list made.
  std::set<int> live;
  // Besides counting, this keeps the live set up to date, so it has to run once after every list,
  // idle ones included. Terrain surfaces are known by their error text; the number is checked
  // first because a negative one means no text.
  auto made = [&] {
    int n = 0;
    testkit::eachOp(surface.lastOps, [&](Op op, const float* a, int) {
      if (op == Op::CreateSurface && a[3] >= 0 &&
          renderer.list().textAt(static_cast<std::size_t>(a[3])) == "设备无法创建地形画布")
        live.insert(static_cast<int>(a[0])), ++n;
      if (op == Op::ReleaseSurface) live.erase(static_cast<int>(a[0]));
    });
    return n;
  };
  // Every tile laid down holds its part of the whole picture.
  testkit::PictureLog log;
  DrawList whole;
  whole.setTransform(1, 0, 0, 1, 0, 0);
  drawTerrain(whole, "home");
  log.tiledPicture(whole, 3600, 2800);
  log.worldSize(surface.bufferWidth, surface.bufferHeight);
  // Counts surface draws that do not show their own part of the whole terrain. The log remembers
  // what was drawn into each surface, so it needs every list in order, and this call also feeds it
  // the current frame.
  auto strayTiles = [&] {
    std::istringstream lines(log.frame(surface.lastOps, renderer.list()));
    int stray = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("image surface") && line.find(" 3600x2800 ") == std::string::npos &&
          line.find(" 1280x820 ") == std::string::npos)  // the vignette, the size of the screen
        ++stray;
    return stray;
  };
  renderer.render(state, 0.016);  // the first picture goes without the terrain
  // Called only for their bookkeeping; the first frame's results are not judged.
  made(), strayTiles();
  // Across the island and down its far side, a little faster than a player runs.
  std::vector<Point> path;
  // Each step is 6 across and 1.5 down, about 6.2 in 0.016 seconds. The slope makes the view cross
  // tile borders in both directions at different moments.
  for (double x = 100; x <= 3500; x += 6) path.push_back({x, 1400 + (x - 1800) / 4});
  for (double y = 1825; y >= 100; y -= 6) path.push_back({3500, y});
  for (std::size_t step = 0; step < path.size(); ++step) {
    const Point& at = path[step];
    state.player.x = at.x, state.player.y = at.y;
    renderer.camera = at;
    renderer.render(state, 0.016);
    int inFrame = made();
    ASSERT_EQ(strayTiles(), 0) << "at " << at.x << "," << at.y;
    // The first step jumps to the start of the path, so nothing could have been prepared for it.
    // From then on a frame may only use tiles that idle() made earlier.
    if (step > 0) {
      ASSERT_EQ(inFrame, 0) << "the tiles in view were made ahead, at " << at.x << "," << at.y;
    }
    renderer.idle();
    // One tile at most per idle call keeps the work between two frames short.
    ASSERT_LE(made(), 1) << "at " << at.x << "," << at.y;
    // The log must see the idle list as well, or it would not know what the new tile holds when a
    // later frame draws it.
    log.frame(surface.lastOps, renderer.list());
    // 1280 x 820 and 192 pixels around it span at most 8 x 6 tiles of 256.
    ASSERT_LE(live.size(), 48u) << "at " << at.x << "," << at.y;
  }
}

// The map's picture is made between frames, band by band, and holds the
// whole terrain picture shrunk at once: on a desktop and on a small phone,
// whose terrain picture is not a whole number of map rows per row. Until it
// is whole, a map shows the island's outline instead.
TEST(RenderMap, TheMapsPictureMadeBandByBandIsTheWholeTerrainShrunk) {
  installGame();
  // The first pass is a desktop, the second a 390 x 844 touch screen reporting a memory of 4. The
  // terrain scale is asked of the renderer in both, not assumed.
  for (double memory : {0.0, 4.0}) {
    SCOPED_TRACE(memory);
    MemorySurface surface;
    if (memory > 0) surface.w = 390, surface.h = 844, surface.device.coarsePointer = true;
    surface.device.deviceMemory = memory;
    WorldRenderer renderer{surface};
    GameState state = newOdysseyJourney();
    const double ts = renderer.terrainScale();
    const double w = std::round(3600 * ts), h = std::round(2800 * ts);
    DrawList terrain;
    terrain.setTransform(ts, 0, 0, ts, 0, 0);
    drawTerrain(terrain, "home");
    testkit::PictureLog banded, once;
    // Both logs are given the same reference picture, so the names they form for a surface's
    // contents can be compared at the end.
    banded.tiledPicture(terrain, w, h);
    once.tiledPicture(terrain, w, h);

    // The expected result, made the plain way: the whole terrain in surface 1, then shrunk to 900
    // x 700 in surface 2 in a single draw.
    DrawList whole;
    whole.createSurface(1, static_cast<int>(w), static_cast<int>(h));
    whole.target(1);
    whole.setTransform(ts, 0, 0, ts, 0, 0);
    drawTerrain(whole, "home");
    whole.createSurface(2, 900, 700);
    whole.target(2);
    whole.setTransform(1, 0, 0, 1, 0, 0);
    whole.drawSurfacePart(1, 0, 0, w, h, 0, 0, 900, 700);
    once.frame(whole.ops(), whole);

    int map = 0;
    auto replay = [&] {
      testkit::eachOp(surface.lastOps, [&](Op op, const float* a, int) {
        if (op == Op::CreateSurface && a[1] == 900 && a[2] == 700) map = static_cast<int>(a[0]);
        // Inside a lambda ASSERT leaves only the lambda, so the test itself carries on after a
        // failure here.
        ASSERT_FALSE(op == Op::CreateSurface && a[1] == w && a[2] == h) << "never the whole picture";
      });
      banded.frame(surface.lastOps, renderer.list());
    };
    renderer.render(state, 0.016);  // the first picture goes without the terrain
    replay();
    renderer.render(state, 0.016);
    replay();
    ASSERT_NE(map, 0);
    // A map drawn meanwhile shows the island's outline, not half a picture.
    auto showsMap = [&] {
      bool shows = false;
      testkit::eachOp(surface.lastOps, [&](Op op, const float* a, int) {
        shows = shows || (op == Op::DrawSurface && a[0] == map);
      });
      return shows;
    };
    int idles = 0;
    // The limit of 200 turns a picture that never gets finished into a failed check below, not an
    // endless loop.
    for (; renderer.idleWanted() && idles < 200; ++idles) {
      renderer.idle();
      replay();
      if (idles == 5) {
        // Asked for after the replay, because map() replaces lastOps and the band just made would
        // otherwise not reach the log.
        renderer.map("minimap", 230, 176, state);
        EXPECT_FALSE(showsMap());
      }
    }
    EXPECT_FALSE(renderer.idleWanted());
    // A picture done in a few calls would hold up the frames between them. It also ensures that
    // the look at the unfinished map above took place.
    EXPECT_GE(idles, 20);
    EXPECT_EQ(banded.nameOf(map), once.nameOf(2));
    renderer.map("minimap", 230, 176, state);
    EXPECT_TRUE(showsMap()) << "once whole, the map shows its picture";
  }
}

TEST_F(RenderTest, CameraSmoothsTowardsThePlayerAndARealmChangeJumps) {
  renderer.camera = {1000, 1000};
  state.player.x = 1100;
  state.player.y = 1000;
  renderer.render(state, 0.05);
  // The camera covers 9 · dt of the remaining way: 9 · 0.05 = 0.45 of 100. At dt 0.5 that would be
  // 4.5, so the share is capped at 1 and the camera lands exactly on the player without
  // overshooting.
  EXPECT_NEAR(renderer.camera.x, 1000 + 100 * 0.45, 1e-9);
  renderer.render(state, 0.5);
  EXPECT_DOUBLE_EQ(renderer.camera.x, 1100);
  renderer.photo = true;
  state.player.x = 1300;
  renderer.render(state, 0.1);
  EXPECT_DOUBLE_EQ(renderer.camera.x, 1100) << "photo mode: the camera stays";
  EXPECT_TRUE(surface.drew("穹砾 · 共生远征"));
}

// The page's player must know every opcode the game writes.
TEST(DrawList, ThePagePlayerHandlesEveryOpcode) {
  std::ifstream in(std::string(QIONGLI_SOURCE_DIR) + "/web/library.js");
  std::stringstream text;
  text << in.rdbuf();
  std::string js = text.str();
  // The page's script is read as text and any "case N:" in it counts. If the file cannot be opened
  // the text is empty, and the loop below then fails for every opcode.
  std::regex caseRe(R"(case (\d+):)");
  std::set<int> cases;
  for (auto it = std::sregex_iterator(js.begin(), js.end(), caseRe); it != std::sregex_iterator(); ++it)
    cases.insert(std::stoi((*it)[1]));
  // The opcodes are taken to be consecutive, with Save the first and AttachCanvas the last; one
  // added after AttachCanvas is checked only once this bound moves.
  for (int op = static_cast<int>(Op::Save); op <= static_cast<int>(Op::AttachCanvas); ++op)
    EXPECT_TRUE(cases.count(op)) << "opcode " << op;
}

TEST(DrawList, InternsTextsOncePerPage) {
  DrawList list;
  list.begin();
  list.fillStyle("#365956");
  list.fillStyle("#365956");
  list.fillText("苔湾", 1, 2);
  // The length is given because the string holds zero bytes, which end each text: 7 + 1 for the
  // colour and 6 + 1 for the two characters in UTF-8.
  EXPECT_EQ(list.freshTexts(), std::string("#365956\0苔湾\0", 15));
  // begin() empties the operations and the fresh texts but keeps the table, so the colour is still
  // number 0 and needs no sending.
  list.begin();
  list.fillStyle("#365956");
  EXPECT_TRUE(list.freshTexts().empty()) << "known texts are not sent again";
  const std::vector<float> expected = {static_cast<float>(Op::FillStyle), 0};
  EXPECT_EQ(list.ops(), expected);
  EXPECT_EQ(list.textAt(1), "苔湾");
  EXPECT_FALSE(list.takeTextReset());
  // Seven thousand different texts overfill the table. It is emptied at the next begin(), not in
  // the middle of a list, whose earlier text numbers would lose their meaning.
  for (int k = 0; k < 7000; ++k) list.fillText(std::to_string(k), 0, 0);
  list.begin();
  EXPECT_TRUE(list.takeTextReset()) << "a full table is dropped and the page told";
  EXPECT_EQ(list.textCount(), 0u);
}

// The page keeps each picture as a whole document. A picture is asked for
// when a frame first wants it; one no frame has drawn for a while is let go;
// when a raster of a new size needs it again, it is asked for once and a
// raster of another size stands in until it is back.
TEST(RenderPictures, APictureOutOfSightIsLetGoAndAskedForAgainAtANewSize) {
  installGame();
  MemorySurface surface;
  WorldRenderer renderer{surface};
  const int tree = spriteIndex("tree"), rock = spriteIndex("rock");
  GameState state = newOdysseyJourney();
  state.nodes.clear();
  for (auto [id, type, dx] : {std::tuple{"t", "tree", 120.0}, {"r", "rock", -120.0}}) {
    MapNode n;
    n.id = id;
    n.type = type;
    n.x = state.player.x + dx;
    n.y = state.player.y;
    state.nodes.push_back(n);
  }
  const std::vector<MapNode> both = state.nodes;
  renderer.camera = {state.player.x, state.player.y};
  // What a frame did with a picture: the rasters it filled and drew.
  struct Seen {
    std::vector<int> made, drawn;
  };
  // Renders a frame and collects the raster numbers filled and drawn for one picture; in both
  // operations the raster comes first and the picture second.
  auto frame = [&](int sprite) {
    renderer.render(state, 0.016);
    Seen seen;
    const auto& ops = surface.lastOps;
    for (std::size_t i = 0; i < ops.size(); i += 1 + DrawList::argCount(static_cast<Op>(ops[i]), &ops[i + 1])) {
      auto code = static_cast<Op>(ops[i]);
      if (static_cast<int>(ops[i + 2]) != sprite) continue;
      if (code == Op::RasterSprite) seen.made.push_back(static_cast<int>(ops[i + 1]));
      if (code == Op::DrawRaster) seen.drawn.push_back(static_cast<int>(ops[i + 1]));
    }
    return seen;
  };

  EXPECT_TRUE(frame(rock).drawn.empty()) << "not loaded yet";
  EXPECT_TRUE(surface.requested.count(tree) && surface.requested.count(rock));
  EXPECT_FALSE(surface.requested.count(spriteIndex("archive"))) << "nothing here shows it";
  renderer.needsRender = false;
  // The loop runs over a copy, so the renderer and surface may change the requested set while
  // pictures arrive.
  for (int i : std::set<int>(surface.requested)) renderer.spriteLoaded(i);
  EXPECT_TRUE(renderer.needsRender) << "the frame had to leave them out";

  const Seen rockFirst = frame(rock);
  ASSERT_EQ(rockFirst.made.size(), 1u);
  ASSERT_EQ(rockFirst.drawn, rockFirst.made);
  // Keeps the first node, which is the tree because it was pushed first.
  state.nodes.resize(1);  // the rock is gone from sight; the tree stays
  // Runs for the keeping time and a little over, so the rock's picture is past its limit while the
  // tree's is renewed by every draw.
  for (int k = 0; k * 0.016 <= WorldRenderer::kSpriteKeep + 0.016; ++k) ASSERT_EQ(frame(tree).drawn.size(), 1u);
  EXPECT_FALSE(surface.released.count(tree)) << "drawn every frame";
  EXPECT_TRUE(surface.released.count(rock));
  EXPECT_FALSE(surface.requested.count(rock));

  // The rock is back, closer: it wants a raster of a new size.
  state.nodes = both;
  renderer.zoom = 1.25;
  // The picture was let go but its raster was not, so there is still something to draw. The new
  // size cannot be rastered without the picture, which is why nothing is made.
  const Seen standIn = frame(rock);
  EXPECT_TRUE(standIn.made.empty());
  EXPECT_EQ(standIn.drawn, rockFirst.made) << "the old raster stands in, scaled";
  EXPECT_TRUE(surface.requested.count(rock));
  // The count is taken after the first request, so a renderer that asks again on every waiting
  // frame is caught.
  const int loads = surface.loads;
  frame(rock);
  EXPECT_EQ(surface.loads, loads) << "asked for once";

  renderer.needsRender = false;
  renderer.spriteLoaded(rock);
  EXPECT_TRUE(renderer.needsRender) << "the frame had to make do";
  const Seen back = frame(rock);
  ASSERT_EQ(back.made.size(), 1u);
  EXPECT_EQ(back.drawn, back.made) << "its own raster at the new size";
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

// The hover follows the world: a node used up drops its ring and its name at
// once, with the pointer still; a building taken down, the same.
TEST_F(RenderTest, AHoverLeavesWhatIsNoLongerThere) {
  MapNode& tree = *std::find_if(state.nodes.begin(), state.nodes.end(), [](const MapNode& n) { return n.type == "tree"; });
  renderer.camera = {tree.x, tree.y};
  renderer.hover = Hit{Hit::Kind::node, tree.id, tree.type, {}, tree.x, tree.y};
  renderer.render(state, 0.016);
  EXPECT_TRUE(renderer.hover.has_value());
  EXPECT_TRUE(surface.drew("青杉"));
  // Only the world changes; the hover is left alone, so it is render() that has to notice and
  // clear it.
  tree.available = false;
  // Emptied by hand so that the name drawn in the earlier frame cannot answer for the next one.
  surface.texts.clear();
  renderer.render(state, 0.016);
  EXPECT_FALSE(renderer.hover.has_value()) << "a felled tree keeps no hover";
  EXPECT_FALSE(surface.drew("青杉")) << "nor its name";

  state.buildings.push_back({.builtAt = 28, .id = "b0-2800", .type = "campfire", .x = tree.x + 90, .y = tree.y, .fuel = 50});
  // The id has to equal the building's own, since the hover holds a copy of the details and no
  // link to the building.
  renderer.hover = Hit{Hit::Kind::building, "b0-2800", "campfire", {}, tree.x + 90, tree.y};
  renderer.render(state, 0.016);
  EXPECT_TRUE(renderer.hover.has_value());
  state.buildings.clear();
  renderer.render(state, 0.016);
  EXPECT_FALSE(renderer.hover.has_value());
}

// A frame drawn before its pictures arrived is drawn again when one of them
// does, even behind an open panel.
TEST(RenderPictures, APictureAFrameMissedAsksForAnotherFrame) {
  installGame();
  MemorySurface surface;
  WorldRenderer renderer{surface};
  GameState state = newOdysseyJourney();
  renderer.render(state, 0.016);
  // Lowered by hand so that a raised flag can only come from the picture that arrives next.
  renderer.needsRender = false;
  renderer.spriteLoaded(spriteIndex("wood"));
  EXPECT_FALSE(renderer.needsRender) << "a picture the frame did not want";
  renderer.spriteLoaded(spriteIndex("tree"));
  EXPECT_TRUE(renderer.needsRender);
}

}  // namespace
}  // namespace qiongli
