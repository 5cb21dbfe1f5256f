// Camp cooking, traps and fishing. For now its table rows.

#include "core/living.h"
#include "core/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "rod",      .name = "枝编钓竿",   .icon = "rod",      .durability = 40},
    {.id = "fish",     .name = "溪鱼",       .icon = "fish",     .food = 12, .clarity = -3},
    {.id = "fishsoup", .name = "暖身鱼汤",   .icon = "stew",     .food = 62, .health = 20, .clarity = 14},
    {.id = "mushroom", .name = "林地菌菇",   .icon = "mushroom", .food = 8,  .clarity = -4},
    {.id = "meat",     .name = "生肉",       .icon = "meat",     .food = 9,  .clarity = -6},
    {.id = "fur",      .name = "柔软毛皮",   .icon = "fur"},
    {.id = "roast",    .name = "炙烤肉排",   .icon = "meat",     .food = 36, .health = 10},
    {.id = "stew",     .name = "暖胃菌菇汤", .icon = "stew",     .food = 58, .health = 16, .clarity = 12},
    {.id = "feast",    .name = "猎人炖肉",   .icon = "stew",     .food = 78, .health = 25, .clarity = 15},
    {.id = "coat",     .name = "毛皮披肩",   .icon = "fur",      .unique = true},
};

constexpr NodeRow kNodes[] = {
    {.id = "pond",     .name = "涟漪鱼塘", .tool = "rod", .hp = 1, .time = 6,   .drop = {{"fish", 2}},     .regrow = 55},
    {.id = "mushroom", .name = "林地菌菇",                .hp = 1, .time = 0.7, .drop = {{"mushroom", 3}}, .regrow = 180},
    {.id = "burrow",   .name = "野兔洞",                  .hp = 1, .time = 1},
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
    {.id = "shelter", .size = 150},
    {.id = "cookpot", .inventory = true},
    {.id = "trap",    .inventory = true, .nearNode = "burrow", .nearRadius = 180, .nearText = "诱捕笼需要放在兔洞 180 步内"},
};

}  // namespace

void registerWilderness() {
  registerModule({.name = "wilderness",
                  .items = kItems,
                  .nodes = kNodes,
                  .recipes = kRecipes,
                  .buildings = kBuildings,
                  .initialise = initialiseWilderness,
                  .validate = validateWilderness,
                  .load = loadWilderness,
                  .step = stepWilderness});
}

}  // namespace qiongli
