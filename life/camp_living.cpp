// Camp memory and the joint task of the two villages. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "jointcrate", .name = "两地协作物资箱", .icon = "chest", .unique = true},
};

// Remembered places and the tracked target; answered when camp memory lands.
constexpr ActionRow kActions[] = {
    {.id = "living", .attribute = "living", .feature = "营地记忆",
     .params = {{.name = "living", .shown = "ACTION"}, {.name = "living-id", .shown = "ID", .optional = true, .option = true}}},
    {.id = "inspect-go", .attribute = "inspect-go", .feature = "营地记忆", .follow = kCloseOnOk,
     .params = {{.name = "inspect-go", .shown = "OBJECT"}}},
};

Module campLivingModule() { return {.name = "campLiving", .items = kItems, .actions = kActions}; }

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(campLivingModule());

}  // namespace qiongli
