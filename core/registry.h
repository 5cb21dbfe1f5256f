// The registry through which the core calls the feature modules.
// A module is a plain record of its name (the save key of its section), its
// table rows and its hooks, always in this order: initialise, validate, step,
// actions. The core looks modules up by name in its fixed orders and skips a
// name nobody registered, so a module that is not built yet is simply absent.
#pragma once

#include "core/state.h"
#include "core/tables.h"

#include <span>
#include <string_view>
#include <vector>

namespace qiongli {

struct JourneyOptions {
  std::string mode = "survival";      // "explore" or "survival"
  std::optional<std::string> campaign;  // "odyssey" or absent (classic)
  bool loading = false;  // completing a loaded save rather than making a new journey
};

// Held controls for one simulation step.
struct Controls {
  double x = 0, y = 0;
  bool sprint = false, interact = false, attack = false;
};

// What a module's step is told.
struct StepInput {
  double dt = 0;
  Controls controls;
  bool moved = false;     // the player moved by hand this step
  bool attacked = false;  // the attack control was held this step
};

struct Module {
  std::string_view name;
  std::span<const ItemRow> items;
  std::span<const NodeRow> nodes;
  std::span<const RecipeRow> recipes;
  std::span<const BuildingRow> buildings;
  std::span<const TechRow> techs;

  // Creates the section when absent and adds fixed map objects whose id is
  // missing, so running it again is harmless.
  void (*initialise)(GameState&, const JourneyOptions&) = nullptr;
  // Checks the section in a parsed save; returns the refusal message or null.
  const char* (*validate)(const Json& record, int version) = nullptr;
  // Turns the section's saved JSON into the module's own struct.
  void (*load)(Section&, const Json&) = nullptr;
  void (*step)(GameState&, const StepInput&) = nullptr;
  // Called right after the homestead initialiser of a new journey.
  void (*setMode)(GameState&, std::string_view mode) = nullptr;
  // A recovery from death this module offers; nothing when it does not apply.
  std::optional<ActionResult> (*recover)(GameState&) = nullptr;
};

// Facts and small services the core needs from sections it does not own.
// A module fills its slots when it registers; an empty slot reads as the
// module being absent, and the core takes the default written beside it.
struct SectionQueries {
  // odyssey: "odyssey" or "classic" (absent: "classic")
  std::string_view (*campaign)(const GameState&) = nullptr;
  // odyssey: "craft", "care" or empty (absent: empty)
  std::string_view (*focus)(const GameState&) = nullptr;
  // homestead: "explore" or "survival" (absent: "survival")
  std::string_view (*mode)(const GameState&) = nullptr;
  // homestead: seconds of trail-meal satiety left (absent: 0)
  double (*satiety)(const GameState&) = nullptr;
  // homestead: drops its own channel (absent: nothing to drop)
  void (*clearHomesteadChannel)(GameState&) = nullptr;
  // settlements: the beginner rescue was used (absent: used, so never offered)
  bool (*mercyUsed)(const GameState&) = nullptr;
  void (*useMercy)(GameState&) = nullptr;
  // settlements: notes why the journey ended, before status becomes "dead"
  void (*recordDeath)(GameState&) = nullptr;
  // symbiosis: inside a companion rift realm, whether a point lies on its paths
  // (absent: every point does)
  bool (*onRiftPath)(const GameState&, double x, double y) = nullptr;
  // symbiosis: the carried loadout holds this module item (absent: no)
  bool (*hasLoadout)(const GameState&, std::string_view item) = nullptr;
  // rural: the player is walking inside a village (absent: never)
  bool (*inVillage)(const GameState&) = nullptr;
  // settlements: the tier a village node asks before it opens (absent: 1)
  int (*villageTier)(const GameState&, const MapNode&) = nullptr;
  // homestead: picks up a lost pack (absent: refused)
  std::optional<ActionResult> (*pickUpLostPack)(GameState&, MapNode&) = nullptr;
  // camp memory: remembers a node that was hit
  void (*rememberNode)(GameState&, const MapNode&) = nullptr;
  // odyssey: a node was depleted (land health, pick-up sparkles)
  void (*nodeDepleted)(GameState&, const MapNode&, const NodeRow&) = nullptr;
  // combat: a held attack, and the night shadows' step (absent: none)
  void (*heldAttack)(GameState&) = nullptr;
  void (*nightShadows)(GameState&, double dt) = nullptr;
  // combat: whether a living creature or night shadow is within the radius
  bool (*threatWithin)(const GameState&, double radius) = nullptr;
  // combat: drops every creature's pending warning
  void (*clearWarnings)(GameState&) = nullptr;
};
SectionQueries& queries();

void registerModule(const Module& module);
const Module* findModule(std::string_view name);
void clearModules();

// Fixed orders.
inline constexpr std::string_view kInitialiseOrder[] = {
    "expansion", "wilderness", "living", "expedition", "homestead", "frontier",
    "odyssey", "symbiosis", "settlements", "robotics", "rural", "campLiving"};
// The module steps inside the simulation step.
inline constexpr std::string_view kStepOrder[] = {
    "expansion", "wilderness", "living", "expedition", "homestead", "frontier",
    "odyssey", "symbiosis", "settlements", "robotics", "rural"};
// Recoveries after the shore-keeper's rescue.
inline constexpr std::string_view kRecoverOrder[] = {"symbiosis", "homestead"};

}  // namespace qiongli
