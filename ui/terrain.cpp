/*
 * Draws the ground of a realm as commands in a draw list, from the sea up through the shore and
 * land to the small marks on top. One generator places the scattered shapes in a fixed order. A
 * shape outside the given area still takes its numbers and is only then skipped, so what follows
 * does not shift with the area; the order of next() calls is part of the result.
 */
#include "ui/terrain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qiongli {
namespace {

constexpr double kPi = std::numbers::pi;

constexpr TerrainPalette kHome{"#365956", "#929575", "#6a8067", "#ac9c79", "#929b68", "#879b91"};
constexpr TerrainPalette kVerdant{"#294a49", "#658774", "#446e5c", "#879776", "#739775", "#507e7a"};
constexpr TerrainPalette kCinder{"#483d37", "#9e8666", "#82725b", "#b69b72", "#8d795b", "#ad8a6d"};
constexpr TerrainPalette kFrost{"#3e606b", "#b5c8c1", "#93b1b0", "#bacac9", "#9db9b5", "#c4d4d2"};
constexpr TerrainPalette kMirror{"#665c49", "#baa779", "#a49368", "#d0bd88", "#a39e79", "#d3ca9d"};
constexpr TerrainPalette kOrbit{"#252c43", "#7f8d96", "#576c7c", "#9c9f9c", "#6c7d83", "#a0abb0"};
constexpr TerrainPalette kRift{"#223d42", "#688b83", "#466d65", "#9caa80", "#6b8d72", "#a0bdb6"};

// Whether a shape within x0..x1, y0..y1 may touch the area being drawn.
// The margin covers every stroke's width and antialiasing.
bool inArea(const TerrainArea* area, double x0, double y0, double x1, double y1) {
  constexpr double m = 8;
  return !area || (x1 + m >= area->x0 && x0 - m <= area->x1 && y1 + m >= area->y0 && y0 - m <= area->y1);
}

// A blob left out still draws its numbers, so what follows stays the same.
void blob(DrawList& list, TerrainRandom& rand, double cx, double cy, double rx, double ry,
          std::string_view color, const TerrainArea* area) {
  // 1.03 is the largest factor below, 0.88 + 0.15, for next() between 0 and 1.
  bool drawn = inArea(area, cx - rx * 1.03, cy - ry * 1.03, cx + rx * 1.03, cy + ry * 1.03);
  if (drawn) list.beginPath();
  // Steps 0 and 30 share one angle but draw their own factors, so each blob takes 31 numbers.
  for (int f = 0; f <= 30; ++f) {
    double a = f / 30.0 * 2 * kPi;
    double factor = 0.88 + rand.next() * 0.15;
    if (!drawn) continue;
    double x = cx + std::cos(a) * rx * factor, y = cy + std::sin(a) * ry * factor;
    if (f == 0) list.moveTo(x, y);
    else list.lineTo(x, y);
  }
  if (!drawn) return;
  list.closePath();
  list.fillStyle(color);
  list.fill();
}

}  // namespace

const TerrainPalette& terrainPalette(std::string_view realm) {
  if (realm == "home") return kHome;
  if (realm == "verdant") return kVerdant;
  if (realm == "cinder") return kCinder;
  if (realm == "frost") return kFrost;
  if (realm == "mirror") return kMirror;
  if (realm == "orbit") return kOrbit;
  return kRift;
}

// Adds to the path the caller has begun. Both sines complete whole turns, so the last point meets
// the first. Their sum is at most 0.08, which keeps x within 1631 of 1800 and y within 1188 of
// 1390, inside the 3600 x 2800 ground.
void shorePath(DrawList& list) {
  for (int i = 0; i <= 360; ++i) {
    double r = i * kPi / 180;
    double k = 1 + 0.055 * std::sin(5 * r) + 0.025 * std::sin(9 * r);
    double x = 1800 + std::cos(r) * 1510 * k, y = 1390 + std::sin(r) * 1100 * k;
    if (i == 0) list.moveTo(x, y);
    else list.lineTo(x, y);
  }
  list.closePath();
}

void drawTerrain(DrawList& list, std::string_view realm, const TerrainArea* area) {
  const TerrainPalette& p = terrainPalette(realm);
  TerrainRandom rand;
  list.save();
  list.fillStyle(p.sea);
  list.fillRect(0, 0, 3600, 2800);

  // Waves never overlap, so one path holds them all (those near the area).
  list.strokeStyle("#adc1a426");
  list.lineWidth(2);
  list.beginPath();
  for (double y = 15; y < 2800; y += 31) {
    for (double x = rand.next() * 100; x < 3600; x += 120 + rand.next() * 60) {
      if (!inArea(area, x, y, x + 42, y + 6)) continue;
      list.moveTo(x, y);
      list.quadTo(x + 22, y + 6, x + 42, y);
    }
  }
  list.stroke();

  list.lineJoin("round");
  list.beginPath();
  shorePath(list);
  // One path is stroked three times, widest first, so each narrower line lies on top of the last.
  list.strokeStyle("#456b62");
  list.lineWidth(75);
  list.stroke();
  list.strokeStyle("#c1b28a");
  list.lineWidth(29);
  list.stroke();
  list.strokeStyle("#48513c");
  list.lineWidth(3);
  list.stroke();

  list.save();
  // Clips to the shore path, which is still the current one: a beginPath before this would lose
  // it. The land then covers the inner half of the shore strokes, leaving 37.5 of the 75 outside.
  list.clip();
  list.fillStyle(p.land);
  list.fillRect(0, 0, 3600, 2800);

  blob(list, rand, 820, 780, 800, 700, p.patch1, area);
  blob(list, rand, 2450, 1120, 760, 850, p.patch2, area);
  blob(list, rand, 1880, 2450, 1700, 650, p.patch3, area);
  blob(list, rand, 2870, 500, 500, 580, p.patch4, area);
  for (int c = 0; c < 680; ++c) {
    // Each number has its own variable because the order in which function arguments are evaluated
    // is not fixed; calls to next() inside the blob call could swap places.
    double cx = rand.next() * 3600, cy = rand.next() * 2800;
    double rx = 25 + rand.next() * 115, ry = 10 + rand.next() * 50;
    blob(list, rand, cx, cy, rx, ry, c % 3 != 0 ? "#4b563314" : "#e6d6a21a", area);
  }

  list.lineCap("round");
  list.beginPath();
  list.moveTo(680, 1000);
  list.bezierTo(1500, 1300, 900, 1680, 1510, 1800);
  list.bezierTo(1860, 1940, 2260, 1720, 2590, 1200);
  // The same curve is stroked three times, narrower each time; the colours are translucent, so the
  // middle builds up strongest.
  list.lineWidth(52);
  list.strokeStyle("#6e71451b");
  list.stroke();
  list.lineWidth(35);
  list.strokeStyle("#b9a77b66");
  list.stroke();
  list.lineWidth(26);
  list.strokeStyle("#c0ad8355");
  list.stroke();

  for (int c = 0; c < 23000; ++c) {
    double x = rand.next() * 3600, y = rand.next() * 2800;
    // Both stroke heights are drawn before the area test. The box allows for the tallest tips, 3 +
    // 5 = 8 and 4 + 3 = 7 above y.
    double a = rand.next(), b = rand.next();
    if (!inArea(area, x - 2, y - 8, x + 4, y)) continue;
    list.beginPath();
    list.moveTo(x, y);
    list.lineTo(x - 2, y - 3 - a * 5);
    list.moveTo(x + 1, y);
    list.lineTo(x + 4, y - 4 - b * 3);
    list.strokeStyle(c % 5 != 0 ? "#38462c30" : "#e9dba73c");
    list.lineWidth(c % 3 != 0 ? 1 : 1.5);
    list.stroke();
  }

  for (int c = 0; c < 950; ++c) {
    double x = rand.next() * 3600, y = rand.next() * 2800;
    double rx = 1 + rand.next() * 3, ry = 1 + rand.next() * 2;
    // The larger radius bounds the ellipse at any angle, where rx and ry alone would fit just an
    // unturned one.
    double r = std::max(rx, ry);  // turned a little
    if (!inArea(area, x - r, y - r, x + r, y + r)) continue;
    list.beginPath();
    list.ellipse(x, y, rx, ry, -0.4, 0, 2 * kPi);
    list.fillStyle(c % 3 != 0 ? "#484d3630" : "#eee1b73b");
    list.fill();
  }

  if (realm == "mirror") {
    list.strokeStyle("#eee0ab55");
    list.lineWidth(3);
    for (int c = 0; c < 90; ++c) {
      double x = rand.next() * 3600, y = rand.next() * 2800;
      if (!inArea(area, x, y - 30, x + 150, y + 2)) continue;
      list.beginPath();
      list.moveTo(x, y);
      list.quadTo(x + 70, y - 30, x + 150, y + 2);
      list.stroke();
    }
  } else if (realm == "orbit") {
    list.strokeStyle("#c2d9d554");
    list.lineWidth(2);
    for (int c = 0; c < 110; ++c) {
      // Snaps to a grid of 120 by 90: 1512 / 120 = 12.6 rounds to 13, giving 1560. The 90 x 55
      // boxes leave gaps of 30 and 35 between neighbours.
      double x = std::round(rand.next() * 3600 / 120) * 120;
      double y = std::round(rand.next() * 2800 / 90) * 90;
      if (!inArea(area, x, y, x + 90, y + 55)) continue;
      list.beginPath();
      list.rect(x, y, 90, 55);
      list.stroke();
      // Chosen by c, not by the count drawn, so the area does not change which boxes get a circle.
      if (c % 4 == 0) {
        list.beginPath();
        list.arc(x + 45, y + 27, 16, 0, 2 * kPi);
        list.stroke();
      }
    }
  } else if (realm == "cinder") {
    list.strokeStyle("#e9b16b88");
    list.lineWidth(4);
    for (int c = 0; c < 45; ++c) {
      double x = rand.next() * 3600, y = rand.next() * 2800;
      // The box is the extent of the four points: 15 up, 18 down, 89 across.
      if (!inArea(area, x, y - 15, x + 89, y + 18)) continue;
      list.beginPath();
      list.moveTo(x, y);
      list.lineTo(x + 30, y - 15);
      list.lineTo(x + 45, y + 18);
      list.lineTo(x + 89, y + 11);
      list.stroke();
    }
  } else if (realm == "frost") {
    list.fillStyle("#e7efdd88");
    for (int c = 0; c < 900; ++c) {
      double x = rand.next() * 3600, y = rand.next() * 2800;
      double rx = 5 + rand.next() * 20, ry = 2 + rand.next() * 7;
      if (!inArea(area, x - rx, y - ry, x + rx, y + ry)) continue;
      list.beginPath();
      list.ellipse(x, y, rx, ry, 0, 0, 2 * kPi);
      list.fill();
    }
  }
  list.restore();  // the clip
  list.restore();
}

}  // namespace qiongli
