/*
 * Builds the HTML of the camp panels (crafting, tech, bag, one building, growth guide,
 * dismantling) from a const game state. campPanel picks a panel by id; the panel function then
 * joins cards and sections made by the small string helpers and returns them as a PanelView. No
 * code here changes the journey: buttons carry data- attributes naming an action, and their
 * disabled flags come from rule queries such as craftBlocker, researchBlocker and
 * meditationRefusal, so a panel shows the state at the moment it was built. Some helpers escape
 * their text and others insert ready HTML, so check which kind a parameter is before passing it.
 */
#include "ui/camp_panels.h"

#include "core/queries.h"
#include "core/crafting.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/world.h"
#include "ui/app.h"
#include "ui/sprite_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace qiongli {
namespace {

// The view points into the string held by ui, so it must not outlive ui or a change of selection.
// With nothing selected the id is empty, and the station panel then falls back to its "gone"
// message unless a building has an empty id.
std::string_view selectedOf(const UiState& ui) { return ui.selectedId ? std::string_view(*ui.selectedId) : ""; }

// ---- Small HTML pieces ----------------------------------------------------------

std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }
std::string down(double v) { return whole(std::floor(v + 1e-9)); }
// Mirror of down: 3.0000000001 stays 3 rather than jumping to 4, while 2.4 becomes 3. Used for
// values such as fuel and wear, where a remainder below one should not read as zero.
std::string up(double v) { return whole(std::ceil(v - 1e-9)); }

// The leading space lets results be joined directly, as in attr(a, b) + attr(c, d). Only the value
// is escaped; the name goes in as written, so it must be a literal.
std::string attr(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + escapeHtml(value) + "\"";
}

// A button: `attrs` already formatted with attr(), `inner` already HTML.
std::string button(const std::string& attrs, const std::string& inner, std::string_view cls = {},
                   bool disabled = false, std::string_view label = {}) {
  // A bare button inside a form submits it by default; the explicit type prevents that.
  std::string html = "<button type=\"button\"";
  if (!cls.empty()) html += attr("class", cls);
  html += attrs;
  if (!label.empty()) html += attr("aria-label", label);
  if (disabled) html += " disabled";
  return html + ">" + inner + "</button>";
}

// Unlike button, this escapes its text, so callers pass plain words. Passing markup would show the
// tags on screen.
std::string doButton(std::string_view action, std::string_view text, std::string_view cls = {},
                     bool disabled = false) {
  return button(attr("data-do", action), escapeHtml(text), cls, disabled);
}

// A button with a title line and a small second line (or two).
std::string twoLine(const std::string& attrs, std::string_view title, const std::string& noteHtml,
                    std::string_view cls = "camp-action", bool disabled = false) {
  // The title is escaped but the note is not, because notes may hold a line break tag. A caller
  // that puts computed text into the note has to escape it first, as campfireActions does with the
  // meditation refusal.
  return button(attrs, "<strong>" + escapeHtml(title) + "</strong><small>" + noteHtml + "</small>", cls, disabled);
}

// Since the whole text is escaped, a paragraph that needs bold or line breaks cannot go through
// here; those are written out by hand in the panels.
std::string para(std::string_view text, std::string_view cls = {}) {
  return "<p" + (cls.empty() ? std::string() : attr("class", cls)) + ">" + escapeHtml(text) + "</p>";
}

// Pictures of items and buildings (a building type reads as its own icon).
std::string pictureOf(std::string_view id) { return "<span class=\"camp-pic\">" + itemPicture(id) + "</span>"; }

std::string itemName(std::string_view id) { return std::string(resourceName(id)); }

// Returns a borrowed pointer into s.buildings, or null when no building has that id. It is good
// only while that container stays unchanged.
const Building* findBuilding(const GameState& s, std::string_view id) {
  for (const Building& b : s.buildings)
    if (b.id == id) return &b;
  return nullptr;
}

double fromPlayer(const GameState& s, const Building& b) { return distance(s.player.x, s.player.y, b.x, b.y); }

bool campaignOdyssey(const GameState& s) { return campaign(s) == "odyssey"; }

// The refusal an action would give, run on a copy so the journey is untouched.
template <class Action>
std::string refusalOf(const GameState& s, Action&& action) {
  // Each call copies the whole game state, so it suits a handful of checks per panel, not one per
  // list row. Success gives an empty string, which callers read as "allowed"; a failure gives its
  // reason text.
  GameState copy = s;
  ActionResult r = action(copy);
  return r.ok ? std::string() : r.reason.value_or("");
}

// ---- Cost lines and conditions ----------------------------------------------------

std::string costLine(const GameState& s, std::span<const Amount> cost, bool withStorage) {
  std::string html = "<ul class=\"camp-cost\">";
  for (const CostPart& p : costParts(s, cost, withStorage)) {
    html += "<li" + std::string(p.missing ? " class=\"missing\"" : "") + ">" + escapeHtml(p.name) + " " +
            down(p.held) + "/" + std::to_string(p.need);
    // Marks parts where storage adds to what the player carries, so a total larger than the bag's
    // count is explained.
    if (p.fromStorage) html += "（含箱内）";
    html += "</li>";
  }
  return html + "</ul>";
}

// The two marks are inserted unescaped, the condition text is escaped. An empty list yields an
// empty string rather than an empty list element.
std::string conditionList(const std::vector<CampCondition>& rows, std::string_view mark = "✓", std::string_view open = "○") {
  if (rows.empty()) return {};
  std::string html = "<ul class=\"camp-conditions\">";
  for (const CampCondition& c : rows)
    html += "<li" + std::string(c.ok ? " class=\"met\"" : "") + ">" + std::string(c.ok ? mark : open) + " " +
            escapeHtml(c.text) + "</li>";
  return html + "</ul>";
}

// The tiers' promotion conditions of the current level; none until tiers land.
bool conditionsKnown(const GameState& s) { return qiongli::promotionConditions(s).has_value(); }
// Unknown conditions and a known but empty set both come back as an empty vector. Callers that
// enable a button must therefore ask conditionsKnown as well.
std::vector<CampCondition> campConditions(const GameState& s) {
  std::vector<CampCondition> out;
  if (auto known = qiongli::promotionConditions(s))
    for (const Condition& c : *known) out.push_back({c.met, c.text});
  return out;
}

// A promotion button is enabled only when the conditions are known and all met.
bool allMet(const std::vector<CampCondition>& rows, bool known) {
  // all_of is true for an empty range, so without the known flag a level whose conditions are
  // undefined would get an enabled promotion button.
  return known && std::all_of(rows.begin(), rows.end(), [](const CampCondition& c) { return c.ok; });
}

bool hasSeed(const GameState& s) { return s.inventory.get("seed") > 0; }

// Sections appear in module order, then in each module's own order. Their HTML is appended
// unescaped, so every module escapes its own text. A section without an html function is skipped,
// as calling it would fail.
std::string moduleSections(const GameState& s, const Building& b, StationPart part) {
  std::string html;
  for (const Module* m : modules())
    for (const StationSection& section : m->stationSections)
      if (section.part == part && section.html) html += section.html(s, b);
  return html;
}

// ---- Craft --------------------------------------------------------------------------

constexpr std::pair<std::string_view, std::string_view> kTabs[] = {
    {"tools", "工具"}, {"weapons", "武器"}, {"survival", "生存"},
    {"camp", "营地"},  {"materials", "材料"}, {"advanced", "文明设施"}};

}  // namespace

// Steps to the neighbouring tab and wraps at both ends. With six tabs, going back from tools gives
// (0 + 5) % 6 = 5, advanced; going forward from advanced gives (5 + 1) % 6 = 0, tools. Adding n -
// 1 instead of subtracting 1 keeps the operand from going negative, where % would give a negative
// index.
std::string_view craftTabBeside(std::string_view tab, bool backward) {
  constexpr int n = static_cast<int>(std::size(kTabs));
  int at = 0;
  while (at < n && kTabs[at].first != tab) ++at;
  // An unknown tab falls back to the first one; this also guards the index below.
  if (at == n) return kTabs[0].first;
  return kTabs[(at + (backward ? n - 1 : 1)) % n].first;
}

namespace {

// Sowing is not a recipe row, so it gets a handmade card. The effects in its text are literals and
// must be edited by hand if the rules change. The cost line ignores storage, in step with the
// button, which looks only at seeds in the bag.
std::string sowingCard(const GameState& s) {
  const Amount seed[] = {{"seed", 1}};
  return "<article class=\"camp-card camp-sow\">" + pictureOf("seed") +
         "<div class=\"camp-card-main\"><h3>播种青杉 <small>开局可用</small></h3>" +
         para("1 颗种子种下一株青杉，生态 +3；85 秒成长后共鸣 +1。播种三次后才能研究共生实践，与建造农圃不同。") +
         costLine(s, seed, false) + "<div class=\"camp-buttons\">" +
         doButton("plant", "选择空地播种", "primary", !hasSeed(s)) + doButton("growth", "种子、共鸣和生态怎么获得？") +
         "</div></div></article>";
}

// One craftBlocker result drives both the disabled button and the reason below it, so the two
// cannot disagree. Recipes for buildings and for items share the same data-craft attribute; only
// the picture and the label differ.
std::string recipeCard(const GameState& s, const RecipeRow& r) {
  const std::string why = craftBlocker(s, r.id);
  const bool building = !r.building.empty();
  std::string html = "<article class=\"camp-card\">" + pictureOf(building ? r.building : r.item) +
                     "<div class=\"camp-card-main\"><h3>" + escapeHtml(r.name);
  if (r.level > 1) html += " <small class=\"camp-tier\">" + tierNumeral(r.level) + "</small>";
  html += "</h3>" + para(r.desc) + costLine(s, r.cost, true) + "<div class=\"camp-buttons\">";
  html += button(attr("data-craft", r.id), building ? "选择位置" : "制作", "primary", !why.empty());
  if (offersBatch(r))
    html += button(attr("data-batch", r.id), "×5", {}, !batchAllowed(s, r), "制作 5 份" + std::string(r.name));
  // Both the wilderness state and its pinned recipe may be absent, so they are tested in turn
  // before the comparison.
  const WildernessState* w = wilderness(s);
  const bool pinned = w && w->pinned && *w->pinned == r.id;
  html += button(attr("data-pin", r.id), pinned ? "✓ 已追踪" : "＋ 追踪材料", pinned ? "camp-pin pinned" : "camp-pin",
                 false, "追踪" + std::string(r.name) + "材料");
  html += "</div>";
  if (!why.empty()) html += para(why, "camp-reason");
  return html + "</div></article>";
}

// ---- Tech ----------------------------------------------------------------------------

std::string techCard(const GameState& s, const TechRow& t) {
  const bool known = contains(s.tech, t.id);
  std::string html = "<article class=\"camp-card camp-tech" + std::string(known ? " known" : "") +
                     "\"><div class=\"camp-card-main\"><h3>" +
                     escapeHtml(t.name) + " <small>" +
                     (known ? std::string("✓ 已掌握") : std::to_string(t.level) + "级科技") + "</small></h3>" +
                     para(t.text);
  // A mastered tech ends here: its cost, prerequisites and research button no longer matter and
  // are not computed.
  if (known) return html + "</div></article>";
  html += costLine(s, t.cost, false);
  html += "<ul class=\"camp-conditions\">";
  for (std::string_view need : t.prereq) {
    const bool met = contains(s.tech, need);
    // If the table has no row for a prerequisite, its raw id is shown instead of a name.
    const TechRow* p = TECHS().find(need);
    html += "<li" + std::string(met ? " class=\"met\"" : "") + ">" + (met ? "✓" : "○") + " 前置：" +
            escapeHtml(p ? p->name : need) + "</li>";
  }
  std::string extra;
  if (t.planted > 0) {
    // Capped at the requirement so the line never overshoots: with 3 needed and 5 planted it reads
    // 3/3, with 2 planted 2/3.
    const double done = std::min<double>(t.planted, s.stats.planted);
    const bool met = done >= t.planted;
    html += "<li" + std::string(met ? " class=\"met\"" : "") + ">" + (met ? "✓" : "○") + " 播种青杉 " + down(done) +
            "/" + std::to_string(t.planted) + " · 无需科技</li>";
    // The sowing buttons already include the growth guide, so the resonance hint below is only for
    // techs without a sowing requirement.
    extra = doButton("plant", "去播种青杉", {}, !hasSeed(s)) + doButton("growth", "共鸣与生态怎么获得？");
  } else if (t.cost["resonance"] > 0) {
    extra = doButton("growth", "查看共鸣获取方法");
  }
  html += "</ul>";
  if (!extra.empty()) html += "<div class=\"camp-buttons\">" + extra + "</div>";
  // The refusal becomes the button's own label, so a disabled research button says why it cannot
  // be pressed.
  const std::string why = researchBlocker(s, t.id);
  html += "<div class=\"camp-buttons\">" +
          button(attr("data-research", t.id), escapeHtml(why.empty() ? "点亮科技" : why),
                 why.empty() ? "primary" : "camp-refused", !why.empty()) +
          "</div>";
  return html + "</div></article>";
}

// Shows techs up to one level above the player's: at level 2, rows of levels 1 to 3 appear. Higher
// ones are left out rather than shown as locked.
std::string techColumn(const GameState& s, std::string_view branch, std::string_view heading) {
  std::string html = "<section class=\"camp-column\"><h3 class=\"camp-heading\">" + escapeHtml(heading) + "</h3>";
  for (const TechRow* t : TECHS())
    if (t->branch == branch && t->level <= s.level + 1) html += techCard(s, *t);
  return html + "</section>";
}

// Only the first two promotions have their own titles; level 5, for example, gets the generic
// "5级晋升试炼".
std::string promotionHeading(std::int64_t level) {
  if (level == 1) return "一级 → 二级 · 共鸣台试炼";
  if (level == 2) return "二级 → 三级 · 高地信标";
  return std::to_string(level) + "级晋升试炼";
}

// ---- Station ---------------------------------------------------------------------------

bool companionPost(std::string_view type) {
  static constexpr std::string_view kPosts[] = {"seedbed", "repairbench", "trailpost", "fieldkitchen", "purifier",
                                                "tidewell"};
  return std::find(std::begin(kPosts), std::end(kPosts), type) != std::end(kPosts);
}

std::string stationHeader(const GameState& s, const Building& b) {
  // This string is HTML and is inserted as it stands, so branches that use computed or table text
  // escape it themselves.
  std::string note;
  if (b.type == "campfire") {
    // The estimate uses the current weather, so it shifts when rain starts or stops even if the
    // fuel does not.
    const double seconds = fireSeconds(s, b, weather(s).raining).seconds;
    note = escapeHtml("燃料 " + up(b.fuel) + "，按当前雨势约能燃烧 " + whole(seconds) + " 秒") + "<br>" +
           escapeHtml("白天燃料消耗更慢。光照范围内可以驱离夜影。");
  } else if (b.type == "furnace") {
    note = "用火理解矿石，让材料拥有新的可能。";
  } else if (b.type == "resonator") {
    note = "每一次创造，都需要与之相称的理解。";
  } else if (const RecipeRow* r = recipeForBuilding(b.type); r && !r->desc.empty()) {
    note = escapeHtml(r->desc);
  } else {
    // Also reached by a building that has a recipe with an empty description, so the header is
    // never left without a note.
    note = "让星火回应荒野深处的沉默。";
  }
  return "<header class=\"camp-station-head\">" + pictureOf(b.type) + "<div><h3>" +
         escapeHtml(buildingName(b.type)) + "</h3><p>" + note + "</p></div></header>";
}

std::string campfireActions(const GameState& s, const Building& b) {
  // The care focus raises the displayed yield from 4 to 5 resonance. This is only the label; the
  // stationAction call behind the button decides the real amount.
  const bool care = focus(s) == "care";
  // Meditation is the only action here tested beforehand. The fuel and sleep buttons stay enabled
  // and merely state their needs in the note.
  const std::string why = meditationRefusal(s, b);
  std::string html = "<div class=\"camp-actions\">";
  html += twoLine(attr("data-station", "fuel"), "添柴", "消耗 1 木材 · 燃料 +70");
  html += twoLine(attr("data-open-category", "survival"), "烹饪与睡袋", "打开生存配方");
  html += twoLine(attr("data-station", "meditate"), "营火冥想",
                  escapeHtml("1 荧光花 → " + std::string(care ? "5" : "4") + " 共鸣、18 意识") + "<br>" +
                      escapeHtml(why.empty() ? "已可冥想 · 间隔 12 秒" : why),
                  "camp-action", !why.empty());
  html += twoLine(attr("data-do", "growth"), "共鸣与生态指引", "播种、冥想、晋升条件");
  html += twoLine(attr("data-station", "sleep"), "休息到清晨", "需要睡袋、65 燃料、饱食 ≥30<br>黄昏 / 夜间可用 · 饱食 −24");
  return html + "</div>";
}

std::string resonatorSection(const GameState& s) {
  // From level 2 on the promotion offered here is already done, so the conditions, which by then
  // describe a later promotion, must not be shown.
  if (s.level >= 2) return para("共鸣台已经回应了你。星陨高地向你敞开。", "camp-note");
  const auto rows = campConditions(s);
  return "<section class=\"camp-section\">" + conditionList(rows) + "<div class=\"camp-buttons\">" +
         button(attr("data-station", "promote"), "启动共鸣 · 晋升二级", "primary",
                !allMet(rows, conditionsKnown(s))) +
         "</div></section>";
}

std::string beaconSection(const GameState& s) {
  // The drill may stand anywhere in s.buildings; distance is not considered. The result only feeds
  // the status text, and the button below is disabled solely by a completed chapter.
  const bool drill = std::any_of(s.buildings.begin(), s.buildings.end(), [](const Building& b) { return b.type == "drill"; });
  std::string html = "<section class=\"camp-section\"><p>需要建成晶能采矿机，并投入 10 共鸣。<br>" +
                     escapeHtml("当前共鸣 " + down(s.resonance) + " · 采矿机 " + (drill ? "已建成" : "尚未建成")) +
                     "</p><div class=\"camp-buttons\">" +
                     button(attr("data-station", "beacon"), s.chapterCompleted ? "星火已经亮起" : "点亮信标", "primary",
                            s.chapterCompleted) +
                     "</div>";
  if (campaignOdyssey(s)) {
    // Objectives can be unknown, in which case the list is left out but the button to the odyssey
    // panel still appears.
    if (auto rows = objectives(s, 3)) {
      std::vector<CampCondition> list;
      for (const Condition& c : *rows) list.push_back({c.met, c.text});
      html += conditionList(list, "✓", "○");
    }
    html += doButton("odyssey", "查看供电与遗构目标");
  }
  return html + "</section>";
}

std::string postSection(const Building& b) {
  std::string stock;
  // A building may have no inventory at all, which reads the same as an empty one. Entries at zero
  // or below are skipped, so the separator is added only between items that are really listed.
  if (b.inventory)
    for (const auto& [id, count] : *b.inventory) {
      if (count <= 0) continue;
      if (!stock.empty()) stock += "、";
      stock += itemName(id) + " ×" + std::to_string(count);
    }
  return "<section class=\"camp-section\">" +
         para("岗位库存：" + (stock.empty() ? std::string("空") : stock) +
              "。投入一批后，在世界运行时处理。伙伴岗位需先在共生远征里安排伙伴。") +
         "<div class=\"camp-buttons\">" +
         button(attr("data-co", "supply") + attr("data-co-id", b.id), "投入一批材料", "primary") +
         button(attr("data-co", "collect") + attr("data-co-id", b.id), "领取库存") + doButton("coexist", "管理伙伴") +
         "</div></section>";
}

std::string storageSection(const GameState& s, const Building& b) {
  std::string html = "<section class=\"camp-section camp-storage\"><h3 class=\"camp-heading\">" +
                     std::string(b.type == "synthesizer" ? "生产储备 · 每 30 秒补充" : "营地储物") + "</h3>";
  const auto rows = storageRows(s, b);
  // An empty table would look broken, so a short note takes its place.
  if (rows.empty()) return html + para("暂时没有物品。", "camp-note") + "</section>";
  html += "<ul class=\"camp-storage-rows\">";
  for (const StorageRow& row : rows) {
    const std::string name = itemName(row.item);
    html += "<li>" + pictureOf(row.item) + "<span class=\"camp-storage-name\">" + escapeHtml(name) + "</span><span>" +
            escapeHtml("背包 " + std::to_string(row.bag) + " / 设施 " + std::to_string(row.held)) +
            "</span><span class=\"camp-buttons\">";
    // Only a chest accepts deposits. The synthesizer shares this section but shows just the take
    // button.
    if (b.type == "chest")
      html += button(attr("data-transfer", "in") + attr("data-item", row.item) + attr("data-count", "9999"), "存入", {},
                     !row.canStore, "存入" + name);
    html += button(attr("data-transfer", "out") + attr("data-item", row.item) + attr("data-count", "9999"), "取出", {},
                   !row.canTake, "取出" + name);
    html += "</span></li>";
  }
  return html + "</ul></section>";
}

// Returns an empty string unless the building is the station for the current level, so
// stationPanel can append it for any type. Levels 1 and 2 are promoted through the resonator and
// beacon sections instead, and from level 9 there is no further step. At level 4 the heading and
// button name level 5.
std::string promotionStationSection(const GameState& s, const Building& b) {
  if (s.level < 3 || s.level > 8 || promotionStation(s.level) != b.type) return {};
  const int target = static_cast<int>(s.level) + 1;
  const auto rows = campConditions(s);
  return "<section class=\"camp-section\"><h3 class=\"camp-heading\">" +
         escapeHtml(std::to_string(s.level) + "级 → " + std::to_string(target) + "级 · " + tierName(target)) + "</h3>" +
         conditionList(rows) + "<div class=\"camp-buttons\">" +
         button(attr("data-station", "ascend"), escapeHtml("晋升 " + std::to_string(target) + " 级"), "primary",
                !allMet(rows, conditionsKnown(s))) +
         "</div></section>";
}

std::string archiveSection(const GameState& s) {
  // No trial record at all leaves the section out. A finished trial without a chosen option shows
  // a plain "completed" text.
  auto done = completedTrials(s);
  if (!done) return {};
  std::string html = "<ul class=\"camp-conditions\">";
  for (const auto& [trial, option] : *done)
    html += "<li class=\"met\">" + escapeHtml(trial) + " · " + escapeHtml(option.empty() ? "已完成" : option) + "</li>";
  return html + "</ul>";
}

std::string ascensionSection(const GameState& s) {
  // The checks run in this order: below level 9 nothing appears, after a choice only a note does,
  // and the two ending buttons are offered just in between. Once a choice is recorded they cannot
  // be rendered again.
  if (s.level < 9) return {};
  if (!endingChoice(s).empty()) return para("你已经作出了自己的选择，世界仍在生长。", "camp-note");
  return "<section class=\"camp-section\"><h3 class=\"camp-heading\">穹砾 · 你的最后一个选择</h3><div "
         "class=\"camp-actions\">" +
         twoLine(attr("data-ending", "stay"), "留下守护", "保留自己，在世界中继续生活。") +
         twoLine(attr("data-ending", "return"), "归还星海", "将记忆归于本源，完成这段旅程。") + "</div></section>";
}

// ---- Growth -----------------------------------------------------------------------------

std::string growthCard(std::string_view title, const std::string& inner) {
  // The title is escaped, the inner part is not; growthPanel passes markup it has already built.
  return "<article class=\"camp-card camp-growth\"><div class=\"camp-card-main\"><h3>" + escapeHtml(title) + "</h3>" +
         inner + "</div></article>";
}

}  // namespace

// ---- Computations --------------------------------------------------------------------------

std::vector<CostPart> costParts(const GameState& s, std::span<const Amount> cost, bool withStorage) {
  // Amounts can be fractional, so they are floored before the comparison: 2.7 held against 3
  // needed shows as 2 and counts as missing. With 3 in the bag, 6 including storage and 5 needed,
  // held is 6, nothing is missing and fromStorage is set because 6 is above 3. Without storage,
  // only the player's own amount counts and fromStorage stays false.
  std::vector<CostPart> out;
  for (const Amount& a : cost) {
    const double own = amount(s, a.id);
    const double held = std::floor((withStorage ? craftAmount(s, a.id) : own) + 1e-9);
    out.push_back({.id = std::string(a.id),
                   .name = itemName(a.id),
                   .held = held,
                   .need = a.count,
                   .missing = held < a.count,
                   .fromStorage = withStorage && held > std::floor(own + 1e-9)});
  }
  return out;
}

// Lists the tab's recipes up to one level ahead, so a level 1 player also sees level 2 rows.
// Whether they can be made is left to craftBlocker. The pointers refer to rows of the recipe
// table.
std::vector<const RecipeRow*> tabRecipes(const GameState& s, std::string_view tab) {
  std::vector<const RecipeRow*> out;
  for (const RecipeRow* r : RECIPES())
    if (r->category == tab && r->level <= s.level + 1) out.push_back(r);
  return out;
}

// Batches are for plain stackable goods: an item that wears out or is unique is refused, and so is
// a recipe with no item or one the item table does not know.
bool offersBatch(const RecipeRow& r) {
  const ItemRow* item = r.item.empty() ? nullptr : ITEMS().find(r.item);
  return item && item->durability == 0 && !item->unique;
}

// The single craft is checked first, so any reason that blocks one also blocks a batch; only then
// are the multiplied materials compared. The costs are scaled in a local copy because the recipe
// row is read-only.
bool batchAllowed(const GameState& s, const RecipeRow& r) {
  if (!offersBatch(r) || !craftBlocker(s, r.id).empty()) return false;
  std::vector<Amount> five(r.cost.begin(), r.cost.end());
  for (Amount& a : five) a.count *= camp::batchLimit;
  return craftAffordable(s, five);
}

// The order of the tests decides the text, as the first match wins: an item giving both food and
// health is described as food. Weapons must come before the general durability line, or the equip
// hint would be lost. Ids with special texts are looked at last.
std::string bagNote(const GameState& s, std::string_view id) {
  const ItemRow* item = ITEMS().find(id);
  if (!item) return "合成材料";
  // Rounding up keeps a nearly worn item from reading as broken: 0.4 left of 40 shows 1/40. No
  // durability entry counts as 0. The lambda uses item, so it has to stay below the null check.
  auto wear = [&] { return up(s.durability.get(id, 0)) + "/" + std::to_string(item->durability); };
  if (item->food > 0) {
    std::string note = "食用 · 饱食 +" + whole(item->food);
    if (item->clarity < 0) note += " / 意识 " + whole(item->clarity);
    return note;
  }
  if (item->health > 0) return "使用 · 生命 +" + whole(item->health);
  if (isWeapon(id) && item->durability > 0) {
    // There may be no expedition state or no equipped weapon; both read as not equipped.
    const ExpeditionState* e = expedition(s);
    const bool equipped = e && e->equipped && *e->equipped == id;
    return std::string(equipped ? "已装备 · " : "点击装备 · ") + wear();
  }
  if (item->durability > 0) return "耐久 " + wear();
  if (id == "jointcrate") return "任务物品 · 送到石脊聚落，探索倒下不掉落";
  if (id == "coat") return "已穿戴 · 淋雨速度 −75%";
  if (id == "lure") return "点击放置 · 吸引普通野怪 30 秒";
  if (id == "seed") return "点击，选择空地播种 · 无需科技";
  if (id == "torch") return "点击，切换照明";
  return "合成材料";
}

// Halving is whole-number division: a cost of 5 returns 2, a cost of 1 returns nothing and is
// dropped from the list. Insight and resonance are never refunded. A type without a recipe gives
// an empty list.
std::vector<Amount> dismantleRefund(std::string_view type) {
  std::vector<Amount> out;
  if (const RecipeRow* r = recipeForBuilding(type))
    for (const Amount& a : r->cost)
      if (a.id != "insight" && a.id != "resonance" && a.count / 2 > 0) out.push_back({a.id, a.count / 2});
  return out;
}

std::vector<StorageRow> storageRows(const GameState& s, const Building& b) {
  // Depositing needs a building whose row allows transfer both ways; taking out needs only stock.
  // An unknown type therefore still lets its contents be removed.
  const BuildingRow* row = BUILDINGS().find(b.type);
  const bool stores = row && row->transfer == Transfer::both;
  std::vector<StorageRow> out;
  for (const ItemRow* item : ITEMS()) {
    // Items with durability are left out, so gear is never offered for storage.
    if (item->durability > 0) continue;
    const std::int64_t bag = s.inventory.get(item->id);
    const std::int64_t held = b.inventory ? b.inventory->get(item->id) : 0;
    // Drops items that neither side holds. With 4 in the bag and 0 in a chest the row stays, with
    // storing enabled and taking disabled.
    if (bag <= 0 && held <= 0) continue;
    out.push_back({.item = std::string(item->id), .bag = bag, .held = held, .canStore = stores && bag > 0,
                   .canTake = held > 0});
  }
  return out;
}

// Runs the real action on a copy, so the text shown follows the actual rule instead of a second
// version of it. The campfire is passed by id because the reference belongs to the original state,
// not to the copy.
std::string meditationRefusal(const GameState& s, const Building& campfire) {
  return refusalOf(s, [&](GameState& copy) { return stationAction(copy, "meditate", campfire.id); });
}


// ---- Panels ----------------------------------------------------------------------------------

PanelView craftPanel(const GameState& s, std::string_view tab) {
  std::string body = "<div class=\"camp-craft\">";
  body += "<nav class=\"camp-tabs\" aria-label=\"合成分类\">";
  for (const auto& [id, label] : kTabs) {
    // A tab id outside the table highlights nothing and leaves the recipe list empty.
    const bool current = id == tab;
    body += "<button type=\"button\"" + attr("class", current ? "camp-tab current" : "camp-tab") +
            attr("data-category", id) + attr("aria-pressed", current ? "true" : "false") + ">" +
            std::string(label) + "</button>";
  }
  body += "</nav><div class=\"camp-cards\">";
  // Sowing appears on the two tabs that the growth guide tells the player to look in, so change
  // both places together.
  if (tab == "camp" || tab == "survival") body += sowingCard(s);
  for (const RecipeRow* r : tabRecipes(s, tab)) body += recipeCard(s, *r);
  body += "</div></div>";
  return {"把荒野，变成家", "荒野工艺 · 材料与手艺", body, "工具随采集自动使用。建筑在选定位置后才消耗材料。"};
}

PanelView techPanel(const GameState& s) {
  // Affects only the subtitle here. The research buttons get their own verdict from
  // researchBlocker.
  const bool atTable = nearby(s, "table", camp::tableReach) != nullptr;
  const std::string sub = "洞见 " + down(s.insight) + " · 共鸣 " + down(s.resonance) + "。" +
                          (atTable ? "你在研究台范围内。" : "走近研究台后才能研究。");
  std::string body = "<aside class=\"camp-callout\"><h3>共生从一颗种子开始</h3>" +
          para("播种青杉无需科技。先播种三次，再研究共生实践建农圃；共鸣用于研究，意识用于生存。") +
          "<div class=\"camp-buttons\">" + doButton("plant", "播种青杉", {}, !hasSeed(s)) +
          doButton("growth", "共鸣与生态指引") + "</div></aside>";
  // Just these two branches are drawn; a tech given any other branch would not show up in the
  // panel.
  body += "<div class=\"camp-columns\">" + techColumn(s, "matter", "◇ 物质 · 理解与创造") +
          techColumn(s, "mind", "✧ 意识 · 观察与共生") + "</div>";
  // Lists the conditions without a button, since promoting is done from the station panels.
  body += "<section class=\"camp-section\"><h3 class=\"camp-heading\">" + escapeHtml(promotionHeading(s.level)) +
          "</h3>" + conditionList(campConditions(s)) + "</section>";
  return {"科技与晋升", "研究与成长", body, sub};
}

PanelView bagPanel(const GameState& s) {
  std::string body = "<div class=\"camp-bag\">";
  for (const auto& [id, count] : s.inventory) {
    if (count <= 0) continue;
    const ItemRow* item = ITEMS().find(id);
    std::string inner = pictureOf(id) + "<span class=\"camp-bag-name\">" + escapeHtml(itemName(id)) +
                        " <b>×" + std::to_string(count) + "</b></span><small>" + escapeHtml(bagNote(s, id)) +
                        "</small>";
    if (item && item->durability > 0) {
      // Clamped so that a value outside the range cannot give a bar wider than its frame or a
      // negative width: 30 of 40 gives 75%. The check above keeps the divisor from being zero.
      const double share = std::clamp(s.durability.get(id, 0) / item->durability, 0.0, 1.0);
      inner += "<span class=\"camp-bar\" aria-hidden=\"true\"><i style=\"width:" + whole(std::round(share * 100)) +
               "%\"></i></span>";
    }
    body += button(attr("data-use", id), inner, "camp-bag-item");
  }
  body += "</div>";

  // Repairs: the fixed lines, then the later weapons from the repair table.
  body += "<section class=\"camp-section\"><h3 class=\"camp-heading\">装备维护</h3>" +
          para("研究台附近可修理：石制工具消耗 1 燧石、1 树枝；铜矛消耗 1 铜锭、1 木材；护甲消耗 3 纤维、1 木材。", "camp-note");
  // Seven weapons fill a two by four table, so the last cell is empty and has to be skipped in the
  // loop below. Each row becomes one paragraph, with weapons parted by a semicolon and materials
  // by an enumeration comma.
  static constexpr std::string_view kLines[2][4] = {{"bow", "hammer", "frostSpear", "emberStaff"},
                                                    {"arcblade", "prismBow", "gravityHammer", {}}};
  for (const auto& line : kLines) {
    std::string text;
    for (std::string_view weapon : line) {
      if (weapon.empty()) continue;
      if (!text.empty()) text += "；";
      text += itemName(weapon) + "消耗 ";
      bool first = true;
      for (const Amount& a : repairCost(weapon)) {
        text += (first ? "" : "、") + std::to_string(a.count) + " " + itemName(a.id);
        first = false;
      }
    }
    body += para(text + "。", "camp-note");
  }
  const bool atTable = nearby(s, "table", camp::tableReach) != nullptr;
  std::string rows;
  for (const auto& [id, count] : s.inventory) {
    const ItemRow* item = ITEMS().find(id);
    // Only carried items that wear out get a repair row.
    if (count <= 0 || !item || item->durability == 0) continue;
    const double wear = s.durability.get(id, 0);
    // Repair is disabled away from a table or at full durability. Missing materials do not disable
    // it.
    rows += "<li><span>" + escapeHtml(itemName(id) + " · " + up(wear) + "/" + std::to_string(item->durability)) +
            "</span>" +
            button(attr("data-repair", id), "修理", {}, !atTable || wear >= item->durability, "修理" + itemName(id)) +
            "</li>";
  }
  if (!rows.empty()) body += "<ul class=\"camp-rows\">" + rows + "</ul>";
  body += "</section>";

  body += "<section class=\"camp-section\"><h3 class=\"camp-heading\">附近设施管理</h3>";
  // Collects facilities within camp::useReach, edge included. Each button carries its own building
  // id, since no facility has been selected yet.
  std::string near;
  for (const Building& b : s.buildings)
    if (fromPlayer(s, b) <= camp::useReach) near += button(attr("data-manage", b.id), escapeHtml(buildingName(b.type)));
  body += near.empty() ? para("靠近设施后可在这里管理与拆除。", "camp-note")
                       : "<div class=\"camp-buttons\">" + near + "</div>";
  body += "</section>";
  return {"背包与装备", "材料与补给", body, "点击种子选择空地播种，无需科技；三次播种后研究共生实践。工具会自动使用。"};
}

PanelView stationPanel(const GameState& s, std::string_view id) {
  const Building* found = findBuilding(s, id);
  // The selected building can be gone by the time the panel is drawn again, so this is a normal
  // case and not an error.
  if (!found) return {"营地生活", "营地生活", para("这座设施已经不在了。", "camp-note")};
  const Building& b = *found;
  std::string body = stationHeader(s, b);
  // Module sections come at three fixed points: before the building's own actions, after them, and
  // last, just above the footer. A new section belongs between these calls according to where it
  // should appear.
  body += moduleSections(s, b, StationPart::before);
  if (b.type == "campfire") body += campfireActions(s, b);
  if (b.type == "furnace")
    body += "<div class=\"camp-buttons\">" + button(attr("data-open-category", "materials"), "冶炼与材料合成 →", "primary") +
            "</div>";
  if (b.type == "resonator") body += resonatorSection(s);
  if (b.type == "beacon") body += beaconSection(s);
  body += moduleSections(s, b, StationPart::after);
  if (companionPost(b.type)) body += postSection(b);
  if (b.type == "chest" || b.type == "synthesizer") body += storageSection(s, b);
  body += promotionStationSection(s, b);
  if (b.type == "garden") body += para("每秒恢复 0.04 生态与 0.025 共鸣。三个不同区域的花园可以完成守序试炼。", "camp-note");
  if (b.type == "gate") body += "<div class=\"camp-buttons\">" + doButton("return", "归途传送 · 2 共鸣", "primary") + "</div>";
  if (b.type == "archive") body += archiveSection(s);
  if (b.type == "ascension") body += ascensionSection(s);
  body += moduleSections(s, b, StationPart::last);
  // Every building gets this footer. The button carries no id: the confirmation panel reads the
  // building from the UI selection, so the selection must survive the switch between panels.
  body += "<footer class=\"camp-dismantle\">" + doButton("dismantle", "拆除设施", "danger") +
          para("返还一半基础材料，需二次确认。", "camp-note") + "</footer>";
  return {buildingName(b.type), "营地生活", body};
}

PanelView growthPanel(const GameState& s) {
  std::string body = "<div class=\"camp-summary\"><span>" + escapeHtml("共鸣 " + down(s.resonance)) + "</span><span>" +
          escapeHtml("生态 " + whole(std::round(s.ecology)) + "/100") + "</span><span>" +
          escapeHtml("已播种 " + down(s.stats.planted) + " 株") + "</span></div>";

  // ① Sowing.
  int saplings = 0;
  // Zero is only a placeholder until the first sapling is found. That one sets the value and later
  // ones take the minimum, so 40, 12 and 60 seconds give 12; a plain minimum from the start would
  // stay at 0.
  double soonest = 0;
  for (const MapNode& n : s.nodes)
    if (n.sapling.value_or(false) && !n.available) {
      // A sapling whose time has passed but is not yet marked available counts as 0 seconds left,
      // never as a negative wait.
      const double left = std::max(0.0, n.respawnAt - s.time);
      soonest = saplings == 0 ? left : std::min(soonest, left);
      ++saplings;
    }
  const std::int64_t seeds = s.inventory.get("seed");
  std::string sow =
      para("采集浆果丛或砍伐青杉获得种子。在合成「营地 / 生存」、背包或快捷栏第 7 格选择种子，再点击身边空地；也可以使用「身边空地播种」。") +
      "<p><b>每株消耗 1 种子：生态 +3，85 秒成长后共鸣 +1。</b>播种满三次，再研究「共生实践」解锁循环农圃。建农圃不会计入播种次数。</p>" +
      "<p class=\"camp-state\">" +
      escapeHtml("共生实践播种进度 " + down(std::min(3.0, s.stats.planted)) + "/3 · 种子 " + std::to_string(seeds)) +
      "<br>" +
      escapeHtml((saplings > 0 ? "当前地图 " + std::to_string(saplings) + " 株树苗 · 最近一株约 " + up(soonest) +
                                     " 秒后成长"
                               : std::string("当前地图没有等待成长的树苗")) +
                 "。世界暂停、离开当前地图时不计时。") +
      "</p><div class=\"camp-buttons\">" + doButton("plant", "选择空地播种", "primary", seeds <= 0) + "</div>";
  if (seeds <= 0) sow += para("先采集浆果丛或砍伐青杉，获得种子。", "camp-note");
  body += growthCard("① 先播种青杉 · 开局可用", sow);

  // ② Meditation at the current map's nearest campfire.
  const Building* fire = nearestOf(s, "campfire");
  // Without a campfire there is nothing to test, so a fixed reason stands in. It also disables the
  // button, which needs an empty reason.
  const std::string why = fire ? meditationRefusal(s, *fire) : std::string("需要一处燃烧的营火");
  std::string state = why.empty() ? "条件满足，现在可以冥想" : why;
  // Added to either message while the cooldown runs, so the player learns that waiting in this
  // panel does not shorten it.
  if (s.meditationCooldown > 0) state += "；返回荒野后冷却继续";
  std::string meditate =
      para("在研究台旁掌握「万物观察」，带上荧光花，走近燃烧的营火选择冥想。") +
      "<p><b>1 朵荧光花 → 4 共鸣、18 意识，间隔 12 秒。</b></p>" +
      para("共鸣用于研究和晋升；意识是角色的生存状态，两者不同。采集荧光花会获得花朵，需通过冥想转化成共鸣。调查先行者遗迹可获得 3 共鸣，手册的「归还给土地」奖励另有 4 共鸣。") +
      "<p class=\"camp-state\">" +
      escapeHtml("万物观察 " + std::string(contains(s.tech, "observe") ? "已掌握" : "未掌握") + " · 荧光花 " +
                 std::to_string(s.inventory.get("flower"))) +
      "<br>" + escapeHtml(state + "。") + "</p><div class=\"camp-buttons\">" +
      doButton("meditate-nearby", "在附近营火冥想", "primary", !why.empty()) +
      (fire ? doButton("guide-camp", "前往当前地图营火")
            : button(attr("data-open-category", "camp"), "建造营火与研究台")) +
      doButton("tech", "打开科技树") + "</div>";
  body += growthCard("② 营火冥想 · 获得共鸣", meditate);

  // ③ Ecology.
  body += growthCard(
      "③ 边采集，边修复生态",
      para("砍一株青杉生态 −1.2，种一株青杉 +3；开采岩石 −0.3、铜矿 −0.8、原晶 −0.5。保留部分种子补种，可以持续恢复生态，最高 100。") +
          para("循环农圃建成后缓慢恢复生态，收获再加 1。七级生态花园可持续恢复生态与共鸣。普通青杉砍伐后不会自行再生，需要播种补植。") +
          "<div class=\"camp-buttons\">" + doButton("handbook", "打开生存手册与奖励") +
          button(attr("data-open-category", "camp"), "查看营地配方") + "</div>");

  // ④ The next promotion.
  std::string next;
  std::string title;
  // From level 9 there is no next level to name, so the card turns to the ending instead of a
  // condition list.
  if (s.level < 9) {
    title = "④ " + std::to_string(s.level) + "级 → " + std::to_string(s.level + 1) + "级 · 当前条件";
    next = conditionList(campConditions(s));
  } else {
    title = "④ 穹砾 · 继续探索";
    next = para("在归一星环完成结局选择，或继续建设家园。");
  }
  next += para("共鸣用于晋升时会消耗。一级的共鸣台还需 4 共鸣建造，研究、建造后请再储备 8 共鸣启动。", "camp-note") +
          "<div class=\"camp-buttons\">" + doButton("tech", "查看当前科技") + doButton("journey", "查看穹砾历程") +
          doButton("guide-promotion", "定位 / 建造晋升设施") + "</div>";
  body += growthCard(title, next);
  return {"共鸣与生态，从哪里来", "荒野共生 · 成长指引", body, "数值均为当前进度；研究、冥想和播种都按实际条件执行。"};
}

PanelView dismantlePanel(const GameState& s, std::string_view id) {
  std::string body = para(
      "返还一半基础材料（向下取整）。箱子与生产设施必须先取空，炖煮和诱捕完成前不能拆除。经营订单与守护援助在制品不会返还；改良投入也不会返还。");
  // If the building no longer exists, only the general rules and the buttons remain. A known
  // building with nothing to give back shows "无".
  if (const Building* b = findBuilding(s, id)) {
    std::string refund;
    for (const Amount& a : dismantleRefund(b->type)) {
      if (!refund.empty()) refund += "、";
      refund += itemName(a.id) + " ×" + std::to_string(a.count);
    }
    body += "<p class=\"camp-refund\">" + escapeHtml(buildingName(b->type)) + " · 返还 " +
            escapeHtml(refund.empty() ? "无" : refund) + "</p>";
  }
  // Neither button names the building; confirming relies on the same UI selection this panel was
  // drawn from.
  body += "<div class=\"camp-buttons\">" + doButton("close", "保留设施") +
          doButton("confirm-dismantle", "确认拆除", "danger") + "</div>";
  return {"拆除设施", "营地整理", body};
}

// An id that is not a camp panel gives nullopt, so the caller can tell it apart from a panel with
// little content. Only the craft, station and dismantle panels need the UI state, for the open tab
// or the selected building.
std::optional<PanelView> campPanel(std::string_view id, const GameState& s, const UiState& ui) {
  if (id == "craft") return craftPanel(s, ui.craftTab);
  if (id == "tech") return techPanel(s);
  if (id == "bag") return bagPanel(s);
  if (id == "station") return stationPanel(s, selectedOf(ui));
  if (id == "growth") return growthPanel(s);
  if (id == "dismantle") return dismantlePanel(s, selectedOf(ui));
  return std::nullopt;
}

}  // namespace qiongli
