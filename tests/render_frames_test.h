// What a frame paints, written out draw by draw in device pixels: each fill,
// stroke, text and picture with the state it is drawn in, through the
// transform in force, into a surface named by what was drawn into it. Calls
// that cannot touch their surface are left out, and transform changes,
// repeated styles and the order of making rasters leave no trace, so two
// lists that paint the same picture write the same log.
#pragma once

#include "core/draw_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qiongli::testkit {

inline unsigned long long fnv1a(std::string_view s, unsigned long long h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Calls f(op, its arguments, their count) for each command of a list.
template <class F>
void eachOp(const std::vector<float>& ops, F&& f) {
  for (std::size_t i = 0; i < ops.size();) {
    auto code = static_cast<Op>(ops[i]);
    int n = DrawList::argCount(code, &ops[i + 1]);
    f(code, &ops[i + 1], n);
    i += 1 + static_cast<std::size_t>(n);
  }
}

class PictureLog {
 public:
  // Replays one frame's list; returns what it painted on the world canvas.
  std::string frame(const std::vector<float>& ops, const DrawList& list) {
    std::string out;
    out_ = &out;
    target_ = 0;
    eachOp(ops, [&](Op code, const float* a, int n) { step(code, a, n, list); });
    flushParts(0);
    out_ = nullptr;
    return out;
  }
  // The world canvas's backing size (what a draw must touch to paint).
  void worldSize(double w, double h) { surface(0).w = w, surface(0).h = h; }
  // What a surface holds, as it is named when drawn from.
  std::string nameOf(int handle) { return surfaceName(handle); }
  // A picture the frames may show through tiles drawn on their own: `list`
  // paints it whole into a w x h surface. A surface holding exactly what
  // those calls paint when moved by the surface's own whole-pixel offset is
  // a window on that picture, and logged as drawn from it.
  void tiledPicture(const DrawList& list, double w, double h) {
    tiled_ = {list.ops(), &list, {}, {}};
    tiled_.name = "surface " + std::to_string(contentOf(w, h, 0, 0)) + " " + num(w) + "x" + num(h);
  }

 private:
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void apply(double x, double y, double& ox, double& oy) const { ox = a * x + c * y + e, oy = b * x + d * y + f; }
    Matrix times(const Matrix& m) const {  // this * m
      return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
              a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    double scale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
  };
  struct State {
    Matrix m;
    std::string fill = "#000", stroke = "#000", font = "10px sans-serif", align = "start", baseline = "alphabetic",
                composite = "source-over", cap = "butt", join = "miter", dash, shadowColor = "#0000", clip;
    double lineWidth = 1, alpha = 1, shadowBlur = 0;
  };
  // A path's text, written out only when it paints or clips: most of a
  // large picture's calls miss a tile. A subpath that cannot touch the
  // surface is left out of it, as a call that cannot is.
  struct Path {
    std::string tags;  // kNumber stands for the next number
    std::vector<double> nums;
    struct Sub {
      std::size_t tag = 0, num = 0;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    };
    std::vector<Sub> subs;
    static constexpr char kNumber = '\x01';
    // Whether the whole path, grown by `grow`, touches a w x h surface.
    bool touches(double w, double h, double grow) const {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const Sub& b : subs)
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
      return x1 + grow >= 0 && y1 + grow >= 0 && x0 - grow <= w && y0 - grow <= h;
    }
    Path& operator+=(std::string_view t) { return tags += t, *this; }
    Path& operator+=(double v) { return tags += kNumber, nums.push_back(v), *this; }
    void clear() { tags.clear(), nums.clear(), subs.clear(); }
    void startSub() { subs.push_back({tags.size(), nums.size()}); }
    void extend(double X, double Y, double grow) {
      if (subs.empty()) subs.push_back({});  // a path begun without a move
      Sub& b = subs.back();
      b.x0 = std::min(b.x0, X - grow), b.y0 = std::min(b.y0, Y - grow);
      b.x1 = std::max(b.x1, X + grow), b.y1 = std::max(b.y1, Y + grow);
    }
    // The subpaths that, grown by `grow`, touch a w x h surface (all of
    // them on the world canvas, as its records were written).
    std::string text(double w, double h, double grow, bool all) const {
      std::string out;
      for (std::size_t i = 0; i < subs.size(); ++i) {
        const Sub& b = subs[i];
        if (!all && (b.x1 + grow < 0 || b.y1 + grow < 0 || b.x0 - grow > w || b.y0 - grow > h)) continue;
        std::size_t end = i + 1 < subs.size() ? subs[i + 1].tag : tags.size(), k = b.num;
        for (std::size_t t = b.tag; t < end; ++t) {
          if (tags[t] == kNumber) out += num(nums[k++]);
          else out += tags[t];
        }
      }
      return out;
    }
  };
  struct Surface {
    double w = 0, h = 0;
    State state;
    std::vector<State> saved;
    Path path;                                     // device-space segments
    unsigned long long content = 1469598103934665603ull;       // what was drawn into it
    std::string picture;  // sprite rasters: the picture and size they hold
    // A surface made as a copy, pixel for pixel, of part of another is a
    // window on it: what is drawn from it is logged as drawn from that one.
    std::string windowOn;
    double windowX = 0, windowY = 0;
    // The offset of the first transform set on it.
    bool placed = false;
    double originX = 0, originY = 0;
  };
  struct Tiled {
    std::vector<float> ops;
    const DrawList* list = nullptr;
    std::string name;
    std::map<std::array<double, 4>, unsigned long long> contents;  // by w, h, x, y
  };
  Tiled tiled_;
  double shiftX_ = 0, shiftY_ = 0;  // taken from every transform set (a tile's offset)

  // What the tiled picture's calls paint into a w x h surface at x, y of it.
  unsigned long long contentOf(double w, double h, double x, double y) {
    auto [it, fresh] = tiled_.contents.try_emplace({w, h, x, y}, 0);
    if (!fresh) return it->second;
    PictureLog part;
    part.surfaces_[1] = Surface{};
    part.surfaces_[1].w = w, part.surfaces_[1].h = h;
    part.target_ = 1;
    part.shiftX_ = x, part.shiftY_ = y;
    eachOp(tiled_.ops, [&](Op code, const float* a, int n) { part.step(code, a, n, *tiled_.list); });
    return it->second = part.surfaces_[1].content;
  }
  // Makes a surface a window on the tiled picture when it holds a part of it.
  void seeTile(Surface& s) {
    if (!tiled_.list || !s.windowOn.empty() || !s.placed) return;
    if (contentOf(s.w, s.h, s.originX, s.originY) != s.content) return;
    s.windowOn = tiled_.name, s.windowX = s.originX, s.windowY = s.originY;
  }
  static constexpr unsigned long long kFresh = 1469598103934665603ull;
  // Parts of one picture laid down one after another on a surface through
  // one mapping, in one frame or over several: logged as the one draw they
  // add up to, when they leave no gap in the rectangle they span.
  struct Part {
    std::string name, state;
    double sx, sy, sw, sh, X0, Y0, X1, Y1;
  };
  std::map<int, std::vector<Part>> parts_;  // by surface, while nothing else is drawn on it

  static std::string num(double v) {
    char b[32];
    double r = std::round(v * 1000) / 1000;
    std::snprintf(b, sizeof b, "%.10g", r == 0 ? 0.0 : r);
    return b;
  }
  Surface& surface(int h) {
    Surface& s = surfaces_[h];
    if (h == 0 && s.w == 0) s.w = 1280, s.h = 820;
    return s;
  }
  void point(Surface& s, double x, double y, double grow = 0) {
    double X, Y;
    s.state.m.apply(x, y, X, Y);
    s.path.extend(X, Y, grow);
    s.path += X, s.path += ",", s.path += Y, s.path += " ";
  }
  bool touches(const Surface& s, double x0, double y0, double x1, double y1) const {
    return x1 >= 0 && y1 >= 0 && x0 <= s.w && y0 <= s.h;
  }
  std::string stateText(const State& st, bool fill, bool stroke) const {
    std::string t = " a=" + num(st.alpha) + " op=" + st.composite + " clip=" + st.clip;
    if (fill) t += " fill=" + st.fill;
    if (stroke)
      t += " stroke=" + st.stroke + " w=" + num(st.lineWidth * st.m.scale()) + " cap=" + st.cap + " join=" + st.join +
           " dash=" + st.dash;
    if (st.shadowBlur > 0) t += " shadow=" + num(st.shadowBlur) + st.shadowColor;
    return t;
  }
  // A call that paints: into the surface's content, and onto the log when
  // the surface is the world canvas.
  void paint(Surface& s, const std::string& call) {
    flushParts(target_);
    s.content = fnv1a(call, s.content);
    if (target_ == 0 && out_) *out_ += call + "\n";
  }
  // The device rectangle of a picture drawn at x, y, w, h; false when it
  // (with its shadow) misses the surface.
  bool place(const Surface& s, double x, double y, double w, double h, double& X0, double& Y0, double& X1,
             double& Y1) const {
    s.state.m.apply(x, y, X0, Y0);
    s.state.m.apply(x + w, y + h, X1, Y1);
    if (X0 > X1) std::swap(X0, X1);
    if (Y0 > Y1) std::swap(Y0, Y1);
    double blur = s.state.shadowBlur * 2;
    return touches(s, X0 - blur, Y0 - blur, X1 + blur, Y1 + blur);
  }
  void drawPicture(Surface& s, const std::string& what, double x, double y, double w, double h,
                   const std::string& source = {}) {
    double X0, Y0, X1, Y1;
    if (!place(s, x, y, w, h, X0, Y0, X1, Y1)) return;
    paint(s, "image " + what + source + " -> " + num(X0) + "," + num(Y0) + " " + num(X1) + "," + num(Y1) +
                 stateText(s.state, false, false));
  }
  static std::string partCall(const std::string& name, double sx, double sy, double sw, double sh, double X0,
                              double Y0, double X1, double Y1, const std::string& state) {
    return "image " + name + " [" + num(sx) + "," + num(sy) + " " + num(sw) + "x" + num(sh) + "] -> " + num(X0) +
           "," + num(Y0) + " " + num(X1) + "," + num(Y1) + state;
  }
  void drawPart(Surface& s, const std::string& name, double sx, double sy, double sw, double sh, double x, double y,
                double w, double h) {
    double X0, Y0, X1, Y1;
    if (!place(s, x, y, w, h, X0, Y0, X1, Y1)) return;
    std::string state = stateText(s.state, false, false);
    auto mapping = [](const Part& p) {
      double kx = (p.X1 - p.X0) / p.sw, ky = (p.Y1 - p.Y0) / p.sh;
      return std::array<double, 4>{kx, ky, p.X0 - p.sx * kx, p.Y0 - p.sy * ky};
    };
    Part part{name, state, sx, sy, sw, sh, X0, Y0, X1, Y1};
    if (auto it = parts_.find(target_); it != parts_.end()) {
      const Part& first = it->second.front();
      auto m0 = mapping(first), m1 = mapping(part);
      bool same = first.name == name && first.state == state;
      for (int k = 0; k < 4; ++k) same = same && std::abs(m0[k] - m1[k]) < 1e-6;
      if (!same) flushParts(target_);
    }
    parts_[target_].push_back(part);
  }
  void flushParts(int h) {
    auto it = parts_.find(h);
    if (it == parts_.end() || (h == 0 && !out_)) return;
    std::vector<Part> parts = std::move(it->second);
    parts_.erase(it);
    Part all = parts.front();
    for (const Part& p : parts) {
      double sx1 = std::max(all.sx + all.sw, p.sx + p.sw), sy1 = std::max(all.sy + all.sh, p.sy + p.sh);
      all.sx = std::min(all.sx, p.sx), all.sy = std::min(all.sy, p.sy);
      all.sw = sx1 - all.sx, all.sh = sy1 - all.sy;
      all.X0 = std::min(all.X0, p.X0), all.Y0 = std::min(all.Y0, p.Y0);
      all.X1 = std::max(all.X1, p.X1), all.Y1 = std::max(all.Y1, p.Y1);
    }
    // The area the parts cover, against the rectangle they span.
    std::vector<double> xs, ys;
    for (const Part& p : parts) xs.insert(xs.end(), {p.X0, p.X1}), ys.insert(ys.end(), {p.Y0, p.Y1});
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    double covered = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
      for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        double cx = (xs[i] + xs[i + 1]) / 2, cy = (ys[j] + ys[j + 1]) / 2;
        for (const Part& p : parts)
          if (cx > p.X0 && cx < p.X1 && cy > p.Y0 && cy < p.Y1) {
            covered += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
            break;
          }
      }
    bool whole = std::abs(covered - (all.X1 - all.X0) * (all.Y1 - all.Y0)) < 1e-6;
    for (const Part& p : whole ? std::vector<Part>{all} : parts) {
      std::string call = partCall(p.name, p.sx, p.sy, p.sw, p.sh, p.X0, p.Y0, p.X1, p.Y1, p.state);
      surfaces_[h].content = fnv1a(call, surfaces_[h].content);
      if (h == 0) *out_ += call + "\n";
    }
  }
  std::string surfaceName(int h) {
    flushParts(h);
    auto it = surfaces_.find(h);
    if (it == surfaces_.end()) return "missing";
    if (!it->second.picture.empty()) return it->second.picture;
    return "surface " + std::to_string(it->second.content) + " " + num(it->second.w) + "x" + num(it->second.h);
  }

  void step(Op code, const float* a, int n, const DrawList& list) {
    Surface& s = surface(target_);
    State& st = s.state;
    auto text = [&](int k) { return list.textAt(static_cast<std::size_t>(a[k])); };
    switch (code) {
      case Op::Save: s.saved.push_back(st); break;
      case Op::Restore: if (!s.saved.empty()) st = s.saved.back(), s.saved.pop_back(); break;
      case Op::SetTransform:
        st.m = {a[0], a[1], a[2], a[3], a[4] - shiftX_, a[5] - shiftY_};
        if (!s.placed) s.placed = true, s.originX = -a[4], s.originY = -a[5];
        break;
      case Op::Translate: st.m = st.m.times({1, 0, 0, 1, a[0], a[1]}); break;
      case Op::Scale: st.m = st.m.times({a[0], 0, 0, a[1], 0, 0}); break;
      case Op::Rotate: st.m = st.m.times({std::cos(a[0]), std::sin(a[0]), -std::sin(a[0]), std::cos(a[0]), 0, 0}); break;
      case Op::FillStyle: st.fill = text(0); break;
      case Op::StrokeStyle: st.stroke = text(0); break;
      case Op::LineWidth: st.lineWidth = a[0]; break;
      case Op::GlobalAlpha: st.alpha = a[0]; break;
      case Op::Font: st.font = text(0); break;
      case Op::TextAlign: st.align = text(0); break;
      case Op::TextBaseline: st.baseline = text(0); break;
      case Op::Composite: st.composite = text(0); break;
      case Op::LineCap: st.cap = text(0); break;
      case Op::LineJoin: st.join = text(0); break;
      case Op::ShadowBlur: st.shadowBlur = a[0]; break;
      case Op::ShadowColor: st.shadowColor = text(0); break;
      case Op::LineDash: {
        st.dash.clear();
        for (int k = 1; k < n; ++k) st.dash += num(a[k] * st.m.scale()) + ",";
        break;
      }
      case Op::RadialFill: {
        double x0, y0, x1, y1;
        st.m.apply(a[0], a[1], x0, y0);
        st.m.apply(a[3], a[4], x1, y1);
        double k = st.m.scale();
        st.fill = "radial(" + num(x0) + "," + num(y0) + "," + num(a[2] * k) + "," + num(x1) + "," + num(y1) + "," +
                  num(a[5] * k);
        for (int j = 7; j + 1 < n; j += 2) st.fill += " " + num(a[j]) + ":" + text(j + 1);
        st.fill += ")";
        break;
      }
      case Op::BeginPath: s.path.clear(); break;
      case Op::MoveTo: s.path.startSub(), s.path += "M"; point(s, a[0], a[1]); break;
      case Op::LineTo: s.path += "L"; point(s, a[0], a[1]); break;
      case Op::QuadTo: s.path += "Q"; point(s, a[0], a[1]); point(s, a[2], a[3]); break;
      case Op::BezierTo: s.path += "C"; point(s, a[0], a[1]); point(s, a[2], a[3]); point(s, a[4], a[5]); break;
      case Op::ClosePath: s.path += "Z "; break;
      case Op::Rect:
        s.path.startSub(), s.path += "R";
        point(s, a[0], a[1]); point(s, a[0] + a[2], a[1]); point(s, a[0] + a[2], a[1] + a[3]); point(s, a[0], a[1] + a[3]);
        break;
      case Op::Arc: case Op::Ellipse: {
        double rx = a[2], ry = code == Op::Arc ? a[2] : a[3];
        double grow = std::max(rx, ry) * st.m.scale();
        s.path += code == Op::Arc ? "A" : "E";
        point(s, a[0], a[1], grow);
        s.path += st.m.a, s.path += ",", s.path += st.m.b, s.path += ",", s.path += st.m.c, s.path += ",";
        s.path += st.m.d, s.path += " ";
        for (int k = 2; k < n; ++k) s.path += a[k], s.path += " ";
        break;
      }
      case Op::Fill: case Op::Stroke: {
        double grow = code == Op::Stroke ? st.lineWidth * st.m.scale() * 2 : 0;
        grow += st.shadowBlur * 2;
        if (!s.path.touches(s.w, s.h, grow)) break;
        paint(s, std::string(code == Op::Fill ? "fill " : "stroke ") + s.path.text(s.w, s.h, grow, target_ == 0) +
                     stateText(st, code == Op::Fill, code == Op::Stroke));
        break;
      }
      case Op::Clip: st.clip = std::to_string(fnv1a(s.path.text(s.w, s.h, 0, target_ == 0))); break;
      case Op::FillRect: case Op::ClearRect: {
        double X[4], Y[4];
        st.m.apply(a[0], a[1], X[0], Y[0]);
        st.m.apply(a[0] + a[2], a[1], X[1], Y[1]);
        st.m.apply(a[0] + a[2], a[1] + a[3], X[2], Y[2]);
        st.m.apply(a[0], a[1] + a[3], X[3], Y[3]);
        double x0 = *std::min_element(X, X + 4), x1 = *std::max_element(X, X + 4);
        double y0 = *std::min_element(Y, Y + 4), y1 = *std::max_element(Y, Y + 4);
        if (!touches(s, x0, y0, x1, y1)) break;
        // Clearing the whole surface, or covering it with an opaque colour,
        // leaves nothing of what it held before.
        const std::string& f = st.fill;
        bool opaque = f.size() == 4 || f.size() == 7 || (f.size() == 9 && f.substr(7) == "ff");
        bool whole = x0 <= 0 && y0 <= 0 && x1 >= s.w && y1 >= s.h && st.clip.empty() && target_ != 0;
        if (whole && (code == Op::ClearRect || (opaque && st.alpha == 1 && st.composite == "source-over")))
          s.content = kFresh;
        std::string r = num(X[0]) + "," + num(Y[0]) + " " + num(X[1]) + "," + num(Y[1]) + " " + num(X[2]) + "," +
                        num(Y[2]) + " " + num(X[3]) + "," + num(Y[3]);
        paint(s, code == Op::FillRect ? "fillRect " + r + stateText(st, true, false) : "clearRect " + r + " clip=" + st.clip);
        break;
      }
      case Op::FillText: case Op::StrokeText: {
        double X, Y;
        st.m.apply(a[1], a[2], X, Y);
        std::string t = text(0);
        // Bounds with room to spare: a character is at most an em wide (an
        // ASCII one 0.7), and nothing reaches more than an em past its box.
        double size = 10;
        if (std::size_t px = st.font.find("px"); px != std::string::npos) {
          std::size_t b = px;
          while (b > 0 && (std::isdigit(static_cast<unsigned char>(st.font[b - 1])) || st.font[b - 1] == '.')) --b;
          if (b < px) size = std::stod(st.font.substr(b, px - b));
        }
        const double em = size * st.m.scale();
        double width = 0;
        for (std::size_t k = 0; k < t.size();) {
          unsigned char ch = static_cast<unsigned char>(t[k]);
          std::size_t len = ch < 0x80 ? 1 : ch < 0xe0 ? 2 : ch < 0xf0 ? 3 : 4;
          width += (len == 1 ? 0.7 : 1.0) * em;
          k += len;
        }
        double pad = em + st.shadowBlur * 2 + (code == Op::StrokeText ? st.lineWidth * st.m.scale() : 0);
        double left = st.align == "center" ? X - width / 2 : st.align == "right" || st.align == "end" ? X - width : X;
        double top = st.baseline == "top" ? Y : st.baseline == "middle" ? Y - em / 2 : Y - em;
        if (!touches(s, left - pad, top - pad, left + width + pad, top + em + pad)) break;
        paint(s, std::string(code == Op::FillText ? "fillText \"" : "strokeText \"") + t + "\" " + num(X) + "," +
                     num(Y) + " m=" + num(st.m.a) + "," + num(st.m.b) + "," + num(st.m.c) + "," + num(st.m.d) +
                     " font=" + st.font + " align=" + st.align + " base=" + st.baseline +
                     stateText(st, code == Op::FillText, code == Op::StrokeText));
        break;
      }
      case Op::DrawSprite: drawPicture(s, "sprite " + num(a[0]), a[1], a[2], a[3], a[4]); break;
      case Op::CreateSurface: {
        Surface fresh;
        fresh.w = a[1], fresh.h = a[2];
        surfaces_[static_cast<int>(a[0])] = fresh;
        parts_.erase(static_cast<int>(a[0]));
        break;
      }
      case Op::ReleaseSurface: surfaces_.erase(static_cast<int>(a[0])), parts_.erase(static_cast<int>(a[0])); break;
      case Op::Target: target_ = static_cast<int>(a[0]); break;
      case Op::DrawSurface: {
        std::string name = surfaceName(static_cast<int>(a[0]));
        drawPicture(s, name, a[1], a[2], a[3], a[4]);
        break;
      }
      case Op::DrawSurfacePart: {
        flushParts(static_cast<int>(a[0]));
        auto it = surfaces_.find(static_cast<int>(a[0]));
        if (it != surfaces_.end()) seeTile(it->second);
        double sx = a[1], sy = a[2];
        std::string name;
        if (it != surfaces_.end() && !it->second.windowOn.empty()) {
          name = it->second.windowOn, sx += it->second.windowX, sy += it->second.windowY;
        } else {
          name = surfaceName(static_cast<int>(a[0]));
        }
        const Matrix& m = st.m;
        bool copy = target_ != 0 && s.content == kFresh && !parts_.count(target_) && m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 &&
                    m.f == 0 && a[5] == 0 && a[6] == 0 && a[3] == a[7] && a[4] == a[8] && a[7] == s.w && a[8] == s.h;
        drawPart(s, name, sx, sy, a[3], a[4], a[5], a[6], a[7], a[8]);
        if (copy) s.windowOn = name, s.windowX = sx, s.windowY = sy;
        break;
      }
      case Op::RasterSprite: {
        Surface& r = surfaces_[static_cast<int>(a[0])];
        r.picture = "sprite " + num(a[1]) + " " + num(a[2]) + "x" + num(a[3]);
        break;
      }
      case Op::DrawRaster: {
        auto it = surfaces_.find(static_cast<int>(a[0]));
        std::string name = it != surfaces_.end() && !it->second.picture.empty() ? it->second.picture
                                                                                : "sprite " + num(a[1]);
        drawPicture(s, name, a[2], a[3], a[4], a[5]);
        break;
      }
      case Op::AttachCanvas: surfaces_[static_cast<int>(a[0])].w = 1e9, surfaces_[static_cast<int>(a[0])].h = 1e9; break;
      default: break;
    }
  }

  std::map<int, Surface> surfaces_;
  int target_ = 0;
  std::string* out_ = nullptr;
};

}  // namespace qiongli::testkit
