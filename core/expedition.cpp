// Creatures, combat and the maps beyond the home island. For now its table rows.

#include "core/modules.h"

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
    {.id = "bow",        .name = "林语弓",   .icon = "bow",        .durability = 100},
    {.id = "hammer",     .name = "碎岩锤",   .icon = "hammer",     .durability = 120},
    {.id = "frostSpear", .name = "霜晶长矛", .icon = "frostSpear", .durability = 150},
    {.id = "emberStaff", .name = "余烬法杖", .icon = "emberStaff", .durability = 120},
};

constexpr NodeRow kNodes[] = {
    {.id = "wormhole",   .name = "裂隙虫洞", .hp = 1},
    {.id = "emberstone", .name = "余烬矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"ember", 3}, {"stone", 2}},      .regrow = 360},
    {.id = "froststone", .name = "霜晶矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"frostshard", 3}, {"stone", 2}}, .regrow = 360},
};

}  // namespace

void registerExpedition() { registerModule({.name = "expedition", .items = kItems, .nodes = kNodes}); }

}  // namespace qiongli
