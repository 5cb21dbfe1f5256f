// Tiers and progression: the nine tiers, the promotions and where they are
// performed, the six ruin trials, the tier abilities (dash, return,
// manifestation), the final choice, and the guidance (the chapter step and
// the advice cards). The expansion module (core/expansion.cpp) holds the
// tables, the section and the hooks; the rules are in core/tiers_rules.cpp,
// the guidance in core/tiers_guide.cpp and what it shows in
// core/tiers_view.cpp. The rest of the game reaches all this through the
// module's rows and answers; tests and benchmarks may call it directly.
#pragma once

#include "core/record.h"
#include "core/state.h"
#include "core/tables.h"
#include "core/view.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// Trials done and chosen, the final choice and the ability timers.
struct ExpansionState {
  std::vector<std::string> completed;
  OrderedMap<std::string> choices;
  Nullable<std::string> ending;  // "stay" or "return"
  double dashCooldown = 0, returnCooldown = 0, manifestCooldown = 0;
  double shifts = 0;  // returns to the campfire so far
  friend bool operator==(const ExpansionState&, const ExpansionState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("completed", s.completed); v("choices", s.choices); v("ending", s.ending);
    v("dashCooldown", s.dashCooldown); v("returnCooldown", s.returnCooldown);
    v("manifestCooldown", s.manifestCooldown); v("shifts", s.shifts);
  }
};

inline constexpr SectionKey<ExpansionState> kExpansion{"expansion"};

namespace tiers {

struct TierRow {
  int level;
  std::string_view name, description;
};

// How a promotion is performed and what it asks.
enum class Rite {
  resonator,  // 1 → 2: the first trial's conditions, "promote"
  beacon,     // 2 → 3: the beacon list, "beacon"; ends chapter one
  station,    // 3 → 9: the tier's station, "ascend"
};

struct PromotionRow {
  int from = 0, target = 0;
  Rite rite = Rite::station;
  std::string_view station;  // the building where it is performed
  Ids<2> techs;              // researched first
  std::string_view trial;    // completed first
  int cost = 0;              // resonance held, and spent
  int ecology = 0;           // at least; 0: not asked
  int gardens = 0;           // classic campaign: gardens standing in this many regions
  std::string_view builds;   // a building that must stand
  bool allTrials = false;    // every trial completed
  std::string_view title, text;  // the chapter guide's step
};

struct TrialOption {
  std::string_view id, name;
  Amounts<2> cost;  // paid from the player's own stock when the attunement completes
  double duration = 0;  // seconds
  std::string_view text;
};

struct TrialRow {
  std::string_view id, name;
  int level;
  Point at;
  std::string_view tech;
  std::string_view intro;
  TrialOption options[2];  // the second may be empty
  int planted = 0;          // trees the player planted near the site, needed first
  double ecology = 0;       // ecology the completion gives
};

std::span<const TierRow> tierTable();
std::span<const PromotionRow> promotionTable();
std::span<const TrialRow> trialTable();
std::span<const Amount> manifestTable();

const TierRow* findTier(std::int64_t level);
const PromotionRow* promotionFrom(std::int64_t level);
const TrialRow* findTrial(std::string_view id);
const TrialOption* findOption(const TrialRow& trial, std::string_view id);

inline constexpr double kTrialReach = 140;  // attuning needs the player this near the site
inline constexpr double kGroveReach = 220;  // planted trees counted around the site
inline constexpr double kClarityNeeded = 60;  // every promotion asks this much clarity

// ---- Promotions ------------------------------------------------------------

// The conditions of the current tier: 1 → 2, 2 → 3 (the beacon list), and
// 3 → 9 (from the promotion table). Tier 9 has none.
std::vector<Condition> firstTrialConditions(const GameState& state);
std::vector<Condition> beaconConditions(const GameState& state);
std::vector<Condition> tierConditions(const GameState& state);
std::vector<Condition> promotionConditions(const GameState& state);

// The common promotion effect: tier, health, clarity, hunger, insight, journal.
void promoteTo(GameState& state, int tier);

// The station actions. Each refuses in its order and changes nothing then.
ActionResult promote(GameState& state, const Building& at);
ActionResult lightBeacon(GameState& state, const Building& at);
ActionResult ascend(GameState& state, const Building& at);
ActionResult manifest(GameState& state, const Building& at, std::string_view item);
// The final choice: "stay" or "return".
ActionResult chooseEnding(GameState& state, std::string_view choice);
// After the victory: the journey goes on.
ActionResult freePlay(GameState& state);

// ---- Trials and abilities --------------------------------------------------

std::string trialBlocker(const GameState& state, std::string_view trial, std::string_view option);
ActionResult startTrial(GameState& state, std::string_view trial, std::string_view option);
// The attunement in progress: interrupted, advanced or completed.
void stepChannel(GameState& state, double dt, bool interrupted);

// Dash (Q) along (dx, dy); with no direction, up or down as the player faces.
ActionResult dash(GameState& state, double dx, double dy);
// Return (R) to the current map's campfire.
ActionResult returnToCampfire(GameState& state);

// ---- Guidance --------------------------------------------------------------

struct Guide {
  int index = 0;
  std::string title, text, progress, hint;
};
Guide chapterGuide(const GameState& state);
// At most three cards, the first that apply.
std::vector<Advice> adviceList(const GameState& state);

// ---- What it shows -----------------------------------------------------------

PanelView journeyPanel(const PanelContext& context);
PanelView trialPanel(const PanelContext& context);
std::string forgeSection(const GameState& state, const Building& building);
// A trial site and its label among the standing things.
bool drawTrialSite(Painter& painter, const GameState& state, const Entity& entity);

}  // namespace tiers
}  // namespace qiongli
