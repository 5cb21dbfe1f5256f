// Reading a save back: each broken record is refused with its own message, the
// version gates, and the round trip.

#include "core/journey.h"
#include "core/sections.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"
#include "tests/poisoned_saves.h"
#include "tests/scoped_module.h"

#include <gtest/gtest.h>

#include <functional>

namespace qiongli {
namespace {

// Checks what parseSave accepts, what it refuses and with which words, and how older versions are
// brought up to the current one. Most tests take the JSON of a fresh journey, change one thing in
// it and hand the text back to parseSave. The refusal helpers turn the outcome into a string,
// empty when the text was accepted, so a case can compare it with the message it expects. Accepted
// texts are often written and read again, because a loaded save must itself be loadable. The
// game's modules have to be installed before the first record is made.
class Parse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  static Json record() { return Json::parse(serializeState(newOdysseyJourney(20261022))); }
  static std::string refusal(const Json& r) { return refusalOf(r.dump()); }
  // Catches SaveRefused and nothing else, so an exception of an unrelated kind escapes and fails
  // the test rather than passing for a refusal.
  static std::string refusalOf(std::string_view text) {
    try {
      parseSave(text);
      return "";
    } catch (const SaveRefused& e) {
      return e.what();
    }
  }
};

// The message belongs to the first check that fails, so these cases also fix the order of the
// checks. The record with 1501 nodes repeats an id as well, being filled with copies of node 0,
// yet it expects the map's message: the count is judged before duplicates are looked for.
TEST_F(Parse, BrokenRecordsEachWithTheirMessage) {
  struct Case {
    const char* what;
    // Edits a valid record in place. One defect per case keeps the expected message tied to a
    // single check.
    std::function<void(Json&)> change;
    const char* message;
  };
  // Limits are mostly tried just past their edge: a seed of 4294967296 is one more than 32 bits
  // hold, and a bag count of 10000 is one over 9999.
  const Case cases[] = {
      {"version 10", [](Json& r) { r["version"] = 10; }, "不是受支持的穹砾生存存档"},
      {"version 1", [](Json& r) { r["version"] = 1; }, "不是受支持的穹砾生存存档"},
      {"level 2.5", [](Json& r) { r["level"] = 2.5; }, "不是受支持的穹砾生存存档"},
      {"status", [](Json& r) { r["status"] = "lost"; }, "不是受支持的穹砾生存存档"},
      {"seed too big", [](Json& r) { r["seed"] = 4294967296.0; }, "不是受支持的穹砾生存存档"},
      {"time as text", [](Json& r) { r["time"] = "28"; }, "不是受支持的穹砾生存存档"},
      {"no player", [](Json& r) { r.erase("player"); }, "角色数据无效"},
      {"player off the map", [](Json& r) { r["player"]["x"] = 3600.5; }, "角色数据无效"},
      {"hp above 200", [](Json& r) { r["player"]["hp"] = 201; }, "角色数据无效"},
      {"inventory as list", [](Json& r) { r["inventory"] = Json::array(); }, "背包数据无效"},
      {"unknown item", [](Json& r) { r["inventory"]["gold"] = 1; }, "背包数据无效"},
      {"fractional count", [](Json& r) { r["inventory"]["wood"] = 1.5; }, "背包数据无效"},
      {"count over 9999", [](Json& r) { r["inventory"]["wood"] = 10000; }, "背包数据无效"},
      {"durability of a non-tool", [](Json& r) { r["durability"]["wood"] = 1; }, "工具数据无效"},
      {"axe worn past new", [](Json& r) { r["durability"]["axe"] = 91; }, "工具数据无效"},
      {"no durability", [](Json& r) { r.erase("durability"); }, "工具数据无效"},
      {"unknown tech", [](Json& r) { r["tech"] = {"flight"}; }, "科技数据无效"},
      {"1501 nodes", [](Json& r) { while (r["nodes"].size() <= 1500) r["nodes"].push_back(r["nodes"][0]); }, "资源地图数据无效"},
      {"node of unknown type", [](Json& r) { r["nodes"][3]["type"] = "volcano"; }, "资源地图数据无效"},
      {"node hp 11", [](Json& r) { r["nodes"][3]["hp"] = 11; }, "资源地图数据无效"},
      {"node availability as number", [](Json& r) { r["nodes"][3]["available"] = 1; }, "资源地图数据无效"},
      {"node without its respawn time", [](Json& r) { r["nodes"][3].erase("respawnAt"); }, "资源地图数据无效"},
      {"node without its id", [](Json& r) { r["nodes"][3].erase("id"); }, "资源地图数据无效"},
      {"building without its production time", [](Json& r) {
         // Complete but for productionAt. The later campfires carry that member, so they get past
         // this point and fail for their own reason.
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "campfire"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 0}, {"readyAt", 105}, {"stored", 0}});
       }, "营地数据无效"},
      {"campfire with 301 fuel", [](Json& r) {
         // All members are present and of the right kind; only the amount of fuel is out of range.
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "campfire"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 301}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}});
       }, "营地数据无效"},
      {"unknown building", [](Json& r) {
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "castle"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 0}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}});
       }, "营地数据无效"},
      {"two nodes with one id", [](Json& r) { r["nodes"][4]["id"] = r["nodes"][3]["id"]; }, "地图对象编号重复"},
      {"the first and last nodes with one id", [](Json& r) { r["nodes"].back()["id"] = r["nodes"][0]["id"]; }, "地图对象编号重复"},
      {"two buildings with one empty id", [](Json& r) {
         // An empty id passes the building check by itself, and two of them still count as a
         // repeat. The loop sets them 90 apart, at 1300 and 1390, so they share the id but not the
         // place.
         for (int i = 0; i < 2; ++i)
           r["buildings"].push_back({{"builtAt", 30}, {"id", ""}, {"type", "campfire"}, {"x", 1300 + 90 * i}, {"y", 1600},
                                     {"fuel", 0}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}});
       }, "地图对象编号重复"},
      {"negative insight", [](Json& r) { r["insight"] = -1; }, "生存状态无效"},
      {"no messageSeq", [](Json& r) { r.erase("messageSeq"); }, "生存状态无效"},
      {"stats without nights", [](Json& r) { r["stats"].erase("nights"); }, "旅程数据无效"},
      {"81-character discovery", [](Json& r) { r["discoveries"] = {std::string(81, 'a')}; }, "探索数据无效"},
      {"explored as object", [](Json& r) { r["explored"] = Json::object(); }, "探索数据无效"},
      {"81 journal entries", [](Json& r) { while (r["journal"].size() <= 80) r["journal"].push_back(r["journal"][0]); }, "日志数据无效"},
      {"501-character journal text", [](Json& r) { r["journal"][0]["text"] = std::string(501, 'x'); }, "日志数据无效"},
      {"trial completed twice", [](Json& r) { r["expansion"]["completed"] = {"tide", "tide"}; }, "遗迹进度无效"},
      {"trial choice as number", [](Json& r) { r["expansion"]["choices"]["tide"] = 1; }, "遗迹选择无效"},
      {"trial completed unlisted", [](Json& r) { r["expansion"]["completed"] = {"moon"}; }, "遗迹进度无效"},
      {"choice of an unlisted trial", [](Json& r) { r["expansion"]["choices"]["moon"] = "listen"; }, "遗迹选择无效"},
      {"choice of another trial's option", [](Json& r) { r["expansion"]["choices"]["tide"] = "repair"; }, "遗迹选择无效"},
      {"ending unknown", [](Json& r) { r["expansion"]["ending"] = "maybe"; }, "能力状态无效"},
      {"dash cooldown negative", [](Json& r) { r["expansion"]["dashCooldown"] = -1; }, "能力状态无效"},
      {"trial site of no trial", [](Json& r) {
         // The sites are found by type because their place in the list isn't fixed here. A fresh
         // record must hold at least one, or nothing would change and the text would be accepted.
         for (Json& n : r["nodes"])
           if (n["type"] == "trial") n["trialId"] = "moon";
       }, "遗迹位置无效"},
      {"trial site without its trial", [](Json& r) {
         // A site that names no trial gets the same answer as one that names an unknown trial.
         for (Json& n : r["nodes"])
           if (n["type"] == "trial") n.erase("trialId");
       }, "遗迹位置无效"},
      {"chest with an unknown item", [](Json& r) {
         // The same unknown item as in the player's bag, but a chest answers with its own message.
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "chest"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 0}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30},
                                   {"inventory", {{"gold", 1}}}});
       }, "储物箱数据无效"},
      {"wetness 101", [](Json& r) { r["wilderness"]["wetness"] = 101; }, "荒野生存数据无效"},
      {"pinned unknown recipe", [](Json& r) { r["wilderness"]["pinned"] = "jetpack"; }, "荒野生存数据无效"},
      {"bait on a campfire", [](Json& r) {
         // The campfire itself is valid; it is the bait on a building of this type that is
         // refused.
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "campfire"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 10}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}, {"baitAt", 40}});
       }, "诱捕进度无效"},
      {"kitchen on a chest", [](Json& r) {
         // A kitchen is tied to the building's type: the same member on a cookpot is accepted
         // further down.
         r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "chest"}, {"x", 1300}, {"y", 1600},
                                   {"fuel", 0}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30},
                                   {"kitchen", {{"dish", "stew"}, {"readyAt", 50}}}});
       }, "烹饪进度无效"},
      {"current realm unknown", [](Json& r) { r["expedition"]["current"] = "moon"; }, "远征地图无效"},
      {"visited without current", [](Json& r) { r["expedition"]["visited"] = {"verdant"}; }, "远征地图无效"},
      {"equipped a berry", [](Json& r) { r["expedition"]["equipped"] = "berry"; }, "远征装备状态无效"},
      {"kills fractional", [](Json& r) { r["expedition"]["kills"]["boar"] = 1.5; }, "野怪图鉴无效"},
      {"worlds as list", [](Json& r) { r["expedition"]["worlds"] = Json::array(); }, "远征存档无效"},
      {"stored world saved in the future", [](Json& r) {
         // The empty lists are valid, so only savedAt can fail: it lies far beyond the time of the
         // record that holds it.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", Json::array()}, {"buildings", Json::array()},
                                                 {"explored", Json::array()}, {"creatures", Json::array()},
                                                 {"savedAt", 99999}};
       }, "区域存档无效"},
      {"stored world with a broken node", [](Json& r) {
         // The node has an id and a type but no position, hp or respawn time. The message is the
         // one for the home map, so nodes of stored worlds answer to the same check.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", {{{"id", "v1"}, {"type", "tree"}}}}, {"buildings", Json::array()},
                                                 {"explored", Json::array()}, {"creatures", Json::array()},
                                                 {"savedAt", 10}};
       }, "资源地图数据无效"},
      {"stored world with a trial site of no trial", [](Json& r) {
         // Unlike the node before, this one has its full set of members, so it passes the node
         // check and reaches the one for trial sites.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", {{{"id", "v1"}, {"type", "trial"}, {"x", 100}, {"y", 100}, {"hp", 1},
                                                             {"available", true}, {"respawnAt", 0}, {"trialId", "moon"}}}},
                                                 {"buildings", Json::array()}, {"explored", Json::array()},
                                                 {"creatures", Json::array()}, {"savedAt", 10}};
       }, "遗迹位置无效"},
      {"stored world fog as text", [](Json& r) {
         // Fog must be a list. As text it gets a message of its own, not the one for the current
         // map's explored list.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", Json::array()}, {"buildings", Json::array()},
                                                 {"explored", "all"}, {"creatures", Json::array()}, {"savedAt", 10}};
       }, "区域迷雾数据无效"},
      {"wormhole to nowhere", [](Json& r) {
         // A complete node with a fresh id, so that neither the node check nor the search for
         // duplicates answers first.
         r["nodes"].push_back({{"id", "w1"}, {"type", "wormhole"}, {"x", 1300}, {"y", 1300}, {"hp", 1},
                               {"available", true}, {"respawnAt", 0}, {"destination", "moon"}});
       }, "虫洞目的地无效"},
      {"living fish fractional", [](Json& r) { r["living"]["fishCaught"] = 0.5; }, "四季与手册数据无效"},
      {"living too hot", [](Json& r) { r["living"]["temperature"] = 61; }, "四季与手册数据无效"},
      {"torchOn missing", [](Json& r) { r.erase("torchOn"); }, "存档状态无效"},
      {"chapterCompleted as text", [](Json& r) { r["chapterCompleted"] = "no"; }, "存档状态无效"},
  };
  for (const Case& c : cases) {
    // A new record for each case, since the change is made in place and would otherwise carry
    // over.
    Json r = record();
    c.change(r);
    EXPECT_EQ(refusal(r), c.message) << c.what;
  }
}

// The checks ask for a node's members in the order the game writes them; a
// record written in another order reads the same.
TEST_F(Parse, MembersInAnotherOrderReadTheSame) {
  Json r = record();
  r["buildings"].push_back({{"builtAt", 30}, {"id", "b0-3000"}, {"type", "campfire"}, {"x", 1300}, {"y", 1600},
                            {"fuel", 0}, {"readyAt", 105}, {"stored", 0}, {"productionAt", 30}});
  Json reversed = r;
  for (const char* list : {"nodes", "buildings"})
    for (Json& o : reversed[list]) {
      // A reference into o, so o may only be replaced once the loop has read all of its members.
      const Json::object_t& members = o.get_ref<const Json::object_t&>();
      Json back = Json::object();
      // Json keeps members in the order they are inserted, so inserting them from the back
      // reverses the written text.
      for (auto m = members.rbegin(); m != members.rend(); ++m) back[m->first] = m->second;
      o = back;
    }
  // Were the order not really changed, the comparisons below would hold without proving anything.
  ASSERT_NE(reversed["nodes"][0].begin().key(), r["nodes"][0].begin().key());
  const GameState a = parseSave(r.dump()), b = parseSave(reversed.dump());
  EXPECT_EQ(a.nodes, b.nodes);
  EXPECT_EQ(a.buildings, b.buildings);
}

TEST_F(Parse, SizeGateCountsTextUnits) {
  // A record padded with spaces to exactly the limit passes the gate.
  std::string text = record().dump();
  // The padding is worked out in UTF-16 units, and each space adds exactly one. Spaces after the
  // closing brace are valid JSON, so nothing but the length is put to the test.
  std::string padded = text + std::string(kSaveLimit - utf16Length(text), ' ');
  EXPECT_EQ(refusalOf(padded), "");
  // One unit over is refused, so the limit itself is still allowed.
  EXPECT_EQ(refusalOf(padded + " "), "存档大小无效");
  // Chinese counts one unit per character, not three bytes.
  EXPECT_EQ(utf16Length("苔湾"), 2u);
  EXPECT_EQ(utf16Length("\xF0\x9F\x8C\xB2"), 2u) << "a character beyond the basic plane is a surrogate pair";
}

TEST_F(Parse, NotAnObject) {
  // These are all valid JSON, so the reader lets them through and the check for a save record
  // answers. Broken syntax, as below, fails earlier with the reader's message.
  for (const char* text : {"null", "[]", "3", "\"x\""}) EXPECT_EQ(refusalOf(text), "不是受支持的穹砾生存存档") << text;
  EXPECT_NE(refusalOf("{"), "");
  EXPECT_NE(refusalOf(""), "");
  EXPECT_NE(refusalOf("{").find("parse error"), std::string::npos) << "the reader's own text";
}

TEST_F(Parse, VersionGates) {
  Json r = record();
  r["version"] = 5;
  // The record stays without this section for the next step too: version 5 is refused for lacking
  // it, while version 4 has it made afresh.
  r.erase("expedition");
  EXPECT_EQ(refusal(r), "缺少远征进度");
  r["version"] = 4;
  GameState s = parseSave(r.dump());
  // Whatever version was read, the state in memory carries the current one.
  EXPECT_EQ(s.version, 9);
  ASSERT_NE(expedition(s), nullptr) << "a v4 record gains the section";
  EXPECT_EQ(expedition(s)->current, "home");

  r = record();
  // Later sections are still in the record, so the refusal can only be about the one taken out.
  r["version"] = 6;
  r.erase("homestead");
  EXPECT_EQ(refusal(r), "缺少营地远征进度");
  r = record();
  r["version"] = 7;
  r.erase("frontier");
  EXPECT_EQ(refusal(r), "缺少营地经营进度");
}

TEST_F(Parse, OlderRecordsLoseSectionsTheyCouldNotHave) {
  Json r = record();
  r["version"] = 7;
  // A version 7 record must have a frontier section, and an empty one is enough to pass.
  r["frontier"] = Json::object();
  // This campaign is newer than the version claims. It is neither refused nor kept: the section is
  // made again with the classic campaign.
  r["odyssey"] = {{"campaign", "odyssey"}};
  GameState s = parseSave(r.dump());
  Json back = Json::parse(serializeState(s));
  EXPECT_EQ(back["odyssey"]["campaign"], "classic") << "a v7 record continues in the classic campaign";
}

TEST_F(Parse, VersionTwoCarryOn) {
  Json r = record();
  r["version"] = 2;
  // Takes out the sections that came after version 2, so that the loader has to build each of them
  // itself.
  for (const char* section : {"expansion", "wilderness", "living", "expedition", "homestead", "frontier", "odyssey",
                              "symbiosis", "settlements", "robotics", "rural", "campLiving"})
    r.erase(section);
  r["chapterCompleted"] = true;
  // A finished journey. Loading must reopen it, as the playing status and the third level show
  // below.
  r["status"] = "won";
  // Set away from full, so that the 120 below shows hp being restored and not merely kept.
  r["player"]["hp"] = 60;
  GameState s = parseSave(r.dump());
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.status, "playing");
  EXPECT_EQ(s.player.hp, 120);
  EXPECT_EQ(s.journal.front().text, "旧旅程已接续：星火为你开启了三级。");
  EXPECT_EQ(s.version, 9);
}

// The plain reader, readJson, gives these members back as written; parseSave is the one that drops
// them. Each is given a value first, so that an empty one afterwards means it was cleared.
TEST_F(Parse, TransientMembersAreReset) {
  GameState live = newOdysseyJourney(3);
  live.path.push_back({1, 2});
  live.fx.push_back({1, 2, 3, "木材 +4"});
  live.action = GatherAction{"n3", 0.2, 0.65};
  live.target = Target{"n3"};
  live.player.walk = 4;
  live.enemies.push_back({"e1", 1, 2, 3});
  live.message = Message{1, "hi"};
  // The message goes but its counter stays, so numbering continues from where the save left off.
  live.messageSeq = 1;
  GameState s = parseSave(serializeState(live));
  EXPECT_TRUE(s.path.empty() && s.fx.empty() && s.enemies.empty());
  EXPECT_FALSE(s.action || s.target || s.message || s.channel || s.request || s.motion);
  EXPECT_EQ(s.player.walk, 0);
  EXPECT_EQ(s.messageSeq, 1) << "the counter itself is kept";
}

// What this program has no module for is carried through as it was read: a
// whole section, and the members a module adds to buildings, nodes and
// creatures.
TEST_F(Parse, WhatNoModuleReadsIsKept) {
  Json r = record();
  // Both buildings are valid in their shared members, so that the kitchen and the pen are the only
  // unusual parts. They sit on types that may carry them.
  r["buildings"] = Json::array({{{"builtAt", 28}, {"id", "b1-2800"}, {"type", "cookpot"}, {"x", 1300}, {"y", 1640},
                                 {"fuel", 0}, {"readyAt", 103}, {"stored", 0}, {"productionAt", 28},
                                 {"inventory", Json::object()}, {"kitchen", {{"dish", "stew"}, {"readyAt", 40}}}},
                                {{"builtAt", 28}, {"id", "b2-2800"}, {"type", "chickencoop"}, {"x", 1500}, {"y", 1640},
                                 {"fuel", 0}, {"readyAt", 103}, {"stored", 0}, {"productionAt", 28},
                                 {"inventory", Json::object()}, {"pen", {{"animals", Json::array({"hen"})}}}}});
  r["nodes"][0]["crop"] = {{"seed", "root"}};
  // The members the creature check asks for are all here; mood is the extra one that has to
  // survive.
  r["expedition"]["creatures"] = Json::array({{{"id", "c1"}, {"kind", "boar"}, {"x", 100}, {"y", 100},
                                               {"homeX", 100}, {"homeY", 100}, {"hp", 60}, {"cooldown", 0},
                                               {"slow", 0}, {"stun", 0}, {"respawnAt", 0}, {"warning", nullptr},
                                               {"alert", 0}, {"mood", "calm"}}});
  // A whole section under a name of its own, with a list and Chinese text inside, so that its
  // contents are compared and not just its presence.
  r["console"] = {{"pages", Json::array({1, 2})}, {"note", "未来的模块"}};
  const std::string text = r.dump();
  const std::string saved = serializeState(parseSave(text));
  const Json back = Json::parse(saved);
  EXPECT_EQ(back["buildings"][0]["kitchen"], r["buildings"][0]["kitchen"]);
  EXPECT_EQ(back["buildings"][1]["pen"], r["buildings"][1]["pen"]);
  EXPECT_EQ(back["nodes"][0]["crop"], r["nodes"][0]["crop"]);
  EXPECT_EQ(back["expedition"]["creatures"][0]["mood"], "calm");
  EXPECT_EQ(back["console"], r["console"]);
  // Carrying members through must also settle: a second load and save may neither lose nor reorder
  // them.
  EXPECT_EQ(saved, serializeState(parseSave(saved))) << "and the same again";
}

// Three outcomes are told apart: accepted, refused only because the library threw, and refused by
// a check with the expected message. Only the last one passes.
TEST_F(Parse, PoisonedTextsAreRefusedNotThrownThrough) {
  for (const poisoned::Text& p : poisoned::texts()) {
    try {
      parseSave(p.text);
      ADD_FAILURE() << p.what << ": accepted";
    } catch (const SaveUnchecked& e) {
      ADD_FAILURE() << p.what << ": refused by no check: " << e.what();
    } catch (const SaveRefused& e) {
      EXPECT_STREQ(e.what(), p.message) << p.what;
    }
  }
}

TEST_F(Parse, NestingUpToTheLimitLoads) {
  std::string text = record().dump();
  // The record itself is one level: a member 63 deep makes 64.
  text.insert(text.size() - 1, ",\"deep\":" + poisoned::nested(63) + ",\"note\":\"" + std::string(500, '[') + "\"");
  const std::string saved = serializeState(parseSave(text));
  EXPECT_EQ(Json::parse(saved)["note"], std::string(500, '['));
  EXPECT_EQ(serializeState(parseSave(saved)), saved);
}

// A check that reads a member without looking at its type first: the
// library's error still ends as a refusal.
TEST_F(Parse, ALibraryErrorInACheckIsARefusal) {
  Module careless{.name = "careless",
                  .validate = [](const Json& r, int) -> const char* {
                    // Returns null to accept and a message to refuse. Here get throws on a number
                    // before either can happen, and at would throw if the member were missing.
                    return r.at("careless").get<std::string>().empty() ? "空" : nullptr;
                  }};
  ScopedModule installed(careless, {.check = 20});
  Json r = record();
  r["careless"] = 5;
  EXPECT_THROW(parseSave(r.dump()), SaveUnchecked);
  r["careless"] = "ok";
  // With text in the member the same check accepts, so the refusal above came from the thrown
  // error and not from having the module installed.
  EXPECT_NO_THROW(parseSave(r.dump()));
}

// The rule behind every save: an accepted text writes a text that is accepted
// and writes itself again. For older texts each case is decided: what no
// release could have written is made afresh (a wilderness section before
// version 4), what the player owns is refused rather than changed (a chest's
// bag; see the poisoned texts).
TEST_F(Parse, OlderTextsUpgradeToTextsThatLoad) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::function<void(const GameState&)> expect;
  };
  // Makes a record look like version 3 by taking out the sections listed here. A case that wants
  // one of them back must add it afterwards, and the version 4 case must set its number after this
  // call.
  auto v3 = [](Json& r) {
    r["version"] = 3;
    for (const char* section : {"wilderness", "living", "expedition", "homestead", "frontier"}) r.erase(section);
  };
  // Wetness of 500 would be refused in a current record. In version 3 the section is dropped
  // unread and starts again at 0, while version 4 owns the section and its 40 is kept.
  const Case cases[] = {
      {"version 3 with wetness 500", [&](Json& r) { v3(r); r["wilderness"] = {{"wetness", 500}, {"impactSeq", -4}}; },
       [](const GameState& s) { EXPECT_EQ(wilderness(s)->wetness, 0) << "made afresh"; }},
      {"version 2 with a wilderness of text", [](Json& r) { r = poisoned::versionTwo(); r["wilderness"] = "wet"; },
       [](const GameState& s) { EXPECT_EQ(s.level, 1); }},
      {"version 4 keeps its wetness", [&](Json& r) { v3(r); r["version"] = 4; r["wilderness"] = {{"wetness", 40}, {"impactSeq", 2}}; },
       [](const GameState& s) { EXPECT_EQ(wilderness(s)->wetness, 40); }},
      {"version 2 chest holding a whole count", [](Json& r) {
         // Replaces the whole record, so the chest has to be added after this line.
         r = poisoned::versionTwo();
         r["buildings"].push_back(poisoned::chestHolding({{"wood", 12}}));
       }, [](const GameState& s) { EXPECT_EQ(s.buildings.back().inventory->get("wood"), 12); }},
  };
  for (const Case& c : cases) {
    Json r = record();
    c.change(r);
    // Declared outside the try because the checks after it still need the loaded state.
    GameState s;
    try {
      s = parseSave(r.dump());
    } catch (const SaveRefused& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
      // After a refusal s is still a default state, and checking it would only add misleading
      // failures.
      continue;
    }
    c.expect(s);
    const std::string once = serializeState(s);
    // The upgraded text must load as a current record and come out unchanged, so an upgrade may
    // not leave a value that the current checks refuse.
    EXPECT_EQ(serializeState(parseSave(once)), once) << c.what;
  }
}

// Two kinds of journey are tried.
TEST_F(Parse, LoadSaveLoadIsStable) {
  for (const GameState& start : {newOdysseyJourney(20261022), newJourney(42, "survival")}) {
    // Already loaded once before it is written, since the first load clears transient members.
    // From here on another load and save may change nothing.
    std::string first = serializeState(parseSave(serializeState(start)));
    std::string second = serializeState(parseSave(first));
    EXPECT_EQ(first, second);
  }
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

// Stands outside the fixture, so it has to install the game itself. The library throws on a number
// too large for a double, and parseSave must turn that into a refusal whether the number sits in a
// member or in a list.
TEST(ParseNumbers, BeyondADoubleIsRefusedNotThrownThrough) {
  installGame();
  EXPECT_THROW(parseSave("{\"version\":9,\"seed\":1e999}"), SaveRefused);
  EXPECT_THROW(parseSave("[1e400]"), SaveRefused);
}

}  // namespace
}  // namespace qiongli
