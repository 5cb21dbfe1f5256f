// Creatures and combat as the renderer and the drills see them: plain views
// made from the expedition section and the creature table, and the drawers
// that show them. The rules themselves live in core/creatures.cpp.
#pragma once

#include "core/state.h"
#include "core/view.h"

#include <optional>
#include <string>
#include <vector>

namespace qiongli {

// A telegraphed attack as drawn on the ground.
struct WarningView {
  std::string kind;  // "beam" or any other
  double x = 0, y = 0, ox = 0, oy = 0;
  double radius = 0, innerRadius = 0;
  double left = 0, total = 1;
};
struct CreatureView {
  std::string id, kind, name;
  double x = 0, y = 0, hp = 0, maxHp = 1;
  bool boss = false, pacified = false, charges = false;
  double stunned = 0, slowed = 0;  // seconds left
  std::optional<int> phase;        // a phased warden: 0..2
  std::string weakness;            // energy, blunt, frost or fire
  std::optional<WarningView> warning;
};
// The last attack's trace.
struct ShotView {
  double x = 0, y = 0, tx = 0, ty = 0;
  std::string weapon, kind, label;
  double until = 0, duration = 0.25;
};

// The creatures of the current map and the shot in the air; none until the
// creature table lands.
std::vector<CreatureView> creatureViews(const GameState& state);
std::optional<ShotView> currentShot(const GameState& state);

// The drawers, also used by the drill view.
void drawWarnings(Painter& p, const GameState& state, const std::vector<CreatureView>& creatures);
void drawCreature(Painter& p, const CreatureView& creature);
void drawShot(Painter& p, const GameState& state, const ShotView& shot);

}  // namespace qiongli
