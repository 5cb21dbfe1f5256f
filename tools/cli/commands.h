// The command-line tool: headless access to journeys for scripts and checks.
// Each command lives in its own file (cmd_*.cpp) and is listed once in
// commands.cpp.
#pragma once

#include "core/actions.h"
#include "core/state.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qiongli::cli {

// Exit codes: 0 done; 1 a save or an action refused; 2 bad arguments or a
// file that cannot be read; 3 the output could not be written.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A bad argument: the message goes to stderr and the tool exits with 2, with
// the usage text when the command line itself was at fault.
struct Failure {
  std::string message;
  bool usage = true;
};

// A save refused: the message goes to stderr and the tool exits with 1.
struct Refused {
  std::string message;
};

// Reads "--name value" pairs and bare "--switch" flags; each at most once.
class Flags {
 public:
  Flags(const std::vector<std::string>& args, std::size_t from, std::initializer_list<const char*> valued,
        std::initializer_list<const char*> switches = {});
  std::optional<std::string> get(const std::string& name) const;
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // Arguments that are not flags, in order (only when the command allows them).
  const std::vector<std::string>& rest() const { return rest_; }

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> rest_;
};

std::uint32_t parseSeed(const std::string& text);
std::string oneOf(const std::optional<std::string>& value, const char* fallback, const char* flag,
                  std::initializer_list<const char*> allowed);

using Command = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int cmdNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int cmdDo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int cmdSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int cmdDrill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text of a save file, read as the desktop host reads one: a file that
// cannot be read (missing, a directory) is a Failure; one too large for any
// save, or one with a byte-order mark or a NUL byte, is Refused.
std::string readSaveText(const std::string& path);
// A journey from a save file through the full validation chain; a refusal is
// Refused, naming the file.
GameState loadJourney(const std::string& path);
// A finite number, or "X,Y"; anything else is a Failure naming `what`.
double parseNumber(const std::string& text, const char* what);
Point parsePoint(const std::string& text, const char* what);

// An action's arguments from the tool's words, by the names its row gives
// them: in place first, then as --name VALUE (a flag as --name alone).
ActionArgs actionArguments(const ActionRow& row, const std::vector<std::string>& words);

int cmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int cmdUpgrade(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qiongli::cli
