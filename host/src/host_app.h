#pragma once
// Start-up shared by the shipped host and the test host: options, the
// asset service, the data folder check, the save commands on a small pool of
// worker threads, readiness and the start-up failure report.
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "asset_store.h"
#include "commands.h"
#include "data_folder.h"
#include "platform.h"
#include "worker_pool.h"

namespace qiongli::host {

inline constexpr const char* kPackageName = "qiongli-desktop";
inline constexpr const char* kPackageVersion = "3.4.0";

struct HostOptions {
  bool exitWhenReady = false;
  int timeoutSeconds = 0;
  std::filesystem::path dataDir;  // empty: the per-user default
  bool developerTools = false;
  bool consoleToStdout = false;
  Drawing drawing = Drawing::automatic;
  std::string startUrl;  // empty: the store's start page
  std::string testScript;  // test hosts only; parseOptions never sets it
  // Free space the data folder must offer; test hosts only (a full disk
  // without filling one), parseOptions never sets it.
  std::uintmax_t storeRoom = kStoreRoomBytes;
};

struct ParsedOptions {
  HostOptions options;
  bool help = false;
  bool version = false;
  std::string error;                // set when an option was not understood
  std::vector<std::string> unused;  // left for the caller (the test host's own options)
};

// Understands the options listed by printHelp; anything else goes to unused.
ParsedOptions parseOptions(const std::vector<std::string>& args);
void printHelp(std::ostream& out, const char* program);

// $XDG_DATA_HOME/qiongli-desktop (or ~/.local/share/...); %LOCALAPPDATA% on Windows.
std::filesystem::path defaultDataDir();
std::filesystem::path defaultCacheDir();

class HostApp {
 public:
  // dialogs: the backend's own unless a test passes fakes.
  HostApp(AssetStore store, std::unique_ptr<Backend> backend, std::shared_ptr<FileDialogs> dialogs = nullptr);

  CommandRouter& router() { return *router_; }
  Backend& backend() { return *backend_; }
  const AssetStore& store() const { return store_; }

  // Opens the window and runs until it closes. Returns the exit status;
  // a window that cannot be opened reports "穹砾启动失败" on stderr.
  int run(const HostOptions& options);

 private:
  AssetStore store_;
  std::unique_ptr<Backend> backend_;
  std::shared_ptr<CommandRouter> router_;
  WorkerPool workers_{kCommandWorkers};
  std::chrono::steady_clock::time_point started_;
  bool ready_ = false;
};

// The whole of main() for a host built on `store` and `backend`.
int runHost(int argc, char** argv, AssetTable table, std::unique_ptr<Backend> backend);

}  // namespace qiongli::host
