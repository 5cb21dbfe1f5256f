// The rules of the tiers: promotion conditions and the promotions
// themselves, the trials and their attunement, the abilities and the final
// choice. Every action refuses in its stated order and then changes nothing.

#include "core/movement.h"
#include "core/queries.h"
#include "core/text.h"
#include "core/tiers.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qiongli::tiers {
namespace {

// Decides when a journey may rise a tier, and carries out promotions, trials, abilities and the
// ending. The condition builders turn the state into rows of text and a met flag; promote and
// ascend rebuild those rows before charging, while lightBeacon makes its own checks. A trial runs
// in two stages: startTrial opens a channel, and stepChannel adds time to it and asks trialBlocker
// again before it spends and rewards. Cooldowns, finished trials and the ending sit in the
// expansion section, which may be null; then the actions that need it refuse and trials read as
// not completed.
constexpr double kDashStep = 20;
// The farthest dash is 9 steps of 20, so 180 world units.
constexpr int kDashSteps = 9;
constexpr double kDashClarity = 4, kDashCooldown = 5;
// kReturnBelow is added to the campfire's y, so the player arrives beside the fire and not on its
// point.
constexpr double kReturnCost = 2, kReturnCooldown = 45, kReturnBelow = 25;
constexpr double kManifestCost = 3, kManifestCooldown = 5;
constexpr std::string_view kManifestStation = "forge";
constexpr int kManifestLevel = 6;
constexpr double kTrialInsight = 12, kTrialResonance = 6;
constexpr double kPromotionInsight = 8, kPromotionHunger = 60;

// An id the table lacks is shown as it is, so a condition row still names something.
std::string techName(std::string_view id) {
  const TechRow* t = TECHS().find(id);
  return std::string(t ? t->name : id);
}

bool built(const GameState& s, std::string_view type) {
  return std::any_of(s.buildings.begin(), s.buildings.end(), [&](const Building& b) { return b.type == type; });
}

// An empty list has nothing unmet and so passes. chooseEnding relies on this outside the odyssey
// campaign, where addObjectives adds no rows.
bool unmet(const std::vector<Condition>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const Condition& c) { return !c.met; });
}

// The odyssey campaign's objectives of a tier, as conditions; none elsewhere.
void addObjectives(const GameState& s, int tier, std::vector<Condition>& out) {
  if (campaign(s) != "odyssey") return;
  if (auto rows = objectives(s, tier)) out.insert(out.end(), rows->begin(), rows->end());
}

// The pointer leads into the caller's vector, so it holds only while that vector lives and is not
// changed. Null means every row is met.
const Condition* firstUnmet(const std::vector<Condition>& rows) {
  auto it = std::find_if(rows.begin(), rows.end(), [](const Condition& c) { return !c.met; });
  return it == rows.end() ? nullptr : &*it;
}

Condition clarityRow(const GameState& s) {
  return {"意识 ≥" + intText(kClarityNeeded) + " · 当前 " + intText(s.player.clarity), s.player.clarity >= kClarityNeeded};
}

Condition ecologyRow(const GameState& s, int at) {
  return {"生态 ≥" + std::to_string(at) + " · 当前 " + intText(s.ecology), s.ecology >= at};
}

// The text rounds down but the test uses the exact stock: with 11.6 against a cost of 12 the row
// shows 11 and stays unmet, so it never shows a full amount that is refused.
Condition resonanceRow(const GameState& s, int cost) {
  return {"储备 " + std::to_string(cost) + " 共鸣 · 当前 " + floorText(s.resonance), s.resonance >= cost};
}

const ExpansionState* section(const GameState& s) { return kExpansion.in(s); }

bool completed(const GameState& s, std::string_view trial) {
  const ExpansionState* x = section(s);
  return x && contains(x->completed, trial);
}

// The trial's site on the map the player stands on, if it is there.
const MapNode* siteOf(const GameState& s, std::string_view trial) {
  for (const MapNode& n : s.nodes)
    if (n.type == "trial" && n.trialId && *n.trialId == trial) return &n;
  return nullptr;
}

}  // namespace

// ---- Conditions ----------------------------------------------------------------

std::vector<Condition> firstTrialConditions(const GameState& s) {
  // Dereferenced without a test: the promotion table must keep a row that starts from tier 1, just
  // as beaconConditions needs one from tier 2.
  const PromotionRow& row = *promotionFrom(1);
  std::vector<Condition> out;
  for (std::string_view tech : row.techs) {
    const TechRow* t = TECHS().find(tech);
    // Any branch other than "mind", and a tech missing from the table, gets the second label.
    const std::string branch = t && t->branch == "mind" ? "意识" : "物质";
    out.push_back({"完成" + branch + "研究「" + techName(tech) + "」", contains(s.tech, tech)});
  }
  // Capped for the text only, so it reads 0/1 or 1/1: 0.7 nights gives 0, 3.2 nights gives 1. The
  // test beside it uses the raw count.
  const double nights = std::min(1.0, std::floor(s.stats.nights));
  out.push_back({"度过至少一个夜晚 · " + floorText(nights) + "/1", s.stats.nights >= 1});
  out.push_back(ecologyRow(s, row.ecology));
  out.push_back(clarityRow(s));
  out.push_back(resonanceRow(s, row.cost));
  return out;
}

std::vector<Condition> beaconConditions(const GameState& s) {
  const PromotionRow& row = *promotionFrom(2);
  std::vector<Condition> out;
  for (std::string_view tech : row.techs) out.push_back({"掌握「" + techName(tech) + "」", contains(s.tech, tech)});
  out.push_back({"建成" + buildingName("drill"), built(s, "drill")});
  out.push_back({"在星陨高地建成" + buildingName(row.station), built(s, row.station)});
  out.push_back(resonanceRow(s, row.cost));
  addObjectives(s, row.target, out);
  return out;
}

// Covers only the promotions made at a station. For the other rites, and where no promotion starts
// from this level, the list is empty, which unmet would read as passed; ascend therefore checks
// the rite before it asks.
std::vector<Condition> tierConditions(const GameState& s) {
  const PromotionRow* row = promotionFrom(s.level);
  if (!row || row->rite != Rite::station) return {};
  std::vector<Condition> out;
  for (std::string_view tech : row->techs) out.push_back({"掌握「" + techName(tech) + "」", contains(s.tech, tech)});
  if (const TrialRow* t = findTrial(row->trial))
    out.push_back({"完成遗迹「" + std::string(t->name) + "」", completed(s, t->id)});
  out.push_back(ecologyRow(s, row->ecology));
  out.push_back(clarityRow(s));
  out.push_back(resonanceRow(s, row->cost));
  // The set keeps one entry per region, so four gardens spread over two regions count as 2. The
  // odyssey campaign skips this row and brings its own objectives below.
  if (row->gardens > 0 && campaign(s) != "odyssey") {
    std::set<std::string_view> regions;
    for (const Building& b : s.buildings)
      if (b.type == "garden") regions.insert(regionAt(b.x, b.y).id);
    out.push_back({"在三个不同区域建成" + buildingName("garden"), static_cast<int>(regions.size()) >= row->gardens});
  }
  if (!row->builds.empty()) out.push_back({"建成" + buildingName(row->builds), built(s, row->builds)});
  if (row->allTrials) {
    // Looks for each trial of the table in the completed list instead of comparing sizes, so a new
    // table row is required at once. Without the section the condition is unmet.
    const ExpansionState* x = section(s);
    const bool all = x && std::all_of(trialTable().begin(), trialTable().end(),
                                      [&](const TrialRow& t) { return contains(x->completed, t.id); });
    out.push_back({"完成全部六处遗迹", all});
  }
  addObjectives(s, row->target, out);
  return out;
}

// Picks the builder by the rite of the promotion that starts at the current level; where none
// starts, the list is empty.
std::vector<Condition> promotionConditions(const GameState& s) {
  const PromotionRow* row = promotionFrom(s.level);
  if (!row) return {};
  switch (row->rite) {
    case Rite::resonator: return firstTrialConditions(s);
    case Rite::beacon: return beaconConditions(s);
    case Rite::station: return tierConditions(s);
  }
  return {};
}

// ---- Promotions -------------------------------------------------------------------

void promoteTo(GameState& s, int tier) {
  // The level is set first, so that maxHealth is worked out from a state already in the new tier.
  // The caller has checked the conditions and taken the cost; nothing here can refuse.
  s.level = tier;
  s.player.hp = maxHealth(s);
  s.player.clarity = 100;
  // Raises hunger to 60 at least and never lowers it: 35 becomes 60, 80 stays 80.
  s.player.hunger = std::max(kPromotionHunger, s.player.hunger);
  s.insight += kPromotionInsight;
  const TierRow* t = findTier(tier);
  say(s, "晋升" + std::to_string(tier) + "级 · " + std::string(t ? t->name : "") + "。" +
             std::string(t ? t->description : ""), true);
}

ActionResult promote(GameState& s, const Building& at) {
  const PromotionRow& row = *promotionFrom(1);
  if (at.type != row.station) return fail(s, "需要一座共鸣台");
  if (s.level >= row.target) return fail(s, "初醒试炼已经完成");
  // The rows include the resonance cost, so once they all pass the subtraction below cannot go
  // under zero.
  if (unmet(firstTrialConditions(s))) return fail(s, "文明试炼条件尚未满足");
  // The first rite is not a promoteTo: no insight, and hunger stays.
  s.resonance -= row.cost;
  s.level = row.target;
  s.player.hp = maxHealth(s);
  s.player.clarity = 100;
  say(s, "晋升二级 · 协同。星陨高地的屏障为你打开。", true);
  return {.ok = true, .promoted = true};
}

// Checks the same needs as beaconConditions, but one by one, so that each refusal has its own
// text. A need added to one has to be added to the other, or the panel and the action disagree.
ActionResult lightBeacon(GameState& s, const Building& at) {
  const PromotionRow& row = *promotionFrom(2);
  if (at.type != row.station) return fail(s, "需要一座星火信标");
  if (s.chapterCompleted) return fail(s, "信标已点亮");
  const bool techs = std::all_of(row.techs.begin(), row.techs.end(), [&](std::string_view t) { return contains(s.tech, t); });
  if (s.level < row.from || !techs || !built(s, "drill")) return fail(s, "需要心光庇护研究，并建成至少一座晶能采矿机");
  if (s.resonance < row.cost) return fail(s, "点亮信标需要 " + std::to_string(row.cost) + " 共鸣");
  std::vector<Condition> goals;
  addObjectives(s, row.target, goals);
  // The text is copied into the message while goals still lives, as c points into it.
  if (const Condition* c = firstUnmet(goals)) return fail(s, "星海新篇条件未满足：" + c->text);
  s.resonance -= row.cost;
  s.chapterCompleted = true;
  promoteTo(s, row.target);
  say(s, "星火已亮。晋升三级，遗迹中的回声开始回应你。", true);
  return {.ok = true, .promoted = true};
}

ActionResult ascend(GameState& s, const Building& at) {
  const PromotionRow* row = promotionFrom(s.level);
  // The order matters: row is tested for null before its rite and station are read.
  if (s.status != "playing" || !row || row->rite != Rite::station || at.type != row->station)
    return fail(s, "这里不是当前阶段的晋升设施");
  if (unmet(tierConditions(s))) return fail(s, "晋升条件尚未满足");
  s.resonance -= row->cost;
  // row was looked up by the old level and is not fetched again, so the target stays right while
  // promoteTo changes s.level.
  promoteTo(s, row->target);
  return {.ok = true, .promoted = true};
}

// The item must be an id of the manifest table, which also fixes how much is made. Every refusal
// comes before the cost is taken, so a failed call leaves stock and cooldown as they were.
ActionResult manifest(GameState& s, const Building& at, std::string_view item) {
  const auto table = manifestTable();
  const auto amount = std::find_if(table.begin(), table.end(), [&](const Amount& a) { return a.id == item; });
  ExpansionState* x = kExpansion.in(s);
  if (s.level < kManifestLevel || at.type != kManifestStation || amount == table.end() || !x)
    return fail(s, "需要" + buildingName(kManifestStation));
  if (x->manifestCooldown > 0) return fail(s, buildingName(kManifestStation) + "还需 " + ceilText(x->manifestCooldown) + " 秒恢复");
  if (s.resonance < kManifestCost) return fail(s, "需要 " + intText(kManifestCost) + " 共鸣");
  s.resonance -= kManifestCost;
  const Amount made[] = {*amount};
  give(s, made);
  x->manifestCooldown = kManifestCooldown;
  say(s, "显化" + std::string(resourceName(amount->id)) + " ×" + std::to_string(amount->count) + "。");
  return {.ok = true};
}

ActionResult chooseEnding(GameState& s, std::string_view choice) {
  ExpansionState* x = kExpansion.in(s);
  // x is tested before x->ending is read. An ending already chosen refuses a second one, even
  // after freePlay has set the status back to "playing".
  if (s.status != "playing" || s.level < 9 || (choice != "stay" && choice != "return") || !x || x->ending)
    return fail(s, "尚未到达最终抉择");
  std::vector<Condition> goals;
  addObjectives(s, 9, goals);
  if (unmet(goals)) return fail(s, "六地信号与守护目标尚未完成，请先查看文明控制台");
  x->ending = std::string(choice);
  s.status = "won";
  say(s, choice == "stay" ? "你选择留下，做这片世界安静的守护者。" : "你将经历归还星海，新的故事在远方醒来。", true);
  return {.ok = true, .won = true};
}

// Changes only the status; the chosen ending stays recorded.
ActionResult freePlay(GameState& s) {
  // Only a won journey goes on; a lost one stays lost.
  if (s.status == "dead") return fail(s, "当前旅程已经结束");
  s.status = "playing";
  return {.ok = true};
}

// ---- Trials ---------------------------------------------------------------------------

std::string trialBlocker(const GameState& s, std::string_view trial, std::string_view option) {
  const TrialRow* t = findTrial(trial);
  const TrialOption* o = t ? findOption(*t, option) : nullptr;
  // An unknown trial leaves o null as well, so this one test makes both t and o usable below.
  if (s.status != "playing" || !o) return "无法进行这项试炼";
  if (completed(s, t->id)) return "这处遗迹已经完成";
  if (s.level < t->level) return "需要" + std::to_string(t->level) + "级文明";
  if (!contains(s.tech, t->tech)) return "先研究「" + techName(t->tech) + "」";
  // Only the nodes of the current map are searched, so a site on another map gives the same
  // refusal as one too far away.
  const MapNode* site = siteOf(s, t->id);
  if (!site || distance(s.player.x, s.player.y, site->x, site->y) > kTrialReach) return "请先走近遗迹";
  // Zero means the trial asks for no planted trees. A felled tree with no sapling does not count.
  if (t->planted > 0) {
    // Trees the player planted ("p" ids), grown or still saplings.
    const auto planted = std::count_if(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) {
      return n.id.starts_with("p") && n.type == "tree" && (n.available || n.sapling.value_or(false)) &&
             distance(n.x, n.y, site->x, site->y) <= kGroveReach;
    });
    if (planted < t->planted) return "请在遗迹附近亲手种下三株青杉";
  }
  if (!canPay(s, o->cost)) return "资源不足";
  return {};
}

ActionResult startTrial(GameState& s, std::string_view trial, std::string_view option) {
  if (std::string why = trialBlocker(s, trial, option); !why.empty()) return fail(s, why);
  // findTrial and findOption cannot be null here, as trialBlocker has just found both.
  const TrialRow& t = *findTrial(trial);
  // Pending work, target and path are dropped so that nothing left over moves the player while the
  // channel runs.
  s.action.reset();
  s.target.reset();
  s.path.clear();
  s.channel = Channel{std::string(trial), std::string(option), 0, findOption(t, option)->duration};
  say(s, "开始调谐「" + std::string(t.name) + "」。保持静止；完成时才消耗材料。");
  return {.ok = true};
}

void stepChannel(GameState& s, double dt, bool interrupted) {
  if (interrupted) {
    s.channel.reset();
    say(s, "调谐已中断，材料未消耗。");
    return;
  }
  if (!s.channel) return;
  // With a duration of 10 and 9.9 elapsed, a step of 0.2 gives 10.1 and finishes in this call;
  // until then the channel only gathers time.
  s.channel->elapsed += dt;
  if (s.channel->elapsed < s.channel->duration) return;
  // Copied before the reset, since the ids are needed afterwards. Clearing first means that a
  // refusal below also ends the channel and it is not tried again on the next step.
  const Channel done = *s.channel;
  s.channel.reset();
  // Nothing is spent unless the trial may still be done at the end.
  if (std::string why = trialBlocker(s, done.id, done.choice); !why.empty()) {
    say(s, why);
    return;
  }
  const TrialRow& t = *findTrial(done.id);
  ExpansionState* x = kExpansion.in(s);
  // trialBlocker reads a missing section as "not completed" and may let it through, so this test
  // has to stand before the materials are spent.
  if (!x) return;
  spend(s, findOption(t, done.choice)->cost);
  // Cannot add a duplicate, because trialBlocker refuses a trial already in the list.
  x->completed.push_back(done.id);
  x->choices[done.id] = done.choice;
  s.insight += kTrialInsight;
  gainResonance(s, kTrialResonance);
  const Amount echo[] = {{"echo", 1}};
  give(s, echo);
  // Ecology is held to 100: 97 with a gain of 5 ends at 100.
  if (t.ecology > 0) s.ecology = std::min(100.0, s.ecology + t.ecology);
  say(s, "完成「" + std::string(t.name) + "」· 洞见 +12 · 共鸣 +6 · 记忆回响 +1。", true);
}

// ---- Abilities ------------------------------------------------------------------------

ActionResult dash(GameState& s, double dx, double dy) {
  ExpansionState* x = kExpansion.in(s);
  if (s.status != "playing" || s.level < 3 || !x) return fail(s, "三级解锁闪步");
  if (x->dashCooldown > 0) return fail(s, "闪步冷却 " + ceilText(x->dashCooldown) + " 秒");
  if (s.player.clarity < kDashClarity) return fail(s, "意识不足 4");
  // An infinite or NaN direction counts as no input, which keeps it out of the position.
  double length = std::isfinite(dx) && std::isfinite(dy) ? std::hypot(dx, dy) : 0;
  if (length <= 0) {
    // No input: the way the player faces.
    dx = 0;
    dy = s.player.face == -1 ? -1 : 1;
    length = 1;
  }
  // Only the direction counts, not its size: (3, 4) has length 5 and becomes (0.6, 0.8), so the
  // first step goes 12 across and 16 down.
  const double ux = dx / length, uy = dy / length;
  Point to{s.player.x, s.player.y};
  double moved = 0;
  for (int k = 1; k <= kDashSteps; ++k) {
    const Point next{s.player.x + ux * kDashStep * k, s.player.y + uy * kDashStep * k};
    // Stops at the first blocked step, so the dash never lands beyond it. If the fourth step is
    // blocked, the player ends at the third, 60 units away.
    if (!walkable(s, next.x, next.y)) break;
    to = next;
    moved = kDashStep * k;
  }
  // Not even the first step was free. This stands before any change, so a blocked dash costs no
  // clarity and starts no cooldown.
  if (moved < kDashStep) return fail(s, "前方没有足够空间");
  s.player.x = to.x;
  s.player.y = to.y;
  s.player.clarity -= kDashClarity;
  x->dashCooldown = kDashCooldown;
  // A running trial channel is dropped here directly; its materials were not yet spent. The old
  // path and target go too, as they belong to the place just left.
  s.channel.reset();
  s.action.reset();
  s.target.reset();
  s.path.clear();
  revealAround(s);
  say(s, "闪步 · 意识 −4");
  return {.ok = true};
}

ActionResult returnToCampfire(GameState& s) {
  // Companion realms are refused before the level, gate or cost is looked at, as they have their
  // own ways out.
  if (const RealmRow* realm = findRealm(currentRealm(s)); realm && realm->companion)
    return fail(s, "裂隙从入口免费返回；紧急时打开共生远征使用救援，代价会事先说明");
  // The cross-map return of the odyssey campaign comes with realm travel;
  // until then every map returns to its own campfire.
  ExpansionState* x = kExpansion.in(s);
  if (s.status != "playing" || s.level < 4 || !built(s, "gate") || !x) return fail(s, "四级建成折跃门后可使用");
  if (x->returnCooldown > 0) return fail(s, "归途冷却 " + ceilText(x->returnCooldown) + " 秒");
  if (s.resonance < kReturnCost) return fail(s, "需要 2 共鸣");
  // With several campfires the first in the building list is used, not the nearest.
  auto fire = std::find_if(s.buildings.begin(), s.buildings.end(), [](const Building& b) { return b.type == "campfire"; });
  if (fire == s.buildings.end()) return fail(s, "需要保留一座营火作为归途坐标");
  s.resonance -= kReturnCost;
  s.player.x = fire->x;
  s.player.y = fire->y + kReturnBelow;
  s.action.reset();
  s.channel.reset();
  s.path.clear();
  s.target.reset();
  // The creatures are removed, so none from the old place follows the player to the fire.
  s.enemies.clear();
  x->returnCooldown = kReturnCooldown;
  x->shifts += 1;
  revealAround(s);
  say(s, "你回到了当前地图的营火旁。");
  return {.ok = true, .teleported = true};
}

}  // namespace qiongli::tiers
