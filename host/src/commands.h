#pragma once
// The two save commands and the checks in front of them. Nothing here knows
// about a toolkit: dialogs and the caller's address come in through
// platform.h, so every path is testable with fakes.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"
#include "result.h"

namespace qiongli::host {

inline constexpr std::size_t kSaveLimitBytes = 2'000'000;
// A request is the JSON text {"command", "args"}. JSON writes a character as
// at most six ("\u001f"), so any contents within the save limit fit; a larger
// request is refused by its length, before any parsing.
inline constexpr std::size_t kMessageLimitBytes = 6 * kSaveLimitBytes + 4096;
// The argument records are flat; anything nested deeper is not a request.
inline constexpr std::size_t kMessageDepth = 32;

namespace messages {
inline constexpr const char* kNotLocalWindow = "仅本地游戏窗口可使用存档功能";
inline constexpr const char* kTooLarge = "存档不能超过 2MB";
inline constexpr const char* kNotJson = "不是有效JSON";
inline constexpr const char* kNotObject = "存档必须为对象";
inline constexpr const char* kBadRequest = "命令格式无效";
inline constexpr const char* kUnknownCommand = "未知命令";
inline constexpr const char* kCommandFailed = "命令未能完成";
}  // namespace messages

inline constexpr const char* kSuggestedSaveName = "穹砾-生存存档.json";
FileFilter saveFileFilter();  // "穹砾存档" for json

// Only the window "main" showing a page of the asset store may use the
// commands; an unreadable address fails with the platform's own text.
Status checkCaller(const CallerInfo& caller);

// Size by UTF-8 bytes, then JSON, then a JSON object; nothing more.
Status checkSaveText(std::string_view text);

// true when written, false when cancelled.
Result<Reply> exportSave(const CallerInfo& caller, std::string_view contents, FileDialogs& dialogs);
// The file's text, or null when cancelled.
Result<Reply> importSave(const CallerInfo& caller, FileDialogs& dialogs);

// Named commands as the page sends them: {command, args}.
class CommandRouter {
 public:
  using Handler = std::function<Result<Reply>(const CallerInfo&, std::string_view argsJson)>;

  void add(std::string name, Handler handler);
  Result<Reply> dispatch(std::string_view command, const CallerInfo& caller, std::string_view argsJson) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

// A request as the page sent it, taken apart: the command's exact name (a
// NUL or any other character stays part of it) and its arguments as JSON.
struct BridgeRequest {
  std::string command;
  std::string argsJson;
};

// Size first, then JSON of bounded depth, then {"command": text, "args":
// anything}; a missing or null args is {}. Lone surrogates are not JSON here.
Result<BridgeRequest> parseBridgeMessage(std::string_view message);

// What the page gets for one request, whatever it holds: the command's
// result, or a failure text for a malformed request, an unknown name or a
// command that threw.
Result<Reply> answerBridgeMessage(const CommandRouter& router, const CallerInfo& caller, std::string_view message);

// Registers "export_save" {contents} and "import_save" {}.
void addSaveCommands(CommandRouter& router, std::shared_ptr<FileDialogs> dialogs);

}  // namespace qiongli::host
