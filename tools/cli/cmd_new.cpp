// qiongli-cli new: a new journey's save text, as the new-journey form makes it.

#include "core/journey.h"
#include "persist/save.h"
#include "tools/cli/commands.h"

#include <ostream>

namespace qiongli::cli {

// Turns the flags into a seed, a mode and a campaign, filling in a default for each one left out,
// and prints the journey made from them as one save text.
int cmdNew(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  Flags flags(args, 1, {"--seed", "--mode", "--campaign"});
  // Leftover words are refused, so a stray argument cannot quietly yield a default journey.
  if (!flags.rest().empty()) throw Failure{"unknown argument: " + flags.rest().front()};
  std::uint32_t seed = flags.get("--seed") ? parseSeed(*flags.get("--seed")) : kDefaultSeed;
  std::string mode = oneOf(flags.get("--mode"), "explore", "--mode", {"explore", "survival"});
  std::string campaign = oneOf(flags.get("--campaign"), "odyssey", "--campaign", {"odyssey", "classic"});
  GameState s = campaign == "odyssey" ? newOdysseyJourney(seed, mode) : newJourney(seed, mode);
  out << serializeState(s) << '\n';
  return 0;
}

}  // namespace qiongli::cli
