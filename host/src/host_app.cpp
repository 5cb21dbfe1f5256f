/*
 * Turns the command line into a running window and supplies the behaviour the backend calls back
 * into. runHost parses the options, settles errors, help and version itself, and otherwise builds
 * a HostApp and runs it. HostApp::run fills a BackendSetup with callbacks for serving assets,
 * answering commands, checking the data folder and noting readiness, then opens the backend, arms
 * the optional timeout and enters the loop. The callbacks point back into the HostApp, so it has
 * to outlive the backend's use of them.
 */
#include "host_app.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include "origin.h"
#include "policy.h"
#include "process_stats.h"

namespace qiongli::host {

namespace {

// An empty variable counts as unset; both give an empty path.
std::filesystem::path fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

std::filesystem::path userDir(const char* xdgVar, const char* homeRelative) {
#ifdef _WIN32
  (void)xdgVar;
  (void)homeRelative;
  auto base = fromEnv("LOCALAPPDATA");
#else
  auto base = fromEnv(xdgVar);
  // With XDG_DATA_HOME unset and HOME=/home/u, the data folder is /home/u/.local/share followed by
  // kPackageName. If HOME is unset too, the result is a relative path.
  if (base.empty()) base = fromEnv("HOME") / homeRelative;
#endif
  return base / kPackageName;
}

}  // namespace

std::filesystem::path defaultDataDir() { return userDir("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path defaultCacheDir() { return userDir("XDG_CACHE_HOME", ".cache"); }

void printHelp(std::ostream& out, const char* program) {
  out << "用法: " << program << " [选项]\n"
      << "打开「穹砾 · 营地助手」窗口，游戏页面全部来自程序内的资源表。\n\n"
      << "  --data-dir DIR      网页数据（本地存档）所在目录，默认 " << defaultDataDir().string() << "\n"
      << "  --exit-when-ready   页面发出 qiongli:ready 后打印启动耗时与常驻内存并退出：\n"
      << "                      \"qiongli:ready ready_ms=N host_rss_kb=N helpers_rss_kb=N\"\n"
      << "  --timeout SECONDS   到时关闭窗口；页面那时仍未就绪则以状态 3 退出\n"
      << "  --drawing MODE      页面的绘制方式：auto（默认；只有软件 OpenGL 时用 CPU 绘制）、gpu、software\n"
      << "  --devtools          允许在页面上右键打开网页检查器\n"
      << "  --console           把页面的 console 输出写到标准输出\n"
      << "  --version           打印版本\n"
      << "  --help              打印本说明\n\n"
      << "退出状态: 0 正常关闭；1 启动失败（标准错误以「穹砾启动失败」开头）；2 选项有误；3 超时未就绪\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing the loop's own index, whatever it looks like:
    // "--data-dir --help" names a folder called "--help". At the end of the list it sets the error
    // and returns an empty text, so callers test parsed.error before reporting a problem of their
    // own.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= args.size()) {
        parsed.error = std::string(name) + " 需要一个值";
        return {};
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--version") {
      parsed.version = true;
    } else if (a == "--exit-when-ready") {
      parsed.options.exitWhenReady = true;
    } else if (a == "--devtools") {
      parsed.options.developerTools = true;
    } else if (a == "--console") {
      parsed.options.consoleToStdout = true;
    } else if (a == "--drawing") {
      std::string v = value("--drawing");
      if (v == "auto") parsed.options.drawing = Drawing::automatic;
      else if (v == "gpu") parsed.options.drawing = Drawing::gpu;
      else if (v == "software") parsed.options.drawing = Drawing::software;
      else if (parsed.error.empty()) parsed.error = "--drawing 只能是 auto、gpu 或 software";
    } else if (a == "--data-dir") {
      parsed.options.dataDir = value("--data-dir");
    } else if (a == "--timeout") {
      std::string v = value("--timeout");
      char* end = nullptr;
      long seconds = std::strtol(v.c_str(), &end, 10);
      // The whole text must be a number: "90" passes, while "90s" stops strtol at the "s" and is
      // refused, as are "0" and "86401". An error already set by value() is kept, being the more
      // exact one.
      if (parsed.error.empty() && (v.empty() || *end != '\0' || seconds <= 0 || seconds > 86400))
        parsed.error = "--timeout 需要 1 到 86400 之间的秒数";
      parsed.options.timeoutSeconds = static_cast<int>(seconds);
    } else {
      // Collected rather than refused here, so the caller decides; runHost rejects the first one.
      parsed.unused.push_back(a);
    }
    if (!parsed.error.empty()) break;
  }
  return parsed;
}

HostApp::HostApp(AssetStore store, std::unique_ptr<Backend> backend, std::shared_ptr<FileDialogs> dialogs)
    : store_(store), backend_(std::move(backend)), router_(std::make_shared<CommandRouter>()) {
  // The backend owns its dialogs and outlives every command it serves.
  if (!dialogs) dialogs = std::shared_ptr<FileDialogs>(&backend_->dialogs(), [](FileDialogs*) {});
  addSaveCommands(*router_, std::move(dialogs));
}

int HostApp::run(const HostOptions& options) {
  // Taken before anything else, so ready_ms covers opening the window as well as loading the page.
  started_ = std::chrono::steady_clock::now();
  BackendSetup setup;
  setup.startUrl = options.startUrl.empty() ? storeUrl(kStartPath) : options.startUrl;
  setup.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  // A chosen data folder keeps its cache inside itself: --data-dir /tmp/q caches in /tmp/q/cache,
  // leaving the user's default cache alone.
  setup.cacheDir = options.dataDir.empty() ? defaultCacheDir() : options.dataDir / "cache";
  setup.developerTools = options.developerTools;
  setup.consoleToStdout = options.consoleToStdout;
  setup.drawing = options.drawing;
  setup.testScript = options.testScript;

  const AssetStore* store = &store_;
  setup.serve = [store](std::string_view path) -> SchemeResponse {
    auto served = store->serve(path);
    // A store failure becomes a 500 answer with the error as plain text, so the page's request
    // still completes.
    if (!served) return {500, "text/plain; charset=utf-8", {}, served.error()};
    SchemeResponse r;
    r.contentType = served.value().contentType;
    // The policy follows the path the store reports having served, which need not be the text that
    // was requested.
    r.headers = {{"Content-Security-Policy", std::string(policyFor(served.value().path))},
                 {"X-Content-Type-Options", "nosniff"}};
    r.body = std::move(served.value().body);
    return r;
  };

  // Commands run on the pool: a dialog waits there, never on the window's
  // thread, and up to kCommandWorkers commands overlap. The request is
  // parsed there too, and every one is answered.
  setup.onCommand = [this, router = router_](BridgeCall call) {
    // The job holds its own share of the router and owns the call, so it needs nothing from this
    // object while it runs.
    workers_.submit([router, call = std::move(call)]() mutable {
      // Starts as a failure so that an exception swallowed below still leaves an answer to send;
      // otherwise the page's promise would stay pending.
      Result<Reply> answer = fail(messages::kCommandFailed);
      try {
        answer = answerBridgeMessage(*router, call.caller, call.message);
      } catch (...) {
      }
      call.reply(std::move(answer));
    });
  };

  // The backend calls this during open. Limited access is a warning, not a startup failure: the
  // returned value lets the backend choose in-memory storage and tell the page.
  setup.prepareDataDir = [dir = setup.dataDir, room = options.storeRoom] {
    DataFolderCheck check = checkDataFolder(dir, room);
    if (check.access != StoreAccess::full)
      std::cerr << "穹砾：数据目录 " << dir.string() << " 无法保存本地存档（" << check.reason
                << "），游戏会提醒导出备份" << std::endl;
    return check.access;
  };

  setup.onPageReady = [this, options] {
    // A page loaded again after its web process died announces itself again; only the first time
    // counts, so the timing line is printed once.
    if (ready_) return;
    ready_ = true;
    if (!options.exitWhenReady) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    MemoryUse mem = measureMemory();
    std::cout << "qiongli:ready ready_ms=" << ms.count() << " host_rss_kb=" << mem.hostKb
              << " helpers_rss_kb=" << mem.helpersKb << std::endl;
    backend_->close(0);
  };

  if (auto opened = backend_->open(setup); !opened) {
    std::cerr << "穹砾启动失败：" << opened.error() << std::endl;
    return 1;
  }
  if (options.timeoutSeconds > 0) {
    // The timer fires whether or not the page became ready: the window closes with 0 if it did and
    // 3 if not. When --exit-when-ready has already begun closing, GtkBackend ignores this second
    // close and keeps the first status.
    backend_->runLater(std::chrono::seconds(options.timeoutSeconds), [this, options] {
      if (!ready_) std::cerr << "穹砾：页面在 " << options.timeoutSeconds << " 秒内没有就绪" << std::endl;
      backend_->close(ready_ ? 0 : 3);
    });
  }
  return backend_->run();
}

int runHost(int argc, char** argv, AssetTable table, std::unique_ptr<Backend> backend) {
  ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  // Errors are settled before help and version, so "--help --bogus" exits with 2 and prints no
  // help.
  if (parsed.error.empty() && !parsed.unused.empty()) parsed.error = "不认识的选项 " + parsed.unused.front();
  if (!parsed.error.empty()) {
    std::cerr << argv[0] << ": " << parsed.error << "（--help 查看用法）" << std::endl;
    return 2;
  }
  if (parsed.help) {
    printHelp(std::cout, argv[0]);
    return 0;
  }
  if (parsed.version) {
    std::cout << kPackageName << " " << kPackageVersion << std::endl;
    return 0;
  }
  HostApp app(AssetStore(table), std::move(backend));
  return app.run(parsed.options);
}

}  // namespace qiongli::host
