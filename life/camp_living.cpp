// Camp memory and the joint task of the two villages. For now its table rows.

#include "life/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "jointcrate", .name = "两地协作物资箱", .icon = "chest", .unique = true},
};

}  // namespace

void registerCampLiving() { registerModule({.name = "campLiving", .items = kItems}); }

}  // namespace qiongli
