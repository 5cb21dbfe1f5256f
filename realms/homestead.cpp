// The homestead: revival at the home campfire, field sites, contracts and lures.
// For now its table rows, the first members of its section (the death mode
// and the trail-meal satiety the core reads), the weapon specialties the
// fights read and the berry lures.

#include "core/queries.h"
#include "core/registry.h"
#include "core/validate.h"
#include "core/world.h"

namespace qiongli {
namespace {

// Keeps the homestead's saved section and answers the core's questions about death mode, satiety,
// weapon specialties and berry lures. Using a lure item spends it and appends an entry with an
// absolute expiry time; each step drops the expired entries, and one shared query supplies the
// live ones of the current map to both the module's answers and the drawer. Readers accept an
// absent section and fall back to defaults, so they work before initialise has run. Saved
// specialties and lures are checked by validate, which shares its tables and limits with the code
// that writes them.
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

// The numbers in the descriptions are plain text repeated from elsewhere: graincake's +65 and +8
// are its food and health in kItems, and the lure's 30 seconds is kLureTime. Change both together.
// The drying rack and the nursery cost 2 relicpart each, so owning both takes 4.
constexpr RecipeRow kRecipes[] = {
    {.id = "fielddesk",  .name = "远征手记台", .category = "camp",     .cost = {{"wood", 8}, {"stone", 4}, {"grass", 6}},     .building = "fielddesk",                       .desc = "接受与交付九项远征委托。原岛交付，探索不必战斗。"},
    {.id = "dryingrack", .name = "旅行晾晒架", .category = "camp",     .cost = {{"relicpart", 2}, {"wood", 8}, {"grass", 6}}, .building = "dryingrack", .contract = true,    .desc = "完成首项委托后，用古代构件升级营地。浆果与生肉晾成行粮。"},
    {.id = "nursery",    .name = "林海育苗床", .category = "camp",     .cost = {{"relicpart", 2}, {"wood", 8}, {"grass", 6}}, .building = "nursery",    .contract = true,    .desc = "种植块根、耐寒谷物和荧光花。与晾晒架争用早期构件，需要再次远征。"},
    {.id = "graincake",  .name = "谷物饼",     .category = "survival", .cost = {{"grain", 2}, {"seed", 1}},                   .item = "graincake",  .station = "campfire", .desc = "饱食 +65、生命 +8，利用营地种植的谷物。"},
    {.id = "herbtea",    .name = "荧光热饮",   .category = "survival", .cost = {{"flower", 2}, {"grain", 1}, {"wood", 1}},    .item = "herbtea",    .station = "campfire", .desc = "饱食 +18、意识 +20，体感温度向 25℃ 恢复一半。"},
    {.id = "lure",       .name = "浆果诱饵",   .category = "weapons",  .cost = {{"berry", 2}, {"grass", 1}},                  .item = "lure",                              .desc = "背包使用，在身边放置诱饵，30 秒内吸引普通野怪。守卫不受影响。"},
};

// The cooking pot's dish of the nursery's roots.
constexpr DishRow kDishes[] = {
    {.id = "rootstew", .name = "甘露炖汤", .cost = {{"root", 2}, {"mushroom", 1}, {"wood", 1}}, .seconds = 12, .text = "饱食 +55 · 生命 +22 · 意识 +10，利用育苗床收成"},
};

// Field sites to explore and the packs left where the player fell.
constexpr NodeRow kNodes[] = {
    {.id = "fieldsite", .name = "荒野探索点", .solid = true, .panel = "fieldsite"},
    {.id = "lostpack",  .name = "遗落包",     .solid = true, .note = "这个遗落包暂时无法取回"},
};

constexpr BuildingRow kBuildings[] = {
    {.id = "fielddesk", .panel = "missions"},
    {.id = "dryingrack", .inventory = true, .yields = true},
    {.id = "nursery",    .inventory = true, .yields = true},
};

// The lures stay raw Json, so code that reads them checks their shape first. As in any section
// with a field list, a new member also has to be named in fields.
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

constexpr SectionKey<HomesteadState> kHomestead{"homestead"};

// Weapon specialties, bought with ancient parts at the field desk.
struct SpecialtyRow {
  // Weapon and id together identify a row; an id counts only for the weapon it is listed with.
  std::string_view weapon, id, name, text;
};
// The figures in the text are for display; specialty() hands out just the id and the name, so
// editing a figure here does not change a fight.
constexpr SpecialtyRow kSpecialties[] = {
    {"bow",    "steady",  "稳准射击", "伤害 25、射程 410，间隔 0.95 秒。"},
    {"bow",    "rapid",   "轻弦连射", "伤害 15、射程 350，间隔 0.5 秒。"},
    {"hammer", "stagger", "震荡打断", "伤害 23、打断 1.2 秒，间隔 0.95 秒。"},
    {"hammer", "crack",   "集中破甲", "伤害 35、范围 65，间隔 1.2 秒。"},
};

// Berry lures: each draws ordinary creatures for 30 s; three at most per map.
constexpr double kLureTime = 30;
// Twelve entries is four maps with three lures each. Validation passes the same kLuresKept to its
// list check, so the cap on placing and the limit for saves must stay one constant.
constexpr std::size_t kLuresPerMap = 3, kLuresKept = 12;

// Stores the mode as given and does nothing without a section. It serves both initialise and the
// modeChosen hook.
void setMode(GameState& s, std::string_view mode) {
  if (HomesteadState* h = kHomestead.in(s)) h->mode = std::string(mode);
}

void initialise(GameState& s, const JourneyOptions& options) {
  if (!kHomestead.absent(s)) return;
  // The section must exist before setMode runs, since setMode looks it up and would otherwise
  // silently drop the chosen mode.
  kHomestead.make(s);
  // A new journey starts in the mode the player chose; an older save keeps the default.
  if (!options.loading) setMode(s, options.mode == "explore" ? "explore" : "survival");
}

// Eating a trail meal keeps hunger at bay for a while.
void eaten(GameState& s, const ItemRow& item) {
  // The time is replaced, not added: a trail meal eaten with 50 seconds left gives 120, not 170.
  // Food without satiety leaves a running effect alone.
  if (item.satiety > 0)
    if (HomesteadState* h = kHomestead.in(s)) h->satiety = item.satiety;
}

// Clears whatever channel held when the rescue came, and leaves the rest of the section as it was.
void rescued(GameState& s) {
  if (HomesteadState* h = kHomestead.in(s)) h->channel = nullptr;
}

// Lures are kept as saved: {realm, x, y, until}.
bool lureActive(const Json& l, std::string_view realm, double now) {
  // The tiny offset makes the expiry strict: a lure with until 40 no longer counts at time 40.
  // Checking the coordinates here is what lets lures() read x and y as numbers without testing
  // them again.
  return l.is_object() && memberIs(l, "realm", realm) && memberInRange(l, "x", 0, world::width) &&
         memberInRange(l, "y", 0, world::height) && memberInRange(l, "until", now + 1e-9, 1e18);
}

// Every refusal returns before the inventory or the list of lures is changed, so a failed attempt
// costs no lure.
ActionResult placeLure(GameState& s) {
  HomesteadState* h = kHomestead.in(s);
  if (!h || s.status != "playing" || s.inventory.get("lure") <= 0) return fail(s, "需要浆果诱饵");
  const std::string realm = currentRealm(s);
  // The counting and push_back below need an array, so any other value is replaced by an empty
  // one.
  if (!h->lures.is_array()) h->lures = Json::array();
  // Expired lures and those of other maps do not count. With lures placed here at 10, 15 and 20, a
  // fourth is refused at 39 but accepted at 40, when the first has run out.
  const auto active = std::count_if(h->lures.begin(), h->lures.end(),
                                    [&](const Json& l) { return lureActive(l, realm, s.time); });
  if (static_cast<std::size_t>(active) >= kLuresPerMap) return fail(s, "当前地图最多同时放置三处诱饵");
  s.inventory["lure"] -= 1;
  // The expiry is a point in game time, so entries need no countdown. Appending keeps the list in
  // order of placing, which is why trimming from the front removes the oldest.
  h->lures.push_back({{"realm", realm}, {"x", s.player.x}, {"y", s.player.y}, {"until", s.time + kLureTime}});
  // Older lures of other maps make room; the list stays short.
  while (h->lures.size() > kLuresKept) h->lures.erase(h->lures.begin());
  say(s, "放下诱饵。30 秒内吸引普通野怪；保持距离绕行。");
  return {.ok = true, .reason = "放下诱饵。30 秒内吸引普通野怪；保持距离绕行。"};
}

// An empty result means the item is not handled here. A failed result is different: it was a lure,
// but it could not be placed.
std::optional<ActionResult> use(GameState& s, const ItemRow& item) {
  if (item.id != "lure") return std::nullopt;
  return placeLure(s);
}

// Prunes the lures of all maps, not just the current one, so those left behind expire too.
void step(GameState& s, const StepInput&) {
  HomesteadState* h = kHomestead.in(s);
  if (!h || !h->lures.is_array() || h->lures.empty()) return;
  // Survivors are copied to a new array in their old order, which avoids erasing during iteration
  // and keeps the oldest first for placeLure. An entry without a usable until is dropped as well.
  Json kept = Json::array();
  for (const Json& l : h->lures)
    if (memberInRange(l, "until", s.time + 1e-9, 1e18)) kept.push_back(l);
  h->lures = std::move(kept);
}

// Gives the positions of live lures on the current map, and an empty list when there is no section
// or no array.
std::vector<Point> lures(const GameState& s) {
  std::vector<Point> out;
  const HomesteadState* h = kHomestead.in(s);
  if (!h || !h->lures.is_array()) return out;
  const std::string realm = currentRealm(s);
  for (const Json& l : h->lures)
    if (lureActive(l, realm, s.time)) out.push_back({l["x"].get<double>(), l["y"].get<double>()});
  return out;
}

// Looks up the chosen id, then confirms it against the table. A bow with "rapid" yields that id
// and its name; a bow with "crack" yields nothing, because that row belongs to the hammer.
std::optional<std::pair<std::string, std::string>> specialty(const GameState& s, std::string_view weapon) {
  const HomesteadState* h = kHomestead.in(s);
  if (!h) return std::nullopt;
  const std::string* chosen = h->specialty.find(weapon);
  if (!chosen) return std::nullopt;
  for (const SpecialtyRow& row : kSpecialties)
    if (row.weapon == weapon && row.id == *chosen) return std::pair{std::string(row.id), std::string(row.name)};
  return std::nullopt;
}

// The parts of the section the fights read: specialties and lures.
const char* validate(const Json& r, int) {
  // A null result means no objection. A record without this section passes here, as this function
  // judges just the contents of one that is present.
  const Json* h = member(r, "homestead");
  if (!h || !h->is_object()) return nullptr;
  if (const Json* chosen = member(*h, "specialty")) {
    if (!chosen->is_object()) return "武器专长无效";
    for (const auto& pair : chosen->items()) {
      const std::string& weapon = pair.key();
      const Json& id = pair.value();
      // The string test must come before get, which throws on any other type. So {"bow": "steady"}
      // passes, while {"bow": "stagger"} and {"bow": 1} are refused with a message.
      auto known = [&](const SpecialtyRow& row) { return row.weapon == weapon && id.is_string() && row.id == id.get<std::string>(); };
      if (std::none_of(std::begin(kSpecialties), std::end(kSpecialties), known)) return "武器专长无效";
    }
  }
  if (const Json* placed = member(*h, "lures")) {
    if (!isList(*placed, kLuresKept)) return "诱饵状态无效";
    // One bad entry refuses the whole list. The lower bound of until is 0 rather than the current
    // time, so a save holding expired lures is still accepted; step removes them later.
    for (const Json& l : *placed) {
      const Json* realm = member(l, "realm");
      if (!realm || !realm->is_string() || !findRealm(realm->get<std::string>()) ||
          !memberInRange(l, "x", 0, world::width) || !memberInRange(l, "y", 0, world::height) ||
          !memberInRange(l, "until", 0, 1e18))
        return "诱饵状态无效";
    }
  }
  return nullptr;
}

// Lures lie on the ground of their map.
void drawLures(Painter& p, const GameState& s) {
  for (const Point& l : lures(s)) p.sprite("bush", l.x, l.y, 38, 0.7);
}
constexpr Drawer kDrawers[] = {{.layer = Layer::over, .draw = drawLures}};

// The view points into the section's own string, so it must not be kept across a change of mode or
// beyond the life of the state. The fallback equals the member's default.
std::string_view mode(const GameState& s) {
  const HomesteadState* h = kHomestead.in(s);
  return h ? std::string_view(h->mode) : std::string_view("survival");
}

double satiety(const GameState& s) {
  const HomesteadState* h = kHomestead.in(s);
  return h ? h->satiety : 0.0;
}

// Field contracts, sites and weapon specialties; answered when the homestead lands.
constexpr ActionRow kActions[] = {
    {.id = "contract", .attribute = "contract", .feature = "远征委托", .params = {{.name = "contract", .shown = "CONTRACT"}}},
    {.id = "claim-contract", .feature = "远征委托"},
    {.id = "site-choice", .attribute = "site-choice", .feature = "野外据点", .follow = kSave | kCloseOnOk,
     .params = {{.name = "site-choice", .shown = "OPTION"}, {.name = "selected", .shown = "SITE"}}},
    {.id = "specialty", .attribute = "specialty", .feature = "武器专长", .params = {{.name = "specialty", .shown = "WEAPON:SPECIALTY"}}},
};

// Station buttons of the drying rack and the nursery, answered when they land.
constexpr StationRow kStations[] = {
    {.action = "dry", .closes = true}, {.action = "home-collect"}, {.action = "sow:", .closes = true}};

// Its panels, built when the homestead lands.
constexpr PanelRow kPanels[] = {
    {.id = "missions", .title = "远征有了归处", .eyebrow = "3.4.0 · 流畅与交锋开发版"},
    {.id = "fieldsite", .title = "野外据点", .eyebrow = "远征"},
};

// The same setMode and lures functions that work inside this module are also its public hooks, so
// changing either affects both uses.
Module homesteadModule() {
  return {.name = "homestead",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .dishes = kDishes,
          .save = {.whenPresent = true, .requiredFrom = 6, .missing = "缺少营地远征进度"},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<HomesteadState>,
          .step = step,
          .actions = kActions,
          .stations = kStations,
          .on = {.use = use, .eaten = eaten, .rescued = rescued, .modeChosen = setMode},
          .answers = {.mode = mode, .satiety = satiety, .specialty = specialty, .lures = lures},
          .panels = kPanels,
          .drawers = kDrawers};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(homesteadModule());

}  // namespace qiongli
