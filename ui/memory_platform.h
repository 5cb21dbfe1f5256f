// In-memory twins of the page interfaces, for native tests and tools.
#pragma once

#include "persist/store.h"  // MemoryStore
#include "core/draw_list.h"
#include "ui/platform.h"

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <set>
#include <vector>

namespace qiongli {

// Records the tones it is asked to play. `available` false: a page without
// audio, whose output never comes to run.
class MemoryAudio : public Audio {
 public:
  // Equality compares the doubles exactly, so an expected tone must use the same literals as the
  // code that plays it.
  struct Tone {
    double frequency, duration;
    std::string waveform;
    double level;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  // Counts every attempt, even when audio is unavailable. Nothing here sets `runs` back to false,
  // so a test that needs stopped output clears it directly.
  void unlock() override {
    ++unlocks;
    if (available) runs = true;
  }
  bool running() const override { return runs; }
  // Records the tone whether or not output is running, so a test can tell what was requested apart
  // from what could be heard.
  void play(double frequency, double duration, std::string_view waveform, double level) override {
    tones.push_back({frequency, duration, std::string(waveform), level});
  }
  bool available = true;
  bool runs = false;
  int unlocks = 0;
  std::vector<Tone> tones;
};

// Getters answer from public fields the test fills in beforehand, and setters store into public
// fields the test reads afterwards. The clock and the random value stay fixed until a test changes
// them.
class MemoryDom : public Dom {
 public:
  void dispatchEvent(std::string_view name) override { events.emplace_back(name); }
  bool visible() const override { return shown; }
  double now() const override { return clock; }
  double random() override { return nextRandom; }
  // A missing parameter and one set to the empty string give the same answer.
  std::string query(std::string_view name) const override {
    auto it = params.find(std::string(name));
    return it == params.end() ? std::string() : it->second;
  }
  // Keeps only the latest panel but counts each call, so redrawing the same id still raises
  // `panelRenders`.
  void showPanel(std::string_view id, std::string_view html) override {
    panel = std::string(id);
    panelHtml = std::string(html);
    ++panelRenders;
  }
  void hidePanel() override {
    panel.clear();
    panelHtml.clear();
  }
  // `toasts` keeps the whole history in order. Hiding a toast only drops the flag, so its text can
  // still be checked later.
  void showToast(std::string_view text) override { toasts.emplace_back(text); toastShown = true; }
  void hideToast() override { toastShown = false; }
  void focusWorld() override { ++worldFocus; }
  void reload() override { ++reloads; }
  void setHtml(std::string_view id, std::string_view html) override {
    html_[std::string(id)] = std::string(html);
    ++writes;
  }
  void setAttribute(std::string_view id, std::string_view name, std::string_view value) override {
    // Id and name are joined into one key, for example "hp" and "title" become "hp@title".
    // `attribute()` must build the key the same way.
    attributes[std::string(id) + "@" + std::string(name)] = std::string(value);
    ++writes;
  }
  void setHidden(std::string_view id, bool h) override {
    if (h) hidden.insert(std::string(id));
    else hidden.erase(std::string(id));
    // Counts the call even if the element already had that state, which lets a test notice
    // redundant writes.
    ++writes;
  }
  void setClass(std::string_view id, std::string_view cls, bool on) override {
    // The key is the id, a dot and the class, as in "bag.open"; `hasClass()` looks up the same
    // form.
    std::string k = std::string(id) + "." + std::string(cls);
    if (on) classes.insert(k);
    else classes.erase(k);
    ++writes;
  }
  void setStyle(std::string_view id, std::string_view property, std::string_view value) override {
    styles[std::string(id) + ":" + std::string(property)] = std::string(value);
  }
  ElementBox box(std::string_view id) const override {
    auto it = boxes.find(std::string(id));
    // An element without a configured box yields a default-constructed `ElementBox`.
    return it == boxes.end() ? ElementBox{} : it->second;
  }
  void cycleFocus(bool backward) override { focusMoves.push_back(backward ? -1 : 1); }
  std::string fieldValue(std::string_view id) const override {
    auto it = fields.find(std::string(id));
    return it == fields.end() ? std::string() : it->second;
  }
  // The unnamed second argument is not recorded; only the file name and the text are kept.
  void download(std::string_view fileName, std::string_view, std::string_view text) override {
    downloads.emplace_back(std::string(fileName), std::string(text));
  }
  void downloadCanvas(std::string_view canvasId, std::string_view fileName) override {
    // The "canvas:" prefix marks a canvas export in the shared list, so canvas "view" is stored as
    // "canvas:view".
    downloads.emplace_back(std::string(fileName), "canvas:" + std::string(canvasId));
  }
  void flash() override { ++flashes; }
  bool pressFocused() override {
    ++presses;
    return focusPressable;
  }
  void scrollPanel(double dy) override { scrolled += dy; }
  void pulsePad(int index, double milliseconds, double strength) override {
    pulses.push_back({index, milliseconds, strength});
  }

  // What the HUD shows.
  const std::string& html(const std::string& id) const {
    // The function returns a reference, so the missing case needs a string that outlives the call.
    static const std::string none;
    auto it = html_.find(id);
    return it == html_.end() ? none : it->second;
  }
  bool hasClass(const std::string& id, const std::string& cls) const { return classes.count(id + "." + cls) != 0; }
  std::string attribute(const std::string& id, const std::string& name) const {
    auto it = attributes.find(id + "@" + name);
    return it == attributes.end() ? std::string() : it->second;
  }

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
  int worldFocus = 0;
  std::map<std::string, std::string> html_, attributes, styles, fields;
  std::set<std::string> hidden, classes;
  std::map<std::string, ElementBox> boxes;
  std::vector<int> focusMoves;
  std::vector<std::pair<std::string, std::string>> downloads;
  int flashes = 0;
  int writes = 0;  // HUD writes of any kind
  int presses = 0;
  bool focusPressable = true;  // a button of the overlay has the focus
  double scrolled = 0;
  struct Pulse {
    int index;
    double milliseconds, strength;
  };
  std::vector<Pulse> pulses;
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
  // Requesting sprite 4 twice leaves one entry in `requested` but raises `loads` by two, which
  // exposes repeated requests.
  void loadSprite(int sprite) override {
    requested.insert(sprite);
    ++loads;
  }
  // A later load puts the sprite back in `requested` but does not take it out of `released`.
  void unloadSprite(int sprite) override {
    requested.erase(sprite);
    released.insert(sprite);
  }
  // Roughly a sans-serif face: CJK characters one em wide, others 0.55 em.
  double measureText(std::string_view font, std::string_view text) override {
    // Used when the font string contains no "px".
    double size = 13;
    for (std::size_t i = 0; i < font.size(); ++i)
      if (font.substr(i, 2) == "px") {
        // Walks back from "px" over digits and dots to the start of the number: "600 16.5px serif"
        // gives 16.5. A number must stand directly before "px", because `std::stod` throws on
        // empty text.
        std::size_t b = i;
        while (b > 0 && (std::isdigit(static_cast<unsigned char>(font[b - 1])) || font[b - 1] == '.')) --b;
        size = std::stod(std::string(font.substr(b, i - b)));
        break;
      }
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // The UTF-8 lead byte gives the length of the character. Three and four byte characters
      // count as wide: at 16px, "第3" measures 16 + 8.8 = 24.8.
      int len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      width += len >= 3 ? size : size * 0.55;
      i += len;
    }
    return width;
  }
  std::vector<int> present(DrawList& list) override {
    ++frames;
    // Copies the operations, so they can be inspected after the caller reuses its list.
    lastOps = list.ops();
    for (std::size_t i = 0; i < lastOps.size();) {
      auto code = static_cast<Op>(lastOps[i]);
      // The first argument of a text operation is an index into the list's text table, not the
      // text itself.
      if (code == Op::FillText || code == Op::StrokeText) texts.push_back(list.textAt(static_cast<std::size_t>(lastOps[i + 1])));
      // Operations lie in one flat array, a code followed by its arguments. The step must match
      // the argument count exactly, or the next argument would be read as a code.
      i += 1 + DrawList::argCount(code, &lastOps[i + 1]);
    }
    list.takeTextReset();
    // Hands over the prepared failures once and empties the list: with {2} set, this present
    // returns {2} and the next returns nothing.
    return std::exchange(failNext, {});
  }
  // Every text drawn so far, in order.
  bool drew(std::string_view s) const {
    // Matches whole strings only, and across all frames; a test interested in one frame clears
    // `texts` first.
    for (const auto& t : texts)
      if (t == s) return true;
    return false;
  }

  double w = 1280, h = 820, ratio = 1;
  DeviceHints device;
  int bufferWidth = 0, bufferHeight = 0;
  int frames = 0;
  std::set<int> requested;  // asked for and not let go
  std::set<int> released;   // ever let go
  int loads = 0;
  std::vector<float> lastOps;
  std::vector<std::string> texts;
  std::vector<int> failNext;  // surfaces to report as failed at the next present
};

// Records what the game asked of the host or the chooser; a test answers by
// calling App::hostAnswered / App::fileChosen itself.
class MemoryFileBridge : public FileBridge {
 public:
  struct Call {
    int request;
    std::string command;  // "export_save", "import_save" or "choose"
    std::string contents;
    double maxBytes = 0;
  };
  bool hostPresent() const override { return host; }
  void invokeHost(int request, std::string_view command, std::string_view contents) override {
    // Leaves `maxBytes` at its default of 0, since only the chooser call carries a size limit.
    calls.push_back({request, std::string(command), std::string(contents)});
  }
  void chooseFile(int request, double maxBytes) override { calls.push_back({request, "choose", "", maxBytes}); }

  bool host = false;
  std::vector<Call> calls;
};

}  // namespace qiongli
