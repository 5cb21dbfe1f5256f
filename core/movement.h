// Moving through a map and touching what stands on it: held movement,
// click-to-walk routes, the grid path search, interaction and gathering.
#pragma once

#include "core/registry.h"
#include "core/state.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qiongli {

namespace reach {
inline constexpr double interactable = 90;  // shown as interactable
inline constexpr double interact = 95;      // interact refuses beyond
inline constexpr double target = 82;        // a walk target is used within
inline constexpr double gather = 105;       // a gathering breaks beyond
inline constexpr double waypoint = 7;       // a route waypoint is reached within
}  // namespace reach

// The grid path search with straight-line shortcuts. Returns the waypoints
// ending at the goal, or nothing.
using Passable = std::function<bool(double x, double y)>;
std::optional<std::vector<Point>> findPath(Point start, Point goal, const Passable& passable,
                                           double cell = 70);

ActionResult walkTo(GameState& state, double x, double y, std::optional<std::string> targetId = {});
ActionResult interact(GameState& state, std::optional<std::string> id = {});

// The nearest available node or any building within 90: exactly one is set.
struct Thing {
  MapNode* node = nullptr;
  Building* building = nullptr;
  explicit operator bool() const { return node || building; }
};
Thing nearestInteractable(GameState& state);

// The first building (in list order) of the type (any when empty) within the
// radius, skipping campfires without fuel.
Building* nearby(GameState& state, std::string_view type = {}, double radius = 155);
const Building* nearby(const GameState& state, std::string_view type = {}, double radius = 155);

// The nearest building of the type within the distance (inclusive), the
// earliest of equals; burnt-out campfires count.
Building* nearestOf(GameState& state, std::string_view type, double within = 1e18);
const Building* nearestOf(const GameState& state, std::string_view type, double within = 1e18);

// The panel touching a building opens: a module's answer, its row's, else
// "station". The camp list's manage button opens managePanel's.
std::string_view buildingPanel(const GameState& state, const Building& building);
std::string_view managePanel(const GameState& state, const Building& building);

bool finishGather(GameState& state);
bool gatherInstantly(GameState& state, MapNode& node);

// Steps 1 to 4 of movement and the gathering progress, inside the simulation step.
// Returns whether the player moved by hand.
bool stepMovement(GameState& state, double dt, const Controls& controls);
void stepGathering(GameState& state, double dt);

}  // namespace qiongli
