// Every content table in one walk: ids unique, references real, rows merged in order.

#include "core/tables.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qiongli {
namespace {

// The tables are global, so installing the game once before the first test serves them all. The
// tests only read rows.
class Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

// Collects the ids in the order the table iterates, which is what the merge tests compare. It
// works on any table that yields row pointers with an id.
template <class T>
std::vector<std::string> ids(const T& table) {
  std::vector<std::string> out;
  for (const auto* row : table) out.emplace_back(row->id);
  return out;
}

// The marks pin where each block of rows begins. One more row in the first block would move "star"
// from 20 to 21 and every later mark with it, so a new item means updating the total and the marks
// together.
TEST_F(Tables, ItemsMergedInOrder) {
  std::vector<std::string> all = ids(ITEMS());
  // Stops the test on a wrong size, because the marks below index as far as 80.
  ASSERT_EQ(all.size(), 81u);
  // One id from each block, at the block's first position.
  const std::pair<std::size_t, const char*> marks[] = {
      {0, "wood"}, {19, "bedroll"}, {20, "star"}, {27, "rod"}, {37, "bandage"},
      {49, "mirrorsand"}, {58, "relicpart"}, {67, "compost"}, {70, "tideglass"},
      {76, "egg"}, {80, "jointcrate"}};
  for (auto [at, id] : marks) EXPECT_EQ(all[at], id) << at;
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "an id twice";
}

TEST_F(Tables, NodesMergedInOrder) {
  std::vector<std::string> all = ids(NODES());
  // As with the items, the size must hold before the marks read up to index 31.
  ASSERT_EQ(all.size(), 32u);
  const std::pair<std::size_t, const char*> marks[] = {
      {0, "tree"}, {9, "ruin"}, {10, "meteor"}, {13, "pond"}, {16, "wormhole"},
      {19, "mirrorsand"}, {23, "tidereed"}, {27, "animal"}, {31, "encounter"}};
  for (auto [at, id] : marks) EXPECT_EQ(all[at], id) << at;
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "an id twice";
}

// Checks each reference a node row makes. A drop must be a known item in a positive amount, and a
// tool, where one is named, must be an item with durability.
TEST_F(Tables, NodeRowsNameRealItemsAndTools) {
  for (const NodeRow* n : NODES()) {
    SCOPED_TRACE(std::string(n->id));
    EXPECT_FALSE(n->name.empty());
    EXPECT_GE(n->hp, 1);
    EXPECT_LE(n->hp, 10);
    for (const Amount& a : n->drop) {
      EXPECT_NE(ITEMS().find(a.id), nullptr) << "drop names " << a.id;
      EXPECT_GT(a.count, 0);
    }
    if (!n->tool.empty()) {
      const ItemRow* tool = ITEMS().find(n->tool);
      // ASSERT rather than EXPECT, because the next line reads through the pointer.
      ASSERT_NE(tool, nullptr) << "tool " << n->tool;
      EXPECT_GT(tool->durability, 0) << "a tool wears";
    }
    // Objects that only open a panel are never gathered.
    if (n->time == 0) {
      EXPECT_TRUE(n->drop.empty());
    }
  }
}

// The cooking pot's dishes: the core's three, then the homestead's; each makes
// the edible item of its id from real items.
TEST_F(Tables, DishesMakeTheirItemsFromRealItems) {
  // Compares the whole list at once, so an added, missing or reordered dish fails here.
  EXPECT_EQ(ids(DISHES()), (std::vector<std::string>{"fishsoup", "stew", "feast", "rootstew"}));
  for (const DishRow* d : DISHES()) {
    SCOPED_TRACE(std::string(d->id));
    const ItemRow* item = ITEMS().find(d->id);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->edible());
    EXPECT_EQ(item->name, d->name);
    EXPECT_GT(d->seconds, 0);
    for (const Amount& a : d->cost) EXPECT_NE(ITEMS().find(a.id), nullptr) << "cost names " << a.id;
  }
}

TEST_F(Tables, ItemRows) {
  for (const ItemRow* i : ITEMS()) {
    SCOPED_TRACE(std::string(i->id));
    EXPECT_FALSE(i->name.empty());
    EXPECT_FALSE(i->icon.empty());
    // An item may be unique or wear out, but not both.
    EXPECT_FALSE(i->unique && i->durability > 0);
  }
  EXPECT_TRUE(ITEMS().find("berry")->edible());
  EXPECT_TRUE(ITEMS().find("salve")->edible()) << "health alone makes it edible";
  EXPECT_FALSE(ITEMS().find("herbtea")->health > 0);
  EXPECT_TRUE(ITEMS().find("coat")->unique);
  EXPECT_TRUE(ITEMS().find("jointcrate")->unique);
  // Resonance can appear in a trial's cost without being an item, so resourceName has to answer
  // for such stores as well as for rows like "ore".
  EXPECT_EQ(resourceName("insight"), "洞见");
  EXPECT_EQ(resourceName("resonance"), "共鸣");
  EXPECT_EQ(resourceName("ore"), "铜矿");
}

// Pins values that other rules count on, such as the pond's rod and its two fish. Changing a row
// on purpose means changing it here too.
TEST_F(Tables, RowsTheGameDependsOn) {
  const NodeRow* pond = NODES().find("pond");
  EXPECT_EQ(pond->tool, "rod");
  EXPECT_EQ(pond->time, 6);
  EXPECT_EQ(pond->drop["fish"], 2);
  EXPECT_EQ(pond->regrow, 55);
  const NodeRow* ruin = NODES().find("ruin");
  EXPECT_EQ(ruin->time, 1.8);
  EXPECT_EQ(ruin->insight, 9);
  EXPECT_EQ(ruin->resonance, 3);
  EXPECT_EQ(NODES().find("meteor")->level, 3);
  EXPECT_EQ(NODES().find("lumen")->level, 5);
  for (const char* gone : {"twig", "flint", "tree", "rock", "ore", "crystal"})
    EXPECT_EQ(NODES().find(gone)->regrow, 0) << gone << " never comes back on its own";
}

}  // namespace
}  // namespace qiongli
