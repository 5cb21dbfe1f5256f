// What the tiers show: the journey panel, a trial's panel, the forge's
// station section and the trial sites among the standing things. Texts that
// are not fixed strings of ours go through escapeHtml; buttons carry the
// action table's attributes.

#include "core/text.h"
#include "core/tiers.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli::tiers {
namespace {

// Builds the HTML for the journey panel, the trial panel and the forge's station section, and
// draws trial sites on the world. All of it only reads the state: the buttons carry ids in their
// attributes, and the rules decide when an action runs. The trial panel asks trialBlocker for
// every option, so a button and startTrial agree on what is refused. Small helpers wrap escaped
// paragraphs and cost lists and look up finished trials in the expansion section, where a missing
// section counts as not finished.
std::string para(std::string_view text, std::string_view cls = {}) {
  return "<p" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" + escapeHtml(text) + "</p>";
}

// The cost line of the camp panels: name, held (own stock) / needed.
std::string costLine(const GameState& s, std::span<const Amount> cost) {
  std::string html = "<ul class=\"camp-cost\">";
  for (const Amount& a : cost) {
    // Rounded down, with a tiny allowance for sums of fractions: 2.9999999999 counts as 3, while
    // 2.7 shows as 2 and is marked missing against a need of 3.
    const double held = std::floor(amount(s, a.id) + 1e-9);
    html += std::string("<li") + (held < a.count ? " class=\"missing\"" : "") + ">" +
            escapeHtml(std::string(resourceName(a.id)) + " " + floorText(held) + "/" + std::to_string(a.count)) + "</li>";
  }
  return html + "</ul>";
}

const ExpansionState* section(const GameState& s) { return kExpansion.in(s); }

bool done(const GameState& s, std::string_view trial) {
  const ExpansionState* x = section(s);
  return x && contains(x->completed, trial);
}

}  // namespace

PanelView journeyPanel(const PanelContext& c) {
  const GameState& s = c.state;
  std::string body = "<ol class=\"tier-list\">";
  for (const TierRow& t : tierTable()) {
    // Three cases by comparison with the player's level: at level 4, tier 3 is reached, tier 4 is
    // current and tier 5 shows its number. The class below is chosen by the same tests and must
    // stay in step.
    const std::string status = s.level > t.level    ? "已抵达"
                               : s.level == t.level ? "当前阶段"
                                                    : std::to_string(t.level) + "级";
    const char* cls = s.level > t.level ? "tier-row reached" : s.level == t.level ? "tier-row current" : "tier-row";
    body += std::string("<li class=\"") + cls + "\"><span class=\"tier-numeral\" aria-hidden=\"true\">" +
            tierNumeral(t.level) + "</span><div><h3>" + escapeHtml(t.name) + " <small>" + escapeHtml(status) +
            "</small></h3>" + para(t.description);
    // The promotion that leads out of this tier, not the one that led into it. The first rite gets
    // no note, and the last tier has no row, hence the null test.
    const PromotionRow* next = promotionFrom(t.level);
    if (next && next->rite == Rite::beacon) {
      body += para("点亮高地信标，开启三级旅程。", "camp-note");
    } else if (next && next->rite == Rite::station) {
      const TrialRow* trial = findTrial(next->trial);
      body += para("晋升设施：" + buildingName(next->station) + " · " + std::string(trial ? trial->name : ""), "camp-note");
    }
    body += "</div></li>";
  }
  body += "</ol><h3 class=\"camp-heading\">遗迹试炼</h3><ul class=\"camp-conditions trial-sites\">";
  for (const TrialRow& t : trialTable()) {
    const bool finished = done(s, t.id);
    body += std::string("<li") + (finished ? " class=\"met\"" : "") + ">" +
            escapeHtml(std::string(finished ? "✓ " : "◇ ") + std::string(t.name) + " · " + std::to_string(t.level) +
                       "级 · " + intText(t.at.x) + ", " + intText(t.at.y)) +
            "</li>";
  }
  body += "</ul>";
  return {.body = body};
}

PanelView trialPanel(const PanelContext& c) {
  const GameState& s = c.state;
  // With nothing selected, or an id the table lacks, the panel shows a short note instead of
  // failing.
  const TrialRow* t = c.selected ? findTrial(*c.selected) : nullptr;
  if (!t) return {.body = para("找不到这处遗迹。", "camp-note")};
  std::string body = para(t->intro, "lead");
  const ExpansionState* x = section(s);
  if (done(s, t->id)) {
    // The recorded choice may be absent or name an option no longer in the table; the sentence
    // then has an empty name.
    const std::string* chosen = x ? x->choices.find(t->id) : nullptr;
    const TrialOption* o = chosen ? findOption(*t, *chosen) : nullptr;
    body += para("你曾选择：" + std::string(o ? o->name : "") + "。这份记忆已经收入旅程。", "camp-note");
  } else {
    body += "<div class=\"camp-cards trial-options\">";
    for (const TrialOption& o : t->options) {
      // An option with an empty id is an unused slot and gets no card.
      if (o.id.empty()) continue;
      // An empty reason gives an enabled primary button. Otherwise the button is disabled and the
      // reason becomes its label, so the player reads what is missing.
      const std::string why = trialBlocker(s, t->id, o.id);
      body += "<article class=\"camp-card\"><div class=\"camp-card-main\"><h3>" + escapeHtml(o.name) + "</h3>" +
              para(o.text) + costLine(s, o.cost) + "<div class=\"camp-buttons\"><button type=\"button\" class=\"" +
              (why.empty() ? "primary" : "camp-refused") + "\" data-trial=\"" + escapeHtml(o.id) + "\"" +
              (why.empty() ? "" : " disabled") + ">" + escapeHtml(why.empty() ? "开始调谐" : why) +
              "</button></div></div></article>";
    }
    body += "</div>";
    // The rewards are fixed text here and in stepChannel's message, so a change to the reward
    // constants has to be made in both places too.
    body += para("完成奖励：12 洞见、6 共鸣、1 记忆回响。") +
            para("调谐时世界会继续运行；移动会中断，完成时才扣除材料。", "camp-note");
  }
  return {.title = std::string(t->name), .eyebrow = "遗迹试炼 · " + std::to_string(t->level) + "级", .body = body};
}

// Offers a button for each entry of the manifest table without looking at level, resonance or
// cooldown; those refusals come from manifest when the button is used. The part after "manifest:"
// is the item id.
std::string forgeSection(const GameState&, const Building& b) {
  if (b.type != "forge") return {};
  std::string html = "<section class=\"camp-section\"><h3 class=\"camp-heading\">意念显化 · 每次 3 共鸣</h3>"
                     "<div class=\"camp-buttons\">";
  for (const Amount& a : manifestTable())
    html += "<button type=\"button\" data-station=\"manifest:" + std::string(a.id) + "\">" +
            escapeHtml(std::string(resourceName(a.id)) + " ×" + std::to_string(a.count)) + "</button>";
  return html + "</div>" + para("显化后返回荒野，5 秒后可再次使用。", "camp-note") + "</section>";
}

// Returning false leaves the entity to the renderer, true means it is already drawn. The index is
// checked against the node list before use, since entities start with -1.
bool drawTrialSite(Painter& p, const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::node || e.type != "trial" || e.index < 0 ||
      e.index >= static_cast<int>(s.nodes.size()))
    return false;
  const MapNode& n = s.nodes[static_cast<std::size_t>(e.index)];
  const NodeRow* row = NODES().find(n.type);
  // A type with no row in the node table is drawn at size 122.
  p.sprite(n.type, n.x, n.y, row ? row->size : 122);
  const TrialRow* t = n.trialId ? findTrial(*n.trialId) : nullptr;
  // The sprite is already drawn, so a site without a known trial still returns true and only lacks
  // its label; false would have it drawn twice.
  if (!t) return true;
  // A finished trial shows a tick and its name; an open one shows the level it needs, in a duller
  // colour while the player is below that level.
  if (done(s, t->id)) p.text("✓ " + std::string(t->name), n.x, n.y - 135, "12px sans-serif", "#f2d58e");
  else p.text(std::to_string(t->level) + "级 · " + std::string(t->name), n.x, n.y - 135, "12px sans-serif",
              s.level < t->level ? "#b4c1b1" : "#d5ebdd");
  return true;
}

}  // namespace qiongli::tiers
