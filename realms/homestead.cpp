// The homestead: revival at the home campfire, field sites, contracts and lures.
// For now its table rows.

#include "realms/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "relicpart", .name = "古代构件",   .icon = "relicpart"},
    {.id = "wildpod",   .name = "林海种荚",   .icon = "wildpod"},
    {.id = "root",      .name = "甘露块根",   .icon = "root",      .food = 18},
    {.id = "grain",     .name = "耐寒谷物",   .icon = "grain"},
    {.id = "trailmeal", .name = "风干行粮",   .icon = "trailmeal", .food = 60, .health = 10, .satiety = 120},
    {.id = "graincake", .name = "谷物饼",     .icon = "trailmeal", .food = 65, .health = 8},
    {.id = "rootstew",  .name = "甘露炖汤",   .icon = "stew",      .food = 55, .health = 22, .clarity = 10},
    {.id = "herbtea",   .name = "荧光热饮",   .icon = "stew",      .food = 18, .clarity = 20, .warmth = true},
    {.id = "lure",      .name = "浆果诱饵",   .icon = "bush"},
};

}  // namespace

void registerHomestead() { registerModule({.name = "homestead", .items = kItems}); }

}  // namespace qiongli
