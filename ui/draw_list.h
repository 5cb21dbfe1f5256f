// One frame's drawing as a compact command list. The renderer fills it; the
// page's small player replays it on the 2D context in one call per frame, so no
// canvas operation crosses into the page on its own. Texts (colours, fonts,
// labels) are interned: each gets a small number once, and only texts new in
// this frame travel with the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qiongli {

enum class Op : std::uint8_t {
  Save = 1, Restore, SetTransform, FillStyle, StrokeStyle, LineWidth, BeginPath, MoveTo,
  LineTo, QuadTo, BezierTo, Arc, Ellipse, ClosePath, Fill, Stroke, FillRect, ClearRect,
  GlobalAlpha, Font, TextAlign, FillText, StrokeText, Clip, LineDash, DrawImage,
  Composite, TextBaseline, LineCap, LineJoin, Rect,
};

class DrawList {
 public:
  // Starts a new frame; interned texts stay known to the page.
  void begin() {
    ops_.clear();
    fresh_.clear();
  }

  void save() { op(Op::Save); }
  void restore() { op(Op::Restore); }
  void setTransform(double a, double b, double c, double d, double e, double f) {
    op(Op::SetTransform, a, b, c, d, e, f);
  }
  void fillStyle(std::string_view color) { op(Op::FillStyle, text(color)); }
  void strokeStyle(std::string_view color) { op(Op::StrokeStyle, text(color)); }
  void lineWidth(double w) { op(Op::LineWidth, w); }
  void beginPath() { op(Op::BeginPath); }
  void moveTo(double x, double y) { op(Op::MoveTo, x, y); }
  void lineTo(double x, double y) { op(Op::LineTo, x, y); }
  void quadTo(double cx, double cy, double x, double y) { op(Op::QuadTo, cx, cy, x, y); }
  void bezierTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    op(Op::BezierTo, c1x, c1y, c2x, c2y, x, y);
  }
  void arc(double x, double y, double r, double a0, double a1, bool ccw = false) {
    op(Op::Arc, x, y, r, a0, a1, ccw ? 1 : 0);
  }
  void ellipse(double x, double y, double rx, double ry, double rot, double a0, double a1) {
    op(Op::Ellipse, x, y, rx, ry, rot, a0, a1);
  }
  void rect(double x, double y, double w, double h) { op(Op::Rect, x, y, w, h); }
  void closePath() { op(Op::ClosePath); }
  void fill() { op(Op::Fill); }
  void stroke() { op(Op::Stroke); }
  void clip() { op(Op::Clip); }
  void fillRect(double x, double y, double w, double h) { op(Op::FillRect, x, y, w, h); }
  void clearRect(double x, double y, double w, double h) { op(Op::ClearRect, x, y, w, h); }
  void globalAlpha(double a) { op(Op::GlobalAlpha, a); }
  void font(std::string_view f) { op(Op::Font, text(f)); }
  void textAlign(std::string_view a) { op(Op::TextAlign, text(a)); }
  void textBaseline(std::string_view b) { op(Op::TextBaseline, text(b)); }
  void fillText(std::string_view s, double x, double y) { op(Op::FillText, text(s), x, y); }
  void strokeText(std::string_view s, double x, double y) { op(Op::StrokeText, text(s), x, y); }
  void composite(std::string_view mode) { op(Op::Composite, text(mode)); }
  void lineCap(std::string_view cap) { op(Op::LineCap, text(cap)); }
  void lineJoin(std::string_view join) { op(Op::LineJoin, text(join)); }
  // Dash pattern of up to four lengths; none clears it.
  void lineDash(std::initializer_list<double> dashes) {
    ops_.push_back(static_cast<float>(Op::LineDash));
    ops_.push_back(static_cast<float>(dashes.size()));
    for (double d : dashes) ops_.push_back(static_cast<float>(d));
  }
  void drawImage(int image, double x, double y, double w, double h) { op(Op::DrawImage, image, x, y, w, h); }

  const std::vector<float>& ops() const { return ops_; }
  // Texts first used in this frame, in id order, each followed by a 0 byte.
  const std::string& freshTexts() const { return fresh_; }
  std::size_t textCount() const { return texts_.size(); }
  // Forgets every interned text (the page lost its copy).
  void resetTexts() {
    texts_.clear();
    byId_.clear();
    fresh_.clear();
  }

  // Decoding helpers for tests and diagnostics.
  const std::string& textAt(std::size_t id) const { return byId_.at(id); }

 private:
  template <class... A>
  void op(Op code, A... args) {
    ops_.push_back(static_cast<float>(code));
    (ops_.push_back(static_cast<float>(args)), ...);
  }
  int text(std::string_view s) {
    auto it = texts_.find(std::string(s));
    if (it != texts_.end()) return it->second;
    int id = static_cast<int>(texts_.size());
    texts_.emplace(std::string(s), id);
    if (byId_.size() <= static_cast<std::size_t>(id)) byId_.resize(id + 1);
    byId_[id] = std::string(s);
    fresh_.append(s);
    fresh_ += '\0';
    return id;
  }

  std::vector<float> ops_;
  std::unordered_map<std::string, int> texts_;
  std::vector<std::string> byId_;
  std::string fresh_;
};

}  // namespace qiongli
