// The sections of the journey that the core's own modules keep and the core's
// rules read: the body (living), the wilderness layer and the expedition
// record of maps and combat. Feature modules in life/ and realms/ declare
// theirs in their own units, and nothing outside them reads those.
#pragma once

#include "core/state.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qiongli {

struct LivingState {
  double temperature = 25;  // felt body temperature, °C
  std::vector<std::string> claimed;  // handbook goals whose reward was taken
  std::int64_t fishCaught = 0;
  friend bool operator==(const LivingState&, const LivingState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("temperature", s.temperature); v("claimed", s.claimed); v("fishCaught", s.fishCaught);
  }
};

struct HitEffect {
  std::int64_t id = 0;
  std::string type;
  double x = 0, y = 0, at = 0;
  friend bool operator==(const HitEffect&, const HitEffect&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("type", s.type); v("x", s.x); v("y", s.y); v("at", s.at);
  }
};

struct Particle {
  double x = 0, y = 0, at = 0, vx = 0, vy = 0;
  std::string color;
  friend bool operator==(const Particle&, const Particle&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("x", s.x); v("y", s.y); v("at", s.at); v("vx", s.vx); v("vy", s.vy); v("color", s.color);
  }
};

struct WildernessState {
  double wetness = 0;                 // 0..100
  Nullable<std::string> pinned;       // recipe pinned to the HUD checklist
  std::int64_t impactSeq = 0;         // counts hit effects
  std::optional<HitEffect> impact;    // transient: the last hit effect
  std::optional<std::vector<Particle>> particles;  // transient, at most 70
  friend bool operator==(const WildernessState&, const WildernessState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("wetness", s.wetness); v("pinned", s.pinned); v("impactSeq", s.impactSeq);
    v("impact", s.impact); v("particles", s.particles);
  }
};

// A creature's telegraphed attack: where it aims and how long until it lands.
struct CreatureWarning {
  std::string kind;
  double damage = 0, ox = 0, oy = 0, x = 0, y = 0, radius = 0, innerRadius = 0, left = 0, total = 0;
  friend bool operator==(const CreatureWarning&, const CreatureWarning&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("kind", s.kind); v("damage", s.damage); v("ox", s.ox); v("oy", s.oy); v("x", s.x); v("y", s.y);
    v("radius", s.radius); v("innerRadius", s.innerRadius); v("left", s.left); v("total", s.total);
  }
};

// A creature of the current map.
struct Creature {
  std::string id, kind;
  double x = 0, y = 0, homeX = 0, homeY = 0;
  double hp = 0;  // below 0 once defeated
  double cooldown = 0, slow = 0, stun = 0;
  double respawnAt = 0;                  // 0 = never
  Nullable<CreatureWarning> warning;     // transient
  double alert = 0;                      // transient
  std::optional<bool> pacified;          // a warden repaired in peace
  Extras extra;
  friend bool operator==(const Creature&, const Creature&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("id", s.id); v("kind", s.kind); v("x", s.x); v("y", s.y); v("homeX", s.homeX); v("homeY", s.homeY);
    v("hp", s.hp); v("cooldown", s.cooldown); v("slow", s.slow); v("stun", s.stun);
    v("respawnAt", s.respawnAt); v("warning", s.warning); v("alert", s.alert); v("pacified", s.pacified);
    v("", s.extra);
  }
};

// The last attack's trace, for drawing: from the player's chest to the target's.
struct Shot {
  double x = 0, y = 0, tx = 0, ty = 0;
  double at = 0, until = 0, duration = 0.42;
  std::string kind, weapon, label;
  friend bool operator==(const Shot&, const Shot&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("x", s.x); v("y", s.y); v("tx", s.tx); v("ty", s.ty); v("at", s.at); v("until", s.until);
    v("duration", s.duration); v("kind", s.kind); v("weapon", s.weapon); v("label", s.label);
  }
};

// The maps beyond the home island and the combat record. Stored worlds keep
// their saved form until realm travel lands.
struct ExpeditionState {
  std::string current = "home";
  Json worlds = Json::object();
  std::vector<std::string> visited{"home"};
  Nullable<std::string> equipped;
  OrderedMap<std::int64_t> kills;
  std::vector<std::string> bosses;
  double crossings = 0;
  double cooldown = 0;
  double dodgeCooldown = 0;
  double invulnerable = 0;
  double slowed = 0;
  std::vector<Creature> creatures;
  std::optional<Shot> shot;  // transient
  friend bool operator==(const ExpeditionState&, const ExpeditionState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("current", s.current); v("worlds", s.worlds); v("visited", s.visited);
    v("equipped", s.equipped); v("kills", s.kills); v("bosses", s.bosses);
    v("crossings", s.crossings); v("cooldown", s.cooldown); v("dodgeCooldown", s.dodgeCooldown);
    v("invulnerable", s.invulnerable); v("slowed", s.slowed); v("creatures", s.creatures);
    v("shot", s.shot);
  }
};

inline constexpr SectionKey<LivingState> kLiving{"living"};
inline constexpr SectionKey<WildernessState> kWilderness{"wilderness"};
inline constexpr SectionKey<ExpeditionState> kExpedition{"expedition"};

// Typed access; null when the section is absent.
inline LivingState* living(GameState& s) { return kLiving.in(s); }
inline const LivingState* living(const GameState& s) { return kLiving.in(s); }
inline WildernessState* wilderness(GameState& s) { return kWilderness.in(s); }
inline const WildernessState* wilderness(const GameState& s) { return kWilderness.in(s); }
inline ExpeditionState* expedition(GameState& s) { return kExpedition.in(s); }
inline const ExpeditionState* expedition(const GameState& s) { return kExpedition.in(s); }

}  // namespace qiongli
