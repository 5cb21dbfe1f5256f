// The homestead: revival at the home campfire, field sites, contracts and lures.
// For now its table rows and the first members of its section (the death mode
// and the trail-meal satiety the core reads).

#include "core/sections.h"
#include "realms/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "relicpart", .name = "古代构件",   .icon = "relicpart"},
    {.id = "wildpod",   .name = "林海种荚",   .icon = "wildpod"},
    {.id = "root",      .name = "甘露块根",   .icon = "root",      .food = 18},
    {.id = "grain",     .name = "耐寒谷物",   .icon = "grain"},
    {.id = "trailmeal", .name = "风干行粮",   .icon = "trailmeal", .food = 60, .health = 10, .satiety = 120},
    {.id = "graincake", .name = "谷物饼",     .icon = "trailmeal", .food = 65, .health = 8},
    {.id = "rootstew",  .name = "甘露炖汤",   .icon = "stew",      .food = 55, .health = 22, .clarity = 10},
    {.id = "herbtea",   .name = "荧光热饮",   .icon = "stew",      .food = 18, .clarity = 20, .warmth = true},
    {.id = "lure",      .name = "浆果诱饵",   .icon = "bush"},
};

constexpr RecipeRow kRecipes[] = {
    {.id = "fielddesk",  .name = "远征手记台", .category = "camp",     .cost = {{"wood", 8}, {"stone", 4}, {"grass", 6}},     .building = "fielddesk",                       .desc = "接受与交付九项远征委托。原岛交付，探索不必战斗。"},
    {.id = "dryingrack", .name = "旅行晾晒架", .category = "camp",     .cost = {{"relicpart", 2}, {"wood", 8}, {"grass", 6}}, .building = "dryingrack", .contract = true,    .desc = "完成首项委托后，用古代构件升级营地。浆果与生肉晾成行粮。"},
    {.id = "nursery",    .name = "林海育苗床", .category = "camp",     .cost = {{"relicpart", 2}, {"wood", 8}, {"grass", 6}}, .building = "nursery",    .contract = true,    .desc = "种植块根、耐寒谷物和荧光花。与晾晒架争用早期构件，需要再次远征。"},
    {.id = "graincake",  .name = "谷物饼",     .category = "survival", .cost = {{"grain", 2}, {"seed", 1}},                   .item = "graincake",  .station = "campfire", .desc = "饱食 +65、生命 +8，利用营地种植的谷物。"},
    {.id = "herbtea",    .name = "荧光热饮",   .category = "survival", .cost = {{"flower", 2}, {"grain", 1}, {"wood", 1}},    .item = "herbtea",    .station = "campfire", .desc = "饱食 +18、意识 +20，体感温度向 25℃ 恢复一半。"},
    {.id = "lure",       .name = "浆果诱饵",   .category = "weapons",  .cost = {{"berry", 2}, {"grass", 1}},                  .item = "lure",                              .desc = "背包使用，在身边放置诱饵，30 秒内吸引普通野怪。守卫不受影响。"},
};

constexpr BuildingRow kBuildings[] = {
    {.id = "fielddesk"},
    {.id = "dryingrack", .inventory = true},
    {.id = "nursery",    .inventory = true},
};

struct HomesteadState {
  std::string mode = "survival";  // "explore" or "survival": what happens after death
  Nullable<std::string> active;
  std::vector<std::string> completed;
  std::vector<std::string> sites;
  OrderedMap<std::string> choices;
  OrderedMap<std::string> specialty;
  double satiety = 0;  // seconds of trail-meal effect left
  std::int64_t recoveries = 0;
  Json graves = Json::array();
  Json lures = Json::array();
  Json channel = nullptr;  // transient
  friend bool operator==(const HomesteadState&, const HomesteadState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("mode", s.mode); v("active", s.active); v("completed", s.completed); v("sites", s.sites);
    v("choices", s.choices); v("specialty", s.specialty); v("satiety", s.satiety);
    v("recoveries", s.recoveries); v("graves", s.graves); v("lures", s.lures); v("channel", s.channel);
  }
};

void initialise(GameState& s, const JourneyOptions&) {
  if (s.homestead.empty()) s.homestead.emplace<HomesteadState>();
}

void setMode(GameState& s, std::string_view mode) {
  if (auto* h = s.homestead.get<HomesteadState>()) h->mode = std::string(mode);
}

}  // namespace

void registerHomestead() {
  registerModule({.name = "homestead",
                  .items = kItems,
                  .recipes = kRecipes,
                  .buildings = kBuildings,
                  .initialise = initialise,
                  .load = loadSection<HomesteadState>,
                  .setMode = setMode});
  queries().mode = [](const GameState& s) -> std::string_view {
    auto* h = s.homestead.get<HomesteadState>();
    return h ? std::string_view(h->mode) : std::string_view("survival");
  };
  queries().satiety = [](const GameState& s) {
    auto* h = s.homestead.get<HomesteadState>();
    return h ? h->satiety : 0.0;
  };
  queries().clearHomesteadChannel = [](GameState& s) {
    if (auto* h = s.homestead.get<HomesteadState>()) h->channel = nullptr;
  };
}

}  // namespace qiongli
