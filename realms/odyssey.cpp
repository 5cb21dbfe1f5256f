// The odyssey campaign: puzzles, power grids, machines and freight. For now its table rows.

#include "realms/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "mirrorsand",    .name = "镜砂",     .icon = "mirrorsand"},
    {.id = "starfiber",     .name = "星纤维",   .icon = "starfiber"},
    {.id = "phasecore",     .name = "相位核心", .icon = "phasecore"},
    {.id = "accord",        .name = "共建印记", .icon = "accord"},
    {.id = "powercell",     .name = "晶能电池", .icon = "powercell"},
    {.id = "pulsebolt",     .name = "脉冲箭",   .icon = "pulsebolt"},
    {.id = "arcblade",      .name = "弧光刃",   .icon = "arcblade",      .durability = 180},
    {.id = "prismBow",      .name = "棱镜长弓", .icon = "prismBow",      .durability = 150},
    {.id = "gravityHammer", .name = "引力锤",   .icon = "gravityHammer", .durability = 180},
};

constexpr NodeRow kNodes[] = {
    {.id = "mirrorsand", .name = "镜砂结晶", .tool = "pickaxe", .hp = 3, .time = 0.7, .drop = {{"mirrorsand", 3}, {"crystal", 1}}, .regrow = 300, .eco = -0.4},
    {.id = "starroot",   .name = "星纤维丛", .tool = "axe",     .hp = 3, .time = 0.7, .drop = {{"starfiber", 3}, {"essence", 1}},  .regrow = 260, .eco = -0.5},
    {.id = "conduit",    .name = "文明遗构", .hp = 1},
    {.id = "wayfarer",   .name = "远方营地", .hp = 1},
};

}  // namespace

void registerOdyssey() { registerModule({.name = "odyssey", .items = kItems, .nodes = kNodes}); }

}  // namespace qiongli
