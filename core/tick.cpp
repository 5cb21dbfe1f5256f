/*
 * Advances one journey by a single capped time step, changing the GameState in place. The clock
 * moves first, then movement, gathering and the modules act, and only then are the body,
 * buildings, regrowth and night shadows settled on the result. Day and phase are read before the
 * clock moves and compared near the end to announce a change. Death is tested last, so harm from
 * any earlier part of the step counts.
 */
#include "core/tick.h"

#include "core/movement.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/survival.h"
#include "core/tables.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// Longer steps are cut, not split: a dt of 0.5 advances the journey by 0.12 s and the rest is
// dropped.
constexpr double kMaxStep = 0.12;

// The factors multiply: sprinting with satiety at tier 7 costs 0.12 * 0.6 * 0.5 = 0.036 hunger a
// second. From tier 9 hunger no longer falls.
void stepHunger(GameState& s, double dt, bool sprinting) {
  double rate = sprinting ? 0.12 : 0.065;
  if (satiety(s) > 0) rate *= 0.6;
  if (s.level >= 7) rate *= 0.5;
  if (s.level >= 9) rate = 0;
  s.player.hunger = std::clamp(s.player.hunger - dt * rate, 0.0, 100.0);
}

void stepTorch(GameState& s, double dt, bool raining) {
  // The burning torch still counts in the inventory; it is taken out only once its fuel is spent.
  if (!s.torchOn || s.inventory.get("torch") <= 0) return;
  s.torchFuel -= dt * (raining ? 1.2 : 1);
  if (s.torchFuel > 0) return;
  std::int64_t& torches = s.inventory["torch"];
  torches -= 1;
  if (torches > 0) {
    // The next torch lights by itself with a full 120, which lasts 120 s dry or 100 s in rain.
    s.torchFuel = 120;
  } else {
    s.torchFuel = 0;
    s.torchOn = false;
    say(s, "火炬熄灭了。尽快回到营火旁。");
  }
}

void stepBuildings(GameState& s, double dt, std::string_view phaseNow, bool raining) {
  const bool onGrid = campaign(s) == "odyssey";
  for (Building& b : s.buildings) {
    if (b.type == "campfire") {
      // Dusk burns as fast as night. A rainy day costs 0.28 * 1.35 = 0.378 fuel a second.
      double rate = (phaseNow == "day" ? 0.28 : 1) * (raining ? 1.35 : 1);
      b.fuel = std::max(0.0, b.fuel - dt * rate);
    } else if (b.type == "drill" && !(onGrid && BUILDINGS().find(b.type)->grid)) {
      double elapsed = s.time - b.productionAt;
      if (elapsed >= 15) {
        // One unit for each full 15 s, so 47 s gives 3. The timer then restarts from now even when
        // the store is full at 30, so no backlog builds up behind the cap.
        b.stored = std::min(30.0, b.stored + std::floor(elapsed / 15));
        b.productionAt = s.time;
      }
    } else if (b.type == "farm" && s.ecology < 100) {
      s.ecology = std::min(100.0, s.ecology + 0.009 * dt);
    }
  }
}

void stepRegrowth(GameState& s) {
  for (MapNode& n : s.nodes) {
    // A respawnAt of 0 marks a node that does not come back.
    if (n.available || n.respawnAt <= 0 || s.time < n.respawnAt) continue;
    n.available = true;
    if (const NodeRow* row = NODES().find(n.type)) n.hp = row->hp;
    n.respawnAt = 0;
    if (n.sapling.value_or(false)) {
      // Clearing the mark makes the resonance a single reward; later regrowths of this node give
      // none.
      n.sapling.reset();
      gainResonance(s, 1);
    }
  }
}

void discoverPlace(GameState& s) {
  std::string id, name;
  if (inHome(s)) {
    const Region& r = regionAt(s.player.x, s.player.y);
    id = r.id;
    name = r.name;
  } else {
    id = currentRealm(s);
    name = std::string(realmName(id));
  }
  // The visited list makes the insight a one-time gift for each place.
  if (contains(s.visited, id)) return;
  s.visited.push_back(id);
  s.insight += 4;
  say(s, "发现「" + name + "」· 洞见 +4。", true);
}

}  // namespace

void tick(GameState& s, double dt, const Controls& controls) {
  if (s.status != "playing" || !std::isfinite(dt) || dt <= 0) return;
  dt = std::min(dt, kMaxStep);
  // A module may run the step in place of the world (a village visit).
  for (const Module* m : modules())
    if (m->on.replaceStep && m->on.replaceStep(s, StepInput{dt, controls})) return;

  // 2. The clock.
  const std::int64_t dayBefore = day(s);
  const std::string phaseBefore(phase(s));
  s.time += dt;
  s.attackCooldown = std::max(0.0, s.attackCooldown - dt);
  s.interactCooldown = std::max(0.0, s.interactCooldown - dt);
  s.meditationCooldown = std::max(0.0, s.meditationCooldown - dt);

  // 3-5. Movement, gathering and a held attack. A hand move drops a trial
  // attunement here; the tiers' step still has to say so.
  const bool attuning = s.channel.has_value();
  const bool moved = stepMovement(s, dt, controls);
  stepGathering(s, dt);
  if (controls.attack)
    for (const Module* m : modules())
      if (m->on.attack) m->on.attack(s);

  // 6. Hunger.
  stepHunger(s, dt, moved && controls.sprint);

  // 7. The modules, in their fixed order.
  const StepInput input{dt, controls, moved, controls.attack, attuning};
  for (const Module* m : modules(Order::step))
    if (m->step) m->step(s, input);

  Player& p = s.player;
  // Read after the modules have run, so the healing caps below use the state they leave.
  const double maxHp = maxHealth(s);
  // 8. Self-healing from tier 7.
  if (s.level >= 7) p.hp = std::min(maxHp, p.hp + 0.12 * dt);

  // 9. Darkness.
  const std::string_view phaseNow = phase(s);
  if (phaseNow == "night" && !isLit(s, p.x, p.y)) {
    // Clarity drains at once, health only after 7 s without a break; any light or the end of night
    // resets the count. Ten seconds in the dark cost 3.2 clarity and about 7.2 health.
    s.darkTime += dt;
    p.clarity = std::max(0.0, p.clarity - 0.32 * dt);
    if (s.darkTime > 7) p.hp -= 2.4 * dt;
  } else {
    s.darkTime = 0;
    if (nearby(s, "campfire", 180)) p.clarity = std::min(100.0, p.clarity + 0.26 * dt);
  }

  // 10. Starvation. 11. Camp rest.
  if (p.hunger <= 0) p.hp -= 0.7 * dt;
  // Adds to the tier 7 healing, for 0.30 health a second together.
  if (p.hunger > 65 && nearby(s, "campfire", 150)) p.hp = std::min(maxHp, p.hp + 0.18 * dt);

  // 12. Torch. 13. Campfires, drills and farms.
  const bool raining = weather(s).raining;
  stepTorch(s, dt, raining);
  stepBuildings(s, dt, phaseNow, raining);

  // 14. Regrowth.
  stepRegrowth(s);

  // 15. Night shadows.
  if (phaseNow == "night") {
    for (const Module* m : modules())
      if (m->on.night) m->on.night(s, dt);
  } else {
    // Shadows do not outlast the night, and the next one starts its clock from zero.
    s.enemies.clear();
    s.enemyClock = 0;
  }

  // 16-17. Day and phase lines.
  if (day(s) > dayBefore) {
    s.stats.nights += 1;
    say(s, "第 " + std::to_string(day(s)) + " 天。你平安度过了一个夜晚。", true);
  }
  if (phaseNow != phaseBefore) {
    if (phaseNow == "dusk") say(s, "天色渐暗。准备营火、火炬和食物。", true);
    else if (phaseNow == "night") say(s, "夜晚降临。留在光里，夜影惧怕火光。", true);
  }

  // 18-20. Places, fog and floating texts.
  discoverPlace(s);
  revealAround(s);
  std::erase_if(s.fx, [&](const FloatingText& f) { return s.time - f.at > 2.2; });

  // 21. Death.
  if (p.hp <= 0) {
    for (const Module* m : modules())
      if (m->on.death) m->on.death(s);
    // Set after the death hooks, so a hook that restores health does not prevent the death.
    p.hp = 0;
    s.status = "dead";
    // Dropped so that no old gathering, path or target resumes after a recovery.
    s.action.reset();
    s.path.clear();
    s.target.reset();
    say(s, "旅程在这里停下。你的脚步仍留在这片土地上。", true);
  }
}

}  // namespace qiongli
