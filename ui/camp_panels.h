// The camp panels: craft, tech, bag, station (one building), growth and
// dismantle. They only show the journey and carry the button attributes of the
// input layer; every rule behind a button lives in core/crafting.h and the
// module that owns it, so what a panel shows as refused is what the action
// would refuse.
#pragma once

#include "core/state.h"
#include "core/tables.h"
#include "core/view.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qiongli {

struct UiState;

// Registers the six panels with the panel registry.
// The camp panel of that id (craft, tech, bag, station, growth, dismantle), or nothing.
std::optional<PanelView> campPanel(std::string_view id, const GameState& state, const UiState& ui);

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
// The craft tab before or after this one, wrapping round.
std::string_view craftTabBeside(std::string_view tab, bool backward);
PanelView techPanel(const GameState& state);
PanelView bagPanel(const GameState& state);
PanelView stationPanel(const GameState& state, std::string_view buildingId);
PanelView growthPanel(const GameState& state);
PanelView dismantlePanel(const GameState& state, std::string_view buildingId);

// ---- Facts other modules own --------------------------------------------------------
// Tier names, promotion conditions and stations, trials and objectives, the
// final choice and the weapons come from the modules' answers
// (core/queries.h); a module's own station sections from its registration.

struct CampCondition {
  bool ok = false;
  std::string text;
};

}  // namespace qiongli
