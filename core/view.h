// What a module shows beside its rules: its panels, as escaped HTML text, and
// its drawings on the world, through the renderer's painter. Only interfaces
// and plain records live here; the page implements them (ui/), so a module's
// unit stays free of the interface and the tools link it without one.
#pragma once

#include "core/draw_list.h"
#include "core/state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// One standing thing of a frame, sorted by depth with the others.
struct Entity {
  enum class Kind { resident, robot, companion, node, building, shadow, creature, player };
  Kind kind = Kind::node;
  std::string type;
  std::string id;
  double x = 0, y = 0;
  int index = -1;  // into nodes, buildings or enemies; a module's own number for its figures
  // Robots: "outbound", "returning", "gathering", ...; battery 0..100.
  std::string state;
  double battery = 0;
};

// The world renderer as a module's drawer sees it: world units inside the
// frame (screen units for the village interior).
class Painter {
 public:
  virtual ~Painter() = default;
  virtual DrawList& list() = 0;
  // A sprite through the cache; skipped while its picture is not loaded.
  virtual void sprite(std::string_view name, double x, double y, double size = 86, double alpha = 1) = 0;
  // Centred text on a baseline, stroked first when an outline is given.
  virtual void text(std::string_view s, double x, double y, std::string_view font, std::string_view fill,
                    std::string_view outline = {}, double outlineWidth = 0) = 0;
  virtual void ellipse(double x, double y, double rx, double ry) = 0;
  virtual bool motionReduced() const = 0;
  // The buildings of the current map near the view, as ascending indices
  // into its list; none when the painter draws the whole map.
  virtual const std::vector<int>* buildingsInView() const { return nullptr; }
};

// Calls f(building) for each building a drawer of the world need look at:
// those near the view, or all of them.
template <class F>
void forBuildingsInView(const Painter& p, const GameState& s, F f) {
  if (const std::vector<int>* near = p.buildingsInView()) {
    for (int i : *near) f(s.buildings[static_cast<std::size_t>(i)]);
  } else {
    for (const Building& b : s.buildings) f(b);
  }
}

// The fixed points of a frame where modules draw.
enum class Layer {
  interior,  // instead of the world, while the player is inside a village (screen units)
  ground,    // on the terrain, under everything standing
  over,      // over everything standing: marks, shots, labels
  placing,   // while a building or a sapling is being placed
  map,       // the minimap and the large map, over their terrain
};

struct Drawer {
  Layer layer = Layer::over;
  void (*draw)(Painter&, const GameState&) = nullptr;
};

// A module's figures among the standing things: those it adds to a frame,
// how it draws them (and the nodes or buildings it dresses itself), what a
// click finds at a point, and the names the pointer shows.
struct Figures {
  void (*collect)(const GameState&, std::vector<Entity>&) = nullptr;
  // True when it drew the entity; the renderer then draws nothing for it.
  bool (*draw)(Painter&, const GameState&, const Entity&) = nullptr;
  // The object a click at a world point means (a village's resident outdoors).
  std::optional<std::string> (*hit)(const GameState&, Point at) = nullptr;
  // The name under the pointer for an entity of its own.
  std::optional<std::string> (*name)(const GameState&, const Entity&) = nullptr;
};

// A panel a module builds: every text that is not a fixed string of ours goes
// through escapeHtml; buttons carry the action table's attributes.
struct PanelView {
  std::string title, eyebrow, body, subtitle;
  std::string footer;  // empty: the frame's own
};
// What the panel is opened on: the object it shows and its tab.
struct PanelContext {
  const GameState& state;
  std::optional<std::string> selected;
  std::string tab;
};
// Without a builder the panel shows its title over "此处内容尚未开放。".
struct PanelRow {
  std::string_view id, title, eyebrow;
  PanelView (*build)(const PanelContext&) = nullptr;
};

// Facts the HUD and the panels show for modules.
struct Condition {  // one promotion condition or campaign objective
  std::string text;
  bool met = false;
  std::string map;  // the map an objective belongs to; empty: any
};
struct Goal {  // the guide's current goal
  std::string title, text, progress, hint;
};
struct Abilities {  // the ability bar: cooldowns in seconds, percentages
  double dash = 0, returnHome = 0;
  std::optional<double> projectionPower, projectionHeat;
  bool projectionOn = false;
  bool contractActive = false;
  std::optional<double> explore, attune;
};
struct Advice {  // one card of "what is worth doing now"
  std::string title, text, button;
  std::string action;    // the data-do it runs, or empty
  std::string category;  // else the craft tab it opens
};
struct Source {  // where a missing material comes from
  std::string text;
  std::optional<std::string> nodeId;
};
struct Effect {  // a camp layout effect at a point
  std::string name, text;
  bool active = true;
};
struct DeathReview {  // why the journey ended and what would help
  std::string cause, tip;
};

// A module's part of a building's station panel: HTML (its texts escaped),
// empty when it does not apply. Parts stand before the core's own sections,
// after them, or last.
enum class StationPart { before, after, last };
struct StationSection {
  StationPart part = StationPart::after;
  std::string (*html)(const GameState&, const Building&) = nullptr;
};

// The markup characters of a text, escaped for HTML.
std::string escapeHtml(std::string_view text);

}  // namespace qiongli
