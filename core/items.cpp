// The core's own items and resource nodes, and the merge of every module's rows
// (items, nodes, recipes, building types and techs).

#include "core/registry.h"
#include "core/tables.h"

namespace qiongli {
namespace {

// id             name        icon        effects
constexpr ItemRow kItems[] = {
    {.id = "wood",        .name = "木材",     .icon = "wood"},
    {.id = "twig",        .name = "树枝",     .icon = "twig"},
    {.id = "stone",       .name = "石料",     .icon = "rock"},
    {.id = "flint",       .name = "燧石",     .icon = "flint"},
    {.id = "grass",       .name = "纤维",     .icon = "grass"},
    {.id = "berry",       .name = "浆果",     .icon = "bush",    .food = 13, .health = 1},
    {.id = "seed",        .name = "种子",     .icon = "seed"},
    {.id = "flower",      .name = "荧光花",   .icon = "flower"},
    {.id = "ore",         .name = "铜矿",     .icon = "ore"},
    {.id = "ingot",       .name = "铜锭",     .icon = "ingot"},
    {.id = "crystal",     .name = "原晶",     .icon = "crystal"},
    {.id = "board",       .name = "木板",     .icon = "board"},
    {.id = "cooked",      .name = "烤浆果",   .icon = "food",    .food = 30, .health = 7},
    {.id = "ration",      .name = "旅行口粮", .icon = "food",    .food = 48, .health = 12},
    {.id = "axe",         .name = "石斧",     .icon = "axe",     .durability = 90},
    {.id = "pickaxe",     .name = "石镐",     .icon = "pickaxe", .durability = 110},
    {.id = "spear",       .name = "石矛",     .icon = "spear",   .durability = 120},
    {.id = "copperSpear", .name = "铜矛",     .icon = "spear",   .durability = 180, .repair = {{"ingot", 1}, {"wood", 1}}},
    {.id = "torch",       .name = "火炬",     .icon = "torch"},
    {.id = "bedroll",     .name = "草编睡袋", .icon = "bedroll"},
};

// Columns: id, name, tool, hp, seconds per hit, drop, regrow seconds, ecology;
// solid ones keep buildings at a distance; size is as drawn.
constexpr NodeRow kNodes[] = {
    {.id = "tree",    .name = "青杉",       .tool = "axe",     .hp = 3, .time = 0.65, .drop = {{"wood", 4}, {"twig", 1}, {"seed", 1}}, .eco = -1.2, .solid = true, .size = 145},
    {.id = "rock",    .name = "岩石",       .tool = "pickaxe", .hp = 3, .time = 0.65, .drop = {{"stone", 5}, {"flint", 2}},             .eco = -0.3, .solid = true, .size = 78},
    {.id = "ore",     .name = "铜矿脉",     .tool = "pickaxe", .hp = 4, .time = 0.65, .drop = {{"ore", 5}, {"stone", 2}},               .eco = -0.8, .solid = true, .size = 78},
    {.id = "crystal", .name = "原晶簇",     .tool = "pickaxe", .hp = 4, .time = 0.75, .drop = {{"crystal", 3}, {"stone", 1}},           .eco = -0.5, .solid = true, .size = 78},
    {.id = "bush",    .name = "浆果丛",                        .hp = 1, .time = 0.65, .drop = {{"berry", 4}, {"seed", 1}}, .regrow = 150, .size = 78},
    {.id = "grass",   .name = "长草",                          .hp = 1, .time = 0.45, .drop = {{"grass", 4}},              .regrow = 130},
    {.id = "twig",    .name = "枯枝",                          .hp = 1, .time = 0.45, .drop = {{"twig", 3}}},
    {.id = "flint",   .name = "散落燧石",                      .hp = 1, .time = 0.45, .drop = {{"flint", 3}, {"stone", 1}}},
    {.id = "flower",  .name = "荧光花",                        .hp = 1, .time = 0.65, .drop = {{"flower", 3}},             .regrow = 170},
    // The ruin gives its currencies once, with its last (only) hit.
    {.id = "ruin",    .name = "先行者遗迹",                    .hp = 1, .time = 1.8,  .drop = {{"crystal", 2}}, .insight = 9, .resonance = 3, .solid = true, .size = 122},
};

// The merged tables that the whole program reads. They hold nothing until installTables fills
// them, and the accessors below hand them out as const, so changes to them are made in this file.
ItemTable gItems;
NodeTable gNodes;
RecipeTable gRecipes;
BuildingTable gBuildings;
// Building names have no constant array of their own. These rows are built at run time from the
// recipes and kept here as the source for gBuildingNames.
std::vector<BuildingName> gBuildingNameRows;
BuildingNameTable gBuildingNames;
TechTable gTechs;
DishTable gDishes;
CreatureTable gCreatures;

}  // namespace

// The core's rows alone, without any module's. The arrays have static storage, so the spans stay
// valid for the whole run.
std::span<const ItemRow> coreItems() { return kItems; }
std::span<const NodeRow> coreNodes() { return kNodes; }

// Each accessor returns the same object every time, and installTables refills it in place, so a
// reference taken earlier shows the new contents afterwards.
const ItemTable& ITEMS() { return gItems; }
const NodeTable& NODES() { return gNodes; }
const RecipeTable& RECIPES() { return gRecipes; }
const BuildingTable& BUILDINGS() { return gBuildings; }
const BuildingNameTable& BUILDING_NAMES() { return gBuildingNames; }
const TechTable& TECHS() { return gTechs; }
const DishTable& DISHES() { return gDishes; }
const CreatureTable& CREATURES() { return gCreatures; }

// Takes the first match in merge order, so a core recipe wins over a module's for the same
// building, and returns null when nothing builds the type. Pass a non-empty type, since an empty
// one equals the building field of recipes that build nothing.
const RecipeRow* recipeForBuilding(std::string_view type) {
  for (const RecipeRow* r : gRecipes)
    if (r->building == type) return r;
  return nullptr;
}

std::string_view resourceName(std::string_view id) {
  // Insight and resonance are currencies with no item row, given for instance by the ruin node, so
  // they are answered before the lookup.
  if (id == "insight") return "洞见";
  if (id == "resonance") return "共鸣";
  const ItemRow* row = gItems.find(id);
  // An unknown id comes back as its own name. That view shares the caller's characters, so it must
  // not outlive them.
  return row ? row->name : id;
}

std::string buildingName(std::string_view type) {
  const BuildingName* n = gBuildingNames.find(type);
  // Copies into a string, so unlike resourceName the result stays valid even when an unknown type
  // is returned as its own name.
  return std::string(n ? n->name : type);
}

// Clears every table before refilling it, so a second call rebuilds the tables instead of adding
// to them. Modules must be registered by then.
void installTables() {
  // The core's rows first, then the modules' in their merge orders.
  gItems.clear();
  gNodes.clear();
  gItems.add(kItems);
  for (const Module* m : modules(Order::items)) gItems.add(m->items);
  gNodes.add(kNodes);
  for (const Module* m : modules(Order::nodes)) gNodes.add(m->nodes);

  gRecipes.clear();
  gBuildings.clear();
  gTechs.clear();
  gDishes.clear();
  gRecipes.add(coreRecipes());
  gBuildings.add(coreBuildings());
  // Recipes, buildings and dishes share one merge order. Dishes have no core rows, so that table
  // starts with the first module's.
  for (const Module* m : modules(Order::recipes)) {
    gRecipes.add(m->recipes);
    gBuildings.add(m->buildings);
    gDishes.add(m->dishes);
  }
  gTechs.add(coreTechs());
  // Techs follow an order of their own, which need not match that of the recipes.
  for (const Module* m : modules(Order::techs)) gTechs.add(m->techs);

  gCreatures.clear();
  // Creatures come from modules alone, in the plain order that runInitialisers also uses.
  for (const Module* m : modules()) gCreatures.add(m->creatures);

  // Building names come from the building recipes, in list order.
  gBuildingNames.clear();
  // Emptied only after the name table above, so that table never holds entries whose rows are
  // gone.
  gBuildingNameRows.clear();
  // Needs the merged gRecipes, so it comes after the recipe loop. All rows are pushed before the
  // table sees them, because a growing vector moves its elements.
  for (const RecipeRow* r : gRecipes)
    if (!r->building.empty()) gBuildingNameRows.push_back({r->building, r->name});
  gBuildingNames.add(gBuildingNameRows);
}

}  // namespace qiongli
