// Rift expeditions, companions, posts and modules. For now its table rows.

#include "life/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "tideglass",    .name = "潮汐晶砂",   .icon = "tideglass"},
    {.id = "sporepod",     .name = "净化孢囊",   .icon = "sporepod"},
    {.id = "blueprint",    .name = "远征图纸",   .icon = "blueprint"},
    {.id = "watercrop",    .name = "盐生芦果",   .icon = "watercrop",   .food = 18},
    {.id = "mushroommeal", .name = "菌香行粮",   .icon = "food",        .food = 55, .health = 12},
    {.id = "restoration",  .name = "共生纪念章", .icon = "restoration"},
};

constexpr NodeRow kNodes[] = {
    {.id = "tidereed",   .name = "盐生芦丛",   .hp = 2, .time = 0.65, .drop = {{"tideglass", 2}, {"watercrop", 2}, {"grass", 2}}},
    {.id = "glowfungus", .name = "净化菌簇",   .hp = 2, .time = 0.65, .drop = {{"sporepod", 2}, {"mushroom", 2}}},
    {.id = "riftanchor", .name = "远征观测点", .hp = 1},
    {.id = "riftevent",  .name = "远征见闻",   .hp = 1},
};

}  // namespace

void registerSymbiosis() { registerModule({.name = "symbiosis", .items = kItems, .nodes = kNodes}); }

}  // namespace qiongli
