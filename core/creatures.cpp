// Creatures and combat, and the record of the maps beyond the home island
// that they live on: the expedition section. For now its table rows, the
// section and its check; the creature rules and realm travel fill it.
// Combat is a core rule (the simulation step attacks and the night shadows
// hunt in every journey), so creatures live in the core as a module of it.

#include "core/creatures.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/validate.h"
#include "core/world.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "bandage",    .name = "蛛丝绷带", .icon = "silk",       .health = 35},
    {.id = "fang",       .name = "兽牙",     .icon = "fang"},
    {.id = "silk",       .name = "蛛丝",     .icon = "silk"},
    {.id = "shell",      .name = "岩甲",     .icon = "shell"},
    {.id = "ember",      .name = "余烬核",   .icon = "ember"},
    {.id = "frostshard", .name = "霜晶",     .icon = "frostshard"},
    {.id = "riftcore",   .name = "裂隙之心", .icon = "riftcore"},
    {.id = "arrow",      .name = "箭矢",     .icon = "arrow"},
    {.id = "bow",        .name = "林语弓",   .icon = "bow",        .durability = 100, .repair = {{"silk", 1}, {"twig", 2}}},
    {.id = "hammer",     .name = "碎岩锤",   .icon = "hammer",     .durability = 120, .repair = {{"stone", 3}, {"fang", 1}}},
    {.id = "frostSpear", .name = "霜晶长矛", .icon = "frostSpear", .durability = 150, .repair = {{"frostshard", 2}, {"ingot", 1}}},
    {.id = "emberStaff", .name = "余烬法杖", .icon = "emberStaff", .durability = 120, .repair = {{"ember", 3}, {"wood", 2}}},
};

constexpr NodeRow kNodes[] = {
    {.id = "wormhole",   .name = "裂隙虫洞", .hp = 1, .solid = true, .panel = "rift"},
    {.id = "emberstone", .name = "余烬矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"ember", 3}, {"stone", 2}},      .regrow = 360, .solid = true},
    {.id = "froststone", .name = "霜晶矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"frostshard", 3}, {"stone", 2}}, .regrow = 360, .solid = true},
};

constexpr RecipeRow kRecipes[] = {
    {.id = "bow",         .name = "林语弓",   .category = "weapons",  .cost = {{"wood", 5}, {"grass", 8}, {"twig", 4}},          .item = "bow",                              .desc = "射程 350 步。每次消耗 1 箭矢，适合在冲锋前拉开距离。"},
    {.id = "arrow",       .name = "箭矢束",   .category = "weapons",  .cost = {{"twig", 2}, {"flint", 1}},                       .item = "arrow", .count = 8,                .desc = "一次制作 8 支箭。箭矢用尽时无法射击。"},
    {.id = "hammer",      .name = "碎岩锤",   .category = "weapons",  .cost = {{"stone", 12}, {"wood", 4}, {"fang", 2}},         .item = "hammer",                           .desc = "慢速横扫与短暂眩晕。对岩甲兽和冰壳蟹伤害翻倍。"},
    {.id = "frostSpear",  .name = "霜晶长矛", .category = "weapons",  .cost = {{"frostshard", 5}, {"ingot", 2}, {"silk", 3}},    .item = "frostSpear", .tech = "smelting",   .desc = "射程 145 步，命中减速。对余烬灵造成双倍伤害。"},
    {.id = "emberStaff",  .name = "余烬法杖", .category = "weapons",  .cost = {{"ember", 6}, {"wood", 5}, {"riftcore", 1}},      .item = "emberStaff",                       .desc = "远程范围攻击，单次消耗 1 余烬核。需要击败一名区域守卫取得裂隙之心。"},
    {.id = "silkBandage", .name = "蛛丝绷带", .category = "survival", .cost = {{"silk", 2}, {"flower", 1}},                      .item = "bandage",                          .desc = "用蛛丝与荧光花制作绷带，恢复生命。"},
};

void initialise(GameState& s, const JourneyOptions&) {
  if (kExpedition.absent(s)) kExpedition.make(s);
  // A creature's pending attack and alertness never outlive a load.
  for (Creature& c : expedition(s)->creatures) {
    c.warning.reset();
    c.alert = 0;
  }
}

bool isRealm(const Json* v) { return v && v->is_string() && findRealm(v->get<std::string>()); }

// Maps, the combat record and the stored worlds' keys. The creature rows and
// the weapons table join the checks with combat.
const char* validate(const Json& r, int version) {
  const Json* e = member(r, "expedition");
  if (!e) return nullptr;
  if (!e->is_object() || !isRealm(member(*e, "current"))) return "远征地图无效";
  const Json* visited = member(*e, "visited");
  if (!visited || !visited->is_array() || visited->size() > 8) return "远征地图无效";
  bool hasCurrent = false;
  for (std::size_t i = 0; i < visited->size(); ++i) {
    if (!isRealm(&(*visited)[i])) return "远征地图无效";
    for (std::size_t j = 0; j < i; ++j)
      if ((*visited)[j] == (*visited)[i]) return "远征地图无效";
    hasCurrent = hasCurrent || (*visited)[i] == (*e)["current"];
  }
  if (!hasCurrent) return "远征地图无效";
  const Json* equipped = member(*e, "equipped");
  if (equipped && !equipped->is_null()) {
    const ItemRow* item = equipped->is_string() ? ITEMS().find(equipped->get<std::string>()) : nullptr;
    if (!item || item->durability <= 0) return "远征装备状态无效";
  }
  for (const char* timer : {"cooldown", "dodgeCooldown", "invulnerable", "slowed"})
    if (member(*e, timer) && !memberInRange(*e, timer)) return "远征装备状态无效";
  if (const Json* kills = member(*e, "kills")) {
    if (!kills->is_object()) return "野怪图鉴无效";
    for (const auto& [kind, n] : kills->items())
      if (!isWhole(n, 0, 1e9)) return "野怪图鉴无效";
  }
  if (const Json* creatures = member(*e, "creatures"); creatures && (!creatures->is_array() || creatures->size() > 40))
    return "野怪数据无效";
  const Json* worlds = member(*e, "worlds");
  if (worlds) {
    if (!worlds->is_object() || worlds->size() > 7) return "远征存档无效";
    for (const auto& [realm, world] : worlds->items()) {
      Json key = realm;
      if (!isRealm(&key) || key == (*e)["current"] || !world.is_object() ||
          !memberInRange(world, "savedAt", 0, r["time"].get<double>()))
        return "区域存档无效";
    }
  }
  auto wormholesLead = [](const Json* nodes) {
    if (!nodes || !nodes->is_array()) return true;
    for (const Json& n : *nodes)
      if (memberIs(n, "type", "wormhole") && !isRealm(member(n, "destination"))) return false;
    return true;
  };
  if (!wormholesLead(member(r, "nodes"))) return "虫洞目的地无效";
  if (worlds)
    for (const auto& [realm, world] : worlds->items())
      if (!wormholesLead(member(world, "nodes"))) return "虫洞目的地无效";
  if (worlds) return storedMapsProblem(r, *worlds, version);
  return nullptr;
}

// The shore-keeper's rescue leaves a few seconds of safety.
void rescued(GameState& s) {
  if (ExpeditionState* e = expedition(s)) e->invulnerable = 6;
}

// The fighting controls and the drills, and the way through a wormhole;
// answered when combat and realm travel land.
constexpr ActionRow kActions[] = {
    {.id = "attack", .feature = "攻击", .follow = kWorldOnly | kOutdoors, .params = {{.name = "target", .shown = "CREATURE", .optional = true}}},
    {.id = "dodge", .feature = "闪避", .follow = kOutdoors,
     .params = {{.name = "direction", .shown = "X,Y", .kind = Arg::point, .optional = true, .option = true}}, .key = "KeyV"},
    {.id = "training", .feature = "武器与避战演练", .follow = 0},
    {.id = "cross-rift", .feature = "虫洞穿越", .follow = kSave | kResume, .params = {{.name = "selected", .shown = "WORMHOLE"}}},
};

// The bestiary, the drills and the wormhole, built when combat and travel land.
constexpr PanelRow kPanels[] = {
    {.id = "bestiary", .title = "远征图鉴", .eyebrow = "认识危险，然后准备出发"},
    {.id = "combat-training", .title = "武器与避战演练", .eyebrow = "武器与避战演练"},
    {.id = "rift", .title = "虫洞", .eyebrow = "RIFT EXPEDITION"},
};

// The creatures in the world: warnings on the ground, the creatures among the
// standing things, the shot over them.
void drawGround(Painter& p, const GameState& s) { drawWarnings(p, s, creatureViews(s)); }
void drawOver(Painter& p, const GameState& s) {
  if (auto shot = currentShot(s)) drawShot(p, s, *shot);
}
constexpr Drawer kDrawers[] = {{.layer = Layer::ground, .draw = drawGround}, {.layer = Layer::over, .draw = drawOver}};

// A pacified warden stands apart: no hits, no highlight.
void collect(const GameState& s, std::vector<Entity>& out) {
  const std::vector<CreatureView> views = creatureViews(s);
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i].hp > 0 && !views[i].pacified)
      out.push_back({Entity::Kind::creature, views[i].kind, views[i].id, views[i].x, views[i].y, static_cast<int>(i)});
}

bool draw(Painter& p, const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::creature) return false;
  for (const CreatureView& c : creatureViews(s))
    if (c.id == e.id) drawCreature(p, c);
  return true;
}

std::optional<std::string> name(const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::creature) return std::nullopt;
  for (const CreatureView& c : creatureViews(s))
    if (c.id == e.id) return c.name;
  return std::nullopt;
}

Module creaturesModule() {
  return {.name = "expedition",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .save = {.whenPresent = true, .requiredFrom = 5, .missing = "缺少远征进度"},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<ExpeditionState>,
          .actions = kActions,
          .on = {.rescued = rescued},
          .panels = kPanels,
          .drawers = kDrawers,
          .figures = {.collect = collect, .draw = draw, .name = name}};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(creaturesModule());

}  // namespace qiongli
