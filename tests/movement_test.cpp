// Walking, routes, interaction and gathering hit by hit.

#include "core/journey.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/tick.h"
#include "core/world.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qiongli {
namespace {

// Drives a small journey tick by tick and checks how the player walks, finds routes, gathers from
// nodes and uses buildings. Each test starts from the same seeded journey with its nodes cleared,
// so the resources on the map are those the test puts there. walkTo and interact answer at once
// with a result and leave a route, a target or an action in the state; tick then carries it out. A
// test of these therefore gives the command, runs the clock and reads the outcome from s, in that
// order.
class Movement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  void SetUp() override {
    s = newJourney(20261022, "explore");
    s.nodes.clear();
  }
  // Ids follow the length of the list, t0 and then t1, so they stay distinct while a test only
  // adds. The type must be a known one, since its entry in NODES() is read at once for the
  // starting hp.
  MapNode& addNode(std::string type, double dx, double dy) {
    MapNode n;
    n.id = "t" + std::to_string(s.nodes.size());
    n.type = type;
    n.x = s.player.x + dx;
    n.y = s.player.y + dy;
    n.hp = NODES().find(type)->hp;
    s.nodes.push_back(n);
    return s.nodes.back();
  }
  // The wear is the number of uses left, not the damage done: a tree's three hits take an axe from
  // 90 to 87.
  void giveTool(const char* tool, double wear) {
    s.inventory[tool] = 1;
    s.durability[tool] = wear;
  }
  // The 1e-9 keeps rounding in the running sum from adding a tick at the end. A run of 0.7 makes
  // 14 ticks, enough for one hit at 0.65 but not for a second.
  void run(double seconds, Controls c = {}) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) tick(s, 0.05, c);
  }
  GameState s;
};

TEST_F(Movement, HeldMovementNormalisedAndSprinting) {
  struct Case { Controls c; double dx, dy; const char* direction; };
  // The distances of one 0.1 s tick: 19.5 walking at 195 a second, 26 sprinting at 260. A diagonal
  // shares out the 19.5, about 13.8 on each axis.
  const double d = 195 * 0.1, r = 260 * 0.1;
  const Case cases[] = {
      {{.x = 1}, d, 0, "right"},
      {{.x = -1}, -d, 0, "left"},
      {{.y = -1}, 0, -d, "back"},
      {{.x = 1, .y = 1}, d / std::sqrt(2.0), d / std::sqrt(2.0), "front"},
      {{.x = 2}, d, 0, "right"},        // stick plus key: still full speed
      {{.x = 0.5}, d / 2, 0, "right"},  // half a stick walks at half speed
      {{.x = 1, .sprint = true}, r, 0, "right"},
  };
  for (const Case& c : cases) {
    // Back to a fresh journey, so that the steps of earlier cases don't add up.
    SetUp();
    double x = s.player.x, y = s.player.y;
    tick(s, 0.1, c.c);
    EXPECT_NEAR(s.player.x - x, c.dx, 1e-9);
    EXPECT_NEAR(s.player.y - y, c.dy, 1e-9);
    EXPECT_EQ(s.player.direction, c.direction);
  }
}

TEST_F(Movement, SlidesAlongTheCoast) {
  // Due west of the spawn lies the sea; walking south-west keeps the southward part.
  s.player.x = 300;
  s.player.y = 1390;
  while (isLand(s.player.x - 5, s.player.y)) s.player.x -= 5;
  // The player now stands where 5 further west is no longer land. The tick's westward share is
  // about 13.8, so it meets the sea, while the southward share is judged on its own.
  double x = s.player.x, y = s.player.y;
  tick(s, 0.1, {.x = -1, .y = 1});
  EXPECT_EQ(s.player.x, x) << "west is sea";
  EXPECT_GT(s.player.y, y) << "south still moves";
}

TEST_F(Movement, ClearLineGivesOnePointRoute) {
  ActionResult r = walkTo(s, s.player.x + 300, s.player.y + 50);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(s.path.size(), 1u);
  EXPECT_EQ(s.path[0].x, s.player.x + 300);
}

TEST_F(Movement, WalkToRefusals) {
  EXPECT_EQ(walkTo(s, 20, 20).reason, "海水太深，沿岸寻找另一条路");
  EXPECT_EQ(walkTo(s, 2900, 700).reason, "星陨高地尚未开放。先晋升二级文明。");
  MapNode& pond = addNode("pond", 100, 0);
  pond.available = false;
  // The 12.2 seconds left are told as 13, since the wait is rounded up.
  pond.respawnAt = s.time + 12.2;
  EXPECT_EQ(walkTo(s, pond.x, pond.y, pond.id).reason, "鱼群正在休息，还需 13 秒。");
  // The same point opens at level 2, so the earlier refusal came from the tier and not from the
  // ground.
  s.level = 2;
  EXPECT_TRUE(walkTo(s, 2900, 700).ok);
}

TEST_F(Movement, PathAroundTheHighlandBarrier) {
  // Across the ridge: the straight line cuts through the highland's south-west
  // corner, which tier 1 may not enter, so the route bends south of it.
  s.player.x = 2300;
  s.player.y = 800;
  Point goal{2700, 1100};
  auto passable = [&](double x, double y) { return walkable(s, x, y); };
  // A goal that can't be entered has no route at all, so this rules out that cause before the
  // search is judged.
  ASSERT_TRUE(passable(goal.x, goal.y));
  auto route = findPath({s.player.x, s.player.y}, goal, passable);
  ASSERT_TRUE(route.has_value());
  EXPECT_GT(route->size(), 1u);
  EXPECT_EQ(route->back().x, goal.x);
  Point at{s.player.x, s.player.y};
  for (const Point& p : *route) {
    // Waypoints could all be passable while a leg between them cuts the corner, so each leg is
    // sampled at 20 even steps, its end included. The first leg is measured from the player.
    for (int k = 1; k <= 20; ++k) {
      double x = at.x + (p.x - at.x) * k / 20, y = at.y + (p.y - at.y) * k / 20;
      EXPECT_TRUE(passable(x, y)) << x << "," << y;
    }
    at = p;
  }
}

TEST_F(Movement, PathAroundWater) {
  // A channel of water between start and goal, open only at its east end.
  auto passable = [&](double x, double y) { return isLand(x, y) && !(x > 200 && x < 1600 && y > 1200 && y < 1290); };
  auto route = findPath({1300, 1100}, {1300, 1400}, passable);
  ASSERT_TRUE(route.has_value());
  EXPECT_GT(route->size(), 2u);
  bool east = false;
  // A straight leg between two points west of 1600 stays west of it, so a route round the east end
  // must have a waypoint at 1600 or beyond. The channel leaves out its own edge, so exactly 1600
  // counts.
  for (const Point& p : *route) east = east || p.x >= 1600;
  EXPECT_TRUE(east) << "the route goes round the channel's end";
  EXPECT_FALSE(findPath({1300, 1100}, {20, 20}, passable).has_value()) << "a goal in the sea";
}

TEST_F(Movement, RouteFollowingReachesTheGoal) {
  ASSERT_TRUE(walkTo(s, s.player.x + 200, s.player.y).ok);
  // Held walking would cover 390 in this time, which leaves room for a route of 200 to end and
  // clear the path.
  run(2);
  EXPECT_NEAR(s.player.x, 1460, 7) << "a waypoint counts as reached within 7";
  EXPECT_TRUE(s.path.empty());
}

TEST_F(Movement, HeldInteractChopsATreeThreeTimes) {
  giveTool("axe", 90);
  addNode("tree", 40, 0);
  std::vector<double> hits;
  for (double t = 0; t < 4; t += 0.05) {
    double hp = s.nodes[0].hp;
    tick(s, 0.05, {.interact = true});
    // A hit shows as a drop in hp during this tick. The felling hit is also known by the node
    // turning unavailable when hp stood at 1, whether or not hp itself was lowered.
    if (s.nodes[0].hp < hp || (hp == 1 && !s.nodes[0].available && hits.size() < 3)) hits.push_back(s.time);
    if (!s.nodes[0].available) break;
    if (hits.size() < 3) {
      EXPECT_EQ(s.inventory.get("wood"), 0) << "nothing before the last hit";
    }
  }
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_GE(hits[1] - hits[0], 0.65 - 1e-9);
  EXPECT_GE(hits[2] - hits[1], 0.65 - 1e-9);
  EXPECT_EQ(s.inventory.get("wood"), 4);
  EXPECT_EQ(s.inventory.get("twig"), 1);
  EXPECT_EQ(s.inventory.get("seed"), 1);
  EXPECT_EQ(s.durability.get("axe"), 87);
  EXPECT_EQ(s.stats.gathered, 1);
  EXPECT_TRUE(contains(s.discoveries, "node:tree"));
  EXPECT_NEAR(s.ecology, 78 - 1.2, 1e-9);
  EXPECT_EQ(s.message->text, "木材 +4 · 树枝 +1 · 种子 +1");
  EXPECT_EQ(s.nodes[0].respawnAt, 0) << "trees never regrow on their own";
}

TEST_F(Movement, ToolBreaksOnItsLastHit) {
  giveTool("pickaxe", 1);
  MapNode& rock = addNode("rock", 40, 0);
  ASSERT_TRUE(interact(s, rock.id).ok);
  run(0.7);
  // The last use still counts against the rock, and then the pickaxe leaves the bag. That is why
  // the next interact is refused for want of a tool.
  EXPECT_EQ(s.inventory.get("pickaxe"), 0);
  EXPECT_EQ(s.durability.get("pickaxe"), 0);
  EXPECT_EQ(s.nodes[0].hp, 2);
  EXPECT_EQ(s.message->text, "石镐损坏了，可以重新制作。");
  EXPECT_EQ(interact(s, rock.id).reason, "需要石镐，先在合成栏制作");
}

TEST_F(Movement, GatheringBreaksWhenThePlayerWalksAway) {
  MapNode& bush = addNode("bush", 40, 0);
  ASSERT_TRUE(interact(s, bush.id).ok);
  ASSERT_TRUE(s.action.has_value());
  s.player.x -= 80;  // 120 away: pushed, not walked
  // No key is held, so only the distance can end the action: 40 plus 80 lies beyond the reach of
  // 95.
  tick(s, 0.05, {});
  EXPECT_FALSE(s.action.has_value());
  EXPECT_EQ(s.nodes[0].hp, 1);
  ASSERT_TRUE(interact(s, bush.id).reason.has_value());
  // Walking by hand cancels at once.
  s.player.x += 80;
  ASSERT_TRUE(interact(s, bush.id).ok);
  tick(s, 0.05, {.x = 1});
  EXPECT_FALSE(s.action.has_value());
}

TEST_F(Movement, DropsStopAtTheCap) {
  // Two below the cap, so the berries are cut at 9999, the highest count a save may hold, while
  // the seed still arrives.
  s.inventory["berry"] = 9997;
  MapNode& bush = addNode("bush", 40, 0);
  ASSERT_TRUE(interact(s, bush.id).ok);
  run(0.7);
  EXPECT_EQ(s.inventory.get("berry"), 9999);
  EXPECT_EQ(s.inventory.get("seed"), 1);
  // Regrowth is counted from the moment of felling, not from the end of the run.
  EXPECT_EQ(s.nodes[0].respawnAt, s.nodes[0].felledAt.value() + 150);
}

TEST_F(Movement, RuinGivesCurrenciesOnceAndJournals) {
  MapNode& ruin = addNode("ruin", 40, 0);
  ASSERT_TRUE(interact(s, ruin.id).ok);
  run(1.85);
  EXPECT_EQ(s.inventory.get("crystal"), 2);
  // The journal line names 9 insight; the other 3 of the total are not part of that line.
  EXPECT_EQ(s.insight, 9 + 3);
  EXPECT_EQ(s.resonance, 3);
  EXPECT_EQ(s.journal.front().text, "原晶 +2 · 洞见 +9 · 共鸣 +3");
}

TEST_F(Movement, InteractRefusalsChangeNothing) {
  MapNode& far = addNode("bush", 94, 0);
  MapNode& meteor = addNode("meteor", -50, 0);
  struct Case { std::optional<std::string> id; const char* reason; };
  const Case cases[] = {
      {far.id, nullptr},  // within 95: allowed
      {meteor.id, "需要3级文明才能采集"},
  };
  (void)cases;
  GameState before = s;
  EXPECT_EQ(interact(s, meteor.id).reason, "需要3级文明才能采集");
  // A refusal does write its message and raise the counter, so both are put back before the whole
  // state is compared.
  s.message = before.message;
  s.messageSeq = before.messageSeq;
  EXPECT_EQ(s, before);
  s.nodes[0].x += 2;  // now 96 away
  EXPECT_EQ(interact(s, far.id).reason, "再走近一些");
  s.nodes.clear();
  EXPECT_EQ(interact(s).reason, "走近资源后按 E，或点击资源自动走近采集");
  // The list is still empty here, yet the reason is the ended journey: that check comes before the
  // search for something near.
  s.status = "dead";
  EXPECT_EQ(interact(s).reason, "当前旅程已经结束");
}

TEST_F(Movement, BuildingsRoute) {
  Building farm{.builtAt = 0, .id = "b0-1", .type = "farm", .x = s.player.x + 30, .y = s.player.y, .readyAt = s.time + 4.2};
  s.buildings.push_back(farm);
  EXPECT_EQ(interact(s, "b0-1").reason, "农圃还需 5 秒成熟");
  // Ready at exactly the current time already counts as ripe.
  s.buildings[0].readyAt = s.time;
  ASSERT_TRUE(interact(s, "b0-1").ok);
  // Five from the harvest on top of the two in the starting bag.
  EXPECT_EQ(s.inventory.get("berry"), 7);
  EXPECT_EQ(s.message->text, "收获浆果 ×5、种子 ×2。");
  s.buildings[0].type = "campfire";
  ActionResult r = interact(s, "b0-1");
  EXPECT_EQ(r.panel, "station");
  EXPECT_EQ(r.buildingId, "b0-1");
  s.buildings[0].type = "table";
  EXPECT_EQ(interact(s, "b0-1").panel, "tech");
  // The held interact key never opens a building.
  s.buildings[0].type = "campfire";
  tick(s, 0.05, {.interact = true});
  EXPECT_FALSE(s.request.has_value());
}

TEST_F(Movement, WalkTargetOpensItsPanelOnArrival) {
  Building fire{.id = "b0-1", .type = "campfire", .x = s.player.x + 150, .y = s.player.y, .fuel = 100};
  s.buildings.push_back(fire);
  ASSERT_TRUE(walkTo(s, fire.x, fire.y, fire.id).ok);
  run(1);
  // Interact by hand returns the panel in its result; on arrival during a tick it is left in
  // s.request instead.
  ASSERT_TRUE(s.request.has_value());
  EXPECT_EQ(s.request->panel, "station");
  EXPECT_FALSE(s.target.has_value());
}

TEST_F(Movement, NearbySkipsColdCampfires) {
  s.buildings.push_back({.id = "b0-1", .type = "campfire", .x = s.player.x + 10, .y = s.player.y, .fuel = 0});
  s.buildings.push_back({.id = "b1-1", .type = "campfire", .x = s.player.x + 150, .y = s.player.y, .fuel = 5});
  s.buildings.push_back({.id = "b2-1", .type = "chest", .x = s.player.x + 20, .y = s.player.y});
  // The fire at 10 is nearer but has no fuel, so the burning one at 150 is found.
  EXPECT_EQ(nearby(s, "campfire")->id, "b1-1");
  EXPECT_EQ(nearby(s)->id, "b1-1") << "first in list order, not nearest";
  // One unit short of the burning fire, so nothing is left to find.
  EXPECT_EQ(nearby(s, "campfire", 149), nullptr);
}

}  // namespace
}  // namespace qiongli
