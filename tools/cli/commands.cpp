#include "tools/cli/commands.h"

#include "core/journey.h"
#include "persist/save.h"
#include "ui/install.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

namespace qiongli::cli {
namespace {

constexpr const char* kUsage =
    "用法 / usage:\n"
    "  qiongli-cli new [--seed N] [--mode explore|survival] [--campaign odyssey|classic]\n"
    "      prints a new journey's save text\n";

struct Failure {
  std::string message;
};

// Reads "--name value" pairs; each known flag at most once.
class Flags {
 public:
  Flags(const std::vector<std::string>& args, std::size_t from, std::initializer_list<const char*> known) {
    for (std::size_t i = from; i < args.size(); ++i) {
      const std::string& a = args[i];
      bool isKnown = false;
      for (const char* k : known) isKnown = isKnown || a == k;
      if (!isKnown) throw Failure{"unknown argument: " + a};
      if (values_.count(a)) throw Failure{"argument given twice: " + a};
      if (i + 1 >= args.size()) throw Failure{"missing value after " + a};
      values_[a] = args[++i];
    }
  }
  std::optional<std::string> get(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

std::uint32_t parseSeed(const std::string& text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 1 || v > 4294967295ull)
    throw Failure{"seed must be a whole number 1..4294967295: " + text};
  return static_cast<std::uint32_t>(v);
}

std::string oneOf(const std::optional<std::string>& v, const char* fallback, const char* flag,
                  std::initializer_list<const char*> allowed) {
  if (!v) return fallback;
  for (const char* a : allowed)
    if (*v == a) return *v;
  throw Failure{std::string("bad value for ") + flag + ": " + *v};
}

int cmdNew(const std::vector<std::string>& args, std::ostream& out) {
  Flags flags(args, 1, {"--seed", "--mode", "--campaign"});
  std::uint32_t seed = flags.get("--seed") ? parseSeed(*flags.get("--seed")) : kDefaultSeed;
  std::string mode = oneOf(flags.get("--mode"), "explore", "--mode", {"explore", "survival"});
  std::string campaign = oneOf(flags.get("--campaign"), "odyssey", "--campaign", {"odyssey", "classic"});
  GameState s = campaign == "odyssey" ? newOdysseyJourney(seed, mode) : newJourney(seed, mode);
  out << serializeState(s) << '\n';
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  installGame();
  static const std::map<std::string, std::function<int(const std::vector<std::string>&, std::ostream&)>>
      commands = {{"new", cmdNew}};
  try {
    if (args.empty()) throw Failure{"no command given"};
    if (args[0] == "--help" || args[0] == "help") {
      out << kUsage;
      return 0;
    }
    auto it = commands.find(args[0]);
    if (it == commands.end()) throw Failure{"unknown command: " + args[0]};
    return it->second(args, out);
  } catch (const Failure& f) {
    err << "qiongli-cli: " << f.message << '\n' << kUsage;
    return 2;
  }
}

}  // namespace qiongli::cli
