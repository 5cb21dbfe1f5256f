// Tiers 3 to 9: trials, promotions and the late tools. For now its table
// rows, its section and the carry-on of the oldest saves.

#include "core/registry.h"
#include "core/validate.h"
#include "core/world.h"

#include <algorithm>

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "star",    .name = "陨星碎片", .icon = "meteor"},
    {.id = "prism",   .name = "导能棱镜", .icon = "crystal"},
    {.id = "alloy",   .name = "星铜合金", .icon = "ingot"},
    {.id = "essence", .name = "光蕴",     .icon = "lumen"},
    {.id = "echo",    .name = "记忆回响", .icon = "trial"},
    {.id = "salve",   .name = "草药膏",   .icon = "flower", .health = 35},
    {.id = "armor",   .name = "藤编护甲", .icon = "armor",  .durability = 120, .repair = {{"grass", 3}, {"wood", 1}}},
};

constexpr NodeRow kNodes[] = {
    {.id = "meteor", .name = "陨星矿",   .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"star", 3}, {"stone", 1}}, .regrow = 210, .eco = -0.4, .level = 3, .solid = true, .size = 78},
    {.id = "lumen",  .name = "光蕴植株",                    .hp = 1, .time = 0.9, .drop = {{"essence", 3}},            .regrow = 150,               .level = 5, .size = 78},
    {.id = "trial",  .name = "遗迹试炼",                    .hp = 1, .time = 1, .solid = true, .panel = "trial", .size = 122},
};

constexpr RecipeRow kRecipes[] = {
    {.id = "salve",       .name = "草药膏",     .category = "survival",  .cost = {{"flower", 2}, {"grass", 2}},                  .item = "salve",                                                  .desc = "生命 +35。受伤后在背包中使用。"},
    {.id = "armor",       .name = "藤编护甲",   .category = "tools",     .cost = {{"wood", 4}, {"grass", 8}},                    .item = "armor",                                                  .desc = "自动穿戴，减少 45% 夜影攻击伤害。耐久 120。"},
    {.id = "chest",       .name = "营地储物箱", .category = "camp",      .cost = {{"wood", 6}, {"grass", 3}},                    .building = "chest",                                              .desc = "存入或取出材料。拆除前必须取空物品。"},
    {.id = "prism",       .name = "导能棱镜",   .category = "materials", .cost = {{"star", 2}, {"crystal", 2}},                  .item = "prism",           .tech = "optics", .station = "furnace", .desc = "陨星与原晶的结晶，用于高阶设施。"},
    {.id = "alloy",       .name = "星铜合金",   .category = "materials", .cost = {{"ingot", 2}, {"star", 1}},                    .item = "alloy",           .tech = "optics", .station = "furnace", .desc = "高强度材料；仍需要熔炉冶炼。"},
    {.id = "observatory", .name = "观星仪",     .category = "advanced",  .cost = {{"board", 3}, {"prism", 2}, {"alloy", 2}},     .building = "observatory", .tech = "optics",        .level = 3, .desc = "三级晋升设施。完成潮汐回声试炼后开启远航。"},
    {.id = "gate",        .name = "折跃门",     .category = "advanced",  .cost = {{"alloy", 3}, {"prism", 2}, {"stone", 8}},     .building = "gate",        .tech = "spatial",       .level = 4, .desc = "解锁归途传送，也是四级晋升设施。"},
    {.id = "synthesizer", .name = "自动合成站", .category = "advanced",  .cost = {{"alloy", 3}, {"prism", 2}, {"essence", 4}},   .building = "synthesizer", .tech = "synthesis",     .level = 5, .desc = "每 30 秒产出木材 5、石料 4、铜矿 3、浆果 4；靠近取出。"},
    {.id = "forge",       .name = "塑能台",     .category = "advanced",  .cost = {{"alloy", 3}, {"prism", 2}, {"essence", 5}},   .building = "forge",       .tech = "manifestation", .level = 6, .desc = "每次消耗 3 共鸣，显化一批基础材料。"},
    {.id = "garden",      .name = "生态花园",   .category = "advanced",  .cost = {{"wood", 6}, {"seed", 6}, {"essence", 4}},     .building = "garden",      .tech = "restoration",   .level = 7, .desc = "每秒恢复 0.04 生态与 0.025 共鸣。三处不同区域构成生态织网。"},
    {.id = "archive",     .name = "记忆档案馆", .category = "advanced",  .cost = {{"alloy", 3}, {"prism", 3}, {"essence", 6}},   .building = "archive",     .tech = "chronicle",     .level = 8, .desc = "保存六处遗迹的选择，为最终晋升做好准备。"},
    {.id = "ascension",   .name = "归一星环",   .category = "advanced",  .cost = {{"prism", 4}, {"essence", 8}, {"echo", 3}},    .building = "ascension",   .tech = "chronicle",     .level = 8, .desc = "八级晋升设施。完成全部试炼，晋升穹砾并选择结局。"},
};

constexpr BuildingRow kBuildings[] = {
    {.id = "chest",       .inventory = true, .storage = true, .transfer = Transfer::both, .bagOnLoad = true},
    {.id = "observatory"},
    {.id = "gate"},
    {.id = "synthesizer", .inventory = true,                  .transfer = Transfer::takeOnly, .bagOnLoad = true, .grid = true},
    {.id = "forge"},
    {.id = "garden"},
    {.id = "archive"},
    {.id = "ascension"},
};

constexpr TechRow kTechs[] = {
    {.id = "optics",        .name = "星光工程", .branch = "matter", .level = 3, .prereq = {"crystal"},       .cost = {{"insight", 7}, {"star", 2}},                       .text = "解锁观星仪、导能棱镜与星铜合金。"},
    {.id = "attunement",    .name = "心域感知", .branch = "mind",   .level = 3, .prereq = {"ward"},          .cost = {{"insight", 6}, {"resonance", 6}},                  .text = "听取潮汐回声，完成第一次遗迹共振。"},
    {.id = "spatial",       .name = "空间折叠", .branch = "matter", .level = 4, .prereq = {"optics"},        .cost = {{"insight", 8}, {"prism", 2}},                      .text = "建造折跃门。R 消耗共鸣返回最早营火。"},
    {.id = "memory",        .name = "记忆接续", .branch = "mind",   .level = 4, .prereq = {"attunement"},    .cost = {{"insight", 7}, {"resonance", 7}},                  .text = "修复破碎的坐标，让遗迹的记忆重新连接。"},
    {.id = "synthesis",     .name = "循环合成", .branch = "matter", .level = 5, .prereq = {"spatial"},       .cost = {{"insight", 8}, {"alloy", 2}},                      .text = "自动合成站每 30 秒积累木材、石料、铜矿与浆果。"},
    {.id = "symbiosis",     .name = "生命同频", .branch = "mind",   .level = 5, .prereq = {"memory"},        .cost = {{"insight", 7}, {"essence", 3}, {"resonance", 8}},  .text = "在受伤林地附近亲手播种，修复生命循环。"},
    {.id = "manifestation", .name = "物质显化", .branch = "matter", .level = 6, .prereq = {"synthesis"},     .cost = {{"insight", 9}, {"prism", 2}},                      .text = "建造塑能台，以共鸣显化基础材料。"},
    {.id = "clarity",       .name = "意识分流", .branch = "mind",   .level = 6, .prereq = {"symbiosis"},     .cost = {{"insight", 8}, {"essence", 3}, {"resonance", 8}},  .text = "稳定过载的矿脉。选择承担损耗或延长调谐。"},
    {.id = "restoration",   .name = "生态织网", .branch = "matter", .level = 7, .prereq = {"manifestation"}, .cost = {{"insight", 8}, {"alloy", 2}},                      .text = "生态花园持续修复生态并产生共鸣。"},
    {.id = "custodian",     .name = "守护之约", .branch = "mind",   .level = 7, .prereq = {"clarity"},       .cost = {{"insight", 8}, {"resonance", 9}},                  .text = "倾听沉睡聚落，提供援助而保留其选择。"},
    {.id = "chronicle",     .name = "时空档案", .branch = "matter", .level = 8, .prereq = {"restoration"},   .cost = {{"insight", 9}, {"prism", 2}},                      .text = "建造记忆档案馆与归一星环，记录旅程的全部选择。"},
    {.id = "messenger",     .name = "自由信使", .branch = "mind",   .level = 8, .prereq = {"custodian"},     .cost = {{"insight", 9}, {"resonance", 10}},                 .text = "回应最后的来访者，完成穹砾之前的最后试炼。"},
};

// Trials done and chosen, the final choice and the ability timers. The trial
// sites and the meteor and lumen nodes join with the tiers themselves.
struct ExpansionState {
  std::vector<std::string> completed;
  OrderedMap<std::string> choices;
  Nullable<std::string> ending;  // "stay" or "return"
  double dashCooldown = 0, returnCooldown = 0, manifestCooldown = 0;
  double shifts = 0;
  friend bool operator==(const ExpansionState&, const ExpansionState&) = default;
  template <class S, class V> static void fields(S& s, V& v) {
    v("completed", s.completed); v("choices", s.choices); v("ending", s.ending);
    v("dashCooldown", s.dashCooldown); v("returnCooldown", s.returnCooldown);
    v("manifestCooldown", s.manifestCooldown); v("shifts", s.shifts);
  }
};

constexpr SectionKey<ExpansionState> kExpansion{"expansion"};

void initialise(GameState& s, const JourneyOptions& options) {
  if (!kExpansion.absent(s)) return;
  kExpansion.make(s);
  // A journey saved before the tiers existed that had lit the beacon goes on at tier 3.
  if (options.loading && s.chapterCompleted) {
    s.level = 3;
    if (s.status == "won") s.status = "playing";
    s.player.hp = std::max(s.player.hp, 120.0);
    s.journal.insert(s.journal.begin(), JournalEntry{day(s), "旧旅程已接续：星火为你开启了三级。"});
    if (s.journal.size() > world::journalLimit) s.journal.resize(world::journalLimit);
  }
}

// The trial table joins these checks with the trials; until then an id only
// has to be a text.
const char* validate(const Json& r, int) {
  const Json* x = member(r, "expansion");
  if (!x || !x->is_object()) return "遗迹进度无效";
  const Json* completed = member(*x, "completed");
  if (!completed || !completed->is_array() || completed->size() > 6) return "遗迹进度无效";
  for (std::size_t i = 0; i < completed->size(); ++i) {
    if (!(*completed)[i].is_string()) return "遗迹进度无效";
    for (std::size_t j = 0; j < i; ++j)
      if ((*completed)[j] == (*completed)[i]) return "遗迹进度无效";
  }
  const Json* choices = member(*x, "choices");
  if (!choices || !choices->is_object()) return "遗迹选择无效";
  for (const auto& [trial, option] : choices->items())
    if (!option.is_string()) return "遗迹选择无效";
  const Json* ending = member(*x, "ending");
  if (ending && !ending->is_null() && *ending != "stay" && *ending != "return") return "能力状态无效";
  for (const char* key : {"dashCooldown", "returnCooldown", "manifestCooldown", "shifts"})
    if (!memberInRange(*x, key)) return "能力状态无效";
  // Every building's store: listed items, whole counts 0..9999.
  if (const Json* buildings = member(r, "buildings"); buildings && buildings->is_array())
    for (const Json& b : *buildings) {
      const Json* bag = member(b, "inventory");
      if (!bag) continue;
      if (!bag->is_object()) return "储物箱数据无效";
      for (const auto& [item, n] : bag->items())
        if (!ITEMS().contains(item) || !isWhole(n, 0, 9999)) return "储物箱数据无效";
    }
  return nullptr;
}

// The tier abilities, the trials and the final choice; answered when the tiers land.
constexpr ActionRow kActions[] = {
    {.id = "dash", .feature = "闪步", .follow = kOutdoors,
     .params = {{.name = "direction", .shown = "X,Y", .kind = Arg::point, .optional = true, .option = true}}, .key = "KeyQ"},
    {.id = "return", .feature = "归途", .follow = kSave | kOutdoors, .key = "KeyR"},
    {.id = "trial", .attribute = "trial", .feature = "遗迹试炼", .follow = kSave | kCloseOnOk,
     .params = {{.name = "trial", .shown = "OPTION"}, {.name = "selected", .shown = "TRIAL"}}},
    {.id = "ending", .attribute = "ending", .feature = "最终选择", .params = {{.name = "ending", .shown = "stay|return"}}},
};

// Station buttons of the promotion sites and the forge, answered when the tiers land.
constexpr StationRow kStations[] = {
    {.action = "promote"},     {.action = "beacon"},        {.action = "ascend"},
    {.action = "manifest:", .closes = true}, {.action = "ending:stay"}, {.action = "ending:return"},
};

// The trial panel, built with the trials.
constexpr PanelRow kPanels[] = {
    {.id = "trial", .title = "遗迹试炼", .eyebrow = "遗迹试炼"},
};

Module expansionModule() {
  return {.name = "expansion",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .techs = kTechs,
          .save = {.checkFrom = 3, .storedMaps = true},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<ExpansionState>,
          .actions = kActions,
          .stations = kStations,
          .panels = kPanels};
}

}  // namespace

[[maybe_unused]] const bool kDeclared = declareModule(expansionModule());

}  // namespace qiongli
