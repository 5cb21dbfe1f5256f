// What the core's own building types do beyond their recipes: light, limits
// and where they may stand. Module building rows live in their own units.

#include "core/tables.h"

namespace qiongli {
namespace {

constexpr BuildingRow kBuildings[] = {
    {.id = "campfire",  .light = 190, .riftCamp = true},
    {.id = "table",     .panel = "tech"},
    {.id = "furnace"},
    {.id = "farm"},
    {.id = "resonator"},
    {.id = "drill",     .nearNode = "ore", .nearRadius = 240, .nearText = "采矿机需要放在铜矿脉附近", .grid = true},
    {.id = "lantern",   .light = 215, .note = "长明灯正在照亮这片土地。", .sprite = "resonator"},
    {.id = "beacon",    .light = 260, .region = "highland", .regionText = "星火信标需要建在星陨高地"},
};

}  // namespace

std::span<const BuildingRow> coreBuildings() { return kBuildings; }

}  // namespace qiongli
