// The island, its regions, the generator and a new journey.

#include "core/journey.h"
#include "core/sections.h"
#include "core/world.h"
#include "persist/save.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace qiongli {
namespace {

// Pins down the ground rules of the world: random draws, regions and coastline, walking limits,
// generated nodes, fog, the journal, and paying and giving. Most cases start from newJourney with
// a fixed seed, set just the fields they are about, and compare exact values. Generation draws on
// the generator held in the state, so equal seeds have to give equal save texts. The reach
// comparison stands outside this fixture and works on plain numbers.
class World : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

TEST_F(World, XorshiftFirstDrawFromOne) {
  GameState s;
  s.rng = 1;
  // With the shifts 13, 17 and 5: 1 ^ (1 << 13) is 8193, the right shift by 17 changes nothing,
  // and 8193 ^ (8193 << 5) is 270369. Dividing by 2^32 keeps a draw below 1.
  EXPECT_DOUBLE_EQ(nextRandom(s), 270369 / 4294967296.0);
  EXPECT_EQ(s.rng, 270369u);
}

// Shifts and exclusive-ors of zero give zero, so this state never leaves itself and every draw
// from it is 0.
TEST_F(World, SeedZeroStaysZero) {
  GameState s;
  s.rng = 0;
  EXPECT_EQ(nextRandom(s), 0);
  EXPECT_EQ(s.rng, 0u);
}

// Several points sit on an edge and just past it: at x 1000, y 1850 is still bay and 1851 is
// meadow.
TEST_F(World, RegionsInOrder) {
  struct Case { double x, y; const char* id; };
  // Boundaries are strict; the first matching rule wins.
  const Case cases[] = {
      {2500, 1000, "highland"}, {2450, 1000, "ridge"},  {2500, 1050, "ridge"},
      {2000, 1600, "ridge"},    {1900, 1600, "bay"},     {2000, 1900, "meadow"},
      {1000, 1851, "meadow"},   {1000, 1850, "bay"},     {1000, 1000, "forest"},
      {1350, 1000, "bay"},      {1000, 1380, "bay"},     {1260, 1640, "bay"},
  };
  for (const Case& c : cases) EXPECT_EQ(regionAt(c.x, c.y).id, c.id) << c.x << "," << c.y;
  EXPECT_EQ(regionAt(1000, 1000).name, "青杉密林");
  EXPECT_EQ(regionAt(2500, 500).color, "#769894");
}

TEST_F(World, IslandOutline) {
  EXPECT_TRUE(isLand(1800, 1390));
  EXPECT_TRUE(isLand(world::spawn.x, world::spawn.y));
  EXPECT_FALSE(isLand(100, 100));
  EXPECT_FALSE(isLand(1800, 100));
  EXPECT_FALSE(isLand(3550, 1390));  // inside the ellipse's reach but past the east margin
}

TEST_F(World, HighlandBarrierOpensAtTierTwo) {
  GameState s = newJourney(7);
  const double hx = 2800, hy = 800;
  // Land and region are asserted first, so the refusal at tier 1 can only come from the barrier.
  ASSERT_TRUE(isLand(hx, hy));
  ASSERT_EQ(regionAt(hx, hy).id, "highland");
  EXPECT_FALSE(walkable(s, hx, hy));
  s.level = 2;
  EXPECT_TRUE(walkable(s, hx, hy));
  // Set back to 1, so that the pass on verdant is owed to the map and not to the tier.
  s.level = 1;
  kExpedition.make(s).current = "verdant";
  EXPECT_TRUE(walkable(s, hx, hy)) << "the barrier exists only on the home island";
  EXPECT_FALSE(walkable(s, 40, 40)) << "the sea is never walkable";
}

TEST_F(World, SameSeedSameWorld) {
  for (std::uint32_t seed : {1u, 20261022u, 4294967295u}) {
    EXPECT_EQ(serializeState(newJourney(seed)), serializeState(newJourney(seed)));
    EXPECT_EQ(serializeState(newOdysseyJourney(seed)), serializeState(newOdysseyJourney(seed)));
  }
  EXPECT_NE(serializeState(newJourney(1)), serializeState(newJourney(2)));
}

TEST_F(World, GeneratedNodesKeepTheirRules) {
  // 3000000000 is above 2147483647, the signed 32-bit limit, so seeds that use the top bit are
  // covered too.
  for (std::uint32_t seed : {1u, 99u, 20261022u, 3000000000u}) {
    GameState s = newJourney(seed);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
      const MapNode& n = s.nodes[i];
      SCOPED_TRACE(n.id + " " + n.type);
      EXPECT_TRUE(ids.insert(n.id).second);
      EXPECT_TRUE(isLand(n.x, n.y));
      // An ASSERT, because the next line reads through the pointer.
      ASSERT_NE(NODES().find(n.type), nullptr);
      EXPECT_EQ(n.hp, NODES().find(n.type)->hp);
      EXPECT_TRUE(n.available);
      if (i < 12 || n.type == "ruin" || !n.id.starts_with("n")) continue;  // fixed places, the modules' own
      EXPECT_GE(distance(n.x, n.y, world::spawn.x, world::spawn.y), 220);
      // j also runs over the twelve starter nodes, so generated nodes keep 55 away from those as
      // well. Looking only at earlier nodes still covers each pair, since the later node of the
      // two does the check.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(distance(n.x, n.y, s.nodes[j].x, s.nodes[j].y), 55) << "too close to " << s.nodes[j].id;
      const std::string region(regionAt(n.x, n.y).id);
      if (n.type == "tree") {
        EXPECT_TRUE(n.x < 2300 && region != "ridge");
      }
      if (n.type == "ore") {
        EXPECT_TRUE(n.x > 1850 && n.y < 1750);
      }
      if (n.type == "crystal") {
        EXPECT_GT(n.x, 1900);
      }
      if (n.type == "bush") {
        EXPECT_GT(n.y, 1000);
      }
      if (n.type == "twig") {
        EXPECT_LT(n.x, 2450);
      }
      if (n.type == "flower") {
        EXPECT_GT(n.y, 1650);
      }
    }
  }
}

TEST_F(World, NewJourneyRecord) {
  GameState s = newJourney(20261022);
  EXPECT_EQ(s.version, 9);
  EXPECT_EQ(s.rng == s.seed, false) << "generation advances the generator";
  EXPECT_EQ(s.time, 28);
  EXPECT_EQ(s.player.x, 1260);
  EXPECT_EQ(s.player.y, 1640);
  EXPECT_EQ(s.player.hp, 100);
  EXPECT_EQ(s.inventory.get("berry"), 2);
  EXPECT_EQ(s.inventory.get("grass"), 2);
  ASSERT_EQ(s.journal.size(), 1u);
  EXPECT_EQ(s.journal[0].text, "你在苔湾醒来。远处的古老信标仍然沉默。");
  // Starter nodes at their offsets, ids by position, then the ruins; the
  // modules' fixed places follow the generated ones.
  EXPECT_EQ(s.nodes[0].id, "n0");
  EXPECT_EQ(s.nodes[0].type, "twig");
  // 65 west of the spawn at x 1260; the flower below lies 210 south of y 1640.
  EXPECT_EQ(s.nodes[0].x, 1195);
  EXPECT_EQ(s.nodes[11].type, "flower");
  EXPECT_EQ(s.nodes[11].y, 1850);
  ASSERT_GE(s.nodes.size(), 16u);
  const auto generated = std::find_if(s.nodes.rbegin(), s.nodes.rend(), [](const MapNode& n) { return n.type == "ruin"; });
  ASSERT_NE(generated, s.nodes.rend());
  // Turns the reverse iterator into an index. rend() - generated counts the nodes from the front
  // up to and including the ruin, so a ruin in first place would give 1 and index 0.
  const std::size_t lastRuin = static_cast<std::size_t>(s.nodes.rend() - generated) - 1;
  EXPECT_EQ(s.nodes[lastRuin].x, 2850);
  EXPECT_EQ(s.nodes[lastRuin].id, "n" + std::to_string(lastRuin));
  for (std::size_t i = lastRuin + 1; i < s.nodes.size(); ++i) EXPECT_FALSE(s.nodes[i].id.starts_with("n")) << i;
}

TEST_F(World, FogRevealStaysInGridAndListsOnce) {
  GameState s = newJourney(5);
  EXPECT_EQ(s.explored.size(), 25u);
  struct Spot { double x, y; std::size_t cells; };
  // The window is five by five cells around the player, clipped to the grid. In the corner three
  // columns and three rows remain, 9 cells; at the east edge three columns of five, 15; inland all
  // 25.
  const Spot spots[] = {{10, 10, 9}, {3599, 1390, 15}, {1260, 1640, 25}};
  for (const Spot& p : spots) {
    GameState t = s;
    t.explored.clear();
    t.player.x = p.x;
    t.player.y = p.y;
    revealAround(t);
    // The second call must find every cell listed and add nothing, or the counts below would be
    // too high.
    revealAround(t);
    EXPECT_EQ(t.explored.size(), p.cells) << p.x << "," << p.y;
    for (const std::string& key : t.explored) {
      int i = std::stoi(key.substr(0, key.find(',')));
      int j = std::stoi(key.substr(key.find(',') + 1));
      EXPECT_TRUE(i >= 0 && i < 23 && j >= 0 && j < 18) << key;
    }
  }
}

// Only a key written exactly "i,j" counts as that cell; the missing cells of
// the player's window are added in column order, each once.
TEST_F(World, FogRevealAddsExactlyTheWindowCellsNotYetListed) {
  struct Case { const char* what; double x, y; std::vector<std::string> before, added; };
  // In the look-alike row the window covers columns and rows 0 to 2, nine cells. Of the given keys
  // only "0,2" is one of them, so the other eight are appended.
  const Case cases[] = {
      {"all known, oldest first", 480, 480, {"1,1", "1,2", "1,3", "1,4", "1,5", "2,1", "2,2", "2,3", "2,4", "2,5", "3,1",
                                             "3,2", "3,3", "3,4", "3,5", "4,1", "4,2", "4,3", "4,4", "4,5", "5,1", "5,2",
                                             "5,3", "5,4", "5,5", "9,9"}, {}},
      {"look-alikes are not the cell", 10, 10, {"01,0", "0,00", "+1,1", "0,1,", "2, 2", "x", "", "-0,2", "0,2"},
       {"0,0", "0,1", "1,0", "1,1", "1,2", "2,0", "2,1", "2,2"}},
      {"duplicates count once", 10, 10, {"1,1", "1,1", "0,0", "2,2", "2,2"}, {"0,1", "0,2", "1,0", "1,2", "2,0", "2,1"}},
      {"the far corner", 3599, 2799, {"22,16", "21,17"}, {"20,15", "20,16", "20,17", "21,15", "21,16", "22,15", "22,17"}},
      {"beyond the map", -900, 5000, {}, {}},
  };
  for (const Case& c : cases) {
    GameState s = newJourney(5);
    s.explored = c.before;
    s.player.x = c.x;
    s.player.y = c.y;
    revealAround(s);
    std::vector<std::string> expected = c.before;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    // Order matters in this comparison: the old keys keep their places, duplicates and odd
    // spellings included, and the new ones follow.
    EXPECT_EQ(s.explored, expected) << c.what;
  }
}

// The quick reach test answers as distance(...) <= r does, ties and
// one-ulp misses included.
TEST(Reach, AgreesWithTheDistanceToTheLastBit) {
  const double nan = std::nan(""), inf = INFINITY;
  struct Case { double ax, ay, bx, by, r; };
  // The extreme rows are where comparing squares breaks down: 1e-170 and 1e-200 both square to 0,
  // and 1e200 squares to infinity. A NaN in a coordinate or in the radius has to answer false.
  std::vector<Case> cases = {
      {0, 0, 3, 4, 5}, {0, 0, 3, 4, std::nextafter(5.0, 0.0)}, {0, 0, 3, 4, std::nextafter(5.0, 9.0)},
      {1260.5, 1640.25, 1400.75, 1700.125, 152.54}, {10, 10, 10, 10, 0}, {10, 10, 10, 10, -1},
      {0, 0, 0, 1e-300, 1e-300}, {0, 0, 1e-170, 0, 1e-200}, {0, 0, 1e200, 1e200, 1e250}, {0, 0, 1e300, 0, 165},
      {nan, 0, 0, 0, 165}, {0, 0, 0, 0, nan}, {0, 0, inf, 0, inf}, {0, 0, 1, 1, inf},
  };
  // Points sitting on the rim of each radius, and a hair either side of it.
  for (double r : {125.0, 145.0, 165.0, 185.0, 190.0, 280.0})
    for (int k = 0; k < 64; ++k) {
      // The factor is a sixty-fourth of a full turn, so k walks once around the rim.
      const double a = k * 0.0981747704, x = 1800 + r * std::cos(a), y = 1400 + r * std::sin(a);
      // x and y are rounded, so a point may miss r by a hair. Using its computed distance as the
      // last radius makes a certain tie.
      for (double reach : {r, std::nextafter(r, 0.0), std::nextafter(r, 1e9), distance(1800, 1400, x, y)})
        cases.push_back({1800, 1400, x, y, reach});
    }
  for (const Case& c : cases)
    EXPECT_EQ(withinReach(c.ax, c.ay, c.bx, c.by, c.r), distance(c.ax, c.ay, c.bx, c.by) <= c.r)
        << c.ax << "," << c.ay << " " << c.bx << "," << c.by << " r=" << c.r;
}

// Entries 99 down to 20 make eighty; the older twenty and the opening line of the journey have
// dropped off the back. The message counter still reaches 100, as trimming the journal does not
// touch it.
TEST_F(World, JournalKeepsEighty) {
  GameState s = newJourney(5);
  for (int i = 0; i < 100; ++i) say(s, "第" + std::to_string(i) + "条", true);
  ASSERT_EQ(s.journal.size(), 80u);
  EXPECT_EQ(s.journal.front().text, "第99条");
  EXPECT_EQ(s.journal.back().text, "第20条");
  EXPECT_EQ(s.messageSeq, 100);
  EXPECT_EQ(s.message->id, 100);
}

TEST_F(World, SayAndFail) {
  GameState s = newJourney(5);
  ActionResult r = fail(s, "请走近再建造");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "请走近再建造");
  EXPECT_EQ(s.message->text, "请走近再建造");
  EXPECT_EQ(s.journal.size(), 1u) << "a refusal is not journalled";
}

TEST_F(World, PayingAndGiving) {
  GameState s = newJourney(5);
  s.insight = 10;
  // insight is a field of the state and not an item in the bag, yet a cost may name it: 10 less 4
  // leaves 6.
  const Amount cost[] = {{"berry", 2}, {"insight", 4}};
  EXPECT_TRUE(canPay(s, cost));
  spend(s, cost);
  EXPECT_EQ(amount(s, "berry"), 0);
  EXPECT_EQ(amount(s, "insight"), 6);
  EXPECT_FALSE(canPay(s, cost));
  s.inventory["wood"] = 9995;
  const Amount drop[] = {{"wood", 10}, {"seed", 1}};
  give(s, drop);
  // Giving caps at the limit, so 9995 + 10 ends at 9999 and not at 10005.
  EXPECT_EQ(amount(s, "wood"), 9999);
  EXPECT_EQ(amount(s, "seed"), 1);
  discover(s, "node:tree");
  discover(s, "node:tree");
  // The first discovery raised 6 to 9; the repeat paid nothing.
  EXPECT_EQ(s.insight, 9);
}

// From tier 2 the values follow 100 + 10 * level, but tier 1 gives 100 and not 110.
TEST_F(World, MaxHealthByTier) {
  GameState s;
  const std::pair<int, double> cases[] = {{1, 100}, {2, 120}, {5, 150}, {9, 190}};
  for (auto [level, hp] : cases) {
    s.level = level;
    EXPECT_EQ(maxHealth(s), hp);
  }
}

}  // namespace
}  // namespace qiongli
