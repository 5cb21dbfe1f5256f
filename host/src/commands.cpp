/*
 * Carries the page's save commands from raw message to reply. answerBridgeMessage has the message
 * parsed into a name and arguments, and the router hands these to the handler registered under
 * that name. The handlers check the caller first, then export or import through the dialogs and
 * the file functions. An exported text passes checkSaveText before a dialog opens, an imported one
 * before it is returned. Failures travel back as message texts in a Result.
 */
#include "commands.h"

#include <nlohmann/json.hpp>

#include <cerrno>

#include "file_io.h"
#include "origin.h"

namespace qiongli::host {

namespace {

// Remembers only what the first value of the text is; everything after it
// merely has to parse.
struct FirstValueSax : nlohmann::json_sax<nlohmann::json> {
  // Stays none until the first value arrives and never changes after that, so for {"a":[1]} the
  // later array and number leave it at object.
  enum class First { none, object, other } first = First::none;
  void see(bool isObject) {
    if (first == First::none) first = isObject ? First::object : First::other;
  }
  bool null() override { return see(false), true; }
  bool boolean(bool) override { return see(false), true; }
  bool number_integer(number_integer_t) override { return see(false), true; }
  bool number_unsigned(number_unsigned_t) override { return see(false), true; }
  bool number_float(number_float_t, const string_t&) override { return see(false), true; }
  bool string(string_t&) override { return see(false), true; }
  bool binary(binary_t&) override { return see(false), true; }
  bool start_object(std::size_t) override { return see(true), true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return see(false), true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Counts nesting and stops the parse once it passes the limit.
struct DepthSax : nlohmann::json_sax<nlohmann::json> {
  std::size_t depth = 0;
  // Counts before comparing: with a limit of 32 the 32nd nested container passes and the 33rd
  // returns false, which ends the parse.
  bool open() { return ++depth <= kMessageDepth; }
  bool close() { return --depth, true; }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Names are echoed back only when they are plain words; anything else could
// carry control characters into the page's message.
std::string unknownCommand(std::string_view name) {
  // An empty name or one over 64 bytes is not echoed either, which keeps the reply short whatever
  // was sent.
  bool plain = !name.empty() && name.size() <= 64;
  for (char c : name) plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  return plain ? std::string(messages::kUnknownCommand) + "：" + std::string(name) : messages::kUnknownCommand;
}

}  // namespace

FileFilter saveFileFilter() { return FileFilter{"穹砾存档", {"json"}}; }

Status checkCaller(const CallerInfo& caller) {
  // The address is itself a Result, so its error must be handled before value() is read on the
  // next line.
  if (!caller.url) return fail(caller.url.error());
  if (caller.windowLabel != "main" || !isStoreOrigin(caller.url.value())) return fail(messages::kNotLocalWindow);
  return ok();
}

Status checkSaveText(std::string_view text) {
  // The cheap length test comes first, so an oversized text is never scanned or parsed. Exactly
  // 2,000,000 bytes still pass.
  if (text.size() > kSaveLimitBytes) return fail(messages::kTooLarge);
  // A byte-order mark is not JSON whitespace; the page's parser refuses it too.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return fail(messages::kNotJson);
  // The parser takes a NUL byte for the end of input; JSON never holds a raw one.
  if (text.find('\0') != std::string_view::npos) return fail(messages::kNotJson);
  FirstValueSax sax;
  // The iterative SAX parser keeps deep nesting off the stack.
  bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  // The last argument of sax_parse asks for strict parsing, so text after the first complete
  // value, as in "{} x", fails here too.
  if (!parsed) return fail(messages::kNotJson);
  if (sax.first != FirstValueSax::First::object) return fail(messages::kNotObject);
  return ok();
}

Result<Reply> exportSave(const CallerInfo& caller, std::string_view contents, FileDialogs& dialogs) {
  if (auto s = checkCaller(caller); !s) return fail(s.error());
  // Checked before the dialog opens, so the player is not asked for a place for a text that would
  // be refused.
  if (auto s = checkSaveText(contents); !s) return fail(s.error());
  auto picked = dialogs.chooseSavePath({"导出存档", kSuggestedSaveName, saveFileFilter()});
  if (!picked) return fail(picked.error());
  // The dialog has three outcomes: an error, an empty optional when the player cancels, or a path.
  // Cancelling is a successful reply, not a failure.
  if (!picked.value()) return Reply{false};
  if (auto s = writeWholeFile(*picked.value(), contents); !s) return fail(s.error());
  return Reply{true};
}

Result<Reply> importSave(const CallerInfo& caller, FileDialogs& dialogs) {
  if (auto s = checkCaller(caller); !s) return fail(s.error());
  auto picked = dialogs.chooseOpenPath({"导入存档", saveFileFilter()});
  if (!picked) return fail(picked.error());
  // The empty alternative of the reply stands for null, which keeps a cancelled import distinct
  // from any file text.
  if (!picked.value()) return Reply{std::monostate{}};
  // One byte past the limit is enough to know the file is too large.
  auto text = readFileUpTo(*picked.value(), kSaveLimitBytes + 1);
  if (!text) return fail(text.error());
  // The read stops at 2,000,001 bytes, so a larger file arrives cut short; this test must refuse
  // it before the cut text is judged as UTF-8 or JSON.
  if (text.value().size() > kSaveLimitBytes) return fail(messages::kTooLarge);
  // Bad encoding is caught ahead of the JSON check so that it gets the system's text for EILSEQ
  // instead of the "not JSON" message.
  if (!isValidUtf8(text.value())) return fail(systemErrorText(EILSEQ));
  if (auto s = checkSaveText(text.value()); !s) return fail(s.error());
  return Reply{std::move(text).value()};
}

// Adding a name a second time replaces its earlier handler.
void CommandRouter::add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

Result<Reply> CommandRouter::dispatch(std::string_view command, const CallerInfo& caller,
                                      std::string_view argsJson) const {
  // The map's transparent std::less<> lets a string_view be looked up without building a string.
  // The match is exact, including case.
  auto it = handlers_.find(command);
  if (it == handlers_.end()) return fail(unknownCommand(command));
  return it->second(caller, argsJson);
}

Result<BridgeRequest> parseBridgeMessage(std::string_view message) {
  if (message.size() > kMessageLimitBytes) return fail(messages::kTooLarge);
  // The parser would take a NUL byte for the end of the text.
  if (message.find('\0') != std::string_view::npos) return fail(messages::kBadRequest);
  // The first pass builds nothing and only bounds the nesting. The second pass then builds a tree
  // at most 32 levels deep, which keeps the recursive dump of the arguments shallow.
  DepthSax depth;
  if (!nlohmann::json::sax_parse(message.begin(), message.end(), &depth, nlohmann::json::input_format_t::json, true))
    return fail(messages::kBadRequest);
  // With exceptions switched off a failed parse yields a discarded value, which is_object refuses
  // along with arrays and scalars.
  auto request = nlohmann::json::parse(message.begin(), message.end(), nullptr, false);
  if (!request.is_object()) return fail(messages::kBadRequest);
  auto command = request.find("command");
  if (command == request.end() || !command->is_string()) return fail(messages::kBadRequest);
  auto args = request.find("args");
  bool none = args == request.end() || args->is_null();
  // The arguments are written out again as JSON text, so handlers receive equivalent JSON, not the
  // page's exact bytes or spacing.
  return BridgeRequest{command->get<std::string>(), none ? std::string("{}") : args->dump()};
}

Result<Reply> answerBridgeMessage(const CommandRouter& router, const CallerInfo& caller, std::string_view message) {
  // The try spans both parsing and the handler, so an exception derived from std::exception in
  // either becomes a plain failure reply instead of leaving through the caller.
  try {
    auto request = parseBridgeMessage(message);
    if (!request) return fail(request.error());
    return router.dispatch(request.value().command, caller, request.value().argsJson);
  } catch (const std::exception&) {
    return fail(messages::kCommandFailed);
  }
}

void addSaveCommands(CommandRouter& router, std::shared_ptr<FileDialogs> dialogs) {
  // Each handler keeps its own shared_ptr copy, so the dialogs live as long as the router holds
  // the handlers.
  router.add("export_save", [dialogs](const CallerInfo& caller, std::string_view argsJson) -> Result<Reply> {
    // The caller check comes before anything the page sent is looked at.
    if (auto s = checkCaller(caller); !s) return fail(s.error());
    auto args = nlohmann::json::parse(argsJson, nullptr, false);
    // The order matters: contains and the index are reached only once args is known to be an
    // object.
    if (!args.is_object() || !args.contains("contents") || !args["contents"].is_string())
      return fail("export_save 需要文本参数 contents");
    // get_ref borrows the string inside args, avoiding a second copy of up to 2 MB; args outlives
    // the call, so the view stays valid.
    return exportSave(caller, args["contents"].get_ref<const std::string&>(), *dialogs);
  });
  router.add("import_save", [dialogs](const CallerInfo& caller, std::string_view) -> Result<Reply> {
    return importSave(caller, *dialogs);
  });
}

}  // namespace qiongli::host
