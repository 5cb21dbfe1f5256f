// The registry through which the core meets the feature modules.
// A module is a plain record: its name (the save key of its section), its
// table rows, its save history, its four hooks (initialise, validate, step,
// actions), the events it answers and the facts it gives. The core walks the
// installed modules in the orders their Place gives and never names one; a
// module that is not built is simply not installed.
#pragma once

#include "core/actions.h"
#include "core/state.h"
#include "core/tables.h"
#include "core/view.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

struct JourneyOptions {
  std::string mode = "survival";        // "explore" or "survival"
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
  bool attuning = false;  // a trial attunement was running when the step began
};

// How a module's section has changed across save versions.
struct SaveRules {
  int checkFrom = 0;              // its check runs for saves of this version and later
  bool whenPresent = false;       // ...and only when the save holds the section
  int requiredFrom = 0;           // from this version a save without the section is refused
  const char* missing = nullptr;  // with this message
  int droppedBelow = 0;           // below this version the saved section is dropped unread
  bool storedMaps = false;        // its check also runs on every stored map
};

// A station panel button the module answers ("cook:" ends in a colon: every
// action starting so). Without a handler the button is refused as unknown.
struct StationRow {
  std::string_view action;
  ActionResult (*run)(GameState&, std::string_view action, Building&) = nullptr;
  bool closes = false;  // success closes the panel
};

// What happens in the world that a module may answer, called in installation
// order. Every slot may be empty.
struct Events {
  // A building was placed; one is about to go.
  void (*built)(GameState&, Building&) = nullptr;
  // Refusals of dismantling: work in progress (asked before the building must
  // be empty), then the module's own conditions (after). Empty: allowed.
  std::string (*busy)(const GameState&, const Building&) = nullptr;
  std::string (*keep)(const GameState&, const Building&) = nullptr;
  void (*dismantled)(GameState&, const Building&) = nullptr;
  // An item recipe was made.
  void (*crafted)(GameState&, const RecipeRow&) = nullptr;
  // The item's own use (power cells, weapons, lures), asked before eating.
  std::optional<ActionResult> (*use)(GameState&, const ItemRow&) = nullptr;
  // Something edible was eaten.
  void (*eaten)(GameState&, const ItemRow&) = nullptr;
  // The player touched a node; a result takes the place of the node's own.
  std::optional<ActionResult> (*touched)(GameState&, MapNode&) = nullptr;
  // The panel a building opens when touched or managed; empty: its row's.
  std::string_view (*panel)(const GameState&, const Building&) = nullptr;
  // A gathering hit landed on a node; the node was used up.
  void (*hit)(GameState&, const MapNode&) = nullptr;
  void (*depleted)(GameState&, const MapNode&, const NodeRow&) = nullptr;
  // Where a building may not stand; empty: allowed.
  std::string (*placement)(const GameState&, std::string_view type, double x, double y) = nullptr;
  // The attack control is held (inside the step, after gathering).
  void (*attack)(GameState&) = nullptr;
  // The night shadows' step, every step of the night.
  void (*night)(GameState&, double dt) = nullptr;
  // The player slept the night away at a campfire.
  void (*slept)(GameState&) = nullptr;
  // The journey is about to end in death.
  void (*death)(GameState&) = nullptr;
  // The shore-keeper brought the player back.
  void (*rescued)(GameState&) = nullptr;
  // A recovery from death this module offers, in recovery order.
  std::optional<ActionResult> (*recover)(GameState&) = nullptr;
  // The player arrived on another map.
  void (*travelled)(GameState&) = nullptr;
  // The death mode was chosen ("explore" or "survival").
  void (*modeChosen)(GameState&, std::string_view mode) = nullptr;
  // Runs the step instead of the world (a village visit); true when it did.
  bool (*replaceStep)(GameState&, const StepInput&) = nullptr;
  // The interact control, before the nearest thing in reach is used (talking
  // to a resident inside a village).
  std::optional<ActionResult> (*interact)(GameState&) = nullptr;
  // An attack used portable power; the player dodged away from a point.
  void (*powerUsed)(GameState&, double amount) = nullptr;
  void (*dodged)(GameState&, Point from) = nullptr;
};

// Facts the core and the interface ask of a module's section. The accessors
// in core/queries.h hold each default, for when no module answers.
struct Answers {
  std::string_view (*campaign)(const GameState&) = nullptr;
  std::string_view (*focus)(const GameState&) = nullptr;
  std::string_view (*mode)(const GameState&) = nullptr;
  double (*satiety)(const GameState&) = nullptr;
  bool (*inVillage)(const GameState&) = nullptr;
  bool (*rescueLeft)(const GameState&) = nullptr;
  bool (*creative)(const GameState&) = nullptr;
  bool (*contractDone)(const GameState&) = nullptr;
  double (*storageReach)(const GameState&, const Building&) = nullptr;
  bool (*walkable)(const GameState&, double x, double y) = nullptr;
  double (*speed)(const GameState&) = nullptr;
  bool (*danger)(const GameState&, double radius) = nullptr;
  std::string_view (*openingPanel)(const GameState&) = nullptr;
  // What the HUD and the panels show for the module.
  std::optional<std::string> (*villageName)(const GameState&) = nullptr;
  std::optional<std::string> (*residentNear)(const GameState&) = nullptr;
  std::string (*tierName)(std::int64_t level) = nullptr;
  std::string (*tierDescription)(std::int64_t level) = nullptr;
  std::string (*promotionStation)(std::int64_t level) = nullptr;
  std::optional<std::vector<Condition>> (*promotionConditions)(const GameState&) = nullptr;
  std::optional<Goal> (*guideGoal)(const GameState&) = nullptr;
  std::vector<Advice> (*advice)(const GameState&) = nullptr;
  std::string (*endingChoice)(const GameState&) = nullptr;
  std::optional<std::string> (*beginnerGoal)(const GameState&) = nullptr;
  bool (*expert)(const GameState&) = nullptr;
  int (*handbookReady)(const GameState&) = nullptr;
  void (*abilities)(const GameState&, Abilities&) = nullptr;
  std::optional<Source> (*materialSource)(const GameState&, std::string_view item) = nullptr;
  void (*layoutEffects)(const GameState&, std::string_view type, Point at, std::vector<Effect>&) = nullptr;
  bool (*inspectable)(const GameState&, std::string_view id) = nullptr;
  std::optional<std::string> (*memorySpot)(const GameState&, Point at) = nullptr;
  std::optional<DeathReview> (*deathReview)(const GameState&) = nullptr;
  bool (*companionRun)(const GameState&) = nullptr;
  std::string (*runSeed)(const GameState&) = nullptr;
  std::optional<std::string> (*nodeName)(const GameState&, const MapNode&) = nullptr;
  // The trials done as {trial name, chosen option or empty}; the odyssey
  // campaign's objectives of a tier; whether an item is a weapon.
  std::optional<std::vector<std::pair<std::string, std::string>>> (*completedTrials)(const GameState&) = nullptr;
  std::optional<std::vector<Condition>> (*objectives)(const GameState&, int tier) = nullptr;
  bool (*isWeapon)(std::string_view item) = nullptr;
  // What changes a fight: the weapon's specialty as {id, name}; a loadout item
  // worn; portable power left; a deep companion run; a companion following;
  // the active lures of the current map, oldest first.
  std::optional<std::pair<std::string, std::string>> (*specialty)(const GameState&, std::string_view weapon) = nullptr;
  bool (*loadout)(const GameState&, std::string_view item) = nullptr;
  std::optional<double> (*portablePower)(const GameState&) = nullptr;
  bool (*deepRun)(const GameState&) = nullptr;
  bool (*follows)(const GameState&, std::string_view companion) = nullptr;
  std::vector<Point> (*lures)(const GameState&) = nullptr;
  // What the advice cards ask of villages and camp robots.
  bool (*villageUnmet)(const GameState&, std::string_view village) = nullptr;
  bool (*robotless)(const GameState&) = nullptr;
  // When it last rained at home, for the patter of the ambience.
  std::optional<double> (*lastRainAt)(const GameState&) = nullptr;
};

struct Module {
  std::string_view name;
  std::span<const ItemRow> items;
  std::span<const NodeRow> nodes;
  std::span<const RecipeRow> recipes;
  std::span<const BuildingRow> buildings;
  std::span<const TechRow> techs;
  std::span<const DishRow> dishes;  // merged with its recipes
  std::span<const CreatureRow> creatures;  // merged in installation order
  SaveRules save;

  // Creates the section when absent and adds fixed map objects whose id is
  // missing, so running it again is harmless.
  void (*initialise)(GameState&, const JourneyOptions&) = nullptr;
  // Checks the section in a parsed save; returns the refusal message or null.
  const char* (*validate)(const Json& record, int version) = nullptr;
  // Turns the section's saved JSON into the module's own struct.
  void (*load)(Section&, const Json&) = nullptr;
  void (*step)(GameState&, const StepInput&) = nullptr;
  // Its rows of the action table and its station panel buttons.
  std::span<const ActionRow> actions;
  std::span<const StationRow> stations;
  Events on;
  Answers answers;
  // What it shows: its panels, its drawings and its figures in the world.
  std::span<const PanelRow> panels;
  std::span<const StationSection> stationSections;
  std::span<const Drawer> drawers;
  Figures figures;
};

// Where an installed module stands in the game's fixed orders: 1 first, 0
// takes no part. The installation order itself is the save order and the
// order of the initialisers in a new journey.
struct Place {
  int step = 0;                                      // inside the simulation step
  int items = 0, nodes = 0, recipes = 0, techs = 0;  // merging rows (recipes with building rows)
  int check = 0;                                     // checks while a save loads
  int complete = 0;                                  // initialisers completing a loaded save
  int recover = 0;                                   // recoveries after the shore-keeper's
};

enum class Order { install, step, items, nodes, recipes, techs, check, complete, recover };

// Every module unit ends with the one line that offers it to the game:
//   const bool kDeclared = declareModule(frontierModule());
// The installation list (game/install.cpp) then places it by name.
bool declareModule(const Module& module);
// Null for a name no unit of this program declared.
const Module* declaredModule(std::string_view name);
std::vector<std::string_view> declaredModules();

// Adds a module at the end of the installation, or puts it in the place of
// the one of the same name.
void installModule(const Module& module, const Place& place);
void uninstallModule(std::string_view name);
void clearModules();
const Module* findModule(std::string_view name);
// The modules taking part in an order, in it.
const std::vector<const Module*>& modules(Order order = Order::install);

// Typed loading for the load hook: .load = loadSection<FrontierState>.
template <class T>
void loadSection(Section& section, const Json& j) {
  readJson(j, section.emplace<T>());
}

}  // namespace qiongli
