// qiongli-cli drill: plays a combat drill lesson headless and prints the
// drill as JSON. The drill runs on its own throw-away journey; no save is
// read or written.

#include "core/drill.h"
#include "core/json.h"
#include "core/text.h"
#include "persist/save.h"
#include "tools/cli/commands.h"

#include <cmath>
#include <ostream>

namespace qiongli::cli {
namespace {

// Plays one lesson from a list of words. cmdDrill checks the lesson number and builds the drill,
// play turns each further word into stepped frames or a single act, in the order given, and the
// drill's final state is printed as one JSON line.
constexpr int kFramesPerSecond = 60;
constexpr double kMaxWait = 600;  // seconds; a lesson is over long before
constexpr std::string_view kActions[] = {"bow", "hammer", "frostSpear", "attack", "lure", "sidestep"};

void play(CombatDrill& drill, const std::string& step) {
  if (step.rfind("wait:", 0) == 0) {
    const double seconds = parseNumber(step.substr(5), "wait:S");
    if (seconds < 0 || seconds > kMaxWait) throw Failure{"wait:S takes 0 to 600 seconds"};
    // Rounds to whole frames: wait:0.5 runs 30 steps, while wait:0.004 is 0.24 of a frame and runs
    // none.
    const long frames = std::lround(seconds * kFramesPerSecond);
    for (long i = 0; i < frames; ++i) drill.step(1.0 / kFramesPerSecond);
    return;
  }
  for (std::string_view a : kActions)
    if (step == a) return drill.act(step);
  throw Failure{"unknown drill step: " + step + " (bow, hammer, frostSpear, attack, lure, sidestep or wait:S)"};
}

}  // namespace

int cmdDrill(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  if (args.size() < 2) throw Failure{"drill needs a lesson"};
  const double lesson = parseNumber(args[1], "LESSON");
  const int count = static_cast<int>(drillLessons().size());
  // The floor test turns away 1.5, and the range is tested before the cast below, since converting
  // a double that does not fit an int is undefined.
  if (lesson != std::floor(lesson) || lesson < 0 || lesson >= count)
    throw Failure{"LESSON is 0 to " + std::to_string(count - 1)};
  CombatDrill drill(static_cast<int>(lesson));
  for (std::size_t i = 2; i < args.size(); ++i) play(drill, args[i]);
  out << "{\"index\":" << drill.index << ",\"done\":" << (drill.done ? "true" : "false")
      << ",\"message\":" << Json(drill.message).dump() << ",\"running\":" << (drill.running ? "true" : "false")
      << ",\"lured\":" << (drill.lured ? "true" : "false") << ",\"elapsed\":" << numberText(drill.elapsed)
      << ",\"state\":" << serializeState(drill.state) << "}\n";
  // Checked after the whole line is written, so a failed write ends with status 3.
  if (!out) return 3;
  return 0;
}

}  // namespace qiongli::cli
