// In-memory twins of the page interfaces, for native tests and tools.
#pragma once

#include "persist/store.h"  // MemoryStore
#include "ui/draw_list.h"
#include "ui/platform.h"

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <set>
#include <vector>

namespace qiongli {

class MemoryDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { events.emplace_back(name); }
  bool visible() const override { return shown; }
  double now() const override { return clock; }
  double random() override { return nextRandom; }
  std::string query(std::string_view name) const override {
    auto it = params.find(std::string(name));
    return it == params.end() ? std::string() : it->second;
  }
  void showPanel(std::string_view id, std::string_view html) override {
    panel = std::string(id);
    panelHtml = std::string(html);
    ++panelRenders;
  }
  void hidePanel() override {
    panel.clear();
    panelHtml.clear();
  }
  void showToast(std::string_view text) override { toasts.emplace_back(text); toastShown = true; }
  void hideToast() override { toastShown = false; }
  void focusWorld() override {}
  void reload() override { ++reloads; }

  std::vector<std::string> events;
  bool shown = true;
  double clock = 0;
  double nextRandom = 0.5;
  std::map<std::string, std::string> params;
  std::string panel, panelHtml;
  int panelRenders = 0;
  std::vector<std::string> toasts;
  bool toastShown = false;
  int reloads = 0;
};

class MemorySurface : public Surface {
 public:
  double width() const override { return w; }
  double height() const override { return h; }
  double pixelRatio() const override { return ratio; }
  DeviceHints hints() const override { return device; }
  void setBufferSize(int bw, int bh) override {
    bufferWidth = bw;
    bufferHeight = bh;
  }
  void loadSprite(int sprite) override { requested.insert(sprite); }
  // Roughly a sans-serif face: CJK characters one em wide, others 0.55 em.
  double measureText(std::string_view font, std::string_view text) override {
    double size = 13;
    for (std::size_t i = 0; i < font.size(); ++i)
      if (font.substr(i, 2) == "px") {
        std::size_t b = i;
        while (b > 0 && (std::isdigit(static_cast<unsigned char>(font[b - 1])) || font[b - 1] == '.')) --b;
        size = std::stod(std::string(font.substr(b, i - b)));
        break;
      }
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      int len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      width += len >= 3 ? size : size * 0.55;
      i += len;
    }
    return width;
  }
  std::vector<int> present(DrawList& list) override {
    ++frames;
    lastOps = list.ops();
    for (std::size_t i = 0; i < lastOps.size();) {
      auto code = static_cast<Op>(lastOps[i]);
      if (code == Op::FillText || code == Op::StrokeText) texts.push_back(list.textAt(static_cast<std::size_t>(lastOps[i + 1])));
      i += 1 + DrawList::argCount(code, &lastOps[i + 1]);
    }
    list.takeTextReset();
    return std::exchange(failNext, {});
  }
  // Every text drawn so far, in order.
  bool drew(std::string_view s) const {
    for (const auto& t : texts)
      if (t == s) return true;
    return false;
  }

  double w = 1280, h = 820, ratio = 1;
  DeviceHints device;
  int bufferWidth = 0, bufferHeight = 0;
  int frames = 0;
  std::set<int> requested;
  std::vector<float> lastOps;
  std::vector<std::string> texts;
  std::vector<int> failNext;  // surfaces to report as failed at the next present
};

}  // namespace qiongli
