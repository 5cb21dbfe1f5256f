// The camp panels: craft, tech, bag, station (one building), growth and
// dismantle. They only show the journey and carry the button attributes of the
// input layer; every rule behind a button lives in core/crafting.h and the
// module that owns it, so what a panel shows as refused is what the action
// would refuse.
#pragma once

#include "core/state.h"
#include "core/tables.h"
#include "ui/panel_registry.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qiongli {

// Registers the six panels with the panel registry.
void registerCampPanels();

// ---- What the panels compute --------------------------------------------------

// One entry of a cost line: the held count (rounded down) against the need.
struct CostPart {
  std::string id;
  std::string name;
  double held = 0;
  int need = 0;
  bool missing = false;
  bool fromStorage = false;  // chests nearby add to the bag's own count
};
// With storage the held count is craftAmount (bag plus storage in reach),
// otherwise the player's own amount.
std::vector<CostPart> costParts(const GameState& state, std::span<const Amount> cost, bool withStorage);

// The craft panel's recipes of one tab: table order, tiers up to the player's + 1.
std::vector<const RecipeRow*> tabRecipes(const GameState& state, std::string_view tab);
// Whether the "×5" button is offered (items without durability, not unique)
// and whether it is enabled (the craft allowed and five times the cost held).
bool offersBatch(const RecipeRow& recipe);
bool batchAllowed(const GameState& state, const RecipeRow& recipe);

// The note under a bag entry.
std::string bagNote(const GameState& state, std::string_view item);

// What dismantling a building type gives back: half of each material of its
// recipe, rounded down; currencies never.
std::vector<Amount> dismantleRefund(std::string_view type);

// A row of the storage grid of a chest or synthesizer.
struct StorageRow {
  std::string item;
  std::int64_t bag = 0, held = 0;
  bool canStore = false, canTake = false;
};
std::vector<StorageRow> storageRows(const GameState& state, const Building& building);

// Why meditating at this campfire would be refused now, empty when it would not.
std::string meditationRefusal(const GameState& state, const Building& campfire);

// The panels themselves, with the panel state they read handed in.
PanelView craftPanel(const GameState& state, std::string_view tab);
PanelView techPanel(const GameState& state);
PanelView bagPanel(const GameState& state);
PanelView stationPanel(const GameState& state, std::string_view buildingId);
PanelView growthPanel(const GameState& state);
PanelView dismantlePanel(const GameState& state, std::string_view buildingId);

// ---- Facts other modules own --------------------------------------------------------
// Tier names, promotion conditions and stations and the final choice come from
// appHooks() (ui/app.h). The rest are here; until the module that owns one
// fills it, an empty slot shows nothing of that kind.

struct CampCondition {
  bool ok = false;
  std::string text;
};

struct CampPanelSources {
  // tiers: completed trials as {trial name, chosen option name or empty}.
  std::function<std::vector<std::pair<std::string, std::string>>(const GameState&)> completedTrials;
  // odyssey: the objectives of a tier in the odyssey campaign.
  std::function<std::vector<CampCondition>(const GameState&, int tier)> odysseyObjectives;
  // combat: the item belongs to the weapons table.
  std::function<bool(std::string_view item)> isWeapon;
};
CampPanelSources& campPanelSources();

// Sections of the station panel that feature modules write, in the panel's
// order. Each returns HTML (its texts escaped), empty when it does not apply.
enum class StationSlot {
  robotDock,  // the dock section (robots)
  layout,     // the layout card of building auras (robots)
  pen,        // coops and pens (rural)
  frontier,   // improvement and production (frontier)
  camp,       // shelter, cookpot, trap (wilderness); field desk, nursery, drying rack (homestead)
};
using StationSection = std::function<std::string(const GameState&, const Building&)>;
void registerStationSection(StationSlot slot, StationSection section);

}  // namespace qiongli
