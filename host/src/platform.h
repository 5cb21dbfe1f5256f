#pragma once
// The seam between the portable host (asset store, commands, start-up) and a
// native toolkit. The GTK/WebKitGTK backend lives in gtk/; a Windows
// backend would implement the same three classes (see ARCHITECTURE.md).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "result.h"

namespace qiongli::host {

// ---- dialogs ---------------------------------------------------------------

struct FileFilter {
  std::string name;                     // "穹砾存档"
  std::vector<std::string> extensions;  // {"json"}
};

struct SaveDialogRequest {
  std::string title;
  std::string suggestedName;
  FileFilter filter;
};

struct OpenDialogRequest {
  std::string title;
  FileFilter filter;
};

// nullopt: the player cancelled. A failure carries the platform's text.
using PickedPath = std::optional<std::filesystem::path>;

// Called on a command's worker thread and blocks only that thread; the
// backend shows the dialog on its UI thread and keeps the window live.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual Result<PickedPath> chooseSavePath(const SaveDialogRequest& request) = 0;
  virtual Result<PickedPath> chooseOpenPath(const OpenDialogRequest& request) = 0;
};

// ---- bridge ----------------------------------------------------------------

// A command's result as the page receives it: null, a boolean or a text.
using Reply = std::variant<std::monostate, bool, std::string>;

// Who sent a command: the window's label and the address its web view shows
// at that moment (or the platform's text when it cannot be read).
struct CallerInfo {
  std::string windowLabel;
  Result<std::string> url;
};

struct BridgeCall {
  // The page's request as it sent it: the JSON text {"command", "args"}.
  // The backend only bounds its size (kMessageLimitBytes, commands.h); the
  // command worker parses it.
  std::string message;
  CallerInfo caller;
  // Delivers the result to the page's promise. Callable once, from any thread.
  std::function<void(Result<Reply>)> reply;
};

// ---- window, web view and scheme -------------------------------------------

struct WindowConfig {
  std::string label = "main";
  std::string title = "穹砾 · 营地助手";
  int width = 1280;
  int height = 820;
  int minWidth = 720;
  int minHeight = 540;
  // The page's own background (#rrggbb), shown by the web view until the
  // page paints, so the window never flashes white while it loads.
  std::string background = "#20362f";
};

// What the page's local store can do with the data folder it was given.
enum class StoreAccess {
  full,      // reads and writes
  readOnly,  // what is there can be read; nothing new would be kept
  none,      // nothing can be kept or read
};

struct SchemeResponse {
  int status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// How the web view draws the page. Where OpenGL exists only in software
// (no GPU, or one the process may not use), compositing through it costs the
// page hundreds of megabytes and seconds of start-up and buys nothing; the
// backend then draws on the CPU. See ARCHITECTURE.md for the figures.
enum class Drawing {
  automatic,  // the backend's choice: software when only software GL is there
  gpu,        // the web view's own default
  software,   // no GPU compositing at all
};

struct BackendSetup {
  WindowConfig window;
  Drawing drawing = Drawing::automatic;
  std::string startUrl;  // qiongli://localhost/index.html
  // Answers every request for the host's scheme; called on the UI thread.
  std::function<SchemeResponse(std::string_view path)> serve;
  // A command from the page; called on the UI thread, must not block.
  std::function<void(BridgeCall)> onCommand;
  // The page dispatched "qiongli:ready".
  std::function<void()> onPageReady;
  // Persistent per-user web data (local storage holds the journeys).
  std::filesystem::path dataDir;
  std::filesystem::path cacheDir;
  // Called once the window system is reached and before the web view is
  // made: prepares dataDir and says what the store there can do. Anything
  // but full makes the backend add storeAccessScript (data_folder.h) to the
  // page at document start, so the page refuses its store's writes as well;
  // none also keeps the web data in memory (the folder is unusable).
  std::function<StoreAccess()> prepareDataDir;
  bool developerTools = false;
  bool consoleToStdout = false;
  // Test hosts only (no option of qiongli-desktop fills it): script run in
  // the top frame once the document is parsed, after the page's own scripts.
  std::string testScript;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the window and web view and starts loading the start page.
  // A failure here is a start-up failure; nothing has been written yet.
  virtual Status open(const BackendSetup& setup) = 0;
  // Runs the event loop until the window is gone; returns the exit status.
  virtual int run() = 0;
  // Closes as the player's close button does (the page gets to save and the
  // web data is committed), then run() returns exitStatus. Any thread.
  virtual void close(int exitStatus) = 0;
  // Runs fn on the UI thread after the delay. Any thread.
  virtual void runLater(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  virtual FileDialogs& dialogs() = 0;
};

}  // namespace qiongli::host
