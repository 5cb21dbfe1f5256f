// The sections of the journey that the core's own modules keep: the body
// (living), the wilderness layer and the expedition record. Feature modules in
// life/ and realms/ declare theirs in their own units.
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

// The maps beyond the home island and the combat record. Stored worlds and
// creatures keep their saved form until the realm and creature rules land.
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
  Json creatures = Json::array();
  friend bool operator==(const ExpeditionState&, const ExpeditionState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("current", s.current); v("worlds", s.worlds); v("visited", s.visited);
    v("equipped", s.equipped); v("kills", s.kills); v("bosses", s.bosses);
    v("crossings", s.crossings); v("cooldown", s.cooldown); v("dodgeCooldown", s.dodgeCooldown);
    v("invulnerable", s.invulnerable); v("slowed", s.slowed); v("creatures", s.creatures);
  }
};

// Typed access; null when the section is absent.
inline LivingState* living(GameState& s) { return s.living.get<LivingState>(); }
inline const LivingState* living(const GameState& s) { return s.living.get<LivingState>(); }
inline WildernessState* wilderness(GameState& s) { return s.wilderness.get<WildernessState>(); }
inline const WildernessState* wilderness(const GameState& s) { return s.wilderness.get<WildernessState>(); }
inline ExpeditionState* expedition(GameState& s) { return s.expedition.get<ExpeditionState>(); }
inline const ExpeditionState* expedition(const GameState& s) { return s.expedition.get<ExpeditionState>(); }

// Reads a section's saved JSON into its struct (the modules' load hook).
template <class T>
void loadSection(Section& section, const Json& j) {
  readJson(j, section.emplace<T>());
}

}  // namespace qiongli
