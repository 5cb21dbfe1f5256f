// The one mutable record of a journey, saved whole. Members are listed in save
// order; `fields` of each struct is the only place that order is written down.
// Transient members (reset whenever a save is read) are marked "transient".
#pragma once

#include "core/record.h"
#include "core/section.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qiongli {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("x", s.x); v("y", s.y); }
};

struct Player {
  double x = 0, y = 0;
  double hp = 100;
  double hunger = 100;   // 饱食 0..100
  double clarity = 100;  // 意识 0..100
  double face = 1;       // +1 facing down, -1 facing up
  double walk = 0;       // walk-cycle phase; transient
  std::string direction = "front";
  friend bool operator==(const Player&, const Player&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("x", s.x); v("y", s.y); v("hp", s.hp); v("hunger", s.hunger); v("clarity", s.clarity);
    v("face", s.face); v("walk", s.walk); v("direction", s.direction);
  }
};

// A thing standing on a map: a resource, a site, a marker of a module.
struct MapNode {
  std::string id;
  std::string type;
  double x = 0, y = 0;
  double hp = 1;
  bool available = true;
  double respawnAt = 0;  // 0 = never or not pending
  std::optional<bool> sapling;
  std::optional<double> felledAt;
  std::optional<double> hitAt;
  std::optional<std::string> destination;  // wormholes
  std::optional<std::string> trialId;      // trial sites
  Extras extra;                            // members modules add to their own node types
  friend bool operator==(const MapNode&, const MapNode&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("type", s.type); v("x", s.x); v("y", s.y); v("hp", s.hp);
    v("available", s.available); v("respawnAt", s.respawnAt); v("sapling", s.sapling);
    v("felledAt", s.felledAt); v("hitAt", s.hitAt); v("destination", s.destination);
    v("trialId", s.trialId); v("", s.extra);
  }
};

struct Building {
  double builtAt = 0;
  std::string id;
  std::string type;
  double x = 0, y = 0;
  double fuel = 0;
  double readyAt = 0;
  double stored = 0;
  double productionAt = 0;
  std::optional<double> workingUntil;
  std::optional<ItemBag> inventory;
  Extras extra;  // members modules add (a pot's kitchen, a trap's baitAt, a pen)
  friend bool operator==(const Building&, const Building&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("builtAt", s.builtAt); v("id", s.id); v("type", s.type); v("x", s.x); v("y", s.y);
    v("fuel", s.fuel); v("readyAt", s.readyAt); v("stored", s.stored);
    v("productionAt", s.productionAt); v("workingUntil", s.workingUntil);
    v("inventory", s.inventory); v("", s.extra);
  }
};

// A night shadow (夜影).
struct Enemy {
  std::string id;
  double x = 0, y = 0;
  double hp = 0;
  double cooldown = 0;  // seconds until it may strike again
  friend bool operator==(const Enemy&, const Enemy&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("x", s.x); v("y", s.y); v("hp", s.hp); v("cooldown", s.cooldown);
  }
};

struct JournalEntry {
  std::int64_t day = 1;
  std::string text;
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("day", s.day); v("text", s.text); }
};

struct Stats {
  double gathered = 0, crafted = 0, planted = 0, nights = 0, defeated = 0;
  friend bool operator==(const Stats&, const Stats&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("gathered", s.gathered); v("crafted", s.crafted); v("planted", s.planted);
    v("nights", s.nights); v("defeated", s.defeated);
  }
};

struct Target {
  std::string id;
  friend bool operator==(const Target&, const Target&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("id", s.id); }
};

// Gathering in progress.
struct GatherAction {
  std::string id;
  double elapsed = 0;
  double duration = 0;
  friend bool operator==(const GatherAction&, const GatherAction&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("elapsed", s.elapsed); v("duration", s.duration);
  }
};

// A trial attunement in progress.
struct Channel {
  std::string id;
  std::string choice;
  double elapsed = 0;
  double duration = 0;
  friend bool operator==(const Channel&, const Channel&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("choice", s.choice); v("elapsed", s.elapsed); v("duration", s.duration);
  }
};

struct Message {
  std::int64_t id = 0;
  std::string text;
  friend bool operator==(const Message&, const Message&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("id", s.id); v("text", s.text); }
};

// A floating text over the world.
struct FloatingText {
  double x = 0, y = 0;
  double at = 0;
  std::string text;
  friend bool operator==(const FloatingText&, const FloatingText&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("x", s.x); v("y", s.y); v("at", s.at); v("text", s.text);
  }
};

// The last build or plant gesture, for the body animation.
struct Motion {
  double at = 0;
  std::string type;  // "build" or "plant"
  double x = 0, y = 0;
  friend bool operator==(const Motion&, const Motion&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("at", s.at); v("type", s.type); v("x", s.x); v("y", s.y);
  }
};

// What every player and module action returns. A refusal changes nothing.
struct ActionResult {
  bool ok = false;
  std::optional<std::string> reason;
  std::optional<std::string> panel;
  std::optional<std::string> buildingId;
  std::optional<std::string> trialId;
  std::optional<std::string> placing;
  std::optional<bool> promoted;
  std::optional<bool> teleported;
  std::optional<bool> traveled;
  std::optional<bool> won;
  friend bool operator==(const ActionResult&, const ActionResult&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("ok", s.ok); v("reason", s.reason); v("panel", s.panel); v("buildingId", s.buildingId);
    v("trialId", s.trialId); v("placing", s.placing); v("promoted", s.promoted);
    v("teleported", s.teleported); v("traveled", s.traveled); v("won", s.won);
  }
};

struct GameState {
  std::int64_t version = 9;
  std::uint32_t seed = 0;
  std::uint32_t rng = 0;
  double time = 28;
  std::int64_t level = 1;
  std::string status = "playing";  // "playing", "dead" or "won"
  Player player;
  ItemBag inventory;
  OrderedMap<double> durability;
  double insight = 0;
  double resonance = 0;
  double ecology = 78;
  std::vector<std::string> tech;
  std::vector<MapNode> nodes;
  std::vector<Building> buildings;
  std::vector<Enemy> enemies;  // transient
  std::vector<std::string> discoveries;
  std::vector<std::string> visited;
  std::vector<std::string> explored;
  std::vector<JournalEntry> journal;  // newest first, at most 80
  Stats stats;
  std::vector<std::string> crafted;
  Nullable<Target> target;         // transient
  std::vector<Point> path;         // transient
  Nullable<GatherAction> action;   // transient
  double attackCooldown = 0;
  double interactCooldown = 0;
  double meditationCooldown = 0;
  bool torchOn = false;
  double torchFuel = 0;
  double darkTime = 0;
  double enemyClock = 0;
  std::int64_t messageSeq = 0;
  Nullable<Message> message;       // transient
  std::vector<FloatingText> fx;    // transient
  bool chapterCompleted = false;
  std::optional<Channel> channel;       // transient
  std::optional<ActionResult> request;  // transient
  std::optional<Motion> motion;         // transient
  std::optional<double> swingUntil;

  // The feature modules' sections by save key, in save order.
  Sections sections;

  friend bool operator==(const GameState&, const GameState&) = default;

  template <class S, class V> static void fields(S& s, V& v) {
    v("version", s.version); v("seed", s.seed); v("rng", s.rng); v("time", s.time);
    v("level", s.level); v("status", s.status); v("player", s.player);
    v("inventory", s.inventory); v("durability", s.durability); v("insight", s.insight);
    v("resonance", s.resonance); v("ecology", s.ecology); v("tech", s.tech);
    v("nodes", s.nodes); v("buildings", s.buildings); v("enemies", s.enemies);
    v("discoveries", s.discoveries); v("visited", s.visited); v("explored", s.explored);
    v("journal", s.journal); v("stats", s.stats); v("crafted", s.crafted);
    v("target", s.target); v("path", s.path); v("action", s.action);
    v("attackCooldown", s.attackCooldown); v("interactCooldown", s.interactCooldown);
    v("meditationCooldown", s.meditationCooldown); v("torchOn", s.torchOn);
    v("torchFuel", s.torchFuel); v("darkTime", s.darkTime); v("enemyClock", s.enemyClock);
    v("messageSeq", s.messageSeq); v("message", s.message); v("fx", s.fx);
    v("chapterCompleted", s.chapterCompleted); v("channel", s.channel);
    v("request", s.request); v("motion", s.motion); v("swingUntil", s.swingUntil);
    v("", s.sections);
  }
};

// A module's handle on its own section: its save key and its struct.
//   constexpr SectionKey<FrontierState> kFrontier{"frontier"};
//   if (FrontierState* f = kFrontier.in(s)) ...
template <class T>
struct SectionKey {
  std::string_view name;
  T* in(GameState& s) const { return s.sections.get<T>(name); }
  const T* in(const GameState& s) const { return s.sections.get<T>(name); }
  bool absent(const GameState& s) const {
    const Section* box = s.sections.find(name);
    return !box || box->empty();
  }
  // A fresh section in place of whatever the journey held.
  T& make(GameState& s) const { return s.sections.at(name).template emplace<T>(); }
};

}  // namespace qiongli
