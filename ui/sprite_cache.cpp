/*
 * Hands out surface handles for sprites at an exact size and writes the commands that create, fill
 * and release them into the draw list. entries_ keeps the rasters from least to most recently
 * used, byKey_ points into that list, and bytes_ is the sum of its sizes, so the three change
 * together.
 */
#include "ui/sprite_cache.h"

#include <algorithm>
#include <cmath>

namespace qiongli {

std::string SpriteCache::keyText(std::string_view name, int width, int height) {
  return std::string(name) + ":" + std::to_string(width) + "x" + std::to_string(height);
}

int SpriteCache::find(std::string_view name, int w, int h) {
  return w <= 0 || h <= 0 ? 0 : hit(keyText(name, w, h));
}

int SpriteCache::hit(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return 0;
  // Splicing moves the node without invalidating its iterator, so byKey_ stays right.
  entries_.splice(entries_.end(), entries_, it->second);
  ++hits_;
  return it->second->handle;
}

int SpriteCache::any(int sprite) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->sprite == sprite) return it->handle;
  return 0;
}

int SpriteCache::get(DrawList& list, int sprite, std::string_view name, int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  std::string key = keyText(name, w, h);
  if (int handle = hit(key)) return handle;
  if (blocked_.count(key)) return 0;
  // Four bytes a pixel: 100 x 125 takes 50,000.
  std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  // Checked before evicting, or one oversized raster would empty the cache for nothing.
  if (bytes > budget_) return 0;
  while (!entries_.empty() && bytes_ + bytes > budget_) {
    Entry& old = entries_.front();
    list.releaseSurface(old.handle);
    bytes_ -= old.bytes;
    byKey_.erase(old.key);
    entries_.pop_front();
  }
  int handle = newHandle_();
  list.createSurface(handle, w, h);
  list.rasterSprite(handle, sprite, w, h);
  entries_.push_back({key, sprite, handle, bytes});
  byKey_[key] = std::prev(entries_.end());
  bytes_ += bytes;
  ++misses_;
  return handle;
}

void SpriteCache::failed(DrawList& list, int handle) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->handle != handle) continue;
    // The key is copied before the entry that owns it is erased.
    blocked_.insert(it->key);
    list.releaseSurface(handle);
    bytes_ -= it->bytes;
    byKey_.erase(it->key);
    entries_.erase(it);
    return;
  }
}

void SpriteCache::clear(DrawList& list) {
  for (const Entry& e : entries_) list.releaseSurface(e.handle);
  entries_.clear();
  byKey_.clear();
  blocked_.clear();
  bytes_ = 0;
}

}  // namespace qiongli
