/*
 * Answers questions about the game by asking the installed modules through optional slots in their
 * answers tables, so callers need not know which module is present. Most questions take the first
 * filled slot, by way of ask, and fall back to a default. The others visit the modules in a loop
 * and combine what they say: the largest reach, a product of speeds, a veto on walking, an alarm
 * on danger, or one result that is passed along and filled. Nothing is cached here, so each call
 * walks modules() again and reflects the state it is given.
 */
#include "core/queries.h"

#include "core/crafting.h"
#include "core/registry.h"

#include <algorithm>

namespace qiongli {
namespace {

// The first installed module's answer, else the default.
template <auto Slot, class R, class... A>
R ask(R fallback, const A&... args) {
  // Slot is a member pointer into Answers, so one template serves every question. A module whose
  // slot is empty is passed over; the first filled one ends the search, even when it returns
  // false, zero or an empty optional. With two modules filling the same slot, the order of
  // modules() therefore decides which is heard.
  for (const Module* m : modules())
    if (auto answer = m->answers.*Slot) return answer(args...);
  // Reached when no module fills the slot, which includes having no modules at all.
  return fallback;
}

}  // namespace

// R is deduced from the fallback, so the default is spelled as a string_view; a bare literal would
// make R a character pointer.
std::string_view campaign(const GameState& s) { return ask<&Answers::campaign>(std::string_view("classic"), s); }
std::string_view focus(const GameState& s) { return ask<&Answers::focus>(std::string_view(), s); }
std::string_view mode(const GameState& s) { return ask<&Answers::mode>(std::string_view("survival"), s); }
// The fallback has to be 0.0: with a plain 0, R would be int and an answer of 12.7 seconds would
// come back as 12.
double satiety(const GameState& s) { return ask<&Answers::satiety>(0.0, s); }
bool inVillage(const GameState& s) { return ask<&Answers::inVillage>(false, s); }
bool rescueLeft(const GameState& s) { return ask<&Answers::rescueLeft>(false, s); }
bool creative(const GameState& s) { return ask<&Answers::creative>(false, s); }
bool contractDone(const GameState& s) { return ask<&Answers::contractDone>(false, s); }
std::string_view openingPanel(const GameState& s) { return ask<&Answers::openingPanel>(std::string_view(), s); }

// Modules can widen the reach but not shrink it, because the core's distance is the starting
// maximum. From 180, answers of 150 and 240 give 240, while 150 alone leaves 180.
double storageReach(const GameState& s, const Building& b) {
  double reach = camp::storageReach;
  for (const Module* m : modules())
    if (m->answers.storageReach) reach = std::max(reach, m->answers.storageReach(s, b));
  return reach;
}

bool moduleWalkable(const GameState& s, double x, double y) {
  // Each filled slot holds a veto: the first refusal settles the matter and later modules are not
  // asked. A module without the slot has no say.
  for (const Module* m : modules())
    if (m->answers.walkable && !m->answers.walkable(s, x, y)) return false;
  return true;
}

double speedFactor(const GameState& s) {
  // Starts at 1, the neutral value of a product, so no modules means normal speed. Factors of 1.5
  // and 0.8 give 1.2, and a single 0 stops the player whatever the others return.
  double factor = 1;
  for (const Module* m : modules())
    if (m->answers.speed) factor *= m->answers.speed(s);
  return factor;
}

std::optional<std::string> villageName(const GameState& s) {
  return ask<&Answers::villageName>(std::optional<std::string>(), s);
}
std::optional<std::string> residentNear(const GameState& s) {
  return ask<&Answers::residentNear>(std::optional<std::string>(), s);
}
std::string tierName(std::int64_t level) { return ask<&Answers::tierName>(std::string(), level); }
std::string tierDescription(std::int64_t level) { return ask<&Answers::tierDescription>(std::string(), level); }
std::string promotionStation(std::int64_t level) { return ask<&Answers::promotionStation>(std::string(), level); }
// An empty optional and an empty list are different results here: the first says there are no
// conditions to show, the second is a list with nothing in it.
std::optional<std::vector<Condition>> promotionConditions(const GameState& s) {
  return ask<&Answers::promotionConditions>(std::optional<std::vector<Condition>>(), s);
}
std::optional<Goal> guideGoal(const GameState& s) { return ask<&Answers::guideGoal>(std::optional<Goal>(), s); }
std::vector<Advice> advice(const GameState& s) { return ask<&Answers::advice>(std::vector<Advice>(), s); }
std::string endingChoice(const GameState& s) { return ask<&Answers::endingChoice>(std::string(), s); }
std::optional<std::string> beginnerGoal(const GameState& s) {
  return ask<&Answers::beginnerGoal>(std::optional<std::string>(), s);
}
bool expertGuidance(const GameState& s) { return ask<&Answers::expert>(false, s); }
int handbookReady(const GameState& s) { return ask<&Answers::handbookReady>(0, s); }
std::optional<double> lastRainAt(const GameState& s) { return ask<&Answers::lastRainAt>(std::optional<double>(), s); }
std::optional<Source> materialSource(const GameState& s, std::string_view item) {
  return ask<&Answers::materialSource>(std::optional<Source>(), s, item);
}
bool inspectable(const GameState& s, std::string_view id) { return ask<&Answers::inspectable>(false, s, id); }
std::optional<std::string> memorySpot(const GameState& s, Point at) {
  return ask<&Answers::memorySpot>(std::optional<std::string>(), s, at);
}
std::optional<DeathReview> deathReview(const GameState& s) {
  return ask<&Answers::deathReview>(std::optional<DeathReview>(), s);
}
bool companionRun(const GameState& s) { return ask<&Answers::companionRun>(false, s); }
std::string runSeed(const GameState& s) { return ask<&Answers::runSeed>(std::string(), s); }
std::optional<std::string> nodeName(const GameState& s, const MapNode& n) {
  return ask<&Answers::nodeName>(std::optional<std::string>(), s, n);
}

std::optional<std::vector<std::pair<std::string, std::string>>> completedTrials(const GameState& s) {
  return ask<&Answers::completedTrials>(std::optional<std::vector<std::pair<std::string, std::string>>>(), s);
}
std::optional<std::vector<Condition>> objectives(const GameState& s, int tier) {
  return ask<&Answers::objectives>(std::optional<std::vector<Condition>>(), s, tier);
}
bool isWeapon(std::string_view item) { return ask<&Answers::isWeapon>(false, item); }
bool villageUnmet(const GameState& s, std::string_view village) {
  return ask<&Answers::villageUnmet>(false, s, village);
}
bool robotless(const GameState& s) { return ask<&Answers::robotless>(false, s); }

std::optional<std::pair<std::string, std::string>> weaponSpecialty(const GameState& s, std::string_view weapon) {
  return ask<&Answers::specialty>(std::optional<std::pair<std::string, std::string>>(), s, weapon);
}
bool hasLoadout(const GameState& s, std::string_view item) { return ask<&Answers::loadout>(false, s, item); }
// Goes through an optional so that two cases end as 0: no module fills the slot, or the one that
// does returns nothing.
double portablePower(const GameState& s) {
  return ask<&Answers::portablePower>(std::optional<double>(), s).value_or(0);
}
bool deepRun(const GameState& s) { return ask<&Answers::deepRun>(false, s); }
bool companionFollows(const GameState& s, std::string_view companion) {
  return ask<&Answers::follows>(false, s, companion);
}
std::vector<Point> activeLures(const GameState& s) { return ask<&Answers::lures>(std::vector<Point>(), s); }

Abilities abilities(const GameState& s) {
  Abilities a;
  // The same struct goes to each module in turn, so where two write the same field the later one
  // wins.
  for (const Module* m : modules())
    if (m->answers.abilities) m->answers.abilities(s, a);
  return a;
}

std::vector<Effect> layoutEffects(const GameState& s, std::string_view type, Point at) {
  std::vector<Effect> out;
  // The modules share one list, and effects appear in module order. A callback should append,
  // since clearing or assigning the list would lose what earlier modules put there.
  for (const Module* m : modules())
    if (m->answers.layoutEffects) m->answers.layoutEffects(s, type, at, out);
  return out;
}

bool danger(const GameState& s, double radius) {
  // One module reporting danger is enough, and the rest are then not asked; silence from all of
  // them means no danger.
  for (const Module* m : modules())
    if (m->answers.danger && m->answers.danger(s, radius)) return true;
  return false;
}

}  // namespace qiongli
