// The real window under X (run through xvfb-run): each test starts a test
// host (fixture page, or the shipped page played by game_driver.js) or
// qiongli-desktop as a child process with its own data folder and reads what
// the page reported.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "policy.h"
#include "test_support.h"
#include "worker_pool.h"

namespace qiongli::host {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

struct ChildRun {
  int status = -1;
  bool timedOut = false;
  std::string out, err;

  std::vector<std::string> page() const {  // lines the page sent through "test_log"
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("page: ", 0) == 0) lines.push_back(line.substr(6));
    return lines;
  }
  bool saw(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }
};

std::string pageLines(const ChildRun& r) { return "stdout:\n" + r.out + "\nstderr:\n" + r.err; }

// Every child gets a deadline; on expiry its whole process group goes.
ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
             bool withoutDisplay = false, int timeoutSeconds = 60) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (withoutDisplay) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ChildRun run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class Window : public ::testing::Test {
 protected:
  TempDir home;
  fs::path data = home / "data";

  std::vector<std::pair<std::string, std::string>> env() const {
    return {{"XDG_DATA_HOME", (home / "xdg-data").string()},
            {"XDG_CACHE_HOME", (home / "xdg-cache").string()},
            {"XDG_CONFIG_HOME", (home / "xdg-config").string()},
            {"GSETTINGS_BACKEND", "memory"},
            {"NO_AT_BRIDGE", "1"}};
  }

  // The test host on a fixture page; the page closes the window itself
  // unless the test says otherwise.
  ChildRun testHost(const std::string& query, std::vector<std::string> extra = {}, int timeoutSeconds = 60) {
    std::vector<std::string> args{QIONGLI_TESTAPP, "--data-dir", data.string(), "--timeout", "45"};
    if (!query.empty()) args.insert(args.end(), {"--start-path", "/index.html?" + query});
    args.insert(args.end(), extra.begin(), extra.end());
    return runChild(args, env(), false, timeoutSeconds);
  }

  // The shipped page played by game_driver.js; `steps` ends with "close".
  ChildRun gameHost(const std::string& steps, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{QIONGLI_GAMEAPP, "--data-dir", data.string(), "--timeout", "90",
                                  "--script", QIONGLI_GAME_DRIVER, "--steps", steps};
    args.insert(args.end(), extra.begin(), extra.end());
    return runChild(args, env(), false, 120);
  }
};

// Every "save x=N" the driver reported, in order.
std::vector<std::string> savedXs(const ChildRun& r) {
  std::vector<std::string> xs;
  for (const std::string& line : r.page())
    if (line.rfind("save x=", 0) == 0) xs.push_back(line.substr(7));
  return xs;
}

double number(const std::string& x) { return x == "none" ? 0 : std::stod(x); }

// A new journey starts at x = 1260; a second of walking east takes the player
// far past this (a lost walk leaves it at 1260). The journeys below use map
// seed 7, so the ground east of the start is the same every run.
constexpr double kWalkedEastOf = 1260 + 100;

void expectReadyLine(const ChildRun& r, const char* what) {
  std::smatch m;
  std::regex line(R"(qiongli:ready ready_ms=(\d+) host_rss_kb=(\d+) helpers_rss_kb=(\d+))");
  ASSERT_TRUE(std::regex_search(r.out, m, line)) << pageLines(r);
  std::cout << "[ figures  ] " << what << ": ready after " << m[1] << " ms, host " << std::stol(m[2]) / 1024
            << " MiB resident, web helpers " << std::stol(m[3]) / 1024 << " MiB" << std::endl;
  ::testing::Test::RecordProperty(std::string(what) + "_ready_ms", m[1].str());
  ::testing::Test::RecordProperty(std::string(what) + "_host_rss_kb", m[2].str());
}

TEST_F(Window, FixturePageBecomesReady) {
  ChildRun r = runChild({QIONGLI_TESTAPP, "--data-dir", data.string(), "--exit-when-ready", "--timeout", "45"}, env());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << pageLines(r);
  expectReadyLine(r, "fixture");
}

TEST_F(Window, ShippedPageBecomesReady) {
  ChildRun r = runChild({QIONGLI_DESKTOP, "--data-dir", data.string(), "--exit-when-ready", "--timeout", "90"}, env(),
                   false, 120);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << pageLines(r);
  expectReadyLine(r, "shipped");
}

TEST_F(Window, TitleSizeAndMinimumSize) {
  ChildRun r = testHost("window&closeAfter=1500");
  EXPECT_EQ(r.status, 0) << pageLines(r);
  EXPECT_TRUE(r.saw("window title=穹砾 · 营地助手 size=1280x820")) << pageLines(r);
  EXPECT_TRUE(r.saw("window shrunk=720x540")) << pageLines(r);
}

TEST_F(Window, AJourneySavedJustBeforeClosingIsThereNextRun) {
  // The page saves at once and again while unloading, as the game does; the
  // window is closed one second after the first save.
  ChildRun first = testHost("set=qiongli.survival.v9=" + encode("{\"day\":4}") +
                       "&onhide=qiongli.survival.v9.backup=" + encode("{\"day\":3}") + "&closeAfter=1000");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  ASSERT_TRUE(first.saw("page: set qiongli.survival.v9")) << pageLines(first);

  ChildRun second = testHost("get=qiongli.survival.v9&closeAfter=0");
  EXPECT_TRUE(second.saw("page: get qiongli.survival.v9={\"day\":4}")) << pageLines(second);
  ChildRun third = testHost("get=qiongli.survival.v9.backup&closeAfter=0");
  EXPECT_TRUE(third.saw("page: get qiongli.survival.v9.backup={\"day\":3}")) << pageLines(third);
}

TEST_F(Window, AJourneyClosedRightAwayIsStillThereAndStaysInItsDataFolder) {
  ChildRun first = testHost("set=qiongli.survival.v9=first-run&onhide=qiongli.ui.quest=hidden&closeAfter=0");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  EXPECT_TRUE(fs::exists(data / "localstorage")) << "web data must live in the --data-dir folder";
  ChildRun second = testHost("get=qiongli.survival.v9&closeAfter=0");
  EXPECT_TRUE(second.saw("page: get qiongli.survival.v9=first-run")) << pageLines(second);
  ChildRun third = testHost("get=qiongli.ui.quest&closeAfter=0");
  EXPECT_TRUE(third.saw("page: get qiongli.ui.quest=hidden")) << pageLines(third);

  // Another data folder is another player: nothing there.
  data = home / "other";
  ChildRun elsewhere = testHost("get=qiongli.survival.v9&closeAfter=0");
  EXPECT_TRUE(elsewhere.saw("page: get qiongli.survival.v9=<null>")) << pageLines(elsewhere);
}

TEST_F(Window, AGameJourneyIsThereAfterTheWindowIsClosedAndStartedAgain) {
  ChildRun first = gameHost("welcome;seed 7;key Enter;wait 300;hold KeyD 1000;key Escape;save;close");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  EXPECT_TRUE(first.saw("page: welcome 开始旅程 →")) << pageLines(first);
  std::vector<std::string> walked = savedXs(first);
  ASSERT_EQ(walked.size(), 1u) << pageLines(first);
  ASSERT_GT(number(walked[0]), kWalkedEastOf) << pageLines(first);

  // Same data folder: the card offers to go on, and going on puts the player
  // where the last run left it, not at a new journey's start.
  ChildRun second = gameHost("welcome;save;key Enter;wait 300;key Escape;save;close");
  ASSERT_EQ(second.status, 0) << pageLines(second);
  EXPECT_TRUE(second.saw("page: welcome 继续旅程 →")) << pageLines(second);
  std::vector<std::string> resumed = savedXs(second);
  ASSERT_EQ(resumed.size(), 2u) << pageLines(second);
  EXPECT_NEAR(number(resumed[0]), number(walked[0]), 1.0) << pageLines(second);
  EXPECT_NEAR(number(resumed[1]), number(walked[0]), 1.0) << pageLines(second);
}

TEST_F(Window, AGameSaveOneSecondBeforeClosingIsFoundNextRun) {
  // The journey's first save (at the start) is long on disk; the walked one
  // comes from the menu, and nothing is written after it, not even while the
  // page unloads. Only that save reaching the disk within the second puts
  // the player east next run.
  ChildRun first =
      gameHost("welcome;seed 7;key Enter;wait 300;hold KeyD 1000;key Escape;save;hold-saves;wait 1000;close");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  std::vector<std::string> saved = savedXs(first);
  ASSERT_EQ(saved.size(), 1u) << pageLines(first);
  ASSERT_GT(number(saved[0]), kWalkedEastOf) << pageLines(first);

  ChildRun second = gameHost("welcome;save;close");
  ASSERT_EQ(second.status, 0) << pageLines(second);
  EXPECT_TRUE(second.saw("page: welcome 继续旅程 →")) << pageLines(second);
  EXPECT_EQ(savedXs(second), saved) << pageLines(second);
}

TEST_F(Window, ClosingTheGameWindowKeepsWhatWasPlayedAfterTheLastSave) {
  // After the menu's save the player walks on while nothing is written; only
  // the saves the page makes as the window closes can carry that walk.
  ChildRun first = gameHost(
      "welcome;seed 7;key Enter;wait 300;hold KeyD 1000;key Escape;save;"
      "key Escape;hold-saves;hold KeyD 1000;save;release-saves;close");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  std::vector<std::string> saved = savedXs(first);
  ASSERT_EQ(saved.size(), 2u) << pageLines(first);
  ASSERT_EQ(saved[1], saved[0]) << "the second walk must not be stored before closing\n" << pageLines(first);

  ChildRun second = gameHost("welcome;save;close");
  ASSERT_EQ(second.status, 0) << pageLines(second);
  std::vector<std::string> after = savedXs(second);
  ASSERT_EQ(after.size(), 1u) << pageLines(second);
  EXPECT_GT(number(after[0]), number(saved[0]) + 100) << pageLines(second);
}

TEST_F(Window, ADataFolderThatCannotHoldTheStoreIsToldToThePlayer) {
  writeFile(home / "a-file", "not a folder");
  struct Case {
    const char* what;
    fs::path folder;
  } cases[] = {
      {"a file in its place", home / "a-file"},
      {"a path that cannot be made", home / "a-file" / "data"},
  };
  for (const auto& c : cases) {
    data = c.folder;
    ChildRun r = gameHost("welcome;notice;close");
    EXPECT_EQ(r.status, 0) << c.what << "\n" << pageLines(r);
    EXPECT_TRUE(r.saw("page: notice 浏览器禁止本地存档，请定期导出备份。")) << c.what << "\n" << pageLines(r);
  }
}

TEST_F(Window, OnADiskWithoutRoomTheJourneyLoadsAndThePlayerIsToldItIsNotSaved) {
  ChildRun first = gameHost("welcome;seed 7;key Enter;wait 300;hold KeyD 1000;key Escape;save;close");
  ASSERT_EQ(first.status, 0) << pageLines(first);
  std::vector<std::string> saved = savedXs(first);
  ASSERT_EQ(saved.size(), 1u) << pageLines(first);

  // The same folder, now short of room: the journey is there to go on with
  // (and to export), walking on is not stored, and the player hears so.
  ChildRun full = gameHost("welcome;key Enter;wait 300;hold KeyD 1000;key Escape;toast 自动存档不可用，请从菜单导出备份。;save;close",
                           {"--store-room", "1000000000000000000"});
  ASSERT_EQ(full.status, 0) << pageLines(full);
  EXPECT_TRUE(full.saw("page: welcome 继续旅程 →")) << pageLines(full);
  EXPECT_TRUE(full.saw("page: toast 自动存档不可用，请从菜单导出备份。")) << pageLines(full);
  EXPECT_EQ(savedXs(full), saved) << pageLines(full);
}

TEST_F(Window, ASaveOfAlmostTwoMillionCharactersImportsThroughTheHost) {
#ifndef QIONGLI_CLI
  GTEST_SKIP() << "needs qiongli-cli to write the save";
#else
  // A journey walked east, written in ASCII (escaped characters) and padded
  // with JSON whitespace to 1,999,999 characters, as many as bytes: a valid
  // save just under both the game's and the host's limit.
  ChildRun sim = runChild({QIONGLI_CLI, "sim", "--seed", "9", "--seconds", "2", "--move", "1,0"}, env(), true, 60);
  ASSERT_EQ(sim.status, 0) << pageLines(sim);
  nlohmann::ordered_json journey = nlohmann::ordered_json::parse(sim.out);
  double x = journey["player"]["x"].get<double>();
  std::string save = journey.dump(-1, ' ', /*ensure_ascii=*/true);
  save.insert(save.size() - 1, std::string(1'999'999 - save.size(), ' '));
  ASSERT_EQ(save.size(), 1'999'999u);
  fs::path file = home / "big.json";
  writeFile(file, save);

  ChildRun r = gameHost("welcome;seed 7;key Enter;wait 300;key Escape;do import;toast 存档已导入。;save;close",
                        {"--open-from", file.string()});
  ASSERT_EQ(r.status, 0) << pageLines(r);
  EXPECT_TRUE(r.saw("page: toast 存档已导入。")) << pageLines(r);
  std::vector<std::string> xs = savedXs(r);
  ASSERT_EQ(xs.size(), 1u) << pageLines(r);
  EXPECT_NEAR(number(xs[0]), x, 0.01) << pageLines(r);
#endif
}

TEST_F(Window, TheBridgeAnswersEveryMalformedRequestAndRunsNothing) {
  fs::path file = home / "s.json";
  ChildRun r = testHost("bridge=hostile&closeAfter=300", {"--save-to", file.string()}, 120);
  ASSERT_EQ(r.status, 0) << pageLines(r);
  std::string bad = messages::kBadRequest, unknown = messages::kUnknownCommand, large = messages::kTooLarge;
  for (const std::string& line : {
           "nul-name error " + unknown,
           "surrogate-name error " + bad,
           "object-name error " + bad,
           "huge-args error " + large,
           "posted-object error " + bad,
           "posted-object-name error " + bad,
           "posted-nul-name error " + unknown,
           "posted-surrogate-name error " + bad,
           "posted-deep error " + bad,
           "posted-huge error " + large,
           "posted-number error " + bad,
       })
    EXPECT_TRUE(r.saw("page: hostile " + line)) << line << "\n" << pageLines(r);
  // Refused in the page (JSON.stringify gives up), or by the host: either
  // way an error, never silence.
  EXPECT_NE(r.out.find("page: hostile deep-args error "), std::string::npos) << pageLines(r);
  // A lone surrogate sent raw may arrive cut or replaced; it never names
  // export_save.
  EXPECT_NE(r.out.find("page: hostile posted-raw-surrogate error "), std::string::npos) << pageLines(r);
  EXPECT_EQ(r.out.find("dialog save"), std::string::npos) << pageLines(r);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Window, TwoThousandExportsAtOnceAreAllAnsweredByAFewWorkers) {
  fs::path file = home / "s.json";
  ChildRun r = testHost("bridge=flood&count=2000&closeAfter=300", {"--save-to", file.string(), "--dialog-delay-ms", "5"},
                        120);
  ASSERT_EQ(r.status, 0) << pageLines(r);
  EXPECT_TRUE(r.saw("page: flood answered=2000 written=2000")) << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(dialogs peak=(\d+))"))) << r.err;
  EXPECT_GE(std::stoi(m[1]), 1);
  EXPECT_LE(std::stoi(m[1]), static_cast<int>(kCommandWorkers));
  EXPECT_EQ(readFile(file), "{}");
}

TEST_F(Window, UntilThePagePaintsTheWindowShowsThePagesColourNotWhite) {
  // A page without any style never paints: the window shows what it shows
  // before a page has painted, for as long as it is open.
  ChildRun r = testHost("", {"--start-path", "/bare.html?pixels=1500&closeAfter=300"});
  ASSERT_EQ(r.status, 0) << pageLines(r);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("pixels( #000000)?(( #[0-9a-f]{6})*)\n"))) << pageLines(r);
  // A leading black is the bare X window before its first draw (no
  // compositor under Xvfb); everything drawn after it must be the page's colour.
  EXPECT_EQ(m[2].str(), " #20362f") << pageLines(r);
}

TEST_F(Window, ServedFilesPolicyAndFallback) {
  ChildRun r = testHost("probe=1&closeAfter=2500");
  ASSERT_EQ(r.status, 0) << pageLines(r);
  for (const std::string& line : {
           std::string("probe fallback=true type=text/html; charset=utf-8"),
           std::string("probe wasm-type=application/wasm"),
           std::string("probe svg-type=image/svg+xml"),
           std::string("probe license-type=text/plain; charset=utf-8"),
           "probe csp=" + std::string(kPagePolicy),
           "probe privacy-csp=" + std::string(kPrivacyPolicy),
           std::string("probe streaming=42"),
           std::string("probe inline-script=false"),
           std::string("probe network=blocked"),
           std::string("probe origin=qiongli://localhost secure=true"),
           std::string("probe gamepads=true"),
       })
    EXPECT_TRUE(r.saw("page: " + line)) << line << "\n" << pageLines(r);
}

TEST_F(Window, ExportAndImportThroughTheBridge) {
  fs::path file = home / "穹砾-生存存档.json";
  std::string save = "{\"version\":9,\"name\":\"营地\"}";
  ChildRun r = testHost("bridge=roundtrip&contents=" + encode(save) + "&closeAfter=300",
                   {"--save-to", file.string(), "--open-from", file.string()});
  ASSERT_EQ(r.status, 0) << pageLines(r);
  EXPECT_TRUE(r.saw("dialog save name=穹砾-生存存档.json filter=穹砾存档")) << pageLines(r);
  EXPECT_TRUE(r.saw("page: export result true")) << pageLines(r);
  EXPECT_TRUE(r.saw("page: import result \"{\\\"version\\\":9,\\\"name\\\":\\\"营地\\\"}\"")) << pageLines(r);
  EXPECT_EQ(readFile(file), save);
}

TEST_F(Window, FailuresRejectWithAnErrorCarryingTheMessage) {
  fs::path file = home / "s.json";
  struct Case {
    std::string query;
    std::vector<std::string> extra;
    std::string expected;
  } cases[] = {
      {"bridge=export&contents=" + encode("[]"), {"--save-to", file.string()}, "page: export error true 存档必须为对象"},
      {"bridge=export&contents=", {"--save-to", file.string()}, "page: export error true 不是有效JSON"},
      {"bridge=bad-args", {"--save-to", file.string()}, "page: bad-args error true export_save 需要文本参数 contents"},
      {"bridge=unknown", {}, "page: unknown error true 未知命令：no_such_command"},
      {"bridge=import", {"--open-from", (home / "missing.json").string()},
       "page: import error true " + std::string(std::strerror(ENOENT))},
      {"bridge=frozen", {}, "page: frozen same=true sealed=true"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> extra = c.extra;
    ChildRun r = testHost(c.query + "&closeAfter=300", extra);
    EXPECT_TRUE(r.saw(c.expected)) << c.query << "\n" << pageLines(r);
    if (c.query.rfind("bridge=export", 0) == 0) {
      EXPECT_FALSE(r.saw("dialog save name=穹砾-生存存档.json filter=穹砾存档")) << "refused before the dialog";
    }
  }
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Window, CancelledDialogsAreNotFailures) {
  ChildRun r = testHost("bridge=roundtrip&contents=" + encode("{}") + "&closeAfter=300", {"--cancel-dialogs"});
  EXPECT_TRUE(r.saw("page: export result false")) << pageLines(r);
  EXPECT_TRUE(r.saw("page: import result null")) << pageLines(r);
}

TEST_F(Window, APageOfAnotherOriginIsRefused) {
  fs::path file = home / "s.json";
  ChildRun r = runChild({QIONGLI_TESTAPP, "--data-dir", data.string(), "--timeout", "45", "--save-to", file.string(),
                    "--start-url", "qiongli://elsewhere/index.html?bridge=export&contents=%7B%7D&closeAfter=300"},
                   env());
  EXPECT_TRUE(r.saw("page: export error true 仅本地游戏窗口可使用存档功能")) << pageLines(r);
  EXPECT_FALSE(r.saw("dialog save name=穹砾-生存存档.json filter=穹砾存档"));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Window, TheWindowKeepsDrawingWhileADialogIsOpen) {
  fs::path file = home / "s.json";
  ChildRun r = testHost("bridge=responsive&contents=" + encode("{}") + "&closeAfter=300",
                   {"--save-to", file.string(), "--dialog-delay-ms", "1500"});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(page: frames (\d+))"))) << pageLines(r);
  // About 90 frames in 1.5 s at 60 Hz; a blocked window draws none, and a
  // loaded CI machine still draws far more than ten.
  EXPECT_GT(std::stoi(m[1]), 10) << pageLines(r);
}

TEST_F(Window, RealFileChoosersShowNameAndFilterAndDoNotBlock) {
  fs::path file = home / "chosen.json";
  ChildRun r = testHost("bridge=roundtrip&contents=" + encode("{\"day\":9}") + "&closeAfter=300",
                   {"--real-dialogs", file.string()});
  EXPECT_TRUE(r.saw("real-dialog save title=导出存档 name=穹砾-生存存档.json filter=穹砾存档 modal=no parent=main"))
      << pageLines(r);
  EXPECT_TRUE(r.saw("real-dialog open title=导入存档 name= filter=穹砾存档 modal=no parent=main")) << pageLines(r);
  EXPECT_TRUE(r.saw("page: export result true")) << pageLines(r);
  EXPECT_TRUE(r.saw("page: import result \"{\\\"day\\\":9}\"")) << pageLines(r);
  EXPECT_EQ(readFile(file), "{\"day\":9}");

  ChildRun cancelled = testHost("bridge=roundtrip&contents=" + encode("{}") + "&closeAfter=300", {"--real-dialogs", "cancel"});
  EXPECT_TRUE(cancelled.saw("page: export result false")) << pageLines(cancelled);
  EXPECT_TRUE(cancelled.saw("page: import result null")) << pageLines(cancelled);
}

TEST_F(Window, WithoutADisplayStartUpFailsAndTouchesNothing) {
  ChildRun r = runChild({QIONGLI_DESKTOP, "--data-dir", data.string()}, env(), /*withoutDisplay=*/true, 30);
  ASSERT_FALSE(r.timedOut);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err.rfind("穹砾启动失败：", 0), 0u) << pageLines(r);
  EXPECT_GT(r.err.size(), std::string("穹砾启动失败：\n").size()) << "the reason must follow";
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(home / "xdg-data"));
}

TEST_F(Window, HelpAndVersion) {
  ChildRun help = runChild({QIONGLI_DESKTOP, "--help"}, env(), true, 30);
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--exit-when-ready", "--timeout", "--data-dir", "--drawing"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  ChildRun version = runChild({QIONGLI_DESKTOP, "--version"}, env(), true, 30);
  EXPECT_EQ(version.out, "qiongli-desktop 3.4.0\n");
  // Among the refused: the game test host's way in for a script.
  for (const char* option : {"--no-such-option", "--script", "--steps", "--drawing"}) {
    ChildRun bad = runChild({QIONGLI_DESKTOP, option, QIONGLI_GAME_DRIVER}, env(), true, 30);
    EXPECT_EQ(bad.status, 2) << option << "\n" << pageLines(bad);
  }
}

}  // namespace
}  // namespace qiongli::host
