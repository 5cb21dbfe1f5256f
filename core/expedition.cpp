// Creatures, combat and the maps beyond the home island. For now its table rows.

#include "core/living.h"
#include "core/modules.h"

namespace qiongli {
namespace {

// Fields a row leaves out keep the defaults of ItemRow. Drops, recipe costs and recipe products in
// the tables below refer to items by these ids, so a renamed id has to change there too.
constexpr ItemRow kItems[] = {
    {.id = "bandage",    .name = "蛛丝绷带", .icon = "silk",       .health = 35},
    {.id = "fang",       .name = "兽牙",     .icon = "fang"},
    {.id = "silk",       .name = "蛛丝",     .icon = "silk"},
    {.id = "shell",      .name = "岩甲",     .icon = "shell"},
    {.id = "ember",      .name = "余烬核",   .icon = "ember"},
    {.id = "frostshard", .name = "霜晶",     .icon = "frostshard"},
    {.id = "riftcore",   .name = "裂隙之心", .icon = "riftcore"},
    {.id = "arrow",      .name = "箭矢",     .icon = "arrow"},
    {.id = "bow",        .name = "林语弓",   .icon = "bow",        .durability = 100},
    {.id = "hammer",     .name = "碎岩锤",   .icon = "hammer",     .durability = 120},
    {.id = "frostSpear", .name = "霜晶长矛", .icon = "frostSpear", .durability = 150},
    {.id = "emberStaff", .name = "余烬法杖", .icon = "emberStaff", .durability = 120},
};

// Drops may name items of another table: emberstone gives 3 ember from the rows above and 2 stone
// from the core's. The wormhole sets no tool, drop or regrow time, so those stay at NodeRow's
// defaults.
constexpr NodeRow kNodes[] = {
    {.id = "wormhole",   .name = "裂隙虫洞", .hp = 1},
    {.id = "emberstone", .name = "余烬矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"ember", 3}, {"stone", 2}},      .regrow = 360},
    {.id = "froststone", .name = "霜晶矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"frostshard", 3}, {"stone", 2}}, .regrow = 360},
};

// A recipe's id and its product are separate: silkBandage makes the item bandage. Some
// descriptions repeat a row's figures in words, such as the 8 arrows that .count gives for 2 twigs
// and 1 flint, so change both together.
constexpr RecipeRow kRecipes[] = {
    {.id = "bow",         .name = "林语弓",   .category = "weapons",  .cost = {{"wood", 5}, {"grass", 8}, {"twig", 4}},          .item = "bow",                              .desc = "射程 350 步。每次消耗 1 箭矢，适合在冲锋前拉开距离。"},
    {.id = "arrow",       .name = "箭矢束",   .category = "weapons",  .cost = {{"twig", 2}, {"flint", 1}},                       .item = "arrow", .count = 8,                .desc = "一次制作 8 支箭。箭矢用尽时无法射击。"},
    {.id = "hammer",      .name = "碎岩锤",   .category = "weapons",  .cost = {{"stone", 12}, {"wood", 4}, {"fang", 2}},         .item = "hammer",                           .desc = "慢速横扫与短暂眩晕。对岩甲兽和冰壳蟹伤害翻倍。"},
    {.id = "frostSpear",  .name = "霜晶长矛", .category = "weapons",  .cost = {{"frostshard", 5}, {"ingot", 2}, {"silk", 3}},    .item = "frostSpear", .tech = "smelting",   .desc = "射程 145 步，命中减速。对余烬灵造成双倍伤害。"},
    {.id = "emberStaff",  .name = "余烬法杖", .category = "weapons",  .cost = {{"ember", 6}, {"wood", 5}, {"riftcore", 1}},      .item = "emberStaff",                       .desc = "远程范围攻击，单次消耗 1 余烬核。需要击败一名区域守卫取得裂隙之心。"},
    {.id = "silkBandage", .name = "蛛丝绷带", .category = "survival", .cost = {{"silk", 2}, {"flower", 1}},                      .item = "bandage",                          .desc = "用蛛丝与荧光花制作绷带，恢复生命。"},
};

}  // namespace

// Has to run before installTables, which collects rows by walking the registered modules.
void registerExpedition() {
  // runInitialisers calls the initialise hook for each new journey. No modeChosen handler is set
  // here, so chooseMode passes this module by.
  registerModule({.name = "expedition",
                  .items = kItems,
                  .nodes = kNodes,
                  .recipes = kRecipes,
                  .initialise = initialiseExpeditionSection,
                  .validate = validateExpeditionSection,
                  .load = loadSection<ExpeditionState>});
}

}  // namespace qiongli
