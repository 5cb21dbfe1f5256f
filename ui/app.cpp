#include "ui/app.h"

#include "core/journey.h"
#include "ui/install.h"

#include <algorithm>

namespace qiongli {

App::App(Dom& dom, Surface& surface) : dom_(dom), surface_(surface) {}

void App::start() {
  installGame();
  state_ = newOdysseyJourney();
  renderer_ = std::make_unique<WorldRenderer>(surface_);
}

void App::frameStep(double now) {
  lastFrameTime_ = now;
  double dt = lastRenderTime_ == 0 ? 0 : std::min(0.1, (now - lastRenderTime_) / 1000);
  renderer_->render(state_, dt);
  lastRenderTime_ = now;
  if (firstFrame_) {
    firstFrame_ = false;
    dom_.dispatchEvent("qiongli:ready");
  }
}

void App::viewportChanged() { renderer_->resize(); }

}  // namespace qiongli
