// The frontier economy: encounters, production orders and aid. For now its table rows.

#include "realms/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "compost", .name = "腐殖堆肥", .icon = "compost"},
    {.id = "stardew", .name = "星露",     .icon = "stardew"},
    {.id = "seal",    .name = "守护印记", .icon = "aidbeacon"},
};

}  // namespace

void registerFrontier() { registerModule({.name = "frontier", .items = kItems}); }

}  // namespace qiongli
