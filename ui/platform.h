// The few things the game needs from the page, as small interfaces. The page
// build implements them over the browser; tests use the in-memory twins in
// ui/memory_platform.h, so the frame loop and panels run natively.
#pragma once

#include <string>
#include <string_view>

namespace qiongli {

class DrawList;

// The document around the world canvas.
class Dom {
 public:
  virtual ~Dom() = default;
  // Sends a page event by name ("qiongli:ready").
  virtual void dispatchEvent(std::string_view name) = 0;
};

// The world's 2D drawing surface.
class Surface {
 public:
  virtual ~Surface() = default;
  // Size in device-independent pixels and the device pixel ratio.
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual double pixelRatio() const = 0;
  // Sets the backing buffer in device pixels (only when it differs).
  virtual void setBufferSize(int width, int height) = 0;
  // Replays one frame's commands.
  virtual void present(const DrawList& list) = 0;
};

}  // namespace qiongli
