// Tiers and progression as a module of the core: its rows, the tier,
// promotion, trial and manifestation tables, the expansion section and its
// hooks (initialise, validate, step), its actions and station buttons, and
// the answers the HUD and the panels ask. The rules live in
// core/tiers_rules.cpp, the guidance in core/tiers_guide.cpp, what it shows
// in core/tiers_view.cpp.

#include "core/queries.h"
#include "core/registry.h"
#include "core/tiers.h"
#include "core/validate.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// Recipes, node drops, costs and producers refer to items by these ids as plain text. They are in
// saves too: validate() refuses a building's store that holds an id missing from the item table,
// so renaming one invalidates those saves.
constexpr ItemRow kItems[] = {
    {.id = "star",    .name = "陨星碎片", .icon = "meteor"},
    {.id = "prism",   .name = "导能棱镜", .icon = "crystal"},
    {.id = "alloy",   .name = "星铜合金", .icon = "ingot"},
    {.id = "essence", .name = "光蕴",     .icon = "lumen"},
    {.id = "echo",    .name = "记忆回响", .icon = "trial"},
    {.id = "salve",   .name = "草药膏",   .icon = "flower", .health = 35},
    {.id = "armor",   .name = "藤编护甲", .icon = "armor",  .durability = 120, .repair = {{"grass", 3}, {"wood", 1}}},
};

// The ids are what initialise() passes to addNode(), which copies hp from the row into the new
// node. A trial site has no drop; it names the panel "trial" instead, which must match an id in
// kPanels.
constexpr NodeRow kNodes[] = {
    {.id = "meteor", .name = "陨星矿",   .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"star", 3}, {"stone", 1}}, .regrow = 210, .eco = -0.4, .level = 3, .solid = true, .size = 78},
    {.id = "lumen",  .name = "光蕴植株",                    .hp = 1, .time = 0.9, .drop = {{"essence", 3}},            .regrow = 150,               .level = 5, .size = 78},
    {.id = "trial",  .name = "遗迹试炼",                    .hp = 1, .time = 1, .solid = true, .panel = "trial", .size = 122},
};

// A row makes either an item or a building, depending on which of the two fields is set. The
// figures in the descriptions are typed by hand: the synthesizer's 30 seconds and 5, 4, 3 and 4
// goods repeat kProducers, and the garden's 0.04 and 0.025 repeat kAuras. Change both places
// together.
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

// Most of these need only an id. The chest lets goods go both ways while the synthesizer only
// gives them out, and the synthesizer's grid flag is what step() reads to leave its production
// alone in the odyssey.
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

// Two chains run side by side, matter and mind, with one technology of each per level from 3 to 8.
// Each asks for the one before it in its own chain, and the first two hang on "crystal" and
// "ward". The mind technology of a level is also the one that level's trial asks for, and the
// promotion out of that level wants both.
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


// ---- The tiers ----------------------------------------------------------------

constexpr tiers::TierRow kTiers[] = {
    {1, "初醒", "采集、合成、种植与营地生存"},
    {2, "协同", "晶能供电、自动采矿与文明专注"},
    {3, "觉醒", "闪步、连锁灯阵与配电谜题"},
    {4, "远航", "镜沙遗境、跨图归途与折跃货栈"},
    {5, "同频", "配方自动化、晶能调度与跨图补给"},
    {6, "塑能", "星环残骸、意识投影臂与能量武器"},
    {7, "守序", "多地图生态织网与土地修复"},
    {8, "信使", "取得六个营地同意，接续星海信号"},
    {9, "归一", "守护或归源；留下后可自由建造"},
};

// From each tier to the next: where, what it asks (besides clarity 60) and
// the chapter guide's step. Costs are resonance.
using tiers::Rite;
// The station is the id of the building where the promotion takes place, and the trial is an id
// from kTrials. For example, going from 3 to 4 takes the observatory, optics and attunement, the
// tide trial, ecology 60 and 8 resonance. The first two rows name a rite and have no title or
// text; the last also wants the archive and all the trials.
constexpr tiers::PromotionRow kPromotions[] = {
    {.from = 1, .target = 2, .rite = Rite::resonator, .station = "resonator",   .techs = {"crystal", "resonate"},         .cost = 8,  .ecology = 60},
    {.from = 2, .target = 3, .rite = Rite::beacon,    .station = "beacon",      .techs = {"ward"},                        .cost = 10},
    {.from = 3, .target = 4, .station = "observatory", .techs = {"optics", "attunement"},       .trial = "tide",        .cost = 8,  .ecology = 60, .title = "让星光有一个落点",     .text = "调查西岸潮汐回声，建造观星仪，晋升远航。"},
    {.from = 4, .target = 5, .station = "gate",        .techs = {"spatial", "memory"},          .trial = "coordinates", .cost = 10, .ecology = 60, .title = "走过距离，接续记忆",   .text = "修复北方破碎坐标，在折跃门晋升同频。"},
    {.from = 5, .target = 6, .station = "synthesizer", .techs = {"synthesis", "symbiosis"},     .trial = "grove",       .cost = 12, .ecology = 65, .title = "让创造形成循环",       .text = "修复西北林地，建造自动合成站，晋升塑能。"},
    {.from = 6, .target = 7, .station = "forge",       .techs = {"manifestation", "clarity"},   .trial = "vein",        .cost = 14, .ecology = 70, .title = "力量也需要耐心",       .text = "稳定东岸静默矿脉，在塑能台晋升守序。"},
    {.from = 7, .target = 8, .station = "garden",      .techs = {"restoration", "custodian"},   .trial = "village",     .cost = 16, .ecology = 75, .gardens = 3, .title = "把守护留在土地上", .text = "援助南方聚落，在三个不同区域建设生态花园，晋升信使。"},
    {.from = 8, .target = 9, .station = "ascension",   .techs = {"chronicle", "messenger"},     .trial = "visitor",     .cost = 20, .ecology = 80, .builds = "archive", .allTrials = true, .title = "最后一道门，不是边界", .text = "回应高地来访者，建造档案馆与归一星环，迈入穹砾。"},
};
// Nine tiers need eight promotions. This checks the number only, not that from and target run on
// without a gap, so keep the rows in step by hand when adding a tier.
static_assert(std::size(kPromotions) == std::size(kTiers) - 1, "one promotion from every tier but the last");

// The six ruin trials of tiers 3 to 8. Each option: id, name, cost, seconds, text.
constexpr tiers::TrialRow kTrials[] = {
    {.id = "tide", .name = "潮汐回声", .level = 3, .at = {650, 1530}, .tech = "attunement",
     .intro = "海潮中有一段被遗忘的呼吸。停下来，让自己的节律与它相遇。",
     .options = {{"listen", "静听潮汐", {{"resonance", 3}}, 8, "消耗 3 共鸣，原地调谐 8 秒；移动会中断，可重新开始。"}}},
    {.id = "coordinates", .name = "破碎坐标", .level = 4, .at = {1690, 650}, .tech = "memory",
     .intro = "星门的另一端没有征服者，只有等待重连的旧记忆。",
     .options = {{"repair", "重建坐标", {{"ingot", 2}, {"prism", 1}}, 6, "交付 2 铜锭与 1 棱镜，调谐 6 秒。"}}},
    {.id = "grove", .name = "受伤的林地", .level = 5, .at = {850, 960}, .tech = "symbiosis",
     .intro = "这片土地不需要更多开采。请在遗迹 220 步以内种下三株青杉。",
     .options = {{"restore", "唤回林地", {{"essence", 2}}, 8, "附近三株亲手种下的青杉或树苗，消耗 2 光蕴，调谐 8 秒。"}},
     .planted = 3, .ecology = 12},
    {.id = "vein", .name = "静默矿脉", .level = 6, .at = {2520, 1580}, .tech = "clarity",
     .intro = "过载的矿脉仍在渴求能量。你可以慢慢疏导，也可以承担材料损耗。",
     .options = {{"patience", "耐心疏导", {{"resonance", 5}}, 18, "消耗 5 共鸣，调谐 18 秒。"},
                 {"stabilize", "重建稳定器", {{"alloy", 3}}, 5, "消耗 3 合金，调谐 5 秒。"}}},
    {.id = "village", .name = "沉睡聚落", .level = 7, .at = {1910, 2190}, .tech = "custodian",
     .intro = "陌生的聚落不愿接受你的统治。它们请求渡过缺粮的季节，也希望保留自己的生活。",
     .options = {{"supply", "提供食物", {{"berry", 8}, {"seed", 4}}, 6, "留下 8 浆果和 4 种子，调谐 6 秒；帮助他们继续自己的生活。"},
                 {"teach", "分享种植知识", {{"seed", 8}, {"resonance", 5}}, 10, "留下 8 种子和 5 共鸣，调谐 10 秒；由他们决定何时开始。"}}},
    {.id = "visitor", .name = "最后的来访者", .level = 8, .at = {2830, 730}, .tech = "messenger",
     .intro = "来访者问：如果你能替所有人选择更好的未来，为什么还要等待他们自己醒来？",
     .options = {{"guide", "分享答案，保留选择", {{"resonance", 8}}, 8, "消耗 8 共鸣，调谐 8 秒。把你的经历作为一种可能。"},
                 {"listen", "先听完他的故事", {{"resonance", 4}, {"essence", 3}}, 12, "消耗 4 共鸣与 3 光蕴，调谐 12 秒。让答案在对话中生长。"}}},
};

// What one manifestation at the forge gives.
constexpr Amount kManifest[] = {{"wood", 12}, {"stone", 10}, {"ore", 8}, {"crystal", 4},
                                {"berry", 8}, {"grass", 10}, {"seed", 6}};

// The fixed points of the ores the late tiers open.
constexpr Point kMeteors[] = {{2590, 890}, {2710, 660}, {2910, 960}, {2320, 1190},
                              {3020, 1220}, {2200, 730}, {1920, 880}, {2080, 1500}};
// Like the meteors, these are placed once, when the expansion section is first made. Adding a
// point here does not add it to a journey that already has its section.
constexpr Point kLumens[] = {{770, 1190}, {1140, 940}, {1590, 2140}, {2280, 2210},
                             {1530, 2370}, {2430, 1910}, {940, 1920}, {1920, 2000}};

// Buildings that work on their own each step. A producer adds its goods to
// its own bag every period (classic campaign; on the grid in the odyssey);
// an aura restores the land and gives resonance while it stands.
struct Producer {
  // Compared with Building::type in step(), so it must be spelled like the id in kBuildings.
  std::string_view type;
  double period;      // seconds
  Amounts<4> goods;   // per period
  std::int64_t cap;   // of each good in its bag
  int catchUp;        // periods made at most at once
};
// Starting from an empty bag, wood reaches the cap of 150 after 30 periods, stone and berries
// after 38 and ore after 50. The catch-up limit of 100 periods is above all of these, so after a
// long absence the cap is what holds the amounts back.
constexpr Producer kProducers[] = {
    {"synthesizer", 30, {{"wood", 5}, {"stone", 4}, {"ore", 3}, {"berry", 4}}, 150, 100},
};
// An aura has no bag and no timer: step() applies it in proportion to dt for every matching
// building, so several of them add up.
struct Aura {
  std::string_view type;
  double ecology, resonance;  // per second, each up to 100
};
// One garden gives 0.04 * 60 = 2.4 ecology and 0.025 * 60 = 1.5 resonance a minute; three give
// three times as much.
constexpr Aura kAuras[] = {{"garden", 0.04, 0.025}};

// ---- Hooks ------------------------------------------------------------------------

void addNode(GameState& s, std::string id, std::string_view type, Point at) {
  MapNode n;
  n.id = std::move(id);
  n.type = std::string(type);
  n.x = at.x;
  n.y = at.y;
  // The type must be a row of the node table, because the result of find() is used without a test.
  // Trial sites get their trialId afterwards from the caller.
  n.hp = NODES().find(type)->hp;
  s.nodes.push_back(std::move(n));
}

// Lets initialise() run again on the same journey without placing a trial site twice.
bool hasNode(const GameState& s, std::string_view id) {
  return std::any_of(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) { return n.id == id; });
}

void initialise(GameState& s, const JourneyOptions& options) {
  // The trial sites stand on the home island; one lost from a save comes back.
  if (inHome(s))
    for (const tiers::TrialRow& t : kTrials) {
      // The id is built from the trial's own, as in "trial-tide", so it is the same on every run
      // and a missing site can be told from one that is there.
      const std::string id = "trial-" + std::string(t.id);
      if (hasNode(s, id)) continue;
      addNode(s, id, "trial", t.at);
      // addNode() appends, so back() is the site just made. Without the trialId, validate() would
      // refuse the saved node and nodeName() could not name it.
      s.nodes.back().trialId = std::string(t.id);
    }
  // A section that is already there means the ores were placed before, so leaving here keeps them
  // from being doubled. Everything below runs once per journey, whereas the trial sites above are
  // checked on each call.
  if (!kExpansion.absent(s)) return;
  kExpansion.make(s);
  // The number is the length of the node list at that moment, and each addition makes it one
  // longer, so these ids never repeat among themselves. With 40 nodes present the meteors become
  // x40 to x47 and the lumens x48 to x55.
  for (const Point& p : kMeteors) addNode(s, "x" + std::to_string(s.nodes.size()), "meteor", p);
  for (const Point& p : kLumens) addNode(s, "x" + std::to_string(s.nodes.size()), "lumen", p);
  // A journey saved before the tiers existed (version 2, whose section is
  // dropped unread) that had lit the beacon goes on at tier 3.
  if (options.loading && s.chapterCompleted) {
    // This branch is reached only while loading, and only when the section was absent, so it can't
    // lower a journey that already has its tiers back to 3.
    s.level = 3;
    if (s.status == "won") s.status = "playing";
    // Raises low health to 120 but never lowers it: 90 becomes 120 and 150 stays.
    s.player.hp = std::max(s.player.hp, 120.0);
    s.journal.insert(s.journal.begin(), JournalEntry{day(s), "旧旅程已接续：星火为你开启了三级。"});
    // The new entry went in at the front, so cutting the list to its limit drops entries from the
    // far end and keeps the one just written.
    if (s.journal.size() > world::journalLimit) s.journal.resize(world::journalLimit);
  }
}

// The string test has to come first, as get_ref needs a value that really is a string.
bool listedTrial(const Json& id) { return id.is_string() && tiers::findTrial(id.get_ref<const std::string&>()); }

// The section, every building's store and the trial sites; on stored maps too.
const char* validate(const Json& r, int) {
  // The answer is the text of the first rule broken, or null when all hold. The record is still
  // raw JSON here, so each value's presence and type are tested before it is used.
  const Json* x = member(r, "expansion");
  if (!x || !x->is_object()) return "遗迹进度无效";
  const Json* completed = member(*x, "completed");
  if (!completed || !isList(*completed, std::size(kTrials))) return "遗迹进度无效";
  for (std::size_t i = 0; i < completed->size(); ++i) {
    // Each entry must be a known trial and differ from all those before it, so a list that passes
    // can hold no more than the six trials, each once.
    if (!listedTrial((*completed)[i])) return "遗迹进度无效";
    for (std::size_t j = 0; j < i; ++j)
      if ((*completed)[j] == (*completed)[i]) return "遗迹进度无效";
  }
  const Json* choices = member(*x, "choices");
  if (!choices || !choices->is_object()) return "遗迹选择无效";
  // An option is looked up within its own trial, not among all options: "listen" is accepted under
  // "tide" and "visitor" but refused under "grove".
  for (const auto& [trial, option] : choices->items()) {
    const tiers::TrialRow* t = tiers::findTrial(trial);
    if (!t || !option.is_string() || !tiers::findOption(*t, option.get_ref<const std::string&>())) return "遗迹选择无效";
  }
  // A missing or null ending means none has been chosen yet. Otherwise only the two words used by
  // the ending buttons pass.
  const Json* ending = member(*x, "ending");
  if (ending && !ending->is_null() && *ending != "stay" && *ending != "return") return "能力状态无效";
  for (const char* key : {"dashCooldown", "returnCooldown", "manifestCooldown", "shifts"})
    if (!memberInRange(*x, key)) return "能力状态无效";
  // Every building's store: listed items, whole counts 0..9999.
  if (const Json* buildings = member(r, "buildings"); buildings && buildings->is_array())
    for (const Json& b : *buildings) {
      // A building without a store is fine and is skipped, but one that has a store must have it
      // as an object.
      const Json* bag = member(b, "inventory");
      if (!bag) continue;
      if (!bag->is_object()) return "储物箱数据无效";
      for (const auto& [item, n] : bag->items())
        if (!ITEMS().contains(item) || !isWhole(n, 0, 9999)) return "储物箱数据无效";
    }
  if (const Json* nodes = member(r, "nodes"); nodes && nodes->is_array())
    for (const Json& n : *nodes) {
      // Only trial sites carry a trialId, so other nodes pass without one. A site must name a
      // trial from the table, or its panel and name would have nothing to look up.
      if (!memberIs(n, "type", "trial")) continue;
      const Json* trial = member(n, "trialId");
      if (!trial || !listedTrial(*trial)) return "遗迹位置无效";
    }
  return nullptr;
}

// Cooldowns, the attunement, and the buildings that work on their own.
void step(GameState& s, const StepInput& in) {
  // Without the section nothing here runs, neither the cooldowns nor the producers and auras.
  ExpansionState* x = kExpansion.in(s);
  if (!x) return;
  const double dt = in.dt;
  // Looping over pointers changes the fields themselves. Each stops at zero, so 0.02 seconds left
  // with a step of 0.05 gives 0 and not a negative rest.
  for (double* cooldown : {&x->dashCooldown, &x->returnCooldown, &x->manifestCooldown})
    *cooldown = std::max(0.0, *cooldown - dt);
  // The last argument says whether the attunement was disturbed: moving or attacking counts only
  // if the player was attuning in this step.
  tiers::stepChannel(s, dt, in.attuning && (in.moved || in.attacked));

  // Read once before the loop, since the campaign is the same for every building.
  const bool onGrid = campaign(s) == "odyssey";
  for (Building& b : s.buildings) {
    for (const Producer& p : kProducers) {
      if (b.type != p.type) continue;
      const BuildingRow* row = BUILDINGS().find(b.type);
      // In the odyssey, a type marked for the grid is passed over before its bag or its production
      // time is touched. Types without that mark would still produce here in either campaign.
      if (onGrid && row && row->grid) continue;
      // Whole periods since the last production, limited by catchUp. With productionAt 100 and the
      // time at 175, 75 / 30 = 2.5 gives 2 periods, hence 10 wood, 8 stone, 6 ore and 8 berries.
      // After 3900 seconds, 130 periods are cut to 100.
      const double periods = std::min<double>(p.catchUp, std::floor((s.time - b.productionAt) / p.period));
      // Also covers a production time later than the present one, which gives a negative count.
      // productionAt stays as it is, so the waiting time goes on adding up over many short steps.
      if (periods < 1) continue;
      // The bag is created only when there is something to put in it; the lines below need it to
      // exist.
      if (!b.inventory) b.inventory.emplace();
      for (const Amount& a : p.goods) {
        std::int64_t& held = (*b.inventory)[a.id];
        // Each good is capped by itself, so a full one does not stop the others: 148 wood plus 5
        // becomes 150 while the ore goes on rising.
        held = std::min(p.cap, held + static_cast<std::int64_t>(periods) * a.count);
      }
      // The count starts again from the present time and not from the end of the last full period,
      // so time beyond the periods made is not carried over. It is set once, after all the goods,
      // because they share the same period count.
      b.productionAt = s.time;
    }
    for (const Aura& a : kAuras) {
      if (b.type != a.type) continue;
      // The sum is cut at 100, so 99.999 plus a small gain ends exactly there. The test before it
      // leaves a value already at 100 or more untouched.
      if (s.ecology < 100) s.ecology = std::min(100.0, s.ecology + a.ecology * dt);
      gainResonance(s, a.resonance * dt);
    }
  }
}

// ---- Actions and station buttons ------------------------------------------------------

ActionResult dashRow(GameState& s, const ActionArgs& a) {
  // The tool names the direction; the page passes where the keys and the stick point.
  if (a.has("dx") || a.has("dy")) return tiers::dash(s, a.number("dx", 0), a.number("dy", 0));
  // Reached only when neither dx nor dy was given. If just one of them is, the other counts as 0,
  // so dx 1 alone dashes along (1, 0).
  const Point d = a.point("direction");
  return tiers::dash(s, d.x, d.y);
}

// Each row ties an id to a function in the tiers namespace and lists, as follow flags, what the
// caller does afterwards. Mind the trial row: "selected" carries the trial's id and "trial"
// carries the chosen option, in the order startTrial() takes them. Swapping the two would look up
// an option among the trials.
constexpr ActionRow kActions[] = {
    {.id = "dash", .feature = "闪步", .run = dashRow, .follow = kOutdoors,
     .params = {{.name = "dx", .shown = "DX", .kind = Arg::number, .optional = true},
                {.name = "dy", .shown = "DY", .kind = Arg::number, .optional = true}},
     .key = "KeyQ"},
    {.id = "return", .feature = "归途", .run = [](GameState& s, const ActionArgs&) { return tiers::returnToCampfire(s); },
     .follow = kSave | kOutdoors, .key = "KeyR"},
    {.id = "trial", .attribute = "trial", .feature = "遗迹试炼",
     .run = [](GameState& s, const ActionArgs& a) { return tiers::startTrial(s, a.get("selected"), a.get("trial")); },
     .follow = kSave | kCloseOnOk, .params = {{.name = "selected", .shown = "TRIAL"}, {.name = "trial", .shown = "OPTION"}}},
    {.id = "ending", .attribute = "ending", .feature = "最终选择",
     .run = [](GameState& s, const ActionArgs& a) { return tiers::chooseEnding(s, a.get("ending")); },
     .params = {{.name = "ending", .shown = "stay|return"}}},
    {.id = "freeplay", .feature = "自由生存", .run = [](GameState& s, const ActionArgs&) { return tiers::freePlay(s); },
     .follow = kSave | kFresh | kCloseOnOk},
};

// Station buttons also receive the building they were pressed at, which promote, beacon, ascend
// and manifest pass on. "manifest:" is a prefix of 9 characters, so substr(9) leaves what follows
// it: "manifest:wood" gives "wood". If the prefix changes, the number must too. The two endings
// need no building and go through the same chooseEnding() as the action above.
constexpr StationRow kStations[] = {
    {.action = "promote", .run = [](GameState& s, std::string_view, Building& b) { return tiers::promote(s, b); }},
    {.action = "beacon", .run = [](GameState& s, std::string_view, Building& b) { return tiers::lightBeacon(s, b); }},
    {.action = "ascend", .run = [](GameState& s, std::string_view, Building& b) { return tiers::ascend(s, b); }},
    {.action = "manifest:",
     .run = [](GameState& s, std::string_view action, Building& b) { return tiers::manifest(s, b, action.substr(9)); },
     .closes = true},
    {.action = "ending:stay", .run = [](GameState& s, std::string_view, Building&) { return tiers::chooseEnding(s, "stay"); }},
    {.action = "ending:return",
     .run = [](GameState& s, std::string_view, Building&) { return tiers::chooseEnding(s, "return"); }},
};

// ---- Answers ---------------------------------------------------------------------------

std::string tierName(std::int64_t level) {
  // A level outside the table gives an empty name, so callers need no range check of their own.
  const tiers::TierRow* t = tiers::findTier(level);
  return t ? std::string(t->name) : std::string();
}

std::string tierDescription(std::int64_t level) {
  const tiers::TierRow* t = tiers::findTier(level);
  return t ? std::string(t->description) : std::string();
}

std::string promotionStation(std::int64_t level) {
  // Empty for the last tier, since no row leads on from 9.
  const tiers::PromotionRow* p = tiers::promotionFrom(level);
  return p ? std::string(p->station) : std::string();
}

std::optional<Goal> guideGoal(const GameState& s) {
  // The guide is a local copy, so its texts can be moved out of it into the goal.
  tiers::Guide g = tiers::chapterGuide(s);
  return Goal{std::move(g.title), std::move(g.text), std::move(g.progress), std::move(g.hint)};
}

std::string endingChoice(const GameState& s) {
  const ExpansionState* x = kExpansion.in(s);
  // An empty text covers both a journey without the section and one where no ending has been
  // chosen.
  return x && x->ending ? *x->ending : std::string();
}

void abilities(const GameState& s, Abilities& a) {
  // Writes only what it knows: without the section or a running attunement, the matching fields
  // keep the values the caller gave them.
  if (const ExpansionState* x = kExpansion.in(s)) {
    a.dash = x->dashCooldown;
    a.returnHome = x->returnCooldown;
  }
  // A duration of zero is skipped to avoid dividing by it. The result is a percentage: 2 seconds
  // of 8 give 25, and anything past the end stays at 100.
  if (s.channel && s.channel->duration > 0)
    a.attune = std::clamp(s.channel->elapsed / s.channel->duration, 0.0, 1.0) * 100;
}

std::optional<std::vector<std::pair<std::string, std::string>>> completedTrials(const GameState& s) {
  std::vector<std::pair<std::string, std::string>> out;
  const ExpansionState* x = kExpansion.in(s);
  // A journey without the section answers with an empty list and not with nullopt, so the caller
  // still gets a list.
  if (!x) return out;
  for (const std::string& id : x->completed) {
    const tiers::TrialRow* t = tiers::findTrial(id);
    if (!t) continue;
    const std::string* chosen = x->choices.find(id);
    // The option is sought within its own trial. If no choice is recorded for a completed trial,
    // the trial is still listed, with an empty option name.
    const tiers::TrialOption* o = chosen ? tiers::findOption(*t, *chosen) : nullptr;
    out.emplace_back(std::string(t->name), o ? std::string(o->name) : std::string());
  }
  return out;
}

std::optional<std::string> nodeName(const GameState&, const MapNode& n) {
  // Returns nullopt for every node that isn't a trial site with an id, which leaves naming it to
  // the caller.
  if (n.type != "trial" || !n.trialId) return std::nullopt;
  const tiers::TrialRow* t = tiers::findTrial(*n.trialId);
  return t ? std::optional<std::string>(std::string(t->name)) : std::nullopt;
}

// The ids are how a panel is asked for; "trial" is the one the trial node names in kNodes.
constexpr PanelRow kPanels[] = {
    {.id = "journey", .title = "穹砾 · 文明之路", .eyebrow = "从一根树枝，到整个星海", .build = tiers::journeyPanel},
    {.id = "trial", .title = "遗迹试炼", .eyebrow = "遗迹试炼", .build = tiers::trialPanel},
};

constexpr StationSection kStationSections[] = {{.part = StationPart::last, .html = tiers::forgeSection}};

// The tables handed over are constants at namespace scope and so outlive the returned module. A
// hook or table left out of this list has no effect, however complete its code is.
Module expansionModule() {
  return {.name = "expansion",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .techs = kTechs,
          // Version 2 knew nothing of the tiers: its record goes on from the beacon.
          .save = {.checkFrom = 3, .droppedBelow = 3, .storedMaps = true},
          .initialise = initialise,
          .validate = validate,
          .load = loadSection<ExpansionState>,
          .step = step,
          .actions = kActions,
          .stations = kStations,
          .answers = {.tierName = tierName,
                      .tierDescription = tierDescription,
                      .promotionStation = promotionStation,
                      .promotionConditions = [](const GameState& s) -> std::optional<std::vector<Condition>> {
                        // The lambda only turns the result into the optional type this answer must
                        // have; the conditions themselves come from the tiers namespace.
                        return tiers::promotionConditions(s);
                      },
                      .guideGoal = guideGoal,
                      .advice = tiers::adviceList,
                      .endingChoice = endingChoice,
                      .abilities = abilities,
                      .nodeName = nodeName,
                      .completedTrials = completedTrials},
          .panels = kPanels,
          .stationSections = kStationSections,
          .figures = {.draw = tiers::drawTrialSite}};
}

}  // namespace

namespace tiers {

// These views give other sources read access to the tables, which are otherwise private to the
// unnamed namespace above.
std::span<const TierRow> tierTable() { return kTiers; }
std::span<const PromotionRow> promotionTable() { return kPromotions; }
std::span<const TrialRow> trialTable() { return kTrials; }
std::span<const Amount> manifestTable() { return kManifest; }

// Like the other lookups here, returns a pointer into a constant table, valid for the whole run
// and not to be freed, or null when nothing matches.
const TierRow* findTier(std::int64_t level) {
  for (const TierRow& t : kTiers)
    if (t.level == level) return &t;
  return nullptr;
}

// Searches by the tier being left, not the one being reached: 3 finds the row that leads to 4, and
// 9 finds none.
const PromotionRow* promotionFrom(std::int64_t level) {
  for (const PromotionRow& p : kPromotions)
    if (p.from == level) return &p;
  return nullptr;
}

const TrialRow* findTrial(std::string_view id) {
  for (const TrialRow& t : kTrials)
    if (t.id == id) return &t;
  return nullptr;
}

// An option with an empty id is never matched, so an empty request returns null even if a row has
// unfilled option places.
const TrialOption* findOption(const TrialRow& trial, std::string_view id) {
  for (const TrialOption& o : trial.options)
    if (!o.id.empty() && o.id == id) return &o;
  return nullptr;
}

}  // namespace tiers

// Initialising this constant is what registers the module, at program start; its value is not read
// here. The order in which separate sources initialise such objects isn't fixed by the language,
// so expansionModule() should go on relying only on constexpr tables and functions.
[[maybe_unused]] const bool kDeclared = declareModule(expansionModule());

}  // namespace qiongli
