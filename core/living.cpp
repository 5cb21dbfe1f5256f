// The body in the world: the living section (felt body temperature) and the
// survival half of the wilderness section (wetness). Cooking, traps and the
// handbook add to the same sections in their own units.

#include "core/living.h"

#include "core/modules.h"
#include "core/movement.h"
#include "core/survival.h"
#include "core/world.h"

#include <algorithm>

namespace qiongli {
namespace {

constexpr double kDrift = 0.3;  // °C per second towards the felt temperature

void initialiseLiving(GameState& s, const JourneyOptions&) {
  if (s.living.empty()) s.living.emplace<LivingState>();
}

void stepLiving(GameState& s, const StepInput& in) {
  LivingState* body = living(s);
  if (!body) return;
  double felt = feltTemperature(s);
  double delta = std::clamp(felt - body->temperature, -kDrift * in.dt, kDrift * in.dt);
  body->temperature += delta;
  if (s.level < 8 && (body->temperature < 6 || body->temperature > 33)) {
    s.player.hunger = std::max(0.0, s.player.hunger - 0.025 * in.dt);
    s.player.clarity = std::max(0.0, s.player.clarity - 0.035 * in.dt);
  }
}

void initialiseExpedition(GameState& s, const JourneyOptions&) {
  if (s.expedition.empty()) s.expedition.emplace<ExpeditionState>();
}

}  // namespace

void initialiseWilderness(GameState& s, const JourneyOptions&) {
  if (s.wilderness.empty()) s.wilderness.emplace<WildernessState>();
  // Hit effects never outlive a load.
  WildernessState* w = wilderness(s);
  w->particles.reset();
  w->impact.reset();
}

void loadWilderness(Section& section, const Json& j) { loadSection<WildernessState>(section, j); }

void stepWetness(GameState& s, double dt) {
  WildernessState* w = wilderness(s);
  if (!w) return;
  const Player& p = s.player;
  Weather rain = weather(s);
  const Building* shelter = nearby(s, "shelter", 125);
  const Building* fire = nearby(s, "campfire", 165);
  bool coat = s.inventory.get("coat") > 0;
  double rate;
  if (fire) {
    rate = -1.8;
  } else if (shelter) {
    // The "sheltered" aura of camp robots makes drying faster; not built yet.
    rate = -0.7;
  } else if (rain.raining && s.level < 8) {
    rate = 1.05 * rain.intensity * (coat ? 0.25 : 1);
  } else {
    rate = -0.24;
  }
  w->wetness = std::clamp(w->wetness + rate * dt, 0.0, 100.0);
  if (!fire && !shelter) {
    if (w->wetness > 65) s.player.clarity = std::max(0.0, p.clarity - 0.09 * dt);
    if (w->wetness > 90 && phase(s) == "night") s.player.hp = std::max(0.0, s.player.hp - 0.22 * dt);
  }
  // Hit particles live one second.
  if (w->particles)
    std::erase_if(*w->particles, [&](const Particle& q) { return s.time - q.at > 1; });
}

void stepWilderness(GameState& s, const StepInput& in) { stepWetness(s, in.dt); }

void registerLiving() {
  registerModule({.name = "living",
                  .initialise = initialiseLiving,
                  .load = loadSection<LivingState>,
                  .step = stepLiving});
}

// The expedition section exists from the start; creatures and realms fill it.
void initialiseExpeditionSection(GameState& s, const JourneyOptions& o) { initialiseExpedition(s, o); }

}  // namespace qiongli
