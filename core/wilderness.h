// Camp cooking, traps and the shelter as the wilderness module shows them:
// the members a cooking pot and a trap carry, and what the station panel and
// the world draw of them. The module (core/wilderness.cpp) holds the rows,
// the section's hooks and the actions; core/wilderness_view.cpp what it shows.
#pragma once

#include "core/state.h"
#include "core/view.h"

#include <optional>
#include <string>

namespace qiongli::wild {

inline constexpr double kBaitSeconds = 60;  // from bait to catch

// A stew on the fire: the dish and when it is done.
struct Kitchen {
  std::string dish;
  double readyAt = 0;
};
std::optional<Kitchen> kitchen(const Building& b);
// When the trap's catch is ready; 0 while idle.
double baitAt(const Building& b);
// Anything waiting in the building's bag.
bool holdsItems(const Building& b);

// The station panel's sections of the pot, the trap and the shelter.
std::string potSection(const GameState& s, const Building& b);
std::string trapSection(const GameState& s, const Building& b);
std::string shelterSection(const GameState& s, const Building& b);
// Smoke over a stewing pot, catches ready and the timers over pots and traps.
void drawCampWork(Painter& p, const GameState& s);
// A burrow with its rabbit peeking out, unless a baited trap is near.
bool drawBurrow(Painter& p, const GameState& s, const Entity& e);

}  // namespace qiongli::wild
