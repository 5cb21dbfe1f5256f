// Sprites rasterised once per drawn size, kept in an LRU cache bounded by
// bytes. The rasters live in the page as offscreen surfaces; this
// side keeps their numbers, sizes, order and the keys that failed.
#pragma once

#include "core/draw_list.h"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace qiongli {

class SpriteCache {
 public:
  static constexpr std::size_t kDesktopBudget = 24u * 1024 * 1024;
  static constexpr std::size_t kMobileBudget = 12u * 1024 * 1024;

  // newHandle numbers a fresh offscreen surface.
  SpriteCache(std::size_t budget, std::function<int()> newHandle)
      : budget_(budget), newHandle_(std::move(newHandle)) {}

  // Rasters are made at the exact device size they are drawn at and laid
  // down on whole device pixels: a copy without filtering is several times
  // cheaper than a scaled one where the page draws without a GPU.
  static std::string keyText(std::string_view name, int width, int height);

  // The surface to draw for a loaded picture at width x height device pixels,
  // or 0 to draw the picture itself. Making a raster writes its commands into
  // `list` before the caller's draw.
  int get(DrawList& list, int sprite, std::string_view name, int width, int height);
  // The raster already made for this size, or 0; never makes one.
  int find(std::string_view name, int width, int height);
  // Some raster of the picture, of whichever size, or 0: a stand-in while
  // the picture itself is being loaded again.
  int any(int sprite) const;
  // The page could not make or fill this raster: block its key for good.
  void failed(DrawList& list, int handle);
  // Drops every raster (context restored); forgets the blocked keys too.
  void clear(DrawList& list);

  std::size_t budget() const { return budget_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return entries_.size(); }
  std::size_t hits() const { return hits_; }
  std::size_t misses() const { return misses_; }
  bool blocked(const std::string& key) const { return blocked_.count(key) != 0; }

 private:
  // The raster kept under this key, made the newest; or 0.
  int hit(const std::string& key);

  struct Entry {
    std::string key;
    int sprite = 0;
    int handle = 0;
    std::size_t bytes = 0;
  };
  std::size_t budget_;
  std::function<int()> newHandle_;
  std::list<Entry> entries_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
  std::unordered_set<std::string> blocked_;
  std::size_t bytes_ = 0, hits_ = 0, misses_ = 0;
};

}  // namespace qiongli
