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
  // Width of a text in a font, in pixels.
  virtual double measureText(std::string_view font, std::string_view text) = 0;
  // Replays one frame's commands; returns the offscreen surfaces that could
  // not be made or filled.
  virtual std::vector<int> present(DrawList& list) = 0;
};

}  // namespace qiongli
