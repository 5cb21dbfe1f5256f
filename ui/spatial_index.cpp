/*
 * Sorts list indices into a grid of square cells and answers box queries from the cells the box
 * touches. update compares a fingerprint of the state with the last one filed and rebuilds both
 * grids when they differ; the queries then read those grids. The grids hold indices, not things,
 * so update must have run for the same state before nodesIn or buildingsIn is called.
 */
#include "ui/spatial_index.h"

#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qiongli {
namespace {

// With cells of 200, 450 falls in cell 2; values past the far edge go to the last cell.
int cellOf(double v, int count) {
  if (!(v >= 0)) return 0;  // NaN and negatives to the first cell
  return std::min(count - 1, static_cast<int>(v / SpatialIndex::kCell));
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

template <class T>
std::uint64_t sample(std::uint64_t h, const std::vector<T>& list) {
  h = mix(h, reinterpret_cast<std::uintptr_t>(list.data()));
  h = mix(h, list.size());
  // Up to 32 spread over the list: a map swapped for another of the same size
  // in the same storage shows in them.
  const std::size_t step = std::max<std::size_t>(1, list.size() / 32);
  for (std::size_t i = 0; i < list.size(); i += step) h = mix(mix(h, bits(list[i].x)), bits(list[i].y));
  return h;
}

}  // namespace

template <class T>
void SpatialIndex::Grid::file(const std::vector<T>& list) {
  columns = static_cast<int>(std::ceil(world::width / kCell));
  rows = static_cast<int>(std::ceil(world::height / kCell));
  cells.assign(static_cast<std::size_t>(columns * rows), {});
  for (std::size_t i = 0; i < list.size(); ++i)
    cells[static_cast<std::size_t>(cellOf(list[i].y, rows) * columns + cellOf(list[i].x, columns))].push_back(
        static_cast<int>(i));
}

template <class T>
void SpatialIndex::Grid::query(const std::vector<T>& list, const Box& box, std::vector<int>& out) const {
  out.clear();
  // Written as negations so a box with NaN sides is refused as well as an empty one.
  if (cells.empty() || !(box.x1 > box.x0) || !(box.y1 > box.y0)) return;
  // Things outside the map are filed in its border cells, so the border cells
  // stand for everything beyond them.
  const int c0 = cellOf(box.x0, columns), c1 = cellOf(box.x1, columns);
  const int r0 = cellOf(box.y0, rows), r1 = cellOf(box.y1, rows);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int i : cells[static_cast<std::size_t>(r * columns + c)]) {
        const T& thing = list[static_cast<std::size_t>(i)];
        if (box.holds(thing.x, thing.y)) out.push_back(i);
      }
  // Cells are visited row by row, which mixes the indices; sorting restores the list's order.
  std::sort(out.begin(), out.end());
}

std::uint64_t SpatialIndex::fingerprint(const GameState& state) const {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : currentRealm(state)) h = mix(h, static_cast<unsigned char>(c));
  return sample(sample(h, state.nodes), state.buildings);
}

void SpatialIndex::update(const GameState& state) {
  const std::uint64_t now = fingerprint(state);
  // any_ marks the first filing, since a fingerprint could itself equal the initial 0.
  if (any_ && now == filed_) return;
  nodes_.file(state.nodes);
  buildings_.file(state.buildings);
  filed_ = now;
  any_ = true;
  ++rebuilds_;
}

void SpatialIndex::nodesIn(const GameState& state, const Box& box, std::vector<int>& out) const {
  nodes_.query(state.nodes, box, out);
}

void SpatialIndex::buildingsIn(const GameState& state, const Box& box, std::vector<int>& out) const {
  buildings_.query(state.buildings, box, out);
}

}  // namespace qiongli
