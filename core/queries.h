// What the core and the interface ask of sections they do not own, each with
// its answer for when no installed module gives one, written once here.
#pragma once

#include "core/state.h"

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

}  // namespace qiongli
