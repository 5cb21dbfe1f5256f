// Draws the current map onto the world surface through a command list.
// The camera follows the player; everything is drawn in world units under one
// transform. Must never change the journey it draws.
#pragma once

#include "core/state.h"
#include "ui/draw_list.h"
#include "ui/platform.h"

namespace qiongli {

class WorldRenderer {
 public:
  explicit WorldRenderer(Surface& surface);

  // Matches the backing buffer to the surface; call when the page resized.
  void resize();
  void render(const GameState& state, double dt);

  double zoom() const { return zoom_; }
  const DrawList& lastFrame() const { return list_; }

 private:
  void drawIsland();
  void drawNodes(const GameState& state, double left, double top);
  void drawPlayer(const GameState& state);

  Surface& surface_;
  DrawList list_;
  double w_ = 0, h_ = 0, ratio_ = 1;
  double zoom_ = 1;
};

}  // namespace qiongli
