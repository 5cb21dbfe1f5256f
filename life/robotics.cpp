// Camp robots and building auras. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

constexpr RecipeRow kRecipes[] = {
    {.id = "robotdock", .name = "机器人工作站", .category = "advanced", .cost = {{"wood", 8}, {"stone", 6}, {"ingot", 2}, {"crystal", 2}}, .building = "robotdock", .tech = "robotics", .level = 2, .desc = "每图最多一座。组装拾荒机器人、储存采集物与晶能；靠近时仓内材料可直接用于合成。"},
};

// The dock's hold counts as crafting stock nearby, but only robots fill it.
constexpr BuildingRow kBuildings[] = {
    {.id = "robotdock", .inventory = true, .storage = true, .transfer = Transfer::takeOnly, .onePerMap = "每张地图只需一座机器人工作站", .bagOnLoad = true},
};

constexpr TechRow kTechs[] = {
    {.id = "robotics", .name = "营地机械助手", .branch = "matter", .level = 2, .prereq = {"drilling", "observe"}, .cost = {{"insight", 5}, {"ingot", 2}, {"flower", 2}}, .text = "建造机器人工作站，组装独立拾荒机。按已探索区域作业，真实卸货与充能；遇险返程。"},
};

// The robots' orders and settings; answered when the robots land.
constexpr ActionRow kActions[] = {
    {.id = "robot-setting", .attribute = "robot-setting", .feature = "营地机械助手",
     .params = {{.name = "robot-setting", .shown = "SETTING"}, {.name = "dock", .shown = "DOCK", .optional = true, .option = true},
                {.name = "value", .shown = "VALUE", .optional = true, .option = true}}},
    {.id = "robot", .attribute = "robot", .feature = "营地机械助手",
     .params = {{.name = "robot", .shown = "ACTION"}, {.name = "dock", .shown = "DOCK", .optional = true, .option = true}}},
};

Module roboticsModule() {
  return {.name = "robotics", .recipes = kRecipes, .buildings = kBuildings, .techs = kTechs, .actions = kActions};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(roboticsModule());

}  // namespace qiongli
