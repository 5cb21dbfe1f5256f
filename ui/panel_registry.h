// Panels built outside the frame loop's own unit register here by id. A
// builder gets the journey and the interface's record and returns the panel's
// title, eyebrow and body HTML (every text that is not a fixed string of ours
// escaped with escapeHtml). Buttons inside the body carry the button
// attributes of the input layer (data-do, data-craft, data-use, data-station,
// ...); the input layer routes them, so a builder never runs an action itself.
#pragma once

#include "core/state.h"

#include <functional>
#include <string>
#include <string_view>

namespace qiongli {

struct UiState;

struct PanelView {
  std::string title;
  std::string eyebrow;
  std::string body;  // HTML
  std::string subtitle;  // optional paragraph under the title
};

struct PanelContext {
  const GameState& state;
  const UiState& ui;
};

using PanelBuilder = std::function<PanelView(const PanelContext&)>;

void registerPanel(std::string_view id, PanelBuilder builder);
// Null when no builder is registered for the id.
const PanelBuilder* findPanel(std::string_view id);

}  // namespace qiongli
