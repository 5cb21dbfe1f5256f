// Recipes, building types and techs: merged in order, ids unique, and every
// cost, product and requirement naming something that exists.

#include "core/crafting.h"
#include "core/tables.h"
#include "core/world.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qiongli {
namespace {

// Checks the recipe, building and tech tables as they stand after installGame has run. The suite
// installs the game once, and the tests then only read the tables, so they can run in any order.
// Some tests walk whole tables, checking that each row is well formed and that the ids it names
// can be found in the other tables. Others pin row counts, positions and single values, so adding,
// moving or rebalancing a row means updating the numbers here too. The helpers turn a table into
// its list of ids and check one cost list.
class Recipes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

// Copies the ids in table order, so one vector serves both the position checks and the comparison
// of two tables.
template <class T>
std::vector<std::string> ids(const T& table) {
  std::vector<std::string> out;
  for (const auto* row : table) out.emplace_back(row->id);
  return out;
}

// Insight and resonance are accepted by name, without a lookup among the items; any other id has
// to be an item.
bool isResource(std::string_view id) { return id == "insight" || id == "resonance" || ITEMS().contains(id); }

// An empty cost passes. The checks are EXPECTs, so one run reports each bad amount instead of
// stopping at the first.
void expectCost(std::span<const Amount> cost, const std::string& where) {
  std::set<std::string_view> seen;
  for (const Amount& a : cost) {
    EXPECT_TRUE(isResource(a.id)) << where << " costs unknown " << a.id;
    EXPECT_GT(a.count, 0) << where << " " << a.id;
    // insert() returns false in second when the id is already in the set, which is how a repeated
    // resource shows up.
    EXPECT_TRUE(seen.insert(a.id).second) << where << " names " << a.id << " twice";
  }
}

TEST_F(Recipes, MergedInOrder) {
  std::vector<std::string> all = ids(RECIPES());
  // An ASSERT, because the marks index into this vector: the last one reads all[81], which exists
  // only if there are 82 rows.
  ASSERT_EQ(all.size(), 82u);
  // The first row of each block: core, rural, robotics, tiers 3-9, cooking,
  // combat, homestead, frontier, odyssey, companions.
  const std::pair<std::size_t, const char*> marks[] = {
      {0, "axe"},        {17, "beacon"},    {18, "feed"},    {23, "robotdock"}, {24, "salve"},
      {36, "rod"},       {42, "bow"},       {48, "fielddesk"}, {54, "composter"}, {58, "windmill"},
      {67, "seedbed"},   {81, "coexistmonument"}};
  for (auto [at, id] : marks) EXPECT_EQ(all[at], id) << at;
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "an id twice";
}

TEST_F(Recipes, RowsNameRealThings) {
  const std::set<std::string_view> tabs = {"tools", "survival", "materials", "camp", "advanced", "weapons"};
  for (const RecipeRow* r : RECIPES()) {
    const std::string where(r->id);
    SCOPED_TRACE(where);
    EXPECT_FALSE(r->name.empty());
    EXPECT_FALSE(r->desc.empty());
    EXPECT_TRUE(tabs.count(r->category)) << r->category;
    // Compares two emptiness flags: they differ only when one product is set, so a row with both
    // or with neither fails.
    EXPECT_NE(r->item.empty(), r->building.empty()) << "exactly one product";
    EXPECT_TRUE(r->item.empty() || ITEMS().contains(r->item)) << r->item;
    if (!r->building.empty()) {
      EXPECT_EQ(r->building, r->id) << "a building recipe carries the building's id";
      EXPECT_TRUE(BUILDINGS().contains(r->building));
      EXPECT_EQ(r->count, 1);
    }
    EXPECT_GE(r->count, 1);
    expectCost(r->cost, where);
    EXPECT_TRUE(r->tech.empty() || TECHS().contains(r->tech)) << r->tech;
    EXPECT_TRUE(r->station.empty() || r->station == "campfire" || r->station == "furnace") << r->station;
    EXPECT_GE(r->level, 1);
    EXPECT_LE(r->level, 9);
  }
}

TEST_F(Recipes, BuildingTypesFollowTheRecipes) {
  std::vector<std::string> names = ids(BUILDING_NAMES());
  ASSERT_EQ(names.size(), 47u);
  EXPECT_EQ(ids(BUILDINGS()), names) << "one building row per building recipe, in recipe order";
  EXPECT_EQ(BUILDING_NAMES().find("campfire")->name, "营火");
  EXPECT_EQ(BUILDING_NAMES().find("coexistmonument")->name, "共生碑");
  EXPECT_EQ(BUILDING_NAMES().find("robotdock")->name, "机器人工作站");
  for (const BuildingRow* b : BUILDINGS()) {
    SCOPED_TRACE(std::string(b->id));
    EXPECT_EQ(recipeForBuilding(b->id)->building, b->id);
    if (!b->nearNode.empty()) {
      EXPECT_TRUE(NODES().contains(b->nearNode));
      EXPECT_GT(b->nearRadius, 0);
      EXPECT_FALSE(b->nearText.empty());
    }
    // The region and its text must be both set or both empty.
    EXPECT_EQ(b->region.empty(), b->regionText.empty());
    // Only what has a bag can be stored in or taken from.
    EXPECT_TRUE(b->inventory || (!b->storage && b->transfer == Transfer::none));
  }
}

TEST_F(Recipes, TechsMergedInOrderWithEarlierPrerequisites) {
  std::vector<std::string> all = ids(TECHS());
  ASSERT_EQ(all.size(), 28u);
  const std::pair<std::size_t, const char*> marks[] = {
      {0, "stonework"}, {7, "ward"}, {8, "optics"}, {19, "messenger"}, {20, "powergrid"},
      {25, "signalweb"}, {26, "robotics"}, {27, "animalcare"}};
  for (auto [at, id] : marks) EXPECT_EQ(all[at], id) << at;
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << "an id twice";

  // Holds the ids of the rows already passed.
  std::set<std::string_view> earlier;
  for (const TechRow* t : TECHS()) {
    const std::string where(t->id);
    SCOPED_TRACE(where);
    EXPECT_TRUE(t->branch == "matter" || t->branch == "mind") << t->branch;
    EXPECT_FALSE(t->name.empty());
    EXPECT_FALSE(t->text.empty());
    // Listing every prerequisite before its tech also rules out cycles.
    for (std::string_view p : t->prereq) EXPECT_TRUE(earlier.count(p)) << "needs " << p;
    expectCost(t->cost, where);
    EXPECT_GT(t->cost["insight"], 0);
    // Added only after the row's own prerequisites were checked, so a tech that names itself fails
    // as well.
    earlier.insert(t->id);
  }
}

TEST_F(Recipes, RepairCostsNameRealItems) {
  // Items without durability are skipped, so they need no valid repair cost.
  for (const ItemRow* i : ITEMS())
    if (i->durability > 0) expectCost(repairCost(i->id), std::string(i->id));
  EXPECT_EQ(repairCost("bow")[0].id, "silk");
  EXPECT_EQ(repairCost("axe")[0].id, "flint") << "the default";
}

TEST_F(Recipes, RowsTheRulesDependOn) {
  EXPECT_EQ(RECIPES().find("coat")->item, "coat");
  EXPECT_EQ(RECIPES().find("woolcoat")->item, "coat") << "both coats make the one unique item";
  EXPECT_EQ(RECIPES().find("silkBandage")->item, "bandage");
  for (const RecipeRow* r : RECIPES()) {
    // Building recipes are skipped here; RowsNameRealThings already holds their count to 1.
    if (r->item.empty()) continue;
    // Arrows come 8 to a craft, pulse bolts 10 and feed 2; a new item recipe that yields more than
    // one must be added to this chain.
    const int expected = r->id == "arrow" ? 8 : r->id == "pulsebolt" ? 10 : r->id == "feed" ? 2 : 1;
    EXPECT_EQ(r->count, expected) << r->id;
  }
  EXPECT_EQ(RECIPES().find("resonator")->cost["resonance"], 4);
  EXPECT_EQ(RECIPES().find("lantern")->cost["resonance"], 5);
  for (const char* id : {"drill", "lantern", "beacon"}) EXPECT_EQ(RECIPES().find(id)->level, 2) << id;
  const std::pair<const char*, int> decorations[] = {
      {"shellmobile", 3}, {"funguslamp", 4}, {"seedplaque", 4}, {"gearstatue", 5},
      {"trailflag", 5},   {"hearthmug", 5},  {"starbench", 6},  {"coexistmonument", 9}};
  for (auto [id, level] : decorations) {
    const RecipeRow* r = RECIPES().find(id);
    EXPECT_EQ(r->level, level) << id;
    EXPECT_EQ(r->cost["board"], 2);
    EXPECT_EQ(r->cost["restoration"], 1);
    // rfind with position 0 can match only at the start, so this is a prefix test: the same words
    // later in the text give npos and fail.
    EXPECT_EQ(std::string(r->desc).rfind("收藏装饰 · ", 0), 0u) << id;
  }
  EXPECT_TRUE(RECIPES().find("dryingrack")->contract);
  EXPECT_TRUE(RECIPES().find("nursery")->contract);
  EXPECT_EQ(TECHS().find("steward")->planted, 3);
  EXPECT_EQ(BUILDINGS().find("beacon")->region, "highland");
  EXPECT_EQ(BUILDINGS().find("trap")->nearNode, "burrow");
  EXPECT_EQ(BUILDINGS().find("drill")->nearNode, "ore");
  EXPECT_EQ(BUILDINGS().find("robotdock")->transfer, Transfer::takeOnly);
  EXPECT_EQ(BUILDINGS().find("chest")->transfer, Transfer::both);
}

}  // namespace
}  // namespace qiongli
