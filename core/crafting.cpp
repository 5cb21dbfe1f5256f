/*
 * Carries out crafting, building, planting, item use, research, station actions, storage
 * transfers, repair and dismantling on a GameState. The actions check first and change the state
 * afterwards; the blocker functions change nothing and return the reason for a refusal as text,
 * where empty means allowed. Crafting a building recipe only names the type to place, and build
 * then repeats the checks with a point and takes the payment. Crafting and building draw on the
 * player's bag and on storage in reach, while research is paid from the player's own stock.
 * Modules add their own refusals and effects through hooks called along the way.
 */
#include "core/crafting.h"

#include "core/movement.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/survival.h"
#include "core/text.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qiongli {
namespace {

// ---- Helpers ------------------------------------------------------------------

bool isCurrency(std::string_view id) { return id == "insight" || id == "resonance"; }

double fromPlayer(const GameState& s, double x, double y) { return distance(s.player.x, s.player.y, x, y); }

// The pointer leads into s.buildings, so do not keep it across anything that adds or removes
// buildings.
Building* findBuilding(GameState& s, std::string_view id) {
  for (Building& b : s.buildings)
    if (b.id == id) return &b;
  return nullptr;
}

// Items that may come from storage: no durability and not unique.
bool stockable(std::string_view id) {
  const ItemRow* row = ITEMS().find(id);
  return row && row->durability == 0 && !row->unique;
}

// craftAmount and payCraft share this test, so what counts as affordable is also what can be
// taken. The reach is worked out for each building by storageReach.
bool isStorage(const GameState& s, const Building& b) {
  const BuildingRow* row = BUILDINGS().find(b.type);
  return row && row->storage && fromPlayer(s, b.x, b.y) <= storageReach(s, b);
}

std::int64_t bagCount(const Building& b, std::string_view id) {
  return b.inventory ? b.inventory->get(id) : 0;
}

// Removes up to `want` of an item from a building's bag; returns what it took.
std::int64_t takeFromBag(Building& b, std::string_view id, std::int64_t want) {
  if (!b.inventory) return 0;
  std::int64_t* have = b.inventory->find(id);
  if (!have) return 0;
  std::int64_t took = std::min(*have, want);
  *have -= took;
  if (*have <= 0) b.inventory->erase(id);
  return took;
}

// Inside a companion rift only temporary camp buildings may stand.
bool companionRift(const GameState& s) {
  const RealmRow* realm = findRealm(currentRealm(s));
  return realm && realm->companion;
}

std::vector<Amount> scaled(std::span<const Amount> cost, int n) {
  std::vector<Amount> out(cost.begin(), cost.end());
  for (Amount& a : out) a.count *= n;
  return out;
}

// The checks of planting that do not depend on the point.
std::string plantBasics(const GameState& s) {
  if (s.status != "playing") return "当前旅程已经结束";
  if (s.inventory.get("seed") < 1) return "需要 1 颗种子；采集浆果丛或砍伐青杉可获得";
  return {};
}

ActionResult addFuel(GameState& s, Building& b) {
  if (b.type != "campfire") return fail(s, "这里不能添柴");
  if (s.inventory.get("wood") < 1) return fail(s, "需要 1 木材");
  if (b.fuel >= 280) return fail(s, "燃料已经充足");
  s.inventory["wood"] -= 1;
  // Adding is refused from 280 upwards and capped at 300, so a fire at 100 goes to 170 and one at
  // 250 stops at 300.
  b.fuel = std::min(300.0, b.fuel + 70);
  say(s, "为营火添柴，增加 70 燃料。");
  return {.ok = true};
}

ActionResult meditate(GameState& s, Building& b) {
  if (s.status != "playing") return fail(s, "当前旅程已经结束");
  if (b.type != "campfire" || b.fuel <= 0) return fail(s, "需要一处燃烧的营火");
  if (fromPlayer(s, b.x, b.y) > camp::useReach) return fail(s, "请先走近营火");
  if (!contains(s.tech, "observe")) return fail(s, "先研究「万物观察」");
  // The wait is shown rounded up, so that 0.4 seconds left reads as 1 and not as 0.
  if (s.meditationCooldown > 0)
    return fail(s, "心绪尚未平复，还需 " + numberText(std::ceil(s.meditationCooldown)) + " 秒");
  if (s.inventory.get("flower") < 1) return fail(s, "需要 1 朵荧光花");
  const bool care = focus(s) == "care";
  const double gain = care ? 5 : 4;
  // The flower is taken only once every refusal is behind. Resonance gains 5 under the "care"
  // focus and 4 otherwise; clarity stops at 100, so 90 becomes 100, not 108.
  s.inventory["flower"] -= 1;
  gainResonance(s, gain);
  s.player.clarity = std::min(100.0, s.player.clarity + 18);
  s.meditationCooldown = 12;
  say(s, "你听见了风与树林的回应。共鸣 +" + numberText(gain) + "，意识 +18。", true);
  return {.ok = true};
}

}  // namespace

// ---- Stock ----------------------------------------------------------------------

double craftAmount(const GameState& s, std::string_view id) {
  // Starts from the player's own stock; storage is added only for stockable items, so a tool lying
  // in a chest is not counted.
  double total = amount(s, id);
  if (!stockable(id)) return total;
  for (const Building& b : s.buildings)
    if (isStorage(s, b)) total += static_cast<double>(bagCount(b, id));
  return total;
}

bool craftAffordable(const GameState& s, std::span<const Amount> cost) {
  return std::all_of(cost.begin(), cost.end(), [&](const Amount& a) { return a.count <= craftAmount(s, a.id); });
}

// Pays from the player first, then from storage in building order. For 5 wood with 2 in the bag, 1
// in the first chest and 10 in the second, it takes 2, 1 and 2. It does not report a shortfall, so
// call it only after craftAffordable has passed.
void payCraft(GameState& s, std::span<const Amount> cost) {
  for (const Amount& a : cost) {
    if (a.id == "insight") {
      s.insight -= a.count;
      continue;
    }
    if (a.id == "resonance") {
      s.resonance -= a.count;
      continue;
    }
    std::int64_t rest = a.count;
    if (std::int64_t* own = s.inventory.find(a.id)) {
      std::int64_t took = std::min(std::max<std::int64_t>(*own, 0), rest);
      *own -= took;
      rest -= took;
    }
    if (rest <= 0 || !stockable(a.id)) continue;
    for (Building& b : s.buildings) {
      if (rest <= 0) break;
      if (isStorage(s, b)) rest -= takeFromBag(b, a.id, rest);
    }
  }
}

// ---- Crafting -------------------------------------------------------------------

std::string craftBlocker(const GameState& s, std::string_view id) {
  // The checks run in a fixed order and the first that fails gives the reason, so the text names
  // one obstacle at a time. Unknown recipes are dealt with first because the later tests read the
  // row.
  const RecipeRow* r = RECIPES().find(id);
  if (!r) return "未知配方";
  if (inVillage(s)) return "先离开聚落，再制作或建造";
  const BuildingRow* building = r->building.empty() ? nullptr : BUILDINGS().find(r->building);
  if (building && !building->homeText.empty() && !inHome(s)) return std::string(building->homeText);
  if (building && companionRift(s) && !building->riftCamp)
    return "裂隙是临时远征，仅允许营火、庇护所和生态设施；永久建筑请回六地建设";
  if (s.status != "playing") return "当前旅程已结束";
  const ItemRow* item = r->item.empty() ? nullptr : ITEMS().find(r->item);
  if (item && item->unique && s.inventory.get(r->item) > 0) return "已经拥有";
  if (r->level > s.level) return "需要" + std::to_string(r->level) + "级文明";
  // Only counted items face the stack limit; craft sets a tool's count to 1 instead of adding to
  // it, so remaking a worn tool is not blocked here.
  if (item && item->durability == 0 && !item->unique &&
      s.inventory.get(r->item) + r->count > world::stackLimit)
    return "背包容量不足";
  if (r->contract && !contractDone(s)) return "完成第一项远征委托后解锁";
  if (!r->tech.empty() && !contains(s.tech, r->tech)) {
    const TechRow* t = TECHS().find(r->tech);
    return "需要研究「" + std::string(t ? t->name : r->tech) + "」";
  }
  if (!r->station.empty() && !nearby(s, r->station, camp::stationReach))
    return "需要靠近" + std::string(r->station == "campfire" ? "燃烧的营火" : buildingName(r->station));
  // Materials are the last test, so a missing tech or station is reported before a missing
  // ingredient. Creative play skips the price only, not the tests above.
  if (!creative(s) && !craftAffordable(s, r->cost)) return "材料不足（附近箱子可取料，储物区组合可达 220 步）";
  return {};
}

ActionResult craft(GameState& s, std::string_view id) {
  if (std::string why = craftBlocker(s, id); !why.empty()) return fail(s, why);
  const RecipeRow& r = *RECIPES().find(id);
  // A building recipe costs nothing yet: the result names the type to place, and build takes the
  // payment when the point is known.
  if (!r.building.empty()) return {.ok = true, .placing = std::string(r.building)};

  if (!creative(s)) payCraft(s, r.cost);
  // A recipe that names no building must name an item in ITEMS, since the row is used directly.
  const ItemRow& item = *ITEMS().find(r.item);
  if (item.durability > 0) {
    // A new tool replaces the worn one.
    s.inventory[r.item] = 1;
    s.durability[r.item] = item.durability;
  } else {
    const Amount made[] = {{r.item, r.count}};
    give(s, made);
  }
  // The hooks run after the item is handed over but before a first craft is entered in s.crafted.
  for (const Module* m : modules())
    if (m->on.crafted) m->on.crafted(s, r);
  if (r.item == "torch") {
    // Fuel is set only when it is exactly 0, so a torch with 40 left keeps 40 and does not go to
    // 160.
    if (s.torchFuel == 0) s.torchFuel = 120;
    s.torchOn = true;
  }
  if (r.station == "furnace")
    if (Building* furnace = nearby(s, "furnace", camp::stationReach)) furnace->workingUntil = s.time + 12;
  if (!contains(s.crafted, r.id)) {
    s.crafted.emplace_back(r.id);
    s.insight += 2;
  }
  s.stats.crafted += 1;
  say(s, "制作完成：" + std::string(r.name));
  return {.ok = true};
}

ActionResult craftBatch(GameState& s, std::string_view id, double n) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too; 2.5
  // fails the floor test. Past this line the cast to int is exact.
  if (!(n >= 1 && n <= camp::batchLimit && std::floor(n) == n)) return fail(s, "制作数量无效");
  const RecipeRow* r = RECIPES().find(id);
  const ItemRow* item = r && !r->item.empty() ? ITEMS().find(r->item) : nullptr;
  if (!item || item->durability > 0 || item->unique) return fail(s, "这项配方不支持批量制作");
  // craftBlocker covers one round only, so the full stack and the full cost are tested after it: 3
  // wood per round over 4 rounds needs 12. Testing before the loop keeps a batch from stopping
  // halfway with materials spent.
  if (std::string why = craftBlocker(s, id); !why.empty()) return fail(s, why);
  const int times = static_cast<int>(n);
  if (s.inventory.get(r->item) + static_cast<std::int64_t>(r->count) * times > world::stackLimit)
    return fail(s, "背包容量不足，未消耗材料");
  if (!creative(s) && !craftAffordable(s, scaled(r->cost, times))) return fail(s, "批量制作材料不足");
  // Each round goes through craft, so hooks, statistics and first-craft insight work as for single
  // crafts: 4 rounds add 4 to stats.crafted but earn the first-craft reward at most once.
  for (int i = 0; i < times; ++i) craft(s, id);
  say(s, "制作完成：" + std::string(r->name) + " ×" + std::to_string(times));
  return {.ok = true};
}

// ---- Building -------------------------------------------------------------------

std::string placementBlocker(const GameState& s, std::string_view type, double x, double y) {
  // Finite values are tested first so that walkable never receives NaN here, which is what an
  // unreadable point turns into.
  if (!std::isfinite(x) || !std::isfinite(y) || !walkable(s, x, y)) return "这里无法建造";
  if (fromPlayer(s, x, y) > camp::buildReach) return "请走近再建造";
  for (const Building& b : s.buildings)
    if (distance(x, y, b.x, b.y) < camp::buildSpacing) return "离其他建筑太近";
  for (const MapNode& n : s.nodes)
    if (n.available && distance(x, y, n.x, n.y) < camp::clearing)
      if (const NodeRow* solid = NODES().find(n.type); solid && solid->solid) return "需要一片空地";
  const BuildingRow* row = BUILDINGS().find(type);
  if (!row) return {};
  // The distance must be strictly less: with the drill's radius of 240, ore at 239 counts and ore
  // at 240 does not. Exhausted nodes count as well, since available is not read.
  if (!row->nearNode.empty() && std::none_of(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) {
        return n.type == row->nearNode && distance(x, y, n.x, n.y) < row->nearRadius;
      }))
    return std::string(row->nearText);
  // onePerMap holds the refusal text and, when it is not empty, also switches the limit on.
  if (!row->onePerMap.empty() &&
      std::any_of(s.buildings.begin(), s.buildings.end(), [&](const Building& b) { return b.type == type; }))
    return std::string(row->onePerMap);
  if (!row->region.empty() && regionAt(x, y).id != row->region) return std::string(row->regionText);
  for (const Module* m : modules())
    if (m->on.placement)
      if (std::string why = m->on.placement(s, type, x, y); !why.empty()) return why;
  return {};
}

ActionResult build(GameState& s, std::string_view type, double x, double y) {
  const RecipeRow* r = recipeForBuilding(type);
  if (!r) return fail(s, "未知配方");
  // Checked again even after craft has named the type, because the player may have moved or spent
  // materials in between.
  if (std::string why = craftBlocker(s, r->id); !why.empty()) return fail(s, why);
  if (std::string why = placementBlocker(s, type, x, y); !why.empty()) return fail(s, why);
  if (!creative(s)) payCraft(s, r->cost);

  Building b;
  b.builtAt = s.time;
  // With 7 in stats.crafted at time 12.345 the id is "b7-1234". The counter rises below, so two
  // buildings placed at the same moment still get different ids.
  b.id = "b" + std::to_string(static_cast<std::int64_t>(s.stats.crafted)) + "-" +
         std::to_string(static_cast<std::int64_t>(std::floor(s.time * 100)));
  b.type = std::string(type);
  b.x = x;
  b.y = y;
  b.fuel = type == "campfire" ? 150 : 0;
  b.readyAt = s.time + 75;
  b.productionAt = s.time;
  if (const BuildingRow* row = BUILDINGS().find(type); row && row->inventory) b.inventory = ItemBag{};
  s.buildings.push_back(std::move(b));
  // placed is read again for the returned id, so the built hooks must not add or remove buildings.
  Building& placed = s.buildings.back();
  for (const Module* m : modules())
    if (m->on.built) m->on.built(s, placed);

  // Buildings are entered in s.crafted by type and earn 3 insight the first time, where items earn
  // 2.
  if (!contains(s.crafted, type)) {
    s.crafted.emplace_back(type);
    s.insight += 3;
  }
  s.stats.crafted += 1;
  s.motion = Motion{s.time, "build", x, y};
  say(s, "建成「" + std::string(r->name) + "」。", true);
  return {.ok = true, .buildingId = placed.id};
}

// Tries 16 directions, 22.5 degrees apart, on three rings from the inside out. From a player at
// (0, 0) the first candidate is (95, 0). Only placementBlocker decides, so cost and tech are not
// considered.
std::optional<Point> findBuildSpot(const GameState& s, std::string_view type) {
  for (double radius : {95.0, 135.0, 180.0})
    for (int i = 0; i < 16; ++i) {
      const double a = i * std::numbers::pi / 8;
      Point p{s.player.x + std::cos(a) * radius, s.player.y + std::sin(a) * radius};
      if (placementBlocker(s, type, p.x, p.y).empty()) return p;
    }
  return std::nullopt;
}

Point snapToGrid(Point p) {
  // Adding 0.5 before floor rounds to the nearest grid line, with halves going upwards on both
  // sides of zero: on a grid of 40, 60 becomes 80 and -60 becomes -40.
  auto snap = [](double v) { return std::floor(v / camp::snapGrid + 0.5) * camp::snapGrid; };
  return {snap(p.x), snap(p.y)};
}

// ---- Planting -------------------------------------------------------------------

std::string plantBlocker(const GameState& s, double x, double y) {
  if (std::string why = plantBasics(s); !why.empty()) return why;
  if (!std::isfinite(x) || !std::isfinite(y) || !walkable(s, x, y)) return "请在陆地空地上播种";
  if (fromPlayer(s, x, y) > camp::plantReach) return "请走近一些，在身边 160 步内播种";
  const bool crowded =
      std::any_of(s.nodes.begin(), s.nodes.end(),
                  [&](const MapNode& n) {
                    // Saplings are not available yet, so they are tested by their own flag;
                    // otherwise two could be planted on top of each other.
                    return (n.available || n.sapling.value_or(false)) && distance(x, y, n.x, n.y) < 36;
                  }) ||
      std::any_of(s.buildings.begin(), s.buildings.end(),
                  [&](const Building& b) { return distance(x, y, b.x, b.y) < 55; });
  if (crowded) return "离资源或设施太近，请换一片空地";
  return {};
}

// Each candidate passes plantBlocker, so plant uses the returned point without a second check.
std::optional<Point> findPlantSpot(const GameState& s) {
  for (double radius : {50.0, 85.0, 120.0, 150.0})
    for (int i = 0; i < 16; ++i) {
      const double a = i * std::numbers::pi / 8;
      Point p{s.player.x + std::cos(a) * radius, s.player.y + std::sin(a) * radius};
      if (plantBlocker(s, p.x, p.y).empty()) return p;
    }
  return std::nullopt;
}

ActionResult plant(GameState& s, std::optional<Point> at) {
  Point p;
  if (at) {
    if (std::string why = plantBlocker(s, at->x, at->y); !why.empty()) return fail(s, why);
    p = *at;
  } else {
    // Tested before the search, so that a missing seed is named as the reason and not a lack of
    // open ground.
    if (std::string why = plantBasics(s); !why.empty()) return fail(s, why);
    std::optional<Point> spot = findPlantSpot(s);
    if (!spot) return fail(s, "身边没有可播种的空地，移动后再试");
    p = *spot;
  }
  s.motion = Motion{s.time, "plant", p.x, p.y};
  s.inventory["seed"] -= 1;
  // The counter rises before it goes into the id, so the first sapling is "p1".
  s.stats.planted += 1;
  s.ecology = std::min(100.0, s.ecology + 3);
  MapNode sapling;
  sapling.id = "p" + std::to_string(static_cast<std::int64_t>(s.stats.planted));
  sapling.type = "tree";
  sapling.x = p.x;
  sapling.y = p.y;
  sapling.hp = 3;
  sapling.available = false;
  sapling.respawnAt = s.time + 85;
  sapling.sapling = true;
  s.nodes.push_back(std::move(sapling));
  say(s, "种下一株青杉。生态 +3；成长后共鸣 +1。");
  return {.ok = true};
}

// ---- Using items ------------------------------------------------------------------

ActionResult useItem(GameState& s, std::string_view id) {
  if (s.status != "playing") return fail(s, "当前旅程已经结束");
  const ItemRow* item = ITEMS().find(id);
  if (!item || s.inventory.get(id) <= 0)
    return fail(s, "背包中没有" + std::string(item ? item->name : "该物品"));

  // The item's own use, when a module gives it one.
  for (const Module* m : modules())
    if (m->on.use)
      if (auto r = m->on.use(s, *item)) return *r;

  // Reached only when no module answered, so a use hook that returns a result must remove the item
  // itself if it is to be spent.
  if (item->edible()) {
    s.inventory[id] -= 1;
    Player& p = s.player;
    // Hunger 90 with food 25 stops at 100, and clamping the lower end covers a negative effect:
    // clarity 5 with -10 becomes 0. Health is capped by maxHealth instead of 100.
    p.hunger = std::clamp(p.hunger + item->food, 0.0, 100.0);
    p.clarity = std::clamp(p.clarity + item->clarity, 0.0, 100.0);
    p.hp = std::clamp(p.hp + item->health, 0.0, maxHealth(s));
    for (const Module* m : modules())
      if (m->on.eaten) m->on.eaten(s, *item);
    std::string effect = item->food > 0 ? "饱食 +" + numberText(item->food) : "生命 +" + numberText(item->health);
    say(s, "使用" + std::string(item->name) + "，" + effect + "。");
    return {.ok = true};
  }

  // A note is a refusal, so an item that has one never reaches the torch and seed cases below.
  if (!item->useNote.empty()) return fail(s, std::string(item->useNote));
  if (id == "torch") {
    s.torchOn = !s.torchOn;
    if (s.torchFuel == 0) s.torchFuel = 120;
    say(s, s.torchOn ? "点亮火炬。" : "熄灭火炬，保存燃料。");
    return {.ok = true};
  }
  if (id == "seed") return plant(s);
  return fail(s, item->durability > 0 ? "工具在采集和攻击时自动使用。" : "这份材料可以用于合成与研究。");
}

// ---- Research -------------------------------------------------------------------

std::string researchBlocker(const GameState& s, std::string_view id) {
  const TechRow* t = TECHS().find(id);
  if (!t) return "未知研究";
  if (s.status != "playing") return "当前旅程已经结束";
  if (contains(s.tech, id)) return "已掌握";
  if (!nearby(s, "table", camp::tableReach)) return "需要靠近研究台";
  if (t->level > s.level) return "需要" + std::to_string(t->level) + "级文明";
  // Collects every missing prerequisite instead of stopping at the first, so that the player sees
  // them all at once.
  std::string missing;
  for (std::string_view need : t->prereq)
    if (!contains(s.tech, need)) {
      if (!missing.empty()) missing += "、";
      const TechRow* p = TECHS().find(need);
      missing += p ? p->name : need;
    }
  if (!missing.empty()) return "还差前置：" + missing;
  if (t->planted > s.stats.planted)
    return "需要亲手播种 " + std::to_string(t->planted) + " 次（当前 " + numberText(s.stats.planted) + "）";
  // Research is paid from the player's own stock; chests do not count.
  std::string short_;
  // Lists each shortfall, not the price: a cost of 5 with 2 in hand is shown as 3.
  for (const Amount& a : t->cost) {
    const double have = amount(s, a.id);
    if (have >= a.count) continue;
    if (!short_.empty()) short_ += "、";
    short_ += std::string(resourceName(a.id)) + " " + numberText(a.count - have);
  }
  if (!short_.empty()) return "研究资源不足：" + short_;
  return {};
}

ActionResult research(GameState& s, std::string_view id) {
  const TechRow* t = TECHS().find(id);
  if (!t) return fail(s, "未知研究");
  if (std::string why = researchBlocker(s, id); !why.empty()) return fail(s, why);
  spend(s, t->cost);
  // researchBlocker refuses a known tech, so this line adds no id twice.
  s.tech.emplace_back(id);
  say(s, "点亮科技：「" + std::string(t->name) + "」。", true);
  return {.ok = true};
}

// ---- Stations -------------------------------------------------------------------

namespace {

// A row whose action ends in ":" answers by prefix: "brew:" would match "brew:tea". The handler
// receives the whole action and can read the rest from it.
bool answers(const StationRow& row, std::string_view action) {
  if (!row.action.empty() && row.action.back() == ':') return action.substr(0, row.action.size()) == row.action;
  return action == row.action;
}

constexpr StationRow kStations[] = {
    {.action = "fuel", .run = [](GameState& s, std::string_view, Building& b) { return addFuel(s, b); }},
    {.action = "meditate", .run = [](GameState& s, std::string_view, Building& b) { return meditate(s, b); }, .closes = true},
    {.action = "sleep", .run = [](GameState& s, std::string_view, Building& b) { return sleepAt(s, b); }, .closes = true},
};

}  // namespace

// Core rows come first, so a module cannot take over "fuel", "meditate" or "sleep". owner is
// written only on a match; stationActionOwner relies on this to return an empty name for an
// unknown action.
const StationRow* findStation(std::string_view action, std::string_view* owner) {
  for (const StationRow& row : kStations)
    if (answers(row, action)) {
      if (owner) *owner = "core";
      return &row;
    }
  for (const Module* m : modules())
    for (const StationRow& row : m->stations)
      if (answers(row, action)) {
        if (owner) *owner = m->name;
        return &row;
      }
  return nullptr;
}

std::string_view stationActionOwner(std::string_view action) {
  std::string_view owner;
  findStation(action, &owner);
  return owner;
}

// Checks the journey's state and the reach on behalf of the handlers; addFuel tests neither and
// counts on its callers, which is why addFuelNearby makes both checks too.
ActionResult stationAction(GameState& s, std::string_view action, std::string_view buildingId) {
  if (s.status != "playing") return fail(s, "当前旅程已经结束");
  Building* b = findBuilding(s, buildingId);
  if (!b || fromPlayer(s, b->x, b->y) > camp::useReach) return fail(s, "请先走近设施");
  const StationRow* row = findStation(action);
  if (!row || !row->run) return fail(s, "未知设施操作");
  return row->run(s, action, *b);
}

ActionResult addFuelNearby(GameState& s) {
  if (s.status != "playing") return fail(s, "当前旅程已经结束");
  // Any campfire, burnt out or not: that is when it needs the wood most.
  Building* best = nearestOf(s, "campfire", camp::useReach);
  if (!best) return fail(s, "靠近营火后按 F 添柴");
  return addFuel(s, *best);
}

// ---- Storage ----------------------------------------------------------------------

ActionResult transfer(GameState& s, std::string_view buildingId, std::string_view id, std::string_view direction,
                      double asked) {
  Building* b = findBuilding(s, buildingId);
  const BuildingRow* row = b ? BUILDINGS().find(b->type) : nullptr;
  if (!row || row->transfer == Transfer::none || fromPlayer(s, b->x, b->y) > camp::useReach)
    return fail(s, "请先走近储物设施");
  const ItemRow* item = ITEMS().find(id);
  // NaN and fractions fail here, so the cast to an integer below is exact.
  const bool wholeAmount = asked >= 1 && asked <= world::stackLimit && std::floor(asked) == asked;
  if (!item || item->durability > 0 || !wholeAmount || (direction != "in" && direction != "out"))
    return fail(s, "转移参数无效");
  const bool storing = direction == "in";
  if (storing && row->transfer != Transfer::both) return fail(s, "生产设施只可取出");

  const std::int64_t own = s.inventory.get(id);
  const std::int64_t held = bagCount(*b, id);
  const std::int64_t source = storing ? own : held;
  const std::int64_t room = world::stackLimit - (storing ? held : own);
  // Moves the smallest of what was asked, what the source holds and what the target has room for:
  // asked 10, source 6 and room 4 moves 4. A target already over the limit gives a negative room
  // and is refused on the next line.
  const std::int64_t moved = std::min({static_cast<std::int64_t>(asked), source, room});
  if (moved <= 0) return fail(s, "没有可转移的物品或空间不足");
  if (storing) {
    s.inventory[id] -= moved;
    if (!b->inventory) b->inventory = ItemBag{};
    (*b->inventory)[id] += moved;
  } else {
    takeFromBag(*b, id, moved);
    s.inventory[id] += moved;
  }
  say(s, std::string(storing ? "存入" : "取出") + std::string(item->name) + " ×" + std::to_string(moved));
  return {.ok = true};
}

// ---- Repair and dismantling ---------------------------------------------------------

std::span<const Amount> repairCost(std::string_view item) {
  // Must be static, because the returned span points into it after the call has ended.
  static constexpr Amounts<2> kPlain = {{"flint", 1}, {"twig", 1}};
  const ItemRow* row = ITEMS().find(item);
  return row && !row->repair.empty() ? std::span<const Amount>(row->repair) : std::span<const Amount>(kPlain);
}

ActionResult repair(GameState& s, std::string_view id) {
  if (!nearby(s, "table", camp::tableReach)) return fail(s, "在研究台附近修理工具");
  const ItemRow* item = ITEMS().find(id);
  if (!item || item->durability == 0 || s.inventory.get(id) <= 0) return fail(s, "没有这件装备");
  // A tool without a durability entry reads as 0 and so counts as worn.
  if (s.durability.get(id, 0) >= item->durability) return fail(s, "耐久已经充足");
  std::span<const Amount> cost = repairCost(id);
  if (!canPay(s, cost)) return fail(s, "修理材料不足");
  spend(s, cost);
  s.durability[id] = item->durability;
  say(s, std::string(item->name) + " 已修复。");
  return {.ok = true};
}

ActionResult dismantle(GameState& s, std::string_view id) {
  Building* b = findBuilding(s, id);
  if (!b || fromPlayer(s, b->x, b->y) > camp::useReach) return fail(s, "走近设施后才能拆除");
  // Busy buildings are refused first, then ones that still hold items, then ones a module wants
  // kept; nothing is refunded or removed until all three have passed.
  for (const Module* m : modules())
    if (m->on.busy)
      if (std::string why = m->on.busy(s, *b); !why.empty()) return fail(s, why);
  const bool holdsItems =
      b->inventory && std::any_of(b->inventory->begin(), b->inventory->end(), [](const auto& e) { return e.second > 0; });
  if (holdsItems || b->stored > 0) return fail(s, "请先取空设施中的物品");
  for (const Module* m : modules())
    if (m->on.keep)
      if (std::string why = m->on.keep(s, *b); !why.empty()) return fail(s, why);

  // Copied because the building is gone by the time the last message needs its type.
  const std::string type = b->type;
  // Half of each material back, rounded down; currencies are never refunded.
  if (const RecipeRow* r = recipeForBuilding(type))
    for (const Amount& a : r->cost) {
      // A cost of 5 gives back 2 and a cost of 3 gives back 1, while a single unit gives nothing
      // and is skipped.
      if (isCurrency(a.id) || a.count / 2 == 0) continue;
      const Amount half[] = {{a.id, a.count / 2}};
      give(s, half);
    }
  // The hooks run while the building is still in the list; after the erase below, b must not be
  // used.
  for (const Module* m : modules())
    if (m->on.dismantled) m->on.dismantled(s, *b);
  std::erase_if(s.buildings, [&](const Building& x) { return x.id == id; });
  say(s, "已拆除" + std::string(buildingName(type)) + "，返还一半基础材料（向下取整）。", true);
  return {.ok = true};
}

}  // namespace qiongli
