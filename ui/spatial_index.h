// Nodes and buildings filed by where they stand, in cells of the map, so a
// frame looks at the cells its view covers instead of every thing on the map:
// drawing then costs what the camera sees, not what the map holds.
//
// Nodes and buildings never move: they are made where they stand, and a map
// changes only by things added, removed, or the whole map replaced (travel, a
// load, a new journey). The index is filed afresh whenever the lists' sizes,
// their storage, the realm or a sample of their positions differ.
#pragma once

#include "core/state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiongli {

// An open box in world units: x0 < x < x1 and y0 < y < y1.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool holds(double x, double y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};

class SpatialIndex {
 public:
  static constexpr double kCell = 200;

  // Files the current map again when it changed; cheap when it did not.
  void update(const GameState& state);
  // Indices into state.nodes / state.buildings of those standing inside the
  // box, in ascending order: exactly what a scan of the list would keep.
  void nodesIn(const GameState& state, const Box& box, std::vector<int>& out) const;
  void buildingsIn(const GameState& state, const Box& box, std::vector<int>& out) const;
  int rebuilds() const { return rebuilds_; }

 private:
  struct Grid {
    int columns = 0, rows = 0;
    std::vector<std::vector<int>> cells;
    template <class T>
    void file(const std::vector<T>& list);
    template <class T>
    void query(const std::vector<T>& list, const Box& box, std::vector<int>& out) const;
  };
  std::uint64_t fingerprint(const GameState& state) const;

  Grid nodes_, buildings_;
  std::uint64_t filed_ = 0;
  bool any_ = false;
  int rebuilds_ = 0;
};

}  // namespace qiongli
