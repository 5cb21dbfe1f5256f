// The command-line tool, called as a script would.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/cli_support.h"
#include "core/state.h"
#include "game/install.h"
#include "tests/poisoned_saves.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qiongli {
namespace {

using clitest::cli;
using clitest::CliRun;

// Without options the tool must print the same text as an odyssey journey with this seed in
// explore mode, plus a final newline. Comparing whole texts catches a change in any default.
TEST(Cli, NewDefaultsToTheFormsChoices) {
  installGame();
  CliRun r = cli({"new"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, serializeState(newOdysseyJourney(20261022, "explore")) + "\n");
}

// The classic campaign corresponds to newJourney, where the default one corresponds to
// newOdysseyJourney.
TEST(Cli, NewWithChoices) {
  installGame();
  CliRun r = cli({"new", "--seed", "42", "--mode", "survival", "--campaign", "classic"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, serializeState(newJourney(42, "survival")) + "\n");
  // The largest seed accepted is 2^32 - 1; the next number is among the bad arguments below.
  EXPECT_EQ(cli({"new", "--seed", "4294967295"}).code, 0);
}

TEST(Cli, BadArgumentsExitTwo) {
  // Besides unknown words and missing values, the seed must be a whole number from 1 to 4294967295
  // with nothing after it, and an option may not be given twice.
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
  // The journey starts at x 1260 and a second of walking covers 195 steps. The clock starts at 28,
  // so it shows 29.
  EXPECT_NEAR(s.player.x, 1260 + 195, 1e-6);
  EXPECT_NEAR(s.time, 29, 1e-9);
  EXPECT_EQ(s.player.direction, "right");
}

TEST(Cli, SimWalkToFollowsARoute) {
  installGame();
  CliRun r = cli({"sim", "--seconds", "3", "--walk-to", "1500,1700"});
  ASSERT_EQ(r.code, 0) << r.err;
  GameState s = parseSave(r.out);
  // The walk may end a few steps short of the target, hence the tolerance of 7.
  EXPECT_NEAR(s.player.x, 1500, 7);
  EXPECT_NEAR(s.player.y, 1700, 7);
}

// --do runs before the first step: an attunement started there is played
// out; a refused one still plays on, but the status tells the script.
TEST(Cli, SimRunsItsActionsFirst) {
  installGame();
  // The state meets what the tide trial asks before it can start. Level 3 is also low enough for
  // the vein trial, which wants level 6, to be refused.
  GameState ready = newOdysseyJourney(20261022);
  ready.level = 3;
  ready.chapterCompleted = true;
  ready.tech.push_back("attunement");
  ready.resonance = 20;
  ready.player.x = 645;
  ready.player.y = 1472;
  const std::string file = ::testing::TempDir() + "sim-do.json";
  {
    // The inner block closes the stream, so the file is complete before the tool loads it.
    std::ofstream f(file);
    f << serializeState(ready);
  }
  // The first two cases differ only in time: the tide trial starts in both, but is complete after
  // 9 seconds and not after 7. In the last, the second dash meets the cooldown of the first, and
  // one refusal among the actions is enough for exit code 1.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string completed, stderrHas;  // completed: the trial is done
  } cases[] = {
      {{"--do", "trial tide listen", "--seconds", "9"}, 0, "tide", "{\"ok\":true}"},
      {{"--do", "trial tide listen", "--seconds", "7"}, 0, "", "{\"ok\":true}"},
      {{"--do", "trial vein patience", "--seconds", "1"}, 1, "", "需要6级文明"},
      {{"--do", "dash 1 0", "--do", "dash 1 0", "--seconds", "1"}, 1, "", "闪步冷却 5 秒"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"sim", "--load", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = cli(args);
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    // An empty completed means the trial must not be listed, so the search has to fail for those
    // cases.
    EXPECT_EQ(r.out.find("\"completed\":[\"tide\"]") != std::string::npos, !c.completed.empty());
  }
}

TEST(Cli, SimBadArgumentsExitTwo) {
  // --seconds is required and may not be negative. --move takes two numbers, and 5 is out of
  // range. --move excludes --walk-to, and --load excludes --seed, since a loaded save already has
  // its own world.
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

// The verdict of check goes to stdout whether the save passes or not, and the exit code tells the
// two apart. upgrade prints the save at the current version instead, so a v3 file comes out as
// version 9.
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

namespace qiongli {
namespace {

// Files as a script may hand them over. A save that is refused exits 1 in
// every command, with its reason and without the usage text; a file that
// cannot be read at all exits 2.
TEST(Cli, EveryCommandRefusesTheSameFiles) {
  installGame();
  // The process id keeps runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qiongli-cli-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Writes the text and returns its path. The stream is a temporary, so the file is closed before
  // the path is used.
  auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  const std::string save = cli({"new"}).out;
  struct Case {
    std::string path;
    const char* reason;
  };
  // The cases are a byte order mark before a good save, a NUL and more text after one, nesting of
  // 90,000 levels, a field of the wrong type, and a device that never ends, which must be refused
  // for its size without being read to an end. The NUL is added as a std::string because a literal
  // would be cut there.
  const Case cases[] = {
      {file("bom.json", "\xEF\xBB\xBF" + save), "不是有效JSON"},
      {file("nul.json", save + std::string(1, '\0') + "{}"), "不是有效JSON"},
      {file("deep.json", poisoned::nested(90'000)), "存档层级过深"},
      {file("type.json", poisoned::texts().front().text), "资源地图数据无效"},
      {"/dev/zero", "存档大小无效"},
  };
  for (const Case& c : cases) {
    CliRun check = cli({"check", c.path});
    EXPECT_EQ(check.code, 1) << c.path;
    EXPECT_EQ(check.out, std::string(c.reason) + "\n") << c.path;
    // These commands print saves on stdout, so a refusal leaves it empty and puts the reason on
    // stderr, unlike check.
    const std::vector<std::vector<std::string>> commands = {
        {"upgrade", c.path}, {"do", "--load", c.path, "use", "berry"}, {"sim", "--load", c.path, "--seconds", "1"}};
    for (const auto& args : commands) {
      CliRun r = cli(args);
      EXPECT_EQ(r.code, 1) << ::testing::PrintToString(args);
      EXPECT_TRUE(r.out.empty());
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
    }
  }
  // A folder exists but cannot be read as a file, so it counts as unreadable and not as a refused
  // save.
  CliRun folder = cli({"check", dir.string()});
  EXPECT_EQ(folder.code, 2);
  EXPECT_NE(folder.err.find("is a directory"), std::string::npos) << folder.err;
  EXPECT_EQ(folder.err.find("usage:"), std::string::npos);
  // The same text without a mark or a tail passes, so the refusals above come from what was added.
  EXPECT_EQ(cli({"check", file("ok.json", save)}).out, "ok\n");
  std::filesystem::remove_all(dir);
}

TEST(Cli, HelpListsEveryCommand) {
  CliRun r = cli({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* form : {"qiongli-cli new", "qiongli-cli do --load FILE ACTION", "qiongli-cli do --list",
                           "qiongli-cli sim", "qiongli-cli check FILE", "qiongli-cli upgrade FILE"})
    EXPECT_NE(r.out.find(form), std::string::npos) << form;
}

// Output that cannot be written is no success: a script would take a cut
// save for a whole one.
TEST(Cli, AnOutputThatCannotBeWrittenFails) {
  // The buffer has no room of its own, so the first character written reaches overflow, whose eof
  // marks the stream as failed.
  struct Refusing : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
  } refusing;
  std::ostream out(&refusing);
  std::ostringstream err;
  EXPECT_EQ(cli::run({"new"}, out, err), 3);
  EXPECT_NE(err.str().find("could not be written"), std::string::npos);
  // And the tool itself on a full device.
  const std::string command = std::string(QIONGLI_BIN_DIR) + "/qiongli-cli new > /dev/full 2>/dev/null";
  // std::system returns a wait status, which holds the exit code only if the shell ended normally.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
}  // namespace qiongli
