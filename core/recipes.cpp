// The core's own recipes: the first tools, food, materials and camp buildings.
// Module recipes live in their own units and are merged after these.

#include "core/tables.h"

namespace qiongli {
namespace {

// Each row yields either an .item or a .building, not both. Designated initialisers must follow
// the order of the fields in RecipeRow, and a field left out keeps its default, so a row without
// .tech, .station or .level simply states no such requirement. Costs may name the products of
// other rows, which makes chains: the beacon's 7 ingots take 21 ore and 14 wood and its 5 boards
// take 15 wood, 29 wood in all, besides 5 crystal. Keep every chain free of loops, or none of its
// items could be made first.
constexpr RecipeRow kRecipes[] = {
    {.id = "axe",         .name = "石斧",       .category = "tools",     .cost = {{"twig", 2}, {"flint", 2}},                                .item = "axe",                                                   .desc = "砍伐青杉，获取木材。制作新斧可恢复耐久。"},
    {.id = "pickaxe",     .name = "石镐",       .category = "tools",     .cost = {{"twig", 3}, {"flint", 3}},                                .item = "pickaxe",                                               .desc = "开采岩石、铜矿与原晶。"},
    {.id = "spear",       .name = "石矛",       .category = "tools",     .cost = {{"wood", 3}, {"flint", 2}, {"grass", 2}},                  .item = "spear",                                                 .desc = "攻击造成 20 点伤害。空格攻击附近夜影。"},
    {.id = "copperSpear", .name = "铜矛",       .category = "tools",     .cost = {{"ingot", 2}, {"wood", 3}},                                .item = "copperSpear", .tech = "smelting",                       .desc = "更坚固的武器，攻击造成 30 点伤害。"},
    {.id = "torch",       .name = "火炬",       .category = "survival",  .cost = {{"twig", 2}, {"grass", 3}},                                .item = "torch",                                                 .desc = "照亮身边 120 秒。制作后自动点亮，可随时熄灭。"},
    {.id = "bedroll",     .name = "草编睡袋",   .category = "survival",  .cost = {{"grass", 6}, {"twig", 2}},                                .item = "bedroll",                                               .desc = "黄昏或夜间，在有燃料的营火旁睡到清晨。"},
    {.id = "cooked",      .name = "烤浆果",     .category = "survival",  .cost = {{"berry", 2}},                                             .item = "cooked",      .station = "campfire",                    .desc = "饱食 +30，生命 +7。需要燃烧的营火。"},
    {.id = "ration",      .name = "旅行口粮",   .category = "survival",  .cost = {{"cooked", 1}, {"seed", 2}},                               .item = "ration",      .station = "campfire",                    .desc = "饱食 +48，生命 +12。适合深入未知区域。"},
    {.id = "board",       .name = "木板",       .category = "materials", .cost = {{"wood", 3}},                                              .item = "board",                                                 .desc = "经过整理的木材，用于建造远行设施。"},
    {.id = "ingot",       .name = "铜锭",       .category = "materials", .cost = {{"ore", 3}, {"wood", 2}},                                  .item = "ingot",       .tech = "smelting", .station = "furnace", .desc = "冶炼一块铜锭。木材同时提供燃料。"},
    {.id = "campfire",    .name = "营火",       .category = "camp",      .cost = {{"wood", 5}, {"stone", 4}, {"grass", 2}},                  .building = "campfire",                                          .desc = "温暖、安全与烹饪的起点。初始 150 燃料，可添柴。"},
    {.id = "table",       .name = "研究台",     .category = "camp",      .cost = {{"wood", 10}, {"stone", 6}, {"grass", 4}},                 .building = "table",                                             .desc = "在附近研究物质与意识科技。首次建成获得洞见。"},
    {.id = "furnace",     .name = "熔炉",       .category = "camp",      .cost = {{"stone", 10}, {"wood", 6}},                               .building = "furnace",   .tech = "stonework",                    .desc = "在附近将铜矿与木材冶炼成铜锭。"},
    {.id = "farm",        .name = "循环农圃",   .category = "camp",      .cost = {{"wood", 5}, {"grass", 5}, {"seed", 3}},                   .building = "farm",      .tech = "steward",                      .desc = "研究共生实践后建造，每 75 秒产出浆果与种子。研究前先用「播种青杉」完成三次播种。"},
    {.id = "resonator",   .name = "共鸣台",     .category = "camp",      .cost = {{"stone", 8}, {"ingot", 6}, {"crystal", 5}, {"resonance", 4}}, .building = "resonator", .tech = "crystal",                  .desc = "科技与意识在此交汇。完成试炼后晋升二级。"},
    {.id = "drill",       .name = "晶能采矿机", .category = "advanced",  .cost = {{"stone", 6}, {"ingot", 5}, {"crystal", 3}},               .building = "drill",     .tech = "drilling", .level = 2,         .desc = "放在铜矿附近，每 15 秒产出 1 铜矿。进入附近按 E 取出。"},
    {.id = "lantern",     .name = "长明灯",     .category = "advanced",  .cost = {{"ingot", 2}, {"crystal", 3}, {"resonance", 5}},           .building = "lantern",   .tech = "ward",     .level = 2,         .desc = "持续照明，驱离夜影。帮助你建立远行路线。"},
    {.id = "beacon",      .name = "星火信标",   .category = "advanced",  .cost = {{"ingot", 7}, {"crystal", 5}, {"board", 5}},               .building = "beacon",    .tech = "ward",     .level = 2,         .desc = "在星陨高地建造。投入 10 共鸣，点亮信标，完成第二级试炼。"},
};

}  // namespace

// Hands out a view of the table without copying it. The array has static storage, so the span
// stays valid for the whole run, and its elements are const, so callers cannot alter a row through
// it. The length comes from the array itself: adding a row above needs no count changed here. Rows
// arrive in the order written. Figures inside .desc, such as the spear's 20 damage or the farm's
// 75 seconds, are plain text with no matching field in the row, so changing them here alters the
// wording alone.
std::span<const RecipeRow> coreRecipes() { return kRecipes; }

}  // namespace qiongli
