// Draws the current map onto the world surface through a command list: the
// realm's cached terrain, depth-sorted nodes, buildings, creatures and the
// player through the sprite cache, effects, darkness and light, weather,
// floating texts and the hover tooltip. Owns the camera, the screen-to-world
// conversion and the hit test. Never changes the journey it draws.
#pragma once

#include "core/state.h"
#include "core/draw_list.h"
#include "core/view.h"
#include "ui/platform.h"
#include "ui/spatial_index.h"
#include "ui/sprite_cache.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qiongli {

class CombatDrill;

struct BufferSize {
  int width = 1, height = 1;
  friend bool operator==(const BufferSize&, const BufferSize&) = default;
};
// The backing buffer for a surface of w x h, capped by a pixel budget.
BufferSize canvasBufferSize(double w, double h, double pixelRatio, bool mobile, std::string_view quality);
// The soft darkness is composed at a fraction of the screen's size: it is all
// gradients, and every light erased from it costs by its area.
BufferSize darknessBufferSize(double w, double h, bool mobile, std::string_view quality);

struct Circle {
  double x = 0, y = 0, r = 0;
};
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// The dark rectangles around lit circles, band by band (the simple night).
std::vector<Rect> unlitRectangles(double w, double h, const std::vector<Circle>& circles, double band);

// Darkness 0..0.88 by the time of day.
double darkness(const GameState& state);
// Light sources of the current map, in world units.
std::vector<Circle> lightSources(const GameState& state);

// What a click or hover means.
struct Hit {
  enum class Kind { node, building, enemy };
  Kind kind = Kind::node;
  std::string id, type;  // type "enemy" for a creature or night shadow
  std::string creature;  // the creature's kind ("" for a night shadow)
  double x = 0, y = 0;
  friend bool operator==(const Hit&, const Hit&) = default;
};

class WorldRenderer : public Painter {
 public:
  // Raises "设备无法创建游戏画布" through the page when there is no 2D context.
  explicit WorldRenderer(Surface& surface);

  void resize();
  // Milliseconds, for timing the hand-over of a frame to the page.
  std::function<double()> clock;
  // How long the last render spent handing its list to the page.
  double presentTime() const { return presentTime_; }
  void render(const GameState& state, double dt);
  // The minimap or the large map into a page canvas of its own.
  void map(std::string_view canvasId, double width, double height, const GameState& state, bool full = false);
  // The combat drill's practice field into its page canvas; fresh when the
  // panel was just built (a new canvas element).
  void drillField(std::string_view canvasId, const CombatDrill& drill, bool fresh);
  Point toWorld(double sx, double sy) const;
  Point toScreen(double x, double y) const;
  std::optional<Hit> hit(const GameState& state, double sx, double sy) const;
  void makeTerrain(std::string_view realm = "home");

  // The painter the modules' drawers get, in the current space.
  DrawList& list() override { return list_; }
  void sprite(std::string_view name, double x, double y, double size = 86, double alpha = 1) override;
  void text(std::string_view s, double x, double y, std::string_view font, std::string_view fill,
            std::string_view outline = {}, double outlineWidth = 0) override;
  void ellipse(double x, double y, double rx, double ry) override;
  bool motionReduced() const override { return reducedMotion; }
  const std::vector<int>* buildingsInView() const override { return inFrame_ ? &viewBuildings_ : nullptr; }
  // The box around the view whose things a frame draws (world units).
  Box viewBox() const;
  std::vector<Circle> lightsNear(const GameState& state);
  const SpatialIndex& index() const { return index_; }

  // Page reports.
  void spriteLoaded(int sprite);
  void surfacesFailed(const std::vector<int>& handles);
  void contextLost();
  void contextRestored(bool ok);

  // Fields the frame loop and the input layer read and set.
  Point camera{1260, 1640};
  Point lookAhead;  // where the camera leans from the player (a controller's right stick)
  double zoom = 1;
  std::string quality = "auto";
  std::optional<Hit> hover;
  std::optional<Point> pointer;
  std::optional<std::string> building;
  bool planting = false, snap = true, photo = false;
  bool reducedMotion = false, particles = true;
  bool needsRender = true;
  bool isContextLost = false, simpleLighting = false;

  bool mobile() const { return mobile_; }
  double terrainScale() const { return terrainScale_; }
  // Work waiting for the time between frames: a tile near the view, a band of the map.
  bool idleWanted() const { return terrainNext_ >= 0 || mapBand_ >= 0; }
  void idle();
  double width() const { return w_; }
  double height() const { return h_; }
  BufferSize buffer() const { return buffer_; }
  const std::string& terrainId() const { return terrainId_; }
  // The first picture went without the terrain; the next one draws it.
  bool terrainPending() const { return terrainPending_; }
  const SpriteCache& sprites() const { return sprites_; }
  const std::map<std::string, std::string>& resourceHints() const { return resourceHints_; }
  // The entities of the last drawn frame, in drawing order.
  const std::vector<Entity>& lastEntities() const { return entities_; }
  bool loaded(std::string_view sprite) const;
  // The page keeps each picture as a whole document, far larger than its
  // rasters. One no frame has drawn for this long (seconds of frames drawn)
  // is let go, and asked for again when a raster of a new size needs it.
  static constexpr double kSpriteKeep = 5;

 private:
  int newHandle() { return nextHandle_++; }
  void flush();
  // Draws a surface (or a sprite's picture when it is 0) at whole device
  // pixels, outside the current transform.
  void blit(int handle, int sprite, double dx, double dy, int w, int h);
  // Cached radial discs by device radius: campfire glows and the holes the
  // lights cut into the darkness.
  int glowRaster(int radius);
  int holeRaster(int radius);
  int vignetteRaster();
  void enterWorld(double left, double top);
  void enterScreen();
  void collectEntities(const GameState& state);
  void drawLayer(const GameState& state, Layer layer);
  void dropStaleHover(const GameState& state);
  bool visible(double x, double y) const;
  void refreshHints(const GameState& state);
  void drawEntity(const GameState& state, const Entity& e);
  void drawNode(const GameState& state, const Entity& e, const MapNode& n);
  void drawBuilding(const GameState& state, const Entity& e, const Building& b);
  void drawPlayer(const GameState& state);
  void drawToolSwing(const GameState& state);
  void drawGroundMarks(const GameState& state);
  void drawCampEffects(const GameState& state);
  void drawGenericMarks(const GameState& state);
  void drawBars(const GameState& state);
  void drawNight(const GameState& state, double alpha, const std::vector<Circle>& lights);
  void drawNightSimple(double alpha, const std::vector<Circle>& screenLights);
  void drawLightRings(const GameState& state);
  void drawWeather(const GameState& state);
  void drawFloatingTexts(const GameState& state);
  void drawCaption(const GameState& state);
  void drawTooltip(const GameState& state);
  std::optional<std::string> hoverName(const GameState& state) const;
  double measure(std::string_view font, std::string_view s);

  Surface& surface_;
  DrawList list_;
  double presentTime_ = 0;
  bool mobile_ = false;
  double terrainScale_ = 1;
  double w_ = 0, h_ = 0;
  BufferSize buffer_;
  double left_ = 0, top_ = 0;  // view origin of the frame being drawn
  double scale_ = 1;           // device pixels per world unit in the frame
  double world_[6] = {1, 0, 0, 1, 0, 0};  // the world transform, whole-pixel offsets
  bool plainWorld_ = false;    // the world transform is current, untouched
  int nextHandle_ = 1;
  SpriteCache sprites_;
  std::vector<bool> loaded_;
  std::vector<bool> wanted_;  // left out of a drawn frame while not loaded
  std::vector<bool> asked_;         // asked of the page and not let go since
  std::vector<double> spriteNeeded_;  // when a frame last drew the picture
  double drawn_ = 0;                  // seconds of frames drawn
  void releaseIdleSprites(double dt);
  void askAgain(int sprite);
  // The raster to draw a picture from at w x h device pixels (0: the picture
  // itself); while the picture is away, one of another size.
  int raster(int sprite, std::string_view name, int w, int h);
  // The terrain picture in tiles: a browser draws a frame's copy from one
  // picture this large at once, in the middle of the frame, rather than with
  // the rest when the page paints. Each tile holds a rim of its neighbours.
  // Only the tiles near the view are kept (the whole picture is 40 MB). A
  // tile in view is drawn in the frame; one coming near it, between frames.
  // Small tiles keep the ring around the view thin: it is most of the memory.
  static constexpr int kTerrainTile = 256, kTerrainRim = 2;
  static constexpr int kTerrainAhead = 128, kTerrainKeep = 192;  // terrain pixels around the view
  std::vector<int> terrainTiles_;  // row by row; 0 while not drawn
  int terrainColumns_ = 0, terrainRows_ = 0, terrainWidth_ = 0, terrainHeight_ = 0;
  int terrainNext_ = -1;  // the tile to draw between frames
  int mapTerrain_ = 0;
  // The map's picture, made band by band between frames; -1 once whole.
  static constexpr int kMapWidth = 900, kMapHeight = 700, kMapBands = 20;
  int mapBand_ = -1;
  bool mapWhole() const { return !terrainPending_ && mapBand_ < 0; }
  void drawMapBand();
  void drawOutline(std::string_view realm, double x0, double y0, double x1, double y1);
  // A tile's place in the whole picture (x, y) and the rect it holds with its rim.
  struct TerrainTile {
    int x = 0, y = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  TerrainTile terrainTile(std::size_t i) const;
  // The columns and rows of the tiles over x0..x1, y0..y1 (world units),
  // widened by `around` terrain pixels.
  struct TileRange {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
  };
  TileRange terrainTilesOver(double x0, double y0, double x1, double y1, int around) const;
  int drawTerrainPiece(int x0, int y0, int x1, int y1);
  void drawTerrainTile(std::size_t i);
  // Draws the tiles over x0..x1, y0..y1 (world units) now, and picks the
  // next tile within `ahead` terrain pixels of it to draw between frames.
  void readyTerrain(double x0, double y0, double x1, double y1, int ahead);
  void dropTerrainBeyond(double x0, double y0, double x1, double y1, int around);
  void drawTerrainPart(double x0, double y0, double x1, double y1);
  void settle();
  bool offCanvas(double dx, double dy, int w, int h) const;
  std::string terrainId_;
  bool firstPicture_ = true;
  bool terrainPending_ = false;
  struct MapSize {
    double width, height;
    bool full;
  };
  std::map<std::string, MapSize> mapsWithoutTerrain_;  // drawn again once it is there
  void drawMap(std::string_view canvasId, double width, double height, const GameState& state, bool full);
  int darkCanvas_ = 0;
  int drillCanvas_ = 0;
  BufferSize darkSize_;
  std::vector<std::array<int, 3>> darkHoles_;  // what the darkness buffer holds: x, y, radius
  bool darkKept_ = false;
  std::map<int, int> glows_, holes_;
  int vignette_ = 0;
  BufferSize vignetteSize_;
  bool wasInside_ = false;
  std::string hintKey_;
  std::optional<double> hintAt_;
  std::map<std::string, std::string> resourceHints_;
  std::vector<Entity> entities_;
  SpatialIndex index_;
  std::vector<int> viewNodes_, viewBuildings_, near_;
  bool inFrame_ = false;  // drawing the world: drawers see the buildings in view
  std::unordered_map<std::string, double> textWidths_;
  std::unordered_map<std::string, int> mapCanvases_;
};

}  // namespace qiongli
