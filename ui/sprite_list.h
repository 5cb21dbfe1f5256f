// Every picture in assets/: its SVG view box and whether the world renderer
// draws it (loading it when a frame first wants it). The rest are bag icons
// that only panels show.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qiongli {

struct SpriteInfo {
  std::string_view name;  // assets/{name}.svg
  int width;              // view box; 4:5 boxes keep their shape, square ones are stretched
  int height;
  bool preloaded;
};

inline constexpr std::size_t kSpriteCount = 164;
inline constexpr std::size_t kPreloadedSpriteCount = 136;

extern const std::array<SpriteInfo, kSpriteCount> kSprites;

// The place of a picture in kSprites, or -1.
int spriteIndex(std::string_view name);

}  // namespace qiongli
