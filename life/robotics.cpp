// Camp robots and building auras. For now its table rows.

#include "core/registry.h"

#include <cmath>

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

// The robots' panel, built when the robots land.
constexpr PanelRow kPanels[] = {
    {.id = "robots", .title = "营地机械助手", .eyebrow = "独立采集 · 真实物资"},
};

// A robot as the world shows it: a bobbing gatherbot with its battery bar
// and, while it gathers, a working arc.
bool drawRobot(Painter& p, const GameState& state, const Entity& e) {
  if (e.kind != Entity::Kind::robot) return false;
  DrawList& l = p.list();
  const bool moving = e.state == "outbound" || e.state == "returning";
  const double bob = moving && !p.motionReduced() ? std::sin(state.time * 12) * 1.5 : 0;
  p.sprite("gatherbot", e.x, e.y + bob, 48);
  l.fillStyle("#26392c");
  l.fillRect(e.x - 19, e.y - 68, 38, 5);
  l.fillStyle(e.battery < 25 ? "#dfa18b" : "#b8d7ab");
  l.fillRect(e.x - 19, e.y - 68, 38 * e.battery / 100, 5);
  if (e.state == "gathering" && !p.motionReduced()) {
    l.strokeStyle("#e4cf96");
    l.lineWidth(2);
    l.beginPath();
    l.arc(e.x + 12, e.y - 32, 12, -0.5, 1.5);
    l.stroke();
  }
  return true;
}

Module roboticsModule() {
  return {.name = "robotics",
          .recipes = kRecipes,
          .buildings = kBuildings,
          .techs = kTechs,
          .actions = kActions,
          .panels = kPanels,
          .figures = {.draw = drawRobot}};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(roboticsModule());

}  // namespace qiongli
