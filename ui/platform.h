// The few things the game needs from the page, as small interfaces. The page
// build implements them over the browser; tests use the in-memory twins in
// ui/memory_platform.h, so the frame loop and panels run natively.
//
// The local store is persist/store.h's KeyValueStore.
//
// What the page reports back (a picture finished loading, a surface could not
// be made, the context was lost) arrives as calls into the App between frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

class DrawList;

struct ElementBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool shown = false;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// The document around the world canvas.
class Dom {
 public:
  virtual ~Dom() = default;
  // Sends a page event by name ("qiongli:ready").
  virtual void dispatchEvent(std::string_view name) = 0;
  // Whether the page is shown (not a background tab, not minimised).
  virtual bool visible() const = 0;
  // The monotonic millisecond clock of the display refresh.
  virtual double now() const = 0;
  // A uniform number in [0, 1) for values the player never has to reproduce.
  virtual double random() = 0;
  // A parameter of the page address ("slot"), empty when absent.
  virtual std::string query(std::string_view name) const = 0;
  // The panel overlay: HTML built by the game with every text escaped.
  virtual void showPanel(std::string_view id, std::string_view html) = 0;
  virtual void hidePanel() = 0;
  virtual void showToast(std::string_view text) = 0;
  virtual void hideToast() = 0;
  // Gives the keyboard back to the world canvas.
  virtual void focusWorld() = 0;
  virtual void reload() = 0;

  // HUD elements by id ("body" is the page itself). The game keeps a cache of
  // what it wrote, so these run only when something changed.
  virtual void setHtml(std::string_view id, std::string_view html) = 0;
  // An empty value removes the attribute.
  virtual void setAttribute(std::string_view id, std::string_view name, std::string_view value) = 0;
  virtual void setHidden(std::string_view id, bool hidden) = 0;
  virtual void setClass(std::string_view id, std::string_view cls, bool on) = 0;
  virtual void setStyle(std::string_view id, std::string_view property, std::string_view value) = 0;
  // Layout box of an element in page pixels; shown false when it takes no space.
  virtual ElementBox box(std::string_view id) const = 0;
  // Moves the focus to the next (or previous) focusable element of the
  // overlay, wrapping at both ends.
  virtual void cycleFocus(bool backward) = 0;
  // The current text of a form field by id, empty when there is none.
  virtual std::string fieldValue(std::string_view id) const = 0;
  // Offers a file to the player: a text, or the picture of a canvas.
  virtual void download(std::string_view fileName, std::string_view mime, std::string_view text) = 0;
  virtual void downloadCanvas(std::string_view canvasId, std::string_view fileName) = 0;
  // Restarts the travel flash over the game area.
  virtual void flash() = 0;
  // Presses the overlay's focused button; false when no button there has the focus.
  virtual bool pressFocused() = 0;
  // Scrolls the open panel's body by this many pixels.
  virtual void scrollPanel(double dy) = 0;
  // A short rumble of a controller that has one; nothing on one that has not.
  virtual void pulsePad(int index, double milliseconds, double strength) = 0;
};

// Save files leave and enter the game here: through the desktop host's two
// commands when the host is present, else through the page's own file
// chooser (downloads go through Dom::download). Answers come back later,
// between frames, as App::hostAnswered / App::fileChosen with the request
// number they were asked with.
class FileBridge {
 public:
  virtual ~FileBridge() = default;
  virtual bool hostPresent() const = 0;
  // "export_save" with its contents, or "import_save" (contents unused).
  virtual void invokeHost(int request, std::string_view command, std::string_view contents) = 0;
  // Opens the chooser for JSON files; a file over maxBytes is reported as too
  // large without being read.
  virtual void chooseFile(int request, double maxBytes) = 0;
};

// How the host answered a command.
enum class HostAnswer { Failed, Nothing, True, False, Text };

// The page's sound output: single oscillator tones. The output is made on the
// first unlock (the page allows audio only after a gesture of the player);
// where the page has none, or making or resuming it fails, it stays silent
// and nothing is reported.
class Audio {
 public:
  virtual ~Audio() = default;
  // Makes the output when there is none, then asks it to resume.
  virtual void unlock() = 0;
  // An output exists and runs.
  virtual bool running() const = 0;
  // One tone from now: its frequency glides exponentially to 0.55 × frequency
  // and its gain from level to 0.001 over the duration, when it stops.
  // "sine" or "triangle".
  virtual void play(double frequency, double duration, std::string_view waveform, double level) = 0;
};

// Facts about the device that pick budgets and defaults.
struct DeviceHints {
  bool coarsePointer = false;
  bool reducedMotion = false;
  double deviceMemory = 0;  // GB; 0 when the page does not say
  double windowWidth = 1280, windowHeight = 820;
};

// The world's 2D drawing surface and the page's drawing services.
class Surface {
 public:
  virtual ~Surface() = default;
  // Displayed size in device-independent pixels and the device pixel ratio.
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual double pixelRatio() const = 0;
  virtual DeviceHints hints() const = 0;
  // Sets the backing buffer in device pixels (only when it differs).
  virtual void setBufferSize(int width, int height) = 0;
  // Starts loading a sprite picture (index into kSprites); the page answers
  // with App::spriteLoaded once it is decoded.
  virtual void loadSprite(int sprite) = 0;
  // Lets a loaded picture go; it is loaded again only when asked.
  virtual void unloadSprite(int sprite) = 0;
  // Width of a text in a font, in pixels.
  virtual double measureText(std::string_view font, std::string_view text) = 0;
  // Replays one frame's commands; returns the offscreen surfaces that could
  // not be made or filled.
  virtual std::vector<int> present(DrawList& list) = 0;
};

}  // namespace qiongli
