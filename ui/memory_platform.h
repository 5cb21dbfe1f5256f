// In-memory twins of the page interfaces, for native tests and tools.
#pragma once

#include "ui/draw_list.h"
#include "ui/platform.h"

#include <vector>

namespace qiongli {

class MemoryDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { events.emplace_back(name); }
  std::vector<std::string> events;
};

class MemorySurface : public Surface {
 public:
  double width() const override { return w; }
  double height() const override { return h; }
  double pixelRatio() const override { return ratio; }
  void setBufferSize(int bw, int bh) override {
    bufferWidth = bw;
    bufferHeight = bh;
  }
  void present(const DrawList& list) override {
    ++frames;
    lastOps = list.ops();
  }

  double w = 1280, h = 820, ratio = 1;
  int bufferWidth = 0, bufferHeight = 0;
  int frames = 0;
  std::vector<float> lastOps;
};

}  // namespace qiongli
