// The page build's entry: the browser side of the interfaces and the functions
// the page calls. Only numbers, texts and pointers cross; the JavaScript half
// of each import lives in web/library.js.

#include "persist/store.h"
#include "ui/app.h"
#include "ui/draw_list.h"
#include "ui/platform.h"
#include "ui/sprite_list.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

extern "C" {
// Implemented in web/library.js.
void qiongli_dispatch_event(const char* name);
int qiongli_page_visible();
double qiongli_now();
double qiongli_random();
char* qiongli_query(const char* name);
void qiongli_show_panel(const char* id, const char* html);
void qiongli_hide_panel();
void qiongli_show_toast(const char* text);
void qiongli_hide_toast();
void qiongli_focus_world();
void qiongli_reload();
char* qiongli_store_get(const char* key, int* failed);
int qiongli_store_set(const char* key, const char* value);
double qiongli_surface_width();
double qiongli_surface_height();
double qiongli_surface_ratio();
double qiongli_device_hint(int which);
void qiongli_surface_buffer(int width, int height);
void qiongli_load_sprite(int index, const char* name);
double qiongli_measure_text(const char* font, const char* text);
int qiongli_surface_present(const float* ops, int count, const char* texts, int textBytes, int reset);
int qiongli_surface_failures(int* handles, int capacity);
}

namespace qiongli {
namespace {

// Takes a text the page allocated (or nothing for a null pointer).
std::optional<std::string> adopt(char* p) {
  if (!p) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

class BrowserDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { qiongli_dispatch_event(std::string(name).c_str()); }
  bool visible() const override { return qiongli_page_visible() != 0; }
  double now() const override { return qiongli_now(); }
  double random() override { return qiongli_random(); }
  std::string query(std::string_view name) const override {
    return adopt(qiongli_query(std::string(name).c_str())).value_or("");
  }
  void showPanel(std::string_view id, std::string_view html) override {
    qiongli_show_panel(std::string(id).c_str(), std::string(html).c_str());
  }
  void hidePanel() override { qiongli_hide_panel(); }
  void showToast(std::string_view text) override { qiongli_show_toast(std::string(text).c_str()); }
  void hideToast() override { qiongli_hide_toast(); }
  void focusWorld() override { qiongli_focus_world(); }
  void reload() override { qiongli_reload(); }
};

class BrowserStore : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) override {
    int failed = 0;
    std::optional<std::string> value = adopt(qiongli_store_get(std::string(key).c_str(), &failed));
    if (failed) throw StoreError("本地存储不可用");
    return value;
  }
  void set(std::string_view key, std::string_view value) override {
    if (!qiongli_store_set(std::string(key).c_str(), std::string(value).c_str()))
      throw StoreError("存储空间不足");
  }
};

class BrowserSurface : public Surface {
 public:
  double width() const override { return qiongli_surface_width(); }
  double height() const override { return qiongli_surface_height(); }
  double pixelRatio() const override { return qiongli_surface_ratio(); }
  DeviceHints hints() const override {
    return {qiongli_device_hint(0) != 0, qiongli_device_hint(1) != 0, qiongli_device_hint(2),
            qiongli_device_hint(3), qiongli_device_hint(4)};
  }
  void setBufferSize(int w, int h) override { qiongli_surface_buffer(w, h); }
  void loadSprite(int sprite) override { qiongli_load_sprite(sprite, std::string(kSprites[sprite].name).c_str()); }
  double measureText(std::string_view font, std::string_view text) override {
    return qiongli_measure_text(std::string(font).c_str(), std::string(text).c_str());
  }
  std::vector<int> present(DrawList& list) override {
    const auto& ops = list.ops();
    const auto& texts = list.freshTexts();
    int failures = qiongli_surface_present(ops.data(), static_cast<int>(ops.size()), texts.data(),
                                           static_cast<int>(texts.size()), list.takeTextReset() ? 1 : 0);
    std::vector<int> failed(static_cast<std::size_t>(failures));
    if (failures > 0) failed.resize(qiongli_surface_failures(failed.data(), failures));
    return failed;
  }
};

struct Page {
  BrowserDom dom;
  BrowserStore store;
  BrowserSurface surface;
  App app{dom, surface, store};
};
std::unique_ptr<Page> page;
std::string diagnosticsText;

}  // namespace
}  // namespace qiongli

using qiongli::page;

extern "C" {

EMSCRIPTEN_KEEPALIVE void qiongli_start() {
  page = std::make_unique<qiongli::Page>();
  page->app.start();
}

EMSCRIPTEN_KEEPALIVE void qiongli_frame(double now) {
  if (page) page->app.frameStep(now);
}

EMSCRIPTEN_KEEPALIVE void qiongli_viewport() {
  if (page) page->app.viewportChanged();
}
EMSCRIPTEN_KEEPALIVE void qiongli_blur() {
  if (page) page->app.blur();
}
EMSCRIPTEN_KEEPALIVE void qiongli_visibility() {
  if (page) page->app.visibilityChanged();
}
EMSCRIPTEN_KEEPALIVE void qiongli_closing() {
  if (page) page->app.pageClosing();
}
EMSCRIPTEN_KEEPALIVE void qiongli_context_lost() {
  if (page) page->app.surfaceLost();
}
EMSCRIPTEN_KEEPALIVE void qiongli_context_restored(int ok) {
  if (page) page->app.surfaceRestored(ok != 0);
}
EMSCRIPTEN_KEEPALIVE void qiongli_sprite_loaded(int sprite) {
  if (page) page->app.spriteLoaded(sprite);
}
EMSCRIPTEN_KEEPALIVE int qiongli_key(const char* code, int down) {
  if (!page) return 0;
  if (down) return page->app.keyDown(code) ? 1 : 0;
  page->app.keyUp(code);
  return 0;
}
EMSCRIPTEN_KEEPALIVE void qiongli_action(const char* id) {
  if (page) page->app.action(id);
}
EMSCRIPTEN_KEEPALIVE void qiongli_input(const char* field, const char* value) {
  if (page) page->app.input(field, value);
}
EMSCRIPTEN_KEEPALIVE void qiongli_pointer(double x, double y) {
  if (page) page->app.pointerMove(x, y);
}
EMSCRIPTEN_KEEPALIVE void qiongli_pointer_leave() {
  if (page) page->app.pointerLeave();
}
EMSCRIPTEN_KEEPALIVE const char* qiongli_diagnostics() {
  qiongli::diagnosticsText = page ? page->app.diagnostics() : "null";
  return qiongli::diagnosticsText.c_str();
}

}
