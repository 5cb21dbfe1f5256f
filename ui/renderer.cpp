#include "ui/renderer.h"

#include "core/world.h"

#include <cmath>
#include <numbers>

namespace qiongli {
namespace {

// Plain marks until the sprites are drawn: a colour and a radius per node kind.
struct Mark {
  std::string_view type, color;
  double radius;
};
constexpr Mark kMarks[] = {
    {"tree", "#2f5546", 26}, {"rock", "#8f9a92", 18},   {"ore", "#c07a45", 18},
    {"crystal", "#8fd6d0", 16}, {"bush", "#6a8067", 15}, {"grass", "#a9cf98", 11},
    {"twig", "#6b4f36", 9},  {"flint", "#b5bfb8", 8},   {"flower", "#f5e27a", 10},
    {"ruin", "#ead29e", 22},
};
constexpr Mark kOther{"", "#e4e1c9", 12};

const Mark& markOf(std::string_view type) {
  for (const Mark& m : kMarks)
    if (m.type == type) return m;
  return kOther;
}

}  // namespace

WorldRenderer::WorldRenderer(Surface& surface) : surface_(surface) { resize(); }

void WorldRenderer::resize() {
  w_ = surface_.width();
  h_ = surface_.height();
  ratio_ = surface_.pixelRatio() > 0 ? surface_.pixelRatio() : 1;
  surface_.setBufferSize(static_cast<int>(std::round(w_ * ratio_)), static_cast<int>(std::round(h_ * ratio_)));
  zoom_ = w_ < 650 ? 0.82 : 1;
}

void WorldRenderer::render(const GameState& state, double /*dt*/) {
  if (surface_.width() != w_ || surface_.height() != h_ || surface_.pixelRatio() != ratio_) resize();
  list_.begin();
  list_.setTransform(ratio_, 0, 0, ratio_, 0, 0);
  list_.fillStyle("#365956");
  list_.fillRect(0, 0, w_, h_);

  // Camera on the player.
  double left = state.player.x - w_ / (2 * zoom_);
  double top = state.player.y - h_ / (2 * zoom_);
  double s = ratio_ * zoom_;
  list_.setTransform(s, 0, 0, s, -left * s, -top * s);

  drawIsland();
  drawNodes(state, left, top);
  drawPlayer(state);
  surface_.present(list_);
}

void WorldRenderer::drawIsland() {
  list_.beginPath();
  for (int i = 0; i <= 360; ++i) {
    double r = i * std::numbers::pi / 180;
    double k = 1 + 0.055 * std::sin(5 * r) + 0.025 * std::sin(9 * r);
    double x = 1800 + std::cos(r) * 1510 * k;
    double y = 1390 + std::sin(r) * 1100 * k;
    if (i == 0) list_.moveTo(x, y);
    else list_.lineTo(x, y);
  }
  list_.closePath();
  list_.lineJoin("round");
  list_.strokeStyle("#456b62");
  list_.lineWidth(75);
  list_.stroke();
  list_.strokeStyle("#c1b28a");
  list_.lineWidth(29);
  list_.stroke();
  list_.fillStyle("#929575");
  list_.fill();
}

void WorldRenderer::drawNodes(const GameState& state, double left, double top) {
  double right = left + w_ / zoom_, bottom = top + h_ / zoom_;
  list_.strokeStyle("#20362f");
  list_.lineWidth(2.5);
  for (const MapNode& n : state.nodes) {
    if (!n.available) continue;
    if (n.x < left - 140 || n.x > right + 140 || n.y < top - 60 || n.y > bottom + 190) continue;
    const Mark& m = markOf(n.type);
    list_.beginPath();
    list_.arc(n.x, n.y - m.radius, m.radius, 0, 2 * std::numbers::pi);
    list_.fillStyle(m.color);
    list_.fill();
    list_.stroke();
  }
}

void WorldRenderer::drawPlayer(const GameState& state) {
  const Player& p = state.player;
  list_.beginPath();
  list_.ellipse(p.x, p.y, 14, 5, 0, 0, 2 * std::numbers::pi);
  list_.fillStyle("#20362f55");
  list_.fill();
  list_.beginPath();
  list_.arc(p.x, p.y - 18, 14, 0, 2 * std::numbers::pi);
  list_.fillStyle("#e4e1c9");
  list_.fill();
  list_.strokeStyle("#20362f");
  list_.lineWidth(3);
  list_.stroke();
}

}  // namespace qiongli
