// Camp cooking, traps and fishing. For now its table rows.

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

}  // namespace

void registerWilderness() { registerModule({.name = "wilderness", .items = kItems, .nodes = kNodes}); }

}  // namespace qiongli
