// Settlements and trade: the three villages, commissions and the daily economy.
// For now the first members of its section: the prologue progress and the
// one-time beginner rescue flag the core reads.

#include "core/registry.h"

namespace qiongli {
namespace {

struct DeathReview {
  std::string cause;
  std::string tip;
  friend bool operator==(const DeathReview&, const DeathReview&) = default;
  template <class S, class V> static void fields(S& s, V& v) { v("cause", s.cause); v("tip", s.tip); }
};

struct SettlementsState {
  std::int64_t intro = 0;   // prologue scenes read; 3 = finished
  bool expert = false;      // beginner guidance off
  std::int64_t lesson = 0;
  bool mercyUsed = false;   // the shore-keeper's rescue was used
  Nullable<DeathReview> death;
  Nullable<std::string> active;
  std::vector<std::string> tech;
  Json encounter = nullptr;
  Json villages = Json::object();
  Json life = {{"version", 1}, {"people", {{"bay", Json::array()}, {"ridge", Json::array()}, {"reed", Json::array()}}}};
  friend bool operator==(const SettlementsState&, const SettlementsState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("intro", s.intro); v("expert", s.expert); v("lesson", s.lesson); v("mercyUsed", s.mercyUsed);
    v("death", s.death); v("active", s.active); v("tech", s.tech); v("encounter", s.encounter);
    v("villages", s.villages); v("life", s.life);
  }
};

constexpr SectionKey<SettlementsState> kSettlements{"settlements"};

// The villagers the player meets on the island.
constexpr NodeRow kNodes[] = {
    {.id = "settlement", .name = "聚落居民", .panel = "villages"},
};

void initialise(GameState& s, const JourneyOptions& options) {
  if (!kSettlements.absent(s)) return;
  SettlementsState& t = kSettlements.make(s);
  // An older save that never had villages skips the prologue and the lessons.
  if (options.loading) {
    t.intro = 3;
    t.expert = true;
  }
}

bool rescueLeft(const GameState& s) {
  const SettlementsState* t = kSettlements.in(s);
  return t && !t->mercyUsed;
}

void rescued(GameState& s) {
  if (SettlementsState* t = kSettlements.in(s)) t->mercyUsed = true;
}

// Village trade, commissions and the guidance switch; answered when the villages land.
constexpr ActionRow kActions[] = {
    {.id = "village-action", .attribute = "village-action", .feature = "聚落交易与委托",
     .params = {{.name = "village-action", .shown = "ACTION"}, {.name = "village-id", .shown = "VILLAGE", .optional = true, .option = true},
                {.name = "value", .shown = "VALUE", .optional = true, .option = true}}},
    {.id = "guide-toggle", .feature = "聚落交易与委托", .follow = kSave | kCloseOnOk},
};

// Its panels, built when the villages land.
constexpr PanelRow kPanels[] = {
    {.id = "prologue", .title = "穹砾 · 开场", .eyebrow = "第一夜之前"},
    {.id = "villages", .title = "聚落、交易与委托", .eyebrow = "3.0 · 原创聚落与协作"},
};

Module settlementsModule() {
  return {.name = "settlements",
          .nodes = kNodes,
          .initialise = initialise,
          .load = loadSection<SettlementsState>,
          .actions = kActions,
          .on = {.rescued = rescued},
          .answers = {.rescueLeft = rescueLeft},
          .panels = kPanels};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(settlementsModule());

}  // namespace qiongli
