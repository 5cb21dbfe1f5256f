// The body in the world and the survival handbook: the living section's
// felt body temperature, which drifts towards the season, the weather and the
// camp around the player; the fish caught; and the eleven handbook goals,
// whose rewards are claimed once each.

#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/text.h"
#include "core/validate.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

constexpr double kDrift = 0.3;  // °C per second towards the felt temperature
constexpr double kCurrencyLimit = 100000;  // handbook rewards lift currencies up to this, past the usual caps

// What a goal counts; `ids` says which things count where a kind needs them.
enum class Count {
  crafted,     // of `ids`, those in `crafted`
  standing,    // of `ids`, the building types standing on the current map
  nights,      // stats.nights
  fish,        // living.fishCaught
  discovered,  // 1 when `ids`' first is in `discoveries`
  planted,     // stats.planted
  visited,     // of `ids`, the regions in `visited`
  maps,        // maps set foot on (1 without the expedition record)
  kinds,       // kinds of creature defeated
  wardens,     // region wardens defeated
  level,       // the tier
};

// A goal is met when progressOf reaches `goal`. Where a kind counts `ids`, as crafted, standing
// and visited do, that number equals the length of the list, so all of them are needed.
struct GoalRow {
  std::string_view id, name, text;
  int goal;
  Count count;
  Ids<5> ids;
  Amounts<2> reward;  // items go through the bag's cap; insight and resonance are added whole
};

// The panel shows the goals in this order. The record keeps the `id` of each claimed row and
// validate refuses an id it can't find here, so renaming or removing a row makes records that
// claimed it invalid.
constexpr GoalRow kGoals[] = {
    {"tools",   "把双手变成工具",   "制作石斧与石镐，开始采集木材和矿石。",                         2, Count::crafted,    {"axe", "pickaxe"},                                {{"berry", 4}}},
    {"camp",    "第一处落脚地",     "建造营火与庇护所，让荒野成为家。",                             2, Count::standing,   {"campfire", "shelter"},                           {{"wood", 5}}},
    {"night",   "看见第二个清晨",   "平安度过第一个夜晚。可以在营火旁用睡袋休息。",                 1, Count::nights,     {},                                                {{"flower", 3}}},
    {"fish",    "水边的耐心",       "制作钓竿，在涟漪鱼塘钓到三次鱼。",                             3, Count::fish,       {},                                                {{"mushroom", 4}}},
    {"soup",    "一锅属于自己的汤", "用烹饪锅炖煮并领取一份鱼汤。",                                 1, Count::discovered, {"dish:fishsoup"},                                 {{"fur", 2}}},
    {"plant",   "归还给土地",       "种下六颗种子，修复你的家园。",                                 6, Count::planted,    {},                                                {{"resonance", 4}}},
    {"explore", "岛屿的每一面",     "踏足岛上五类区域，二级开放星陨高地。",                         5, Count::visited,    {"bay", "forest", "meadow", "ridge", "highland"}, {{"insight", 6}}},
    {"rifts",   "星门之外",         "穿过虫洞，踏足四张地图。各地图的营地和资源独立保留。",         4, Count::maps,       {},                                                {{"arrow", 24}}},
    {"hunter",  "认识荒野的邻居",   "击败三种不同的野怪，学习它们的弱点与攻击预警。",               3, Count::kinds,      {},                                                {{"silk", 3}, {"fang", 3}}},
    {"wardens", "裂隙的守望",       "击败三名区域守卫。区域守卫只掉落一次奖励。",                   3, Count::wardens,    {},                                                {{"riftcore", 2}}},
    {"ascend",  "从荒野到星海",     "成长到穹砾，完成文明旅程。",                                   9, Count::level,      {},                                                {{"resonance", 10}}},
};

static_assert(std::size(kGoals) == 11, "the handbook holds eleven goals");

const GoalRow* findGoal(std::string_view id) {
  for (const GoalRow& g : kGoals)
    if (g.id == id) return &g;
  return nullptr;
}

// Worked out afresh from the state at each call and not capped, so the result can pass `goal`, and
// can fall again, as when a building counted by `standing` is gone.
double progressOf(const GameState& s, const GoalRow& g) {
  // Each id counts once at most: two campfires and no shelter make 1 of 2.
  auto counted = [&](auto&& has) {
    return static_cast<double>(std::count_if(g.ids.begin(), g.ids.end(), has));
  };
  const ExpeditionState* e = expedition(s);
  switch (g.count) {
    case Count::crafted: return counted([&](std::string_view id) { return contains(s.crafted, id); });
    case Count::standing:
      return counted([&](std::string_view id) {
        return std::any_of(s.buildings.begin(), s.buildings.end(), [&](const Building& b) { return b.type == id; });
      });
    case Count::nights: return s.stats.nights;
    case Count::fish: return living(s) ? static_cast<double>(living(s)->fishCaught) : 0;
    case Count::discovered: return !g.ids.empty() && contains(s.discoveries, *g.ids.begin()) ? 1 : 0;
    case Count::planted: return s.stats.planted;
    case Count::visited: return counted([&](std::string_view id) { return contains(s.visited, id); });
    case Count::maps: return e ? static_cast<double>(e->visited.size()) : 1;
    // A creature listed with a count of 0 is not a kind defeated.
    case Count::kinds:
      return e ? static_cast<double>(std::count_if(e->kills.begin(), e->kills.end(), [](const auto& k) { return k.second > 0; }))
               : 0;
    case Count::wardens: return e ? static_cast<double>(e->bosses.size()) : 0;
    case Count::level: return static_cast<double>(s.level);
  }
  return 0;
}

bool claimed(const GameState& s, std::string_view id) {
  const LivingState* l = living(s);
  return l && contains(l->claimed, id);
}

// Shared by the panel, the ready count and the claim itself, so all three agree. It demands the
// living section, and claimHandbook relies on that when it uses living(s) without a test.
bool claimable(const GameState& s, const GoalRow& g) {
  return s.status == "playing" && living(s) && !claimed(s, g.id) && progressOf(s, g) >= g.goal;
}

// Whatever the item table lacks is taken for a currency. currency() has to know every such id used
// in a reward, or claimHandbook would pass it to give as an item.
bool isCurrency(std::string_view id) { return !ITEMS().contains(id); }

double* currency(GameState& s, std::string_view id) {
  if (id == "insight") return &s.insight;
  if (id == "resonance") return &s.resonance;
  return nullptr;
}

// Checks every reward first and pays only when all of them fit, so a refusal leaves the goal
// unclaimed and nothing half paid. With 99,994 insight the 6 of `explore` reach the limit of
// 100,000 exactly and pass; with 99,995 the claim is refused.
ActionResult claimHandbook(GameState& s, std::string_view id) {
  const GoalRow* g = findGoal(id);
  if (!g || !claimable(s, *g)) return fail(s, "手册条件未完成或奖励已经领取");
  for (const Amount& a : g->reward) {
    const double limit = isCurrency(a.id) ? kCurrencyLimit : static_cast<double>(world::stackLimit);
    if (amount(s, a.id) + a.count > limit) return fail(s, "请先腾出背包空间");
  }
  living(s)->claimed.emplace_back(g->id);
  for (const Amount& a : g->reward) {
    if (double* field = currency(s, a.id)) {
      *field += a.count;
    } else {
      const Amount one[] = {a};
      give(s, one);
    }
  }
  say(s, "手册完成：" + std::string(g->name) + "。奖励已放进行囊。", true);
  return {.ok = true};
}

int handbookReady(const GameState& s) {
  return static_cast<int>(std::count_if(std::begin(kGoals), std::end(kGoals), [&](const GoalRow& g) { return claimable(s, g); }));
}

void initialise(GameState& s, const JourneyOptions&) {
  if (kLiving.absent(s)) kLiving.make(s);
}

// A claimed id names a goal of the handbook, once.
const char* validate(const Json& r, int) {
  // A record without the section passes; one that has it must have all three fields in order. The
  // result is null for a good record, otherwise an error text.
  const Json* l = member(r, "living");
  if (!l) return nullptr;
  const char* bad = "四季与手册数据无效";
  if (!l->is_object() || !memberInRange(*l, "temperature", -20, 60)) return bad;
  const Json* fish = member(*l, "fishCaught");
  if (!fish || !isWhole(*fish, 0, 100000)) return bad;
  const Json* claimed = member(*l, "claimed");
  if (!claimed || !claimed->is_array()) return bad;
  // The string test has to precede get, which throws on another type. Since each entry must be a
  // known goal and differ from those before it, the loop gets no further than the twelfth entry,
  // so comparing pairs stays cheap however long the list is.
  for (std::size_t i = 0; i < claimed->size(); ++i) {
    if (!(*claimed)[i].is_string() || !findGoal((*claimed)[i].get<std::string>())) return bad;
    for (std::size_t j = 0; j < i; ++j)
      if ((*claimed)[j] == (*claimed)[i]) return bad;
  }
  return nullptr;
}

// Moves the body by at most 0.3 °C a second and never past the felt value: at 20 with 10 felt and
// dt 0.5, the gap of -10 is clamped to -0.15, giving 19.85. dt must not be negative, or the
// clamp's bounds would cross.
void step(GameState& s, const StepInput& in) {
  LivingState* body = living(s);
  if (!body) return;
  double felt = feltTemperature(s);
  double delta = std::clamp(felt - body->temperature, -kDrift * in.dt, kDrift * in.dt);
  body->temperature += delta;
  // Exactly 6 and 33 still cost nothing. From level 8 the drain stops, though the temperature goes
  // on drifting.
  if (s.level < 8 && (body->temperature < 6 || body->temperature > 33)) {
    s.player.hunger = std::max(0.0, s.player.hunger - 0.025 * in.dt);
    s.player.clarity = std::max(0.0, s.player.clarity - 0.035 * in.dt);
  }
}

// Every cast at a pond counts, whether it lands a fish or not.
void hit(GameState& s, const MapNode& node) {
  // applyHit calls this for every hit that lands, before it looks whether the node is used up, so
  // the last hit counts too.
  if (node.type == "pond")
    if (LivingState* body = living(s)) body->fishCaught += 1;
}

// Warming food moves the body halfway back to a comfortable 25 °C.
void eaten(GameState& s, const ItemRow& item) {
  // A body at 9 goes to 17, and one at 33 comes down to 29. `warmth` only decides whether this
  // happens, not by how much.
  if (item.warmth)
    if (LivingState* body = living(s)) body->temperature += (25 - body->temperature) / 2;
}

void rescued(GameState& s) {
  if (LivingState* body = living(s)) body->temperature = 25;
}

// ---- The handbook panel ------------------------------------------------------------

std::string para(std::string_view text, std::string_view cls = {}) {
  // Only `text` is escaped; `cls` goes in as it stands and must be a fixed class name.
  return "<p" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" + escapeHtml(text) + "</p>";
}

// Without a living section the card shows 25, which reads as comfortable. The limits of 6 and 33
// are written again here and must follow those in step.
std::string seasonCard(const GameState& s) {
  const Season now = season(s);
  const LivingState* l = living(s);
  const double felt = l ? l->temperature : 25;
  const std::string feeling = felt < 6    ? "寒冷：寻找营火、披肩或喝鱼汤"
                              : felt > 33 ? "炎热：前往庇护所避暑"
                                          : "体感舒适";
  std::string names = "<div class=\"camp-summary handbook-seasons\">";
  for (int i = 0; i < 4; ++i)
    names += std::string("<span") + (i == now.index ? " class=\"current\"" : "") + ">" + escapeHtml(seasonName(i)) + "</span>";
  names += "</div>";
  // Minutes are rounded up, so 61 seconds left read as 2, and the count doesn't show 0 while time
  // remains.
  return "<article class=\"camp-card handbook-season\"><div class=\"camp-card-main\"><h3>" +
         escapeHtml(std::string(now.name) + " · 第 " + std::to_string(now.day) + " / 4 天") + "</h3>" + para(now.tip) +
         para("体感 " + intText(felt) + "℃ · " + feeling) +
         para("约 " + std::to_string(static_cast<long long>(std::ceil(now.remaining / 60))) + " 分钟后进入" +
                  std::string(now.next) + "，世界暂停时不计时。",
              "camp-note") +
         names + "</div></article>";
}

std::string rewardText(const GoalRow& g) {
  std::string text;
  for (const Amount& a : g.reward) {
    if (!text.empty()) text += "、";
    text += std::string(resourceName(a.id)) + " ×" + std::to_string(a.count);
  }
  return text;
}

// `taken` and `ready` can't both hold, because claimable refuses a claimed goal. The disabled
// button is only for show: claimHandbook tests the conditions again when its action runs.
std::string goalCard(const GameState& s, const GoalRow& g) {
  // Capped and rounded down for display: 8 planted of 6 shows 6 / 6, and part of a step isn't
  // shown as done.
  const double progress = std::min<double>(g.goal, std::floor(progressOf(s, g)));
  const bool taken = claimed(s, g.id);
  const bool ready = claimable(s, g);
  const std::string label = taken ? "已领取" : ready ? "领取奖励" : "继续探索";
  // 2 of 3 gives 66.7, rounded to 67. Every `goal` must be above zero, as it is the divisor.
  const long long width = std::lround(progress / g.goal * 100);
  return "<article class=\"camp-card handbook-goal" + std::string(taken ? " claimed" : "") +
         "\"><div class=\"camp-card-main\"><h3>" + escapeHtml(g.name) + " <small>" +
         escapeHtml(floorText(progress) + " / " + std::to_string(g.goal)) + "</small></h3>" + para(g.text) +
         "<span class=\"camp-bar\" aria-hidden=\"true\"><i style=\"width:" + std::to_string(width) + "%\"></i></span>" +
         para("奖励：" + rewardText(g), "camp-note") + "<div class=\"camp-buttons\"><button type=\"button\"" +
         (ready ? " class=\"primary\"" : "") + " data-claim=\"" + escapeHtml(g.id) + "\"" + (ready ? "" : " disabled") +
         ">" + escapeHtml(label) + "</button></div></div></article>";
}

PanelView handbookPanel(const PanelContext& c) {
  const GameState& s = c.state;
  std::string body = "<div class=\"camp-callout\">" + para("共鸣、生态和晋升从哪里来？成长指引里有每一步的做法。") +
                     "<div class=\"camp-buttons\"><button type=\"button\" data-do=\"growth\">共鸣与生态指引</button></div></div>";
  body += "<div class=\"camp-cards\">" + seasonCard(s);
  for (const GoalRow& g : kGoals) body += goalCard(s, g);
  body += "</div>";
  body += para("钓鱼：合成枝编钓竿，地图蓝色标记处寻找鱼塘，靠近点击或按 E。移动会中断等待。低于 6℃ 或高于 33℃ "
               "会额外消耗饱食与意识；八级后不再受体温影响。",
               "camp-note");
  return {.body = body, .footer = "每季四个游戏日。每条手册奖励只可领取一次。"};
}

// The attribute matches the data-claim that goalCard writes on its button, so the goal's id
// arrives as the argument `claim`.
constexpr ActionRow kActions[] = {
    {.id = "claim", .attribute = "claim", .feature = "生存手册奖励",
     .run = [](GameState& s, const ActionArgs& a) { return claimHandbook(s, a.get("claim")); },
     .params = {{.name = "claim", .shown = "GOAL"}}},
};

constexpr PanelRow kPanels[] = {
    {.id = "handbook", .title = "荒野生存手册", .eyebrow = "把每一件小事，变成旅程", .build = handbookPanel},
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
          .answers = {.handbookReady = handbookReady},
          .panels = kPanels};
}

}  // namespace

// Registration is the side effect of initialising this constant during static initialisation;
// nothing here reads the value. The action and panel tables are constexpr and therefore ready by
// then.
[[maybe_unused]] const bool kDeclared = declareModule(livingModule());

}  // namespace qiongli
