/*
 * Turns a command line into one command call and its outcome into an exit status. run installs the
 * game and hands the words to runCommand, which finds the first word in a table and calls the
 * function beside it. The helpers for flags, numbers, points and save files report trouble by
 * throwing Failure or Refused, which runCommand turns into status 2 or 1. Results go to out and
 * the text of a thrown error to err, so a script can redirect a save without its messages.
 */
#include "tools/cli/commands.h"

#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <filesystem>
#include <fstream>

#include <charconv>
#include <cmath>
#include <ostream>

namespace qiongli::cli {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  qiongli-cli new [--seed N] [--mode explore|survival] [--campaign odyssey|classic]\n"
    "      prints a new journey's save text\n"
    "  qiongli-cli do --load FILE ACTION [ARGS...]\n"
    "      applies one action; the result as JSON on stderr, the new save text on stdout;\n"
    "      exits 1 when the action is refused (then only the message changes). For example:\n"
    "        craft RECIPE [--count 1..5] | build TYPE X,Y [--snap] | plant [X,Y] | use ITEM |\n"
    "        research TECH | station BUILDING ACTION | store BUILDING ITEM N |\n"
    "        take BUILDING ITEM N | repair ITEM | dismantle BUILDING | fuel [BUILDING] |\n"
    "        station BUILDING promote|beacon|ascend|manifest:ITEM|ending:stay|ending:return |\n"
    "        trial TRIAL OPTION | dash [DX DY] | return | freeplay |\n"
    "        attack | dodge [DX DY] | equip WEAPON\n"
    "  qiongli-cli do --list\n"
    "      lists every action with its arguments\n"
    "  qiongli-cli sim [--load FILE | --seed N --mode M --campaign C] --seconds S\n"
    "                  [--move X,Y] [--sprint] [--interact] [--attack] [--walk-to X,Y]\n"
    "                  [--do \"ACTION ARGS\"]...\n"
    "      runs the --do actions in order (each result on stderr), then the simulation\n"
    "      60 steps per game second with those held controls (or a click-to-walk route)\n"
    "      and prints the final save text; status 1 if an action or the route was refused\n"
    "  qiongli-cli drill LESSON [STEP...]\n"
    "      plays a combat drill lesson (0 to 4); a step is bow, hammer, frostSpear,\n"
    "      attack, lure, sidestep or wait:S (S seconds of 1/60 s frames); prints the\n"
    "      drill as JSON and touches no save\n"
    "  qiongli-cli check FILE\n"
    "      prints \"ok\", or the reason the save is refused\n"
    "  qiongli-cli upgrade FILE\n"
    "      prints the save as this version writes it\n"
    "exit status: 0 done, 1 a save or an action refused, 2 bad arguments or an\n"
    "unreadable file, 3 the output could not be written\n";

// A save is at most 2,000,000 text units, and UTF-8 takes at most three bytes
// for each: one byte more than that and the file is no save, whatever it is.
constexpr std::size_t kFileLimit = 3 * kSaveLimit;

// The desktop host's word for a text that is no JSON at all.
constexpr const char* kNotJson = "不是有效JSON";

struct Entry {
  const char* name;
  Command run;
};
// The first word is matched against these names exactly. A new command needs a row here and its
// own lines in kUsage, as neither is made from the other.
constexpr Entry kCommands[] = {
    {"new", cmdNew},
    {"do", cmdDo},
    {"sim", cmdSim},
    {"drill", cmdDrill},
    {"check", cmdCheck},
    {"upgrade", cmdUpgrade},
};

}  // namespace

// Parsing starts at `from`, so a caller can step over the command word. Names are stored with
// their dashes: "--seed 7" is found by get("--seed"), not get("seed"). A single dash marks no
// flag, so "-5" lands in rest_ and can be a negative number.
Flags::Flags(const std::vector<std::string>& args, std::size_t from, std::initializer_list<const char*> valued,
             std::initializer_list<const char*> switches) {
  auto listed = [](std::initializer_list<const char*> list, const std::string& a) {
    for (const char* k : list)
      if (a == k) return true;
    return false;
  };
  for (std::size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      rest_.push_back(a);
      continue;
    }
    bool isValued = listed(valued, a);
    if (!isValued && !listed(switches, a)) throw Failure{"unknown argument: " + a};
    if (values_.count(a)) throw Failure{"argument given twice: " + a};
    if (!isValued) {
      // A switch is stored with an empty value: has() tells that it was given, while get() gives
      // an empty string and not nullopt.
      values_[a] = "";
      continue;
    }
    if (i + 1 >= args.size()) throw Failure{"missing value after " + a};
    // The next word is the value whatever it looks like, so a value may itself begin with "--".
    // The increment keeps the loop from reading it again as an argument.
    values_[a] = args[++i];
  }
}

std::string readSaveText(const std::string& path) {
  std::error_code ec;
  // Opening a directory succeeds on some systems and fails only at the read, so it is told apart
  // first. With the error code the test does not throw; a missing path gives false and is reported
  // by the open below. The `false` in the Failure leaves out the usage text.
  if (std::filesystem::is_directory(path, ec)) throw Failure{path + " is a directory, not a save file", false};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path, false};
  // Bounded, so a device or a pipe that never ends is still refused.
  std::string text(kFileLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
  // usual case here; bad() alone means a read error. gcount() then gives the true length.
  if (in.bad()) throw Failure{"cannot read " + path, false};
  text.resize(static_cast<std::size_t>(in.gcount()));
  // The buffer holds one byte more than the limit, so a full buffer proves the file too large
  // without reading the rest.
  if (text.size() > kFileLimit) throw Refused{"存档大小无效"};
  // As the host takes a file: a byte-order mark is no JSON whitespace, and the
  // reader would stop at a NUL byte and never see what follows it.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string::npos) throw Refused{kNotJson};
  return text;
}

// Both kinds of refusal leave here as Refused with the path in front. A Failure from readSaveText
// passes through unchanged, since it names the path already.
GameState loadJourney(const std::string& path) {
  try {
    return parseSave(readSaveText(path));
  } catch (const SaveRefused& e) {
    throw Refused{path + ": " + e.what()};
  } catch (const Refused& r) {
    throw Refused{path + ": " + r.message};
  }
}

double parseNumber(const std::string& text, const char* what) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars skips no leading space and stops at the first character it cannot use, so the end
  // test refuses "12px". It does accept "inf" and "nan", which is why the finite test is needed.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw Failure{std::string(what) + " must be a number: " + text};
  return v;
}

Point parsePoint(const std::string& text, const char* what) {
  auto comma = text.find(',');
  if (comma == std::string::npos) throw Failure{std::string(what) + " needs X,Y: " + text};
  // The split is at the first comma: "3,4,5" leaves "4,5" for Y, which parseNumber refuses, and
  // "3," fails on the empty Y.
  return {parseNumber(text.substr(0, comma), what), parseNumber(text.substr(comma + 1), what)};
}

// qiongli-cli check FILE: "ok", or exactly the refusal message.
int cmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  // args still holds the command word, so two words mean one FILE.
  if (args.size() != 2) throw Failure{"check needs exactly one FILE"};
  try {
    parseSave(readSaveText(args[1]));
  } catch (const SaveRefused& e) {
    // The reason is this command's answer, so it goes to out and is not thrown on. An unreadable
    // file still leaves as a Failure with status 2.
    out << e.what() << '\n';
    return 1;
  } catch (const Refused& r) {
    out << r.message << '\n';
    return 1;
  }
  out << "ok\n";
  return 0;
}

// qiongli-cli upgrade FILE: the save as this version writes it.
int cmdUpgrade(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) throw Failure{"upgrade needs exactly one FILE"};
  try {
    // The whole text is made before anything is inserted, so a refused save prints nothing on out.
    out << serializeState(parseSave(readSaveText(args[1]))) << '\n';
  } catch (const SaveRefused& e) {
    // runCommand does not catch SaveRefused, so it is changed to Refused here.
    throw Refused{e.what()};
  }
  return 0;
}

std::optional<std::string> Flags::get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::uint32_t parseSeed(const std::string& text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The value is read into 64 bits so that 4294967296 is seen as too large and not wrapped to 0 by
  // the cast. A minus sign is no part of an unsigned number for from_chars, so "-1" is refused
  // too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 1 || v > 4294967295ull)
    throw Failure{"seed must be a whole number 1..4294967295: " + text};
  return static_cast<std::uint32_t>(v);
}

std::string oneOf(const std::optional<std::string>& v, const char* fallback, const char* flag,
                  std::initializer_list<const char*> allowed) {
  // The fallback is returned without a look at the allowed list.
  if (!v) return fallback;
  for (const char* a : allowed)
    if (*v == a) return *v;
  throw Failure{std::string("bad value for ") + flag + ": " + *v};
}

namespace {

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw Failure{"no command given"};
    if (args[0] == "--help" || args[0] == "help") {
      out << kUsage;
      return 0;
    }
    for (const Entry& c : kCommands)
      if (args[0] == c.name) return c.run(args, out, err);
    throw Failure{"unknown command: " + args[0]};
  } catch (const Failure& f) {
    err << "qiongli-cli: " << f.message << '\n';
    if (f.usage) err << kUsage;
    return 2;
  } catch (const Refused& r) {
    err << "qiongli-cli: " << r.message << '\n';
    return 1;
  }
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  installGame();
  int code = runCommand(args, out, err);
  // A script must not take a cut-off save for a whole one.
  if (!out.flush()) {
    err << "qiongli-cli: the output could not be written\n";
    return 3;
  }
  return code;
}

}  // namespace qiongli::cli
