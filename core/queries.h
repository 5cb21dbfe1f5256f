// What the core and the interface ask of sections they do not own, each with
// its answer for when no installed module gives one, written once here.
#pragma once

#include "core/state.h"
#include "core/view.h"

#include <optional>
#include <string>
#include <vector>

#include <string_view>

namespace qiongli {

// "odyssey" or "classic" (classic).
std::string_view campaign(const GameState& state);
// The odyssey focus: "craft", "care" or empty (empty).
std::string_view focus(const GameState& state);
// What death means: "explore" or "survival" (survival).
std::string_view mode(const GameState& state);
// Seconds of trail-meal satiety left (0).
double satiety(const GameState& state);
// The player is walking inside a village (never).
bool inVillage(const GameState& state);
// The shore-keeper's one rescue has not been used yet (no rescue is offered).
bool rescueLeft(const GameState& state);
// Creative building: costs are neither paid nor checked (no).
bool creative(const GameState& state);
// The first field contract has been delivered (no).
bool contractDone(const GameState& state);
// How far a storage building's hold counts as the player's stock (180; the
// largest any module gives).
double storageReach(const GameState& state, const Building& building);
// Every module lets the player stand at the point (yes).
bool moduleWalkable(const GameState& state, double x, double y);
// The walking speed factor of the modules' effects (1; their product).
double speedFactor(const GameState& state);
// A creature or other module danger within the radius (none).
bool danger(const GameState& state, double radius);
// The panel a journey opens on when it starts or continues (none).
std::string_view openingPanel(const GameState& state);

// What the HUD and the panels show for the modules; each empty, unknown or
// zero while no module answers.
std::optional<std::string> villageName(const GameState& state);   // the village being visited
std::optional<std::string> residentNear(const GameState& state);  // the resident within reach there
std::string tierName(std::int64_t level);
std::string tierDescription(std::int64_t level);  // the promotion card's text
std::string promotionStation(std::int64_t level);  // the building that promotes from a level
// The current level's promotion conditions; nothing while the tiers are not built.
std::optional<std::vector<Condition>> promotionConditions(const GameState& state);
std::optional<Goal> guideGoal(const GameState& state);
std::vector<Advice> advice(const GameState& state);  // at most three things worth doing now
std::string endingChoice(const GameState& state);  // "stay", "return" or empty
std::optional<std::string> beginnerGoal(const GameState& state);
bool expertGuidance(const GameState& state);       // the full guidance is on
int handbookReady(const GameState& state);         // handbook rewards waiting
Abilities abilities(const GameState& state);       // every module fills its part
std::optional<Source> materialSource(const GameState& state, std::string_view item);
std::vector<Effect> layoutEffects(const GameState& state, std::string_view type, Point at);
// Camp memory: whether a node or building may be inspected; the remembered
// spot near a world point.
bool inspectable(const GameState& state, std::string_view id);
std::optional<std::string> memorySpot(const GameState& state, Point at);
std::optional<DeathReview> deathReview(const GameState& state);
bool companionRun(const GameState& state);  // a companion expedition is under way
std::string runSeed(const GameState& state);  // its seed, shown on photos; empty: none
std::optional<std::vector<std::pair<std::string, std::string>>> completedTrials(const GameState& state);
std::optional<std::vector<Condition>> objectives(const GameState& state, int tier);
bool isWeapon(std::string_view item);
// The village of that id is still to be met (no: nothing to meet).
bool villageUnmet(const GameState& state, std::string_view village);
// Camp robots exist in this game and none is assembled yet (no).
bool robotless(const GameState& state);
// When it last rained at home (never).
std::optional<double> lastRainAt(const GameState& state);
// Combat: the weapon's specialty {id, name} (none); a loadout item worn (no);
// portable power left (0); a deep companion run (no); a companion following
// (no); the active lures of the current map, oldest first (none).
std::optional<std::pair<std::string, std::string>> weaponSpecialty(const GameState& state, std::string_view weapon);
bool hasLoadout(const GameState& state, std::string_view item);
double portablePower(const GameState& state);
bool deepRun(const GameState& state);
bool companionFollows(const GameState& state, std::string_view companion);
std::vector<Point> activeLures(const GameState& state);
// A node's name where a module knows better than the node table (a trial, a site).
std::optional<std::string> nodeName(const GameState& state, const MapNode& node);

}  // namespace qiongli
