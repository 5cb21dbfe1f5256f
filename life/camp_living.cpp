// Camp memory and the joint task of the two villages. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "jointcrate", .name = "两地协作物资箱", .icon = "chest", .unique = true},
};

Module campLivingModule() { return {.name = "campLiving", .items = kItems}; }

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(campLivingModule());

}  // namespace qiongli
