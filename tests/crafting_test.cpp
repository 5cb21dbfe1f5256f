// Crafting, building and the camp actions, on a real journey and on small
// camps laid out around the player.

#include "core/crafting.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tick.h"
#include "core/world.h"
#include "game/install.h"
#include "tests/bare_journey.h"
#include "tests/scoped_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace qiongli {
namespace {

// Installs the game once for the suite. Most tests then take a bare journey, lay out what they
// need at offsets from the player, call one action and check the state. addBuilding numbers its
// buildings t0, t1 and so on in the order they are added, and the actions refer to them by those
// ids.
class Crafting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

using testkit::addBuilding;
using testkit::bare;

// Places a node at an offset from the player, with an id from the current number of nodes. The
// reference points into s.nodes, so it must be used before another node is added, which may move
// them.
MapNode& addNode(GameState& s, std::string type, double dx, double dy, bool available = true) {
  MapNode n;
  n.id = "m" + std::to_string(s.nodes.size());
  n.type = std::move(type);
  n.x = s.player.x + dx;
  n.y = s.player.y + dy;
  n.available = available;
  s.nodes.push_back(n);
  return s.nodes.back();
}

// Sets the counts and does not add to them: filling 6 wood into a bag that holds 2 leaves 6.
void fill(GameState& s, std::initializer_list<Amount> bag) {
  for (const Amount& a : bag) s.inventory[a.id] = a.count;
}

// Changes only the current realm; the player, nodes and buildings stay where they are.
void awayIn(GameState& s, const char* realm) { expedition(s)->current = realm; }
// A burning fire within reach. In a journey without other buildings its id is t0, which the cases
// rely on.
void fire(GameState& s) { addBuilding(s, "campfire", 60, 0, 100); }

// ---- Refusals: each check of each action, and nothing but the message changes.

struct Refusal {
  const char* name;
  // setup runs before the state is copied and act after it, so only what the action itself changes
  // is compared.
  std::function<void(GameState&)> setup;
  std::function<ActionResult(GameState&)> act;
  std::string reason;
};

// Each case meets the checks that come before the one it tests, so the reason also shows the order
// of the checks. A check that moves up in the code would answer first and fail the cases behind
// it.
TEST_F(Crafting, EveryRefusalSaysItsReasonAndChangesNothingElse) {
  // A coordinate that is not a number makes every ordinary comparison false, so a range check
  // written the wrong way round would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto dead = [](GameState& s) { s.status = "dead"; };
  auto nothing = [](GameState&) {};
  auto atTable = [](GameState& s) { addBuilding(s, "table", 60, 0); };
  // Many cases lie just past a limit. A table at 186 steps is too far to research at, while 185
  // works in a later test, and a chest lends its stock at 180 but not at 181. A bag holds 9999 of
  // an item, so 9992 arrows have no room for a craft of 8. Five roasts need ten berries and find
  // nine. A chest 87 steps from a table is too close, and 88 is enough.
  const std::vector<Refusal> cases = {
      // craft, in the order of its checks
      {"unknown recipe", nothing, [](GameState& s) { return craft(s, "cake"); }, "未知配方"},
      {"coop away", [](GameState& s) { awayIn(s, "verdant"); fill(s, {{"wood", 10}, {"grass", 8}, {"twig", 4}}); s.tech = {"animalcare"}; },
       [](GameState& s) { return craft(s, "chickencoop"); }, "鸡舍和兔苑请建在原岛营地"},
      {"table in a rift", [](GameState& s) { awayIn(s, "tide"); }, [](GameState& s) { return craft(s, "table"); },
       "裂隙是临时远征，仅允许营火、庇护所和生态设施；永久建筑请回六地建设"},
      {"journey over", dead, [](GameState& s) { return craft(s, "axe"); }, "当前旅程已结束"},
      {"unique owned", [](GameState& s) { fill(s, {{"coat", 1}, {"rabbitwool", 5}, {"grass", 6}}); },
       [](GameState& s) { return craft(s, "woolcoat"); }, "已经拥有"},
      {"tier", nothing, [](GameState& s) { return craft(s, "observatory"); }, "需要3级文明"},
      {"bag full", [](GameState& s) { fill(s, {{"arrow", 9992}, {"twig", 2}, {"flint", 1}}); },
       [](GameState& s) { return craft(s, "arrow"); }, "背包容量不足"},
      {"contract", nothing, [](GameState& s) { return craft(s, "dryingrack"); }, "完成第一项远征委托后解锁"},
      {"tech", nothing, [](GameState& s) { return craft(s, "ingot"); }, "需要研究「金属冶炼」"},
      {"burnt-out fire", [](GameState& s) { addBuilding(s, "campfire", 60, 0, 0); fill(s, {{"berry", 2}}); },
       [](GameState& s) { return craft(s, "cooked"); }, "需要靠近燃烧的营火"},
      {"fire too far", [](GameState& s) { addBuilding(s, "campfire", 156, 0, 50); fill(s, {{"berry", 2}}); },
       [](GameState& s) { return craft(s, "cooked"); }, "需要靠近燃烧的营火"},
      {"no furnace", [](GameState& s) { s.tech = {"stonework", "smelting"}; fill(s, {{"ore", 3}, {"wood", 2}}); },
       [](GameState& s) { return craft(s, "ingot"); }, "需要靠近熔炉"},
      {"materials", [](GameState& s) { fill(s, {{"twig", 2}, {"flint", 1}}); }, [](GameState& s) { return craft(s, "axe"); },
       "材料不足（附近箱子可取料，储物区组合可达 220 步）"},
      {"chest out of reach", [](GameState& s) { fill(s, {{"twig", 2}}); (*addBuilding(s, "chest", 181, 0).inventory)["flint"] = 2; },
       [](GameState& s) { return craft(s, "axe"); }, "材料不足（附近箱子可取料，储物区组合可达 220 步）"},
      // craftBatch
      {"batch of 0", nothing, [](GameState& s) { return craftBatch(s, "board", 0); }, "制作数量无效"},
      {"batch of 6", nothing, [](GameState& s) { return craftBatch(s, "board", 6); }, "制作数量无效"},
      {"batch of 2.5", nothing, [](GameState& s) { return craftBatch(s, "board", 2.5); }, "制作数量无效"},
      {"batch of tools", nothing, [](GameState& s) { return craftBatch(s, "axe", 2); }, "这项配方不支持批量制作"},
      {"batch of uniques", nothing, [](GameState& s) { return craftBatch(s, "coat", 2); }, "这项配方不支持批量制作"},
      {"batch of buildings", nothing, [](GameState& s) { return craftBatch(s, "campfire", 2); }, "这项配方不支持批量制作"},
      {"batch unknown", nothing, [](GameState& s) { return craftBatch(s, "cake", 2); }, "这项配方不支持批量制作"},
      {"batch blocked", dead, [](GameState& s) { return craftBatch(s, "board", 2); }, "当前旅程已结束"},
      {"batch bag full", [](GameState& s) { fill(s, {{"board", 9997}, {"wood", 9}}); },
       [](GameState& s) { return craftBatch(s, "board", 3); }, "背包容量不足，未消耗材料"},
      {"batch short", [](GameState& s) { addBuilding(s, "campfire", 60, 0, 100); fill(s, {{"berry", 9}}); },
       [](GameState& s) { return craftBatch(s, "cooked", 5); }, "批量制作材料不足"},
      // build
      {"unknown type", nothing, [](GameState& s) { return build(s, "castle", s.player.x, s.player.y); }, "未知配方"},
      {"build blocked", nothing, [](GameState& s) { return build(s, "furnace", s.player.x + 100, s.player.y); },
       "需要研究「石器精研」"},
      {"build short", nothing, [](GameState& s) { return build(s, "campfire", s.player.x + 100, s.player.y); },
       "材料不足（附近箱子可取料，储物区组合可达 220 步）"},
      {"build at sea", [](GameState& s) { fill(s, {{"wood", 6}, {"grass", 3}}); },
       [](GameState& s) { return build(s, "chest", 40, 40); }, "这里无法建造"},
      {"build at NaN", [](GameState& s) { fill(s, {{"wood", 6}, {"grass", 3}}); },
       [nan](GameState& s) { return build(s, "chest", nan, s.player.y); }, "这里无法建造"},
      {"build far", [](GameState& s) { fill(s, {{"wood", 6}, {"grass", 3}}); },
       [](GameState& s) { return build(s, "chest", s.player.x + 211, s.player.y); }, "请走近再建造"},
      {"build crowded", [](GameState& s) { fill(s, {{"wood", 6}, {"grass", 3}}); addBuilding(s, "table", 100, 0); },
       [](GameState& s) { return build(s, "chest", s.player.x + 100 - 87, s.player.y); }, "离其他建筑太近"},
      {"build on a tree", [](GameState& s) { fill(s, {{"wood", 6}, {"grass", 3}}); addNode(s, "tree", 100, 53); },
       [](GameState& s) { return build(s, "chest", s.player.x + 100, s.player.y); }, "需要一片空地"},
      {"trap without burrow", [](GameState& s) { fill(s, {{"twig", 4}, {"grass", 5}}); addNode(s, "burrow", 100, 180); },
       [](GameState& s) { return build(s, "trap", s.player.x + 100, s.player.y); }, "诱捕笼需要放在兔洞 180 步内"},
      {"drill without ore", [](GameState& s) { s.level = 2; s.tech = {"drilling"}; fill(s, {{"stone", 6}, {"ingot", 5}, {"crystal", 3}}); },
       [](GameState& s) { return build(s, "drill", s.player.x + 100, s.player.y); }, "采矿机需要放在铜矿脉附近"},
      {"second relay", [](GameState& s) { s.level = 4; s.tech = {"relaynetwork"}; fill(s, {{"stone", 8}, {"ingot", 3}, {"prism", 1}}); addBuilding(s, "relay", -150, 0); },
       [](GameState& s) { return build(s, "relay", s.player.x + 100, s.player.y); }, "每张地图只需一座折跃货栈"},
      {"second dock", [](GameState& s) { s.level = 2; s.tech = {"robotics"}; fill(s, {{"wood", 8}, {"stone", 6}, {"ingot", 2}, {"crystal", 2}}); addBuilding(s, "robotdock", -150, 0); },
       [](GameState& s) { return build(s, "robotdock", s.player.x + 100, s.player.y); }, "每张地图只需一座机器人工作站"},
      // plant
      {"plant when over", dead, [](GameState& s) { return plant(s); }, "当前旅程已经结束"},
      {"plant without seed", nothing, [](GameState& s) { return plant(s); }, "需要 1 颗种子；采集浆果丛或砍伐青杉可获得"},
      {"plant in the sea", [](GameState& s) { fill(s, {{"seed", 1}}); }, [](GameState& s) { return plant(s, Point{40, 40}); },
       "请在陆地空地上播种"},
      {"plant far", [](GameState& s) { fill(s, {{"seed", 1}}); },
       [](GameState& s) { return plant(s, Point{s.player.x + 161, s.player.y}); }, "请走近一些，在身边 160 步内播种"},
      {"plant by a sapling", [](GameState& s) { fill(s, {{"seed", 1}}); addNode(s, "tree", 35, 0, false).sapling = true; },
       [](GameState& s) { return plant(s, Point{s.player.x, s.player.y}); }, "离资源或设施太近，请换一片空地"},
      {"plant by a building", [](GameState& s) { fill(s, {{"seed", 1}}); addBuilding(s, "chest", 0, 54); },
       [](GameState& s) { return plant(s, Point{s.player.x, s.player.y}); }, "离资源或设施太近，请换一片空地"},
      {"no room to plant", [](GameState& s) {
         fill(s, {{"seed", 1}});
         // A grid of 13 by 13 grass nodes, 30 steps apart, reaches 180 steps each way. That is
         // beyond the planting reach of 160, so the search finds no free spot anywhere it may
         // plant.
         for (double dx = -180; dx <= 180; dx += 30)
           for (double dy = -180; dy <= 180; dy += 30) addNode(s, "grass", dx, dy);
       },
       [](GameState& s) { return plant(s); }, "身边没有可播种的空地，移动后再试"},
      // useItem
      {"use when over", [](GameState& s) { s.status = "dead"; fill(s, {{"berry", 1}}); },
       [](GameState& s) { return useItem(s, "berry"); }, "当前旅程已经结束"},
      {"use none", nothing, [](GameState& s) { return useItem(s, "berry"); }, "背包中没有浆果"},
      {"use unlisted", nothing, [](GameState& s) { return useItem(s, "cake"); }, "背包中没有该物品"},
      {"use coat", [](GameState& s) { fill(s, {{"coat", 1}}); }, [](GameState& s) { return useItem(s, "coat"); },
       "毛皮披肩已自动穿戴，淋雨速度降低 75%。"},
      {"use a tool", [](GameState& s) { fill(s, {{"axe", 1}}); }, [](GameState& s) { return useItem(s, "axe"); },
       "工具在采集和攻击时自动使用。"},
      {"use a material", [](GameState& s) { fill(s, {{"wood", 3}}); }, [](GameState& s) { return useItem(s, "wood"); },
       "这份材料可以用于合成与研究。"},
      // research
      {"unknown tech", atTable, [](GameState& s) { return research(s, "magic"); }, "未知研究"},
      {"research when over", [](GameState& s) { s.status = "dead"; addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return research(s, "observe"); }, "当前旅程已经结束"},
      {"known", [](GameState& s) { addBuilding(s, "table", 60, 0); s.tech = {"observe"}; },
       [](GameState& s) { return research(s, "observe"); }, "已掌握"},
      {"table far", [](GameState& s) { addBuilding(s, "table", 186, 0); }, [](GameState& s) { return research(s, "observe"); },
       "需要靠近研究台"},
      {"research tier", atTable, [](GameState& s) { return research(s, "drilling"); }, "需要2级文明"},
      {"prerequisites", [](GameState& s) { addBuilding(s, "table", 60, 0); s.level = 2; },
       [](GameState& s) { return research(s, "powergrid"); }, "还差前置：地脉采集、万物观察"},
      {"plantings", [](GameState& s) { addBuilding(s, "table", 60, 0); s.tech = {"observe"}; s.stats.planted = 1; },
       [](GameState& s) { return research(s, "steward"); }, "需要亲手播种 3 次（当前 1）"},
      {"research short, chest ignored", [](GameState& s) { s.insight = 3; (*addBuilding(s, "chest", -60, 0).inventory)["stone"] = 6; addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return research(s, "stonework"); }, "研究资源不足：洞见 1、石料 6"},
      // station actions
      {"station when over", [](GameState& s) { s.status = "dead"; fire(s); },
       [](GameState& s) { return stationAction(s, "fuel", "t0"); }, "当前旅程已经结束"},
      {"station missing", nothing, [](GameState& s) { return stationAction(s, "fuel", "b9"); }, "请先走近设施"},
      {"station far", [](GameState& s) { addBuilding(s, "campfire", 181, 0, 100); },
       [](GameState& s) { return stationAction(s, "fuel", "t0"); }, "请先走近设施"},
      {"station unknown", fire, [](GameState& s) { return stationAction(s, "dance", "t0"); }, "未知设施操作"},
      {"cooking at a campfire", fire, [](GameState& s) { return stationAction(s, "cook:stew", "t0"); }, "这里不能进行这项操作"},
      {"fuel a table", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return stationAction(s, "fuel", "t0"); }, "这里不能添柴"},
      {"fuel without wood", fire, [](GameState& s) { return stationAction(s, "fuel", "t0"); }, "需要 1 木材"},
      {"fuel when full", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "campfire", 60, 0, 280); },
       [](GameState& s) { return stationAction(s, "fuel", "t0"); }, "燃料已经充足"},
      {"F with no fire", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "campfire", 181, 0, 10); },
       [](GameState& s) { return addFuelNearby(s); }, "靠近营火后按 F 添柴"},
      {"meditate cold", [](GameState& s) { s.tech = {"observe"}; fill(s, {{"flower", 1}}); addBuilding(s, "campfire", 60, 0, 0); },
       [](GameState& s) { return stationAction(s, "meditate", "t0"); }, "需要一处燃烧的营火"},
      {"meditate untaught", [](GameState& s) { fill(s, {{"flower", 1}}); fire(s); },
       [](GameState& s) { return stationAction(s, "meditate", "t0"); }, "先研究「万物观察」"},
      {"meditate cooling", [](GameState& s) { s.tech = {"observe"}; s.meditationCooldown = 3.2; fill(s, {{"flower", 1}}); fire(s); },
       [](GameState& s) { return stationAction(s, "meditate", "t0"); }, "心绪尚未平复，还需 4 秒"},
      {"meditate without flower", [](GameState& s) { s.tech = {"observe"}; fire(s); },
       [](GameState& s) { return stationAction(s, "meditate", "t0"); }, "需要 1 朵荧光花"},
      {"sleep on a low fire", [](GameState& s) { fill(s, {{"bedroll", 1}}); addBuilding(s, "campfire", 60, 0, 64); },
       [](GameState& s) { return stationAction(s, "sleep", "t0"); }, "营火至少需要 65 燃料"},
      // transfer
      {"transfer at a table", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 1); }, "请先走近储物设施"},
      {"transfer far", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "chest", 181, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 1); }, "请先走近储物设施"},
      {"transfer a tool", [](GameState& s) { fill(s, {{"axe", 1}}); addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "axe", "in", 1); }, "转移参数无效"},
      {"transfer unlisted", [](GameState& s) { addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "cake", "in", 1); }, "转移参数无效"},
      {"transfer 0.5", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 0.5); }, "转移参数无效"},
      {"transfer 10000", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 10000); }, "转移参数无效"},
      {"transfer sideways", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "up", 1); }, "转移参数无效"},
      {"store in a dock", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "robotdock", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 1); }, "生产设施只可取出"},
      {"take from empty", [](GameState& s) { addBuilding(s, "chest", 60, 0); },
       [](GameState& s) { return transfer(s, "t0", "wood", "out", 5); }, "没有可转移的物品或空间不足"},
      {"store into a full chest", [](GameState& s) { fill(s, {{"wood", 5}}); (*addBuilding(s, "chest", 60, 0).inventory)["wood"] = 9999; },
       [](GameState& s) { return transfer(s, "t0", "wood", "in", 5); }, "没有可转移的物品或空间不足"},
      // repair
      {"repair away from a table", [](GameState& s) { fill(s, {{"axe", 1}, {"flint", 1}, {"twig", 1}}); s.durability["axe"] = 3; },
       [](GameState& s) { return repair(s, "axe"); }, "在研究台附近修理工具"},
      {"repair a material", [](GameState& s) { fill(s, {{"wood", 1}}); addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return repair(s, "wood"); }, "没有这件装备"},
      {"repair a broken tool", [](GameState& s) { fill(s, {{"axe", 0}}); s.durability["axe"] = 0; addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return repair(s, "axe"); }, "没有这件装备"},
      {"repair a whole tool", [](GameState& s) { fill(s, {{"axe", 1}}); s.durability["axe"] = 90; addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return repair(s, "axe"); }, "耐久已经充足"},
      {"repair short", [](GameState& s) { fill(s, {{"bow", 1}, {"silk", 1}, {"twig", 1}}); s.durability["bow"] = 5; addBuilding(s, "table", 60, 0); },
       [](GameState& s) { return repair(s, "bow"); }, "修理材料不足"},
      // dismantle
      {"dismantle missing", nothing, [](GameState& s) { return dismantle(s, "b1"); }, "走近设施后才能拆除"},
      {"dismantle far", [](GameState& s) { addBuilding(s, "campfire", 181, 0); },
       [](GameState& s) { return dismantle(s, "t0"); }, "走近设施后才能拆除"},
      {"dismantle a full chest", [](GameState& s) { (*addBuilding(s, "chest", 60, 0).inventory)["wood"] = 1; },
       [](GameState& s) { return dismantle(s, "t0"); }, "请先取空设施中的物品"},
      {"dismantle a loaded drill", [](GameState& s) { addBuilding(s, "drill", 60, 0).stored = 3; },
       [](GameState& s) { return dismantle(s, "t0"); }, "请先取空设施中的物品"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // A new journey for each case, so nothing a setup leaves behind reaches the next one.
    GameState s = bare();
    c.setup(s);
    // Copied after the setup, so the added buildings and items count as part of the starting
    // point.
    const GameState before = s;
    const ActionResult r = c.act(s);
    testkit::expectRefused(before, s, r, c.reason);
  }
}

TEST_F(Crafting, VillageVisitBlocksCrafting) {
  // craft learns about the village through the module's inVillage answer, so a module that says
  // yes is enough and no village has to be laid out. The bag holds the full price of an axe, which
  // leaves the village as the reason for the refusal.
  ScopedModule village({.name = "village", .answers = {.inVillage = [](const GameState&) { return true; }}});
  GameState s = bare();
  fill(s, {{"twig", 2}, {"flint", 2}});
  ActionResult r = craft(s, "axe");
  EXPECT_EQ(r.reason, "先离开聚落，再制作或建造");
  EXPECT_EQ(s.inventory.get("twig"), 2);
}

// ---- The opening of a journey, through real actions ----------------------------

// Walks to a node and keeps hitting it, as a tap on it does, until it is spent.
ActionResult gather(GameState& s, const std::string& id) {
  // Looks the node up by id on each use and keeps no pointer, since a tick may change the list of
  // nodes. The id must belong to a node of the journey.
  auto node = [&]() -> const MapNode* {
    for (const MapNode& n : s.nodes)
      if (n.id == id) return &n;
    return nullptr;
  };
  // The id goes along with the target, so the player starts working on the node on arrival and the
  // ticks below do the rest.
  ActionResult r = walkTo(s, node()->x, node()->y, id);
  if (!r.ok) return r;
  // At most 1200 steps of 0.1 s, two minutes of world time. A walk that gets stuck then ends as a
  // failed step and does not hang the test.
  for (int i = 0; i < 1200 && node()->available; ++i) tick(s, 0.1, {});
  return {.ok = !node()->available};
}

// Measures the straight distance, not the walking route. On a tie the earlier node wins, and
// without any available node of the type the id is empty.
std::string nearestAvailable(const GameState& s, std::string_view type) {
  const MapNode* best = nullptr;
  for (const MapNode& n : s.nodes)
    if (n.type == type && n.available &&
        (!best || distance(s.player.x, s.player.y, n.x, n.y) < distance(s.player.x, s.player.y, best->x, best->y)))
      best = &n;
  return best ? best->id : "";
}

// The id of a built fire depends on the crafting count and the time, so the test looks it up. With
// several fires it returns the first in the list.
std::string campfireId(const GameState& s) {
  for (const Building& b : s.buildings)
    if (b.type == "campfire") return b.id;
  return "";
}

// Plays a new journey from bare hands to the first technology on one state. Each step spends what
// the earlier ones brought, so steps cannot be moved or dropped freely: twigs and flint pay for
// the axe, the axe fells the trees, the pickaxe breaks the rocks, and their wood and stone pay for
// the fire and the table.
TEST_F(Crafting, OpeningOfAJourney) {
  struct Step {
    const char* what;
    std::function<ActionResult(GameState&)> act;
    const char* message;  // the message the step leaves, or null when not checked
    // May be null as well, when the step has nothing of its own to check beyond its success.
    std::function<void(const GameState&)> check;
  };
  auto count = [](const GameState& s, const char* id) { return s.inventory.get(id); };
  // Returns a step that picks the node when it runs and not when the table is built, because the
  // nearest one depends on where the earlier steps left the player.
  auto gatherNearest = [](const char* type) {
    return [type](GameState& s) { return gather(s, nearestAvailable(s, type)); };
  };
  // Does what a player does after craft has asked for a place: finds an open spot near the player
  // and builds there. Without a spot the step fails with a reason of its own.
  auto buildHere = [](const char* type) {
    return [type](GameState& s) {
      std::optional<Point> p = findBuildSpot(s, type);
      return p ? build(s, type, p->x, p->y) : ActionResult{.reason = "no spot"};
    };
  };
  // Passed from one step to a later one by reference: the fuel before wood is added, and the
  // insight before research.
  double fuelBefore = 0, insightBefore = 0;
  const Step steps[] = {
      {"pick up twigs", [](GameState& s) { return gather(s, "n0"); }, "树枝 +3",
       [&](const GameState& s) { EXPECT_EQ(count(s, "twig"), 3); }},
      {"pick up flint", [](GameState& s) { return gather(s, "n2"); }, nullptr,
       [&](const GameState& s) { EXPECT_EQ(count(s, "flint"), 3); EXPECT_EQ(count(s, "stone"), 1); }},
      {"craft the stone axe", [](GameState& s) { return craft(s, "axe"); }, "制作完成：石斧",
       [&](const GameState& s) {
         // The axe costs two twigs and two flints, so one of each is left from the three gathered.
         EXPECT_EQ(count(s, "axe"), 1);
         EXPECT_EQ(s.durability.get("axe"), 90);
         EXPECT_EQ(count(s, "twig"), 1);
         EXPECT_EQ(count(s, "flint"), 1);
         EXPECT_EQ(s.crafted, std::vector<std::string>{"axe"});
         EXPECT_EQ(s.stats.crafted, 1);
       }},
      {"fell a tree", [](GameState& s) { return gather(s, "n6"); }, nullptr,
       [&](const GameState& s) {
         // One tree brings four wood and a seed, and costs the axe three of its 90 points.
         EXPECT_EQ(count(s, "wood"), 4);
         EXPECT_EQ(count(s, "seed"), 1);
         EXPECT_EQ(s.durability.get("axe"), 87);
       }},
      {"fell a second tree", gatherNearest("tree"), nullptr, [&](const GameState& s) { EXPECT_EQ(count(s, "wood"), 8); }},
      {"more twigs", gatherNearest("twig"), nullptr, nullptr},
      {"more flint", gatherNearest("flint"), nullptr, nullptr},
      {"craft a pickaxe", [](GameState& s) { return craft(s, "pickaxe"); }, "制作完成：石镐", nullptr},
      {"break a rock", gatherNearest("rock"), nullptr, [&](const GameState& s) { EXPECT_GE(count(s, "stone"), 4); }},
      {"craft a campfire", [](GameState& s) {
         // For a building, craft only answers which one is to be placed; the cost is due when
         // build succeeds.
         ActionResult r = craft(s, "campfire");
         EXPECT_EQ(r.placing, "campfire");
         return r;
       }, nullptr, [&](const GameState& s) { EXPECT_EQ(count(s, "wood"), 8) << "placing pays nothing yet"; }},
      {"place the campfire", buildHere("campfire"), "建成「营火」。",
       [&](const GameState& s) {
         ASSERT_EQ(s.buildings.size(), 1u);
         // A new fire starts with 150 fuel. Its five wood are paid now, which leaves three of
         // eight.
         EXPECT_EQ(s.buildings[0].fuel, 150);
         EXPECT_EQ(count(s, "wood"), 3);
         EXPECT_EQ(s.journal.front().text, "建成「营火」。");
         EXPECT_TRUE(contains(s.crafted, "campfire"));
       }},
      {"let it burn a while", [&](GameState& s) {
         // Ten seconds of world time, enough to see the fire burn down. The value left is kept for
         // the next step, which cannot know it beforehand.
         for (int i = 0; i < 100; ++i) tick(s, 0.1, {});
         fuelBefore = s.buildings[0].fuel;
         return ActionResult{.ok = true};
       }, nullptr, [&](const GameState&) { EXPECT_LT(fuelBefore, 150); }},
      {"add fuel", [](GameState& s) { return stationAction(s, "fuel", campfireId(s)); }, "为营火添柴，增加 70 燃料。",
       [&](const GameState& s) {
         // Exactly 70 on top of what was left, for one wood. The remaining fuel is a fraction,
         // hence the comparison that allows for rounding.
         EXPECT_DOUBLE_EQ(s.buildings[0].fuel, fuelBefore + 70);
         EXPECT_EQ(count(s, "wood"), 2);
       }},
      {"fell a third tree", gatherNearest("tree"), nullptr, nullptr},
      {"fell a fourth tree", gatherNearest("tree"), nullptr, nullptr},
      {"break another rock", gatherNearest("rock"), nullptr, nullptr},
      {"cut grass", gatherNearest("grass"), nullptr, nullptr},
      {"pick flowers", gatherNearest("flower"), nullptr, [&](const GameState& s) { EXPECT_EQ(count(s, "flower"), 3); }},
      {"walk back to camp", [](GameState& s) {
         const Building& fire = s.buildings[0];
         // Stops 40 steps off on both axes, about 57 from the fire, and not on the fire itself.
         // The path is empty once the player has arrived, and 600 ticks limit the wait to a
         // minute.
         ActionResult r = walkTo(s, fire.x + 40, fire.y + 40);
         for (int i = 0; i < 600 && !s.path.empty(); ++i) tick(s, 0.1, {});
         return r;
       }, nullptr, nullptr},
      {"place a research table", buildHere("table"), "建成「研究台」。",
       [&](const GameState& s) { EXPECT_EQ(s.buildings.size(), 2u); }},
      {"research a first tech", [&](GameState& s) {
         // Earlier steps earn insight on the way, so the price is checked as a difference.
         insightBefore = s.insight;
         return research(s, "observe");
       }, "点亮科技：「万物观察」。",
       [&](const GameState& s) {
         // The research costs three insight and two flowers, so one of the three picked is left.
         EXPECT_EQ(s.insight, insightBefore - 3);
         EXPECT_EQ(s.tech, std::vector<std::string>{"observe"});
         EXPECT_EQ(count(s, "flower"), 1);
         EXPECT_EQ(s.journal.front().text, "点亮科技：「万物观察」。");
       }},
  };
  GameState s = newJourney();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ActionResult r = step.act(s);
    // The test ends at the first step that fails, because the ones behind it would only fail for
    // lack of what it should have brought.
    ASSERT_TRUE(r.ok) << r.reason.value_or("");
    if (step.message) {
      ASSERT_TRUE(s.message.has_value());
      EXPECT_EQ(s.message->text, step.message);
    }
    if (step.check) step.check(s);
  }
  EXPECT_EQ(s.status, "playing");
}

// ---- Stock from storage -----------------------------------------------------------

TEST_F(Crafting, ChestsNearbyPayTheRest) {
  const Amount fiveWood[] = {{"wood", 5}};
  // Two wood in the bag and three in the chest make the five needed as long as the chest is in
  // reach. The limit of 180 steps is included; at 200 only the bag counts.
  for (double d : {150.0, 180.0, 200.0}) {
    SCOPED_TRACE(d);
    GameState s = bare();
    fill(s, {{"wood", 2}});
    (*addBuilding(s, "chest", d, 0).inventory)["wood"] = 3;
    EXPECT_EQ(craftAmount(s, "wood"), d <= 180 ? 5 : 2);
    EXPECT_EQ(craftAffordable(s, fiveWood), d <= 180);
  }
  GameState s = bare();
  fill(s, {{"wood", 2}});
  // The chest is filled before the next building is added, since that may move the list's elements
  // and leave this reference invalid.
  Building& first = addBuilding(s, "chest", 100, 0);
  (*first.inventory)["wood"] = 2;
  Building& dock = addBuilding(s, "robotdock", -100, 0);
  (*dock.inventory)["wood"] = 4;
  s.resonance = 10;
  // The price mixes a material with a currency. Six wood come as two from the bag, two from the
  // chest and two from the dock, which keeps two of its four, while resonance is taken from the
  // journey's own account.
  const Amount cost[] = {{"wood", 6}, {"resonance", 4}};
  ASSERT_TRUE(craftAffordable(s, cost));
  payCraft(s, cost);
  EXPECT_EQ(s.inventory.get("wood"), 0) << "the bag first";
  EXPECT_EQ(s.buildings[0].inventory->get("wood"), 0) << "then storage in list order";
  EXPECT_EQ(s.buildings[1].inventory->get("wood"), 2);
  EXPECT_EQ(s.resonance, 6);
}

// A coat in a chest counts as none, because a unique item must be in the bag to be owned. Seeds
// are an ordinary material and are lent, and insight is read from the journey itself.
TEST_F(Crafting, StorageNeverLendsToolsOrUniques) {
  GameState s = bare();
  Building& chest = addBuilding(s, "chest", 60, 0);
  (*chest.inventory)["coat"] = 1;
  (*chest.inventory)["seed"] = 4;
  s.insight = 7;
  EXPECT_EQ(craftAmount(s, "coat"), 0);
  EXPECT_EQ(craftAmount(s, "seed"), 4);
  EXPECT_EQ(craftAmount(s, "insight"), 7);
}

TEST_F(Crafting, CraftingFromAChestAtTheEdgeOfReach) {
  GameState s = bare();
  fill(s, {{"wood", 2}});
  (*addBuilding(s, "chest", 150, 0).inventory)["wood"] = 3;
  ActionResult r = craft(s, "board");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(s.inventory.get("board"), 1);
  // A board takes three wood, so two of the five remain. Only the sum is checked here; the order
  // of payment has its own test above.
  EXPECT_EQ(s.inventory.get("wood") + s.buildings[0].inventory->get("wood"), 2);
}

// ---- Crafting -----------------------------------------------------------------------

TEST_F(Crafting, CraftingAgainRestoresAWornTool) {
  GameState s = bare();
  fill(s, {{"axe", 1}, {"twig", 2}, {"flint", 2}});
  // The worn axe is already in the bag and in the list of crafted things. A second craft is
  // allowed all the same: it brings the durability back from 30 to 90 and keeps the count at one.
  s.durability["axe"] = 30;
  s.crafted = {"axe"};
  const double insight = s.insight;
  ASSERT_TRUE(craft(s, "axe").ok);
  EXPECT_EQ(s.inventory.get("axe"), 1);
  EXPECT_EQ(s.durability.get("axe"), 90);
  EXPECT_EQ(s.insight, insight) << "insight only for the first craft";
  EXPECT_EQ(s.stats.crafted, 1);
}

TEST_F(Crafting, FirstCraftAndCounts) {
  struct Case { const char* recipe; const char* item; int made; };
  // The last recipe's id differs from the item it makes. The bag must gain a bandage, while the
  // list of crafted things records silkBandage.
  const Case cases[] = {{"arrow", "arrow", 8}, {"feed", "feed", 2}, {"board", "board", 1}, {"silkBandage", "bandage", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    GameState s = bare();
    // Fills in exactly the recipe's own price, so the test follows the table if a cost changes.
    for (const Amount& a : RECIPES().find(c.recipe)->cost) s.inventory[a.id] = a.count;
    ASSERT_TRUE(craft(s, c.recipe).ok);
    EXPECT_EQ(s.inventory.get(c.item), c.made);
    EXPECT_EQ(s.crafted, std::vector<std::string>{c.recipe});
    EXPECT_EQ(s.insight, 2);
    EXPECT_EQ(s.message->text, "制作完成：" + std::string(RECIPES().find(c.recipe)->name));
  }
}

// The stock pays for two torches. The first is lit at once with 120 fuel; the second only raises
// the count, and the 40 fuel left in the burning one are not topped up.
TEST_F(Crafting, ACraftedTorchIsLit) {
  GameState s = bare();
  fill(s, {{"twig", 4}, {"grass", 6}});
  ASSERT_TRUE(craft(s, "torch").ok);
  EXPECT_TRUE(s.torchOn);
  EXPECT_EQ(s.torchFuel, 120);
  s.torchFuel = 40;
  ASSERT_TRUE(craft(s, "torch").ok);
  EXPECT_EQ(s.torchFuel, 40) << "a burning torch keeps its fuel";
  EXPECT_EQ(s.inventory.get("torch"), 2);
}

TEST_F(Crafting, SmeltingMakesTheFurnaceGlow) {
  GameState s = bare();
  s.tech = {"stonework", "smelting"};
  fill(s, {{"ore", 3}, {"wood", 2}});
  addBuilding(s, "furnace", 150, 0);
  ASSERT_TRUE(craft(s, "ingot").ok);
  // The ingot is in the bag at once. The twelve seconds only mark how long the furnace shows as
  // working.
  EXPECT_EQ(s.buildings[0].workingUntil, s.time + 12);
  EXPECT_EQ(s.inventory.get("ingot"), 1);
}

// The bag holds the full price, yet nothing is paid and nothing is recorded as crafted, because
// the player may still give up the placing.
TEST_F(Crafting, ABuildingRecipeOnlyAsksForAPlace) {
  GameState s = bare();
  fill(s, {{"wood", 5}, {"stone", 4}, {"grass", 2}});
  ActionResult r = craft(s, "campfire");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.placing, "campfire");
  EXPECT_EQ(s.inventory.get("wood"), 5);
  EXPECT_TRUE(s.crafted.empty());
}

// Two berries for each portion, so ten are used up. The statistics count all five, but the insight
// for a first craft is given once and not five times.
TEST_F(Crafting, BatchOfFiveRoastBerries) {
  GameState s = bare();
  addBuilding(s, "campfire", 60, 0, 100);
  fill(s, {{"berry", 10}});
  ActionResult r = craftBatch(s, "cooked", 5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(s.inventory.get("cooked"), 5);
  EXPECT_EQ(s.inventory.get("berry"), 0);
  EXPECT_EQ(s.stats.crafted, 5);
  EXPECT_EQ(s.insight, 2);
  EXPECT_EQ(s.message->text, "制作完成：烤浆果 ×5");
}

// ---- Building -----------------------------------------------------------------------

TEST_F(Crafting, BuildingACampfire) {
  GameState s = bare();
  // The time has three decimals to show how the id is formed: 612.345 in hundredths is 61234.5,
  // cut to 61234. The 4 in front is the crafting count before this building is added to it.
  s.time = 612.345;
  s.stats.crafted = 4;
  fill(s, {{"wood", 7}, {"stone", 4}, {"grass", 2}});
  const double x = s.player.x + 100, y = s.player.y;
  ActionResult r = build(s, "campfire", x, y);
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  ASSERT_EQ(s.buildings.size(), 1u);
  const Building& b = s.buildings[0];
  EXPECT_EQ(b.id, "b4-61234");
  EXPECT_EQ(r.buildingId, b.id);
  EXPECT_EQ(b.type, "campfire");
  EXPECT_EQ(b.fuel, 150);
  EXPECT_EQ(b.builtAt, 612.345);
  EXPECT_EQ(b.readyAt, 612.345 + 75);
  EXPECT_EQ(b.productionAt, 612.345);
  EXPECT_FALSE(b.inventory.has_value());
  EXPECT_EQ(s.inventory.get("wood"), 2);
  EXPECT_EQ(s.insight, 3);
  EXPECT_EQ(s.stats.crafted, 5);
  EXPECT_EQ(s.crafted, std::vector<std::string>{"campfire"});
  ASSERT_TRUE(s.motion.has_value());
  // The motion keeps the time, the kind of action and the place that was built on.
  EXPECT_EQ(*s.motion, (Motion{612.345, "build", x, y}));
  EXPECT_EQ(s.journal.front().text, "建成「营火」。");

  // The bag still holds two wood from the fire; this sets it to the chest's full price.
  fill(s, {{"wood", 6}, {"grass", 3}});
  ASSERT_TRUE(build(s, "chest", s.player.x - 100, y).ok);
  EXPECT_TRUE(s.buildings[1].inventory.has_value()) << "storage gets a bag";
  // Fuel belongs to buildings that burn, so a chest starts with none.
  EXPECT_EQ(s.buildings[1].fuel, 0);
}

TEST_F(Crafting, BuildingsKeepTheirDistance) {
  // The same layout on both sides of the limit: 87 steps between the centres is refused, and 88 is
  // allowed.
  for (double d : {87.0, 88.0}) {
    GameState s = bare();
    fill(s, {{"wood", 6}, {"grass", 3}});
    addBuilding(s, "table", -40, 0);
    EXPECT_EQ(build(s, "chest", s.player.x - 40 + d, s.player.y).ok, d >= 88) << d;
  }
}

// Level, technology and materials are right in both cases, so only the ground decides. The beacon
// is refused on the ridge and stands in the highland.
TEST_F(Crafting, TheBeaconStandsInTheHighland) {
  struct Case { double x, y; bool ok; };
  const Case cases[] = {{2300, 900, false}, {2800, 800, true}};  // ridge, highland
  for (const Case& c : cases) {
    GameState s = bare();
    s.level = 2;
    s.tech = {"ward"};
    // The player stands 100 steps west of the site, so the distance check cannot be what refuses
    // it.
    s.player.x = c.x - 100;
    s.player.y = c.y;
    fill(s, {{"ingot", 7}, {"crystal", 5}, {"board", 5}});
    ActionResult r = build(s, "beacon", c.x, c.y);
    EXPECT_EQ(r.ok, c.ok) << c.x;
    EXPECT_EQ(r.reason.value_or(""), c.ok ? "" : "星火信标需要建在星陨高地");
  }
}

// The burrow lies 179 steps from the trap. The refusal table has the same layout at 180, which is
// already too far, so the two fix the limit from both sides.
TEST_F(Crafting, PlacementNearWhatABuildingNeeds) {
  GameState s = bare();
  fill(s, {{"twig", 4}, {"grass", 5}});
  addNode(s, "burrow", 100, 179);
  EXPECT_TRUE(build(s, "trap", s.player.x + 100, s.player.y).ok);
  EXPECT_TRUE(s.buildings[0].inventory.has_value());
}

TEST_F(Crafting, FindBuildSpotTakesTheFirstOpenPoint) {
  GameState s = bare();
  // The search begins 95 steps due east of the player, and open ground there is taken at once.
  EXPECT_EQ(findBuildSpot(s, "campfire"), (Point{s.player.x + 95, s.player.y}));
  addNode(s, "rock", 95, 0);
  std::optional<Point> p = findBuildSpot(s, "campfire");
  ASSERT_TRUE(p);
  // The spot found must pass the same check that build applies, so a search that works by looser
  // rules than building is caught.
  EXPECT_TRUE(placementBlocker(s, "campfire", p->x, p->y).empty());
  // The ring's points come from an angle, so the distance may be off by rounding.
  EXPECT_NEAR(distance(p->x, p->y, s.player.x, s.player.y), 95, 1e-9);
  EXPECT_GT(p->y, s.player.y) << "the next angle on the same ring";
}

TEST_F(Crafting, TheGridSnapsToTheNearestCorner) {
  // Cells are 32 wide: 1300 / 32 is 40.6, which rounds to 41 and gives 1312. A half goes towards
  // the larger number on both sides of zero, so 16 becomes 32 while -16 becomes 0, and only -16.1
  // goes down to -32.
  const std::pair<Point, Point> cases[] = {
      {{1300, 1650}, {1312, 1664}}, {{15.9, 16}, {0, 32}}, {{-16, -16.1}, {0, -32}}, {{64, 0}, {64, 0}}};
  for (auto [in, out] : cases) EXPECT_EQ(snapToGrid(in), out) << in.x << "," << in.y;
}

// ---- Planting -----------------------------------------------------------------------

TEST_F(Crafting, PlantingASapling) {
  GameState s = bare();
  // With six planted before, the new sapling is the seventh and gets the id p7.
  s.stats.planted = 6;
  // Planting adds 3 to the ecology, which would make 101.5, so this start also shows the cap at
  // 100.
  s.ecology = 98.5;
  fill(s, {{"seed", 2}});
  ActionResult r = useItem(s, "seed");  // the seed's use is planting at a found spot
  ASSERT_TRUE(r.ok);
  const MapNode& n = s.nodes.back();
  EXPECT_EQ(n.id, "p7");
  EXPECT_EQ(n.type, "tree");
  EXPECT_EQ(n.hp, 3);
  // A sapling is a tree that cannot be worked yet; it becomes available through the usual
  // regrowth, 85 seconds after planting.
  EXPECT_FALSE(n.available);
  EXPECT_EQ(n.respawnAt, s.time + 85);
  EXPECT_EQ(n.sapling, true);
  EXPECT_EQ((Point{n.x, n.y}), (Point{s.player.x + 50, s.player.y}));
  EXPECT_EQ(s.inventory.get("seed"), 1);
  EXPECT_EQ(s.stats.planted, 7);
  EXPECT_EQ(s.ecology, 100);
  EXPECT_EQ(s.motion->type, "plant");
  EXPECT_EQ(s.message->text, "种下一株青杉。生态 +3；成长后共鸣 +1。");
  // A depleted node that is no sapling does not crowd the next one.
  addNode(s, "tree", 0, 20, false);
  EXPECT_TRUE(plant(s, Point{s.player.x, s.player.y}).ok);
}

// ---- Using items ----------------------------------------------------------------------

TEST_F(Crafting, EatingAndDrinking) {
  GameState s = bare();
  fill(s, {{"berry", 1}, {"salve", 1}, {"fish", 1}});
  // The values sit close to their limits: hunger of 95 plus 13 stops at 100, and clarity of 2
  // cannot fall below 0 after a raw fish. The message still names the full 13.
  s.player.hunger = 95;
  s.player.hp = 80;
  s.player.clarity = 2;
  ASSERT_TRUE(useItem(s, "berry").ok);
  EXPECT_EQ(s.message->text, "使用浆果，饱食 +13。");
  EXPECT_EQ(s.player.hunger, 100);
  EXPECT_EQ(s.player.hp, 81);
  ASSERT_TRUE(useItem(s, "salve").ok);
  EXPECT_EQ(s.message->text, "使用草药膏，生命 +35。");
  // The berry had already raised health to 81, and the salve's 35 would take it to 116.
  EXPECT_EQ(s.player.hp, 100) << "at most maxHealth";
  ASSERT_TRUE(useItem(s, "fish").ok);
  EXPECT_EQ(s.player.clarity, 0) << "not below 0";
  EXPECT_EQ(s.inventory.get("fish"), 0);
}

TEST_F(Crafting, WarmFoodsWarmAndDry) {
  struct Case { const char* item; double wetnessAfter; };
  // The soup warms by 10 and dries by 25, the tea only warms, and the stew only dries.
  const Case cases[] = {{"fishsoup", 15}, {"herbtea", 40}, {"stew", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    GameState s = bare();
    fill(s, {{c.item, 1}});
    living(s)->temperature = 5;
    wilderness(s)->wetness = 40;
    ASSERT_TRUE(useItem(s, c.item).ok);
    // c.item is a plain pointer, so it is wrapped to compare the text and not the address.
    EXPECT_EQ(living(s)->temperature, std::string_view(c.item) == "stew" ? 5 : 15);
    EXPECT_EQ(wilderness(s)->wetness, c.wetnessAfter);
  }
}

TEST_F(Crafting, TheTorchToggles) {
  GameState s = bare();
  fill(s, {{"torch", 1}});
  ASSERT_TRUE(useItem(s, "torch").ok);
  EXPECT_TRUE(s.torchOn);
  EXPECT_EQ(s.torchFuel, 120);
  EXPECT_EQ(s.message->text, "点亮火炬。");
  // Changed between the two uses to show that putting the torch out keeps what is left, while
  // lighting it at the start gave the full 120.
  s.torchFuel = 50;
  ASSERT_TRUE(useItem(s, "torch").ok);
  EXPECT_FALSE(s.torchOn);
  EXPECT_EQ(s.torchFuel, 50);
  EXPECT_EQ(s.message->text, "熄灭火炬，保存燃料。");
}

// ---- Research, stations, storage, repair, dismantling ---------------------------------

TEST_F(Crafting, ResearchPaysFromTheOwnStock) {
  GameState s = bare();
  addBuilding(s, "table", 185, 0);
  s.insight = 6;
  fill(s, {{"stone", 7}});
  ASSERT_TRUE(research(s, "stonework").ok);
  EXPECT_EQ(s.insight, 2);
  EXPECT_EQ(s.inventory.get("stone"), 1);
  EXPECT_EQ(s.tech, std::vector<std::string>{"stonework"});
  EXPECT_EQ(s.journal.front().text, "点亮科技：「石器精研」。");
}

TEST_F(Crafting, FuelGoesToTheNearestCampfire) {
  GameState s = bare();
  // The burnt-out fire is 120 steps away and the burning one 170. Distance alone decides, so the
  // wood goes to the cold fire and lights it with 70.
  addBuilding(s, "campfire", 170, 0, 100);
  addBuilding(s, "campfire", 0, 120, 0);  // burnt out, but nearer
  fill(s, {{"wood", 2}});
  ASSERT_TRUE(addFuelNearby(s).ok);
  EXPECT_EQ(s.buildings[0].fuel, 100);
  EXPECT_EQ(s.buildings[1].fuel, 70);
  // One below the 280 at which a fire refuses wood. The 70 would make 349, so the fuel stops at
  // 300, and the whole piece of wood is spent.
  s.buildings[1].fuel = 279;
  ASSERT_TRUE(stationAction(s, "fuel", "t1").ok);
  EXPECT_EQ(s.buildings[1].fuel, 300) << "at most 300";
  EXPECT_EQ(s.inventory.get("wood"), 0);
}

TEST_F(Crafting, MeditationAtTheFire) {
  for (bool care : {false, true}) {
    SCOPED_TRACE(care);
    GameState s = bare();
    // Loads the odyssey section with its focus on care, which adds one to the resonance gained.
    if (care) findModule("odyssey")->load(s.sections.at("odyssey"), Json{{"campaign", "odyssey"}, {"focus", "care"}});
    s.tech = {"observe"};
    // From 98 both gains, 4 and 5, end at the cap of 100, so only the text in the journal tells
    // the two cases apart. It names the full gain and not the part that fitted.
    s.resonance = 98;
    s.player.clarity = 50;
    fill(s, {{"flower", 1}});
    // Meditation asks only for a fire that burns, so 20 fuel is enough, where sleeping needs 65.
    addBuilding(s, "campfire", 60, 0, 20);
    ASSERT_TRUE(stationAction(s, "meditate", "t0").ok);
    EXPECT_EQ(s.resonance, 100);
    EXPECT_EQ(s.player.clarity, 68);
    EXPECT_EQ(s.meditationCooldown, 12);
    EXPECT_EQ(s.inventory.get("flower"), 0);
    EXPECT_EQ(s.journal.front().text,
              care ? "你听见了风与树林的回应。共鸣 +5，意识 +18。" : "你听见了风与树林的回应。共鸣 +4，意识 +18。");
  }
}

TEST_F(Crafting, StationActionsBelongToTheirOwners) {
  // The owner is found from the word before the colon, whatever follows it. An action that needs
  // such a part has no owner without it, so a bare job gives an empty name, as the unknown dance
  // does.
  const std::pair<const char*, const char*> cases[] = {
      {"fuel", "core"},          {"meditate", "core"},     {"sleep", "core"},       {"job:wood", "frontier"},
      {"aid:bay", "frontier"},   {"soil", "frontier"},     {"sow:root", "homestead"}, {"dry", "homestead"},
      {"cook:stew", "wilderness"}, {"bait", "wilderness"}, {"manifest:wood", "expansion"},
      {"ending:stay", "expansion"}, {"beacon", "expansion"}, {"dance", ""}, {"job", ""}};
  for (auto [action, owner] : cases) EXPECT_EQ(stationActionOwner(action), owner) << action;
}

TEST_F(Crafting, StoringAndTaking) {
  GameState s = bare();
  fill(s, {{"wood", 12}});
  addBuilding(s, "chest", 60, 0);
  Building& dock = addBuilding(s, "robotdock", -60, 0);
  (*dock.inventory)["ore"] = 4;
  ASSERT_TRUE(transfer(s, "t0", "wood", "in", 5).ok);
  EXPECT_EQ(s.message->text, "存入木材 ×5");
  EXPECT_EQ(s.buildings[0].inventory->get("wood"), 5);
  EXPECT_EQ(s.inventory.get("wood"), 7);
  // Asks for nine while the chest holds five. The transfer moves what there is and succeeds; it is
  // refused only when nothing can be moved.
  ASSERT_TRUE(transfer(s, "t0", "wood", "out", 9).ok);
  EXPECT_EQ(s.message->text, "取出木材 ×5") << "no more than the chest holds";
  EXPECT_EQ(s.inventory.get("wood"), 12);
  ASSERT_TRUE(transfer(s, "t1", "ore", "out", 10).ok);
  EXPECT_EQ(s.inventory.get("ore"), 4);
  // One below the limit of 9999, so just one of the five ores fits. The message names the number
  // moved, not the number asked for.
  s.inventory["ore"] = 9998;
  (*s.buildings[1].inventory)["ore"] = 5;
  ASSERT_TRUE(transfer(s, "t1", "ore", "out", 5).ok);
  EXPECT_EQ(s.message->text, "取出铜矿 ×1") << "no more than the bag has room for";
}

TEST_F(Crafting, RepairingAtTheTable) {
  struct Case { const char* item; std::initializer_list<Amount> stock; const char* left; };
  // The stock is exactly the price of each repair. With a single twig the bow's repair is refused,
  // as the refusal table shows.
  const Case cases[] = {{"bow", {{"silk", 1}, {"twig", 2}}, "silk"}, {"axe", {{"flint", 1}, {"twig", 1}}, "flint"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    GameState s = bare();
    addBuilding(s, "table", 60, 0);
    s.inventory[c.item] = 1;
    s.durability[c.item] = 1;
    fill(s, c.stock);
    ASSERT_TRUE(repair(s, c.item).ok);
    // A repair restores the full durability from the item table, however worn the item was.
    EXPECT_EQ(s.durability.get(c.item), ITEMS().find(c.item)->durability);
    EXPECT_EQ(s.inventory.get(c.left), 0);
    EXPECT_EQ(s.message->text, std::string(ITEMS().find(c.item)->name) + " 已修复。");
  }
}

TEST_F(Crafting, DismantlingRefundsHalf) {
  GameState s = bare();
  addBuilding(s, "campfire", 60, 0, 100);
  // The resonator's price includes resonance, so dismantling it shows what happens to a currency.
  addBuilding(s, "resonator", -100, 0);
  ASSERT_TRUE(dismantle(s, "t0").ok);
  // The fire cost five wood, four stone and two grass. Half of each, rounded down, is 2, 2 and 1,
  // and the 100 fuel in it are lost.
  EXPECT_EQ(s.inventory.get("wood"), 2);
  EXPECT_EQ(s.inventory.get("stone"), 2);
  EXPECT_EQ(s.inventory.get("grass"), 1);
  EXPECT_EQ(s.journal.front().text, "已拆除营火，返还一半基础材料（向下取整）。");
  ASSERT_EQ(s.buildings.size(), 1u);
  const double resonance = s.resonance;
  // The resonator has moved to the front of the list by now. It is still found as t1, since ids
  // and not positions name a building.
  ASSERT_TRUE(dismantle(s, "t1").ok);
  EXPECT_EQ(s.resonance, resonance) << "currencies are not refunded";
  EXPECT_EQ(s.inventory.get("crystal"), 2);
  EXPECT_TRUE(s.buildings.empty());
}

}  // namespace
}  // namespace qiongli
