// The frontier economy: encounters, production orders and aid. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

// Contributes the frontier economy as constant tables plus one saved section. The rows and two
// functions are gathered into a single Module, which is handed to the registry while the program's
// static objects are initialised. The section is created once per journey and its field list
// drives loading; this code does not advance the deliveries, cooldowns or counters it holds.
constexpr ItemRow kItems[] = {
    {.id = "compost", .name = "腐殖堆肥", .icon = "compost"},
    {.id = "stardew", .name = "星露",     .icon = "stardew"},
    {.id = "seal",    .name = "守护印记", .icon = "aidbeacon"},
};

// Each building id recurs in kBuildings below, so a rename has to change both tables. The last two
// stations cost 2 stardew each, 4 for the pair, while relaywork costs none and can be built before
// the player owns any.
constexpr RecipeRow kRecipes[] = {
    {.id = "composter",  .name = "林地堆肥箱", .category = "camp",     .cost = {{"wood", 10}, {"grass", 8}, {"stone", 4}},    .building = "composter",  .level = 2, .desc = "将种子与纤维做成堆肥。为育苗床追肥，或为营地土地补养。"},
    {.id = "relaywork",  .name = "共振工坊",   .category = "advanced", .cost = {{"board", 4}, {"ingot", 4}, {"crystal", 6}},  .building = "relaywork",  .level = 4, .desc = "四级经营：用共鸣凝结星露；五级后可修缮古代构件。可安排一批或三批订单。"},
    {.id = "matterloom", .name = "循环织造台", .category = "advanced", .cost = {{"board", 5}, {"alloy", 3}, {"stardew", 2}}, .building = "matterloom", .level = 6, .desc = "六级经营：消耗星露与共鸣生成建材或林地补给。产能与意识储备需要权衡。"},
    {.id = "aidbeacon",  .name = "远方守护台", .category = "advanced", .cost = {{"board", 5}, {"alloy", 4}, {"stardew", 2}}, .building = "aidbeacon",  .level = 7, .desc = "七级经营：回应已经接触的远方营地，选择物资援助。对方保留自己的生活方式。"},
};

// The encounters on the wild maps.
constexpr NodeRow kNodes[] = {
    {.id = "encounter", .name = "远征遭遇", .solid = true, .panel = "encounter"},
};

constexpr BuildingRow kBuildings[] = {
    {.id = "composter",  .inventory = true, .yields = true},
    {.id = "relaywork",  .inventory = true, .yields = true},
    {.id = "matterloom", .inventory = true, .yields = true},
    {.id = "aidbeacon",  .inventory = true, .yields = true},
};

// The visitor receives each member with its saved name. S is deduced, so one list serves both
// const and mutable objects; the names are part of the save format.
struct Delivery {
  std::string id;
  double remaining = 0;
  friend bool operator==(const Delivery&, const Delivery&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("id", s.id); v("remaining", s.remaining); }
};

// A new member must also be added to fields: the defaulted comparison picks it up by itself, but
// the visitor sees just what is listed there.
struct FrontierState {
  OrderedMap<std::string> choices;      // encounter id → option id
  std::vector<Delivery> deliveries;     // delayed replies on their way
  OrderedMap<std::int64_t> aidDone;     // aid realm → rounds completed
  OrderedMap<double> aidCooldown;       // aid realm → seconds
  std::int64_t care = 0;
  std::int64_t orders = 0;
  friend bool operator==(const FrontierState&, const FrontierState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("choices", s.choices); v("deliveries", s.deliveries); v("aidDone", s.aidDone);
    v("aidCooldown", s.aidCooldown); v("care", s.care); v("orders", s.orders);
  }
};

constexpr SectionKey<FrontierState> kFrontier{"frontier"};

// The absent test keeps a section that already exists, so running this on a loaded journey does
// not reset its progress.
void initialise(GameState& s, const JourneyOptions&) {
  if (kFrontier.absent(s)) kFrontier.make(s);
}

// Encounter choices and delayed replies; answered when the economy lands.
constexpr ActionRow kActions[] = {
    {.id = "encounter-choice", .attribute = "encounter-choice", .feature = "远征遭遇",
     .params = {{.name = "encounter-choice", .shown = "OPTION"}, {.name = "selected", .shown = "ENCOUNTER"}}},
    {.id = "delivery", .attribute = "delivery", .feature = "经营订单", .params = {{.name = "delivery", .shown = "DELIVERY"}}},
};

// Station buttons of the production buildings, answered when the economy lands.
constexpr StationRow kStations[] = {
    {.action = "frontier-collect"}, {.action = "improve"}, {.action = "fertilize"},
    {.action = "soil"},             {.action = "job:"},    {.action = "aid:"},
};

// Its panels, built when the economy lands.
constexpr PanelRow kPanels[] = {
    {.id = "settlement", .title = "营地有了新的生活", .eyebrow = "3.4.0 · 流畅与交锋开发版"},
    {.id = "encounter", .title = "远征遭遇", .eyebrow = "远征"},
};

// The tables have static storage duration, so they stay valid for as long as the registry may
// refer to them.
Module frontierModule() {
  return {.name = "frontier",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .save = {.whenPresent = true, .requiredFrom = 7, .missing = "缺少营地经营进度"},
          .initialise = initialise,
          .load = loadSection<FrontierState>,
          .actions = kActions,
          .stations = kStations,
          .panels = kPanels};
}

}  // namespace

// The initialiser is wanted for its side effect. Order between source files is unspecified, so
// nothing here may rely on another module being declared first.
[[maybe_unused]] const bool kDeclared = declareModule(frontierModule());

}  // namespace qiongli
