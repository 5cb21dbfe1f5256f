// The seams through which feature modules draw their own things inside the
// world renderer's frame, at fixed points of it. A module fills its slots when
// it registers; an empty slot means the feature is not built, and the renderer
// skips that point.
#pragma once

#include "core/state.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qiongli {

class DrawList;
class WorldRenderer;

// One thing in the depth-sorted list of a frame.
struct Entity {
  enum class Kind { resident, robot, companion, node, building, shadow, creature, player };
  Kind kind = Kind::node;
  std::string type;
  std::string id;
  double x = 0, y = 0;
  int index = -1;  // into nodes, buildings, enemies or the creature list
  // Robots: "outbound", "returning", "gathering", ...; battery 0..100.
  std::string state;
  double battery = 0;
};

// A creature as the combat drawers see it (the creature rules fill it).
struct WarningView {
  std::string kind;  // "beam" or any other
  double x = 0, y = 0, ox = 0, oy = 0;
  double radius = 0, innerRadius = 0;
  double left = 0, total = 1;
};
struct CreatureView {
  std::string id, kind, name;
  double x = 0, y = 0, hp = 0, maxHp = 1;
  bool boss = false, pacified = false, charges = false;
  double stunned = 0, slowed = 0;      // seconds left
  std::optional<int> phase;            // a phased boss: 0..2
  std::string weakness;                // energy, blunt, frost or fire
  std::optional<WarningView> warning;
};
struct ShotView {
  double x = 0, y = 0, tx = 0, ty = 0;
  std::string weapon, kind, label;
  double until = 0, duration = 0.25;
};
struct RobotView {
  std::string id;
  double x = 0, y = 0, battery = 0;
  std::string state;
};
struct Progress {
  double elapsed = 0, duration = 1;
};
// A camp timer of the cooking pots and traps.
struct CampTimer {
  double left = 0, total = 1;
  std::string label;  // "炖煮" or "诱捕"
};

struct FeatureDrawers {
  using Draw = std::function<void(WorldRenderer&, const GameState&)>;
  using Claim = std::function<bool(WorldRenderer&, const GameState&, const Entity&)>;

  // The village interior; drawn instead of the world while a visit runs.
  Draw interior;
  std::function<std::optional<Point>(const GameState&)> visitPosition;
  Draw riftGround;
  // Entity sources: residents (visible), companions (all).
  std::function<void(const GameState&, std::vector<Entity>&)> residents, companions;
  std::function<std::vector<RobotView>(const GameState&)> robots;
  // Claimers, asked in order: animals and pens, residents, settlements,
  // companions and rift markers.
  std::vector<Claim> claimers;
  Claim odysseySite;  // conduit and wayfarer nodes
  Draw companionMarks, odysseyMarks, buildingPreview, plantingPreview;
  // Combat: creatures of the current map and the current weapon shot.
  std::function<std::vector<CreatureView>(const GameState&)> creatures;
  std::function<std::optional<ShotView>(const GameState&)> shot;
  // The creature kinds' names, for the hover tooltip.
  std::function<std::optional<std::string>(std::string_view kind)> creatureName;
  // Names the tooltip takes before the node table: trials, encounters, field sites.
  std::function<std::optional<std::string>(const GameState&, const MapNode&)> nodeName;
  // Frontier encounters and homestead field sites: picture and name.
  struct Site {
    std::string icon, name;
  };
  std::function<std::optional<Site>(const GameState&, const MapNode&)> site;
  // Frontier: a running project or aid (seconds left) and the improved mark.
  struct Frontier {
    std::optional<double> running;
    bool improved = false;
  };
  std::function<Frontier(const GameState&, std::string_view id)> frontier;
  // Homestead: the field-site channel and the lures of the current realm.
  std::function<std::optional<Progress>(const GameState&)> homesteadChannel;
  std::function<std::vector<Point>(const GameState&)> lures;
  // Kitchen and trap timers; whether a trap is baited.
  std::function<std::optional<CampTimer>(const GameState&, const Building&)> campTimer;
  std::function<bool(const GameState&, const Building&)> kitchenRunning, baited;
  // A resident outdoors near the point stands for its village ("village-…").
  std::function<std::optional<std::string>(const GameState&, Point)> villageAt;
  // Realm names (wormhole labels) and the expedition run's seed (photo caption).
  std::function<std::string(std::string_view realm)> realmName;
  std::function<std::string(const GameState&)> runSeed;
  // The map's own layers over the terrain (fog, markers, camp, player).
  std::function<void(WorldRenderer&, const GameState&, bool full)> mapLayers;
  // Trial labels: the trial's level, name and whether it is completed.
  struct Trial {
    int level = 1;
    std::string name;
    bool completed = false;
  };
  std::function<std::optional<Trial>(const GameState&, const MapNode&)> trial;
};

FeatureDrawers& featureDrawers();

}  // namespace qiongli
