// The page build's entry: the browser side of the interfaces and the functions
// the page calls. Only numbers and pointers cross; the JavaScript half of each
// import lives in web/library.js.

#include "ui/app.h"
#include "ui/draw_list.h"
#include "ui/platform.h"

#include <emscripten/emscripten.h>

#include <memory>

extern "C" {
// Implemented in web/library.js.
void qiongli_dispatch_event(const char* name);
double qiongli_surface_width();
double qiongli_surface_height();
double qiongli_surface_ratio();
void qiongli_surface_buffer(int width, int height);
void qiongli_surface_present(const float* ops, int count, const char* texts, int textBytes);
}

namespace qiongli {
namespace {

class BrowserDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { qiongli_dispatch_event(std::string(name).c_str()); }
};

class BrowserSurface : public Surface {
 public:
  double width() const override { return qiongli_surface_width(); }
  double height() const override { return qiongli_surface_height(); }
  double pixelRatio() const override { return qiongli_surface_ratio(); }
  void setBufferSize(int w, int h) override { qiongli_surface_buffer(w, h); }
  void present(const DrawList& list) override {
    const auto& ops = list.ops();
    const auto& texts = list.freshTexts();
    qiongli_surface_present(ops.data(), static_cast<int>(ops.size()), texts.data(),
                            static_cast<int>(texts.size()));
  }
};

struct Page {
  BrowserDom dom;
  BrowserSurface surface;
  App app{dom, surface};
};
std::unique_ptr<Page> page;

}  // namespace
}  // namespace qiongli

extern "C" {

EMSCRIPTEN_KEEPALIVE void qiongli_start() {
  using namespace qiongli;
  page = std::make_unique<Page>();
  page->app.start();
}

EMSCRIPTEN_KEEPALIVE void qiongli_frame(double now) {
  if (qiongli::page) qiongli::page->app.frameStep(now);
}

EMSCRIPTEN_KEEPALIVE void qiongli_viewport() {
  if (qiongli::page) qiongli::page->app.viewportChanged();
}

}
