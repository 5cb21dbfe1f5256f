/*
 * Walks the player over the map and lets them use what stands on it. walkTo stores a route in
 * s.path and, when one is given, a target's id in s.target; stepMovement follows the route and
 * calls interact on arrival. interact opens a panel, empties a building or starts s.action, which
 * stepGathering times and finishGather turns into one applyHit. These fields of GameState carry
 * the work from step to step: a running action holds the player still, and steering by hand drops
 * route, target, action and channel alike.
 */
#include "core/movement.h"

#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace qiongli {
namespace {

constexpr double kWalkSpeed = 195, kSprintSpeed = 260;
constexpr int kMaxExpansions = 2500;
constexpr double kSampleSpacing = 24;
constexpr std::size_t kFloatingTexts = 6;

MapNode* availableNode(GameState& s, std::string_view id) {
  for (MapNode& n : s.nodes)
    if (n.id == id && n.available) return &n;
  return nullptr;
}
MapNode* anyNode(GameState& s, std::string_view id) {
  for (MapNode& n : s.nodes)
    if (n.id == id) return &n;
  return nullptr;
}
Building* building(GameState& s, std::string_view id) {
  for (Building& b : s.buildings)
    if (b.id == id) return &b;
  return nullptr;
}

// The player's tool is usable: carried and not worn out.
bool hasTool(const GameState& s, std::string_view tool) {
  return s.inventory.get(tool) > 0 && s.durability.get(tool) > 0;
}

void face(Player& p, double dx, double dy) {
  if (std::fabs(dx) > std::fabs(dy)) p.direction = dx < 0 ? "left" : "right";
  else p.direction = dy < 0 ? "back" : "front";
}

ActionResult panel(std::string name, std::optional<std::string> id = {}) {
  ActionResult r;
  r.ok = true;
  r.panel = std::move(name);
  r.buildingId = std::move(id);
  return r;
}

// One hit on a node: tool wear, the hit effect and, on the last hit, the drop.
bool applyHit(GameState& s, MapNode& node) {
  // False means nothing was changed: the node is at rest, its type unknown, or the tool missing or
  // worn out. True covers any hit that landed, also one that leaves the node standing.
  if (!node.available) return false;
  const NodeRow* row = NODES().find(node.type);
  if (!row) return false;
  if (!row->tool.empty()) {
    // A tool with 1 left still lands this hit and then breaks. Durability and inventory both go to
    // 0, the two values hasTool asks for.
    double* wear = s.durability.find(row->tool);
    if (!wear || *wear <= 0) return false;
    *wear -= 1;
    if (*wear <= 0) {
      *wear = 0;
      s.inventory[row->tool] = 0;
      say(s, std::string(resourceName(row->tool)) + "损坏了，可以重新制作。");
    }
  }
  node.hitAt = s.time;
  node.hp -= 1;
  for (const Module* m : modules())
    if (m->on.hit) m->on.hit(s, node);
  if (node.hp > 0) return true;

  node.felledAt = s.time;
  node.available = false;
  node.respawnAt = row->regrow > 0 ? s.time + row->regrow : 0;
  give(s, row->drop);
  s.stats.gathered += 1;
  const std::string_view chosen = focus(s);
  double factor = chosen == "craft" ? 1.1 : chosen == "care" ? 0.8 : 1;
  s.ecology = std::clamp(s.ecology + row->eco * factor, 0.0, 100.0);
  discover(s, "node:" + std::string(node.type));
  s.insight += row->insight;
  if (row->resonance > 0) gainResonance(s, row->resonance);
  for (const Module* m : modules())
    if (m->on.depleted) m->on.depleted(s, node, *row);

  std::string text;
  for (const Amount& a : row->drop) {
    if (!text.empty()) text += " · ";
    text += std::string(resourceName(a.id)) + " +" + std::to_string(a.count);
  }
  // The floating text gets the drop alone; insight and resonance are appended afterwards, for the
  // message only. With a seventh entry the oldest is erased.
  s.fx.push_back({node.x, node.y, s.time, text});
  if (s.fx.size() > kFloatingTexts) s.fx.erase(s.fx.begin(), s.fx.end() - kFloatingTexts);
  if (row->insight > 0) {
    text += " · 洞见 +" + std::to_string(static_cast<int>(row->insight)) + " · 共鸣 +" +
            std::to_string(static_cast<int>(row->resonance));
    say(s, text, true);
  } else {
    say(s, text);
  }
  if (s.target && s.target->id == node.id) {
    s.target.reset();
    s.path.clear();
  }
  return true;
}

// Tests points at most 24 apart: a length of 100 gives 5 samples, 20 apart, the last being `b`
// itself. `a` is not tested, so a route can still lead away from a start on closed ground.
bool segmentClear(Point a, Point b, const Passable& passable) {
  double length = distance(a.x, a.y, b.x, b.y);
  int samples = std::max(1, static_cast<int>(std::ceil(length / kSampleSpacing)));
  for (int k = 1; k <= samples; ++k) {
    double f = static_cast<double>(k) / samples;
    if (!passable(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f)) return false;
  }
  return true;
}

}  // namespace

// A* over square cells of side `cell`. The route leaves out the start and ends in the exact goal;
// a clear straight line gives the goal alone. nullopt means the goal is closed, or no route turned
// up within kMaxExpansions.
std::optional<std::vector<Point>> findPath(Point start, Point goal, const Passable& passable, double cell) {
  if (!passable(goal.x, goal.y)) return std::nullopt;
  if (segmentClear(start, goal, passable)) return std::vector<Point>{goal};

  struct Cell {
    int i, j;
  };
  struct Record {
    double cost;
    std::int64_t parent;
    Point pos;
  };
  struct Open {
    Cell c;
    double estimate;
  };
  // Puts i in the upper half and j in the lower. Going through uint32 keeps a negative j from
  // spreading its sign bits over i.
  auto key = [](int i, int j) { return (static_cast<std::int64_t>(i) << 32) ^ static_cast<std::uint32_t>(j); };
  // floor, not a plain cast, so negative coordinates land in the right cell: with a cell of 32, -5
  // falls in -1 and not in 0.
  const int gi = static_cast<int>(std::floor(goal.x / cell)), gj = static_cast<int>(std::floor(goal.y / cell));
  const int si = static_cast<int>(std::floor(start.x / cell)), sj = static_cast<int>(std::floor(start.y / cell));
  auto centre = [&](int i, int j) { return Point{(i + 0.5) * cell, (j + 0.5) * cell}; };

  std::unordered_map<std::int64_t, Record> records;
  std::unordered_map<std::int64_t, bool> closed;
  std::vector<Open> open;
  // The start keeps its true position instead of its cell's centre, so the first leg is tested
  // from where the player stands.
  records[key(si, sj)] = {0, -1, start};
  open.push_back({{si, sj}, distance(start.x, start.y, goal.x, goal.y) / cell});

  std::optional<std::int64_t> found;
  for (int iteration = 0; iteration < kMaxExpansions && !open.empty(); ++iteration) {
    // The lowest estimate; among equals the earliest, as a stable sort would give.
    auto best = std::min_element(open.begin(), open.end(),
                                 [](const Open& a, const Open& b) { return a.estimate < b.estimate; });
    Cell c = best->c;
    open.erase(best);
    std::int64_t k = key(c.i, c.j);
    // A cheaper way to a cell adds a second entry and leaves the old one in the list; this drops
    // the leftover when its turn comes.
    if (closed[k]) continue;
    closed[k] = true;
    const Record here = records[k];
    // Being in the goal's cell is not enough: the last leg to the exact point must be clear too,
    // or the search goes on to other cells.
    if (c.i == gi && c.j == gj && segmentClear(here.pos, goal, passable)) {
      found = k;
      break;
    }
    for (int di = -1; di <= 1; ++di) {
      for (int dj = -1; dj <= 1; ++dj) {
        if (di == 0 && dj == 0) continue;
        int ni = c.i + di, nj = c.j + dj;
        std::int64_t nk = key(ni, nj);
        if (closed.count(nk) && closed[nk]) continue;
        Point pos = centre(ni, nj);
        if (!passable(pos.x, pos.y) || !segmentClear(here.pos, pos, passable)) continue;
        double cost = here.cost + (di != 0 && dj != 0 ? std::numbers::sqrt2 : 1);
        auto it = records.find(nk);
        if (it != records.end() && it->second.cost <= cost) continue;
        records[nk] = {cost, k, pos};
        open.push_back({{ni, nj}, cost + std::hypot(ni - gi, nj - gj)});
      }
    }
  }
  if (!found) return std::nullopt;
  // Collected backwards: goal, B, A is reversed to A, B, goal.
  std::vector<Point> route{goal};
  for (std::int64_t k = *found; records[k].parent != -1; k = records[k].parent) route.push_back(records[k].pos);
  std::reverse(route.begin(), route.end());
  return route;
}

// Refusals come first, so a bad click leaves the running action, channel and target alone. Past
// them the old activity is dropped even if no route is then found.
ActionResult walkTo(GameState& s, double x, double y, std::optional<std::string> targetId) {
  if (inVillage(s)) return fail(s, "在聚落内请通过房门和院子行走");
  if (targetId)
    if (MapNode* n = anyNode(s, *targetId); n && n->type == "pond" && !n->available)
      return fail(s, "鱼群正在休息，还需 " + ceilText(std::max(0.0, n->respawnAt - s.time)) + " 秒。");
  if (!std::isfinite(x) || !std::isfinite(y) || !walkable(s, x, y)) {
    bool highland = std::isfinite(x) && std::isfinite(y) && isLand(x, y) && inHome(s) && s.level < 2 &&
                    regionAt(x, y).id == "highland";
    return fail(s, highland ? "星陨高地尚未开放。先晋升二级文明。" : "海水太深，沿岸寻找另一条路");
  }
  s.action.reset();
  s.channel.reset();
  if (targetId) s.target = Target{*targetId};
  else s.target.reset();
  auto route = findPath({s.player.x, s.player.y}, {x, y}, [&](double px, double py) { return walkable(s, px, py); });
  if (!route) {
    s.target.reset();
    return fail(s, "暂时找不到通路，请换一个落点");
  }
  s.path = std::move(*route);
  return {.ok = true};
}

// At equal distance the later one wins, and buildings are looked at after nodes. The result holds
// a node or a building, not both, and neither when nothing is in reach.
Thing nearestInteractable(GameState& s) {
  Thing best;
  double bestD = reach::interactable;
  const Player& p = s.player;
  for (MapNode& n : s.nodes) {
    if (!n.available) continue;
    double d = distance(p.x, p.y, n.x, n.y);
    if (d <= bestD) {
      bestD = d;
      best = {&n, nullptr};
    }
  }
  for (Building& b : s.buildings) {
    double d = distance(p.x, p.y, b.x, b.y);
    if (d <= bestD) {
      bestD = d;
      best = {nullptr, &b};
    }
  }
  return best;
}

// Gives the first match in list order, which need not be the nearest; nearestOf finds that. An
// empty `type` matches any building, but a campfire without fuel is passed over either way.
const Building* nearby(const GameState& s, std::string_view type, double radius) {
  // The distance first: most buildings are far, and it is cheaper than
  // comparing their types.
  for (const Building& b : s.buildings) {
    if (!withinReach(s.player.x, s.player.y, b.x, b.y, radius)) continue;
    if (!type.empty() && b.type != type) continue;
    if (b.type == "campfire" && b.fuel <= 0) continue;
    return &b;
  }
  return nullptr;
}

Building* nearby(GameState& s, std::string_view type, double radius) {
  return const_cast<Building*>(nearby(static_cast<const GameState&>(s), type, radius));
}

ActionResult interact(GameState& s, std::optional<std::string> id) {
  if (s.status != "playing") return fail(s, "当前旅程已经结束");
  if (s.action || s.channel) return {.ok = false, .reason = "正在行动"};
  Thing thing;
  if (id) {
    thing.node = availableNode(s, *id);
    if (!thing.node) thing.building = building(s, *id);
  } else {
    thing = nearestInteractable(s);
  }
  if (!thing) return fail(s, "走近资源后按 E，或点击资源自动走近采集");
  const double tx = thing.node ? thing.node->x : thing.building->x;
  const double ty = thing.node ? thing.node->y : thing.building->y;
  if (distance(s.player.x, s.player.y, tx, ty) > reach::interact) return fail(s, "再走近一些");

  if (MapNode* n = thing.node) {
    for (const Module* m : modules())
      if (m->on.touched)
        if (auto r = m->on.touched(s, *n)) return *r;
    const std::string& t = n->type;
    const NodeRow* row = NODES().find(t);
    if (!row) return fail(s, "走近资源后按 E，或点击资源自动走近采集");
    if (!row->panel.empty()) {
      ActionResult r = panel(std::string(row->panel), n->id);
      r.trialId = n->trialId;
      return r;
    }
    if (!row->note.empty()) return fail(s, std::string(row->note));
    if (s.level < row->level) return fail(s, "需要" + std::to_string(row->level) + "级文明才能采集");
    if (!row->tool.empty() && !hasTool(s, row->tool))
      return fail(s, "需要" + std::string(resourceName(row->tool)) + "，先在合成栏制作");
    face(s.player, n->x - s.player.x, n->y - s.player.y);
    // Only starts the work; stepGathering lands the hit once row->time has passed.
    s.action = GatherAction{n->id, 0, row->time};
    s.interactCooldown = 0.1;
    return {.ok = true};
  }

  Building& b = *thing.building;
  const std::string& t = b.type;
  const BuildingRow* row = BUILDINGS().find(t);
  // `station` is also the answer when no panel is named, so farm and drill get their turn below
  // only in that case.
  if (std::string_view opens = buildingPanel(s, b); opens != "station") {
    if (opens == "tech") return panel("tech");  // research is the player's, not the table's
    return panel(std::string(opens), b.id);
  }
  if (t == "farm") {
    if (s.time < b.readyAt) return fail(s, "农圃还需 " + ceilText(b.readyAt - s.time) + " 秒成熟");
    const Amount harvest[] = {{"berry", 5}, {"seed", 2}};
    give(s, harvest);
    b.readyAt = s.time + 75;
    s.ecology = std::min(100.0, s.ecology + 1);
    say(s, "收获浆果 ×5、种子 ×2。");
    return {.ok = true};
  }
  if (t == "drill") {
    if (b.stored <= 0) return fail(s, "采矿机正在工作，稍后再来");
    auto n = static_cast<int>(b.stored);
    const Amount ore[] = {{"ore", n}};
    give(s, ore);
    b.stored = 0;
    say(s, "取出铜矿 ×" + std::to_string(n) + "。");
    return {.ok = true};
  }
  if (row && !row->note.empty()) return fail(s, std::string(row->note));
  return panel("station", b.id);
}

// The <= admits a building at exactly `within`, while the second test keeps the first of two
// equally near ones. Unlike in nearby, fuel plays no part.
const Building* nearestOf(const GameState& s, std::string_view type, double within) {
  const Building* best = nullptr;
  double bestD = within;
  for (const Building& b : s.buildings) {
    if (b.type != type) continue;
    const double d = distance(s.player.x, s.player.y, b.x, b.y);
    if (d <= bestD && (!best || d < bestD)) {
      best = &b;
      bestD = d;
    }
  }
  return best;
}

Building* nearestOf(GameState& s, std::string_view type, double within) {
  return const_cast<Building*>(nearestOf(static_cast<const GameState&>(s), type, within));
}

namespace {
std::string_view modulePanel(const GameState& s, const Building& b) {
  for (const Module* m : modules())
    if (m->on.panel)
      if (std::string_view p = m->on.panel(s, b); !p.empty()) return p;
  return {};
}
}  // namespace

std::string_view buildingPanel(const GameState& s, const Building& b) {
  if (std::string_view p = modulePanel(s, b); !p.empty()) return p;
  const BuildingRow* row = BUILDINGS().find(b.type);
  return row && !row->panel.empty() ? row->panel : "station";
}

std::string_view managePanel(const GameState& s, const Building& b) {
  if (std::string_view p = modulePanel(s, b); !p.empty()) return p;
  const BuildingRow* row = BUILDINGS().find(b.type);
  return row && !row->manage.empty() ? row->manage : "station";
}

bool finishGather(GameState& s) {
  if (!s.action) return false;
  // Copied before the reset, which destroys the string in the action.
  std::string id = s.action->id;
  s.action.reset();
  MapNode* node = anyNode(s, id);
  if (!node || !node->available) return false;
  return applyHit(s, *node);
}

// Skips gathering time, reach and level; applyHit still wants the tool and wears it.
bool gatherInstantly(GameState& s, MapNode& node) { return applyHit(s, node); }

// Works in a fixed order: choose a direction from the controls or the route, use a target within
// reach, move, then answer the interact key. Returns whether the controls steered.
bool stepMovement(GameState& s, double dt, const Controls& in) {
  Player& p = s.player;
  const bool manual = in.x != 0 || in.y != 0;
  double vx = 0, vy = 0;
  bool following = false;
  if (manual) {
    s.channel.reset();
    s.target.reset();
    s.path.clear();
    s.action.reset();
    vx = in.x;
    vy = in.y;
  } else if (!s.action && !s.path.empty()) {
    const Point& next = s.path.front();
    double d = distance(p.x, p.y, next.x, next.y);
    if (d < reach::waypoint) {
      s.path.erase(s.path.begin());
    } else {
      vx = (next.x - p.x) / d;
      vy = (next.y - p.y) / d;
      following = true;
    }
  }

  // Walking up to a target uses it on arrival.
  if (s.target && !s.channel) {
    MapNode* node = availableNode(s, s.target->id);
    Building* b = node ? nullptr : building(s, s.target->id);
    if (!node && !b) {
      s.target.reset();
      s.path.clear();
    } else {
      double tx = node ? node->x : b->x, ty = node ? node->y : b->y;
      if (distance(p.x, p.y, tx, ty) <= reach::target) {
        s.path.clear();
        vx = vy = 0;
        // The route is empty now, and the code below reads its front whenever `following` is set.
        following = false;
        if (!s.action && s.interactCooldown <= 0) {
          // A gather that starts leaves s.target in place, so once the action ends the next one
          // begins and a single click empties a node of several hp. applyHit clears the target at
          // the end, and a refusal clears it here.
          ActionResult r = interact(s, s.target->id);
          if (r.panel) {
            s.request = r;
            s.target.reset();
          } else if (!r.ok) {
            s.target.reset();
            s.interactCooldown = 0.7;
          }
        }
      }
    }
  }

  const double c = std::hypot(vx, vy);
  if (c > 0 && !s.action) {
    double speed = in.sprint ? kSprintSpeed : kWalkSpeed;
    speed *= speedFactor(s);
    // The factors multiply: hungry and slowed, with speedFactor at 1, 195 becomes 195 × 0.65 ×
    // 0.6, about 76.
    if (p.hunger <= 0) speed *= 0.65;
    if (const ExpeditionState* e = expedition(s); e && e->slowed > 0) speed *= 0.6;
    // max(1, c) trims a diagonal of (1, 1) to unit length but lets an input of 0.5 stay at half
    // speed.
    double dx = vx / std::max(1.0, c) * speed * dt;
    double dy = vy / std::max(1.0, c) * speed * dt;
    if (following) {
      const Point& next = s.path.front();
      // Shortens the last step to end on the waypoint, or the player could swing to and fro across
      // it.
      if (distance(p.x, p.y, next.x, next.y) < std::hypot(dx, dy)) {
        dx = next.x - p.x;
        dy = next.y - p.y;
      }
    }
    // Each axis on its own, so the player slides along a coast.
    if (walkable(s, p.x + dx, p.y)) p.x += dx;
    if (walkable(s, p.x, p.y + dy)) p.y += dy;
    if (vy < -0.2) p.face = -1;
    else if (vy > 0.2) p.face = 1;
    if (std::fabs(vx) > std::fabs(vy)) p.direction = vx < 0 ? "left" : "right";
    else p.direction = vy < 0 ? "back" : "front";
    p.walk += dt * (in.sprint ? 13 : 9);
  } else {
    p.walk = 0;
  }

  if (in.interact && !s.channel && !s.action && s.interactCooldown <= 0) {
    Thing near = nearestInteractable(s);
    // The key answers to nodes only: when a building is nearest, nothing happens here. The pause
    // of 0.65 is set even if interact refuses.
    if (near.node && NODES().contains(near.node->type)) {
      interact(s, near.node->id);
      s.interactCooldown = 0.65;
    }
  }
  return manual;
}

// Leaving reach or losing the node ends the action, and its elapsed time is lost. Each finished
// action is worth one hit.
void stepGathering(GameState& s, double dt) {
  if (!s.action) return;
  MapNode* node = anyNode(s, s.action->id);
  if (!node || !node->available || distance(s.player.x, s.player.y, node->x, node->y) > reach::gather) {
    s.action.reset();
    return;
  }
  s.action->elapsed += dt;
  if (s.action->elapsed >= s.action->duration) finishGather(s);
}

}  // namespace qiongli
