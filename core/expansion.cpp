// Tiers 3 to 9: trials, promotions and the late tools. For now its table rows.

#include "core/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "star",    .name = "陨星碎片", .icon = "meteor"},
    {.id = "prism",   .name = "导能棱镜", .icon = "crystal"},
    {.id = "alloy",   .name = "星铜合金", .icon = "ingot"},
    {.id = "essence", .name = "光蕴",     .icon = "lumen"},
    {.id = "echo",    .name = "记忆回响", .icon = "trial"},
    {.id = "salve",   .name = "草药膏",   .icon = "flower", .health = 35},
    {.id = "armor",   .name = "藤编护甲", .icon = "armor",  .durability = 120},
};

constexpr NodeRow kNodes[] = {
    {.id = "meteor", .name = "陨星矿",   .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"star", 3}, {"stone", 1}}, .regrow = 210, .eco = -0.4, .level = 3},
    {.id = "lumen",  .name = "光蕴植株",                    .hp = 1, .time = 0.9, .drop = {{"essence", 3}},            .regrow = 150,               .level = 5},
    {.id = "trial",  .name = "遗迹试炼",                    .hp = 1, .time = 1},
};

}  // namespace

void registerExpansion() { registerModule({.name = "expansion", .items = kItems, .nodes = kNodes}); }

}  // namespace qiongli
