// The game inside the page: the current journey, the renderer and one frame
// step per display refresh. Everything runs on the page's single thread.
#pragma once

#include "core/state.h"
#include "ui/platform.h"
#include "ui/renderer.h"

#include <memory>

namespace qiongli {

class App {
 public:
  App(Dom& dom, Surface& surface);

  // Prepares the default journey and the renderer.
  void start();
  // One frame at the display clock `now` (milliseconds).
  void frameStep(double now);
  void viewportChanged();

  GameState& state() { return state_; }
  WorldRenderer& renderer() { return *renderer_; }

 private:
  Dom& dom_;
  Surface& surface_;
  GameState state_;
  std::unique_ptr<WorldRenderer> renderer_;
  bool firstFrame_ = true;
  double lastFrameTime_ = 0;
  double lastRenderTime_ = 0;
};

}  // namespace qiongli
