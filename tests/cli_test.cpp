// The command-line tool, called as a script would.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/cli_support.h"
#include "core/state.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qiongli {
namespace {

using clitest::cli;
using clitest::CliRun;

TEST(Cli, NewDefaultsToTheFormsChoices) {
  installGame();
  CliRun r = cli({"new"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, serializeState(newOdysseyJourney(20261022, "explore")) + "\n");
}

TEST(Cli, NewWithChoices) {
  installGame();
  CliRun r = cli({"new", "--seed", "42", "--mode", "survival", "--campaign", "classic"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, serializeState(newJourney(42, "survival")) + "\n");
  EXPECT_EQ(cli({"new", "--seed", "4294967295"}).code, 0);
}

TEST(Cli, BadArgumentsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fly"},
      {"new", "--seed", "0"},
      {"new", "--seed", "4294967296"},
      {"new", "--seed", "-1"},
      {"new", "--seed", "12a"},
      {"new", "--seed", ""},
      {"new", "--seed"},
      {"new", "--mode", "hard"},
      {"new", "--campaign", "odyssey", "--campaign", "classic"},
      {"new", "--colour", "red"},
  };
  for (const auto& args : cases) {
    CliRun r = cli(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("qiongli-cli: "), std::string::npos);
  }
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

TEST(Cli, SimWalksEastForOneSecond) {
  installGame();
  CliRun r = cli({"sim", "--seconds", "1", "--move", "1,0", "--campaign", "classic", "--seed", "5"});
  ASSERT_EQ(r.code, 0) << r.err;
  GameState s = parseSave(r.out);
  EXPECT_NEAR(s.player.x, 1260 + 195, 1e-6);
  EXPECT_NEAR(s.time, 29, 1e-9);
  EXPECT_EQ(s.player.direction, "right");
}

TEST(Cli, SimWalkToFollowsARoute) {
  installGame();
  CliRun r = cli({"sim", "--seconds", "3", "--walk-to", "1500,1700"});
  ASSERT_EQ(r.code, 0) << r.err;
  GameState s = parseSave(r.out);
  EXPECT_NEAR(s.player.x, 1500, 7);
  EXPECT_NEAR(s.player.y, 1700, 7);
}

TEST(Cli, SimBadArgumentsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"sim"},
      {"sim", "--seconds", "x"},
      {"sim", "--seconds", "-1"},
      {"sim", "--seconds", "1", "--move", "1"},
      {"sim", "--seconds", "1", "--move", "5,0"},
      {"sim", "--seconds", "1", "--move", "1,0", "--walk-to", "1,1"},
      {"sim", "--seconds", "1", "--load", "/nonexistent/save.json"},
      {"sim", "--seconds", "1", "--load", "a.json", "--seed", "3"},
      {"sim", "--seconds", "1", "--sprint", "yes"},
  };
  for (const auto& args : cases) {
    CliRun r = cli(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

TEST(Cli, CheckAndUpgrade) {
  installGame();
  const std::string fixtures = std::string(QIONGLI_SOURCE_DIR) + "/tests/fixtures/";
  CliRun ok = cli({"check", fixtures + "saves/v5.json"});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "ok\n");
  CliRun bad = cli({"check", fixtures + "corpus/bad-player.json"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "角色数据无效\n");
  CliRun up = cli({"upgrade", fixtures + "saves/v3.json"});
  ASSERT_EQ(up.code, 0) << up.err;
  EXPECT_EQ(Json::parse(up.out)["version"], 9);
  EXPECT_EQ(cli({"upgrade", fixtures + "corpus/not-json.json"}).code, 1);
  EXPECT_EQ(cli({"check"}).code, 2);
  EXPECT_EQ(cli({"check", "/nonexistent.json"}).code, 2);
}

}  // namespace
}  // namespace qiongli
