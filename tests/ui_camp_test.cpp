// The camp panels where they compute something: counts with nearby chests,
// what is offered and what is disabled, refund figures, and that a panel's
// look at a refusal never changes the journey.

#include "core/crafting.h"
#include "core/journey.h"
#include "core/sections.h"
#include "ui/camp_panels.h"
#include "game/install.h"
#include "tests/bare_journey.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

// Each test builds a small GameState by hand, asks a panel function for its view or its figures,
// and compares the result with literal text or numbers. No page or frame loop runs, so a button is
// judged by its opening tag in the returned HTML. The install step runs once for the whole suite,
// because what it sets up is shared; the journey states are local to each test and can be changed
// freely.
class CampPanels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

// An empty map and an empty bag; the player stands where the journey starts.
GameState bare() {
  // The clock starts at 60 rather than 0, so a panel has to show a due time as the difference from
  // now: a sapling due at 72.2 has 12.2 seconds left.
  GameState s = testkit::bare();
  s.time = 60;
  return s;
}

// Only dx varies between tests, which makes it the one number that decides whether a building is
// in reach. Fuel defaults to 0, so a test that needs a lit campfire must pass some. The returned
// reference lets the caller fill the building's inventory in place.
Building& addBuilding(GameState& s, std::string type, double dx, double fuel = 0) {
  return testkit::addBuilding(s, std::move(type), dx, 0, fuel);
}

using testkit::tagWith;
// The leading space matches the bare attribute and not a name such as aria-disabled. An empty
// string gives false, so this tells a disabled button from an enabled one, but not from an absent
// one; absence is tested with empty().
bool disabled(const std::string& tag) { return tag.find(" disabled") != std::string::npos; }

// The bag holds 2 wood and the chest 3 against a cost of 5. At 150 the chest counts, 2 + 3 = 5,
// and nothing is missing; at 200 it is out of reach, so held stays 2 and the cost is short. The
// two distances bracket the reach limit, and changing that limit past either one breaks a case.
TEST_F(CampPanels, CostLineCountsChestsInReachOnly) {
  struct Case {
    double chestAt;
    double held;
    bool missing, fromStorage;
  } cases[] = {{150, 5, false, true}, {200, 2, true, false}};
  for (const Case& c : cases) {
    GameState s = bare();
    s.inventory["wood"] = 2;
    (*addBuilding(s, "chest", c.chestAt).inventory)["wood"] = 3;
    const Amount cost[] = {{"wood", 5}};
    const CostPart p = costParts(s, cost, true).front();
    EXPECT_EQ(p.held, c.held) << "chest at " << c.chestAt;
    EXPECT_EQ(p.missing, c.missing) << "chest at " << c.chestAt;
    EXPECT_EQ(p.fromStorage, c.fromStorage) << "chest at " << c.chestAt;
    EXPECT_EQ(costParts(s, cost, false).front().held, 2) << "without storage only the bag counts";
  }
  GameState s = bare();
  s.inventory["wood"] = 2;
  (*addBuilding(s, "chest", 150).inventory)["wood"] = 3;
  const std::string html = craftPanel(s, "camp").body;
  EXPECT_NE(html.find("木材 5/5（含箱内）"), std::string::npos) << "the campfire card counts the chest";
}

// Insight 3.7 would pass a cost of 4 if it were rounded to nearest; rounded down it reads 3 and is
// missing. Resonance 9.99 reads 9, which still covers 8.
TEST_F(CampPanels, CostLineReadsCurrenciesAndRoundsDown) {
  GameState s = bare();
  s.insight = 3.7;
  s.resonance = 9.99;
  const Amount cost[] = {{"insight", 4}, {"resonance", 8}};
  auto parts = costParts(s, cost, false);
  EXPECT_EQ(parts[0].name, "洞见");
  EXPECT_EQ(parts[0].held, 3);
  EXPECT_TRUE(parts[0].missing);
  EXPECT_EQ(parts[1].held, 9);
  EXPECT_FALSE(parts[1].missing);
}

TEST_F(CampPanels, CraftTabListsTiersUpToOneAbove) {
  GameState s = bare();
  // Captures the state by reference and queries again on each call, so the checks below see the
  // level set just before them.
  auto ids = [&] {
    std::vector<std::string> out;
    for (const RecipeRow* r : tabRecipes(s, "advanced")) out.emplace_back(r->id);
    return out;
  };
  auto has = [](const std::vector<std::string>& v, std::string_view id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  s.level = 1;
  EXPECT_TRUE(has(ids(), "drill")) << "level 2 is shown at level 1";
  EXPECT_FALSE(has(ids(), "observatory")) << "level 3 is not";
  s.level = 2;
  EXPECT_TRUE(has(ids(), "observatory"));
  // Absent level counts as 1: the camp tab at level 1 holds the campfire.
  s.level = 1;
  EXPECT_EQ(tabRecipes(s, "camp").front()->id, "campfire");
}

// A board takes 3 wood, so 12 wood makes four and the batch of five stays disabled, while 15 is
// exactly enough. A recipe that cannot be batched has no batch button at all, which is a different
// result from a disabled one.
TEST_F(CampPanels, BatchButtonNeedsFiveTimesTheCost) {
  GameState s = bare();
  s.inventory["wood"] = 12;  // four boards' worth
  std::string html = craftPanel(s, "materials").body;
  ASSERT_FALSE(tagWith(html, "data-batch=\"board\"").empty());
  EXPECT_TRUE(disabled(tagWith(html, "data-batch=\"board\"")));
  EXPECT_FALSE(disabled(tagWith(html, "data-craft=\"board\""))) << "a single board is allowed";

  s.inventory["wood"] = 15;
  html = craftPanel(s, "materials").body;
  EXPECT_FALSE(disabled(tagWith(html, "data-batch=\"board\"")));

  // Tools (with durability) and unique items are made one at a time.
  s.inventory["twig"] = 20;
  s.inventory["flint"] = 20;
  html = craftPanel(s, "tools").body;
  EXPECT_TRUE(tagWith(html, "data-batch=\"axe\"").empty());
  EXPECT_FALSE(disabled(tagWith(html, "data-craft=\"axe\"")));
  EXPECT_FALSE(offersBatch(*RECIPES().find("coat"))) << "the fur coat is unique";
  EXPECT_TRUE(offersBatch(*RECIPES().find("arrow")));
}

// The campfire stock is exactly its cost, 5 wood, 4 stone and 2 grass, so the button is enabled
// with nothing to spare.
TEST_F(CampPanels, RefusedCraftShowsItsReasonAndBuildingsAskForAPlace) {
  GameState s = bare();
  std::string html = craftPanel(s, "survival").body;
  EXPECT_TRUE(disabled(tagWith(html, "data-craft=\"cooked\"")));
  EXPECT_NE(html.find("需要靠近燃烧的营火"), std::string::npos);

  s.inventory["wood"] = 5;
  s.inventory["stone"] = 4;
  s.inventory["grass"] = 2;
  html = craftPanel(s, "camp").body;
  const std::string campfire = tagWith(html, "data-craft=\"campfire\"");
  EXPECT_FALSE(disabled(campfire));
  // Searching for the tag joined to the label proves that the words sit on this button and not
  // elsewhere in the panel.
  EXPECT_NE(html.find(campfire + "选择位置"), std::string::npos);
}

TEST_F(CampPanels, SowingCardOnlyOnCampAndSurvivalTabs) {
  GameState s = bare();
  // All six tabs are walked, so the card is checked for being absent from four of them as well as
  // present on two.
  for (std::string_view tab : {"tools", "weapons", "survival", "camp", "materials", "advanced"}) {
    const bool shown = craftPanel(s, tab).body.find("开局可用") != std::string::npos;
    EXPECT_EQ(shown, tab == "camp" || tab == "survival") << tab;
  }
  EXPECT_TRUE(disabled(tagWith(craftPanel(s, "camp").body, "data-do=\"plant\""))) << "no seeds";
  s.inventory["seed"] = 1;
  EXPECT_FALSE(disabled(tagWith(craftPanel(s, "camp").body, "data-do=\"plant\"")));
}

// Only the axe is pinned, and the pickaxe on the same tab serves as the control: its button must
// still offer tracking.
TEST_F(CampPanels, PinButtonFollowsThePinnedRecipe) {
  GameState s = bare();
  wilderness(s)->pinned = std::string("axe");
  const std::string html = craftPanel(s, "tools").body;
  EXPECT_NE(html.find(tagWith(html, "data-pin=\"axe\"") + "✓ 已追踪"), std::string::npos);
  EXPECT_NE(html.find(tagWith(html, "data-pin=\"pickaxe\"") + "＋ 追踪材料"), std::string::npos);
  EXPECT_NE(tagWith(html, "data-pin=\"axe\"").find("aria-label=\"追踪石斧材料\""), std::string::npos);
}

// Each material is halved on its own with integer rounding: the campfire's 5 wood gives back 2,
// its 4 stone 2 and its 2 grass 1.
TEST_F(CampPanels, DismantleRefundIsHalfTheMaterialsRoundedDown) {
  struct Case {
    std::string_view type;
    std::vector<std::pair<std::string_view, int>> refund;
  } cases[] = {
      {"campfire", {{"wood", 2}, {"stone", 2}, {"grass", 1}}},
      {"chest", {{"wood", 3}, {"grass", 1}}},
      {"resonator", {{"stone", 4}, {"ingot", 3}, {"crystal", 2}}},  // the resonance is not returned
  };
  // The whole list is compared in order, so an extra entry, such as a returned currency, fails
  // just as a wrong count does.
  for (const Case& c : cases) {
    std::vector<std::pair<std::string_view, int>> got;
    for (const Amount& a : dismantleRefund(c.type)) got.emplace_back(a.id, a.count);
    EXPECT_EQ(got, c.refund) << c.type;
  }
  // The panel looks a building up by id, and the first one added to a bare state has the id t0.
  GameState s = bare();
  addBuilding(s, "campfire", 60, 100);
  EXPECT_NE(dismantlePanel(s, "t0").body.find("营火 · 返还 木材 ×2、石料 ×2、纤维 ×1"), std::string::npos);
}

// Rows join what the bag and the chest hold. Wood is only in the chest, so it can be taken but not
// stored; berries are only in the bag, so the reverse holds; the axe gets no row, which leaves
// two.
TEST_F(CampPanels, StorageOffersStoringOnlyIntoChestsAndWhatIsHeld) {
  GameState s = bare();
  s.inventory["berry"] = 4;
  s.inventory["axe"] = 1;  // tools never go into storage
  s.durability["axe"] = 90;
  Building& chest = addBuilding(s, "chest", 60);
  (*chest.inventory)["wood"] = 7;
  auto rows = storageRows(s, chest);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].item, "wood") << "item-table order";
  EXPECT_FALSE(rows[0].canStore);
  EXPECT_TRUE(rows[0].canTake);
  EXPECT_EQ(rows[1].item, "berry");
  EXPECT_TRUE(rows[1].canStore);
  EXPECT_FALSE(rows[1].canTake);

  std::string html = stationPanel(s, chest.id).body;
  EXPECT_NE(html.find("背包 0 / 设施 7"), std::string::npos);
  EXPECT_TRUE(disabled(tagWith(html, "data-transfer=\"in\" data-item=\"wood\"")));
  EXPECT_FALSE(disabled(tagWith(html, "data-transfer=\"in\" data-item=\"berry\"")));

  // The bag holds wood here on purpose: the missing store button must come from the kind of
  // building, not from having nothing to store.
  GameState t = bare();
  t.inventory["wood"] = 3;
  Building& synth = addBuilding(t, "synthesizer", 60);
  (*synth.inventory)["wood"] = 5;
  html = stationPanel(t, synth.id).body;
  EXPECT_EQ(html.find("data-transfer=\"in\""), std::string::npos) << "a synthesizer is taken from only";
  EXPECT_NE(html.find("生产储备 · 每 30 秒补充"), std::string::npos);
  EXPECT_FALSE(disabled(tagWith(html, "data-transfer=\"out\" data-item=\"wood\"")));

  GameState empty = bare();
  addBuilding(empty, "chest", 60);
  EXPECT_NE(stationPanel(empty, "t0").body.find("暂时没有物品。"), std::string::npos);
}

// The research button's own label carries the refusal. Insight 3 is already enough for this tech,
// so adding the 2 flowers alone turns the refusal into the offer.
TEST_F(CampPanels, ResearchButtonCarriesTheRefusal) {
  GameState s = bare();
  addBuilding(s, "table", 100);
  s.insight = 3;
  std::string html = techPanel(s).body;
  EXPECT_EQ(techPanel(s).subtitle, "洞见 3 · 共鸣 0。你在研究台范围内。");
  std::string observe = tagWith(html, "data-research=\"observe\"");
  EXPECT_TRUE(disabled(observe));
  EXPECT_NE(html.find(observe + "研究资源不足：荧光花 2"), std::string::npos);

  s.inventory["flower"] = 2;
  html = techPanel(s).body;
  observe = tagWith(html, "data-research=\"observe\"");
  EXPECT_FALSE(disabled(observe));
  EXPECT_NE(html.find(observe + "点亮科技"), std::string::npos);

  // Known techs show no button; the planting line counts up to the need.
  s.tech = {"observe"};
  s.stats.planted = 2;
  html = techPanel(s).body;
  EXPECT_TRUE(tagWith(html, "data-research=\"observe\"").empty());
  EXPECT_NE(html.find("播种青杉 2/3 · 无需科技"), std::string::npos);
  EXPECT_NE(html.find("✓ 前置：万物观察"), std::string::npos);

  // Removing the table changes only the reach part of the subtitle; the currency figures stay.
  s.buildings.clear();
  EXPECT_EQ(techPanel(s).subtitle, "洞见 3 · 共鸣 0。走近研究台后才能研究。");
}

TEST_F(CampPanels, MeditationStateComesFromTheRealActionWithoutChangingTheJourney) {
  GameState s = bare();
  Building& fire = addBuilding(s, "campfire", 60, 150);
  s.tech = {"observe"};
  // Copied after the fire and the tech are in place, so any difference found later can only come
  // from the refusal check.
  const GameState before = s;
  EXPECT_EQ(meditationRefusal(s, fire), "需要 1 朵荧光花");
  EXPECT_EQ(s, before) << "looking does not say the refusal";
  EXPECT_TRUE(disabled(tagWith(stationPanel(s, fire.id).body, "data-station=\"meditate\"")));

  s.inventory["flower"] = 1;
  EXPECT_EQ(meditationRefusal(s, fire), "");
  const std::string html = stationPanel(s, fire.id).body;
  EXPECT_FALSE(disabled(tagWith(html, "data-station=\"meditate\"")));
  EXPECT_NE(html.find("已可冥想 · 间隔 12 秒"), std::string::npos);
  // The flower is still in the bag, so neither the check nor drawing the panel has spent it.
  EXPECT_EQ(s.inventory.get("flower"), 1);

  // The fire and the flower are still there, so the cooldown alone disables the button. The wait
  // is rounded up, 4.2 to 5, so the panel does not promise too short a time.
  s.meditationCooldown = 4.2;
  const std::string growth = growthPanel(s).body;
  EXPECT_NE(growth.find("心绪尚未平复，还需 5 秒；返回荒野后冷却继续。"), std::string::npos);
  EXPECT_TRUE(disabled(tagWith(growth, "data-do=\"meditate-nearby\"")));
}

// The nearer sapling is added second, so the panel must take the smallest remaining time and not
// the first: 12.2 rounds up to 13. Five plantings show as 3/3 because progress is capped at the
// need.
TEST_F(CampPanels, GrowthCountsSaplingsOnThisMap) {
  GameState s = bare();
  s.inventory["seed"] = 2;
  for (double left : {40.4, 12.2}) {
    MapNode n;
    n.id = "p" + std::to_string(s.nodes.size() + 1);
    n.type = "tree";
    n.available = false;
    n.sapling = true;
    n.respawnAt = s.time + left;
    s.nodes.push_back(n);
  }
  s.stats.planted = 5;
  const std::string html = growthPanel(s).body;
  EXPECT_NE(html.find("共生实践播种进度 3/3 · 种子 2"), std::string::npos);
  EXPECT_NE(html.find("当前地图 2 株树苗 · 最近一株约 13 秒后成长"), std::string::npos);
  EXPECT_NE(html.find("data-open-category=\"camp\">建造营火与研究台"), std::string::npos) << "no campfire yet";
}

// The bag is empty throughout; a note depends on the item id and, for the axe, on its recorded
// durability. Wear is rounded up, 44.2 to 45, unlike currencies, which are rounded down.
TEST_F(CampPanels, BagNotes) {
  GameState s = bare();
  s.durability["axe"] = 44.2;
  struct Case {
    std::string_view item, note;
  } cases[] = {
      {"berry", "食用 · 饱食 +13"},
      {"salve", "使用 · 生命 +35"},
      {"axe", "耐久 45/90"},
      {"seed", "点击，选择空地播种 · 无需科技"},
      {"torch", "点击，切换照明"},
      {"wood", "合成材料"},
  };
  for (const Case& c : cases) EXPECT_EQ(bagNote(s, c.item), c.note) << c.item;
}

// The axe is worn from the start, so the first refusal is due to the table alone. Once the table
// is in reach, the pickaxe at its full 110 shows that wear is needed as well.
TEST_F(CampPanels, RepairNeedsTheTableAndWear) {
  GameState s = bare();
  s.inventory["axe"] = 1;
  s.inventory["pickaxe"] = 1;
  s.durability["axe"] = 30;
  s.durability["pickaxe"] = 110;
  EXPECT_TRUE(disabled(tagWith(bagPanel(s).body, "data-repair=\"axe\""))) << "no table near";
  addBuilding(s, "table", 150);
  const std::string html = bagPanel(s).body;
  EXPECT_FALSE(disabled(tagWith(html, "data-repair=\"axe\"")));
  EXPECT_TRUE(disabled(tagWith(html, "data-repair=\"pickaxe\""))) << "already at full durability";
  EXPECT_NE(html.find("data-manage=\"t0\">研究台"), std::string::npos) << "the table is in reach to manage";
}

// A panel can be asked for an id that no building has; it then gives a message and must not offer
// to dismantle anything.
TEST_F(CampPanels, StationPanelOfAGoneBuildingFallsBack) {
  GameState s = bare();
  const PanelView v = stationPanel(s, "b-gone");
  EXPECT_NE(v.body.find("这座设施已经不在了。"), std::string::npos);
  EXPECT_EQ(v.body.find("data-do=\"dismantle\""), std::string::npos);
}

}  // namespace
}  // namespace qiongli
