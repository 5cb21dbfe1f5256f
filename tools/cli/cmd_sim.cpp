// qiongli-cli sim: headless play. Runs the simulation step 60 times per game
// second with held controls, or along a click-to-walk route, and prints the
// journey it ends with. Actions given with --do run first, in order: what a
// save cannot carry (an attunement) can still be started and played out.

#include "core/actions.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/tick.h"
#include "persist/save.h"
#include "tools/cli/commands.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace qiongli::cli {
namespace {

constexpr int kStepsPerSecond = 60;
constexpr double kMaxSeconds = 30 * 24 * 3600.0;  // a month of play is plenty

// "ACTION ARGS..." as the tool's words; the row and its arguments.
struct Planned {
  const ActionRow* row;
  ActionArgs args;
};
Planned plan(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) throw Failure{"--do needs an action"};
  const ActionRow* row = findAction(words[0]);
  if (!row) throw Failure{"unknown action: " + words[0] + " (do --list shows them)"};
  return {row, actionArguments(*row, std::vector<std::string>(words.begin() + 1, words.end()))};
}

}  // namespace

int cmdSim(const std::vector<std::string>& all, std::ostream& out, std::ostream& err) {
  // --do may be given many times; the other flags once.
  std::vector<std::string> args;
  std::vector<Planned> actions;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != "--do") {
      args.push_back(all[i]);
      continue;
    }
    if (i + 1 >= all.size()) throw Failure{"missing value after --do"};
    actions.push_back(plan(all[++i]));
  }
  Flags flags(args, 1, {"--load", "--seed", "--mode", "--campaign", "--seconds", "--move", "--walk-to"},
              {"--sprint", "--interact", "--attack"});
  if (!flags.rest().empty()) throw Failure{"unknown argument: " + flags.rest().front()};
  if (flags.has("--load") && (flags.has("--seed") || flags.has("--mode") || flags.has("--campaign")))
    throw Failure{"--load cannot be combined with --seed, --mode or --campaign"};
  if (!flags.get("--seconds")) throw Failure{"sim needs --seconds S"};
  double seconds = parseNumber(*flags.get("--seconds"), "--seconds");
  if (seconds < 0 || seconds > kMaxSeconds) throw Failure{"--seconds must be within 0.." + std::to_string(static_cast<long>(kMaxSeconds))};
  if (flags.has("--move") && flags.has("--walk-to")) throw Failure{"--move and --walk-to exclude each other"};

  GameState s;
  if (auto path = flags.get("--load")) {
    s = loadJourney(*path);
  } else {
    std::uint32_t seed = flags.get("--seed") ? parseSeed(*flags.get("--seed")) : kDefaultSeed;
    std::string mode = oneOf(flags.get("--mode"), "explore", "--mode", {"explore", "survival"});
    std::string campaign = oneOf(flags.get("--campaign"), "odyssey", "--campaign", {"odyssey", "classic"});
    s = campaign == "odyssey" ? newOdysseyJourney(seed, mode) : newJourney(seed, mode);
  }

  Controls c;
  if (auto move = flags.get("--move")) {
    Point m = parsePoint(*move, "--move");
    if (std::fabs(m.x) > 2 || std::fabs(m.y) > 2) throw Failure{"--move axes must lie within -2..2"};
    c.x = m.x;
    c.y = m.y;
  }
  c.sprint = flags.has("--sprint");
  c.interact = flags.has("--interact");
  c.attack = flags.has("--attack");
  // Each action's result as one JSON line on stderr, as `do` writes it. A
  // refusal does not stop the play, but the status says it: the script asked
  // for something that did not happen.
  bool refused = false;
  for (Planned& a : actions) {
    const ActionResult r = runAction(s, *a.row, std::move(a.args));
    refused = refused || !r.ok;
    err << toJsonText(r) << '\n';
  }
  if (auto to = flags.get("--walk-to")) {
    Point p = parsePoint(*to, "--walk-to");
    ActionResult r = walkTo(s, p.x, p.y);
    if (!r.ok) err << "walk-to refused: " << r.reason.value_or("") << '\n';
    refused = refused || !r.ok;
  }

  const long steps = std::lround(seconds * kStepsPerSecond);
  for (long i = 0; i < steps; ++i) tick(s, 1.0 / kStepsPerSecond, c);
  out << serializeState(s) << '\n';
  return refused ? 1 : 0;
}

}  // namespace qiongli::cli
