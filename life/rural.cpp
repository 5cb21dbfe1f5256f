// Rural life: seasonal animals, pens and village visits. For now its table rows.

#include "core/queries.h"
#include "core/registry.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "egg",        .name = "鲜鸡蛋",   .icon = "egg",        .food = 10, .clarity = -2},
    {.id = "omelet",     .name = "营火煎蛋", .icon = "egg",        .food = 35, .health = 7},
    {.id = "feed",       .name = "谷籽饲料", .icon = "feed"},
    {.id = "rabbitwool", .name = "脱落兔绒", .icon = "rabbitwool"},
};

constexpr RecipeRow kRecipes[] = {
    {.id = "feed",        .name = "谷籽饲料",     .category = "materials", .cost = {{"seed", 2}, {"grass", 4}},                 .item = "feed", .count = 2,                   .desc = "制作 2 份饲料。在鸡舍或兔苑投入，每份提供 6 点口粮。"},
    {.id = "chickencoop", .name = "原野鸡舍",     .category = "camp",      .cost = {{"wood", 10}, {"grass", 8}, {"twig", 4}},   .building = "chickencoop", .tech = "animalcare", .desc = "先建鸡舍，再用种子引入野鸡。初始容纳 2 只，产出鸡蛋与少量堆肥。"},
    {.id = "rabbitpen",   .name = "棉尾兔苑",     .category = "camp",      .cost = {{"wood", 8}, {"grass", 10}, {"stone", 4}},  .building = "rabbitpen",   .tech = "animalcare", .desc = "先建兔苑，再用浆果引入野兔。照料后收集自然脱落的兔绒与堆肥。"},
    {.id = "omelet",      .name = "营火煎蛋",     .category = "survival",  .cost = {{"egg", 2}},                                .item = "omelet", .station = "campfire",      .desc = "饱食 +35、生命 +7。用养殖取得的鲜鸡蛋制作。"},
    {.id = "woolcoat",    .name = "兔绒保暖披肩", .category = "survival",  .cost = {{"rabbitwool", 5}, {"grass", 6}},           .item = "coat",                               .desc = "收集自然脱落兔绒，制作保暖披肩；不需要猎杀动物。"},
};

// Pens also get their pen record from this module when built.
constexpr BuildingRow kBuildings[] = {
    {.id = "chickencoop", .inventory = true, .homeText = "鸡舍和兔苑请建在原岛营地"},
    {.id = "rabbitpen",   .inventory = true, .homeText = "鸡舍和兔苑请建在原岛营地"},
};

// Animals the player meets in the wild.
constexpr NodeRow kNodes[] = {
    {.id = "animal", .name = "荒野动物", .panel = "animal"},
};

constexpr TechRow kTechs[] = {
    {.id = "animalcare", .name = "温和驯养", .branch = "mind", .prereq = {"observe"}, .cost = {{"insight", 5}, {"seed", 3}, {"grass", 4}}, .text = "学习观察、引诱与照料，解锁鸡舍和兔苑；缺粮只暂停产出，动物不会离线死亡。"},
};

// Animals, pens and village visits; answered when they land.
constexpr ActionRow kActions[] = {
    {.id = "country", .attribute = "country", .feature = "动物与聚落",
     .params = {{.name = "country", .shown = "ACTION"}, {.name = "country-id", .shown = "ID", .optional = true, .option = true}}},
    {.id = "country-go", .attribute = "country-go", .feature = "动物与聚落", .follow = kCloseOnOk,
     .params = {{.name = "country-go", .shown = "ANIMAL"}}},
    {.id = "leave-village", .feature = "离开聚落", .follow = kSave | kClearHeld},
    {.id = "village-walk", .feature = "动物与聚落", .follow = 0, .params = {{.name = "at", .shown = "X,Y", .kind = Arg::point}}},
};

// Its panels, built when the animals and the visits land.
constexpr PanelRow kPanels[] = {
    {.id = "countryside", .title = "动物与季节手记", .eyebrow = "原岛生态 · 观察与温和驯养"},
    {.id = "animal", .title = "荒野里的新邻居", .eyebrow = "走近、观察，再决定是否引领"},
    {.id = "room-talk", .title = "聚落生活", .eyebrow = "一起完成一件小事"},
};

// Inside a village E talks to the resident at hand; until the residents land
// there is nobody to talk to.
std::optional<ActionResult> interactInVillage(GameState& s) {
  if (!inVillage(s)) return std::nullopt;
  return ActionResult{.reason = "先走近一位屋内居民，或点上方房屋名称自动前往。"};
}

Module ruralModule() {
  return {.name = "rural",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .techs = kTechs,
          .actions = kActions,
          .on = {.interact = interactInVillage},
          .panels = kPanels};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(ruralModule());

}  // namespace qiongli
