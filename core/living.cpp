// The body in the world: the living section's felt body temperature, which
// drifts towards the season, the weather and the camp around the player, and
// the fish caught. The handbook adds its claims to the same section.

#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/validate.h"

#include <algorithm>

namespace qiongli {
namespace {

constexpr double kDrift = 0.3;  // °C per second towards the felt temperature

void initialise(GameState& s, const JourneyOptions&) {
  if (kLiving.absent(s)) kLiving.make(s);
}

// The handbook's own list of goals arrives with the handbook; until then a
// claimed id only has to be a text, once.
const char* validate(const Json& r, int) {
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

void step(GameState& s, const StepInput& in) {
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

// Every cast at a pond counts, whether it lands a fish or not.
void hit(GameState& s, const MapNode& node) {
  if (node.type == "pond")
    if (LivingState* body = living(s)) body->fishCaught += 1;
}

// Warming food moves the body halfway back to a comfortable 25 °C.
void eaten(GameState& s, const ItemRow& item) {
  if (item.warmth)
    if (LivingState* body = living(s)) body->temperature += (25 - body->temperature) / 2;
}

void rescued(GameState& s) {
  if (LivingState* body = living(s)) body->temperature = 25;
}

// The handbook's rewards, answered when the handbook lands.
constexpr ActionRow kActions[] = {
    {.id = "claim", .attribute = "claim", .feature = "生存手册奖励", .params = {{.name = "claim", .shown = "GOAL"}}},
};

// The handbook's panel, built with the handbook.
constexpr PanelRow kPanels[] = {
    {.id = "handbook", .title = "荒野生存手册", .eyebrow = "把每一件小事，变成旅程"},
};

Module livingModule() {
  return {.name = "living",
          .save = {.whenPresent = true},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<LivingState>,
          .step = step,
          .actions = kActions,
          .on = {.eaten = eaten, .hit = hit, .rescued = rescued},
          .panels = kPanels};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(livingModule());

}  // namespace qiongli
