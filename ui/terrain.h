// The terrain picture of a realm: sea, waves, shore, land patches, the old
// road, grass and pebbles, drawn into offscreen surfaces whole or a tile at
// a time. A private generator with a fixed seed makes every realm's picture
// the same in every journey, and every tile a part of it.
#pragma once

#include "core/draw_list.h"

#include <cstdint>
#include <string_view>

namespace qiongli {

// state = state · 1664525 + 1013904223 mod 2^32, starting at 17.
class TerrainRandom {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ / 4294967296.0;
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 17;
};

struct TerrainPalette {
  std::string_view sea, land, patch1, patch2, patch3, patch4;
};
const TerrainPalette& terrainPalette(std::string_view realm);

// Adds the island outline (361 points) to the current path.
void shorePath(DrawList& list);

// A part of the map, in world units.
struct TerrainArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Draws the realm's terrain in world units (0..3600 by 0..2800) into the
// list's current target, whose transform the caller has set. Given an area,
// it leaves out the small shapes (and waves) that cannot touch it: the rest
// is drawn call for call as the whole picture draws it.
void drawTerrain(DrawList& list, std::string_view realm, const TerrainArea* area = nullptr);

}  // namespace qiongli
