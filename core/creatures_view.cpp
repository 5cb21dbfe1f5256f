// What combat shows: the bestiary, with the weapons after their modifiers and
// every creature kind. Texts that are not fixed strings of ours go through
// escapeHtml; buttons carry the action table's attributes.

#include "core/creatures.h"
#include "core/queries.h"
#include "core/sections.h"
#include "core/text.h"
#include "core/world.h"

#include <algorithm>

namespace qiongli {
namespace {

// Builds the bestiary panel as one HTML string: a callout with progress and the weapon in hand,
// then a card per weapon and a card per creature kind. bestiaryPanel looks up the expedition and
// the equipped weapon once and hands them to weaponCard and creatureCard. The expedition may be
// null, which shows as zero progress and zero kills. para escapes its text, so callers pass plain
// text and must not escape it first; the class name goes in as it is and has to be a fixed string.
std::string para(std::string_view text, std::string_view cls = {}) {
  return "<p" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" + escapeHtml(text) + "</p>";
}

std::string picture(std::string_view sprite) {
  return "<span class=\"camp-pic\"><img src=\"assets/" + escapeHtml(sprite) + ".svg\" alt=\"\"></span>";
}

std::string itemName(std::string_view id) { return std::string(resourceName(id)); }

// The wild maps beyond the home island that count towards the bestiary.
constexpr int kWildMaps = 4;
constexpr int kWardens = 3;

std::string weaponCard(const GameState& s, const WeaponRow& row, std::string_view inHand) {
  // The figures shown are those after modifiers, with the plain row as fallback when there is no
  // record.
  const WeaponRow w = weaponStats(s, row.id).value_or(row);
  // Being carried takes both a stock and remaining durability; a weapon lacking either still gets
  // its card, but without the equip button.
  const bool carried = s.inventory.get(row.id) > 0 && s.durability.get(row.id) > 0;
  std::string title = itemName(row.id);
  if (auto sp = weaponSpecialty(s, row.id)) title += " · " + sp->second;
  const ItemRow* item = ITEMS().find(row.id);
  // A weapon without an item row uses its own id as the picture name.
  const std::string_view icon = item ? item->icon : row.id;
  // The spears' icon is a glyph, as in the bag.
  const std::string pic = icon == "spear" ? "<span class=\"camp-pic\"><span class=\"glyph\" aria-hidden=\"true\">↟</span></span>"
                                          : picture(icon);
  std::string html = "<article class=\"camp-card\">" + pic + "<div class=\"camp-card-main\"><h3>" + escapeHtml(title);
  if (inHand == row.id) html += " <small>使用中</small>";
  // Rounding through hundredths keeps the interval to two decimals: 1.236 becomes 124, then 1.24.
  html += "</h3>" + para(row.text) +
          para("伤害 " + intText(w.damage) + " · 射程 " + intText(w.range) + " · 间隔 " + numberText(std::round(w.cooldown * 100) / 100) + " 秒");
  if (carried)
    html += "<div class=\"camp-buttons\"><button type=\"button\" data-equip=\"" + escapeHtml(row.id) + "\"" +
            (inHand == row.id ? " disabled" : "") + ">" + (inHand == row.id ? "已装备" : "装备") + "</button></div>";
  return html + "</div></article>";
}

// The border colour is the row's colour with two hex digits of opacity appended, so the row must
// hold a six-digit hex colour; a short form or a colour name would make the style invalid.
std::string creatureCard(const ExpeditionState* e, const CreatureRow& row) {
  std::string drops;
  for (const Amount& a : row.drop) {
    // The separator goes in before every drop but the first, so none trails at the end.
    if (!drops.empty()) drops += "、";
    drops += itemName(a.id) + " ×" + std::to_string(a.count);
  }
  const std::int64_t kills = e ? e->kills.get(row.id) : 0;
  // Each kind's colour edges its card, as it marks the kind on the maps.
  return "<article class=\"camp-card\" style=\"border-color:" + escapeHtml(row.color) + "66\">" + picture(row.id) +
         "<div class=\"camp-card-main\"><h3>" +
         escapeHtml(std::string(row.name) + (row.boss ? " · 守卫" : "")) + "</h3>" +
         para("生命 " + intText(row.hp) + " · 已击败 " + std::to_string(kills) + " 次") + para(row.tip) +
         para("掉落：" + drops, "camp-note") + "</div></article>";
}

}  // namespace

PanelView bestiaryPanel(const PanelContext& c) {
  const GameState& s = c.state;
  const ExpeditionState* e = expedition(s);
  int maps = 0;
  if (e)
    for (const std::string& realm : e->visited)
      if (realm != "home") ++maps;
  const int wardens = e ? static_cast<int>(e->bosses.size()) : 0;
  // Empty means bare hands: the callout then names them, and no weapon card is marked as in use.
  const std::string inHand = equippedWeapon(s);

  // Both counts are capped at their totals, so five visited maps still read 4/4.
  std::string body = "<div class=\"camp-callout\"><h3>" +
                     escapeHtml("已探索地图 " + std::to_string(std::min(maps, kWildMaps)) + "/" + std::to_string(kWildMaps) +
                                " · 击败守卫 " + std::to_string(std::min(wardens, kWardens)) + "/" + std::to_string(kWardens)) +
                     "</h3>" + para("当前武器：" + (inHand.empty() ? std::string("徒手") : itemName(inHand))) +
                     para("红色圈标出即将发生的攻击；蓄力结束前离开圈内，或按 V 闪避。虫洞入口附近是安全落脚地。普通野怪击败后，当前地图活动四分钟后重新出现；区域守卫不会重生。") +
                     "<div class=\"camp-buttons\"><button type=\"button\" data-do=\"training\">开始五课演练</button></div></div>";
  body += "<section class=\"camp-section\"><h3 class=\"camp-heading\">武器</h3><div class=\"camp-cards\">";
  for (const WeaponRow& w : weapons()) body += weaponCard(s, w, inHand);
  body += "</div></section><section class=\"camp-section\"><h3 class=\"camp-heading\">野怪</h3><div class=\"camp-cards\">";
  for (const CreatureRow* row : CREATURES()) body += creatureCard(e, *row);
  body += "</div></section>";
  return {.body = body, .footer = "远征是额外冒险，不要求击败野怪才能推进原有穹砾主线。"};
}

}  // namespace qiongli
