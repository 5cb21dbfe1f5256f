// The wilderness layer: wetness in the rain, the hit effects of gathering,
// and camp cooking, traps and fishing (for now their table rows).

#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/validate.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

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

constexpr NodeRow kNodes[] = {
    {.id = "pond",     .name = "涟漪鱼塘", .tool = "rod", .hp = 1, .time = 6,   .drop = {{"fish", 2}},     .regrow = 55},
    {.id = "mushroom", .name = "林地菌菇",                .hp = 1, .time = 0.7, .drop = {{"mushroom", 3}}, .regrow = 180},
    {.id = "burrow",   .name = "野兔洞",                  .hp = 1, .time = 1, .solid = true, .note = "在兔洞 180 步内放置诱捕笼，加入浆果，等待野兔来访。"},
};

constexpr RecipeRow kRecipes[] = {
    {.id = "rod",     .name = "枝编钓竿",   .category = "tools",    .cost = {{"twig", 5}, {"grass", 6}, {"flint", 1}}, .item = "rod",                                             .desc = "在涟漪鱼塘钓鱼，每次等待 6 秒。鱼塘 55 秒恢复，移动会中断。"},
    {.id = "shelter", .name = "枝叶庇护所", .category = "camp",     .cost = {{"wood", 8}, {"grass", 10}, {"twig", 4}}, .building = "shelter",                                     .desc = "附近 125 步内阻挡雨水，缓慢晾干衣物。可在营火旁搭建。"},
    {.id = "cookpot", .name = "营地烹饪锅", .category = "camp",     .cost = {{"stone", 6}, {"wood", 4}, {"twig", 4}},  .building = "cookpot", .tech = "stonework",                .desc = "加入食材与木材，炖煮 12 秒。成品可留在锅内，之后再领取。"},
    {.id = "trap",    .name = "诱捕笼",     .category = "survival", .cost = {{"twig", 4}, {"grass", 5}},               .building = "trap",                                        .desc = "放在兔洞 180 步内。每次投入 1 浆果，60 秒后获得生肉和毛皮。"},
    {.id = "roast",   .name = "炙烤肉排",   .category = "survival", .cost = {{"meat", 1}},                             .item = "roast",       .station = "campfire",               .desc = "饱食 +36，生命 +10。需要燃烧的营火。"},
    {.id = "coat",    .name = "毛皮披肩",   .category = "tools",    .cost = {{"fur", 3}, {"grass", 6}},                .item = "coat",                                            .desc = "自动穿戴，让淋雨速度降低 75%。不消耗耐久。"},
};

constexpr BuildingRow kBuildings[] = {
    {.id = "shelter", .size = 150, .riftCamp = true},
    {.id = "cookpot", .inventory = true},
    {.id = "trap",    .inventory = true, .nearNode = "burrow", .nearRadius = 180, .nearText = "诱捕笼需要放在兔洞 180 步内"},
};


// Cooking dishes and the trap's bait are checked by their kind here; the
// cooking recipes' own list joins with the cooking pot.
const char* validate(const Json& r, int) {
  const Json* w = member(r, "wilderness");
  const char* bad = "荒野生存数据无效";
  if (!w || !w->is_object() || !memberInRange(*w, "wetness", 0, 100) || !memberInRange(*w, "impactSeq")) return bad;
  const Json* pinned = member(*w, "pinned");
  if (pinned && !pinned->is_null() && !(pinned->is_string() && RECIPES().contains(pinned->get<std::string>())))
    return bad;
  const Json* buildings = member(r, "buildings");
  if (!buildings || !buildings->is_array()) return nullptr;
  for (const Json& b : *buildings) {
    if (const Json* bait = member(b, "baitAt"); bait && (!memberIs(b, "type", "trap") || !inRange(*bait)))
      return "诱捕进度无效";
  }
  for (const Json& b : *buildings) {
    const Json* kitchen = member(b, "kitchen");
    if (!kitchen || kitchen->is_null()) continue;
    if (!memberIs(b, "type", "cookpot") || !kitchen->is_object() || !member(*kitchen, "dish") ||
        !(*kitchen)["dish"].is_string() || !memberInRange(*kitchen, "readyAt"))
      return "烹饪进度无效";
  }
  return nullptr;
}

void initialise(GameState& s, const JourneyOptions&) {
  if (kWilderness.absent(s)) kWilderness.make(s);
  // Hit effects never outlive a load.
  WildernessState* w = wilderness(s);
  w->particles.reset();
  w->impact.reset();
}

void step(GameState& s, const StepInput& in) {
  const double dt = in.dt;
  WildernessState* w = wilderness(s);
  if (!w) return;
  const Player& p = s.player;
  Weather rain = weather(s);
  const Building* shelter = nearby(s, "shelter", 125);
  const Building* fire = nearby(s, "campfire", 165);
  bool coat = s.inventory.get("coat") > 0;
  double rate;
  if (fire) {
    rate = -1.8;
  } else if (shelter) {
    // The "sheltered" aura of camp robots makes drying faster; not built yet.
    rate = -0.7;
  } else if (rain.raining && s.level < 8) {
    rate = 1.05 * rain.intensity * (coat ? 0.25 : 1);
  } else {
    rate = -0.24;
  }
  w->wetness = std::clamp(w->wetness + rate * dt, 0.0, 100.0);
  if (!fire && !shelter) {
    if (w->wetness > 65) s.player.clarity = std::max(0.0, p.clarity - 0.09 * dt);
    if (w->wetness > 90 && phase(s) == "night") s.player.hp = std::max(0.0, s.player.hp - 0.22 * dt);
  }
  // Hit particles live one second.
  if (w->particles)
    std::erase_if(*w->particles, [&](const Particle& q) { return s.time - q.at > 1; });
}


// Each gathering hit throws a few chips and marks the spot for the renderer.
void hit(GameState& s, const MapNode& node) {
  WildernessState* w = wilderness(s);
  if (!w) return;
  w->impactSeq += 1;
  w->impact = HitEffect{w->impactSeq, node.type, node.x, node.y, s.time};
  if (!w->particles) w->particles.emplace();
  const char* color = node.type == "tree" ? "#d7b278" : node.type == "mushroom" ? "#b27652" : "#c4c0a0";
  for (int i = 0; i < 7; ++i)
    w->particles->push_back({node.x, node.y - 25, s.time, std::cos(2.4 * i) * 48, -25.0 - 5 * i, color});
  if (w->particles->size() > 70) w->particles->erase(w->particles->begin(), w->particles->end() - 70);
}

void eaten(GameState& s, const ItemRow& item) {
  if (item.drying > 0)
    if (WildernessState* w = wilderness(s)) w->wetness = std::max(0.0, w->wetness - item.drying);
}

void rescued(GameState& s) {
  if (WildernessState* w = wilderness(s)) w->wetness = 0;
}

// Pins a recipe's checklist to the HUD, or unpins it when it is the pinned one.
ActionResult pin(GameState& s, const ActionArgs& a) {
  if (WildernessState* w = wilderness(s)) {
    const std::string recipe = a.get("pin");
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

// Station buttons of the cooking pot and the trap, answered when cooking lands.
constexpr StationRow kStations[] = {
    {.action = "collect"}, {.action = "bait", .closes = true}, {.action = "cook:", .closes = true}};

Module wildernessModule() {
  return {.name = "wilderness",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          // No release before 4 wrote this section: an older text's is dropped
          // unread and made afresh, as it could never pass the check.
          .save = {.checkFrom = 4, .droppedBelow = 4, .storedMaps = true},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<WildernessState>,
          .step = step,
          .actions = kActions,
          .stations = kStations,
          .on = {.eaten = eaten, .hit = hit, .rescued = rescued}};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(wildernessModule());

}  // namespace qiongli
