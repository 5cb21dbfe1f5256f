// Actions of feature modules that interface buttons and keys run. A module
// registers its operation under a name when it lands ("dodge", "rural",
// "odyssey", ...); the input layer calls it with the button's data and
// applies the result. A name nobody registered is refused with the feature's
// name in a toast, so a button never does nothing.
#pragma once

#include "core/state.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qiongli {

struct UiState;

// What the button or key carried: its value attributes by name (without
// "data-"), plus the open panel's selection and a direction for moves.
struct ActionArgs {
  std::map<std::string, std::string, std::less<>> data;
  std::optional<std::string> selectedId;
  Point direction;
  std::string get(std::string_view name, std::string_view fallback = {}) const {
    auto it = data.find(name);
    return it == data.end() ? std::string(fallback) : it->second;
  }
};

using ModuleAction = std::function<ActionResult(GameState&, const ActionArgs&)>;

void registerAction(std::string_view name, ModuleAction action);
void unregisterAction(std::string_view name);
// Null when no module answers the name.
const ModuleAction* findAction(std::string_view name);
// The feature's name in the refusal toast ("闪避", "动物与聚落", ...).
std::string_view actionFeature(std::string_view name);
// {ok false, reason "{feature}尚未开放。"}.
ActionResult notBuilt(std::string_view name);

}  // namespace qiongli
