// The fixed geometry of every map and the small shared operations on a journey.
#pragma once

#include "core/state.h"
#include "core/tables.h"

#include <span>
#include <string>
#include <string_view>

namespace qiongli {

namespace world {
inline constexpr double width = 3600;
inline constexpr double height = 2800;
inline constexpr Point spawn{1260, 1640};
inline constexpr double dayLength = 300;
inline constexpr int version = 9;
inline constexpr double fogCell = 160;
inline constexpr int fogColumns = 23;
inline constexpr int fogRows = 18;
inline constexpr int journalLimit = 80;
inline constexpr std::int64_t stackLimit = 9999;
}  // namespace world

struct Region {
  std::string_view id, name, color;
};

// The eight maps the player can stand in; every one uses the island outline.
struct RealmRow {
  std::string_view id, name, subtitle;
  int level;                // tier that opens it
  std::string_view color;
  double temperature;       // added to the season's temperature
  std::string_view tip;
  bool companion = false;   // a temporary rift of the companion expeditions
};
std::span<const RealmRow> realms();
const RealmRow* findRealm(std::string_view id);
std::string_view realmName(std::string_view id);

bool isLand(double x, double y);
const Region& regionAt(double x, double y);
bool walkable(const GameState& state, double x, double y);

// One draw of the world generator (xorshift32 kept in state.rng), in [0, 1).
double nextRandom(GameState& state);

std::int64_t day(const GameState& state);
// The id of the map the player is on ("home" when no expedition section exists).
std::string currentRealm(const GameState& state);
bool inHome(const GameState& state);
double maxHealth(const GameState& state);

void revealAround(GameState& state);
void say(GameState& state, std::string text, bool toJournal = false);
ActionResult fail(GameState& state, std::string reason);

// The player's own count of an item, or insight / resonance for those ids.
double amount(const GameState& state, std::string_view id);
bool canPay(const GameState& state, std::span<const Amount> cost);
void spend(GameState& state, std::span<const Amount> cost);
// Adds to the inventory, each count capped at 9999.
void give(GameState& state, std::span<const Amount> bag);
void give(GameState& state, const ItemBag& bag);
void discover(GameState& state, std::string_view key, double insight = 3);
// Resonance earned: capped at 100, but a store that handbook rewards lifted
// past 100 is never lowered by it.
void gainResonance(GameState& state, double amount);

double distance(double ax, double ay, double bx, double by);
// distance(...) <= r, to the last bit, with the square root taken only when
// the two are within a hair of r: the step asks it of every building. The
// squares carry a few ulps of error; the margin is far wider.
inline bool withinReach(double ax, double ay, double bx, double by, double r) {
  const double dx = ax - bx, dy = ay - by, d2 = dx * dx + dy * dy;
  if (r > 1e-100 && r < 1e100) {
    const double r2 = r * r;
    if (d2 < r2 * (1 - 1e-9)) return true;
    if (d2 > r2 * (1 + 1e-9)) return false;
  }
  return distance(ax, ay, bx, by) <= r;
}
bool contains(const std::vector<std::string>& list, std::string_view value);

}  // namespace qiongli
