// qiongli-cli do: one action at a time on a save file, chained as a script would.

#include "core/crafting.h"
#include "core/sections.h"
#include "core/tick.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/cli_support.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qiongli {
namespace {

using clitest::cli;
using clitest::CliRun;

// Gives each test its own save file and the tools to drive it: save writes the file, step runs one
// action on it and stores the answer, and journey reads it back as a GameState. A chain of step
// calls therefore plays one journey, with the file as the only state carried between commands.
class CliDo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  void SetUp() override {
    // The test's name is part of the file name, so tests of this suite running in parallel do not
    // overwrite each other's save.
    file_ = std::filesystem::path(::testing::TempDir()) /
            ("qiongli-do-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
  }
  void TearDown() override { std::filesystem::remove(file_); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next command loads it. Binary mode keeps the bytes as they are.
  void save(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  // Runs `do` on the file and, like a script piping stdout back, keeps the
  // new save text when the command succeeded or refused.
  CliRun step(std::vector<std::string> action) {
    std::vector<std::string> args = {"do", "--load", file_.string()};
    args.insert(args.end(), action.begin(), action.end());
    CliRun r = cli(args);
    // Exit code 2 means bad arguments and leaves stdout empty, so storing it would wipe the save.
    // A refused action, code 1, prints a save that carries the refusal's message.
    if (r.code != 2) save(r.out);
    return r;
  }
  GameState journey() {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return parseSave(text.str());
  }

  std::filesystem::path file_;
};

TEST_F(CliDo, AScriptBuildsACamp) {
  CliRun fresh = cli({"new", "--seed", "11"});
  ASSERT_EQ(fresh.code, 0);
  save(fresh.out);
  // The script's own supplies: what gathering would have brought.
  GameState s = journey();
  // The first element is spelled as std::pair to fix the list's type; the braced ones after it are
  // converted to that type.
  for (auto [id, n] : {std::pair{"twig", 6}, {"flint", 4}, {"wood", 40}, {"stone", 20}, {"grass", 12}, {"flower", 2}})
    s.inventory[id] = n;
  save(serializeState(s));
  const double x = s.player.x, y = s.player.y;
  auto at = [&](double dx, double dy) {
    std::ostringstream p;
    p << x + dx << "," << y + dy;
    return p.str();
  };

  struct Line {
    std::vector<std::string> action;
    int code;
    std::string result;  // the JSON line on stderr
  };
  // The order matters, as each line acts on the save left by the one before. A building's id holds
  // the number of things crafted so far and the time in hundredths: one axe and three boards at 28
  // seconds give b4-2800, and the next two are b5 and b6 at the same time because do lets none
  // pass. Observing uses up both flowers, which is why meditating is refused later, and the three
  // stones left in the chest block its dismantling.
  const Line script[] = {
      {{"craft", "axe"}, 0, R"({"ok":true})"},
      {{"craft", "board", "--count", "3"}, 0, R"({"ok":true})"},
      {{"craft", "campfire"}, 0, R"({"ok":true,"placing":"campfire"})"},
      {{"build", "campfire", at(100, 0)}, 0, R"({"ok":true,"buildingId":"b4-2800"})"},
      {{"fuel"}, 0, R"({"ok":true})"},
      {{"fuel", "b4-2800"}, 0, R"({"ok":true})"},
      {{"fuel", "b4-2800"}, 1, R"({"ok":false,"reason":"燃料已经充足"})"},
      {{"build", "table", at(-100, 0)}, 0, R"({"ok":true,"buildingId":"b5-2800"})"},
      {{"research", "observe"}, 0, R"({"ok":true})"},
      {{"build", "chest", at(0, 100), "--snap"}, 0, R"({"ok":true,"buildingId":"b6-2800"})"},
      {{"store", "b6-2800", "stone", "5"}, 0, R"({"ok":true})"},
      {{"take", "b6-2800", "stone", "2"}, 0, R"({"ok":true})"},
      {{"dismantle", "b6-2800"}, 1, R"({"ok":false,"reason":"请先取空设施中的物品"})"},
      {{"station", "b4-2800", "meditate"}, 1, R"({"ok":false,"reason":"需要 1 朵荧光花"})"},
      {{"use", "axe"}, 1, R"({"ok":false,"reason":"工具在采集和攻击时自动使用。"})"},
      {{"repair", "axe"}, 1, R"({"ok":false,"reason":"耐久已经充足"})"},
      {{"plant"}, 1, R"({"ok":false,"reason":"需要 1 颗种子；采集浆果丛或砍伐青杉可获得"})"},
  };
  for (const Line& line : script) {
    SCOPED_TRACE(::testing::PrintToString(line.action));
    CliRun r = step(line.action);
    EXPECT_EQ(r.code, line.code);
    EXPECT_EQ(r.err, line.result + "\n");
    // A refusal prints a save too, so stdout ends in a newline whichever code the line expects.
    EXPECT_EQ(r.out.back(), '\n');
  }
  GameState end = journey();
  EXPECT_EQ(end.tech, std::vector<std::string>{"observe"});
  EXPECT_EQ(end.inventory.get("board"), 3);
  EXPECT_EQ(end.inventory.get("flower"), 0);
  ASSERT_EQ(end.buildings.size(), 3u);
  // A new fire holds 150 and two pieces of wood add 70 each. The third was refused, because 290 is
  // past the point where a fire takes more.
  EXPECT_EQ(end.buildings[0].fuel, 290);
  EXPECT_EQ(end.buildings[2].inventory->get("stone"), 3);
  EXPECT_EQ((Point{end.buildings[2].x, end.buildings[2].y}), snapToGrid({x, y + 100}));
  // The message is transient, so it is read from the text the last step wrote.
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(Json::parse(text.str())["message"]["text"], "需要 1 颗种子；采集浆果丛或砍伐青杉可获得");
}

// A stew at a pot, the handbook's claim for it and the pinned checklist, by
// script: the station, claim, pin and unpin forms.
TEST_F(CliDo, AScriptCooksClaimsAndPins) {
  GameState s = parseSave(cli({"new", "--seed", "11"}).out);
  // The pot is put straight into the save, so the test needs neither its research nor its
  // materials. Sixty steps away is within reach of the station actions.
  Building pot;
  pot.id = "pot";
  pot.type = "cookpot";
  pot.x = s.player.x + 60;
  pot.y = s.player.y;
  pot.inventory = ItemBag{};
  s.buildings.push_back(pot);
  for (auto [id, n] : {std::pair{"fish", 2}, {"mushroom", 1}, {"wood", 1}}) s.inventory[id] = n;
  save(serializeState(s));

  EXPECT_EQ(step({"station", "pot", "cook:fishsoup"}).code, 0);
  // Neither a second order nor the claim goes through while the soup is still unfinished.
  EXPECT_EQ(step({"station", "pot", "cook:fishsoup"}).code, 1);
  EXPECT_EQ(step({"claim", "soup"}).code, 1);
  // The stew needs world time, which only the game's step gives.
  GameState cooking = journey();
  // 130 steps of 0.1 s are 13 seconds of world time, after which the soup can be collected.
  for (int i = 0; i < 130; ++i) tick(cooking, 0.1, Controls{});
  save(serializeState(cooking));
  EXPECT_EQ(step({"station", "pot", "collect"}).code, 0);
  CliRun claimed = step({"claim", "soup"});
  EXPECT_EQ(claimed.code, 0) << claimed.err;
  EXPECT_EQ(step({"pin", "rod"}).code, 0);
  GameState end = journey();
  EXPECT_EQ(end.inventory.get("fishsoup"), 1);
  EXPECT_EQ(end.inventory.get("fur"), 2);
  EXPECT_EQ(wilderness(end)->pinned, Nullable<std::string>("rod"));
  EXPECT_EQ(step({"unpin"}).code, 0);
  EXPECT_FALSE(wilderness(journey())->pinned);
}

TEST_F(CliDo, ARefusalLeavesTheJourneyButTheMessage) {
  save(cli({"new"}).out);
  GameState before = journey();
  CliRun r = step({"craft", "axe"});
  EXPECT_EQ(r.code, 1);
  GameState after = journey();
  // Copying the message and its counter over leaves any other difference for the comparison to
  // find, so the whole state is checked without naming its fields.
  before.message = after.message;
  before.messageSeq = after.messageSeq;
  EXPECT_TRUE(before == after);
}

TEST_F(CliDo, BadArgumentsExitTwo) {
  save(cli({"new"}).out);
  const std::string f = file_.string();
  // Each case breaks one rule of the command's form: a missing --load, action or file, an unknown
  // action, too few or too many arguments, a number or point that does not parse, or an option the
  // action does not take. They go through cli and not step, so the save stays as it was.
  const std::vector<std::vector<std::string>> cases = {
      {"do", "craft", "axe"},
      {"do", "--load", f},
      {"do", "--load", f + ".missing", "craft", "axe"},
      {"do", "--load", f, "fly"},
      {"do", "--load", f, "craft"},
      {"do", "--load", f, "craft", "axe", "pickaxe"},
      {"do", "--load", f, "craft", "board", "--count", "two"},
      {"do", "--load", f, "build", "campfire", "12"},
      {"do", "--load", f, "build", "campfire", "12,y"},
      {"do", "--load", f, "build", "campfire", "1,2", "--count", "2"},
      {"do", "--load", f, "store", "b1", "wood"},
      {"do", "--load", f, "take", "b1", "wood", "lots"},
      {"do", "--load", f, "station", "b1"},
      {"do", "--load", f, "plant", "1,2", "3,4"},
      {"do", "--load", f, "plant", "1,2", "--snap"},
  };
  for (const auto& args : cases) {
    CliRun r = cli(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("qiongli-cli: "), std::string::npos);
  }
  // The arguments are well formed here and the file can be read, but its JSON is an array, so the
  // exit code is that of a refused save.
  save("[1, 2]");
  EXPECT_EQ(cli({"do", "--load", f, "craft", "axe"}).code, 1) << "not a save: refused";
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

// Fighting from a script: equip, attack a boar beside the player, dodge.
TEST_F(CliDo, AScriptFights) {
  save(cli({"new", "--seed", "11"}).out);
  GameState s = journey();
  s.inventory["spear"] = 1;
  s.durability["spear"] = 120;
  s.inventory["bow"] = 1;
  s.durability["bow"] = 100;
  // The boar stands 60 steps east of the player, close enough for the spear.
  Creature boar{.id = "b1", .kind = "boar", .x = s.player.x + 60, .y = s.player.y, .homeX = s.player.x + 60,
                .homeY = s.player.y, .hp = 60, .cooldown = 1};
  expedition(s)->creatures.push_back(boar);
  save(serializeState(s));
  struct Line {
    std::vector<std::string> action;
    int code;
    std::string result;
  };
  // The bow can be equipped without arrows and only its attack is refused. The second dodge fails
  // because no time passes between commands, so the three-second cooldown is still running.
  const Line script[] = {
      {{"equip", "axe"}, 1, R"({"ok":false,"reason":"这件武器暂时无法使用"})"},
      {{"equip", "bow"}, 0, R"({"ok":true,"reason":"已装备林语弓。"})"},
      {{"attack"}, 1, R"({"ok":false,"reason":"缺少箭矢"})"},
      {{"equip", "spear"}, 0, R"({"ok":true,"reason":"已装备石矛。"})"},
      {{"attack"}, 0, R"({"ok":true})"},
      {{"dodge", "0", "-1"}, 0, R"({"ok":true})"},
      {{"dodge", "0", "-1"}, 1, R"({"ok":false,"reason":"闪避需要 3 饱食，并有 3 秒冷却"})"},
  };
  for (const Line& line : script) {
    SCOPED_TRACE(::testing::PrintToString(line.action));
    CliRun r = step(line.action);
    EXPECT_EQ(r.code, line.code);
    EXPECT_EQ(r.err, line.result + "\n");
  }
  GameState end = journey();
  // One spear hit takes 40 of the boar's 60 health; the refused bow shot took nothing.
  EXPECT_EQ(expedition(end)->creatures[0].hp, 20);
  // A single dodge of 120 steps towards smaller y; the refused one did not move the player.
  EXPECT_EQ(end.player.y, s.player.y - 120);
  EXPECT_EQ(cli({"do", "--load", file_.string(), "dodge", "up"}).code, 2);
}

// A drill needs no --load: its steps are given as arguments and its final state is printed as
// JSON.
TEST_F(CliDo, DrillsPrintTheDrillAndTouchNoSave) {
  CliRun r = cli({"drill", "3", "lure", "sidestep", "wait:2"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json d = Json::parse(r.out);
  EXPECT_EQ(d["index"], 3);
  EXPECT_EQ(d["done"], true);
  EXPECT_EQ(d["lured"], true);
  EXPECT_EQ(d["message"], "绕行成功！林猪走向诱饵，你无需击败它。");
  EXPECT_EQ(d["state"]["inventory"]["lure"], 1);
  for (const Json& key : {"running", "elapsed"}) EXPECT_TRUE(d.contains(key.get<std::string>()));
  // In turn: no drill number, a number out of range, an unknown step and a wait that is not a
  // number.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"drill"}, {"drill", "5"}, {"drill", "0", "fly"}, {"drill", "0", "wait:x"}})
    EXPECT_EQ(cli(bad).code, 2) << ::testing::PrintToString(bad);
}

}  // namespace
}  // namespace qiongli
