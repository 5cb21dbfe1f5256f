// The wilderness layer: wetness in the rain, the hit effects of gathering,
// camp cooking, traps and fishing. A stew and a bait are absolute times on
// the building (`kitchen.readyAt`, `baitAt`), so a map that stands still
// while the player is away loses nothing. What it shows is in
// core/wilderness_view.cpp.

#include "core/wilderness.h"

#include "core/crafting.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/validate.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// The drying numbers are taken off wetness by eaten, so a soup of 25 brings wetness 40 down to 15.
// The coat has no such number: step looks for its id in the bag.
constexpr ItemRow kItems[] = {
    {.id = "rod",      .name = "枝编钓竿",   .icon = "rod",      .durability = 40},
    {.id = "fish",     .name = "溪鱼",       .icon = "fish",     .food = 12, .clarity = -3},
    {.id = "fishsoup", .name = "暖身鱼汤",   .icon = "stew",     .food = 62, .health = 20, .clarity = 14, .warmth = true, .drying = 25},
    {.id = "mushroom", .name = "林地菌菇",   .icon = "mushroom", .food = 8,  .clarity = -4},
    {.id = "meat",     .name = "生肉",       .icon = "meat",     .food = 9,  .clarity = -6},
    {.id = "fur",      .name = "柔软毛皮",   .icon = "fur"},
    {.id = "roast",    .name = "炙烤肉排",   .icon = "meat",     .food = 36, .health = 10},
    {.id = "stew",     .name = "暖胃菌菇汤", .icon = "stew",     .food = 58, .health = 16, .clarity = 12, .drying = 25},
    {.id = "feast",    .name = "猎人炖肉",   .icon = "stew",     .food = 78, .health = 25, .clarity = 15, .drying = 25},
    {.id = "coat",     .name = "毛皮披肩",   .icon = "fur",      .unique = true, .useNote = "毛皮披肩已自动穿戴，淋雨速度降低 75%。"},
};

// The 180 steps in the burrow's note stand again in the trap's nearRadius below and in drawBurrow;
// change them together.
constexpr NodeRow kNodes[] = {
    {.id = "pond",     .name = "涟漪鱼塘", .tool = "rod", .hp = 1, .time = 6,   .drop = {{"fish", 2}},     .regrow = 55},
    {.id = "mushroom", .name = "林地菌菇",                .hp = 1, .time = 0.7, .drop = {{"mushroom", 3}}, .regrow = 180},
    {.id = "burrow",   .name = "野兔洞",                  .hp = 1, .time = 1, .solid = true, .note = "在兔洞 180 步内放置诱捕笼，加入浆果，等待野兔来访。"},
};

// The descriptions repeat numbers that work elsewhere: 125 steps in step, 12 seconds in kDishes,
// 60 in kBaitSeconds, 75% in the rain rate. A change to one must reach its text too.
constexpr RecipeRow kRecipes[] = {
    {.id = "rod",     .name = "枝编钓竿",   .category = "tools",    .cost = {{"twig", 5}, {"grass", 6}, {"flint", 1}}, .item = "rod",                                             .desc = "在涟漪鱼塘钓鱼，每次等待 6 秒。鱼塘 55 秒恢复，移动会中断。"},
    {.id = "shelter", .name = "枝叶庇护所", .category = "camp",     .cost = {{"wood", 8}, {"grass", 10}, {"twig", 4}}, .building = "shelter",                                     .desc = "附近 125 步内阻挡雨水，缓慢晾干衣物。可在营火旁搭建。"},
    {.id = "cookpot", .name = "营地烹饪锅", .category = "camp",     .cost = {{"stone", 6}, {"wood", 4}, {"twig", 4}},  .building = "cookpot", .tech = "stonework",                .desc = "加入食材与木材，炖煮 12 秒。成品可留在锅内，之后再领取。"},
    {.id = "trap",    .name = "诱捕笼",     .category = "survival", .cost = {{"twig", 4}, {"grass", 5}},               .building = "trap",                                        .desc = "放在兔洞 180 步内。每次投入 1 浆果，60 秒后获得生肉和毛皮。"},
    {.id = "roast",   .name = "炙烤肉排",   .category = "survival", .cost = {{"meat", 1}},                             .item = "roast",       .station = "campfire",               .desc = "饱食 +36，生命 +10。需要燃烧的营火。"},
    {.id = "coat",    .name = "毛皮披肩",   .category = "tools",    .cost = {{"fur", 3}, {"grass", 6}},                .item = "coat",                                            .desc = "自动穿戴，让淋雨速度降低 75%。不消耗耐久。"},
};

// The inventory flag is also read by initialise, which gives an empty bag to a pot or trap that
// has none.
constexpr BuildingRow kBuildings[] = {
    {.id = "shelter", .size = 150, .riftCamp = true},
    {.id = "cookpot", .inventory = true},
    {.id = "trap",    .inventory = true, .nearNode = "burrow", .nearRadius = 180, .nearText = "诱捕笼需要放在兔洞 180 步内"},
};

// The cooking pot's dishes; the homestead adds its own.
constexpr DishRow kDishes[] = {
    {.id = "fishsoup", .name = "暖身鱼汤",   .cost = {{"fish", 2}, {"mushroom", 1}, {"wood", 1}},  .seconds = 12, .text = "饱食 +62 · 生命 +20 · 意识 +14 · 湿度 −25 · 体温向舒适区恢复", .discovery = "dish:fishsoup"},
    {.id = "stew",     .name = "暖胃菌菇汤", .cost = {{"mushroom", 2}, {"berry", 2}, {"wood", 1}}, .seconds = 12, .text = "饱食 +58 · 生命 +16 · 意识 +12 · 湿度 −25"},
    {.id = "feast",    .name = "猎人炖肉",   .cost = {{"meat", 2}, {"mushroom", 1}, {"wood", 1}},  .seconds = 12, .text = "饱食 +78 · 生命 +25 · 意识 +15 · 湿度 −25"},
};

// What one catch leaves in the trap: these counts, set rather than added.
constexpr Amount kCatch[] = {{"meat", 2}, {"fur", 1}};
// What bait checks and then spends; its refusal text names the same berry.
constexpr Amount kBait[] = {{"berry", 1}};

// The fixed wild places of the home island, ids "wild-{type}-{x}-{y}", and
// the ponds every map but the companion rifts holds, ids "pond-{x}".
struct WildPlace {
  std::string_view type;
  Point at;
};
// These are placed when the section is first made, so a row added later does not reach a map that
// already has the section. The coordinates are part of the id, so moving a place also renames it.
constexpr WildPlace kWildPlaces[] = {
    {"mushroom", {1080, 1520}}, {"mushroom", {1430, 1370}}, {"mushroom", {940, 1190}}, {"mushroom", {1260, 1040}},
    {"mushroom", {730, 1350}},  {"mushroom", {1600, 1900}}, {"mushroom", {1900, 2240}}, {"mushroom", {2180, 1890}},
    {"mushroom", {950, 1950}},  {"mushroom", {1780, 880}},
    {"burrow", {1450, 1900}},   {"burrow", {1040, 1780}},   {"burrow", {1750, 2060}},   {"burrow", {2250, 2080}},
    {"burrow", {1280, 2210}},   {"burrow", {860, 1460}},    {"burrow", {1640, 1160}},
};
// The id holds just x, so two ponds with the same x would share an id and addNode would drop the
// second.
constexpr Point kPonds[] = {{1550, 1670}, {1010, 1410}, {2040, 2110}};

constexpr const char* kBusy = "请等待炖煮、诱捕或种植完成";


// The section, and the stews and baits of the buildings (of stored maps too).
const char* validate(const Json& r, int) {
  // Returns the text of the first problem found, or null when the section and the buildings pass.
  const Json* w = member(r, "wilderness");
  const char* bad = "荒野生存数据无效";
  if (!w || !w->is_object() || !memberInRange(*w, "wetness", 0, 100) || !memberInRange(*w, "impactSeq")) return bad;
  // A missing or null pin is fine, but a string must name a known recipe.
  const Json* pinned = member(*w, "pinned");
  if (pinned && !pinned->is_null() && !(pinned->is_string() && RECIPES().contains(pinned->get<std::string>())))
    return bad;
  const Json* buildings = member(r, "buildings");
  if (!buildings || !buildings->is_array()) return nullptr;
  for (const Json& b : *buildings) {
    // The key is accepted on traps alone. A trap keeps it after the catch, because step writes 0
    // instead of removing it.
    if (const Json* bait = member(b, "baitAt"); bait && (!memberIs(b, "type", "trap") || !inRange(*bait)))
      return "诱捕进度无效";
  }
  for (const Json& b : *buildings) {
    const Json* kitchen = member(b, "kitchen");
    // step writes null over a finished stew, so null means an idle building here.
    if (!kitchen || kitchen->is_null()) continue;
    // The order matters: the dish must be known to exist before it is indexed, and to be a string
    // before it is read as one.
    if (!memberIs(b, "type", "cookpot") || !kitchen->is_object() || !member(*kitchen, "dish") ||
        !(*kitchen)["dish"].is_string() || !DISHES().contains((*kitchen)["dish"].get<std::string>()) ||
        !memberInRange(*kitchen, "readyAt"))
      return "烹饪进度无效";
  }
  return nullptr;
}

bool hasNode(const GameState& s, std::string_view id) {
  return std::any_of(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) { return n.id == id; });
}

// Skipping an id already present lets initialise run again on the same map without doubling its
// nodes.
void addNode(GameState& s, std::string id, std::string_view type, Point at) {
  if (hasNode(s, id)) return;
  MapNode n;
  n.id = std::move(id);
  n.type = std::string(type);
  n.x = at.x;
  n.y = at.y;
  n.hp = 1;
  s.nodes.push_back(std::move(n));
}

// Drops the fraction, so 1550.0 gives "1550" where std::to_string on the double would give
// "1550.000000". Ids depend on this form, and cook uses it for seconds.
std::string coordinate(double v) { return std::to_string(static_cast<long long>(v)); }

// The first run on a map makes the section and the wild places; later runs just add ponds and bags
// that are lacking and clear the hit effects.
void initialise(GameState& s, const JourneyOptions&) {
  if (kWilderness.absent(s)) {
    kWilderness.make(s);
    for (const WildPlace& p : kWildPlaces)
      addNode(s, "wild-" + std::string(p.type) + "-" + coordinate(p.at.x) + "-" + coordinate(p.at.y), p.type, p.at);
  }
  // The companion rifts are temporary and hold no ponds.
  const RealmRow* realm = findRealm(currentRealm(s));
  // A realm id with no row counts as an ordinary map and gets ponds. This stands outside the block
  // above, so maps that already have the section are topped up as well.
  if (!realm || !realm->companion)
    for (const Point& at : kPonds) addNode(s, "pond-" + coordinate(at.x), "pond", at);
  // Hit effects never outlive a load.
  WildernessState* w = wilderness(s);
  w->particles.reset();
  w->impact.reset();
  // A bag that exists is left as it is, with whatever waits in it.
  for (Building& b : s.buildings)
    if (!b.inventory && std::any_of(std::begin(kBuildings), std::end(kBuildings),
                                    [&](const BuildingRow& row) { return row.inventory && row.id == b.type; }))
      b.inventory.emplace();
}

// Moves wetness first, then applies its harm, then finishes stews and baits that are due, and last
// drops old particles.
void step(GameState& s, const StepInput& in) {
  const double dt = in.dt;
  WildernessState* w = wilderness(s);
  if (!w) return;
  const Player& p = s.player;
  Weather rain = weather(s);
  const Building* shelter = nearby(s, "shelter", 125);
  const Building* fire = nearby(s, "campfire", 165);
  // Carrying the coat is enough; there is no worn state to check.
  bool coat = s.inventory.get("coat") > 0;
  double rate;
  // The order of the branches is the rule: a fire beats a shelter, and both beat the rain, so
  // wetness falls by a fire even in a storm. From 100 to 0 takes about 56 seconds by a fire.
  if (fire) {
    rate = -1.8;
  } else if (shelter) {
    // The "sheltered" aura of camp robots makes drying faster; not built yet.
    rate = -0.7;
  } else if (rain.raining && s.level < 8) {
    // At intensity 1 a dry player reaches wetness 65 in about 62 seconds, or 248 with the coat.
    // From level 8 on rain does not wet at all and the branch below dries instead.
    rate = 1.05 * rain.intensity * (coat ? 0.25 : 1);
  } else {
    // The slowest drying, in the open: 100 to 0 takes about 417 seconds.
    rate = -0.24;
  }
  w->wetness = std::clamp(w->wetness + rate * dt, 0.0, 100.0);
  // The harm uses the wetness just computed, and either a fire or a shelter suspends it however
  // wet the player is.
  if (!fire && !shelter) {
    // Ten seconds above 65 cost 0.9 clarity; the floor keeps it from going negative.
    if (w->wetness > 65) s.player.clarity = std::max(0.0, p.clarity - 0.09 * dt);
    // Above 90 this comes on top of the clarity loss, at night only: ten seconds cost 2.2 health.
    if (w->wetness > 90 && phase(s) == "night") s.player.hp = std::max(0.0, s.player.hp - 0.22 * dt);
  }
  // Stews and catches whose time has come.
  for (Building& b : s.buildings) {
    // The comparison is with an absolute time, so a stew that came due during a long absence is
    // finished by the first step that sees it.
    if (std::optional<wild::Kitchen> k = wild::kitchen(b); k && k->readyAt <= s.time) {
      if (!b.inventory) b.inventory.emplace();
      (*b.inventory)[k->dish] += 1;
      // Clearing the entry in the same step is what keeps one stew from being delivered again on
      // the next.
      b.extra["kitchen"] = nullptr;
    }
    // An idle trap reads as 0, so without the test for a positive time it would count as due on
    // every step.
    if (const double ready = wild::baitAt(b); ready > 0 && ready <= s.time) {
      if (!b.inventory) b.inventory.emplace();
      // Setting the counts loses nothing, since bait refuses a trap whose bag still holds
      // something.
      for (const Amount& a : kCatch) (*b.inventory)[std::string(a.id)] = a.count;
      b.extra["baitAt"] = 0;
    }
  }
  // Hit particles live one second.
  if (w->particles)
    std::erase_if(*w->particles, [&](const Particle& q) { return s.time - q.at > 1; });
}


// Each gathering hit throws a few chips and marks the spot for the renderer.
void hit(GameState& s, const MapNode& node) {
  WildernessState* w = wilderness(s);
  if (!w) return;
  // The number grows with every hit, so two hits on one node can be told apart.
  w->impactSeq += 1;
  w->impact = HitEffect{w->impactSeq, node.type, node.x, node.y, s.time};
  if (!w->particles) w->particles.emplace();
  const char* color = node.type == "tree" ? "#d7b278" : node.type == "mushroom" ? "#b27652" : "#c4c0a0";
  // The angle advances 2.4 radians per chip, which scatters the cosines to both sides: chip 0 gets
  // 48 and -25, chip 1 about -35 and -30. No random number is drawn, so hits leave the game's
  // random sequence alone.
  for (int i = 0; i < 7; ++i)
    w->particles->push_back({node.x, node.y - 25, s.time, std::cos(2.4 * i) * 48, -25.0 - 5 * i, color});
  // Keeps the newest 70, ten hits' worth; at 77 the oldest seven go. The size test must come
  // first, as end() - 70 is not valid on a shorter list.
  if (w->particles->size() > 70) w->particles->erase(w->particles->begin(), w->particles->end() - 70);
}

void eaten(GameState& s, const ItemRow& item) {
  if (item.drying > 0)
    if (WildernessState* w = wilderness(s)) w->wetness = std::max(0.0, w->wetness - item.drying);
}

void rescued(GameState& s) {
  if (WildernessState* w = wilderness(s)) w->wetness = 0;
}

// The chips' coordinates belong to the map the player was on.
void travelled(GameState& s) {
  if (WildernessState* w = wilderness(s)) w->particles.reset();
}

// A stew on the fire or a bait set keeps the building standing.
std::string busy(const GameState&, const Building& b) {
  // The entry counts until step clears it, even if its time has just passed. A finished dish
  // waiting in the bag is not busy by this test.
  if (b.type == "cookpot" && wild::kitchen(b)) return kBusy;
  if (b.type == "trap" && wild::baitAt(b) > 0) return kBusy;
  return {};
}

// ---- Station buttons of the pot and the trap --------------------------------------

bool potOrTrap(const Building& b) { return b.type == "cookpot" || b.type == "trap"; }

// Moves as much as fits from the building's bag to the player's and leaves the rest for another
// visit.
ActionResult collect(GameState& s, std::string_view, Building& b) {
  if (!potOrTrap(b)) return fail(s, "这里不能进行这项操作");
  // Passing this test also proves that the bag exists, which the lines below rely on when they
  // dereference it.
  if (!wild::holdsItems(b)) return fail(s, "还没有可以领取的物品");
  // With every waiting item already at the stack limit nothing would move:
  // say so rather than report a collection that took nothing.
  const bool room = std::any_of(b.inventory->begin(), b.inventory->end(), [&](const auto& e) {
    return e.second > 0 && s.inventory.get(e.first) < world::stackLimit;
  });
  if (!room) return fail(s, "请先腾出背包空间");
  for (auto& [id, count] : *b.inventory) {
    if (count <= 0) continue;
    // Noted before the room check below, so a dish counts as discovered even when it does not fit
    // but something else does. It brings no insight.
    if (const DishRow* dish = DISHES().find(id); dish && !dish->discovery.empty()) discover(s, dish->discovery, 0);
    // With room for 3 and 5 waiting, 3 move and 2 stay. A stack already over the limit gives a
    // negative number, which the next line skips.
    const std::int64_t moved = std::min(count, world::stackLimit - s.inventory.get(id));
    if (moved <= 0) continue;
    s.inventory[id] += moved;
    // count refers into the building's bag. An emptied entry stays there as 0, which is why
    // holdsItems looks at counts and not at entries.
    count -= moved;
  }
  say(s, "已取出营地产物。");
  return {.ok = true};
}

ActionResult bait(GameState& s, std::string_view, Building& b) {
  if (!potOrTrap(b)) return fail(s, "这里不能进行这项操作");
  // A pot gets past the first check and is turned away here. A trap must be both idle and emptied,
  // because the next catch overwrites its counts.
  if (b.type != "trap" || wild::baitAt(b) > 0 || wild::holdsItems(b)) return fail(s, "请先收获，或等待诱捕完成");
  if (!canPay(s, kBait)) return fail(s, "需要 1 浆果作为诱饵");
  // Both checks stand above this line, so a refusal costs nothing.
  spend(s, kBait);
  // Bait set at time 100 is due at 160; step does the rest.
  b.extra["baitAt"] = s.time + wild::kBaitSeconds;
  say(s, "放好诱饵。60 秒后回来看看。");
  return {.ok = true};
}

ActionResult cook(GameState& s, std::string_view action, Building& b) {
  if (!potOrTrap(b)) return fail(s, "这里不能进行这项操作");
  // "cook:stew" yields "stew". Without a colon find gives npos, npos + 1 wraps to 0, and the whole
  // string is looked up.
  const DishRow* dish = DISHES().find(action.substr(action.find(':') + 1));
  if (!dish || b.type != "cookpot") return fail(s, "未知烹饪配方");
  // The pot holds one stew at a time and must be emptied before the next.
  if (wild::kitchen(b) || wild::holdsItems(b)) return fail(s, "请等待当前炖煮完成并领取成品");
  if (!craftAffordable(s, dish->cost)) return fail(s, "烹饪材料不足");
  payCraft(s, dish->cost);
  // Both members are written together, since wild::kitchen treats an entry lacking either as no
  // stew. A 12 second dish begun at time 100 gets readyAt 112.
  b.extra["kitchen"] = Json{{"dish", std::string(dish->id)}, {"readyAt", s.time + dish->seconds}};
  say(s, "开始炖煮，" + coordinate(dish->seconds) + " 秒后即可领取。");
  return {.ok = true};
}

// Pins a recipe's checklist to the HUD, or unpins it when it is the pinned one.
ActionResult pin(GameState& s, const ActionArgs& a) {
  if (WildernessState* w = wilderness(s)) {
    const std::string recipe = a.get("pin");
    // Another known recipe replaces the pin, and an unknown one leaves it unchanged; the action
    // reports success in each case.
    if (w->pinned && *w->pinned == recipe) w->pinned.reset();
    else if (RECIPES().contains(recipe)) w->pinned = recipe;
  }
  return {.ok = true};
}

ActionResult unpin(GameState& s, const ActionArgs&) {
  if (WildernessState* w = wilderness(s)) w->pinned.reset();
  return {.ok = true};
}

constexpr ActionRow kActions[] = {
    {.id = "pin", .attribute = "pin", .run = pin, .params = {{.name = "pin", .shown = "RECIPE"}}},
    {.id = "unpin", .run = unpin},
};

// The colon in "cook:" leaves room for the dish id that potSection appends to its button and cook
// cuts off again.
constexpr StationRow kStations[] = {
    {.action = "collect", .run = collect}, {.action = "bait", .run = bait, .closes = true},
    {.action = "cook:", .run = cook, .closes = true}};

// Each function returns an empty string for a building that is not its own, so the three can stand
// side by side.
constexpr StationSection kStationSections[] = {
    {.part = StationPart::after, .html = wild::shelterSection},
    {.part = StationPart::after, .html = wild::potSection},
    {.part = StationPart::after, .html = wild::trapSection},
};

constexpr Drawer kDrawers[] = {{.layer = Layer::over, .draw = wild::drawCampWork}};

Module wildernessModule() {
  return {.name = "wilderness",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .dishes = kDishes,
          // No release before 4 wrote this section: an older text's is dropped
          // unread and made afresh, as it could never pass the check.
          .save = {.checkFrom = 4, .droppedBelow = 4, .storedMaps = true},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<WildernessState>,
          .step = step,
          .actions = kActions,
          .stations = kStations,
          .on = {.busy = busy, .eaten = eaten, .hit = hit, .rescued = rescued, .travelled = travelled},
          .stationSections = kStationSections,
          .drawers = kDrawers,
          .figures = {.draw = wild::drawBurrow}};
}

}  // namespace

namespace wild {

// Reads the loose JSON entry into a typed one. Null, a wrong type or a missing member all come out
// as no stew; whether the dish is known is not checked here.
std::optional<Kitchen> kitchen(const Building& b) {
  const Json* k = b.extra.find("kitchen");
  if (!k || !k->is_object()) return std::nullopt;
  const Json* dish = member(*k, "dish");
  const Json* ready = member(*k, "readyAt");
  if (!dish || !dish->is_string() || !ready || !ready->is_number()) return std::nullopt;
  return Kitchen{dish->get<std::string>(), ready->get<double>()};
}

// A missing or non-numeric entry also reads as 0, the same as idle.
double baitAt(const Building& b) {
  const Json* bait = b.extra.find("baitAt");
  return bait && bait->is_number() ? bait->get<double>() : 0;
}

// False for a building without a bag, and for one whose entries have all been collected down to 0.
bool holdsItems(const Building& b) {
  return b.inventory && std::any_of(b.inventory->begin(), b.inventory->end(), [](const auto& e) { return e.second > 0; });
}

}  // namespace wild

// Its initialiser runs during static initialisation and declares the module; the value itself is
// not read. The tables it points to are constexpr, so they are ready whatever the initialisation
// order.
[[maybe_unused]] const bool kDeclared = declareModule(wildernessModule());

}  // namespace qiongli
