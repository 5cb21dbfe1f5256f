// The page build's entry: the browser side of the interfaces and the functions
// the page calls. Only numbers, texts and pointers cross; the JavaScript half
// of each import lives in web/library.js. A text the page passes in lives on
// the program's heap for the length of the call (QiongliPage.enter): never
// keep its pointer, copy what is needed.

#include "persist/store.h"
#include "ui/app.h"
#include "core/draw_list.h"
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
// The returned text, if not null, must come from the program's heap, since adopt() releases it
// with std::free. The same holds for qiongli_field_value and qiongli_store_get.
char* qiongli_query(const char* name);
void qiongli_show_panel(const char* id, const char* html);
void qiongli_hide_panel();
void qiongli_show_toast(const char* text);
void qiongli_hide_toast();
void qiongli_focus_world();
void qiongli_reload();
void qiongli_set_html(const char* id, const char* html);
void qiongli_set_attribute(const char* id, const char* name, const char* value);
void qiongli_set_hidden(const char* id, int hidden);
void qiongli_set_class(const char* id, const char* cls, int on);
void qiongli_set_style(const char* id, const char* property, const char* value);
// Writes into room for five doubles supplied by the caller: the first four are the box's numbers,
// the fifth is a flag where anything but 0 means true.
void qiongli_box(const char* id, double* out);
void qiongli_cycle_focus(int backward);
char* qiongli_field_value(const char* id);
void qiongli_download(const char* name, const char* mime, const char* text);
void qiongli_download_canvas(const char* id, const char* name);
void qiongli_flash();
int qiongli_press_focused();
void qiongli_scroll_panel(double dy);
void qiongli_pulse_pad(int index, double milliseconds, double strength);
// A null result alone means the key has no value; a storage failure is reported separately by
// writing a nonzero number to failed.
char* qiongli_store_get(const char* key, int* failed);
int qiongli_store_set(const char* key, const char* value);
double qiongli_surface_width();
double qiongli_surface_height();
double qiongli_surface_ratio();
double qiongli_device_hint(int which);
void qiongli_surface_buffer(int width, int height);
void qiongli_load_sprite(int index, const char* name);
void qiongli_unload_sprite(int index);
double qiongli_measure_text(const char* font, const char* text);
// Returns how many handles failed, not a success flag. The count is the number of floats in ops,
// not of drawing commands, and the texts travel with a byte length, so they need no terminator.
int qiongli_surface_present(const float* ops, int count, const char* texts, int textBytes, int reset);
// Fills handles with at most capacity numbers; the return value becomes the length of the list
// that present() gives back.
int qiongli_surface_failures(int* handles, int capacity);
int qiongli_host_present();
void qiongli_host_invoke(int request, const char* command, const char* contents);
void qiongli_choose_file(int request, double maxBytes);
void qiongli_audio_unlock();
int qiongli_audio_running();
void qiongli_audio_play(double frequency, double duration, const char* waveform, double level);
}

namespace qiongli {
namespace {

// Takes a text the page allocated (or nothing for a null pointer).
std::optional<std::string> adopt(char* p) {
  // Null and an empty text stay distinct here: null gives nothing, while a lone terminator gives
  // an empty string. The store relies on this to tell a missing key from an empty value.
  if (!p) return std::nullopt;
  // The copy has to be made before the free, and afterwards the page's pointer is dead. Each
  // pointer may therefore be adopted only once.
  std::string s(p);
  std::free(p);
  return s;
}

// Forwards each interface call to one import. A string_view need not end in a zero byte, so every
// text is first copied into a std::string. That temporary lives only until the import returns, so
// the JavaScript half must read the text during the call and not keep the pointer.
class BrowserDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { qiongli_dispatch_event(std::string(name).c_str()); }
  bool visible() const override { return qiongli_page_visible() != 0; }
  double now() const override { return qiongli_now(); }
  double random() override { return qiongli_random(); }
  std::string query(std::string_view name) const override {
    // A missing query value and an empty one both reach the caller as an empty string.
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
  void setHtml(std::string_view id, std::string_view html) override {
    qiongli_set_html(std::string(id).c_str(), std::string(html).c_str());
  }
  void setAttribute(std::string_view id, std::string_view name, std::string_view value) override {
    qiongli_set_attribute(std::string(id).c_str(), std::string(name).c_str(), std::string(value).c_str());
  }
  void setHidden(std::string_view id, bool hidden) override { qiongli_set_hidden(std::string(id).c_str(), hidden); }
  void setClass(std::string_view id, std::string_view cls, bool on) override {
    qiongli_set_class(std::string(id).c_str(), std::string(cls).c_str(), on);
  }
  void setStyle(std::string_view id, std::string_view property, std::string_view value) override {
    qiongli_set_style(std::string(id).c_str(), std::string(property).c_str(), std::string(value).c_str());
  }
  ElementBox box(std::string_view id) const override {
    // The zeros are the answer if the import writes nothing: an empty box with its flag false.
    double out[5] = {0, 0, 0, 0, 0};
    qiongli_box(std::string(id).c_str(), out);
    return {out[0], out[1], out[2], out[3], out[4] != 0};
  }
  void cycleFocus(bool backward) override { qiongli_cycle_focus(backward); }
  std::string fieldValue(std::string_view id) const override {
    return adopt(qiongli_field_value(std::string(id).c_str())).value_or("");
  }
  void download(std::string_view name, std::string_view mime, std::string_view text) override {
    qiongli_download(std::string(name).c_str(), std::string(mime).c_str(), std::string(text).c_str());
  }
  void downloadCanvas(std::string_view id, std::string_view name) override {
    qiongli_download_canvas(std::string(id).c_str(), std::string(name).c_str());
  }
  void flash() override { qiongli_flash(); }
  bool pressFocused() override { return qiongli_press_focused() != 0; }
  void scrollPanel(double dy) override { qiongli_scroll_panel(dy); }
  void pulsePad(int index, double milliseconds, double strength) override {
    qiongli_pulse_pad(index, milliseconds, strength);
  }
};

// Turns the imports' failure numbers into StoreError, so callers see one kind of error for both
// reading and writing. An absent key is not an error; get() returns nothing for it.
class BrowserStore : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) override {
    int failed = 0;
    std::optional<std::string> value = adopt(qiongli_store_get(std::string(key).c_str(), &failed));
    // Checked after adopt() has run, so a text returned along with a failure is already freed
    // before the throw.
    if (failed) throw StoreError("本地存储不可用");
    return value;
  }
  void set(std::string_view key, std::string_view value) override {
    // Zero from the import means the value was not stored, and the throw keeps that from passing
    // as a successful save.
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
    // The order follows the fields of DeviceHints: hints 0 and 1 are read as yes or no, 2 to 4 as
    // plain numbers. The indices must agree with the ones the JavaScript half answers to.
    return {qiongli_device_hint(0) != 0, qiongli_device_hint(1) != 0, qiongli_device_hint(2),
            qiongli_device_hint(3), qiongli_device_hint(4)};
  }
  void setBufferSize(int w, int h) override { qiongli_surface_buffer(w, h); }
  // The sprite number indexes kSprites directly, so it must be a valid position in that list. The
  // page gets both the number and the name, and reports back through qiongli_sprite_loaded by
  // number alone.
  void loadSprite(int sprite) override { qiongli_load_sprite(sprite, std::string(kSprites[sprite].name).c_str()); }
  void unloadSprite(int sprite) override { qiongli_unload_sprite(sprite); }
  double measureText(std::string_view font, std::string_view text) override {
    return qiongli_measure_text(std::string(font).c_str(), std::string(text).c_str());
  }
  // Hands the whole frame's command list to the page in a single call and returns the handles that
  // failed. The ops and texts are passed as raw pointers into the list, so the page has to use
  // them before the call returns.
  std::vector<int> present(DrawList& list) override {
    const auto& ops = list.ops();
    const auto& texts = list.freshTexts();
    int failures = qiongli_surface_present(ops.data(), static_cast<int>(ops.size()), texts.data(),
                                           static_cast<int>(texts.size()), list.takeTextReset() ? 1 : 0);
    // Sized from the count just reported, which must not be negative: converted to size_t it would
    // ask for an enormous vector.
    std::vector<int> failed(static_cast<std::size_t>(failures));
    // The second call is made only when something failed, so a normal frame crosses to the page
    // once. If 3 failures were reported but 2 handles written, the list shrinks to 2.
    if (failures > 0) failed.resize(qiongli_surface_failures(failed.data(), failures));
    return failed;
  }
};

// Neither request returns a result here. The answer arrives later through qiongli_host_answer or
// qiongli_file_chosen, and the request number is what ties it to its question.
class BrowserFileBridge : public FileBridge {
 public:
  bool hostPresent() const override { return qiongli_host_present() != 0; }
  void invokeHost(int request, std::string_view command, std::string_view contents) override {
    qiongli_host_invoke(request, std::string(command).c_str(), std::string(contents).c_str());
  }
  void chooseFile(int request, double maxBytes) override { qiongli_choose_file(request, maxBytes); }
};

class BrowserAudio : public Audio {
 public:
  void unlock() override { qiongli_audio_unlock(); }
  bool running() const override { return qiongli_audio_running() != 0; }
  void play(double frequency, double duration, std::string_view waveform, double level) override {
    qiongli_audio_play(frequency, duration, std::string(waveform).c_str(), level);
  }
};

// Member order matters: app keeps references to the objects above it, so it must be declared last.
// It is then built after them and destroyed before them.
struct Page {
  BrowserDom dom;
  BrowserStore store;
  BrowserSurface surface;
  BrowserFileBridge files;
  BrowserAudio audio;
  App app{dom, surface, store, &audio};
};
// Null until qiongli_start has run. The page may call in earlier, so every other exported function
// checks it first.
std::unique_ptr<Page> page;
// Outlives the call that fills it, because qiongli_diagnostics returns a pointer into it.
std::string diagnosticsText;

}  // namespace
}  // namespace qiongli

using qiongli::page;

extern "C" {

EMSCRIPTEN_KEEPALIVE void qiongli_start() {
  // Assigned before start() runs, so a call from the page during start-up already finds the app.
  // On a second start the new Page is built before the old one is destroyed.
  page = std::make_unique<qiongli::Page>();
  page->app.setFileBridge(&page->files);
  page->app.start();
}

// Whether there is work for the time between frames.
EMSCRIPTEN_KEEPALIVE int qiongli_frame(double now) {
  if (!page) return 0;
  page->app.frameStep(now);
  // Asked after the frame step, so the answer reflects what this frame left to do.
  return page->app.idleWanted() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void qiongli_idle() {
  if (page) page->app.idleStep();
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
// flags: 1 shift, 2 ctrl, 4 alt, 8 meta, 16 auto-repeat, 32 typing in a field.
EMSCRIPTEN_KEEPALIVE int qiongli_key(const char* code, int down, int flags) {
  if (!page) return 0;
  // A release ignores the flags and always returns 0, which leaves the page's own handling of the
  // event alone.
  if (!down) {
    page->app.keyUp(code);
    return 0;
  }
  // Filled by position, so the bits must stay in the field order of KeyMods. Flags 33, for
  // example, is 1 + 32: shift held while typing in a field.
  qiongli::KeyMods mods{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                        (flags & 8) != 0, (flags & 16) != 0, (flags & 32) != 0};
  return page->app.keyDown(code, mods) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void qiongli_action(const char* id) {
  if (page) page->app.dispatchAction(id);
}
// A button's data attributes as "name\x1fvalue\x1e" records, names without "data-".
EMSCRIPTEN_KEEPALIVE void qiongli_click(const char* records) {
  if (!page) return;
  qiongli::ButtonData data;
  // Only a view of the page's text; names and values are copied into data, so nothing points into
  // it after the call.
  std::string_view all(records);
  while (!all.empty()) {
    std::size_t end = all.find('\x1e');
    // Without a closing mark end is npos, and substr then takes all the remaining text, so an
    // unterminated last record still counts.
    std::string_view record = all.substr(0, end);
    std::size_t sep = record.find('\x1f');
    // A record without a separator is skipped, and an empty value is kept. Only the first
    // separator splits, so a later one stays in the value; a repeated name keeps its last value.
    if (sep != std::string_view::npos) data[std::string(record.substr(0, sep))] = std::string(record.substr(sep + 1));
    // Needed before the removal below: npos + 1 wraps to 0, which would remove nothing and loop
    // forever.
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
  }
  page->app.click(data);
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
EMSCRIPTEN_KEEPALIVE void qiongli_pointer_down(int id, double x, double y, int button, int touch) {
  if (page) page->app.pointerDown(id, x, y, button, touch != 0);
}
EMSCRIPTEN_KEEPALIVE void qiongli_pointer_up(int id, double x, double y) {
  if (page) page->app.pointerUp(id, x, y);
}
EMSCRIPTEN_KEEPALIVE void qiongli_pointer_cancel(int id) {
  if (page) page->app.pointerCancel(id);
}
EMSCRIPTEN_KEEPALIVE void qiongli_context_menu() {
  if (page) page->app.contextMenu();
}
// kind: 0 press, 1 move, 2 lift.
EMSCRIPTEN_KEEPALIVE void qiongli_stick(int kind, int id, double dx, double dy, double width) {
  if (!page) return;
  // Any kind other than 0 and 1 counts as a lift, for which the offsets and width are ignored.
  if (kind == 0) page->app.stickDown(id, dx, dy, width);
  else if (kind == 1) page->app.stickMove(id, dx, dy, width);
  else page->app.stickUp(id);
}
EMSCRIPTEN_KEEPALIVE void qiongli_attack_button(int down) {
  if (page) page->app.attackButton(down != 0);
}
// A controller's frame: the buttons held past half way as bits in the
// standard mapping's order, and the four stick axes.
EMSCRIPTEN_KEEPALIVE void qiongli_pad(int index, int buttons, double lx, double ly, double rx, double ry) {
  if (!page) return;
  qiongli::PadSnapshot s;
  // Bit b becomes button b, fully pressed or fully released. With buttons = 5 (binary 101),
  // buttons 0 and 2 read 1.0 and the rest 0.0.
  for (int b = 0; b < qiongli::kPadButtons; ++b) s.buttons[b] = (buttons >> b) & 1 ? 1.0 : 0.0;
  s.axes = {lx, ly, rx, ry};
  page->app.padFrame(index, s);
}
EMSCRIPTEN_KEEPALIVE void qiongli_pad_connected(int index, const char* name) {
  // A null name becomes an empty text, since a string_view must not be built from a null pointer.
  if (page) page->app.padConnected(index, name ? name : "");
}
EMSCRIPTEN_KEEPALIVE void qiongli_pad_disconnected(int index) {
  if (page) page->app.padDisconnected(index);
}
// The host's answer to a file command: status 0 failed (text = message),
// 1 nothing, 2 true, 3 false, 4 a text.
EMSCRIPTEN_KEEPALIVE void qiongli_host_answer(int request, int status, const char* text) {
  using qiongli::HostAnswer;
  // Indexed by the status number, so the order here is part of the agreement with the page.
  constexpr HostAnswer answers[] = {HostAnswer::Failed, HostAnswer::Nothing, HostAnswer::True, HostAnswer::False,
                                    HostAnswer::Text};
  // The range check keeps the index inside the table. An answer with another status is dropped,
  // and the app is not told of it.
  if (qiongli::page && status >= 0 && status <= 4) qiongli::page->app.hostAnswered(request, answers[status], text ? text : "");
}

EMSCRIPTEN_KEEPALIVE void qiongli_file_chosen(int request, int tooLarge, const char* text) {
  if (qiongli::page) qiongli::page->app.fileChosen(request, tooLarge != 0, text ? text : "");
}

EMSCRIPTEN_KEEPALIVE void qiongli_bench_scene(int scale, int outOfSight) {
  // Scales 2 to 20 go through; anything else does nothing, so the map stays as it was and saving
  // goes on.
  if (page && scale > 1 && scale <= 20) page->app.crowdForBenchmark(scale, outOfSight != 0);
}

EMSCRIPTEN_KEEPALIVE const char* qiongli_diagnostics() {
  // Before start-up the text is "null", which is still valid JSON for a page that parses it. The
  // next call overwrites the text, so the page must read it before asking again.
  qiongli::diagnosticsText = page ? page->app.diagnostics() : "null";
  return qiongli::diagnosticsText.c_str();
}

}
