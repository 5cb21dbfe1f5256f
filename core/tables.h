// Row types of the content tables and the merged, read-only tables.
// Each unit keeps its own rows as static constant data; installTables merges
// them once at start-up in the game's fixed order. Lookups of unlisted ids are
// the caller's error and return nullptr.
#pragma once

#include "core/ids.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

struct Amount {
  std::string_view id;
  int count = 0;
};

// A short fixed list of amounts, written inline in a table row.
template <std::size_t N>
struct Amounts {
  std::array<Amount, N> at{};
  std::size_t n = 0;
  constexpr Amounts() = default;
  constexpr Amounts(std::initializer_list<Amount> list) {
    for (const Amount& a : list) at[n++] = a;
  }
  constexpr const Amount* begin() const { return at.data(); }
  constexpr const Amount* end() const { return at.data() + n; }
  constexpr bool empty() const { return n == 0; }
  operator std::span<const Amount>() const { return {at.data(), n}; }
  constexpr int operator[](std::string_view id) const {
    for (const Amount& a : *this)
      if (a.id == id) return a.count;
    return 0;
  }
};

// An inventory item. Effects are what eating it does; durability marks a tool,
// weapon or armour whose wear lives in the journey's durability map.
struct ItemRow {
  std::string_view id, name, icon;
  double food = 0, health = 0, clarity = 0;
  int durability = 0;
  bool unique = false;
  double satiety = 0;  // homestead satiety set on eating; 0 = none
  bool warmth = false;  // eating moves the felt temperature halfway to 25
  double drying = 0;    // eating lowers wetness by this much
  std::string_view useNote;  // using it only says this (worn, not used)
  Amounts<2> repair;    // restoring its durability at the table; empty: flint 1, twig 1
  constexpr bool edible() const { return food > 0 || health > 0; }
};

// A kind of object on a map. time 0 and no drop: an object that opens a panel.
struct NodeRow {
  std::string_view id, name;
  std::string_view tool;  // axe, pickaxe or rod; empty = bare hands
  int hp = 1;
  double time = 0;        // seconds per hit
  Amounts<3> drop;        // given by the last hit
  double regrow = 0;      // seconds until it returns; 0 = never
  double eco = 0;         // ecology change when depleted
  int level = 1;          // lowest tier that may gather it
  double insight = 0, resonance = 0;
  bool solid = false;     // no building may stand within the clearing around it
  std::string_view panel;  // touching it opens this panel instead of gathering
  std::string_view note;   // touching it only says this (when no module takes it)
  double size = 50;        // drawn size in world units
};

// A short fixed list of ids (a tech's prerequisites).
template <std::size_t N>
struct Ids {
  std::array<std::string_view, N> at{};
  std::size_t n = 0;
  constexpr Ids() = default;
  constexpr Ids(std::initializer_list<std::string_view> list) {
    for (std::string_view id : list) at[n++] = id;
  }
  constexpr const std::string_view* begin() const { return at.data(); }
  constexpr const std::string_view* end() const { return at.data() + n; }
  constexpr bool empty() const { return n == 0; }
};

// Something the player makes: exactly one of `item` (made `count` at a time)
// or `building` (placed; its id equals the recipe id).
struct RecipeRow {
  std::string_view id, name;
  std::string_view category;  // crafting tab: tools, survival, materials, camp, advanced, weapons
  Amounts<4> cost;            // may name insight and resonance
  std::string_view item, building;
  int count = 1;
  std::string_view tech;      // must be researched first
  std::string_view station;   // must be near: "campfire" (burning) or "furnace"
  int level = 1;              // lowest tier
  bool contract = false;      // needs the first homestead contract delivered
  std::string_view desc;
};

// What a building type does beyond its recipe. Every building recipe has one
// row, merged in recipe order.
enum class Transfer { none, both, takeOnly };
struct BuildingRow {
  std::string_view id;
  double size = 118;                 // drawn size in world units
  double light = 0;                  // light radius (a campfire while burning, the beacon once lit)
  bool inventory = false;            // holds an ItemBag from the day it is built
  bool storage = false;              // its items count as the player's stock for crafting nearby
  Transfer transfer = Transfer::none;  // the chest panel: store and take, or take only
  std::string_view nearNode;         // placement needs a node of this type within nearRadius
  double nearRadius = 0;
  std::string_view nearText;
  std::string_view onePerMap;        // refusal for a second one on the same map
  std::string_view region;           // placement only in this region
  std::string_view regionText;
  std::string_view homeText;         // refusal away from the home island; empty: anywhere
  bool riftCamp = false;             // may stand in a temporary companion rift
  bool bagOnLoad = false;            // a loaded save gives it an empty bag when it has none
  std::string_view panel;            // touching it opens this panel; empty: the station panel
  std::string_view manage;           // the camp list's manage button opens this; empty: the station panel
  std::string_view note;             // touching it only says this
  bool grid = false;                 // in the odyssey campaign it runs on the power grid, not by itself
  bool yields = false;               // what it makes waits in its bag to be taken
  std::string_view sprite;           // its picture when not named after it
};

// A creature kind. A row without its own range, windup or cooldown takes the
// defaults (range 240 for ranged attackers, 130 for the rest; 1.2 s; 2.8 s).
struct CreatureRow {
  std::string_view id, name;
  double hp = 0, damage = 0, speed = 0;  // maximum hp; per hit; units per second
  double range = 0, windup = 0, cooldown = 0;  // start distance; seconds warning to hit; seconds between attacks
  std::string_view kind;  // attack shape: charge, ranged, slam, beam or ring
  std::string_view weak;  // the damage kind it takes double from
  bool armor = false;     // pierce damage is reduced
  bool boss = false;      // a warden: never returns once defeated
  bool neutral = false;   // does not attack until alerted
  std::string_view behavior;  // alarm, armor, light, burrow, neutral or guardian
  double aggro = 0;           // notices the player this close; 0: 280 (340 for a warden)
  bool pack = false;          // rallies to an alert one of its kind within 420
  double slowsPlayer = 0;     // seconds its hit slows the player
  Ids<3> phases, phaseWeak;   // a warden's shapes and weaknesses by third of health
  Amounts<3> drop;
  std::string_view color;  // on maps and in the bestiary
  std::string_view tip;    // the bestiary's advice
  constexpr double reach() const { return range > 0 ? range : kind == "ranged" ? 240 : 130; }
  constexpr double windupTime() const { return windup > 0 ? windup : 1.2; }
  constexpr double rest() const { return cooldown > 0 ? cooldown : 2.8; }
};

// A tech of the research tree, paid from the player's own stock.
struct TechRow {
  std::string_view id, name;
  std::string_view branch;  // "matter" or "mind"
  int level = 1;
  Ids<2> prereq;
  Amounts<3> cost;
  int planted = 0;          // trees the player must have planted first
  std::string_view text;
};

// A dish stewed in the cooking pot; the dish made is the item of the same id.
struct DishRow {
  std::string_view id, name;
  Amounts<4> cost;      // paid when the stew starts; nearby storage counts
  double seconds = 12;  // on the fire
  std::string_view text;
  std::string_view discovery;  // recorded when the dish is first taken from a pot
};

// A building type and its display name, derived from the building recipes.
struct BuildingName {
  std::string_view id, name;
};

template <class Row>
class Table {
 public:
  void add(std::span<const Row> rows) {
    for (const Row& r : rows) rows_.push_back(&r);
    // The first row of an id is the one found.
    index_.reset(rows_.size());
    for (const Row* r : rows_) index_.insert(r);
  }
  const Row* find(std::string_view id) const { return index_.find(id); }
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  std::size_t size() const { return rows_.size(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  void clear() { rows_.clear(); index_.reset(0); }

 private:
  static std::string_view idOf(const Row& r) { return r.id; }

  std::vector<const Row*> rows_;
  // The step looks rows up by id many times over.
  IdIndex<Row, &Table::idOf> index_;
};

using ItemTable = Table<ItemRow>;
using NodeTable = Table<NodeRow>;
using RecipeTable = Table<RecipeRow>;
using BuildingTable = Table<BuildingRow>;
using BuildingNameTable = Table<BuildingName>;
using TechTable = Table<TechRow>;
using DishTable = Table<DishRow>;
using CreatureTable = Table<CreatureRow>;

// The merged tables (read-only after installTables).
const ItemTable& ITEMS();
const NodeTable& NODES();
const RecipeTable& RECIPES();
const BuildingTable& BUILDINGS();
// Building type to display name, in recipe order: the set of valid types.
const BuildingNameTable& BUILDING_NAMES();
const TechTable& TECHS();
// The cooking pot's dishes, merged with the recipes.
const DishTable& DISHES();
const CreatureTable& CREATURES();

// The recipe that places a building type: the first whose building equals it.
const RecipeRow* recipeForBuilding(std::string_view type);

// Display name of a resource: an item's name, or 洞见 / 共鸣 for the currencies.
std::string_view resourceName(std::string_view id);
// Display name of a building type, or the type itself when unlisted.
std::string buildingName(std::string_view type);

// Merges the core rows and the rows of every registered module, once.
void installTables();

// The core's own rows.
std::span<const ItemRow> coreItems();
std::span<const NodeRow> coreNodes();
std::span<const RecipeRow> coreRecipes();
std::span<const BuildingRow> coreBuildings();
std::span<const TechRow> coreTechs();

}  // namespace qiongli
