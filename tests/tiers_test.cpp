// Tiers and progression: the tables, the trial sites, every promotion and
// its refusals, the attunement, the abilities, the buildings that work on
// their own, the final choice and the guidance.

#include "core/crafting.h"
#include "core/queries.h"
#include "core/journey.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tick.h"
#include "core/tiers.h"
#include "core/world.h"
#include "game/install.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/bare_journey.h"
#include "tests/scoped_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qiongli {
namespace {

using namespace tiers;

// The fixture holds no journey. Each test builds its own, mostly with bare(), and brings it to the
// wanted point with the helpers below.
class Tiers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

using testkit::addBuilding;
using testkit::bare;

// The odyssey campaign, with its objectives in the promotion lists.
void odyssey(GameState& s) { findModule("odyssey")->load(s.sections.at("odyssey"), Json{{"campaign", "odyssey"}}); }

// Places a node relative to the player and leaves the unset fields at their defaults. The
// reference points into s.nodes and may dangle once another node is added, so copy what you need
// before the next call.
MapNode& addNode(GameState& s, std::string id, std::string type, double dx, double dy) {
  MapNode n;
  n.id = std::move(id);
  n.type = std::move(type);
  n.x = s.player.x + dx;
  n.y = s.player.y + dy;
  s.nodes.push_back(n);
  return s.nodes.back();
}

// A trial's site beside the player.
MapNode& site(GameState& s, const std::string& trial, double dx = 100) {
  // The id follows the same "trial-" pattern as the sites of a real journey, and trialId ties the
  // node to its row in the trial table.
  MapNode& n = addNode(s, "trial-" + trial, "trial", dx, 0);
  n.trialId = trial;
  return n;
}

// Returns the section inside s itself, not a copy, so tests can both read it and write to it.
ExpansionState& expansion(GameState& s) { return *kExpansion.in(s); }

// The first trial's six conditions all met, at a resonator.
void readyForTheRite(GameState& s) {
  // The six are two studies, one night, 60 ecology, 60 clarity and 8 resonance. The numbers carry
  // no surplus, so a case can break a single condition by lowering one of them slightly.
  s.tech = {"crystal", "resonate"};
  s.stats.nights = 1;
  s.ecology = 60;
  s.player.clarity = 60;
  s.resonance = 8;
  addBuilding(s, "resonator", 60, 0);
}

// Tier 2 with the beacon list met, at the beacon.
void readyForTheBeacon(GameState& s) {
  s.level = 2;
  s.tech = {"ward"};
  s.resonance = 10;
  // The order matters to the refusal cases: the beacon comes first, so they can retype
  // buildings[0], and the drill last, so that pop_back() removes it.
  addBuilding(s, "beacon", 60, 0);
  addBuilding(s, "drill", -150, 0);
}

// Tier 3 with everything for 3 → 4, at the observatory.
void readyToAscend(GameState& s) {
  // Everything sits at or near its threshold, so 59.6 ecology or a cleared trial list is enough to
  // stop the ascent. The observatory is buildings[0], which one case turns into a gate.
  s.level = 3;
  s.tech = {"optics", "attunement"};
  expansion(s).completed = {"tide"};
  s.ecology = 60;
  s.player.clarity = 60;
  s.resonance = 8;
  addBuilding(s, "observatory", 60, 0);
}

// Tier 3 by the tide site with the resonance to listen.
void readyForTheTide(GameState& s) {
  // Listening costs 3 resonance, so 10 leaves a margin. The site goes in last, 100 away, which
  // lets cases reach it through s.nodes.back().
  s.level = 3;
  s.tech = {"attunement"};
  s.resonance = 10;
  site(s, "tide");
}

// Walls a module puts on the map: nothing east of wallX is walkable.
double wallX = 1e9;
// The lambda reads wallX at the moment it is asked, so a test can move the wall without
// registering the module again. It has to be a global because the answer captures nothing. It acts
// only while a ScopedModule holds it, and a test that moves the wall must put it back.
const Module kWalls{.name = "walls", .answers = {.walkable = [](const GameState&, double x, double) { return x <= wallX; }}};

// The odyssey campaign's objectives, as its module will give them.
std::vector<Condition> goals;
// Gives the current goals for any state and any tier. A test may install it around all its rows,
// yet only the rows that call odyssey() expect these goals to count.
const Module kGoals{.name = "goals", .answers = {.objectives = [](const GameState&, int) -> std::optional<std::vector<Condition>> {
                                          return goals;
                                        }}};

// Follows every reference between the tables: stations and buildings to their names, studies to
// the tech table, costs to items. An id misspelled in one table fails here rather than in play.
TEST_F(Tiers, TablesNameRealThings) {
  ASSERT_EQ(tierTable().size(), 9u);
  // A tier's row is expected at index level - 1, so the table must stay complete and in order.
  for (std::size_t i = 0; i < tierTable().size(); ++i) EXPECT_EQ(tierTable()[i].level, static_cast<int>(i) + 1);
  for (const PromotionRow& p : promotionTable()) {
    SCOPED_TRACE(p.from);
    EXPECT_EQ(p.target, p.from + 1);
    EXPECT_TRUE(BUILDING_NAMES().contains(p.station)) << p.station;
    for (std::string_view t : p.techs) EXPECT_TRUE(TECHS().contains(t)) << t;
    // Only a promotion made at a station has to name a trial; for the other rites the field is not
    // checked.
    if (p.rite == Rite::station) {
      EXPECT_NE(findTrial(p.trial), nullptr) << p.trial;
    }
    if (!p.builds.empty()) {
      EXPECT_TRUE(BUILDING_NAMES().contains(p.builds)) << p.builds;
    }
  }
  for (const TrialRow& t : trialTable()) {
    SCOPED_TRACE(t.id);
    EXPECT_TRUE(TECHS().contains(t.tech)) << t.tech;
    EXPECT_TRUE(isLand(t.at.x, t.at.y));
    // Each trial is the one its tier's promotion asks for.
    ASSERT_NE(promotionFrom(t.level), nullptr);
    EXPECT_EQ(promotionFrom(t.level)->trial, t.id);
    // Resonance is accepted in a cost beside the items, since it is a store of its own and has no
    // row in the item table.
    for (const TrialOption& o : t.options)
      for (const Amount& a : o.cost) EXPECT_TRUE(a.id == "resonance" || ITEMS().contains(a.id)) << o.id << " " << a.id;
  }
  for (const Amount& a : manifestTable()) EXPECT_TRUE(ITEMS().contains(a.id)) << a.id;
}

TEST_F(Tiers, SitesAndOresArePlacedOnceAndComeBack) {
  GameState s = newJourney(20261022);
  for (const TrialRow& t : trialTable()) {
    auto n = std::find_if(s.nodes.begin(), s.nodes.end(), [&](const MapNode& m) { return m.id == "trial-" + std::string(t.id); });
    ASSERT_NE(n, s.nodes.end()) << t.id;
    EXPECT_EQ(n->type, "trial");
    EXPECT_EQ(n->trialId, std::optional<std::string>(t.id));
    EXPECT_EQ((Point{n->x, n->y}), t.at);
  }
  for (const char* type : {"meteor", "lumen"}) {
    int seen = 0;
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
      if (s.nodes[i].type == type) {
        ++seen;
        // The id of a scattered ore is "x" and its place in the node list, so inserting nodes
        // ahead of the ores would change their ids and fail here.
        EXPECT_EQ(s.nodes[i].id, "x" + std::to_string(i));
        EXPECT_EQ(s.nodes[i].hp, NODES().find(type)->hp);
      }
    EXPECT_EQ(seen, 8) << type;
  }
  // Loading adds nothing twice, and a lost site comes back.
  GameState back = parseSave(serializeState(s));
  EXPECT_EQ(back.nodes.size(), s.nodes.size());
  // Cuts one site out of the saved JSON. The count matching the original afterwards shows that
  // exactly one node was put back, and the lookup below shows that it is the missing one with its
  // trialId.
  Json lost = Json::parse(serializeState(s));
  auto& nodes = lost["nodes"];
  nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const Json& n) { return n["id"] == "trial-vein"; }), nodes.end());
  back = parseSave(lost.dump());
  EXPECT_EQ(back.nodes.size(), s.nodes.size());
  auto vein = std::find_if(back.nodes.begin(), back.nodes.end(), [](const MapNode& n) { return n.id == "trial-vein"; });
  ASSERT_NE(vein, back.nodes.end());
  EXPECT_EQ(vein->trialId, std::optional<std::string>("vein"));
}

// One row of the refusal table: setup prepares a journey that falls short somewhere, act tries the
// action, and reason is the exact text expected back.
struct Refusal {
  const char* name;
  std::function<void(GameState&)> setup;
  std::function<ActionResult(GameState&)> act;
  std::string reason;
};

// The default id names the first building a setup places, which is why the setups put the station
// first.
ActionResult at(GameState& s, std::string_view action, std::string_view building = "t0") {
  return stationAction(s, action, building);
}

// Most rows start from a state that would succeed and spoil one thing, so the reason can only come
// from the check under test. When a new check is added to an action, the ready helpers must
// satisfy it or the rows behind it will report the wrong reason.
TEST_F(Tiers, EveryRefusalSaysItsReasonAndChangesNothingElse) {
  ScopedModule walls(kWalls);
  ScopedModule objectives(kGoals);
  // The first goal is met and the second is not, so a refusal that lists the missing ones names
  // only the second.
  goals = {{"接通晶能", true}, {"修复镜沙遗构", false, "mirror"}};
  // Waiting times are shown rounded up to whole seconds: 2.2 reads as 3, 4.1 as 5 and 44.5 as 45.
  // Requirements are not rounded: 7.9 resonance does not pass for 8, nor 59.6 ecology for 60.
  const std::vector<Refusal> cases = {
      // the first rite, at the resonator
      {"rite at a campfire", [](GameState& s) { readyForTheRite(s); s.buildings[0].type = "campfire"; },
       [](GameState& s) { return at(s, "promote"); }, "需要一座共鸣台"},
      {"rite done", [](GameState& s) { readyForTheRite(s); s.level = 2; }, [](GameState& s) { return at(s, "promote"); },
       "初醒试炼已经完成"},
      {"rite before a night", [](GameState& s) { readyForTheRite(s); s.stats.nights = 0; },
       [](GameState& s) { return at(s, "promote"); }, "文明试炼条件尚未满足"},
      {"rite on 7.9 resonance", [](GameState& s) { readyForTheRite(s); s.resonance = 7.9; },
       [](GameState& s) { return at(s, "promote"); }, "文明试炼条件尚未满足"},
      // the beacon
      {"beacon at a resonator", [](GameState& s) { readyForTheBeacon(s); s.buildings[0].type = "resonator"; },
       [](GameState& s) { return at(s, "beacon"); }, "需要一座星火信标"},
      {"beacon lit", [](GameState& s) { readyForTheBeacon(s); s.chapterCompleted = true; },
       [](GameState& s) { return at(s, "beacon"); }, "信标已点亮"},
      {"beacon at tier 1", [](GameState& s) { readyForTheBeacon(s); s.level = 1; },
       [](GameState& s) { return at(s, "beacon"); }, "需要心光庇护研究，并建成至少一座晶能采矿机"},
      {"beacon without a drill", [](GameState& s) { readyForTheBeacon(s); s.buildings.pop_back(); },
       [](GameState& s) { return at(s, "beacon"); }, "需要心光庇护研究，并建成至少一座晶能采矿机"},
      {"beacon on 9.5 resonance", [](GameState& s) { readyForTheBeacon(s); s.resonance = 9.5; },
       [](GameState& s) { return at(s, "beacon"); }, "点亮信标需要 10 共鸣"},
      {"beacon before the objectives", [](GameState& s) { readyForTheBeacon(s); odyssey(s); },
       [](GameState& s) { return at(s, "beacon"); }, "星海新篇条件未满足：修复镜沙遗构"},
      // the tier stations
      {"ascend at tier 2", [](GameState& s) { readyToAscend(s); s.level = 2; }, [](GameState& s) { return at(s, "ascend"); },
       "这里不是当前阶段的晋升设施"},
      {"ascend at the gate from tier 3", [](GameState& s) { readyToAscend(s); s.buildings[0].type = "gate"; },
       [](GameState& s) { return at(s, "ascend"); }, "这里不是当前阶段的晋升设施"},
      {"ascend without the trial", [](GameState& s) { readyToAscend(s); expansion(s).completed.clear(); },
       [](GameState& s) { return at(s, "ascend"); }, "晋升条件尚未满足"},
      {"ascend on 59.6 ecology", [](GameState& s) { readyToAscend(s); s.ecology = 59.6; },
       [](GameState& s) { return at(s, "ascend"); }, "晋升条件尚未满足"},
      {"ascend before the objectives", [](GameState& s) { readyToAscend(s); odyssey(s); },
       [](GameState& s) { return at(s, "ascend"); }, "晋升条件尚未满足"},
      {"gardens in two regions", [](GameState& s) {
         // Three gardens stand, but two share a region, so it is regions that count and not
         // gardens. The last one subtracts the player's position because addBuilding takes
         // offsets, which puts it at exactly 2200, 1200.
         s.level = 7;
         s.tech = {"restoration", "custodian"};
         expansion(s).completed = {"village"};
         s.ecology = 75;
         s.player.clarity = 60;
         s.resonance = 16;
         addBuilding(s, "garden", 60, 0);
         addBuilding(s, "garden", -60, 0);                       // the bay, both
         addBuilding(s, "garden", 2200 - s.player.x, 1200 - s.player.y);  // the ridge
       },
       [](GameState& s) { return at(s, "ascend"); }, "晋升条件尚未满足"},
      // the forge
      {"manifest at tier 5", [](GameState& s) { s.level = 5; s.resonance = 9; addBuilding(s, "forge", 60, 0); },
       [](GameState& s) { return at(s, "manifest:wood"); }, "需要塑能台"},
      {"manifest at a gate", [](GameState& s) { s.level = 6; s.resonance = 9; addBuilding(s, "gate", 60, 0); },
       [](GameState& s) { return at(s, "manifest:wood"); }, "需要塑能台"},
      {"manifest gold", [](GameState& s) { s.level = 6; s.resonance = 9; addBuilding(s, "forge", 60, 0); },
       [](GameState& s) { return at(s, "manifest:ingot"); }, "需要塑能台"},
      {"manifest cooling", [](GameState& s) { s.level = 6; s.resonance = 9; addBuilding(s, "forge", 60, 0); expansion(s).manifestCooldown = 2.2; },
       [](GameState& s) { return at(s, "manifest:wood"); }, "塑能台还需 3 秒恢复"},
      {"manifest on 2 resonance", [](GameState& s) { s.level = 6; s.resonance = 2; addBuilding(s, "forge", 60, 0); },
       [](GameState& s) { return at(s, "manifest:wood"); }, "需要 3 共鸣"},
      // the final choice and free play
      {"ending at tier 8", [](GameState& s) { s.level = 8; addBuilding(s, "ascension", 60, 0); },
       [](GameState& s) { return at(s, "ending:stay"); }, "尚未到达最终抉择"},
      {"ending twice", [](GameState& s) { s.level = 9; expansion(s).ending = "return"; },
       [](GameState& s) { return chooseEnding(s, "stay"); }, "尚未到达最终抉择"},
      {"ending unknown", [](GameState& s) { s.level = 9; }, [](GameState& s) { return chooseEnding(s, "leave"); },
       "尚未到达最终抉择"},
      {"ending before the objectives", [](GameState& s) { s.level = 9; odyssey(s); },
       [](GameState& s) { return chooseEnding(s, "stay"); }, "六地信号与守护目标尚未完成，请先查看文明控制台"},
      {"free play when dead", [](GameState& s) { s.status = "dead"; }, [](GameState& s) { return freePlay(s); },
       "当前旅程已经结束"},
      // trials, in the order of their checks
      {"trial when over", [](GameState& s) { readyForTheTide(s); s.status = "won"; },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "无法进行这项试炼"},
      {"trial unlisted", readyForTheTide, [](GameState& s) { return startTrial(s, "moon", "listen"); }, "无法进行这项试炼"},
      {"another trial's option", readyForTheTide, [](GameState& s) { return startTrial(s, "tide", "repair"); },
       "无法进行这项试炼"},
      {"trial done", [](GameState& s) { readyForTheTide(s); expansion(s).completed = {"tide"}; },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "这处遗迹已经完成"},
      {"trial at tier 2", [](GameState& s) { readyForTheTide(s); s.level = 2; },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "需要3级文明"},
      {"trial untaught", [](GameState& s) { readyForTheTide(s); s.tech.clear(); },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "先研究「心域感知」"},
      {"trial 141 away", [](GameState& s) { readyForTheTide(s); s.nodes.back().x = s.player.x + 141; },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "请先走近遗迹"},
      {"trial site on another map", [](GameState& s) { readyForTheTide(s); s.nodes.clear(); },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "请先走近遗迹"},
      {"grove with two trees", [](GameState& s) {
         // Study, tier and essence are all in place and both trees are near enough, so only the
         // missing third tree can refuse.
         s.level = 5;
         s.tech = {"symbiosis"};
         s.inventory["essence"] = 2;
         site(s, "grove");
         addNode(s, "p1", "tree", 100, 100);
         addNode(s, "p2", "tree", 100, -100);
       },
       [](GameState& s) { return startTrial(s, "grove", "restore"); }, "请在遗迹附近亲手种下三株青杉"},
      {"trial on 2 resonance", [](GameState& s) { readyForTheTide(s); s.resonance = 2; },
       [](GameState& s) { return startTrial(s, "tide", "listen"); }, "资源不足"},
      // dash and return
      {"dash at tier 2", [](GameState& s) { s.level = 2; }, [](GameState& s) { return dash(s, 1, 0); }, "三级解锁闪步"},
      {"dash cooling", [](GameState& s) { s.level = 3; expansion(s).dashCooldown = 4.1; },
       [](GameState& s) { return dash(s, 1, 0); }, "闪步冷却 5 秒"},
      {"dash on 3.9 clarity", [](GameState& s) { s.level = 3; s.player.clarity = 3.9; },
       [](GameState& s) { return dash(s, 1, 0); }, "意识不足 4"},
      {"dash into a wall 15 away", [](GameState& s) { s.level = 3; wallX = s.player.x + 15; },
       [](GameState& s) { return dash(s, 1, 0); }, "前方没有足够空间"},
      {"return from a rift", [](GameState& s) { s.level = 4; expedition(s)->current = "tide"; },
       [](GameState& s) { return returnToCampfire(s); }, "裂隙从入口免费返回；紧急时打开共生远征使用救援，代价会事先说明"},
      {"return at tier 3", [](GameState& s) { s.level = 3; s.resonance = 5; addBuilding(s, "gate", 60, 0); addBuilding(s, "campfire", -300, 0); },
       [](GameState& s) { return returnToCampfire(s); }, "四级建成折跃门后可使用"},
      {"return without a gate", [](GameState& s) { s.level = 4; s.resonance = 5; addBuilding(s, "campfire", -300, 0); },
       [](GameState& s) { return returnToCampfire(s); }, "四级建成折跃门后可使用"},
      {"return cooling", [](GameState& s) { s.level = 4; s.resonance = 5; addBuilding(s, "gate", 60, 0); expansion(s).returnCooldown = 44.5; },
       [](GameState& s) { return returnToCampfire(s); }, "归途冷却 45 秒"},
      {"return on 1.5 resonance", [](GameState& s) { s.level = 4; s.resonance = 1.5; addBuilding(s, "gate", 60, 0); },
       [](GameState& s) { return returnToCampfire(s); }, "需要 2 共鸣"},
      {"return with no campfire", [](GameState& s) { s.level = 4; s.resonance = 5; addBuilding(s, "gate", 60, 0); },
       [](GameState& s) { return returnToCampfire(s); }, "需要保留一座营火作为归途坐标"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // The wall is shared by all rows and one of them moves it, so it is put back before each.
    wallX = 1e9;
    GameState s = bare();
    c.setup(s);
    // The copy is taken after the setup, so the comparison sees only what the refused action
    // itself changed.
    const GameState before = s;
    const ActionResult r = c.act(s);
    testkit::expectRefused(before, s, r, c.reason);
  }
}

// Follows one journey through the rite and the beacon to tier 3, then a second one through an
// ascent. The rite pays neither insight nor food; the later promotions do more than raise the
// tier.
TEST_F(Tiers, TheFirstRiteIsNotAPromoteToButTheBeaconIs) {
  GameState s = bare();
  readyForTheRite(s);
  s.player.hunger = 30;
  s.player.hp = 40;
  s.insight = 5;
  ActionResult r = at(s, "promote");
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  EXPECT_EQ(r.promoted, std::optional<bool>(true));
  EXPECT_EQ(s.level, 2);
  // The rite spends the 8 resonance it asked for. Health goes to 120, and the next promotions
  // bring 130 and 140.
  EXPECT_EQ(s.resonance, 0);
  EXPECT_EQ(s.player.hp, 120);
  EXPECT_EQ(s.player.clarity, 100);
  EXPECT_EQ(s.insight, 5) << "no insight for the first rite";
  EXPECT_EQ(s.player.hunger, 30) << "nor a meal";
  EXPECT_EQ(s.journal.front().text, "晋升二级 · 协同。星陨高地的屏障为你打开。");

  // Clearing the list makes the beacon the first building again, the one at() acts on by default.
  s.buildings.clear();
  s.tech.push_back("ward");
  // Two more than the price, so a rest of 2 shows that the beacon takes 10 and does not empty the
  // store.
  s.resonance = 12;
  addBuilding(s, "beacon", 60, 0);
  addBuilding(s, "drill", -150, 0);
  const std::size_t entries = s.journal.size();
  r = at(s, "beacon");
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  EXPECT_EQ(r.promoted, std::optional<bool>(true));
  EXPECT_TRUE(s.chapterCompleted);
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.resonance, 2);
  // The promotion adds 8 insight to the 5 kept from before. Hunger is lifted from 30 to 60, which
  // is a floor and not a sum, as the second journey shows by keeping its 80.
  EXPECT_EQ(s.insight, 13);
  EXPECT_EQ(s.player.hp, 130);
  EXPECT_EQ(s.player.hunger, 60);
  // The newest entry comes first, so the promotion wrote its line before the beacon did.
  ASSERT_EQ(s.journal.size(), entries + 2) << "the promotion's entry and the beacon's";
  EXPECT_EQ(s.journal[0].text, "星火已亮。晋升三级，遗迹中的回声开始回应你。");
  EXPECT_EQ(s.journal[1].text, "晋升3级 · 觉醒。闪步、连锁灯阵与配电谜题");
  // One unit inside the radius, to the east of the beacon.
  EXPECT_TRUE(isLit(s, s.buildings[0].x + 259, s.buildings[0].y)) << "the beacon lights 260 around it";

  GameState t = bare();
  readyToAscend(t);
  t.player.hunger = 80;
  r = at(t, "ascend");
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  EXPECT_EQ(t.level, 4);
  EXPECT_EQ(t.resonance, 0);
  EXPECT_EQ(t.player.hp, 140);
  EXPECT_EQ(t.player.hunger, 80) << "a fuller stomach is kept";
  EXPECT_EQ(t.journal.front().text, "晋升4级 · 远航。镜沙遗境、跨图归途与折跃货栈");
}

// The attunement takes 8 s, and its price is checked at the start but taken only at the end. The
// test breaks one off by walking, another by attacking, lets a third finish, and then spends the
// resonance of a fourth before its end.
TEST_F(Tiers, AttunementSpendsOnlyWhenItCompletes) {
  Controls still, walking{.x = 1}, attacking{.attack = true};
  auto run = [](GameState& s, double seconds, const Controls& c) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) tick(s, 0.05, c);
  };
  GameState s = bare();
  readyForTheTide(s);

  // A hand move in the last second spends nothing.
  ASSERT_TRUE(startTrial(s, "tide", "listen").ok);
  EXPECT_EQ(s.message->text, "开始调谐「潮汐回声」。保持静止；完成时才消耗材料。");
  // Half a second short of the end, so the channel must still be open when the single walking step
  // breaks it.
  run(s, 7.5, still);
  ASSERT_TRUE(s.channel);
  tick(s, 0.05, walking);
  EXPECT_FALSE(s.channel);
  EXPECT_EQ(s.message->text, "调谐已中断，材料未消耗。");
  EXPECT_EQ(s.resonance, 10);
  EXPECT_TRUE(expansion(s).completed.empty());

  // So does an attack.
  ASSERT_TRUE(startTrial(s, "tide", "listen").ok);
  tick(s, 0.05, attacking);
  EXPECT_FALSE(s.channel);
  EXPECT_EQ(s.message->text, "调谐已中断，材料未消耗。");

  // Held still to the end: the cost, then the rewards.
  const double insight = s.insight;
  ASSERT_TRUE(startTrial(s, "tide", "listen").ok);
  EXPECT_EQ(s.resonance, 10) << "nothing spent at the start";
  // Runs 0.1 s past the 8 s, so that rounding in the summed steps cannot leave the channel one
  // step short.
  run(s, 8.1, still);
  EXPECT_FALSE(s.channel);
  // 10 less the 3 it costs, plus the 6 it gives.
  EXPECT_EQ(s.resonance, 13);
  EXPECT_EQ(s.insight, insight + 12);
  EXPECT_EQ(s.inventory.get("echo"), 1);
  EXPECT_EQ(expansion(s).completed, std::vector<std::string>{"tide"});
  EXPECT_EQ(expansion(s).choices.get("tide"), "listen");
  EXPECT_EQ(s.journal.front().text, "完成「潮汐回声」· 洞见 +12 · 共鸣 +6 · 记忆回响 +1。");

  // The end checks again: what was spent meanwhile stops it, and nothing is taken.
  GameState t = bare();
  readyForTheTide(t);
  ASSERT_TRUE(startTrial(t, "tide", "listen").ok);
  // Set after the start has passed its own check. At 8 s the cost is checked again, 2 does not
  // cover 3, and the trial stays open with nothing taken.
  t.resonance = 2;
  run(t, 8.1, still);
  EXPECT_FALSE(t.channel);
  EXPECT_EQ(t.message->text, "资源不足");
  EXPECT_EQ(t.resonance, 2);
  EXPECT_TRUE(expansion(t).completed.empty());
}

// Two trees that count stand in every row, one grown and one still a sapling, so the third
// decides. It counts when its id marks it as planted, it is a tree, it lies within reach of the
// site (219 passes, 221 does not), and it is either standing or a growing sapling.
TEST_F(Tiers, TheGroveCountsTreesThePlayerPlanted) {
  struct Third {
    const char* name;
    std::string id, type;
    double distance;
    bool available, sapling, counts;
  };
  const Third cases[] = {
      {"planted, grown, 219 away", "p3", "tree", 219, true, false, true},
      {"planted sapling, 219 away", "p3", "tree", 219, false, true, true},
      {"planted, 221 away", "p3", "tree", 221, true, false, false},
      {"a wild tree", "n3", "tree", 100, true, false, false},
      {"a felled planted tree", "p3", "tree", 100, false, false, false},
      {"a planted bush", "p3", "bush", 100, true, false, false},
  };
  for (const Third& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bare();
    s.level = 5;
    s.tech = {"symbiosis"};
    s.inventory["essence"] = 2;
    const MapNode& grove = site(s, "grove");
    // Copied now, because the addNode calls below may move the nodes and leave the grove reference
    // dangling.
    const double gx = grove.x, gy = grove.y;
    addNode(s, "p1", "tree", 100, 200).available = true;
    MapNode& sapling = addNode(s, "p2", "tree", 100, -200);
    sapling.available = false;
    sapling.sapling = true;
    MapNode& third = addNode(s, c.id, c.type, 0, 0);
    // Measured from the site and not from the player, since that is the distance the rule uses.
    third.x = gx - c.distance;
    third.y = gy;
    third.available = c.available;
    if (c.sapling) third.sapling = true;
    // Tier, study, essence and nearness are all satisfied, so an empty blocker means exactly that
    // the third tree was counted. The blocker's text is printed when a row fails.
    EXPECT_EQ(trialBlocker(s, "grove", "restore").empty(), c.counts) << trialBlocker(s, "grove", "restore");
  }
}

// The dash advances in steps of 20, up to 180. With 59 clear it takes the steps to 20 and 40,
// finds 60 blocked and stays at 40. A wall 15 away blocks even the first step, which is the
// refusal case above.
TEST_F(Tiers, DashStopsBeforeTheFirstBlockedStep) {
  ScopedModule walls(kWalls);
  struct Case {
    double clear, moved;
  };
  for (const Case c : {Case{40, 40}, Case{59, 40}, Case{1000, 180}}) {
    SCOPED_TRACE(c.clear);
    GameState s = bare();
    s.level = 3;
    s.player.clarity = 50;
    // An attunement in progress, which the dash has to break off.
    s.channel = Channel{"tide", "listen", 1, 8};
    const double x = s.player.x;
    wallX = x + c.clear;
    // A direction of length 3 still moves at most 180, so only its heading counts.
    ASSERT_TRUE(dash(s, 3, 0).ok);
    EXPECT_DOUBLE_EQ(s.player.x, x + c.moved);
    EXPECT_EQ(s.player.clarity, 46);
    EXPECT_EQ(expansion(s).dashCooldown, 5);
    EXPECT_FALSE(s.channel);
    EXPECT_EQ(s.message->text, "闪步 · 意识 −4");
  }
  // The wall module is still registered here, so the way has to be opened again for the last dash.
  wallX = 1e9;
  // Without a direction, the way the player faces.
  GameState s = bare();
  s.level = 3;
  s.player.face = -1;
  const double y = s.player.y;
  ASSERT_TRUE(dash(s, 0, 0).ok);
  EXPECT_DOUBLE_EQ(s.player.y, y - 180);
}

// The first campfire in the list is the destination, even though the second is much nearer to the
// player.
TEST_F(Tiers, ReturnTakesThePlayerToTheFirstCampfire) {
  GameState s = bare();
  s.level = 4;
  s.resonance = 5;
  addBuilding(s, "gate", 60, 0);
  const Building& first = addBuilding(s, "campfire", -400, 100);
  // Copied because adding the second campfire may move the buildings and leave the reference
  // dangling.
  const Point fire{first.x, first.y};
  addBuilding(s, "campfire", -60, 0);
  // Stands right on the player, so the empty list afterwards shows that the return clears enemies.
  s.enemies.push_back({"e1", s.player.x, s.player.y, 30});
  ActionResult r = returnToCampfire(s);
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  EXPECT_EQ(r.teleported, std::optional<bool>(true));
  // The player arrives 25 beside the fire and not on top of it. The trip costs 2 of the 5
  // resonance and starts the 45 s wait.
  EXPECT_EQ((Point{s.player.x, s.player.y}), (Point{fire.x, fire.y + 25}));
  EXPECT_EQ(s.resonance, 3);
  EXPECT_EQ(expansion(s).returnCooldown, 45);
  EXPECT_EQ(expansion(s).shifts, 1);
  EXPECT_TRUE(s.enemies.empty());
  EXPECT_EQ(s.message->text, "你回到了当前地图的营火旁。");
}

TEST_F(Tiers, BuildingsThatWorkOnTheirOwn) {
  GameState s = bare();
  Building& synth = addBuilding(s, "synthesizer", 60, 0);
  // With the step of 0.01 this makes 61 s since the last production. The goods go into the
  // building's own inventory, and productionAt then moves to the present time.
  synth.productionAt = s.time - 60.99;
  tick(s, 0.01, {});
  const ItemBag& made = *s.buildings[0].inventory;
  EXPECT_EQ(made.get("wood"), 10);
  EXPECT_EQ(made.get("stone"), 8);
  EXPECT_EQ(made.get("ore"), 6);
  EXPECT_EQ(made.get("berry"), 8);
  EXPECT_EQ(s.buildings[0].productionAt, s.time);
  tick(s, 0.01, {});
  EXPECT_EQ(s.buildings[0].inventory->get("wood"), 10) << "nothing between periods";
  // An enormous backlog, to show that each item stops at 150 however much is overdue.
  s.buildings[0].productionAt = s.time - 30 * 1e6;
  tick(s, 0.01, {});
  for (const char* item : {"wood", "stone", "ore", "berry"}) EXPECT_EQ(s.buildings[0].inventory->get(item), 150) << item;

  // In the odyssey campaign it runs on the grid instead.
  GameState grid = bare();
  odyssey(grid);
  // Overdue just as above, yet it makes nothing, since no grid is set up in this journey.
  addBuilding(grid, "synthesizer", 60, 0).productionAt = grid.time - 61;
  tick(grid, 0.01, {});
  EXPECT_EQ(grid.buildings[0].inventory->get("wood"), 0);

  // A garden restores the land and gives resonance, never lowering a store past 100.
  for (double resonance : {10.0, 110.0}) {
    GameState g = bare();
    g.ecology = 50;
    g.resonance = resonance;
    addBuilding(g, "garden", 60, 0);
    // 10 s in all, which gives 0.4 ecology and 0.25 resonance. A store already at 110 gains
    // nothing but is not pulled down to 100 either.
    for (int i = 0; i < 100; ++i) tick(g, 0.1, {});
    EXPECT_NEAR(g.ecology, 50.4, 1e-9);
    EXPECT_NEAR(g.resonance, resonance < 100 ? resonance + 0.25 : resonance, 1e-9);
  }
}

// The choice wins the journey and is stored as the ending. Free play sets the status back to
// playing but leaves the ending, and that stored ending is what refuses a second choice.
TEST_F(Tiers, TheFinalChoiceAndFreePlay) {
  for (const char* choice : {"stay", "return"}) {
    SCOPED_TRACE(choice);
    GameState s = bare();
    s.level = 9;
    addBuilding(s, "ascension", 60, 0);
    ActionResult r = at(s, std::string("ending:") + choice);
    ASSERT_TRUE(r.ok) << r.reason.value_or("");
    EXPECT_EQ(r.won, std::optional<bool>(true));
    EXPECT_EQ(s.status, "won");
    EXPECT_EQ(expansion(s).ending, std::optional<std::string>(choice));
    EXPECT_EQ(s.journal.front().text, std::string(choice) == "stay" ? "你选择留下，做这片世界安静的守护者。"
                                                                    : "你将经历归还星海，新的故事在远方醒来。");
    EXPECT_EQ(guideGoal(s)->title, std::string(choice) == "stay" ? "穹砾 · 你选择了守护" : "穹砾 · 你选择了归源");
    ASSERT_TRUE(freePlay(s).ok);
    EXPECT_EQ(s.status, "playing");
    EXPECT_EQ(expansion(s).ending, std::optional<std::string>(choice)) << "the ending is kept";
    EXPECT_EQ(chooseEnding(s, "stay").reason, "尚未到达最终抉择") << "once";
  }
}

TEST_F(Tiers, ResonanceFromEverySourceStopsAt100) {
  // A store the handbook lifted past 100 is kept; others stop at 100.
  for (double start : {99.0, 104.0}) {
    SCOPED_TRACE(start);
    GameState s = bare();
    readyForTheTide(s);
    s.resonance = start;
    ASSERT_TRUE(startTrial(s, "tide", "listen").ok);
    // 170 steps of 0.05 make 8.5 s, enough for the 8 s attunement to finish.
    for (int i = 0; i < 170; ++i) tick(s, 0.05, {});
    // From 99 the sum would be 99 - 3 + 6 = 102, so it stops at 100. From 104 the cost leaves 101,
    // which is already above the limit, so the reward adds nothing and cuts nothing.
    EXPECT_EQ(s.resonance, start < 100 ? 100 : start - 3) << "spent 3, then +6 up to 100";
    MapNode& sapling = addNode(s, "p9", "tree", -100, -100);
    sapling.available = false;
    sapling.sapling = true;
    // Due at once, so the next step grows it. The point it pays obeys the same limit: 100 stays
    // 100 and 101 stays 101.
    sapling.respawnAt = s.time;
    const double before = s.resonance;
    tick(s, 0.05, {});
    EXPECT_EQ(s.resonance, std::max(before, std::min(100.0, before + 1))) << "a sapling grows";
  }
}

// Walks the guide from the first tool to the last tier. The same index can belong to several
// titles, so title and progress are compared as well.
TEST_F(Tiers, TheChapterGuide) {
  ScopedModule objectives(kGoals);
  struct Case {
    const char* name;
    std::function<void(GameState&)> setup;
    int index;
    std::string title, progress;
  };
  // Up to the beacon the index is a chapter number; in the rows from tier 3 on it equals the tier.
  // Amounts are shown no higher than needed, so 5 twigs read 2/2 and 14 resonance reads 10/10.
  // Fractions are dropped: 2.7 resonance reads 2 and 81.4 ecology reads 81.
  const Case cases[] = {
      {"first day", [](GameState& s) { s.inventory["twig"] = 5; }, 1, "第一把工具", "树枝 2/2 · 燧石 0/2"},
      {"an axe", [](GameState& s) { s.crafted = {"axe"}; s.inventory["wood"] = 3; s.inventory["grass"] = 7; }, 2,
       "在天黑前，留下一束光", "木材 3/5 · 石料 0/4 · 纤维 2/2"},
      {"a fire", [](GameState& s) { s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); }, 3, "把好奇变成知识",
       "木材 0/10 · 石料 0/6"},
      {"one branch", [](GameState& s) { s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); s.tech = {"stonework"}; },
       4, "两条成长的道路", "物质 ✓ · 意识 待研究"},
      {"sowing", [](GameState& s) { s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); s.tech = {"stonework", "observe"}; s.stats.planted = 1; s.ecology = 81.4; },
       5, "先播种，再学共生", "已播种 1/3 · 生态 81"},
      {"meditation", [](GameState& s) { s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); s.tech = {"stonework", "observe", "steward"}; s.resonance = 2.7; s.inventory["flower"] = 3; },
       5, "听见营火的回应", "共鸣 2/4 · 荧光花 3"},
      {"the rite", [](GameState& s) { s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); s.tech = {"stonework", "observe", "steward", "crystal"}; s.resonance = 9; },
       5, "文明的第一次跃迁", "已完成 4/6 项试炼条件"},
      {"tier 2", [](GameState& s) { s.level = 2; s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); s.tech = {"stonework", "observe"}; },
       6, "让营地学会自持", "二级文明 · 自动采集已解锁"},
      {"the beacon ahead", [](GameState& s) { s.level = 2; s.crafted = {"axe"}; addBuilding(s, "campfire", 60, 0); addBuilding(s, "table", -60, 0); addBuilding(s, "drill", 0, 90); s.tech = {"stonework", "observe"}; s.resonance = 14; },
       7, "把星火带到远方", "共鸣储备 10/10"},
      {"tier 3", [](GameState& s) { s.level = 3; s.tech = {"optics"}; }, 3, "让星光有一个落点", "晋升条件 3/6"},
      {"tier 9", [](GameState& s) { s.level = 9; }, 9, "在最后一道门前", "穹砾已达成"},
      {"an objective elsewhere", [](GameState& s) { s.level = 4; odyssey(s); }, 4, "修复镜沙遗构", "星海新篇 · 4级"},
  };
  // Must be set before the loop, since the module hands out whatever goals holds when the guide
  // asks.
  goals = {{"接通晶能", true}, {"修复镜沙遗构", false, "mirror"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bare();
    c.setup(s);
    const Guide g = chapterGuide(s);
    EXPECT_EQ(g.index, c.index);
    EXPECT_EQ(g.title, c.title);
    EXPECT_EQ(g.progress, c.progress);
  }
  GameState s = bare();
  s.level = 4;
  odyssey(s);
  EXPECT_EQ(chapterGuide(s).text, "前往镜沙遗境，打开文明控制台查看步骤。");
  s.level = 3;
  // Without a map the unmet goal no longer sends the player elsewhere, and the text points to the
  // console instead.
  goals[1].map.clear();
  EXPECT_EQ(chapterGuide(s).text, "打开「经营 → 文明控制台」查看操作、配方与下一步。");
}

// Cards come in order of urgency and at most three appear here: when hunger puts the meal first,
// the first day's tip about pausing drops off the end.
TEST_F(Tiers, TheThreeThingsWorthDoingNow) {
  struct Case {
    const char* name;
    std::function<void(GameState&)> setup;
    std::vector<std::string> titles;
  };
  // The axe and the fire settle the two first-day cards, so the later rows start past them.
  auto camp = [](GameState& s) {
    s.crafted = {"axe"};
    addBuilding(s, "campfire", 60, 0);
  };
  const Case cases[] = {
      {"first day", [](GameState&) {}, {"先完成一把石斧", "天黑前，留下一团火", "忙不过来，就先暂停"}},
      {"hungry", [](GameState& s) { s.player.hunger = 40; }, {"先吃一餐，再出发", "先完成一把石斧", "天黑前，留下一团火"}},
      {"a camp", camp, {"想升二级，先看还差什么", "忙不过来，就先暂停"}},
      {"tier 2", [&](GameState& s) { camp(s); s.level = 2; }, {"远征先留一份补给", "忙不过来，就先暂停"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState s = bare();
    c.setup(s);
    std::vector<std::string> titles;
    for (const Advice& a : advice(s)) titles.push_back(a.title);
    EXPECT_EQ(titles, c.titles);
  }
  GameState s = bare();
  const std::vector<Advice> cards = advice(s);
  // The cards also carry a category and an action, checked on the first-day set.
  EXPECT_EQ(cards[0].category, "tools");
  EXPECT_EQ(cards[2].action, "controls");
}

}  // namespace
}  // namespace qiongli
