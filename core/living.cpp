// The body in the world: the living section (felt body temperature) and the
// survival half of the wilderness section (wetness). Cooking, traps and the
// handbook add to the same sections in their own units.

#include "core/living.h"

#include "core/tables.h"
#include "core/validate.h"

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

// The handbook's own list of goals arrives with the handbook; until then a
// claimed id only has to be a text, once.
const char* validateLiving(const Json& r, int) {
  const Json* l = member(r, "living");
  if (!l) return nullptr;
  const char* bad = "四季与手册数据无效";
  if (!l->is_object() || !memberInRange(*l, "temperature", -20, 60)) return bad;
  const Json* fish = member(*l, "fishCaught");
  if (!fish || !isWhole(*fish, 0, 100000)) return bad;
  const Json* claimed = member(*l, "claimed");
  if (!claimed || !claimed->is_array()) return bad;
  for (std::size_t i = 0; i < claimed->size(); ++i) {
    if (!(*claimed)[i].is_string()) return bad;
    for (std::size_t j = 0; j < i; ++j)
      if ((*claimed)[j] == (*claimed)[i]) return bad;
  }
  return nullptr;
}

bool isRealm(const Json* v) { return v && v->is_string() && findRealm(v->get<std::string>()); }

// Maps, the combat record and the stored worlds' keys. The creature rows and
// the weapons table join the checks with combat.
const char* validateExpedition(const Json& r, int) {
  const Json* e = member(r, "expedition");
  if (!e) return nullptr;
  if (!e->is_object() || !isRealm(member(*e, "current"))) return "远征地图无效";
  const Json* visited = member(*e, "visited");
  if (!visited || !visited->is_array() || visited->size() > 8) return "远征地图无效";
  bool hasCurrent = false;
  for (std::size_t i = 0; i < visited->size(); ++i) {
    if (!isRealm(&(*visited)[i])) return "远征地图无效";
    for (std::size_t j = 0; j < i; ++j)
      if ((*visited)[j] == (*visited)[i]) return "远征地图无效";
    hasCurrent = hasCurrent || (*visited)[i] == (*e)["current"];
  }
  if (!hasCurrent) return "远征地图无效";
  const Json* equipped = member(*e, "equipped");
  if (equipped && !equipped->is_null()) {
    const ItemRow* item = equipped->is_string() ? ITEMS().find(equipped->get<std::string>()) : nullptr;
    if (!item || item->durability <= 0) return "远征装备状态无效";
  }
  for (const char* timer : {"cooldown", "dodgeCooldown", "invulnerable", "slowed"})
    if (member(*e, timer) && !memberInRange(*e, timer)) return "远征装备状态无效";
  if (const Json* kills = member(*e, "kills")) {
    if (!kills->is_object()) return "野怪图鉴无效";
    for (const auto& [kind, n] : kills->items())
      if (!isWhole(n, 0, 1e9)) return "野怪图鉴无效";
  }
  if (const Json* creatures = member(*e, "creatures"); creatures && (!creatures->is_array() || creatures->size() > 40))
    return "野怪数据无效";
  const Json* worlds = member(*e, "worlds");
  if (worlds) {
    if (!worlds->is_object() || worlds->size() > 7) return "远征存档无效";
    for (const auto& [realm, world] : worlds->items()) {
      Json key = realm;
      if (!isRealm(&key) || key == (*e)["current"] || !world.is_object() ||
          !memberInRange(world, "savedAt", 0, r["time"].get<double>()))
        return "区域存档无效";
    }
  }
  auto wormholesLead = [](const Json* nodes) {
    if (!nodes || !nodes->is_array()) return true;
    for (const Json& n : *nodes)
      if (n.is_object() && n.value("type", "") == "wormhole" && !isRealm(member(n, "destination"))) return false;
    return true;
  };
  if (!wormholesLead(member(r, "nodes"))) return "虫洞目的地无效";
  if (worlds)
    for (const auto& [realm, world] : worlds->items())
      if (!wormholesLead(member(world, "nodes"))) return "虫洞目的地无效";
  return nullptr;
}

}  // namespace

// Cooking dishes and the trap's bait are checked by their kind here; the
// cooking recipes' own list joins with the cooking pot.
const char* validateWilderness(const Json& r, int) {
  const Json* w = member(r, "wilderness");
  const char* bad = "荒野生存数据无效";
  if (!w || !w->is_object() || !memberInRange(*w, "wetness", 0, 100) || !memberInRange(*w, "impactSeq")) return bad;
  const Json* pinned = member(*w, "pinned");
  if (pinned && !pinned->is_null() && !(pinned->is_string() && RECIPES().contains(pinned->get<std::string>())))
    return bad;
  const Json* buildings = member(r, "buildings");
  if (!buildings || !buildings->is_array()) return nullptr;
  for (const Json& b : *buildings) {
    if (const Json* bait = member(b, "baitAt"); bait && (b.value("type", "") != "trap" || !inRange(*bait)))
      return "诱捕进度无效";
  }
  for (const Json& b : *buildings) {
    const Json* kitchen = member(b, "kitchen");
    if (!kitchen || kitchen->is_null()) continue;
    if (b.value("type", "") != "cookpot" || !kitchen->is_object() || !member(*kitchen, "dish") ||
        !(*kitchen)["dish"].is_string() || !memberInRange(*kitchen, "readyAt"))
      return "烹饪进度无效";
  }
  return nullptr;
}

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
                  .validate = validateLiving,
                  .load = loadSection<LivingState>,
                  .step = stepLiving});
}

// The expedition section exists from the start; creatures and realms fill it.
void initialiseExpeditionSection(GameState& s, const JourneyOptions& o) { initialiseExpedition(s, o); }
const char* validateExpeditionSection(const Json& r, int v) { return validateExpedition(r, v); }

}  // namespace qiongli
