// The spatial index finds exactly what a scan of the map finds.

#include "game/install.h"
#include "tests/bench/crowded.h"
#include "ui/spatial_index.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

std::vector<int> scan(const GameState& s, const Box& box, bool nodes) {
  std::vector<int> out;
  if (nodes) {
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
      if (box.holds(s.nodes[i].x, s.nodes[i].y)) out.push_back(static_cast<int>(i));
  } else {
    for (std::size_t i = 0; i < s.buildings.size(); ++i)
      if (box.holds(s.buildings[i].x, s.buildings[i].y)) out.push_back(static_cast<int>(i));
  }
  return out;
}

void expectSameAsScan(const SpatialIndex& index, const GameState& s, const Box& box) {
  std::vector<int> found;
  index.nodesIn(s, box, found);
  EXPECT_EQ(found, scan(s, box, true)) << "nodes in " << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
  index.buildingsIn(s, box, found);
  EXPECT_EQ(found, scan(s, box, false)) << "buildings in " << box.x0 << "," << box.y0;
}

TEST(SpatialIndex, FindsWhatAScanFindsForEveryView) {
  installGame();
  for (int scale : {1, 10}) {
    GameState s = crowded(scale);
    // Things on the map's very edges and corners, and on cell borders.
    for (Point p : {Point{0, 0}, Point{3600, 2800}, Point{0, 2800}, Point{3600, 0}, Point{200, 400},
                    Point{1800, 1400}, Point{3599.5, 1400}})
      s.nodes.push_back({.id = "edge" + std::to_string(s.nodes.size()), .type = "rock", .x = p.x, .y = p.y, .hp = 1});
    SpatialIndex index;
    index.update(s);
    // A 1280 x 820 view (with the frame's margins) centred on each spot,
    // including views hanging off every side of the map, a phone's view and
    // boxes that are only a line or nothing.
    const Point cameras[] = {{1800, 1400}, {0, 0},     {3600, 2800}, {0, 2800},  {3600, 0},  {-900, 1400},
                             {1800, -700}, {4600, 1400}, {1800, 3600}, {200, 400}, {640, 410}, {2960, 2390}};
    for (Point c : cameras) {
      expectSameAsScan(index, s, {c.x - 640 - 140, c.y - 410 - 60, c.x + 640 + 140, c.y + 410 + 190});
      expectSameAsScan(index, s, {c.x - 238 - 140, c.y - 515 - 60, c.x + 238 + 140, c.y + 515 + 190});
    }
    expectSameAsScan(index, s, {-1e9, -1e9, 1e9, 1e9});
    expectSameAsScan(index, s, {199, 399, 201, 401});
    expectSameAsScan(index, s, {500, 500, 500, 900});
    expectSameAsScan(index, s, {900, 500, 500, 900});
  }
}

TEST(SpatialIndex, FilesTheMapAgainWhenItChanges) {
  installGame();
  GameState s = crowded();
  SpatialIndex index;
  index.update(s);
  index.update(s);
  EXPECT_EQ(index.rebuilds(), 1) << "an unchanged map is not filed again";
  const Box box{900, 900, 1300, 1300};

  s.nodes.push_back({.id = "new", .type = "rock", .x = 1000, .y = 1000, .hp = 1});
  index.update(s);
  expectSameAsScan(index, s, box);

  s.buildings.erase(s.buildings.begin() + 3);
  index.update(s);
  expectSameAsScan(index, s, box);

  // Another map of the same size in the same storage: travel, or a load.
  for (MapNode& n : s.nodes) n.x = 3600 - n.x;
  for (Building& b : s.buildings) b.y = 2800 - b.y;
  index.update(s);
  expectSameAsScan(index, s, box);
  EXPECT_EQ(index.rebuilds(), 4);
}

}  // namespace
}  // namespace qiongli
