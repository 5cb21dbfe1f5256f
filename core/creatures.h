// Creatures and combat: the weapon table, the rules other units call (the
// drills, the tool), and the plain views the renderer and the drills draw
// from. The rules live in core/creatures.cpp, the drawers in
// core/creatures_draw.cpp, the bestiary in core/creatures_view.cpp.
#pragma once

#include "core/sections.h"
#include "core/state.h"
#include "core/tables.h"
#include "core/view.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qiongli {

// An attack record: a weapon's row, or what it becomes after modifiers.
struct WeaponRow {
  std::string_view id;
  double damage = 0, range = 0, cooldown = 0;
  std::string_view kind;   // pierce, blunt, fire, frost or energy
  double area = 0;         // splash radius around the first target; 0 = one target
  std::string_view ammo;   // item used per attack
  double power = 0;        // portable power used per attack
  double stun = 0;         // seconds a hit interrupts
  std::string_view label;  // over the shot
  std::string_view text;   // the bestiary's line
};

// Every weapon, in the bestiary's order; bare hands are not among them.
std::span<const WeaponRow> weapons();
const WeaponRow* findWeapon(std::string_view id);
extern const WeaponRow kBareHands;

// The weapon in hand: the equipped one when usable, else the first usable
// spear; empty for bare hands.
std::string equippedWeapon(const GameState& state);
// The weapon's record after the specialty and the loadout; none for an
// unlisted id.
std::optional<WeaponRow> weaponStats(const GameState& state, std::string_view weapon);

// A creature as it fights now: a warden's phase changes its shape and weakness.
struct Danger {
  const CreatureRow* row = nullptr;
  std::string_view kind, weak;
  double windup = 0, cooldown = 0;
  int phase = -1;  // 0..2 for a phased warden
};
std::optional<Danger> creatureDanger(const Creature& creature);
bool warningHits(const CreatureWarning& warning, Point at);

// The rules.
ActionResult equip(GameState& state, std::string_view weapon);
ActionResult attack(GameState& state);
ActionResult dodge(GameState& state, double dx, double dy);
using Walkable = bool (*)(const GameState&, double x, double y);
void stepCreatures(GameState& state, double dt, Walkable walkable);
void stepShadows(GameState& state, double dt);

// The bestiary panel.
PanelView bestiaryPanel(const PanelContext& context);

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

// The creatures of the current map (pacified ones too; defeated ones not)
// and the shot in the air.
std::optional<CreatureView> creatureView(const Creature& creature);
std::vector<CreatureView> creatureViews(const GameState& state);
std::optional<ShotView> currentShot(const GameState& state);

// The drawers, also used by the drill view.
void drawWarnings(Painter& p, const GameState& state, const std::vector<CreatureView>& creatures);
void drawCreature(Painter& p, const CreatureView& creature);
void drawShot(Painter& p, const GameState& state, const ShotView& shot);

}  // namespace qiongli
