// Turning materials into things: crafting singly and in batches, paying from
// the bag and from storage nearby, placing buildings, planting, using items,
// research, station actions, chests, repair and dismantling.
// Every action returns an ActionResult; a refusal says its reason and changes
// nothing else. Blockers return the first refusal text, empty when allowed.
#pragma once

#include "core/registry.h"
#include "core/state.h"
#include "core/tables.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qiongli {

namespace camp {
inline constexpr double storageReach = 180;  // chests and docks count as stock
inline constexpr double stationReach = 155;  // campfire or furnace for a recipe
inline constexpr double tableReach = 185;    // research and repair
inline constexpr double useReach = 180;      // station actions, chests, dismantling
inline constexpr double buildReach = 210;
inline constexpr double buildSpacing = 88;   // between buildings
inline constexpr double clearing = 54;       // from solid nodes
inline constexpr double plantReach = 160;
inline constexpr int batchLimit = 5;
inline constexpr double snapGrid = 32;      // placing with the grid on
}  // namespace camp

// The player's stock of an item for crafting: the own count plus, for items
// without durability that are not unique, what chests and robot docks within
// reach hold; insight and resonance read their fields.
double craftAmount(const GameState& state, std::string_view id);
bool craftAffordable(const GameState& state, std::span<const Amount> cost);
// Currencies from their fields; items from the bag first, then from storage
// within reach in building-list order. Call only when affordable.
void payCraft(GameState& state, std::span<const Amount> cost);

std::string craftBlocker(const GameState& state, std::string_view recipeId);
// An item recipe makes its item; a building recipe returns `placing` and pays
// nothing until `build`.
ActionResult craft(GameState& state, std::string_view recipeId);
// n crafts (an integer 1..5), tested as a whole before the first.
ActionResult craftBatch(GameState& state, std::string_view recipeId, double n);

std::string placementBlocker(const GameState& state, std::string_view type, double x, double y);
// Success carries the new building's id in `buildingId`.
ActionResult build(GameState& state, std::string_view type, double x, double y);
std::optional<Point> findBuildSpot(const GameState& state, std::string_view type);
// The placing grid: a building point moved to the nearest 32-unit corner
// (halves round up, as the page rounds).
Point snapToGrid(Point p);

std::string plantBlocker(const GameState& state, double x, double y);
// Sows a tree at the point, or at a found spot near the player without one.
ActionResult plant(GameState& state, std::optional<Point> at = {});
std::optional<Point> findPlantSpot(const GameState& state);

ActionResult useItem(GameState& state, std::string_view item);

std::string researchBlocker(const GameState& state, std::string_view techId);
ActionResult research(GameState& state, std::string_view techId);

// A station panel's button. "fuel", "meditate" and "sleep" (the campfire
// rest) are the core's; the modules add theirs as station rows.
ActionResult stationAction(GameState& state, std::string_view action, std::string_view buildingId);
// The row that answers a station action id, or null; `owner` gets "core" or
// the module's name.
const StationRow* findStation(std::string_view action, std::string_view* owner = nullptr);
// The module that answers a station action id, "core", or empty when unknown.
std::string_view stationActionOwner(std::string_view action);
// Key F: one wood into the nearest campfire within reach.
ActionResult addFuelNearby(GameState& state);

// The chest panel: direction "in" (store) or "out" (take).
ActionResult transfer(GameState& state, std::string_view buildingId, std::string_view item,
                      std::string_view direction, double amount);
// What restoring an item's durability at the research table costs.
std::span<const Amount> repairCost(std::string_view item);
ActionResult repair(GameState& state, std::string_view item);
ActionResult dismantle(GameState& state, std::string_view buildingId);

}  // namespace qiongli
