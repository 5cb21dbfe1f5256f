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

// The inspect panel, built when camp memory lands.
constexpr PanelRow kPanels[] = {
    {.id = "inspect", .title = "荒野详情", .eyebrow = "长按查看 · 按需追踪"},
};

Module campLivingModule() { return {.name = "campLiving", .items = kItems, .actions = kActions, .panels = kPanels}; }

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(campLivingModule());

}  // namespace qiongli
