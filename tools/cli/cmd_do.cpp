// qiongli-cli do: one player action on a saved journey. The result goes to
// stderr as one JSON line, the new save text to stdout, so scripts can chain
// `do` after `do` and build a whole camp.

#include "core/crafting.h"
#include "persist/save.h"
#include "tools/cli/commands.h"

#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>

namespace qiongli::cli {
namespace {

// The action's own arguments, exactly `n` of them (`optional` more allowed).
const std::vector<std::string>& expect(const std::vector<std::string>& args, std::size_t n,
                                       std::size_t optional = 0) {
  if (args.size() < n + 1 || args.size() > n + optional + 1)
    throw Failure{"wrong number of arguments for " + args[0]};
  return args;
}

ActionResult apply(GameState& s, const std::vector<std::string>& a, const Flags& flags) {
  const std::string& action = a[0];
  const std::optional<std::string> count = flags.get("--count");
  if (count && action != "craft") throw Failure{"--count is for craft only"};
  if (flags.has("--snap") && action != "build") throw Failure{"--snap is for build only"};
  if (action == "craft") {
    expect(a, 1);
    return count ? craftBatch(s, a[1], parseNumber(*count, "--count")) : craft(s, a[1]);
  }
  if (action == "build") {
    expect(a, 2);
    Point p = parsePoint(a[2], "the point");
    if (flags.has("--snap")) p = snapToGrid(p);
    return build(s, a[1], p.x, p.y);
  }
  if (action == "plant") {
    expect(a, 0, 1);
    return a.size() == 2 ? plant(s, parsePoint(a[1], "the point")) : plant(s);
  }
  if (action == "use") return useItem(s, expect(a, 1)[1]);
  if (action == "research") return research(s, expect(a, 1)[1]);
  if (action == "station") {
    expect(a, 2);
    return stationAction(s, a[2], a[1]);
  }
  if (action == "store" || action == "take") {
    expect(a, 3);
    return transfer(s, a[1], a[2], action == "store" ? "in" : "out", parseNumber(a[3], "the amount"));
  }
  if (action == "repair") return repair(s, expect(a, 1)[1]);
  if (action == "dismantle") return dismantle(s, expect(a, 1)[1]);
  if (action == "fuel") {
    expect(a, 0, 1);
    return a.size() == 2 ? stationAction(s, "fuel", a[1]) : addFuelNearby(s);
  }
  throw Failure{"unknown action: " + action};
}

}  // namespace

int cmdDo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Flags flags(args, 1, {"--load", "--count"}, {"--snap"});
  if (!flags.get("--load")) throw Failure{"do needs --load FILE"};
  if (flags.rest().empty()) throw Failure{"do needs an action"};
  GameState state = loadJourney(*flags.get("--load"));
  ActionResult result = apply(state, flags.rest(), flags);
  err << toJsonText(result) << '\n';
  out << serializeState(state) << '\n';
  return result.ok ? 0 : 1;
}

}  // namespace qiongli::cli
