// One frame's drawing as a compact command list. The renderer fills it; the
// page's small player replays it on the 2D context in one call per frame, so no
// canvas operation crosses into the page on its own. Texts (colours, fonts,
// labels) are interned: each gets a small number once, and only texts new in
// this frame travel with the list.
//
// Offscreen surfaces (terrain, darkness, sprite rasters) are numbered by the
// game; the list creates, targets, draws and releases them by number, so their
// pixels stay in the page while every decision stays here.
//
// Every canvas call costs the page about a microsecond, so the list keeps
// what each surface's context holds within a frame and leaves out a style
// that is already set. A transform waits until something is drawn under it:
// a run of pictures blitted in device pixels between world drawing shares one
// switch instead of two each.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qiongli {

enum class Op : std::uint8_t {
  Save = 1, Restore, SetTransform, FillStyle, StrokeStyle, LineWidth, BeginPath, MoveTo,
  LineTo, QuadTo, BezierTo, Arc, Ellipse, ClosePath, Fill, Stroke, FillRect, ClearRect,
  GlobalAlpha, Font, TextAlign, FillText, StrokeText, Clip, LineDash, DrawSprite,
  Composite, TextBaseline, LineCap, LineJoin, Rect,
  // Transforms relative to the current one.
  Translate, Rotate, Scale,
  // fillStyle = a radial gradient: x0 y0 r0 x1 y1 r1 n, then n (offset, colour).
  RadialFill,
  ShadowBlur, ShadowColor,
  // Offscreen surfaces by number; 0 is the world canvas.
  CreateSurface,   // handle w h failText(-1: report the failure instead of raising)
  ReleaseSurface,  // handle
  Target,          // handle: later commands draw into it (its own context state)
  DrawSurface,     // handle x y w h
  RasterSprite,    // handle sprite w h: the picture drawn over the whole surface
  DrawRaster,      // handle sprite x y w h: a raster, or the picture when it failed
  DrawSurfacePart, // handle sx sy sw sh dx dy dw dh
  AttachCanvas,    // handle elementId: a canvas of the page becomes a surface
};

class DrawList {
 public:
  // Starts a new frame; interned texts stay known to the page. A table grown
  // past its cap (texts made of changing numbers) is dropped and sent afresh.
  void begin() {
    ops_.clear();
    fresh_.clear();
    forgetState();
    if (texts_.size() > kTextCap) resetTexts();
  }

  void save() {
    draws();
    op(Op::Save);
    saved_.push_back(state_);
  }
  void restore() {
    op(Op::Restore);
    pending_ = false;  // the restored transform overrides one not yet drawn under
    if (saved_.empty()) {
      state_ = {};
    } else {
      state_ = saved_.back();
      saved_.pop_back();
    }
  }
  void setTransform(double a, double b, double c, double d, double e, double f) {
    next_ = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
             static_cast<float>(d), static_cast<float>(e), static_cast<float>(f)};
    pending_ = true;
  }
  void translate(double x, double y) { relative(Op::Translate, x, y); }
  void rotate(double a) { relative(Op::Rotate, a); }
  void scale(double x, double y) { relative(Op::Scale, x, y); }
  void fillStyle(std::string_view color) { style(Op::FillStyle, state_.fill, text(color)); }
  void strokeStyle(std::string_view color) { style(Op::StrokeStyle, state_.stroke, text(color)); }
  void lineWidth(double w) { style(Op::LineWidth, state_.lineWidth, static_cast<float>(w)); }
  void beginPath() { op(Op::BeginPath); }
  void moveTo(double x, double y) { drawn(Op::MoveTo, x, y); }
  void lineTo(double x, double y) { drawn(Op::LineTo, x, y); }
  void quadTo(double cx, double cy, double x, double y) { drawn(Op::QuadTo, cx, cy, x, y); }
  void bezierTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    drawn(Op::BezierTo, c1x, c1y, c2x, c2y, x, y);
  }
  void arc(double x, double y, double r, double a0, double a1, bool ccw = false) {
    drawn(Op::Arc, x, y, r, a0, a1, ccw ? 1 : 0);
  }
  void ellipse(double x, double y, double rx, double ry, double rot, double a0, double a1) {
    drawn(Op::Ellipse, x, y, rx, ry, rot, a0, a1);
  }
  void rect(double x, double y, double w, double h) { drawn(Op::Rect, x, y, w, h); }
  void closePath() { op(Op::ClosePath); }
  void fill() { drawn(Op::Fill); }
  void stroke() { drawn(Op::Stroke); }
  void clip() { drawn(Op::Clip); }
  void fillRect(double x, double y, double w, double h) { drawn(Op::FillRect, x, y, w, h); }
  void clearRect(double x, double y, double w, double h) { drawn(Op::ClearRect, x, y, w, h); }
  void globalAlpha(double a) { style(Op::GlobalAlpha, state_.alpha, static_cast<float>(a)); }
  void font(std::string_view f) { style(Op::Font, state_.font, text(f)); }
  void textAlign(std::string_view a) { style(Op::TextAlign, state_.align, text(a)); }
  void textBaseline(std::string_view b) { style(Op::TextBaseline, state_.baseline, text(b)); }
  void fillText(std::string_view s, double x, double y) { drawn(Op::FillText, text(s), x, y); }
  void strokeText(std::string_view s, double x, double y) { drawn(Op::StrokeText, text(s), x, y); }
  void composite(std::string_view mode) { style(Op::Composite, state_.composite, text(mode)); }
  void lineCap(std::string_view cap) { style(Op::LineCap, state_.cap, text(cap)); }
  void lineJoin(std::string_view join) { style(Op::LineJoin, state_.join, text(join)); }
  void shadowBlur(double b) { style(Op::ShadowBlur, state_.shadowBlur, static_cast<float>(b)); }
  void shadowColor(std::string_view c) { style(Op::ShadowColor, state_.shadowColor, text(c)); }
  // Dash pattern; an empty list clears it.
  void lineDash(std::initializer_list<double> dashes) {
    std::vector<float> d;
    for (double x : dashes) d.push_back(static_cast<float>(x));
    if (state_.dashKnown && state_.dash == d) return;
    ops_.push_back(static_cast<float>(Op::LineDash));
    ops_.push_back(static_cast<float>(d.size()));
    ops_.insert(ops_.end(), d.begin(), d.end());
    state_.dash = std::move(d);
    state_.dashKnown = true;
  }
  void radialFill(double x0, double y0, double r0, double x1, double y1, double r1,
                  std::initializer_list<std::pair<double, std::string_view>> stops) {
    state_.fill = kUnknown;
    op(Op::RadialFill, x0, y0, r0, x1, y1, r1, static_cast<double>(stops.size()));
    for (const auto& [offset, color] : stops) {
      ops_.push_back(static_cast<float>(offset));
      ops_.push_back(static_cast<float>(text(color)));
    }
  }
  // The decoded picture of a sprite (index into kSprites).
  void drawSprite(int sprite, double x, double y, double w, double h) {
    drawn(Op::DrawSprite, sprite, x, y, w, h);
  }
  // failText: raised in the page when the surface cannot be made; empty
  // means the page reports the failure back instead.
  void createSurface(int handle, int w, int h, std::string_view failText = {}) {
    op(Op::CreateSurface, handle, w, h, failText.empty() ? -1 : text(failText));
    others_.erase(handle);  // a fresh context: nothing known of it yet
  }
  void releaseSurface(int handle) {
    op(Op::ReleaseSurface, handle);
    others_.erase(handle);
  }
  // Each surface keeps its own context; what is known of the one left stays
  // with it for when it is targeted again.
  void target(int handle) {
    draws();
    if (handle == target_) return;
    op(Op::Target, handle);
    if (saved_.empty()) others_[target_] = state_;
    else others_.erase(target_);
    auto it = others_.find(handle);
    state_ = it != others_.end() ? it->second : Known{};
    saved_.clear();
    target_ = handle;
  }
  void drawSurface(int handle, double x, double y, double w, double h) {
    drawn(Op::DrawSurface, handle, x, y, w, h);
  }
  void drawSurfacePart(int handle, double sx, double sy, double sw, double sh, double dx, double dy,
                       double dw, double dh) {
    drawn(Op::DrawSurfacePart, handle, sx, sy, sw, sh, dx, dy, dw, dh);
  }
  void attachCanvas(int handle, std::string_view elementId) {
    op(Op::AttachCanvas, handle, text(elementId));
    others_.erase(handle);
  }
  void rasterSprite(int handle, int sprite, int w, int h) { op(Op::RasterSprite, handle, sprite, w, h); }
  void drawRaster(int handle, int sprite, double x, double y, double w, double h) {
    drawn(Op::DrawRaster, handle, sprite, x, y, w, h);
  }

  const std::vector<float>& ops() const { return ops_; }
  // Texts first used in this frame, in id order, each followed by a 0 byte.
  const std::string& freshTexts() const { return fresh_; }
  // True once after the table was dropped: the page must drop its copy.
  bool takeTextReset() { return std::exchange(textReset_, false); }
  std::size_t textCount() const { return texts_.size(); }
  // Forgets what the page's contexts hold (a resize or a lost surface resets
  // them): every style is sent again. Done at each frame's start.
  void forgetState() {
    state_ = {};
    saved_.clear();
    others_.clear();
    pending_ = false;
    target_ = 0;
  }
  // Forgets every interned text (the page lost its copy, or the table is full).
  void resetTexts() {
    texts_.clear();
    byId_.clear();
    fresh_.clear();
    textReset_ = true;
  }

  // Decoding helpers for tests and diagnostics.
  const std::string& textAt(std::size_t id) const { return byId_.at(id); }
  // Number of arguments that follow an opcode (LineDash and RadialFill vary).
  static int argCount(Op code, const float* next) {
    switch (code) {
      case Op::SetTransform: case Op::BezierTo: case Op::Arc: case Op::DrawRaster: return 6;
      case Op::Ellipse: return 7;
      case Op::DrawSurfacePart: return 9;
      case Op::QuadTo: case Op::FillRect: case Op::ClearRect: case Op::Rect:
      case Op::CreateSurface: case Op::RasterSprite: return 4;
      case Op::DrawSprite: case Op::DrawSurface: return 5;
      case Op::FillText: case Op::StrokeText: return 3;
      case Op::MoveTo: case Op::LineTo: case Op::Translate: case Op::Scale: return 2;
      case Op::FillStyle: case Op::StrokeStyle: case Op::LineWidth: case Op::GlobalAlpha:
      case Op::Font: case Op::TextAlign: case Op::Composite: case Op::TextBaseline:
      case Op::LineCap: case Op::LineJoin: case Op::Rotate: case Op::ShadowBlur:
      case Op::ShadowColor: case Op::ReleaseSurface: case Op::Target: return 1;
      case Op::AttachCanvas: return 2;
      case Op::LineDash: return 1 + static_cast<int>(next[0]);
      case Op::RadialFill: return 7 + 2 * static_cast<int>(next[6]);
      default: return 0;
    }
  }

 private:
  static constexpr std::size_t kTextCap = 6000;
  static constexpr float kUnknown = -1;  // no text id, and no width or alpha, is negative

  // What a context is known to hold; kUnknown until the list sets it.
  struct Known {
    std::array<float, 6> transform{};
    bool transformKnown = false;
    float fill = kUnknown, stroke = kUnknown, lineWidth = kUnknown, alpha = kUnknown, font = kUnknown,
          align = kUnknown, baseline = kUnknown, composite = kUnknown, cap = kUnknown, join = kUnknown,
          shadowBlur = kUnknown, shadowColor = kUnknown;
    std::vector<float> dash;
    bool dashKnown = false;
  };

  template <class... A>
  void op(Op code, A... args) {
    ops_.push_back(static_cast<float>(code));
    (ops_.push_back(static_cast<float>(args)), ...);
  }
  // A style: sent only when the context does not hold it already.
  void style(Op code, float& known, float value) {
    if (known == value) return;
    known = value;
    op(code, value);
  }
  // The transform waiting to be drawn under goes out first.
  void draws() {
    if (!pending_) return;
    pending_ = false;
    if (state_.transformKnown && state_.transform == next_) return;
    state_.transform = next_;
    state_.transformKnown = true;
    ops_.push_back(static_cast<float>(Op::SetTransform));
    ops_.insert(ops_.end(), next_.begin(), next_.end());
  }
  template <class... A>
  void drawn(Op code, A... args) {
    draws();
    op(code, args...);
  }
  template <class... A>
  void relative(Op code, A... args) {
    draws();
    op(code, args...);
    state_.transformKnown = false;
  }
  int text(std::string_view s) {
    auto it = texts_.find(s);
    if (it != texts_.end()) return it->second;
    int id = static_cast<int>(texts_.size());
    texts_.emplace(std::string(s), id);
    byId_.emplace_back(s);
    fresh_.append(s);
    fresh_ += '\0';
    return id;
  }

  std::vector<float> ops_;
  Known state_;
  std::vector<Known> saved_;
  std::unordered_map<int, Known> others_;
  int target_ = 0;
  std::array<float, 6> next_{};
  bool pending_ = false;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> texts_;
  std::vector<std::string> byId_;
  std::string fresh_;
  bool textReset_ = false;
};

}  // namespace qiongli
