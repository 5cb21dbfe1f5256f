/*
 * Builds the starting state of a game from a seed and passes mode changes on to the modules.
 * newJourney sets up the player and then places nodes in three passes: fixed starters, random
 * scatter and fixed ruins. The module initialisers run after that, so they find the finished map.
 * Node data comes from NODES(), so installTables must have run first.
 */
#include "core/journey.h"

#include "core/world.h"

#include <functional>

namespace qiongli {
namespace {

struct StarterNode {
  std::string_view type;
  double dx, dy;
};

// Around the spawn point, in this order.
constexpr StarterNode kStarters[] = {
    {"twig", -65, 20},    {"twig", 95, -30},   {"flint", 45, 75},  {"flint", -100, -75},
    {"grass", -20, 105},  {"grass", 90, 105},  {"tree", -155, -105}, {"tree", -220, 35},
    {"tree", -145, 150},  {"rock", 190, -80},  {"bush", 160, 90},  {"flower", -200, 210},
};

struct Scatter {
  std::string_view type;
  int count;
  // A further condition on the spot, tested after isLand.
  bool (*fits)(double x, double y);
};

constexpr Scatter kScatter[] = {
    {"tree", 70, [](double x, double y) { return x < 2300 && regionAt(x, y).id != "ridge"; }},
    {"rock", 28, [](double, double) { return true; }},
    {"ore", 25, [](double x, double y) { return x > 1850 && y < 1750; }},
    {"crystal", 15, [](double x, double) { return x > 1900; }},
    {"bush", 25, [](double, double y) { return y > 1000; }},
    {"grass", 35, [](double, double) { return true; }},
    {"twig", 22, [](double x, double) { return x < 2450; }},
    {"flint", 22, [](double, double) { return true; }},
    {"flower", 22, [](double, double y) { return y > 1650; }},
};

constexpr Point kRuins[] = {{1690, 1320}, {2120, 1880}, {965, 1000}, {2850, 690}};

// Tries for each single node. When all 500 fail that node is skipped, so a kind's count is an
// upper limit.
constexpr int kAttempts = 500;
constexpr double kSpawnClearance = 220;
constexpr double kNodeSpacing = 55;

void addNode(GameState& s, std::string_view type, double x, double y) {
  MapNode n;
  // Ids follow the list's length: the 12 starters become n0 to n11. The type must exist in
  // NODES(), as the row found is read without a check.
  n.id = "n";
  n.id += std::to_string(s.nodes.size());
  n.type = std::string(type);
  n.x = x;
  n.y = y;
  n.hp = NODES().find(type)->hp;
  n.available = true;
  n.respawnAt = 0;
  s.nodes.push_back(std::move(n));
}

bool farFromNodes(const GameState& s, double x, double y) {
  for (const MapNode& n : s.nodes)
    if (distance(x, y, n.x, n.y) < kNodeSpacing) return false;
  return true;
}

}  // namespace

void runInitialisers(GameState& state, const JourneyOptions& options) {
  for (const Module* m : modules())
    if (m->initialise) m->initialise(state, options);
}

void chooseMode(GameState& state, std::string_view mode) {
  // Any mode other than "explore" reaches the handlers as "survival".
  for (const Module* m : modules())
    if (m->on.modeChosen) m->on.modeChosen(state, mode == "explore" ? "explore" : "survival");
}

GameState newJourney(std::uint32_t seed, std::string mode, JourneyOptions options) {
  GameState s;
  s.seed = seed;
  s.rng = seed;
  s.player.x = world::spawn.x;
  s.player.y = world::spawn.y;
  s.inventory["berry"] = 2;
  s.inventory["grass"] = 2;
  s.visited = {"bay"};
  s.journal = {{1, "你在苔湾醒来。远处的古老信标仍然沉默。"}};

  for (const StarterNode& n : kStarters) addNode(s, n.type, world::spawn.x + n.dx, world::spawn.y + n.dy);

  for (const Scatter& kind : kScatter) {
    for (int i = 0; i < kind.count; ++i) {
      for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // x is drawn before y, and both before any test. Changing the order or number of draws
        // changes the map that a seed gives.
        double x = 300 + 3000 * nextRandom(s);
        double y = 350 + 2150 * nextRandom(s);
        // The walk over all nodes comes last, so it runs only for spots that pass the cheaper
        // tests.
        if (isLand(x, y) && kind.fits(x, y) &&
            distance(x, y, world::spawn.x, world::spawn.y) >= kSpawnClearance && farFromNodes(s, x, y)) {
          addNode(s, kind.type, x, y);
          break;
        }
      }
    }
  }

  // Ruins use no random numbers and skip the spacing tests. Their ids depend on how many scattered
  // nodes found a place.
  for (const Point& p : kRuins) addNode(s, "ruin", p.x, p.y);

  // Replaces any mode the caller left in options.
  options.mode = std::move(mode);
  runInitialisers(s, options);
  revealAround(s);
  return s;
}

GameState newOdysseyJourney(std::uint32_t seed, std::string mode) {
  JourneyOptions options;
  options.campaign = "odyssey";
  return newJourney(seed, std::move(mode), options);
}

}  // namespace qiongli
