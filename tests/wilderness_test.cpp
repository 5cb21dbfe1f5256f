// Camp cooking, traps, fishing and the survival handbook: the wild places a
// journey starts with, every refusal of the pot and the trap, stews and
// catches over time, the handbook's goals and claims, and the checks a save
// must pass.

#include "core/crafting.h"
#include "core/journey.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tick.h"
#include "core/wilderness.h"
#include "core/world.h"
#include "game/install.h"
#include "persist/parse.h"
#include "persist/save.h"

#include "tests/bare_journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qiongli {
namespace {

// Runs the pot, the trap, the handbook and save loading through the game's own calls and compares
// the journey that results. The table cases build a fresh state, let a setup function bend it,
// copy it, act once, and then check the reason or the reward. The longer cases place a building,
// act on it by id, let time pass with wait, and read the building's inventory before the player's
// bag. installGame runs once before the first case, so the cases share its setup but each has its
// own GameState.
class Wilderness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

using testkit::bare;

// A building beside the player, 60 to the east unless told otherwise.
Building& addBuilding(GameState& s, std::string type, double dx = 60, double dy = 0) {
  return testkit::addBuilding(s, std::move(type), dx, dy);
}

// Advances the world by whole seconds with no controls held.
void wait(GameState& s, double seconds) {
  // The sum of tenths carries rounding error, so a call can run one tick more than seconds * 10:
  // wait(s, 1) ticks 11 times, because ten additions of 0.1 come to just under 1. Callers
  // therefore stay at least half a second clear of a deadline.
  for (double t = 0; t < seconds; t += 0.1) tick(s, 0.1, Controls{});
}

// The journey as it stands, ignoring the message a refusal leaves.
GameState withoutMessage(GameState s) {
  // The journey is taken by value, so the caller's keeps its message. Both fields have to go: a
  // refusal sets the text and moves the counter, and either one left in place would make the
  // before and after states differ.
  s.message.reset();
  s.messageSeq = 0;
  return s;
}

// count_if returns a signed count; converting it here lets the cases compare with 10u and 3u
// without mixing signedness.
std::size_t countOf(const GameState& s, std::string_view type) {
  return std::count_if(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) { return n.type == type; });
}

bool hasNode(const GameState& s, std::string_view id) {
  return std::any_of(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) { return n.id == id; });
}

TEST_F(Wilderness, ANewJourneyHoldsTheWildPlacesAndThePonds) {
  GameState s = newJourney(11);
  EXPECT_EQ(countOf(s, "mushroom"), 10u);
  EXPECT_EQ(countOf(s, "burrow"), 7u);
  EXPECT_EQ(countOf(s, "pond"), 3u);
  // The ids are checked as well as the counts, so a place that was renamed or swapped for another
  // of its kind fails here even when the totals still match.
  for (std::string_view id : {"wild-mushroom-1080-1520", "wild-burrow-1640-1160", "pond-1550", "pond-1010", "pond-2040"})
    EXPECT_TRUE(hasNode(s, id)) << id;
}

// Loading completes the ponds of the map the player stands on, unless it is a
// companion rift.
TEST_F(Wilderness, LoadingAddsMissingPondsExceptInTheCompanionRifts) {
  struct Case {
    std::string realm;
    std::size_t ponds;
  };
  for (const Case& c : {Case{"verdant", 3}, Case{"tide", 0}, Case{"fungus", 0}}) {
    GameState s = newJourney(5);
    expedition(s)->current = c.realm;
    expedition(s)->visited = {"home", c.realm};
    // newJourney has already placed three ponds. Taking them out first means that any pond found
    // after the round trip was added by loading; without this line the tide and fungus rows could
    // not show zero.
    std::erase_if(s.nodes, [](const MapNode& n) { return n.type == "pond"; });
    GameState back = parseSave(serializeState(s));
    EXPECT_EQ(countOf(back, "pond"), c.ponds) << c.realm;
  }
}

// Every refusal of the pot and the trap, in the order they are tested; each
// leaves the journey as it was.
TEST_F(Wilderness, EveryRefusalOfThePotAndTheTrapChangesNothing) {
  struct Case {
    std::string name, building, action, reason;
    // Gets the journey and the building just added to it, and runs before the comparison copy is
    // made.
    std::function<void(GameState&, Building&)> setup;
  };
  auto none = [](GameState&, Building&) {};
  // Each row supplies what another refusal would ask for, so only one reason is left. A trap with
  // a catch waiting comes with 3 berries, for instance, so a missing bait cannot be the cause, and
  // the rows for a busy pot carry plenty of every material.
  const Case cases[] = {
      {"a chest", "chest", "collect", "这里不能进行这项操作", none},
      {"a chest baited", "chest", "bait", "这里不能进行这项操作", none},
      {"nothing to take", "cookpot", "collect", "还没有可以领取的物品", none},
      {"no room in the bag", "cookpot", "collect", "请先腾出背包空间",
       [](GameState& s, Building& b) { (*b.inventory)["stew"] = 1; s.inventory["stew"] = 9999; }},
      {"bait in a pot", "cookpot", "bait", "请先收获，或等待诱捕完成", none},
      {"bait set", "trap", "bait", "请先收获，或等待诱捕完成",
       [](GameState& s, Building& b) { b.extra["baitAt"] = s.time + 30; s.inventory["berry"] = 3; }},
      {"catch waiting", "trap", "bait", "请先收获，或等待诱捕完成",
       [](GameState& s, Building& b) { (*b.inventory)["meat"] = 2; s.inventory["berry"] = 3; }},
      {"no berry", "trap", "bait", "需要 1 浆果作为诱饵", none},
      {"cooking in a trap", "trap", "cook:stew", "未知烹饪配方", [](GameState& s, Building&) { s.inventory["mushroom"] = 9; }},
      {"not a dish", "cookpot", "cook:roast", "未知烹饪配方", [](GameState& s, Building&) { s.inventory["meat"] = 9; }},
      {"still stewing", "cookpot", "cook:stew", "请等待当前炖煮完成并领取成品",
       [](GameState& s, Building& b) {
         // The stew is due 5 seconds from now and no tick runs between the setup and the action,
         // so it is still on the fire when the second one is asked for.
         b.extra["kitchen"] = Json{{"dish", "feast"}, {"readyAt", s.time + 5}};
         s.inventory["mushroom"] = 9; s.inventory["berry"] = 9; s.inventory["wood"] = 9;
       }},
      {"dishes waiting", "cookpot", "cook:stew", "请等待当前炖煮完成并领取成品",
       [](GameState& s, Building& b) {
         (*b.inventory)["feast"] = 1;
         // The pot holds a feast while a stew is ordered: a finished dish of another kind blocks
         // the fire too. The 9 of each material rule out a shortage as the reason.
         s.inventory["mushroom"] = 9; s.inventory["berry"] = 9; s.inventory["wood"] = 9;
       }},
      {"short of wood", "cookpot", "cook:stew", "烹饪材料不足",
       [](GameState& s, Building&) { s.inventory["mushroom"] = 2; s.inventory["berry"] = 2; }},
      {"too far", "cookpot", "collect", "请先走近设施",
       [](GameState&, Building& b) { b.x += 200; (*b.inventory)["stew"] = 1; }},
      {"no such button", "cookpot", "grill", "未知设施操作", none},
  };
  for (const Case& c : cases) {
    GameState s = bare();
    Building& b = addBuilding(s, c.building);
    c.setup(s, b);
    // Copied after the setup, so the comparison below covers only what stationAction did.
    const GameState before = s;
    ActionResult r = stationAction(s, c.action, s.buildings.back().id);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.reason.value_or(""), c.reason) << c.name;
    // Checks more than the reason: a refusal that had already spent a material or moved an item
    // would fail here.
    EXPECT_EQ(withoutMessage(s), withoutMessage(before)) << c.name;
  }
}

// Follows one soup from raw materials to the pot's kitchen entry, then to the pot's inventory, and
// last to the bag. The dish counts as discovered only at that last step.
TEST_F(Wilderness, AStewIsPaidFromStorageCooksOnTheFireAndWaitsInThePot) {
  GameState s = bare();
  Building& pot = addBuilding(s, "cookpot");
  // The id is copied before the chest is added, because growing the building list may leave the
  // reference pot dangling. From here on the pot is reached by this id or as buildings[0].
  const std::string potId = pot.id;
  // The chest stands 60 to the west and holds the only fish, so the order succeeds only if cooking
  // draws on storage as well as on the bag.
  Building& chest = addBuilding(s, "chest", -60);
  (*chest.inventory)["fish"] = 2;
  s.inventory["mushroom"] = 1;
  s.inventory["wood"] = 3;

  ASSERT_TRUE(stationAction(s, "cook:fishsoup", potId).ok);
  EXPECT_EQ(s.message->text, "开始炖煮，12 秒后即可领取。");
  EXPECT_EQ(s.inventory.get("wood"), 2);
  // Index 1 is the chest, added second. Both its fish are gone, while the wood came out of the
  // bag, 3 down to 2.
  EXPECT_EQ(s.buildings[1].inventory->get("fish"), 0);
  // A pot with a stew on the fire cannot be dismantled. The same call succeeds at the end, when
  // the stew is done and the soup has been taken out.
  EXPECT_EQ(dismantle(s, potId).reason.value_or(""), "请等待炖煮、诱捕或种植完成");

  // 11 seconds stops short of the 12 announced. The next 1.5 bring the total to 12.5, past the
  // deadline with room for the rounding in wait.
  wait(s, 11);
  EXPECT_EQ(s.buildings[0].inventory->get("fishsoup"), 0);
  wait(s, 1.5);
  EXPECT_EQ(s.buildings[0].inventory->get("fishsoup"), 1);
  // Once the soup is done the kitchen entry is cleared, so a finished dish is known by the pot's
  // inventory and no longer by kitchen().
  EXPECT_FALSE(wild::kitchen(s.buildings[0]));

  // Not yet a soup of one's own: the handbook waits for the collecting.
  EXPECT_FALSE(contains(s.discoveries, "dish:fishsoup"));
  // Kept to show that the new dish entry pays no insight. An entry made through discover() does
  // pay: the world tests see it go from 6 to 9.
  const double insight = s.insight;
  ASSERT_TRUE(stationAction(s, "collect", potId).ok);
  EXPECT_EQ(s.message->text, "已取出营地产物。");
  EXPECT_EQ(s.inventory.get("fishsoup"), 1);
  EXPECT_TRUE(contains(s.discoveries, "dish:fishsoup"));
  EXPECT_EQ(s.insight, insight);
  EXPECT_TRUE(dismantle(s, potId).ok);
}

TEST_F(Wilderness, CollectingStopsAtTheStackLimitAndLeavesTheRestInThePot) {
  GameState s = bare();
  Building& pot = addBuilding(s, "cookpot");
  (*pot.inventory)["stew"] = 3;
  // One below the limit of 9999, so one of the three stews moves and two stay. A partial
  // collection still counts as success; only a bag already at 9999 is refused, as in the table
  // above.
  s.inventory["stew"] = 9998;
  ASSERT_TRUE(stationAction(s, "collect", pot.id).ok);
  EXPECT_EQ(s.inventory.get("stew"), 9999);
  EXPECT_EQ(s.buildings[0].inventory->get("stew"), 2);
}

TEST_F(Wilderness, AReadyTrapHoldsExactlyTwoMeatAndOneFur) {
  GameState s = bare();
  Building& trap = addBuilding(s, "trap");
  const std::string id = trap.id;
  s.inventory["berry"] = 1;
  ASSERT_TRUE(stationAction(s, "bait", id).ok);
  EXPECT_EQ(s.message->text, "放好诱饵。60 秒后回来看看。");
  EXPECT_EQ(s.inventory.get("berry"), 0);
  EXPECT_EQ(dismantle(s, id).reason.value_or(""), "请等待炖煮、诱捕或种植完成");
  // Whatever it held before, the catch sets the counts.
  (*s.buildings[0].inventory)["meat"] = 7;
  // The catch is laid out by the ticks themselves, with no action needed. The extra half second
  // carries the time past the 60 announced.
  wait(s, 60.5);
  // The 7 meat put in above have become 2, not 9: the catch is assigned rather than added.
  EXPECT_EQ(s.buildings[0].inventory->get("meat"), 2);
  EXPECT_EQ(s.buildings[0].inventory->get("fur"), 1);
  // Zero means no bait is set. It is cleared together with the catch being laid out, so the trap
  // does not go on to fill a second time.
  EXPECT_EQ(wild::baitAt(s.buildings[0]), 0);
  ASSERT_TRUE(stationAction(s, "collect", id).ok);
  EXPECT_EQ(s.inventory.get("meat"), 2);
  EXPECT_EQ(s.inventory.get("fur"), 1);
}

// ---- The handbook --------------------------------------------------------------------

void claim(GameState& s, std::string_view goal, ActionResult* out) {
  *out = runAction(s, *findAction("claim"), ActionArgs{{{"claim", std::string(goal)}}});
}

// The paired rows show what a goal measures. Five boars and one spider are two kinds and not
// enough for hunter, while three kinds with one kill each are. A soup eaten from the bag does not
// count for soup, but one collected from a pot does.
TEST_F(Wilderness, HandbookClaims) {
  struct Case {
    std::string name, goal;
    std::function<void(GameState&)> setup;
    std::string reason;  // empty: the claim goes through
    // Runs for every row, accepted or refused. Refused rows pass nothing, because the comparison
    // of the whole journey already covers them.
    std::function<void(const GameState&)> check;
  };
  auto nothing = [](const GameState&) {};
  // Rewards are given whole or refused. The tools goal pays 4 berries: 9995 + 4 is exactly 9999
  // and goes through, 9996 + 4 would be 10000 and does not. The ascend goal pays 10 resonance: 95
  // becomes 105, but 99995 would pass 100000.
  const Case cases[] = {
      {"an unknown goal", "swim", [](GameState&) {}, "手册条件未完成或奖励已经领取", nothing},
      {"not reached", "tools", [](GameState& s) { s.crafted = {"axe"}; }, "手册条件未完成或奖励已经领取", nothing},
      {"tools", "tools", [](GameState& s) { s.crafted = {"axe", "pickaxe"}; }, "",
       [](const GameState& s) { EXPECT_EQ(s.inventory.get("berry"), 4); }},
      {"claimed before", "tools",
       [](GameState& s) { s.crafted = {"axe", "pickaxe"}; living(s)->claimed = {"tools"}; },
       "手册条件未完成或奖励已经领取", nothing},
      {"a journey that ended", "night", [](GameState& s) { s.stats.nights = 1; s.status = "dead"; },
       "手册条件未完成或奖励已经领取", nothing},
      {"no room for the berries", "tools",
       [](GameState& s) { s.crafted = {"axe", "pickaxe"}; s.inventory["berry"] = 9996; }, "请先腾出背包空间", nothing},
      {"room to the last berry", "tools",
       [](GameState& s) { s.crafted = {"axe", "pickaxe"}; s.inventory["berry"] = 9995; }, "",
       [](const GameState& s) { EXPECT_EQ(s.inventory.get("berry"), 9999); }},
      {"the camp of this map", "camp",
       [](GameState& s) { addBuilding(s, "campfire"); addBuilding(s, "shelter", -60); }, "",
       [](const GameState& s) { EXPECT_EQ(s.inventory.get("wood"), 5); }},
      {"a camp left on another map", "camp",
       [](GameState& s) {
         // The campfire stands on the current map and the shelter exists only in the stored one.
         // Both halves of the camp are there, but the goal needs them on the map the player is on.
         addBuilding(s, "campfire");
         expedition(s)->worlds["verdant"] = Json{{"buildings", Json::array({{{"type", "shelter"}}})}};
       },
       "手册条件未完成或奖励已经领取", nothing},
      {"fish caught", "fish", [](GameState& s) { living(s)->fishCaught = 3; }, "",
       [](const GameState& s) { EXPECT_EQ(s.inventory.get("mushroom"), 4); }},
      {"soup only eaten", "soup",
       [](GameState& s) { s.inventory["fishsoup"] = 1; useItem(s, "fishsoup"); }, "手册条件未完成或奖励已经领取", nothing},
      {"soup taken from a pot", "soup",
       [](GameState& s) { (*addBuilding(s, "cookpot").inventory)["fishsoup"] = 1; stationAction(s, "collect", "t0"); },
       "", [](const GameState& s) { EXPECT_EQ(s.inventory.get("fur"), 2); }},
      {"the resonance passes 100", "ascend", [](GameState& s) { s.level = 9; s.resonance = 95; }, "",
       [](const GameState& s) { EXPECT_EQ(s.resonance, 105); }},
      {"the resonance would pass 100000", "ascend", [](GameState& s) { s.level = 9; s.resonance = 99995; },
       "请先腾出背包空间", nothing},
      {"hunter: kinds, not kills", "hunter", [](GameState& s) { expedition(s)->kills["boar"] = 5; expedition(s)->kills["spider"] = 1; },
       "手册条件未完成或奖励已经领取", nothing},
      {"hunter", "hunter",
       [](GameState& s) { for (const char* k : {"boar", "spider", "rockling"}) expedition(s)->kills[k] = 1; }, "",
       [](const GameState& s) { EXPECT_EQ(s.inventory.get("silk"), 3); EXPECT_EQ(s.inventory.get("fang"), 3); }},
  };
  for (const Case& c : cases) {
    GameState s = bare();
    c.setup(s);
    // Taken before the claim, when a row that should succeed must have exactly one goal ready.
    // After the claim the count is 0, because a claimed goal no longer counts as ready.
    const int ready = handbookReady(s);
    const GameState before = s;
    ActionResult r;
    claim(s, c.goal, &r);
    if (c.reason.empty()) {
      EXPECT_TRUE(r.ok) << c.name << ": " << r.reason.value_or("");
      EXPECT_EQ(ready, 1) << c.name;
      EXPECT_TRUE(contains(living(s)->claimed, c.goal)) << c.name;
      // rfind with position 0 can match only at the very start, so this is a prefix test and
      // leaves the rest of the line open. The newest journal entry is at the front.
      EXPECT_EQ(s.journal.front().text.rfind("手册完成：", 0), 0u) << c.name;
      EXPECT_EQ(handbookReady(s), 0) << c.name;
    } else {
      EXPECT_FALSE(r.ok) << c.name;
      EXPECT_EQ(r.reason.value_or(""), c.reason) << c.name;
      EXPECT_EQ(withoutMessage(s), withoutMessage(before)) << c.name;
    }
    c.check(s);
  }
}

// ---- Saves -----------------------------------------------------------------------------

TEST_F(Wilderness, BrokenProgressIsRefusedOnLoad) {
  struct Case {
    std::string name, message;
    // Changes a copy of a good save in one respect, so the message names the check that refused
    // it.
    std::function<void(Json&)> poison;
  };
  // A building as the game writes it, with the members of the case.
  auto building = [](Json& r, const Json& extra) {
    Json b = {{"builtAt", 0}, {"id", "b-x"}, {"type", "cookpot"}, {"x", 1300}, {"y", 1600}, {"fuel", 0},
              {"readyAt", 75}, {"stored", 0}, {"productionAt", 0}};
    // update replaces members the base already has, which is how a case turns the cookpot into a
    // chest or a trap and adds a bait or a kitchen.
    b.update(extra);
    r["buildings"].push_back(std::move(b));
  };
  const Case cases[] = {
      {"wetness over 100", "荒野生存数据无效", [](Json& r) { r["wilderness"]["wetness"] = 101; }},
      {"a pinned stranger", "荒野生存数据无效", [](Json& r) { r["wilderness"]["pinned"] = "moonboat"; }},
      {"a bait on a chest", "诱捕进度无效",
       [&](Json& r) { building(r, {{"type", "chest"}, {"inventory", Json::object()}, {"baitAt", 5}}); }},
      {"a bait far in the future", "诱捕进度无效",
       [&](Json& r) { building(r, {{"type", "trap"}, {"inventory", Json::object()}, {"baitAt", 2e9}}); }},
      {"a stew of no dish", "烹饪进度无效",
       [&](Json& r) {
         building(r, {{"type", "cookpot"}, {"inventory", Json::object()}, {"kitchen", {{"dish", "roast"}, {"readyAt", 5}}}});
       }},
      {"a stew on a stored map", "烹饪进度无效",
       [](Json& r) {
         // Written out in full because building() appends to the current map's list, and this pot
         // has to lie in a stored map.
         Json pot = {{"builtAt", 0}, {"id", "b-y"}, {"type", "cookpot"}, {"x", 900}, {"y", 900}, {"fuel", 0},
                     {"readyAt", 75}, {"stored", 0}, {"productionAt", 0}, {"inventory", Json::object()},
                     {"kitchen", {{"dish", "moonpie"}, {"readyAt", 5}}}};
         // The rest of the stored map is present but empty, which leaves the unknown dish as the
         // thing to refuse.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", Json::array()}, {"buildings", Json::array({pot})},
                                                 {"explored", Json::array()}, {"creatures", Json::array()},
                                                 {"savedAt", 0}};
       }},
      {"an unlisted goal claimed", "四季与手册数据无效", [](Json& r) { r["living"]["claimed"] = {"swim"}; }},
      {"a goal claimed twice", "四季与手册数据无效", [](Json& r) { r["living"]["claimed"] = {"fish", "fish"}; }},
      {"fish caught in halves", "四季与手册数据无效", [](Json& r) { r["living"]["fishCaught"] = 1.5; }},
  };
  // Parsed once and copied for each case, so no case sees another's damage.
  const Json good = Json::parse(serializeState(newJourney(3)));
  for (const Case& c : cases) {
    Json r = good;
    c.poison(r);
    // ADD_FAILURE records a save that loaded and lets the loop go on, so one row does not hide the
    // rest. Only SaveRefused is caught; any other exception ends the test as a failure.
    try {
      parseSave(r.dump());
      ADD_FAILURE() << c.name << " loaded";
    } catch (const SaveRefused& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  // Their good forms load and come back the same.
  Json r = good;
  // A new journey starts at time 28, so readyAt 50 describes a stew still on the fire, which has
  // to survive loading.
  building(r, {{"type", "cookpot"}, {"inventory", Json::object()}, {"kitchen", {{"dish", "rootstew"}, {"readyAt", 50}}}});
  r["living"]["claimed"] = {"fish", "soup"};
  GameState s = parseSave(r.dump());
  // Stops the test here if the kitchen was lost, before the next line reads through it.
  ASSERT_TRUE(wild::kitchen(s.buildings.back()));
  EXPECT_EQ(wild::kitchen(s.buildings.back())->dish, "rootstew");
  EXPECT_EQ(living(s)->claimed, (std::vector<std::string>{"fish", "soup"}));
}

}  // namespace
}  // namespace qiongli
