/*
 * Draws the game world, its light, weather and maps by recording commands into one draw list,
 * which flush hands to the surface and then starts anew. render fixes the view from the camera,
 * lays the terrain tiles in view, draws ground marks, entities sorted by depth and their overlays
 * in world units, then darkness, weather and labels over them. Between frames idle adds one
 * missing terrain tile or one band of the map picture. Tiles, rasters and glows live on surfaces
 * known by integer handles, 0 meaning none or, as a target, the main canvas. Drawing relies on
 * left_, top_ and the transform set by enterWorld or enterScreen, so those come first.
 */
#include "ui/renderer.h"

#include "core/crafting.h"
#include "core/creatures.h"
#include "core/drill.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/world.h"
#include "ui/sprite_list.h"
#include "ui/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace qiongli {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * std::numbers::pi;

// Walks the nodes in order and returns the first with this id, or null. The pointer leads into
// state.nodes, so it holds only while that list is unchanged.
const MapNode* findNode(const GameState& s, std::string_view id) {
  for (const MapNode& n : s.nodes)
    if (n.id == id) return &n;
  return nullptr;
}

// Tests the circle's bounding box, so a circle just off a corner can still pass; that costs a
// needless draw and loses no light. A circle that merely touches an edge from outside does not
// count.
bool touchesScreen(const Circle& c, double w, double h) {
  return c.x + c.r > 0 && c.x - c.r < w && c.y + c.r > 0 && c.y - c.r < h;
}

}  // namespace

// Picks one scale for both sides: the smallest of the device pixel ratio, a cap and the scale that
// meets the pixel budget. A 1280 × 820 desktop view at ratio 2 and default quality gets
// sqrt(2500000 / 1049600) ≈ 1.543, giving 1975 × 1265. The budget divides by w * h, so both must
// be above 0; resize sees to that by passing at least 1.
BufferSize canvasBufferSize(double w, double h, double pixelRatio, bool mobile, std::string_view quality) {
  double budget = mobile ? (quality == "smooth" ? 900000 : 1500000)
                         : (quality == "clear" ? 4000000 : quality == "smooth" ? 1500000 : 2500000);
  // A ratio that is NaN, infinite, zero or negative counts as 1, so it can't spoil the minimum
  // below or the casts to int.
  double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
  // The floor of 0.1 guards the pixel ratio alone; on a huge canvas the budget term may still
  // bring the factor lower.
  double factor = std::min({std::max(0.1, ratio), mobile ? 1.5 : 2.0, std::sqrt(budget / (w * h))});
  // Rounding down keeps the product within the budget, and the lower bound of 1 keeps a tiny view
  // from getting a buffer with no pixels.
  return {std::max(1, static_cast<int>(std::floor(w * factor))),
          std::max(1, static_cast<int>(std::floor(h * factor)))};
}

// The order of the cases matters: "smooth" wins over mobile, and mobile wins over "clear", so a
// phone set to "clear" gets 0.75. A 1280 × 820 desktop view at default quality gives 832 × 533,
// later stretched over the full canvas.
BufferSize darknessBufferSize(double w, double h, bool mobile, std::string_view quality) {
  double factor = quality == "smooth" ? 0.5 : mobile ? 0.75 : quality == "clear" ? 1 : 0.65;
  return {std::max(1, static_cast<int>(std::lround(w * factor))), std::max(1, static_cast<int>(std::lround(h * factor)))};
}

// Cuts the view into horizontal bands and returns the parts of each that no circle covers, judging
// a circle by its width at the band's middle. With w = 100, h = 10, band = 10 and a circle of
// radius 20 at (50, 5), the lit span is 30 to 70 and the result is x 0 to 30 and 70 to 100. The
// rectangles do not overlap. band must be above 0, or y would never advance.
std::vector<Rect> unlitRectangles(double w, double h, const std::vector<Circle>& circles, double band) {
  std::vector<Rect> out;
  if (circles.empty()) {
    out.push_back({0, 0, w, h});
    return out;
  }
  std::vector<std::pair<double, double>> lit;
  for (double y = 0; y < h; y += band) {
    // The last band may be thinner than the others; its middle is taken from its real height so
    // nothing reaches past h.
    double bh = std::min(band, h - y), mid = y + bh / 2;
    lit.clear();
    for (const Circle& c : circles) {
      double d = std::abs(mid - c.y);
      if (d >= c.r) continue;
      // Half the chord the circle cuts at this height, by Pythagoras; the check above keeps the
      // root's argument positive.
      double u = std::sqrt(c.r * c.r - d * d);
      double a = std::max(0.0, c.x - u), b = std::min(w, c.x + u);
      if (b > a) lit.emplace_back(a, b);
    }
    // Sorted by left edge, the lit spans can be swept once from left to right, each gap before the
    // next span being dark.
    std::sort(lit.begin(), lit.end());
    double cursor = 0;
    for (const auto& [a, b] : lit) {
      if (a > cursor) out.push_back({cursor, y, a - cursor, bh});
      // The maximum matters for a span lying inside an earlier one: after 10 to 90, a span 20 to
      // 30 must not pull the cursor back to 30 and darken lit ground.
      cursor = std::max(cursor, b);
    }
    if (cursor < w) out.push_back({cursor, y, w - cursor, bh});
  }
  return out;
}

// Gives the opacity of the night layer, 0 for full daylight, from the place in a 300-unit day.
// phase decides night and dusk first; the remaining hours fade by time alone, so 10 units into the
// day gives 0.225 and 180 gives 0.06.
double darkness(const GameState& state) {
  double h = std::fmod(state.time, 300);
  std::string_view ph = phase(state);
  if (ph == "night") return 0.88;
  // Counts from 190 over 40 units, from 0.14 up to 0.71: at 210 it is 0.14 + 0.5 × 0.57 = 0.425.
  if (ph == "dusk") return 0.14 + (h - 190) / 40 * 0.57;
  if (h < 20) return 0.45 * (1 - h / 20);
  if (h > 170) return (h - 170) / 20 * 0.12;
  return 0;
}

namespace {

// Passed to createSurface for pieces of terrain; the other surfaces made here go without such a
// text.
constexpr std::string_view kTerrainFail = "设备无法创建地形画布";

// The lights the player carries: the tier-8 glow and a burning torch.
void addPlayerLights(const GameState& state, std::vector<Circle>& out) {
  if (state.level >= 8) out.push_back({state.player.x, state.player.y, 185});
  // A torch switched on without fuel gives no light. Both lights may be added at once on the same
  // spot; the larger then covers the smaller.
  if (state.torchOn && state.torchFuel > 0) out.push_back({state.player.x, state.player.y, 145});
}

void addLight(const GameState& state, const Building& b, std::vector<Circle>& out) {
  // Buildings whose radius is not above 0 add nothing, so the list holds no circles without area.
  if (const double r = lightRadius(state, b); r > 0) out.push_back({b.x, b.y, r});
}

}  // namespace

// Goes through the whole building list whatever the view, and needs no frame to have been drawn.
// Positions and radii are in world units, buildings first, then the player's own lights.
std::vector<Circle> lightSources(const GameState& state) {
  std::vector<Circle> out;
  for (const Building& b : state.buildings) addLight(state, b, out);
  addPlayerLights(state, out);
  return out;
}

// ---------------------------------------------------------------------------

// What lightSources gives, less the lights too far away to reach the view.
std::vector<Circle> WorldRenderer::lightsNear(const GameState& state) {
  // A light whose centre lies further out than the largest radius cannot reach the view, so the
  // query box grows by that much plus one. It uses left_ and top_, so render has to set them and
  // update the index before this runs. near_ is scratch space shared with drawLightRings.
  const double reach = largestLight() + 1;
  index_.buildingsIn(state, {left_ - reach, top_ - reach, left_ + w_ / zoom + reach, top_ + h_ / zoom + reach}, near_);
  std::vector<Circle> out;
  for (int i : near_) addLight(state, state.buildings[static_cast<std::size_t>(i)], out);
  addPlayerLights(state, out);
  return out;
}

// The per-sprite vectors are indexed by a sprite's place in kSprites and keep that length. The
// raster cache starts with the desktop budget because the device hints are read only in the body,
// and resize comes last because it needs mobile_.
WorldRenderer::WorldRenderer(Surface& surface)
    : surface_(surface),
      sprites_(SpriteCache::kDesktopBudget, [this] { return newHandle(); }),
      loaded_(kSprites.size(), false),
      wanted_(kSprites.size(), false),
      asked_(kSprites.size(), false),
      spriteNeeded_(kSprites.size(), 0) {
  DeviceHints d = surface_.hints();
  // A coarse pointer is enough for mobile; so is a window whose shorter side is under 600, even
  // with a mouse.
  mobile_ = d.coarsePointer || std::min(d.windowWidth, d.windowHeight) < 600;
  // Terrain pixels per world unit. A phone that reports 4 GB or less gets 0.35, making the picture
  // 1260 × 980; other phones get 0.5 and 1800 × 1400. A memory of 0 means unknown and falls to
  // 0.5.
  terrainScale_ = !mobile_ ? 1 : (d.deviceMemory > 0 && d.deviceMemory <= 4 ? 0.35 : 0.5);
  // Replacing the cache loses nothing here, since no raster has been made yet.
  sprites_ = SpriteCache(mobile_ ? SpriteCache::kMobileBudget : SpriteCache::kDesktopBudget,
                         [this] { return newHandle(); });
  reducedMotion = d.reducedMotion;
  // The home terrain is drawn by the second picture (see render).
  terrainId_ = "home";
  terrainPending_ = true;
  // Pictures are asked for by the first frame that wants one, not all at
  // start: in WebKit each held picture is a whole document, and loading all
  // of them at once left the window's heap that much larger for good.
  resize();
}

void WorldRenderer::resize() {
  // NaN, infinite and sub-pixel sizes become 1, because w_ and h_ are divisors in every transform
  // and in the buffer budget.
  auto size = [](double v) { return std::isfinite(v) && v >= 1 ? v : 1.0; };
  w_ = size(surface_.width());
  h_ = size(surface_.height());
  BufferSize b = canvasBufferSize(w_, h_, surface_.pixelRatio(), mobile_, quality);
  // Setting the size of a browser canvas wipes it, so an unchanged size is not sent again. The
  // redraw is asked for either way, as the zoom or the layout may have changed.
  if (b != buffer_ || b == BufferSize{}) surface_.setBufferSize(b.width, b.height);
  buffer_ = b;
  // Narrow views are zoomed out to show more ground: 390 pixels at 0.82 cover about 476 world
  // units.
  zoom = w_ < 650 ? 0.82 : 1;
  needsRender = true;
}

// Sends what was recorded and restarts the list before handling failures. That order matters:
// surfacesFailed may record releases, and these must land in the new list rather than be wiped
// with the old one. Time spent presenting adds up in presentTime_ until render sets it back to 0.
void WorldRenderer::flush() {
  double started = clock ? clock() : 0;
  std::vector<int> failed = surface_.present(list_);
  if (clock) presentTime_ += clock() - started;
  list_.begin();
  if (!failed.empty()) surfacesFailed(failed);
}

bool WorldRenderer::loaded(std::string_view sprite) const {
  int i = spriteIndex(sprite);
  // A name that is not in the sprite list gives a negative index and counts as not loaded.
  return i >= 0 && loaded_[i];
}

void WorldRenderer::spriteLoaded(int sprite) {
  // A bad index or a second report of the same picture is ignored, so a repeat does not refresh
  // its time of last use.
  if (sprite < 0 || static_cast<std::size_t>(sprite) >= loaded_.size() || loaded_[sprite]) return;
  loaded_[sprite] = true;
  // The new picture counts as used now. With its old stamp the next frame's releaseIdleSprites
  // could let it go before it was drawn.
  spriteNeeded_[sprite] = drawn_;
  // A picture a drawn frame had to leave out is worth one more frame behind
  // an open panel.
  if (wanted_[sprite]) needsRender = true;
}

void WorldRenderer::askAgain(int sprite) {
  // asked_ keeps one request per picture, however many frames want it meanwhile; it is cleared
  // when releaseIdleSprites unloads the picture.
  if (asked_[sprite] || !kSprites[sprite].preloaded) return;
  asked_[sprite] = true;
  surface_.loadSprite(sprite);
}

// Called before a frame adds anything to the list, so no command of it can
// still want a picture let go here.
void WorldRenderer::releaseIdleSprites(double dt) {
  // drawn_ is a clock of drawn time, moved by the frames' own dt. Pictures therefore do not age
  // while no frame is drawn or while dt is 0.
  if (dt > 0) drawn_ += dt;
  for (std::size_t i = 0; i < loaded_.size(); ++i) {
    if (!loaded_[i] || drawn_ - spriteNeeded_[i] <= kSpriteKeep) continue;
    loaded_[i] = false;
    // Clearing the request mark along with the loaded mark lets askAgain fetch the picture when a
    // frame wants it again.
    asked_[i] = false;
    surface_.unloadSprite(static_cast<int>(i));
  }
}

// Finds something to draw a sprite with and returns its handle, or 0 when the caller must draw the
// picture itself. A loaded picture gets a raster of the exact size and is marked as used. Without
// the picture, a raster kept at this size is best; failing that the picture is asked for and a
// raster of another size stands in, scaled by the draw call.
int WorldRenderer::raster(int sprite, std::string_view name, int w, int h) {
  if (loaded_[sprite]) {
    spriteNeeded_[sprite] = drawn_;
    return sprites_.get(list_, sprite, name, w, h);
  }
  if (int handle = sprites_.find(name, w, h)) return handle;
  askAgain(sprite);
  return sprites_.any(sprite);
}

// Works out what each failed handle was for and drops it, so the next frame takes the fallback
// instead of drawing from a surface that does not exist. flush calls it with the list already
// restarted.
void WorldRenderer::surfacesFailed(const std::vector<int>& handles) {
  for (int h : handles) {
    // 0 is the main canvas or no surface at all. It must be skipped first, since it would match
    // mapTerrain_ or darkCanvas_ while those are unset.
    if (h == 0) continue;
    if (h == mapTerrain_) {
      mapTerrain_ = 0;  // the map falls back to the full terrain
    } else if (h == darkCanvas_) {
      list_.releaseSurface(h);
      darkCanvas_ = 0;
      // From here on the night is drawn as plain rectangles by drawNightSimple, until
      // contextRestored allows the buffer another try.
      simpleLighting = true;
    } else {
      sprites_.failed(list_, h);
    }
  }
}

void WorldRenderer::contextLost() { isContextLost = true; }

// A restore that did not succeed leaves the lost flag set, and render and idle go on returning
// early. On success the sprite rasters are dropped to be made again on demand, and resize asks for
// the new frame.
void WorldRenderer::contextRestored(bool ok) {
  if (!ok) return;
  isContextLost = false;
  simpleLighting = false;
  darkKept_ = false;  // drawn again, whatever the buffers kept
  sprites_.clear(list_);
  resize();
}

// Starts the terrain of a realm: lets the old surfaces go, works out the grid and marks every tile
// as missing. No terrain is painted here; readyTerrain draws tiles when a view needs them and idle
// fills the map's picture. The old handles have to be released before assign overwrites them with
// 0.
void WorldRenderer::makeTerrain(std::string_view realm) {
  for (int tile : terrainTiles_)
    if (tile) list_.releaseSurface(tile);
  if (mapTerrain_) list_.releaseSurface(mapTerrain_);
  double ts = terrainScale_;
  terrainWidth_ = static_cast<int>(std::round(3600 * ts));
  terrainHeight_ = static_cast<int>(std::round(2800 * ts));
  terrainId_ = std::string(realm);
  terrainPending_ = false;
  // The map's small picture is put together between frames, a band at a
  // time: the whole terrain at once is 40 MB and a second's work.
  mapTerrain_ = newHandle();
  list_.createSurface(mapTerrain_, kMapWidth, kMapHeight);
  // Restarts the bands, so a picture left half done for the previous realm is not carried on.
  mapBand_ = 0;
  // Division rounded up, so a partly filled last column still gets a tile: with tiles of 512, a
  // width of 1260 would need 3 columns.
  terrainColumns_ = (terrainWidth_ + kTerrainTile - 1) / kTerrainTile;
  terrainRows_ = (terrainHeight_ + kTerrainTile - 1) / kTerrainTile;
  terrainTiles_.assign(static_cast<std::size_t>(terrainColumns_) * terrainRows_, 0);
  terrainNext_ = -1;
}

// Turns a row-by-row index into two rectangles in terrain pixels. x and y are the corner of the
// tile's own square; x0 to x1 and y0 to y1 are what its surface holds, which adds a rim on each
// side and stops at the picture's border. The tile's corner thus lies at (x - x0, y - y0) on its
// surface, which is 0 along the left and top borders.
WorldRenderer::TerrainTile WorldRenderer::terrainTile(std::size_t i) const {
  TerrainTile t;
  t.x = static_cast<int>(i) % terrainColumns_ * kTerrainTile;
  t.y = static_cast<int>(i) / terrainColumns_ * kTerrainTile;
  t.x0 = std::max(0, t.x - kTerrainRim), t.y0 = std::max(0, t.y - kTerrainRim);
  t.x1 = std::min(terrainWidth_, t.x + kTerrainTile + kTerrainRim);
  t.y1 = std::min(terrainHeight_, t.y + kTerrainTile + kTerrainRim);
  return t;
}

// Takes world units and gives inclusive tile columns and rows, widened by a margin in terrain
// pixels. A range wholly outside the picture comes back with its last index below its first, so
// loops over it do not run.
WorldRenderer::TileRange WorldRenderer::terrainTilesOver(double x0, double y0, double x1, double y1,
                                                         int around) const {
  double ts = terrainScale_;
  // floor rather than a plain cast: a position of -1 must give tile -1, not 0, for a range left of
  // the picture to come out empty.
  auto at = [](double px) { return static_cast<int>(std::floor(px / kTerrainTile)); };
  return {std::max(0, at(x0 * ts - around)), std::max(0, at(y0 * ts - around)),
          std::min(terrainColumns_ - 1, at(x1 * ts + around)), std::min(terrainRows_ - 1, at(y1 * ts + around))};
}

// A part of the terrain picture (x0..x1, y0..y1, its pixels) on a surface of
// its own, drawn from the terrain's calls that can touch it under the whole
// picture's transform moved by whole pixels: the very calls the whole
// picture makes there.
int WorldRenderer::drawTerrainPiece(int x0, int y0, int x1, int y1) {
  int handle = newHandle();
  list_.createSurface(handle, x1 - x0, y1 - y0, kTerrainFail);
  list_.target(handle);
  double ts = terrainScale_;
  list_.setTransform(ts, 0, 0, ts, -x0, -y0);
  // The area goes back to world units, which is what the terrain's calls are written in, while the
  // surface and the offset are in terrain pixels.
  TerrainArea area{x0 / ts, y0 / ts, x1 / ts, y1 / ts};
  drawTerrain(list_, terrainId_, &area);
  // The target is the main canvas afterwards, whatever it was before. A caller painting on another
  // surface has to get its pieces first and set its own target after, as drawMapBand and drawMap
  // do.
  list_.target(0);
  return handle;
}

void WorldRenderer::drawTerrainTile(std::size_t i) {
  TerrainTile t = terrainTile(i);
  terrainTiles_[i] = drawTerrainPiece(t.x0, t.y0, t.x1, t.y1);
}

// Makes sure the view can be drawn in full and queues one more tile for idle. It records drawing
// on other surfaces, so render calls it before setting up the main canvas.
void WorldRenderer::readyTerrain(double x0, double y0, double x1, double y1, int ahead) {
  // Missing tiles in the view are drawn at once, however many there are, because drawTerrainPart
  // would leave a gap for each.
  TileRange view = terrainTilesOver(x0, y0, x1, y1, 0);
  for (int r = view.r0; r <= view.r1; ++r)
    for (int c = view.c0; c <= view.c1; ++c)
      if (std::size_t i = static_cast<std::size_t>(r * terrainColumns_ + c); !terrainTiles_[i]) drawTerrainTile(i);
  // Between frames, the missing tile nearest the view: whichever way the
  // camera goes, it comes into view first.
  terrainNext_ = -1;
  const double ts = terrainScale_;
  double nearest = 0;
  TileRange near = terrainTilesOver(x0, y0, x1, y1, ahead);
  for (int r = near.r0; r <= near.r1; ++r)
    for (int c = near.c0; c <= near.c1; ++c) {
      int i = r * terrainColumns_ + c;
      if (terrainTiles_[static_cast<std::size_t>(i)]) continue;
      TerrainTile t = terrainTile(static_cast<std::size_t>(i));
      // How far the tile lies outside the view on this axis, in terrain pixels, and 0 where it
      // overlaps. A tile starting 100 to the right of the view and 30 below it has dx = 100 and dy
      // = 30, and the larger, 100, is its distance.
      double dx = std::max({0.0, t.x - x1 * ts, x0 * ts - (t.x + kTerrainTile)});
      double dy = std::max({0.0, t.y - y1 * ts, y0 * ts - (t.y + kTerrainTile)});
      if (double d = std::max(dx, dy); terrainNext_ < 0 || d < nearest) terrainNext_ = i, nearest = d;
    }
}

// The island's outline in its realm's colours, over x0..x1, y0..y1: what
// stands in for the terrain until it is drawn.
void WorldRenderer::drawOutline(std::string_view realm, double x0, double y0, double x1, double y1) {
  const TerrainPalette& p = terrainPalette(realm);
  list_.fillStyle(p.sea);
  // An empty range skips the sea, but the land is still filled along the whole shore path. Both
  // use the transform the caller has set.
  if (x1 > x0 && y1 > y0) list_.fillRect(x0, y0, x1 - x0, y1 - y0);
  list_.beginPath();
  shorePath(list_);
  list_.fillStyle(p.land);
  list_.fill();
}

// A band of the map's picture: the terrain's calls over it at full size,
// shrunk into the map. Each band holds a rim of its neighbours, so the
// shrinking reads the same pixels at the seams as from the whole picture.
void WorldRenderer::drawMapBand() {
  const int band = mapBand_;
  // The count moves on before the check below, so that if the map's surface has failed, the bands
  // still run out to -1 and idle comes to rest.
  mapBand_ = band + 1 < kMapBands ? band + 1 : -1;
  if (!mapTerrain_) return;
  const double rows = static_cast<double>(terrainHeight_) / kMapHeight;  // terrain rows per map row
  // Both borders use the same integer division, so one band ends exactly where the next starts,
  // even when the height does not divide evenly: 100 rows in 3 bands give 0, 33, 66 and 100.
  const int m0 = band * kMapHeight / kMapBands, m1 = (band + 1) * kMapHeight / kMapBands;
  const double y0 = m0 * rows, y1 = m1 * rows;
  const int top = std::max(0, static_cast<int>(std::floor(y0)) - kTerrainRim);
  const int bottom = std::min(terrainHeight_, static_cast<int>(std::ceil(y1)) + kTerrainRim);
  int piece = drawTerrainPiece(0, top, terrainWidth_, bottom);
  list_.target(mapTerrain_);
  list_.setTransform(1, 0, 0, 1, 0, 0);
  // The source starts y0 - top rows down, past the rim. The rim is there for the filter to read
  // and is not itself copied as part of the band.
  list_.drawSurfacePart(piece, 0, y0 - top, terrainWidth_, y1 - y0, 0, m0, kMapWidth, m1 - m0);
  // Has to stand between the copy and the release of the piece, or the browser might go on holding
  // the large picture.
  settle();
  list_.releaseSurface(piece);
  list_.target(0);
}

// Does at most one piece of work per call and sends it at once, to keep the gap between frames
// short. The queued tile is cleared after drawing, so if no frame comes in between, the next call
// goes on with the map. With nothing to do it returns without a flush.
void WorldRenderer::idle() {
  if (isContextLost) return;
  // A tile near the view first: the camera may reach it soon. The map waits.
  if (terrainNext_ >= 0) {
    if (!terrainTiles_[terrainNext_]) drawTerrainTile(terrainNext_);
    terrainNext_ = -1;  // the next frame picks another
  } else if (mapBand_ >= 0) {
    drawMapBand();
    // The maps drawn meanwhile are drawn again by the next frame.
    if (mapBand_ < 0 && !mapsWithoutTerrain_.empty()) needsRender = true;
  } else {
    return;
  }
  flush();
}

// Releases the tiles outside the view widened by a margin. That margin must be no smaller than the
// one readyTerrain looks ahead by, or tiles drawn between frames would be dropped by the next
// frame and drawn again.
void WorldRenderer::dropTerrainBeyond(double x0, double y0, double x1, double y1, int around) {
  TileRange keep = terrainTilesOver(x0, y0, x1, y1, around);
  for (std::size_t i = 0; i < terrainTiles_.size(); ++i) {
    int c = static_cast<int>(i) % terrainColumns_, r = static_cast<int>(i) / terrainColumns_;
    if (!terrainTiles_[i] || (c >= keep.c0 && c <= keep.c1 && r >= keep.r0 && r <= keep.r1)) continue;
    list_.releaseSurface(terrainTiles_[i]);
    terrainTiles_[i] = 0;
    if (static_cast<int>(i) == terrainNext_) terrainNext_ = -1;
  }
}

// A browser may hold a copy's source until the next call on the copy draws
// it; one that changes nothing lets the whole terrain picture go at once.
void WorldRenderer::settle() {
  list_.save();
  list_.restore();
}

// The terrain over x0..x1, y0..y1 (world units), under the current transform.
// Neighbouring parts overlap by a pixel of the rim, so a scaled copy shows
// no seam; a copy one to one lays down the very pixels of the whole picture.
void WorldRenderer::drawTerrainPart(double x0, double y0, double x1, double y1) {
  double ts = terrainScale_;
  double px0 = x0 * ts, py0 = y0 * ts, px1 = std::min<double>(terrainWidth_, x1 * ts);
  double py1 = std::min<double>(terrainHeight_, y1 * ts);
  for (std::size_t i = 0; i < terrainTiles_.size(); ++i) {
    // A missing tile is passed over in silence, so readyTerrain must have covered this range
    // first.
    if (!terrainTiles_[i]) continue;
    TerrainTile t = terrainTile(i);
    // The copy is limited to the tile's own square without its rim, cut to the asked range; tiles
    // outside the range are skipped just below.
    double a = std::max<double>(px0, t.x), b = std::max<double>(py0, t.y);
    double c = std::min<double>(px1, t.x + kTerrainTile), d = std::min<double>(py1, t.y + kTerrainTile);
    if (c <= a || d <= b) continue;
    // The extra pixel is taken from the rim, and only at a border with a neighbour, not where the
    // asked range itself begins. For a range from 300 and a tile at 512, the copy starts at 511.
    // This needs a rim of at least one pixel.
    if (a > px0 && a == t.x) a -= 1;
    if (b > py0 && b == t.y) b -= 1;
    // The source is measured from the surface's own corner, rim included; the destination is
    // divided by the scale to get back to world units.
    list_.drawSurfacePart(terrainTiles_[i], a - t.x0, b - t.y0, c - a, d - b, a / ts, b / ts, (c - a) / ts,
                          (d - b) / ts);
  }
}

// The inverse of toScreen, in displayed pixels rather than buffer pixels. With a 1280-wide view,
// zoom 1 and the camera at x = 500, screen x 740 gives 600. What is drawn may differ by up to half
// a buffer pixel per axis, because enterWorld rounds its offsets.
Point WorldRenderer::toWorld(double sx, double sy) const {
  return {(sx - w_ / 2) / zoom + camera.x, (sy - h_ / 2) / zoom + camera.y};
}

Point WorldRenderer::toScreen(double x, double y) const {
  return {(x - camera.x) * zoom + w_ / 2, (y - camera.y) * zoom + h_ / 2};
}

// Units become displayed pixels, w_ by h_, whatever the buffer's size. Clearing plainWorld_
// matters as much as the transform: sprite would otherwise go on placing pictures by the world's
// offsets.
void WorldRenderer::enterScreen() {
  plainWorld_ = false;
  list_.setTransform(buffer_.width / w_, 0, 0, buffer_.height / h_, 0, 0);
}

void WorldRenderer::enterWorld(double left, double top) {
  double bx = buffer_.width / w_ * zoom, by = buffer_.height / h_ * zoom;
  // Whole-pixel offsets keep copies of rasters and terrain unfiltered.
  double e = std::round(-left * bx), f = std::round(-top * by);
  // world_ keeps the matrix in canvas order; the two skew entries are not stored because this
  // transform has no rotation. sprite and blit compute buffer positions from it, and blit sets it
  // again when done.
  world_[0] = bx, world_[3] = by, world_[4] = e, world_[5] = f;
  plainWorld_ = true;
  list_.setTransform(bx, 0, 0, by, e, f);
}

// A picture wholly off the canvas paints nothing; the page need not hear of it.
bool WorldRenderer::offCanvas(double dx, double dy, int w, int h) const {
  return dx + w < 0 || dy + h < 0 || dx > buffer_.width || dy > buffer_.height;
}

// Places a picture at buffer pixels under the identity transform, then puts the world transform
// back. It may be used only while that transform is current: after enterScreen or inside a
// rotation it would leave the wrong one behind. A handle of 0 draws the sprite's picture directly.
void WorldRenderer::blit(int handle, int sprite, double dx, double dy, int w, int h) {
  if (offCanvas(dx, dy, w, h)) return;
  list_.setTransform(1, 0, 0, 1, 0, 0);
  if (handle) list_.drawRaster(handle, sprite, dx, dy, w, h);
  else list_.drawSprite(sprite, dx, dy, w, h);
  list_.setTransform(world_[0], 0, 0, world_[3], world_[4], world_[5]);
}

// Returns the campfire glow for a radius in buffer pixels, drawn once and kept. The flicker in
// drawGroundMarks runs through a small set of whole radii, 115 to 125 at scale 1, so the same
// surfaces serve again and again.
int WorldRenderer::glowRaster(int r) {
  // Changes of zoom or buffer bring new radii, so the store is emptied once it has passed 48; the
  // radii still in use are made again.
  if (glows_.size() > 48) {
    for (const auto& [radius, handle] : glows_) list_.releaseSurface(handle);
    glows_.clear();
  }
  // The entry is added before its surface exists: fresh tells a new radius from a known one with a
  // single lookup.
  auto [it, fresh] = glows_.try_emplace(r, 0);
  if (!fresh) return it->second;
  it->second = newHandle();
  double s = world_[0];
  list_.createSurface(it->second, 2 * r, 2 * r);
  list_.target(it->second);
  list_.radialFill(r, r, 4 * s, r, r, r, {{0, "#ffbe594a"}, {0.4, "#f2b44925"}, {1, "#ffb54a00"}});
  list_.fillRect(0, 0, 2 * r, 2 * r);
  list_.target(0);
  return it->second;
}

// The same scheme for the holes in the darkness, with radii in the darkness buffer's own pixels.
// drawNight empties the store when that buffer changes size, because the inner radius depends on
// it.
int WorldRenderer::holeRaster(int r) {
  if (holes_.size() > 48) {
    for (const auto& [radius, handle] : holes_) list_.releaseSurface(handle);
    holes_.clear();
  }
  auto [it, fresh] = holes_.try_emplace(r, 0);
  if (!fresh) return it->second;
  it->second = newHandle();
  double inner = 10 * darkSize_.width / w_;
  list_.createSurface(it->second, 2 * r, 2 * r);
  list_.target(it->second);
  // These colours are used for their alpha alone, as drawNight lays them down with
  // destination-out. The middle wipes the darkness out wholly, at 0.78 of the radius 14/15 of it
  // still goes, and at the edge nothing does.
  list_.radialFill(r, r, inner, r, r, r, {{0, "#000"}, {0.78, "#000e"}, {1, "#0000"}});
  list_.fillRect(0, 0, 2 * r, 2 * r);
  // Goes back to the darkness buffer, not the main canvas: drawNight asks for holes while it is
  // painting there, and its next call has to land on that buffer.
  list_.target(darkCanvas_);
  return it->second;
}

int WorldRenderer::vignetteRaster() {
  // Covers the whole buffer, so it is kept until the buffer's size changes; then the old one is
  // released first.
  if (vignette_ && vignetteSize_ == buffer_) return vignette_;
  if (vignette_) list_.releaseSurface(vignette_);
  vignette_ = newHandle();
  vignetteSize_ = buffer_;
  list_.createSurface(vignette_, buffer_.width, buffer_.height);
  list_.target(vignette_);
  list_.setTransform(buffer_.width / w_, 0, 0, buffer_.height / h_, 0, 0);
  // Clear up to a quarter of the shorter side, then darker towards 0.65 of the longer one. At 1280
  // × 820 that is from 205 to 832, and since a corner is about 760 away, the full strength is not
  // quite reached.
  list_.radialFill(w_ / 2, h_ / 2, 0.25 * std::min(w_, h_), w_ / 2, h_ / 2, 0.65 * std::max(w_, h_),
                   {{0, "#1a211600"}, {1, "#24271b3b"}});
  list_.fillRect(0, 0, w_, h_);
  list_.target(0);
  return vignette_;
}

// Wide enough for what stands outside the view and reaches into it: a tall
// tree below the bottom edge, a label or a shadow beside it.
Box WorldRenderer::viewBox() const {
  // Positions are those of a figure's foot and pictures stand upward from it, so the margin below
  // the view is the largest and the one above it the smallest. Needs left_ and top_ of the current
  // frame.
  return {left_ - 140, top_ - 60, left_ + w_ / zoom + 140, top_ + h_ / zoom + 190};
}

bool WorldRenderer::visible(double x, double y) const { return viewBox().holds(x, y); }

double WorldRenderer::measure(std::string_view font, std::string_view s) {
  // The line break keeps font and text apart in the key, so two different pairs do not run
  // together into the same one.
  std::string key = std::string(font) + '\n' + std::string(s);
  auto it = textWidths_.find(key);
  if (it != textWidths_.end()) return it->second;
  // Texts with changing numbers would let the store grow without end, so it is emptied when it
  // passes 512 entries.
  if (textWidths_.size() > 512) textWidths_.clear();
  double width = surface_.measureText(font, s);
  textWidths_.emplace(std::move(key), width);
  return width;
}

// --- drawing helpers -------------------------------------------------------

void WorldRenderer::sprite(std::string_view name, double x, double y, double size, double alpha) {
  int i = spriteIndex(name);
  // Marked even if an older raster can still be drawn, so that spriteLoaded knows a frame went
  // without the real picture.
  if (i >= 0 && !loaded_[i]) wanted_[i] = true;
  // Written as a negation so that a NaN size is turned away along with zero and negative ones.
  if (i < 0 || !(size > 0)) return;
  // Neither the picture nor a raster of it in any size: ask for it and leave it out of this frame.
  if (!loaded_[i] && !sprites_.any(i)) {
    askAgain(i);
    return;
  }
  // Saves and restores the state only for a faded sprite; the usual opaque one adds no such
  // commands.
  auto faded = [&](auto draw) {
    if (alpha != 1) {
      list_.save();
      list_.globalAlpha(alpha);
    }
    draw();
    if (alpha != 1) list_.restore();
  };
  if (plainWorld_) {
    // Straight onto whole device pixels at the raster's own size. Widths go
    // in steps of 4 px (a tree's size varies with its position), so a walk
    // through a forest reuses a handful of rasters instead of making one per
    // tree; the anchor stays where it is.
    int w = std::max(4, static_cast<int>(std::lround(size * world_[0] / 4)) * 4);
    // The height follows from the stepped width, so the shape is kept. A size of 92 at scale 1.5
    // is 138 pixels, which steps to 140; that is 93.3 world units and a height of 175.
    double drawn = w / world_[0];
    int h = std::max(1, static_cast<int>(std::lround(1.25 * drawn * world_[3])));
    double dx = std::round(x * world_[0] + world_[4]) - w / 2;
    // An eighth of the drawn width lies below the anchor, so y marks the foot and not the
    // picture's lower edge. Rounding before taking off the whole-number height keeps the picture
    // on whole pixels.
    double dy = std::round((y + 0.125 * drawn) * world_[3] + world_[5]) - h;
    if (offCanvas(dx, dy, w, h)) return;  // no raster made either
    faded([&] { blit(raster(i, name, w, h), i, dx, dy, w, h); });
  } else {
    // Under another transform (a falling tree, a drill view): scaled.
    int w = std::max(1, static_cast<int>(std::lround(size * scale_)));
    // The raster is made at the size it will have on the target by scale_, then drawn in the
    // caller's units. The caller must have scale_ right for its target, as drillField does. The
    // offset of 1.125 sizes puts the foot in the same place as above.
    int h = std::max(1, static_cast<int>(std::lround(1.25 * size * scale_)));
    faded([&] {
      int made = raster(i, name, w, h);
      if (made) list_.drawRaster(made, i, x - size / 2, y - 1.125 * size, size, 1.25 * size);
      else list_.drawSprite(i, x - size / 2, y - 1.125 * size, size, 1.25 * size);
    });
  }
}

// The outline goes first and the fill over it, so the inner half of the stroke does not eat into
// the letters. Alignment is taken from the current state, which render sets to centred; a caller
// that changes it has to set it back.
void WorldRenderer::text(std::string_view s, double x, double y, std::string_view font, std::string_view fill,
                         std::string_view outline, double outlineWidth) {
  list_.font(font);
  if (!outline.empty()) {
    list_.strokeStyle(outline);
    list_.lineWidth(outlineWidth);
    list_.strokeText(s, x, y);
  }
  list_.fillStyle(fill);
  list_.fillText(s, x, y);
}

// The hover follows the world, not only the pointer: a node used up, a
// building taken down or a shadow gone is no longer under it.
void WorldRenderer::dropStaleHover(const GameState& state) {
  if (!hover) return;
  bool still = false;
  switch (hover->kind) {
    case Hit::Kind::node:
      // A pond stays under the pointer while it is exhausted, in step with hit, which also offers
      // ponds that are not available.
      if (const MapNode* n = findNode(state, hover->id)) still = n->available || n->type == "pond";
      break;
    case Hit::Kind::building:
      still = std::any_of(state.buildings.begin(), state.buildings.end(),
                          [&](const Building& b) { return b.id == hover->id; });
      break;
    case Hit::Kind::enemy:
      still = hover->creature.empty() ? std::any_of(state.enemies.begin(), state.enemies.end(),
                                                    [&](const Enemy& e) { return e.id == hover->id; })
                                      : true;  // creatures: their module's hit test decides on the next move
      break;
  }
  if (!still) hover.reset();
}

// Within a layer the order of modules, then of their drawers, is the order of painting, so later
// ones lie on top.
void WorldRenderer::drawLayer(const GameState& state, Layer layer) {
  for (const Module* m : modules())
    for (const Drawer& d : m->drawers)
      if (d.layer == layer && d.draw) d.draw(*this, state);
}

// Replaces the current path and paints nothing; the caller fills or strokes it, or both, with the
// same path.
void WorldRenderer::ellipse(double x, double y, double rx, double ry) {
  list_.beginPath();
  list_.ellipse(x, y, rx, ry, 0, 0, kTau);
}

// --- one frame -------------------------------------------------------------

void WorldRenderer::render(const GameState& state, double dt) {
  // Reset even when the lost context ends the frame at once, so an old time is not reported for a
  // frame that drew nothing.
  presentTime_ = 0;
  if (isContextLost) return;
  releaseIdleSprites(dt);
  // Read and cleared in one step. It is true for one frame only, even if that frame shows a
  // village.
  const bool first = std::exchange(firstPicture_, false);
  dropStaleHover(state);
  const Player& pl = state.player;
  list_.target(0);
  scale_ = buffer_.width / w_ * zoom;

  // Village interior instead of the world.
  if (inVillage(state)) {
    // Remembered so that the first frame outside can put the camera straight on the player instead
    // of letting it glide over from where it stood.
    wasInside_ = true;
    enterScreen();
    list_.clearRect(0, 0, w_, h_);
    drawLayer(state, Layer::interior);
    flush();
    return;
  }
  if (wasInside_) {
    wasInside_ = false;
    camera = {pl.x, pl.y};
    resize();
    // resize may have changed both the buffer and the zoom, so the scale worked out above is
    // stale.
    scale_ = buffer_.width / w_ * zoom;
  }

  std::string realm = currentRealm(state);
  if (realm != terrainId_) {
    // The terrain is slow to draw: the very first picture (behind the
    // welcome card) goes with the island's outline only, so the card shows
    // sooner, and the next frame draws the terrain.
    if (first) {
      terrainId_ = realm;
      terrainPending_ = true;
    } else {
      makeTerrain(realm);
    }
    // The old camera position means nothing in another realm, so it jumps to the player, and a
    // hover from the old realm is dropped.
    camera = {pl.x, pl.y};
    hover.reset();
  } else if (terrainPending_ && !first) {
    makeTerrain(realm);
  }
  if (!photo) {
    // Closes a share of the remaining distance per frame: at dt = 1/60 that is 0.15 of it. The cap
    // at 1 makes a frame longer than 1/9 land on the goal instead of shooting past it. In photo
    // mode the camera is left where it is.
    double k = std::min(1.0, dt * 9);
    camera.x += (pl.x + lookAhead.x - camera.x) * k;
    camera.y += (pl.y + lookAhead.y - camera.y) * k;
  }

  // The world position of the canvas's upper left corner. viewBox, the lights and both transforms
  // read left_ and top_, so they are set before anything is culled or drawn.
  left_ = camera.x - w_ / 2 / zoom;
  top_ = camera.y - h_ / 2 / zoom;
  double right = left_ + w_ / zoom, bottom = top_ + h_ / zoom;
  if (!terrainPending_) {
    // The tiles in view now, those near it between frames, none far from it.
    readyTerrain(left_, top_, right, bottom, kTerrainAhead);
    dropTerrainBeyond(left_, top_, right, bottom, kTerrainKeep);
  }
  // The index must match this state before it is asked. The two lists hold positions in
  // state.nodes and state.buildings and serve the rest of this frame.
  index_.update(state);
  index_.nodesIn(state, viewBox(), viewNodes_);
  index_.buildingsIn(state, viewBox(), viewBuildings_);
  inFrame_ = true;
  enterScreen();
  // The sea beyond the terrain is the cleared background; the terrain is
  // opaque, so a view inside it needs no clearing.
  if (left_ < 0 || top_ < 0 || right > 3600 || bottom > 2800) list_.clearRect(0, 0, w_, h_);
  enterWorld(left_, top_);
  {
    // Only the part of the terrain in view, on whole units: the picture is large.
    double x0 = std::max(0.0, std::floor(left_)), y0 = std::max(0.0, std::floor(top_));
    double x1 = std::min(3600.0, std::ceil(right)), y1 = std::min(2800.0, std::ceil(bottom));
    if (terrainPending_) {
      drawOutline(realm, x0, y0, x1, y1);
    } else if (x1 > x0 && y1 > y0) {
      drawTerrainPart(x0, y0, x1, y1);
    }
  }
  list_.textAlign("center");
  list_.textBaseline("alphabetic");

  // Ground layer.
  drawLayer(state, Layer::ground);
  drawGroundMarks(state);

  // Highland fence.
  if (realm == "home" && state.level < 2 && 2450 < right && 1050 > top_) {
    // Shown while the level is under 2, and skipped when the view lies wholly left of the fence or
    // below it. Saving the state keeps the dash pattern from reaching later strokes.
    list_.save();
    list_.strokeStyle("#e2e4b799");
    list_.lineWidth(4);
    list_.lineDash({12, 8});
    list_.beginPath();
    list_.moveTo(2450, 270);
    list_.lineTo(2450, 1050);
    list_.lineTo(3240, 1050);
    list_.stroke();
    list_.restore();
    list_.fillStyle("#263e3de0");
    list_.fillRect(2490, 970, 218, 40);
    list_.textAlign("left");
    text("星陨高地 · 二级开启", 2508, 995, "14px sans-serif", "#e7e2c3");
    list_.textAlign("center");
  }

  // Walk route.
  if (!state.path.empty()) {
    // The dashes end with the restore, so the ring at the route's end is drawn with a solid line.
    list_.save();
    list_.strokeStyle("#f7df9a60");
    list_.lineWidth(2);
    list_.lineDash({5, 9});
    list_.beginPath();
    list_.moveTo(pl.x, pl.y);
    for (const Point& p : state.path) list_.lineTo(p.x, p.y);
    list_.stroke();
    list_.restore();
    list_.strokeStyle("#f7df9a");
    list_.lineWidth(1);
    ellipse(state.path.back().x, state.path.back().y, 10, 6);
    list_.stroke();
  }

  // Hints are refreshed before the entities are drawn, because drawEntity looks up each node's
  // ring and label there.
  collectEntities(state);
  refreshHints(state);
  for (const Entity& e : entities_) drawEntity(state, e);

  // Over the entities.
  drawBars(state);
  drawLayer(state, Layer::over);
  drawGenericMarks(state);
  drawCampEffects(state);
  if (building || planting) drawLayer(state, Layer::placing);

  // Screen space: darkness, light rings, dusk tint, weather.
  enterScreen();
  double dark = darkness(state);
  if (dark > 0) {
    std::vector<Circle> lights = lightsNear(state);
    // Without a darkness buffer the lights are first turned into screen circles, as
    // drawNightSimple works in displayed pixels; drawNight does its own conversion.
    if (simpleLighting) {
      std::vector<Circle> screen;
      for (const Circle& c : lights) {
        Circle s{(c.x - left_) * zoom, (c.y - top_) * zoom, c.r * zoom};
        if (touchesScreen(s, w_, h_)) screen.push_back(s);
      }
      drawNightSimple(dark, screen);
    } else {
      drawNight(state, dark, lights);
    }
  }
  drawLightRings(state);
  if (phase(state) == "dusk") {
    list_.fillStyle("#d9a3600e");
    list_.fillRect(0, 0, w_, h_);
  }
  drawWeather(state);

  // Floating texts stand at world positions but are drawn after the night layer, so darkness does
  // not dim them.
  enterWorld(left_, top_);
  drawFloatingTexts(state);
  enterScreen();
  if (photo) drawCaption(state);
  if (hover && !building && !planting && !photo) drawTooltip(state);
  inFrame_ = false;
  // Maps drawn before the terrain was there get it now.
  if (mapWhole())
    for (const auto& [id, m] : std::exchange(mapsWithoutTerrain_, {})) drawMap(id, m.width, m.height, state, m.full);
  // One flush carries the whole frame, with any maps redrawn just above. Surfaces that failed are
  // learnt of here and change how the next frame is drawn.
  flush();
}

void WorldRenderer::collectEntities(const GameState& state) {
  // Builds the list that is drawn in order. Figures from modules and shadows are tested against
  // the view here; nodes and buildings come already limited to it, and the player is added without
  // a test. The order of adding decides who is in front when two stand at the same y.
  entities_.clear();
  // The modules' figures: those among the living stand first in the list,
  // creatures after the night shadows.
  std::vector<Entity> figures, creatures;
  for (const Module* m : modules())
    if (m->figures.collect) m->figures.collect(state, figures);
  for (Entity& e : figures) {
    if (!visible(e.x, e.y)) continue;
    if (e.kind == Entity::Kind::creature) creatures.push_back(std::move(e));
    else entities_.push_back(std::move(e));
  }
  for (int i : viewNodes_) {
    const MapNode& n = state.nodes[static_cast<std::size_t>(i)];
    entities_.push_back({Entity::Kind::node, n.type, n.id, n.x, n.y, i});
  }
  for (int i : viewBuildings_) {
    const Building& b = state.buildings[static_cast<std::size_t>(i)];
    // The last value is the position in the state's own list, by which drawEntity finds the
    // building again.
    entities_.push_back({Entity::Kind::building, b.type, b.id, b.x, b.y, i});
  }
  for (std::size_t i = 0; i < state.enemies.size(); ++i) {
    const Enemy& s = state.enemies[i];
    if (visible(s.x, s.y)) entities_.push_back({Entity::Kind::shadow, "shadow", s.id, s.x, s.y, static_cast<int>(i)});
  }
  for (Entity& e : creatures) entities_.push_back(std::move(e));
  entities_.push_back({Entity::Kind::player, "player", "player", state.player.x, state.player.y});
  // Smaller y is further back and drawn first. At the same y a robot goes over anything else; the
  // stable sort leaves other ties in the order they were added.
  std::stable_sort(entities_.begin(), entities_.end(), [](const Entity& a, const Entity& b) {
    if (a.y != b.y) return a.y < b.y;
    return a.kind != Entity::Kind::robot && b.kind == Entity::Kind::robot;
  });
}

void WorldRenderer::refreshHints(const GameState& state) {
  const WildernessState* wild = wilderness(state);
  std::string pinned = wild && wild->pinned ? *wild->pinned : std::string();
  std::string key = currentRealm(state) + ":" + pinned;
  // The search below goes over all nodes for each missing material, so it is repeated only when
  // the realm or pinned recipe changes or the clock has moved by more than 0.5. The absolute value
  // also catches a clock that went back.
  if (key == hintKey_ && hintAt_ && std::abs(state.time - *hintAt_) <= 0.5) return;
  hintKey_ = key;
  hintAt_ = state.time;
  resourceHints_.clear();
  // With no pinned recipe, or one the table does not know, the hints stay cleared.
  const RecipeRow* recipe = pinned.empty() ? nullptr : RECIPES().find(pinned);
  if (!recipe) return;
  std::size_t limit = mobile_ ? 2 : 3;
  for (const Amount& cost : recipe->cost) {
    if (resourceHints_.size() >= limit) break;
    // Materials already at hand in the needed amount get no hint and do not use up the limit.
    if (craftAmount(state, cost.id) >= cost.count) continue;
    const MapNode* best = nullptr;
    double bestD = 0;
    for (const MapNode& n : state.nodes) {
      // A node already chosen for another material is passed over, so each hint points at a
      // different node.
      if (!n.available || resourceHints_.count(n.id)) continue;
      const NodeRow* row = NODES().find(n.type);
      if (!row || row->drop[cost.id] <= 0) continue;
      if (!row->tool.empty()) {
        auto it = state.durability.find(std::string(row->tool));
        // A node that needs a tool is suggested only if the player owns one with wear left;
        // otherwise the hint would lead to something they cannot gather.
        if (amount(state, row->tool) <= 0 || it == nullptr || *it <= 0) continue;
      }
      // Names the 160-unit square the node is in, in the form state.explored uses: a node at (500,
      // 170) is in "3,1". Nodes in unexplored squares are left out, so hints give away nothing
      // unseen.
      std::string cell = std::to_string(static_cast<int>(std::floor(n.x / 160))) + "," +
                         std::to_string(static_cast<int>(std::floor(n.y / 160)));
      if (!contains(state.explored, cell)) continue;
      double d = distance(n.x, n.y, state.player.x, state.player.y);
      // Nearest to the player wins, and at equal distance the one earlier in the list.
      if (!best || d < bestD) best = &n, bestD = d;
    }
    if (best) resourceHints_[best->id] = std::string(cost.id);
  }
}

void WorldRenderer::drawEntity(const GameState& state, const Entity& e) {
  // Highlight ring: the hover, the walk target or a resource hint.
  bool hovered = hover && hover->id == e.id &&
                 ((hover->kind == Hit::Kind::node && e.kind == Entity::Kind::node) ||
                  (hover->kind == Hit::Kind::building && e.kind == Entity::Kind::building) ||
                  (hover->kind == Hit::Kind::enemy &&
                   (e.kind == Entity::Kind::shadow || e.kind == Entity::Kind::creature)));
  bool targeted = state.target && state.target->id == e.id &&
                  (e.kind == Entity::Kind::node || e.kind == Entity::Kind::building);
  // Entities that are not nodes get the end iterator, so an id shared with a hinted node cannot
  // give them a ring.
  auto hint = e.kind == Entity::Kind::node ? resourceHints_.find(e.id) : resourceHints_.end();
  bool hinted = hint != resourceHints_.end();
  if (hovered || targeted || hinted) {
    list_.lineWidth(2);
    // The ring is drawn before the figure and so lies under it. Hint colours win over those of
    // hover and target when several apply.
    ellipse(e.x, e.y + 2, 35, 17);
    list_.fillStyle(hinted ? "#91dacd24" : "#f8e3a222");
    list_.fill();
    list_.strokeStyle(hinted ? "#b8e5d0" : "#f6dc97");
    list_.stroke();
    if (hinted) {
      const ItemRow* item = ITEMS().find(hint->second);
      std::string label = "追踪 · " + std::string(item ? item->name : std::string_view(hint->second));
      text(label, e.x, e.y - (e.type == "tree" ? 150 : 100), "bold 12px sans-serif", "#d3f1df", "#203b32", 4);
    }
  }
  // A module draws its own figures and any node or building it dresses.
  for (const Module* m : modules())
    if (m->figures.draw && m->figures.draw(*this, state, e)) return;

  switch (e.kind) {
    case Entity::Kind::player: drawPlayer(state); return;
    // No module took the entity, so the plain drawing follows. The index is valid because
    // collectEntities filled it from this same state in this frame.
    case Entity::Kind::node: drawNode(state, e, state.nodes[e.index]); return;
    case Entity::Kind::building: drawBuilding(state, e, state.buildings[e.index]); return;
    case Entity::Kind::shadow: sprite("shadow", e.x, e.y, 74); return;
    default: return;
  }
}

void WorldRenderer::drawNode(const GameState& state, const Entity& e, const MapNode& n) {
  const double t = state.time;
  if (n.type == "wormhole") {
    sprite("wormhole", n.x, n.y, 108);
    list_.strokeStyle("#c3e8d380");
    list_.lineWidth(2);
    ellipse(n.x, n.y - 42, 25 + std::sin(t * 2) * 3, 39);
    list_.stroke();
    if (n.destination) text("虫洞 · " + std::string(realmName(*n.destination)), n.x, n.y - 128, "12px sans-serif", "#f0dfb3");
    return;
  }
  if (n.type == "pond") {
    sprite("pond", n.x, n.y, 160);
    list_.strokeStyle("#d6e5c280");
    list_.lineWidth(1.5);
    // The ripple widens from 12 to 37 and starts again. Its height wraps on a different beat, 8 /
    // 3 time units against 25 / 8, so the two do not restart together.
    ellipse(n.x, n.y - 34, 12 + std::fmod(t * 8, 25), 4 + std::fmod(t * 3, 8));
    list_.stroke();
    if (!n.available)
      text("鱼群休息 · " + ceilText(n.respawnAt - t) + "s", n.x, n.y - 100, "11px sans-serif", "#dbe0bf");
    return;
  }
  if (!n.available) {
    // For 0.65 time units after felling, the tree tips over while it fades. The second test on the
    // time drops a felling stamped later than the present clock.
    if (n.type == "tree" && n.felledAt && t - *n.felledAt < 0.65 && t >= *n.felledAt) {
      double p = (t - *n.felledAt) / 0.65;
      list_.save();
      list_.translate(n.x, n.y);
      list_.rotate(1.2 * p);
      // Sprites must be drawn through the list's own transform here. The direct path places them
      // by world_ and would ignore the translation and rotation, putting the tree at the world's
      // origin.
      plainWorld_ = false;
      sprite("tree", 0, 0, 145, 1 - p);
      plainWorld_ = true;
      list_.restore();
    }
    if (n.sapling.value_or(false)) {
      sprite("tree", n.x, n.y, 35, 0.85);
    } else if (n.type == "tree") {
      list_.fillStyle("#674d36");
      list_.fillRect(n.x - 8, n.y - 8, 16, 9);
      list_.fillStyle("#bba175");
      ellipse(n.x, n.y - 8, 8, 4);
      list_.fill();
    } else if (n.type == "bush" || n.type == "grass" || n.type == "flower") {
      sprite(n.type, n.x, n.y, 30, 0.35);
    }
    return;
  }

  // Any other node.
  const Player& pl = state.player;
  const NodeRow* row = NODES().find(n.type);
  double size = row ? row->size : 50;
  // The variation depends on the position alone, so a tree keeps its size from frame to frame,
  // within 10 units either way.
  if (n.type == "tree") size += std::sin(n.x) * 10;  // no two trees alike
  double x = n.x;
  // Shakes the node the player is working on, driven by the action's own progress.
  if (state.action && state.action->id == n.id) x += std::sin(state.action->elapsed * 25) * 3;
  if (n.hitAt && t - *n.hitAt < 0.2 && t >= *n.hitAt) x += std::sin((t - *n.hitAt) * 70) * 4;
  // A tree whose foot is lower on the screen is drawn over the player, so it turns see-through
  // when it would hide them. With the player at y = 500, a tree at y = 600 and 20 to the side is
  // drawn at 0.42.
  bool inFront = n.type == "tree" && n.y > pl.y && n.y < pl.y + 125 && std::abs(n.x - pl.x) < 45;
  sprite(n.type, x, n.y, size, inFront ? 0.42 : 1);
}

void WorldRenderer::drawBuilding(const GameState& state, const Entity& e, const Building& b) {
  const double t = state.time;
  const BuildingRow* row = BUILDINGS().find(b.type);
  // Entries with a count of 0 may remain in the inventory, so being non-empty is not enough; at
  // least one count must be above 0.
  bool holds = b.inventory && std::any_of(b.inventory->begin(), b.inventory->end(),
                                          [](const auto& kv) { return kv.second > 0; });
  if (holds && row && row->yields) text("可领取", b.x, b.y - 135, "12px sans-serif", "#f5d990");
  const double size = row ? row->size : 50;
  // A row may name a sprite of its own; without one, or without a row, the type serves as the
  // name.
  sprite(row && !row->sprite.empty() ? row->sprite : std::string_view(b.type), b.x, b.y, size);

  if (b.type == "campfire") {
    if (b.fuel <= 0) {
      list_.fillStyle("#283b39a0");
      ellipse(b.x, b.y - 26, 21, 20);
      list_.fill();
    } else {
      list_.fillStyle("#ffe8a5");
      for (int k = 0; k < 4; ++k) {
        // Four sparks share a 60-unit rise, started 19 apart. Each climbs 24 per time unit and
        // fades out at the top, so the jump back to the bottom does not show.
        double u = std::fmod(t * 24 + k * 19, 60);
        list_.globalAlpha(1 - u / 60);
        list_.fillRect(b.x + std::sin(u * 0.18 + k) * 11, b.y - 28 - u, 2, 3);
      }
      // The alpha would otherwise stay at the last spark's value for everything drawn next.
      list_.globalAlpha(1);
    }
  } else if (b.type == "robotdock") {
    text("机器人工作站", b.x, b.y - 119, "11px sans-serif", "#f5d990");
  } else if (b.type == "drill" && b.stored > 0) {
    // The stored amount may have a fraction; the cast drops it, so 3.7 shows as 3.
    text("铜矿 " + std::to_string(static_cast<long long>(b.stored)), b.x, b.y - 110, "bold 12px sans-serif",
         "#f5d990");
  } else if (b.type == "farm" && b.readyAt <= t) {
    text("可收获", b.x, b.y - 90, "12px sans-serif", "#f5d990");
  }
  (void)e;
}

void WorldRenderer::drawPlayer(const GameState& state) {
  const Player& p = state.player;
  const double t = state.time;
  // An explicit direction decides first. With any other value face is asked: -1 gives the back
  // view, and everything else the front.
  std::string_view name = p.direction == "left"    ? "player-left"
                          : p.direction == "right" ? "player-right"
                          : p.direction == "back"  ? "player-back"
                          : p.direction == "front" ? "player"
                          : p.face == -1           ? "player-back"
                                                   : "player";
  double bob = reducedMotion ? 0 : p.walk != 0 ? std::sin(p.walk * 2) * 2 : std::sin(t * 2.5) * 0.7;
  // After a motion the figure dips for 0.55 time units: q follows half a sine wave, 0 to 5 and
  // back, lowering the foot and shrinking the size from 92 to 87 at the middle.
  double q = 0;
  if (state.motion && t >= state.motion->at && t - state.motion->at < 0.55)
    q = std::sin((t - state.motion->at) / 0.55 * kPi) * 5;
  double y = p.y + bob + q;
  sprite(name, p.x, y, 92 - q);
  drawToolSwing(state);
  if (amount(state, "coat") > 0) {
    list_.fillStyle("#dfcda2");
    ellipse(p.x, y - 32, 14, 5);
    list_.fill();
  }
  if (state.torchOn) {
    list_.save();
    list_.shadowColor("#ffb451");
    list_.shadowBlur(20);
    list_.fillStyle("#ffc96c");
    ellipse(p.x + 23, y - 34, 5, 10);
    list_.fill();
    list_.restore();
  }
  bool shotActive = false;
  // A running shot has its own arm swing in drawGenericMarks, so the wide arc is held back while
  // it lasts.
  if (auto s = currentShot(state)) shotActive = s->until > t;
  if (state.swingUntil && *state.swingUntil > t && !shotActive) {
    list_.strokeStyle("#ffdc9c");
    list_.lineWidth(5);
    list_.beginPath();
    list_.arc(p.x, p.y - 25, 56, -1.1, 1.1);
    list_.stroke();
  }
}

void WorldRenderer::drawToolSwing(const GameState& state) {
  if (!state.action) return;
  const MapNode* node = findNode(state, state.action->id);
  if (!node) return;
  const Player& pl = state.player;
  // Progress from 0 to 1; an action without a duration counts as just begun, which avoids a
  // division by zero.
  double p = state.action->duration > 0 ? state.action->elapsed / state.action->duration : 0;
  double side = node->x < pl.x ? -1 : 1;
  if (node->type == "pond") {
    double tipX = pl.x + side * 43, tipY = pl.y - 84;
    list_.strokeStyle("#b7a778");
    list_.lineWidth(4);
    list_.beginPath();
    list_.moveTo(pl.x + 10, pl.y - 35);
    list_.lineTo(tipX, tipY);
    list_.stroke();
    // l carries the float out and reaches the node at 0.16 of the action; c draws it back from
    // 0.85 on. With the node 100 to the right, the float waits at 100 and ends at 20, since 1 -
    // 0.8 × 1 = 0.2.
    double l = std::min(1.0, p / 0.16);
    double c = p > 0.85 ? (p - 0.85) / 0.15 : 0;
    double fx = pl.x + (node->x - pl.x) * l * (1 - 0.8 * c);
    double fy = pl.y + (node->y - pl.y) * l - 30 + std::sin(p * 12) * 2;
    list_.strokeStyle("#d9ddc0");
    list_.lineWidth(1);
    list_.beginPath();
    list_.moveTo(tipX, tipY);
    list_.quadTo((pl.x + node->x) / 2, pl.y - 60, fx, fy);
    list_.stroke();
    list_.fillStyle(p > 0.75 ? "#f5cc8e" : "#d7e8c5");
    list_.beginPath();
    list_.arc(fx, fy, p > 0.75 ? 5 : 3, 0, kTau);
    list_.fill();
    return;
  }
  // The swing in three parts: a slow lift to 0.25 at p = 0.35, a fast stroke to 1 at 0.72, then
  // back to 0.5. As an angle below this runs -1.5, -0.9, 0.9 and -0.3 radians, without a jump
  // where the parts meet.
  double a = p < 0.35 ? p / 0.35 * 0.25 : p < 0.72 ? 0.25 + (p - 0.35) / 0.37 * 0.75 : 1 - (p - 0.72) / 0.28 * 0.5;
  list_.save();
  list_.translate(pl.x + side * 12, pl.y - 27);
  // Mirrors the tool for a node on the left, so the shape and the angles are written for one side
  // only.
  list_.scale(side, 1);
  list_.rotate(-1.5 + a * 2.4);
  list_.beginPath();
  list_.moveTo(0, 0);
  list_.lineTo(25, -24);
  list_.strokeStyle("#302f24");
  list_.lineWidth(8);
  list_.stroke();
  list_.strokeStyle("#ae8a54");
  list_.lineWidth(4);
  // The same path is stroked again, narrower and lighter, which leaves a dark edge of 2 units on
  // each side of the handle.
  list_.stroke();
  static constexpr std::string_view kBladed[] = {"tree", "rock", "ore", "crystal", "meteor", "mirrorsand", "starroot"};
  // Node types in this list get the head drawn on the handle; others show the bare handle.
  if (std::find(std::begin(kBladed), std::end(kBladed), node->type) != std::end(kBladed)) {
    list_.beginPath();
    list_.moveTo(16, -27);
    list_.lineTo(27, -39);
    list_.lineTo(42, -30);
    list_.lineTo(33, -17);
    list_.closePath();
    list_.fillStyle("#b9c1ac");
    list_.fill();
    list_.strokeStyle("#343b31");
    list_.lineWidth(2);
    list_.stroke();
  }
  list_.restore();
}

void WorldRenderer::drawGroundMarks(const GameState& state) {
  const double t = state.time;
  for (int i : viewBuildings_) {
    const Building& b = state.buildings[static_cast<std::size_t>(i)];
    list_.fillStyle(b.type == "campfire" ? "#65513544" : "#6a65452c");
    ellipse(b.x, b.y, 57, 25);
    list_.fill();
    if (b.type == "shelter") {
      list_.save();
      list_.strokeStyle("#d6cc9c33");
      list_.lineWidth(1);
      list_.lineDash({4, 9});
      ellipse(b.x, b.y, 125, 90);
      list_.stroke();
      list_.restore();
    }
    if (b.type == "campfire" && b.fuel > 0) {
      // The flicker is rounded to whole buffer pixels because the radius is the key under which
      // glowRaster keeps its surfaces.
      int r = std::max(1, static_cast<int>(std::lround((120 + std::sin(t * 7) * 5) * world_[0])));
      double cx = std::round(b.x * world_[0] + world_[4]), cy = std::round((b.y - 10) * world_[3] + world_[5]);
      blit(glowRaster(r), 0, cx - r, cy - r, 2 * r, 2 * r);
    }
  }
}

void WorldRenderer::drawBars(const GameState& state) {
  const Player& pl = state.player;
  if (state.channel) {
    const Channel& c = *state.channel;
    list_.fillStyle("#152b29");
    list_.fillRect(pl.x - 43, pl.y - 99, 86, 7);
    list_.fillStyle("#dcc591");
    // Progress is clamped so the bar stays within its frame, and a duration of 0 gives an empty
    // bar instead of a division by zero. The bar for gathering below follows the same rule.
    list_.fillRect(pl.x - 43, pl.y - 99, c.duration > 0 ? 86 * std::clamp(c.elapsed / c.duration, 0.0, 1.0) : 0, 7);
    text("正在调谐 · 保持静止", pl.x, pl.y - 109, "11px sans-serif", "#f4dfb1");
  }
  if (state.action) {
    const GatherAction& a = *state.action;
    list_.fillStyle("#1e2c2a");
    list_.fillRect(pl.x - 25, pl.y - 88, 50, 5);
    list_.fillStyle("#f0cc86");
    list_.fillRect(pl.x - 25, pl.y - 88, a.duration > 0 ? 50 * std::clamp(a.elapsed / a.duration, 0.0, 1.0) : 0, 5);
  }
}

void WorldRenderer::drawGenericMarks(const GameState& state) {
  const double t = state.time;
  list_.strokeStyle("#354739");
  list_.lineWidth(2);
  for (int i : viewNodes_) {
    const MapNode& n = state.nodes[static_cast<std::size_t>(i)];
    // Cracks appear once hp falls under 3: one line at 2, and a second branch at 1 or less.
    if (!n.available || n.hp >= 3) continue;
    if (n.type != "rock" && n.type != "ore" && n.type != "crystal" && n.type != "mirrorsand") continue;
    list_.beginPath();
    list_.moveTo(n.x - 17, n.y - 50);
    list_.lineTo(n.x, n.y - 35);
    list_.lineTo(n.x - 9, n.y - 20);
    if (n.hp <= 1) {
      list_.moveTo(n.x, n.y - 35);
      list_.lineTo(n.x + 18, n.y - 42);
    }
    list_.stroke();
  }
  // A ring at the new building grows from 10 by 5 to 35 by 15 over 0.65 time units and fades as it
  // goes.
  if (state.motion && state.motion->type == "build" && t >= state.motion->at && t - state.motion->at < 0.65) {
    double p = (t - state.motion->at) / 0.65;
    list_.save();
    list_.globalAlpha(1 - p);
    list_.strokeStyle("#dfcf9b");
    list_.lineWidth(2);
    ellipse(state.motion->x, state.motion->y, 10 + p * 25, 5 + p * 10);
    list_.stroke();
    list_.restore();
  }
  // The arm swing that goes with a shot.
  if (!reducedMotion)
    if (auto s = currentShot(state); s && s->until > t) {
      const Player& pl = state.player;
      // Measured back from the shot's end, so q is 1 when it ends: with 0.1 time units left, q = 1
      // - 0.1 / 0.25 = 0.6.
      double q = 1 - (s->until - t) / 0.25;
      double side = s->tx < pl.x ? -1 : 1;
      list_.save();
      list_.translate(pl.x + side * 17, pl.y - 34);
      list_.scale(side, 1);
      list_.rotate(-0.8 + q * 1.8);
      list_.strokeStyle("#dec898");
      list_.lineWidth(5);
      list_.beginPath();
      list_.moveTo(0, 0);
      list_.lineTo(33, -30);
      list_.stroke();
      list_.fillStyle(s->kind == "energy" ? "#a6e7d4" : "#b9c5ae");
      list_.beginPath();
      list_.moveTo(24, -31);
      list_.lineTo(41, -49);
      list_.lineTo(46, -28);
      list_.closePath();
      list_.fill();
      list_.restore();
    }
}

void WorldRenderer::drawCampEffects(const GameState& state) {
  const double t = state.time;
  for (int i : viewBuildings_) {
    const Building& b = state.buildings[static_cast<std::size_t>(i)];
    // Modules draw the smoke and the timers of their own work (Layer::over).
    bool smoke = b.type == "campfire" && b.fuel > 0;
    if (smoke) {
      list_.fillStyle("#ded3b1");
      for (int a = 0; a < 5; ++a) {
        // Five puffs follow the same climb, 0.21 of a cycle apart. l runs from 0 to 1 in about 2.4
        // time units, during which a puff rises 72, widens and fades to nothing.
        double l = std::fmod(t * 0.42 + a * 0.21, 1);
        list_.globalAlpha((1 - l) * 0.16);
        ellipse(b.x + std::sin(l * 4 + a) * 12, b.y - 50 - l * 72, 6 + l * 12, 4 + l * 8);
        list_.fill();
      }
      list_.globalAlpha(1);
    }
  }
  if (const WildernessState* wild = wilderness(state); wild && wild->particles) {
    for (const Particle& p : *wild->particles) {
      // Particles live one time unit; older ones, and those stamped in the future, are skipped
      // here and left in the state.
      double a = t - p.at;
      if (a < 0 || a >= 1) continue;
      list_.save();
      list_.globalAlpha(std::max(0.0, 1 - a));
      // Position comes from age alone: a straight flight plus a fall that grows with the square of
      // it, 15 units at half its life.
      list_.translate(p.x + p.vx * a, p.y + p.vy * a + 60 * a * a);
      list_.rotate(a * 6);
      list_.fillStyle(p.color);
      list_.fillRect(0, 0, 5, 3);
      list_.restore();
    }
  }
  const Player& pl = state.player;
  if (pl.walk > 0) {
    list_.fillStyle("#d2c397");
    for (int o = 0; o < 3; ++o) {
      // Tied to the walking phase instead of the clock, so the dust moves only as the steps do.
      double s = std::fmod(pl.walk * 0.12 + o * 0.3, 1);
      list_.globalAlpha(0.2 * (1 - s));
      ellipse(pl.x - 8 + o * 7, pl.y + 5 + s * 12, 2 + s * 6, 1 + s * 3);
      list_.fill();
    }
    list_.globalAlpha(1);
  }
}

// --- darkness, weather, texts ----------------------------------------------

void WorldRenderer::drawNight(const GameState& state, double alpha, const std::vector<Circle>& lights) {
  BufferSize size = darknessBufferSize(w_, h_, mobile_, quality);
  // The buffer is made again when its size changes or after a failure has cleared its handle.
  bool fresh = !darkCanvas_ || size != darkSize_;
  if (fresh) {
    if (darkCanvas_) list_.releaseSurface(darkCanvas_);
    // The holes' soft centre is drawn at the buffer's scale.
    for (const auto& [radius, handle] : holes_) list_.releaseSurface(handle);
    holes_.clear();
    darkCanvas_ = newHandle();
    darkSize_ = size;
    list_.createSurface(darkCanvas_, size.width, size.height);
  }
  // Opaque darkness with holes; its alpha goes on when it is laid down. The
  // buffer keeps its picture: while the camera and the lights stay put, as
  // they do while the player stands in camp, it is only laid down again.
  double sx = size.width / w_, sy = size.height / h_;
  // Holes are kept as whole buffer pixels, which makes the comparison with the last frame exact
  // and lets movements too small to shift a pixel pass without a redraw.
  std::vector<std::array<int, 3>> holes;
  for (const Circle& c : lights) {
    Circle s{(c.x - left_) * zoom, (c.y - top_) * zoom, c.r * zoom};
    if (!touchesScreen(s, w_, h_)) continue;
    int r = std::max(1, static_cast<int>(std::lround(s.r * sx)));
    holes.push_back({static_cast<int>(std::lround(s.x * sx)) - r, static_cast<int>(std::lround(s.y * sy)) - r, r});
  }
  if (fresh || !darkKept_ || holes != darkHoles_) {
    list_.target(darkCanvas_);
    list_.setTransform(1, 0, 0, 1, 0, 0);
    list_.composite("source-over");
    list_.fillStyle("#0a1825");
    list_.fillRect(0, 0, size.width, size.height);
    // From here what is drawn removes darkness instead of adding colour. Overlapping holes only
    // remove more, so the order of the lights does not matter. The mode is set back afterwards, or
    // later drawing on this buffer would erase as well.
    list_.composite("destination-out");
    for (const auto& [x, y, r] : holes) list_.drawSurface(holeRaster(r), x, y, 2 * r, 2 * r);
    list_.composite("source-over");
    list_.target(0);
    darkHoles_ = std::move(holes);
    darkKept_ = true;
  }
  list_.setTransform(1, 0, 0, 1, 0, 0);
  list_.globalAlpha(alpha);
  // The smaller buffer is stretched over the whole canvas under the identity transform;
  // enterScreen then restores the units the caller expects.
  list_.drawSurface(darkCanvas_, 0, 0, buffer_.width, buffer_.height);
  list_.globalAlpha(1);
  enterScreen();
  (void)state;
}

// Paints the night without a second surface, as rectangles around the lights, with hard edges in
// steps of 7 or 10 pixels. It relies on the rectangles not overlapping, since an overlap would be
// darkened twice.
void WorldRenderer::drawNightSimple(double alpha, const std::vector<Circle>& screenLights) {
  list_.fillStyle("#0a1825");
  list_.globalAlpha(alpha);
  for (const Rect& r : unlitRectangles(w_, h_, screenLights, mobile_ ? 10 : 7)) list_.fillRect(r.x, r.y, r.w, r.h);
  list_.globalAlpha(1);
}

void WorldRenderer::drawLightRings(const GameState& state) {
  double h = std::fmod(state.time, 300);
  if (h < 190) return;
  const Player& pl = state.player;
  enterWorld(left_, top_);
  list_.save();
  list_.strokeStyle("#eac98466");
  list_.lineWidth(1.5);
  list_.lineDash({5, 9});
  // The index gives the buildings in a square a little larger than the circle; the exact distance
  // of 300 is tested in the loop. This overwrites near_, which the lights no longer need by now.
  index_.buildingsIn(state, {pl.x - 301, pl.y - 301, pl.x + 301, pl.y + 301}, near_);
  for (int i : near_) {
    const Building& b = state.buildings[static_cast<std::size_t>(i)];
    if (b.type != "campfire" || b.fuel <= 0 || distance(b.x, b.y, pl.x, pl.y) > 300) continue;
    ellipse(b.x, b.y, 190, 190);
    list_.stroke();
  }
  list_.restore();
  enterScreen();
  if (state.darkTime > 0 && state.level < 8) {
    // The line is drawn in displayed pixels, so the player's position is converted by hand; it
    // stands 20 pixels below their feet. The wording turns from a warning to a notice of harm at a
    // dark time of 7.
    double sx = (pl.x - left_) * zoom, sy = (pl.y - top_) * zoom + 20;
    if (state.darkTime < 7) text("缺光 · 点火炬或回到光圈", sx, sy, "12px sans-serif", "#ecd395", "#253528", 4);
    else text("正在受伤 · 尽快回到光圈", sx, sy, "12px sans-serif", "#e4ad98", "#253528", 4);
  }
}

void WorldRenderer::drawWeather(const GameState& state) {
  const double t = state.time;
  if (particles) {
    Weather wx = weather(state);
    if (wx.raining && wx.intensity > 0) {
      double i = wx.intensity;
      list_.fillStyle("#283940");
      list_.globalAlpha(0.13 * i);
      list_.fillRect(0, 0, w_, h_);
      // The number of streaks follows the area, so the rain looks equally dense on every canvas:
      // 1280 × 820 gives 162.
      int streaks = static_cast<int>(std::ceil(w_ * h_ / 6500));
      list_.globalAlpha(0.32 * i);
      list_.strokeStyle("#cddecf");
      list_.lineWidth(1);
      list_.beginPath();
      for (int a = 0; a < streaks; ++a) {
        // Each streak's place is worked out from its number and the clock and wrapped at the
        // canvas edges, so no drops need to be stored or moved.
        double sx = std::fmod(a * 137.31 + t * 125, w_), sy = std::fmod(a * 89.7 + t * 430, h_);
        list_.moveTo(sx, sy);
        list_.lineTo(sx - 7, sy + 21);
      }
      list_.stroke();
      list_.strokeStyle("#b3c7b12b");
      for (int a = 0; a < 14; ++a) {
        double l = std::fmod(t * 1.3 + a * 0.31, 1);
        list_.globalAlpha(i * (1 - l));
        ellipse(std::fmod(a * 193.3, w_), std::fmod(a * 127.1, h_), 3 + l * 9, 1 + l * 3);
        list_.stroke();
      }
      // The ripples leave a fading alpha behind; without this the vignette would be drawn with it.
      list_.globalAlpha(1);
    }
    int vignette = vignetteRaster();
    // The vignette was made in buffer pixels, so it goes down one to one under the identity
    // transform.
    list_.setTransform(1, 0, 0, 1, 0, 0);
    list_.drawSurface(vignette, 0, 0, buffer_.width, buffer_.height);
    enterScreen();
  }
  int index = season(state).index;
  // The three seasons listed get a faint tint; index 0 leaves the picture as it is.
  if (index == 1 || index == 2 || index == 3) {
    list_.fillStyle(index == 1 ? "#e4b15d0a" : index == 2 ? "#c4753310" : "#c7e6f01c");
    list_.fillRect(0, 0, w_, h_);
  }
  if (index == 3 && particles) {
    list_.fillStyle("#f5f4e4bb");
    list_.beginPath();
    for (int m = 0; m < 45; ++m) {
      double x = std::fmod(m * 127 + t * 9, w_), y = std::fmod(m * 73 + t * 23, h_);
      double r = 1 + (m % 3) * 0.5;
      // Moves to where the arc starts; otherwise the path would join each flake to the one before.
      // All 45 are then filled with one call.
      list_.moveTo(x + r, y);
      list_.arc(x, y, r, 0, kTau);
    }
    list_.fill();
  }
}

void WorldRenderer::drawFloatingTexts(const GameState& state) {
  for (const FloatingText& f : state.fx) {
    double age = state.time - f.at;
    // Fades over 2.2 time units while the text rises 15 per unit. The clamp keeps an age below 0
    // from asking for more than full opacity.
    double alpha = std::clamp(1 - age / 2.2, 0.0, 1.0);
    if (alpha <= 0) continue;
    list_.globalAlpha(alpha);
    text(f.text, f.x, f.y - 75 - age * 15, "bold 13px sans-serif", "#fff4c8", "#283c36", 4);
  }
  list_.globalAlpha(1);
}

void WorldRenderer::drawCaption(const GameState& state) {
  list_.fillStyle("#172d29cc");
  list_.fillRect(0, h_ - 58, w_, 58);
  list_.textAlign("left");
  text("穹砾 · 共生远征", 20, h_ - 30, "bold 18px sans-serif", "#f1dfa8");
  std::string seed = runSeed(state);
  // A run without a seed text of its own shows the numeric seed.
  if (seed.empty()) seed = std::to_string(state.seed);
  text(std::to_string(state.level) + " 级 · 种子 " + seed + " · 3.0.0", 20, h_ - 10, "12px sans-serif", "#c3d9cb");
  // Other texts count on centred alignment, so it is put back after the two left-aligned lines.
  list_.textAlign("center");
}

// Reads hover without checking it, so it may be called only while something is hovered. For a node
// its own name comes first, then its type's row, then the building names; nothing found gives no
// tooltip.
std::optional<std::string> WorldRenderer::hoverName(const GameState& state) const {
  if (hover->kind == Hit::Kind::enemy) {
    if (hover->creature.empty()) return std::optional<std::string>("夜影");
    // The hover keeps only the creature's type, id and place, so an entity is put together from
    // them for the modules to recognise.
    const Entity creature{Entity::Kind::creature, hover->creature, hover->id, hover->x, hover->y};
    for (const Module* m : modules())
      if (m->figures.name)
        if (auto n = m->figures.name(state, creature)) return n;
    return std::nullopt;
  }
  if (hover->kind == Hit::Kind::node)
    if (const MapNode* n = findNode(state, hover->id))
      if (auto name = nodeName(state, *n)) return name;
  if (hover->kind == Hit::Kind::node)
    if (const NodeRow* row = NODES().find(hover->type)) return std::string(row->name);
  if (const BuildingName* b = BUILDING_NAMES().find(hover->type)) return std::string(b->name);
  return std::nullopt;
}

void WorldRenderer::drawTooltip(const GameState& state) {
  std::optional<std::string> name = hoverName(state);
  if (!name || name->empty()) return;
  constexpr std::string_view font = "13px sans-serif";
  // Measured in the font it is drawn with, plus 12 pixels on each side.
  double bw = measure(font, *name) + 24, bh = 28;
  Point s = toScreen(hover->x, hover->y);
  // Keeps the box 8 pixels inside the canvas: with a width of 390 and a box of 100, x stays
  // between 8 and 282. The inner maximum is needed because clamp requires its upper bound not to
  // be below the lower one, which a box wider than the canvas would cause.
  double x = std::clamp(s.x - bw / 2, 8.0, std::max(8.0, w_ - 8 - bw));
  double top = std::max(85.0, s.y - 110 * zoom);
  list_.fillStyle("#172b29e8");
  list_.fillRect(x, top, bw, bh);
  text(*name, x + bw / 2, top + 19, font, "#f1e5c6");
}

// --- hit test and the map --------------------------------------------------

std::optional<Hit> WorldRenderer::hit(const GameState& state, double sx, double sy) const {
  // Finds what is under a screen point. A node claimed by a module wins at once, then a shadow
  // within 40, then a creature within 40, and last the closest node or building. The latter are
  // searched before the enemies but returned after them, so a foe in front of a tree is what gets
  // picked.
  Point p = toWorld(sx, sy);
  for (const Module* m : modules())
    if (m->figures.hit)
      if (auto id = m->figures.hit(state, p))
        if (const MapNode* n = findNode(state, *id)) return Hit{Hit::Kind::node, n->id, n->type, {}, n->x, n->y};

  std::optional<Hit> best;
  // Starts at the furthest distance that still counts, so anything 60 or more away is not a hit.
  double bestD = 60;
  auto consider = [&](Hit::Kind kind, const std::string& id, const std::string& type, double x, double y) {
    double d;
    // A tree can be picked along its whole trunk and crown, not just near its foot. The value is
    // held between 20 and 55: under the limit of 60, yet beaten by something nearer. A pointer 10
    // beside the trunk gives 30, so a building 25 away wins.
    if (type == "tree" && std::abs(x - p.x) < 46 && p.y >= y - 125 && p.y <= y + 12)
      d = std::min(55.0, std::abs(x - p.x) + 20);
    else
      d = distance(p.x, p.y, x, y - 22);
    if (d < bestD) {
      bestD = d;
      best = Hit{kind, id, type, {}, x, y};
    }
  };
  for (const MapNode& n : state.nodes)
    if (n.available || n.type == "pond") consider(Hit::Kind::node, n.id, n.type, n.x, n.y);
  for (const Building& b : state.buildings) consider(Hit::Kind::building, b.id, b.type, b.x, b.y);

  // Takes the first shadow in the list within reach, not the nearest. Reach is measured from 22
  // above the foot, as for nodes and buildings.
  for (const Enemy& e : state.enemies)
    if (distance(p.x, p.y, e.x, e.y - 22) <= 40) return Hit{Hit::Kind::enemy, e.id, "enemy", {}, e.x, e.y};
  // The modules' creatures (a pacified one is not among them).
  std::vector<Entity> figures;
  for (const Module* m : modules())
    if (m->figures.collect) m->figures.collect(state, figures);
  for (const Entity& e : figures)
    if (e.kind == Entity::Kind::creature && distance(p.x, p.y, e.x, e.y - 22) <= 40)
      return Hit{Hit::Kind::enemy, e.id, "enemy", e.type, e.x, e.y};
  return best;
}

void WorldRenderer::map(std::string_view canvasId, double width, double height, const GameState& state,
                        bool full) {
  // A panel not yet laid out has no size, and the scale below would come to 0.
  if (width <= 0 || height <= 0) return;
  drawMap(canvasId, width, height, state, full);
  flush();
}

void WorldRenderer::drawMap(std::string_view canvasId, double width, double height, const GameState& state,
                            bool full) {
  std::string realm = currentRealm(state);
  // The map may be opened in a new realm before a frame is drawn there. Before the first picture
  // the terrain is left alone, so that the first frame stays quick.
  if (realm != terrainId_ && !firstPicture_) makeTerrain(realm);
  // Remembered under its canvas id, so repeated calls keep one entry with the latest size. render
  // swaps the list for an empty one before redrawing, because this line may add to it again.
  if (!mapWhole()) mapsWithoutTerrain_[std::string(canvasId)] = {width, height, full};
  // Without the small picture the map is made from the terrain tiles, and then all of them are
  // needed. This must come before the target is set below, since drawing tiles changes it.
  if (!mapTerrain_ && !terrainPending_) readyTerrain(0, 0, 3600, 2800, 0);
  auto [it, fresh] = mapCanvases_.try_emplace(std::string(canvasId), 0);
  if (fresh) {
    it->second = newHandle();
    list_.attachCanvas(it->second, canvasId);
  }
  // The largest scale at which the whole 3600 × 2800 world fits, centred. A 360 × 200 canvas gets
  // 200 / 2800 ≈ 0.071, a picture about 257 wide with bars of 51 on either side.
  double a = std::min(width / 3600, height / 2800);
  double ox = (width - 3600 * a) / 2, oy = (height - 2800 * a) / 2;
  list_.target(it->second);
  list_.setTransform(1, 0, 0, 1, 0, 0);
  list_.fillStyle("#1b3535");
  list_.fillRect(0, 0, width, height);
  // From here one unit is one world unit, so the map layers of the modules can use positions from
  // the state directly.
  list_.setTransform(a, 0, 0, a, ox, oy);
  // Until its picture is whole, the map shows the island's outline rather
  // than half a picture.
  if (!mapWhole()) drawOutline(realm, 0, 0, 3600, 2800);
  else if (mapTerrain_) list_.drawSurface(mapTerrain_, 0, 0, 3600, 2800);
  else drawTerrainPart(0, 0, 3600, 2800);
  // The map's own layers (fog, markers, camp, player) come with the map.
  drawLayer(state, Layer::map);
  list_.target(0);
}

void WorldRenderer::drillField(std::string_view canvasId, const CombatDrill& drill, bool fresh) {
  // fresh says that the canvas element behind the id is to be taken up anew, so the old handle is
  // released and a new one attached; otherwise the handle from earlier calls serves.
  if (fresh || !drillCanvas_) {
    if (drillCanvas_) list_.releaseSurface(drillCanvas_);
    drillCanvas_ = newHandle();
    list_.attachCanvas(drillCanvas_, canvasId);
  }
  // The canvas holds twice the field's units, so it stays sharp when scaled up.
  const double savedScale = scale_;
  const bool savedPlain = plainWorld_;
  // sprite reads these two to choose the raster size and the way of drawing: 2 matches the
  // transform below, and the scaled path keeps it from placing pictures by the world's offsets.
  // Both are put back, since the world's frame relies on them.
  scale_ = 2;
  plainWorld_ = false;
  list_.target(drillCanvas_);
  list_.setTransform(2, 0, 0, 2, 0, 0);
  list_.textAlign("center");
  drawDrill(*this, drill);
  list_.target(0);
  scale_ = savedScale;
  plainWorld_ = savedPlain;
  flush();
}

}  // namespace qiongli
