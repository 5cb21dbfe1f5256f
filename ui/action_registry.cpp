/*
 * Keeps one process-wide table from action names to the functions that do them, and a fixed table
 * of the names shown to the player. A caller asks findAction and, on null, can show what notBuilt
 * returns. The tables are independent: a name may have a display text and no action, or the
 * reverse.
 */
#include "ui/action_registry.h"

namespace qiongli {
namespace {

// Built on first use, so a registration made while other files' statics are initialized finds it
// ready.
std::map<std::string, ModuleAction, std::less<>>& actions() {
  static std::map<std::string, ModuleAction, std::less<>> registry;
  return registry;
}

struct Feature {
  std::string_view name, text;
};
// Every module action the interface knows, with the name a refusal shows.
constexpr Feature kFeatures[] = {
    {"attack", "攻击"},
    {"dodge", "闪避"},
    {"dash", "闪步"},
    {"return", "归途"},
    {"projection", "投影臂"},
    {"training", "武器与避战演练"},
    {"living", "营地记忆"},
    {"rural", "动物与聚落"},
    {"robot", "营地机械助手"},
    {"robot-setting", "营地机械助手"},
    {"country-go", "动物与聚落"},
    {"settlement", "聚落交易与委托"},
    {"odyssey", "文明控制台"},
    {"route-add", "货运路线"},
    {"encounter-choice", "远征遭遇"},
    {"delivery", "经营订单"},
    {"contract", "远征委托"},
    {"claim-contract", "远征委托"},
    {"site-choice", "野外据点"},
    {"specialty", "武器专长"},
    {"claim", "生存手册奖励"},
    {"co", "共生远征"},
    {"trial", "遗迹试炼"},
    {"ending", "最终选择"},
    {"cross-rift", "虫洞穿越"},
    {"start-odyssey", "2.0 新篇"},
    {"village-leave", "离开聚落"},
};

}  // namespace

// A second registration under the same name replaces the first.
void registerAction(std::string_view name, ModuleAction action) { actions()[std::string(name)] = std::move(action); }

void unregisterAction(std::string_view name) {
  if (auto it = actions().find(name); it != actions().end()) actions().erase(it);
}

// The pointer stays good while other names come and go, until this name is unregistered.
const ModuleAction* findAction(std::string_view name) {
  auto it = actions().find(name);
  return it == actions().end() ? nullptr : &it->second;
}

std::string_view actionFeature(std::string_view name) {
  for (const Feature& f : kFeatures)
    if (f.name == name) return f.text;
  // A name missing from the table still gets a readable refusal.
  return "这项功能";
}

ActionResult notBuilt(std::string_view name) {
  return {.ok = false, .reason = std::string(actionFeature(name)) + "尚未开放。"};
}

}  // namespace qiongli
