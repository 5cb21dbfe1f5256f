// qiongli-cli do: one player action on a saved journey. The result goes to
// stderr as one JSON line, the new save text to stdout, so scripts can chain
// `do` after `do` and build a whole camp. The actions are the game's action
// table: whatever a module adds there is scriptable with no change here.

#include "core/actions.h"
#include "persist/save.h"
#include "tools/cli/commands.h"

#include <optional>
#include <ostream>

namespace qiongli::cli {

ActionArgs actionArguments(const ActionRow& row, const std::vector<std::string>& words) {
  std::vector<const Param*> inPlace;
  for (const Param& p : row.params)
    if (!p.option) inPlace.push_back(&p);
  ActionArgs args;
  std::size_t given = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const Param* param = nullptr;
    std::string value;
    if (w.rfind("--", 0) == 0) {
      for (const Param& p : row.params)
        if (p.option && w.substr(2) == p.name) param = &p;
      if (!param) throw Failure{w + " is not an argument of " + std::string(row.id)};
      if (args.has(param->name)) throw Failure{"argument given twice: " + w};
      if (param->kind == Arg::flag) {
        value = "1";
      } else {
        if (i + 1 >= words.size()) throw Failure{"missing value after " + w};
        value = words[++i];
      }
    } else {
      if (given >= inPlace.size()) throw Failure{"wrong number of arguments for " + std::string(row.id)};
      param = inPlace[given++];
      value = w;
    }
    const std::string what = std::string(param->shown.empty() ? param->name : param->shown);
    if (param->kind == Arg::number) parseNumber(value, what.c_str());
    if (param->kind == Arg::point) parsePoint(value, what.c_str());
    args.data[std::string(param->name)] = value;
  }
  for (const Param* p : inPlace)
    if (!p->optional && !args.has(p->name)) throw Failure{"wrong number of arguments for " + std::string(row.id)};
  return args;
}

namespace {

int list(std::ostream& out) {
  for (const ActionRow* row : actionTable()) {
    out << row->id;
    if (std::string usage = usageOf(*row); !usage.empty()) out << ' ' << usage;
    if (!row->run) out << "    (not built yet: " << row->feature << ")";
    out << '\n';
  }
  return 0;
}

}  // namespace

int cmdDo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[1] == "--list") return list(out);
  // --load FILE may stand anywhere; the rest is the action and its arguments.
  std::optional<std::string> file;
  std::vector<std::string> words;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--load") {
      words.push_back(args[i]);
      continue;
    }
    if (file) throw Failure{"argument given twice: --load"};
    if (i + 1 >= args.size()) throw Failure{"missing value after --load"};
    file = args[++i];
  }
  if (!file) throw Failure{"do needs --load FILE"};
  if (words.empty()) throw Failure{"do needs an action"};
  const ActionRow* row = findAction(words[0]);
  if (!row) throw Failure{"unknown action: " + words[0] + " (do --list shows them)"};
  ActionArgs actionArgs = actionArguments(*row, std::vector<std::string>(words.begin() + 1, words.end()));
  GameState state = loadJourney(*file);
  ActionResult result = runAction(state, *row, std::move(actionArgs));
  err << toJsonText(result) << '\n';
  out << serializeState(state) << '\n';
  return result.ok ? 0 : 1;
}

}  // namespace qiongli::cli
