// The HUD over the world: vitals, clock, weather, knowledge and growth strips,
// camp toolbar, quest notes, location, mini-map, abilities, context prompt,
// build controls and hotbar. Everything is written through the content cache
// (App::write), so an element is touched only when its text changed.

#include "core/queries.h"
#include "core/crafting.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/world.h"
#include "ui/app.h"
#include "ui/sprite_list.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

std::string itemName(std::string_view id) { return std::string(resourceName(id)); }

// Searches the whole building list, with the radius itself still counting as near. With burning
// set, a building without fuel is passed over and a further one may still match.
bool within(const GameState& s, std::string_view type, double radius, bool burning = false) {
  for (const Building& b : s.buildings)
    if (b.type == type && (!burning || b.fuel > 0) && distance(s.player.x, s.player.y, b.x, b.y) <= radius)
      return true;
  return false;
}

// The name the context prompt shows for a node: a module's (a trial, a
// species, a site), else the node table's.
std::string promptName(const GameState& s, const MapNode& n) {
  // The module's answer comes first because the node table only knows a type, while a module can
  // name this particular node.
  if (auto name = nodeName(s, n)) return *name;
  const NodeRow* row = NODES().find(n.type);
  // A type without a table row shows its raw id, so the prompt is not left blank.
  return row ? std::string(row->name) : n.type;
}

}  // namespace

// The flag keeps buildings and nodes apart: "farm" gives the harvest verb as a building, but the
// general gathering verb as a node type.
std::string_view promptVerb(std::string_view type, bool building) {
  if (building) {
    if (type == "farm") return "收获";
    if (type == "drill") return "取出矿石";
    return "使用";
  }
  struct Verb {
    std::string_view type, verb;
  };
  static constexpr Verb kVerbs[] = {
      {"animal", "观察"},     {"settlement", "交谈"}, {"wayfarer", "交谈"},  {"riftanchor", "观测"},
      {"riftevent", "见闻"},  {"conduit", "解谜"},    {"encounter", "遭遇"}, {"fieldsite", "探索"},
      {"lostpack", "取回"},   {"fielddesk", "委托"},  {"wormhole", "穿越"},  {"pond", "钓鱼"},
      {"burrow", "查看"},     {"ruin", "调查"},       {"trial", "调查"},     {"tree", "砍伐"},
      {"rock", "开采"},       {"ore", "开采"},        {"crystal", "开采"},
  };
  for (const Verb& v : kVerbs)
    if (v.type == type) return v.verb;
  // Reached by node types the table above doesn't list, so a new type needs an entry only if plain
  // gathering is the wrong word.
  return "采集";
}

// Slots count from 1; any other number gives an empty id. Two slots are resolved from the state,
// so the same slot can name different items from one refresh to the next.
std::string hotbarItem(const GameState& state, int slot) {
  static constexpr std::string_view kSlots[] = {"axe", "pickaxe", "spear", "torch", "berry", "cooked", "seed", "flower"};
  if (slot < 1 || slot > 8) return {};
  std::string_view item = kSlots[slot - 1];
  if (item == "spear") {
    // The third slot shows the equipped weapon, and falls back to the spear without expedition
    // state or an equipped one.
    const ExpeditionState* e = expedition(state);
    return e && e->equipped ? *e->equipped : "spear";
  }
  if (item == "cooked") {
    // The order of this list is the priority, not the amount held: with one stew and five roasts
    // the slot shows the stew. With none held it stays "cooked", which refreshHud then draws as
    // empty and disabled.
    for (std::string_view dish : {"feast", "fishsoup", "stew", "omelet", "roast", "ration", "cooked"})
      if (state.inventory.get(dish) > 0) return std::string(dish);
    return "cooked";
  }
  return std::string(item);
}

std::string phaseLine(const GameState& state) {
  // The marks 190, 230 and 300 below are seconds into the day and must agree with phase() and
  // world::dayLength, or the countdown would run to the wrong moment. At t = 175 in daytime the
  // line shows 15 s.
  double t = std::fmod(state.time, world::dayLength);
  std::string_view p = phase(state);
  if (p == "day") return "白昼 · " + ceilText(190 - t) + "s";
  if (p == "dusk") return "黄昏 · " + ceilText(230 - t) + "s";
  return "夜晚 · " + ceilText(300 - t) + "s";
}

// An item's picture for the HUD and panels: its sprite, or the glyph some
// icons are drawn as.
std::string itemPicture(std::string_view id) {
  const ItemRow* row = ITEMS().find(id);
  // An id without an item row is tried as an icon name itself.
  std::string_view icon = row ? row->icon : id;
  // Comes after the table lookup so that it overrides the row's icon.
  if (id == "lantern") icon = "resonator";
  struct Glyph {
    std::string_view icon, glyph;
  };
  static constexpr Glyph kGlyphs[] = {{"seed", "❧"}, {"ingot", "▱"},   {"board", "▤"},   {"food", "♨"},
                                      {"spear", "↟"}, {"torch", "♨"},   {"bedroll", "▱"}, {"armor", "♜"}};
  // Matches the icon and not the item id, so items sharing an icon share the glyph. It runs before
  // the sprite test, so a listed icon is drawn as its glyph even if a sprite exists.
  for (const Glyph& g : kGlyphs)
    if (g.icon == icon) return "<span class=\"glyph\" aria-hidden=\"true\">" + std::string(g.glyph) + "</span>";
  // An icon missing from the sprite list gets the diamond below, which avoids an image request for
  // a file that may not exist.
  if (spriteIndex(icon) >= 0) return "<img src=\"assets/" + std::string(icon) + ".svg\" alt=\"\">";
  return "<span class=\"glyph\" aria-hidden=\"true\">◆</span>";
}

// A window of 1000 by 500 is compact by its height, one of 1400 by 500 is not, and a coarse
// pointer makes any size compact.
bool App::compactLayout() const {
  DeviceHints d = surface_.hints();
  return d.windowWidth <= 650 || (d.windowHeight <= 560 && d.windowWidth <= 1280) || d.coarsePointer;
}

// Without a stored choice the quest card and the toolbar follow the layout
// whenever it changes.
void App::followLayout() {
  bool compact = compactLayout();
  ui_.compact = compact;
  writeClass("body", "compact", compact);
  // The defaults and stored choices are applied only when the layout flips. Between flips
  // questOpen and toolbarExpanded stand as the two toggles left them.
  if (ui_.lastCompact != compact) {
    ui_.lastCompact = compact;
    DeviceHints d = surface_.hints();
    if (!ui_.questChoice) ui_.questOpen = !compact;
    // Goes by window size alone, unlike the quest card: a touch screen of 1400 by 900 is compact,
    // so the card starts closed, yet the toolbar starts expanded.
    if (!ui_.toolbarChoice) ui_.toolbarExpanded = !(d.windowWidth <= 650 || d.windowHeight <= 560);
    // Runs after the defaults so that a stored choice wins over them.
    if (ui_.questChoice) ui_.questOpen = *ui_.questChoice == "open";
    if (ui_.toolbarChoice) ui_.toolbarExpanded = *ui_.toolbarChoice == "expanded";
  }
  // From here on the page is brought in line with the flags on each call, which is why the toggles
  // only set flags and then call this method.
  writeClass("body", "toolbar-open", ui_.toolbarExpanded);
  write("toolbar-toggle", ui_.toolbarExpanded ? "收起" : "营地");
  writeAttr("toolbar-toggle", "aria-expanded", ui_.toolbarExpanded ? "true" : "false");
  writeHidden("quest-card", !ui_.questOpen);
  write("quest-toggle", ui_.questOpen ? "收起手记" : "荒野手记");
  writeAttr("quest-toggle", "aria-expanded", ui_.questOpen ? "true" : "false");
}

void App::toggleQuest() {
  ui_.questOpen = !ui_.questOpen;
  // In the compact layout the quest card and the toolbar take turns.
  if (ui_.questOpen && ui_.compact && ui_.toolbarExpanded) {
    ui_.toolbarExpanded = false;
    // The forced collapse is recorded as a choice too; otherwise the next layout flip could bring
    // back the toolbar's default.
    ui_.toolbarChoice = "collapsed";
    keepPreference(kToolbarKey, "collapsed");
  }
  ui_.questChoice = ui_.questOpen ? "open" : "closed";
  keepPreference(kQuestKey, *ui_.questChoice);
  // followLayout shows or hides the card first, because layoutGrowthStrip measures the card's box
  // and reads the compact flag.
  followLayout();
  layoutGrowthStrip();
}

// The mirror of toggleQuest: opening the toolbar in the compact layout closes the quest card and
// records that as the card's choice. Closing the toolbar leaves the card alone.
void App::toggleToolbar() {
  ui_.toolbarExpanded = !ui_.toolbarExpanded;
  if (ui_.toolbarExpanded && ui_.compact && ui_.questOpen) {
    ui_.questOpen = false;
    ui_.questChoice = "closed";
    keepPreference(kQuestKey, "closed");
  }
  ui_.toolbarChoice = ui_.toolbarExpanded ? "expanded" : "collapsed";
  keepPreference(kToolbarKey, *ui_.toolbarChoice);
  followLayout();
  layoutGrowthStrip();
}

// Passes true because nothing else writes the survival hint on this path.
void App::refreshWeatherLine() { weatherLine(true); }

// Fills the weather strip, the handbook and sound buttons and the pinned recipe. With labelHint it
// also writes the survival hint; refreshHud passes false, as it writes its own text to that
// element later on.
void App::weatherLine(bool labelHint) {
  const GameState& s = state_;
  Season season = qiongli::season(s);
  // The qualified name is needed: inside its own initializer the new variable already hides the
  // function.
  Weather w = weather(s);
  std::string html = "<span class=\"season\" style=\"color:" + std::string(season.color) + "\">" +
                     std::string(season.name) + " " + std::to_string(season.day) + "/4 · " +
                     intText(season.temperature) + "℃</span>";
  html += "<span class=\"sky\">";
  html += w.raining ? "☂ 林间阵雨" : w.warning ? "☁ 雨云将至" : "☼ 天气晴朗";
  html += "</span>";
  const WildernessState* wild = wilderness(s);
  // Rounded once here, so a wetness of 0.4 reads as dry in all the tests below.
  long long wet = wild ? std::lround(wild->wetness) : 0;
  std::string wetText;
  // The order matters: the shelter wins over a burning campfire, and the fire is mentioned only
  // while there is something to dry.
  if (within(s, "shelter", 125)) wetText = "庇护中" + (wet > 0 ? " · 湿度 " + std::to_string(wet) + "%" : "");
  else if (within(s, "campfire", 165, true) && wet > 0) wetText = "烘干中 · " + std::to_string(wet) + "%";
  else if (wet > 0) wetText = "湿度 " + std::to_string(wet) + "%";
  else wetText = "衣物干燥";
  // The class starts at a rounded 66%.
  html += std::string("<span class=\"wet") + (wet > 65 ? " soaked" : "") + "\">" + wetText + "</span>";
  if (w.raining) html += "<span class=\"rain-note\">约 " + ceilText(w.remaining) + " 秒后停雨</span>";
  else if (w.warning) html += "<span class=\"rain-note\">备好柴火，回到庇护所</span>";
  write("weather-text", html);

  std::vector<SurvivalWarning> warnings = survivalWarnings(s);
  // Looks at the first warning alone, so the list's order decides; a severity 2 further down
  // doesn't mark the hint as urgent.
  writeClass("survival-hint", "urgent", !warnings.empty() && warnings.front().severity == 2);
  if (labelHint) {
    // The season note is appended only when another warning leads; when the season itself leads,
    // its title already says so.
    bool seasonNear = std::any_of(warnings.begin(), warnings.end(), [](const SurvivalWarning& x) { return x.id == "season"; });
    std::string label = warnings.empty() ? "生存准备" : warnings.front().title;
    if (seasonNear && !warnings.empty() && warnings.front().id != "season") label += " · 换季将至";
    write("survival-hint", escapeHtml(label + " ›"));
  }

  int ready = handbookReady(s);
  writeAttr("tb-handbook", "title", "生存手册 · " + std::to_string(ready) + " 项奖励待领取");
  bool muted = sound_.muted();
  write("sound-btn", muted ? "音效 关" : "音效 开");
  // Pressed stands for sound on, hence the reversed values.
  writeAttr("sound-btn", "aria-pressed", muted ? "false" : "true");

  // The pinned recipe's checklist.
  const RecipeRow* recipe = nullptr;
  // A pinned id that the recipe table doesn't know leaves the pointer null and hides the card like
  // no pin at all.
  if (wild && wild->pinned) recipe = RECIPES().find(*wild->pinned);
  writeHidden("pinned", recipe == nullptr);
  // The rest of the method needs a recipe; anything to be refreshed without a pin belongs above
  // this line.
  if (!recipe) return;
  std::string card = "<div class=\"pin-head\"><b>制作清单 · " + escapeHtml(recipe->name) +
                     "</b><button type=\"button\" class=\"pin-close\" data-do=\"unpin\" aria-label=\"取消追踪\">×</button></div>";
  card += "<p class=\"cost\">";
  // The shortage paragraphs are gathered apart, because the cost line is itself an open paragraph
  // and can't hold others.
  std::string missing;
  for (const Amount& a : recipe->cost) {
    // Counts the storage in reach as well as the bag. With 3.5 held of 5 the card shows 3/5 and a
    // shortage of 2: rounding held down and missing up keeps the two in agreement.
    double have = craftAmount(s, a.id);
    bool short_ = have < a.count;
    card += std::string("<span") + (short_ ? " class=\"missing\"" : "") + ">" + escapeHtml(itemName(a.id)) + " " +
            floorText(have) + "/" + std::to_string(a.count) + "</span> ";
    if (!short_) continue;
    std::optional<Source> source = materialSource(s, a.id);
    missing += "<p class=\"need\">" + escapeHtml(itemName(a.id)) + " 缺 " + ceilText(a.count - have);
    if (source) missing += " · " + escapeHtml(source->text);
    // The walk button needs a node to go to; a source without one gives its text only.
    if (source && source->nodeId)
      missing += " <button type=\"button\" data-walk-facility=\"" + escapeHtml(*source->nodeId) + "\">前往</button>";
    missing += "</p>";
  }
  card += "</p>" + missing;
  // craftBlocker answers with a reason, so an empty string means the recipe can be made. The
  // button carries the same data-craft for items and buildings; just its label differs.
  bool refused = !craftBlocker(s, recipe->id).empty();
  card += "<button type=\"button\" class=\"pin-craft\" data-craft=\"" + std::string(recipe->id) + "\"" +
          (refused ? " disabled" : "") + ">" + (recipe->building.empty() ? "制作" : "选择位置") + "</button>";
  write("pinned", card);
}

// The build controls and their layout hint; also refreshed as the pointer
// moves while placing.
void App::buildControls() {
  GameState& s = state_;
  // Set on each call, so the controls vanish once placing ends. Their old markup stays in the
  // hidden element until the next placement.
  writeHidden("build-controls", !ui_.placing);
  writeClass("body", "placing", ui_.placing.has_value());
  if (ui_.placing) {
    const DeviceHints d = surface_.hints();
    // Close to compactLayout but not the same: the limits are strict and the height has no width
    // condition. A window 650 wide with a fine pointer is compact, yet gets the click style here.
    const bool touchStyle = d.coarsePointer || d.windowWidth < 650 || d.windowHeight < 560;
    std::string html;
    // The label goes in as markup without escaping, so pass fixed text here and escape anything
    // else first.
    auto button = [](std::string_view id, const std::string& label, bool disabled = false) {
      return "<button type=\"button\" data-do=\"" + std::string(id) + "\"" + (disabled ? " disabled" : "") + ">" +
             label + "</button>";
    };
    std::string repeat = button("toggle-repeat", std::string("连续 ") + (ui_.repeat ? "开" : "关"));
    // Sowing takes its own branch: it has no preview to confirm, no grid switch and no layout
    // hint.
    if (*ui_.placing == "seed") {
      // The count is capped to fit the "/3" after it: five planted still reads 3/3.
      html = "<p class=\"build-title\">播种青杉 · 种子 " + std::to_string(s.inventory.get("seed")) + " · 已播种 " +
             std::to_string(static_cast<long long>(std::min(3.0, s.stats.planted))) + "/3</p>";
      html += button("place-near", "身边空地播种") + repeat + button("cancel-build", "取消");
      html += "<p class=\"build-note\">点击空地 · 每株生态 +3 · 无需科技 · Esc 取消</p>";
    } else {
      const std::string& type = *ui_.placing;
      html = "<p class=\"build-title\">放置" + escapeHtml(buildingName(type)) + " · " +
             (touchStyle ? "点空地预览，再确认建造" : "点击空地确认") + "</p>";
      html += button("place-near", touchStyle ? "预览身边" : "身边建造");
      if (touchStyle) {
        // Confirming stays disabled until a preview exists, and again whenever the previewed spot
        // is refused.
        bool refused = !ui_.preview || !placementBlocker(s, type, ui_.preview->x, ui_.preview->y).empty();
        html += button("confirm-place", "确认建造", refused);
      }
      html += repeat + button("toggle-snap", std::string("网格 ") + (renderer_->snap ? "开" : "关")) +
              button("cancel-build", "取消");
      // The layout hint: at the preview, else the pointer, else beside the player.
      Point at{s.player.x + 100, s.player.y + 70};
      if (ui_.preview) at = *ui_.preview;
      else if (renderer_->pointer) at = renderer_->toWorld(renderer_->pointer->x, renderer_->pointer->y);
      // A preview is used exactly as it stands, so the hint speaks about the point that confirming
      // was checked for. Pointer and fallback points are snapped here first.
      if (renderer_->snap && !ui_.preview) at = snapToGrid(at);
      std::string refusal = placementBlocker(s, type, at.x, at.y);
      std::string hint;
      // A refusal replaces the layout effects, which would be of no use at a spot that can't be
      // built on.
      if (!refusal.empty()) {
        hint = "此位置：" + refusal;
      } else {
        for (const Effect& e : layoutEffects(s, type, at)) {
          if (!hint.empty()) hint += "；";
          // An effect that isn't active yet is still listed, with a note that it waits for a fire.
          hint += e.name + " · " + e.text + (e.active ? "" : "（等待点火）");
        }
        if (hint.empty()) hint = "布局：靠近营火可组合庇护所或晾晒架；手记台附近的箱子可扩大合成取料范围。";
      }
      html += "<p class=\"build-note\">" + escapeHtml(hint) + "</p>";
    }
    write("build-controls", html);
  }

}

// Rewrites the whole HUD from the state. The layout flags come first, since later parts read them;
// the boxes are measured after the texts are written, and the toast comes last.
void App::refreshHud() {
  // Both buildControls and the mini-map use the renderer, so nothing is drawn before it exists.
  if (!renderer_) return;
  GameState& s = state_;
  const bool village = inVillage(s);
  // Must precede layoutGrowthStrip below, which reads the compact flag set here.
  followLayout();

  buildControls();

  // Village view and its page mark.
  writeClass("body", "in-village", village);
  writeHidden("village-view", !village);
  // The hint is looked up only inside a village; outside, the element is hidden and its text
  // doesn't matter.
  if (village) {
    std::optional<std::string> resident = residentNear(s);
    write("village-hint", escapeHtml(resident ? "走近了" + *resident + " · 点「交谈」或按 E"
                                              : "点上方房屋可自动走近；摇杆、WASD 或点击地面移动。"));
  }
  write("touch-interact", village ? "交谈" : "采集");

  // The focus ring stays visible while the controller drives the panels.
  writeClass("body", "pad", ui_.pad.prompts);

  // Beginner guidance and the growth strip.
  std::optional<std::string> beginner = beginnerGoal(s);
  writeClass("body", "guided", beginner.has_value());
  {
    std::string head = "<b>" + std::to_string(s.level) + " / 穹砾</b>";
    std::string line;
    std::string action = "growth";
    // The first case that fits wins: a beginner goal, then the top level, then the promotion
    // conditions. If none applies the line stays empty and its span is left out. Only the beginner
    // case sends the button to the guide.
    if (beginner) {
      action = "guide";
      line = "先完成：" + *beginner;
    } else if (s.level >= 9) {
      line = "穹砾之后：深层远征与自由共建";
    } else if (std::optional<std::vector<Condition>> known = promotionConditions(s)) {
      const std::vector<Condition>& conditions = *known;
      // Counts what is unmet and names the first in list order: met, unmet, unmet gives 2 open
      // items and the text of the second condition.
      auto unmet = std::count_if(conditions.begin(), conditions.end(), [](const auto& c) { return !c.met; });
      if (unmet > 0) {
        auto first = std::find_if(conditions.begin(), conditions.end(), [](const auto& c) { return !c.met; });
        line = "下一级还差 " + std::to_string(unmet) + " 项 · " + first->text;
      } else {
        line = "条件齐备，前往晋升设施";
      }
    }
    bool expert = expertGuidance(s);
    std::string html = "<button type=\"button\" class=\"growth-main\" data-do=\"" + action + "\">" + head +
                       (line.empty() ? "" : "<span>" + escapeHtml(line) + "</span>") + "</button>" +
                       "<button type=\"button\" class=\"growth-toggle\" data-do=\"guide-toggle\">" +
                       (expert ? "精简引导" : "展开全部") + "</button>";
    write("growth-strip", html);
  }

  // The touch ability button.
  writeHidden("touch-ability", s.level < 3);
  writeClass("body", "has-ability", s.level >= 3);
  // Any setting other than the two named ones shows as the dash.
  write("touch-ability", settings_.ability == "projection" ? "投影臂" : settings_.ability == "return" ? "归途" : "闪步");

  // Passes false, because the survival hint is written further down and two texts for one element
  // would defeat the content cache.
  weatherLine(false);

  // Vitals.
  {
    struct Vital {
      std::string_view cls, glyph, label;
      double value, maximum;
    };
    const Player& p = s.player;
    const Vital vitals[] = {{"health", "♥", "生命", p.hp, maxHealth(s)},
                            {"hunger", "◒", "饱食", p.hunger, 100},
                            {"clarity", "✧", "意识", p.clarity, 100}};
    std::string html;
    for (const Vital& v : vitals) {
      std::string cls = "vital " + std::string(v.cls);
      // Hunger is the one vital with warning colours: urgent up to 20, caution above that up to
      // 40.
      if (v.cls == "hunger") {
        if (v.value <= 20) cls += " urgent";
        else if (v.value <= 40) cls += " caution";
      }
      // 45 of 120 health is 37.5 and draws a bar of 38%. A negative value draws an empty bar.
      long long width = std::lround(std::max(0.0, v.value / v.maximum * 100));
      html += "<div class=\"" + cls + "\" title=\"" + std::string(v.label) + " " + intText(v.value) + "/" +
              intText(v.maximum) + "\"><span class=\"glyph\" aria-hidden=\"true\">" + std::string(v.glyph) +
              "</span><span class=\"label\">" + std::string(v.label) + "</span><b>" + ceilText(v.value) +
              "</b><i class=\"bar\"><i style=\"width:" + std::to_string(width) + "%\"></i></i></div>";
    }
    write("vitals", html);
  }

  // Clock.
  write("clock", std::string("<span class=\"sun\" aria-hidden=\"true\">") + (phase(s) == "night" ? "☾" : "☼") +
                     "</span><span class=\"day\">第 " + std::to_string(day(s)) + " 天</span><span class=\"phase\">" +
                     phaseLine(s) + "</span>");

  // Knowledge strip.
  {
    std::string tier = tierName(s.level);
    write("knowledge", "<span class=\"tier\">◇ " + tierNumeral(s.level) + (tier.empty() ? "" : " " + escapeHtml(tier)) +
                           "</span><span class=\"insight\">洞见 " + floorText(s.insight) +
                           "</span><button type=\"button\" data-do=\"growth\">共鸣 " + floorText(s.resonance) +
                           " ⓘ</button><button type=\"button\" data-do=\"growth\">生态 " + intText(s.ecology) +
                           " ⓘ</button>");
  }

  // Quest card.
  {
    std::optional<Goal> goal = guideGoal(s);
    std::string html = "<p class=\"eyebrow\">荒野手记</p><p class=\"quest-tier\">第 " + std::to_string(s.level) +
                       " 阶 / 穹砾</p>";
    if (goal) {
      html += "<h3>" + escapeHtml(goal->title) + "</h3><p>" + escapeHtml(goal->text) +
              "</p><p class=\"progress\">" + escapeHtml(goal->progress) + "</p>";
    }
    html += "<div class=\"pips\" aria-hidden=\"true\">";
    // Nine pips, one for each level; level 4 lights the first four.
    for (int k = 1; k <= 9; ++k) html += k <= s.level ? "<i class=\"on\"></i>" : "<i></i>";
    html += "</div>";
    write("quest-body", html);
    // Written without a goal as well, so the hint of an earlier goal doesn't linger in the title.
    writeAttr("quest-card", "title", goal ? goal->hint : std::string());
  }

  // Location.
  {
    std::string realm = currentRealm(s);
    // Regions name places in the home realm only; elsewhere the realm's own name is shown.
    std::string place = realm == "home" ? std::string(regionAt(s.player.x, s.player.y).name) : std::string(realmName(realm));
    write("location", "<span class=\"sym\" aria-hidden=\"true\">⌖</span> " + escapeHtml(place) + " " + intText(s.player.x) + "," +
                          intText(s.player.y));
  }

  // Hotbar.
  {
    std::string html;
    for (int slot = 1; slot <= 8; ++slot) {
      // The resolved id also goes into data-use, so a press acts on the dish or weapon the slot is
      // showing.
      std::string id = hotbarItem(s, slot);
      const ItemRow* row = ITEMS().find(id);
      long long count = s.inventory.get(id);
      // A durability above 0 marks a tool; the row pointer is tested here, so the wear bar below
      // can read it freely.
      bool tool = row && row->durability > 0;
      bool lit = id == "torch" && s.torchOn;
      std::string title = row ? std::string(row->name) : id;
      // Eating is tested before tool use, so an item that is both gets the eating note.
      if (row && row->edible()) title += " · 点击食用";
      else if (tool) title += " · 采集时自动使用";
      // With the controller, the d-pad's slot is marked and its up arrow uses it.
      const bool chosen = ui_.pad.prompts && slot == ui_.pad.hotbarSlot;
      // With controller prompts the number keys disappear, and the chosen slot alone carries a
      // mark.
      const std::string key = !ui_.pad.prompts ? "<kbd>" + std::to_string(slot) + "</kbd>"
                              : chosen         ? std::string("<kbd class=\"pad\">▲</kbd>")
                                               : std::string();
      html += std::string("<button type=\"button\" class=\"slot") + (count <= 0 ? " empty" : "") + (lit ? " lit" : "") +
              (chosen ? " chosen" : "") + "\" data-use=\"" + escapeHtml(id) + "\" title=\"" + escapeHtml(title) +
              "\" aria-label=\"" + escapeHtml(title) + "\"" + (count <= 0 ? " disabled" : "") + ">" + itemPicture(id) +
              key + "<span class=\"count\">" + (count > 0 ? std::to_string(count) : "") + "</span>";
      if (tool && count > 0) {
        double d = s.durability.get(id, row->durability);
        // 30 left of 120 gives 25%. The clamp keeps the bar within 0 to 100% if the stored wear
        // lies outside the table's range.
        long long w = std::lround(std::clamp(d / row->durability, 0.0, 1.0) * 100);
        html += "<i class=\"dur\"><i style=\"width:" + std::to_string(w) + "%\"></i></i>";
      }
      html += "</button>";
    }
    write("hotbar", html);
  }

  // Context prompt and the other targets.
  {
    std::string prompt, others;
    if (!ui_.placing) {
      // The target is a node or a building; the code below takes the building whenever the node is
      // null.
      Thing first = nearestInteractable(s);
      if (first) {
        std::string name, verb;
        if (first.node) {
          verb = std::string(promptVerb(first.node->type, false));
          name = promptName(s, *first.node);
        } else {
          verb = std::string(promptVerb(first.building->type, true));
          name = buildingName(first.building->type);
        }
        // The key, or the controller's button when the pad was used last.
        const std::string key = ui_.pad.prompts ? "<kbd class=\"pad\">" + std::string(interactGlyph(padSettings_)) + "</kbd>"
                                                : std::string("<kbd>E</kbd>");
        prompt = "<button type=\"button\" data-do=\"interact\">" + key + " " + escapeHtml(verb + " · " + name) +
                 "</button>";
        if (first.building && first.building->type == "campfire") {
          // The forecast takes the current rain into account, so the seconds on the fuel button
          // can change with the weather.
          FireForecast f = fireSeconds(s, *first.building, weather(s).raining);
          prompt += "<button type=\"button\" data-do=\"fuel\">" + std::string(ui_.pad.prompts ? "" : "<kbd>F</kbd> ") +
                    "添柴 · " + floorText(f.seconds) + "s</button>";
        }
      } else if (phase(s) == "night" && !isLit(s, s.player.x, s.player.y)) {
        // The darkness and torch notes share the prompt's place, so they appear only when nothing
        // is in reach.
        prompt = "<p class=\"prompt-note urgent\">黑暗正在侵蚀意识 · 快点亮火炬或回到营火</p>";
      } else if (s.torchOn) {
        prompt = "<p class=\"prompt-note\">火炬剩余 " + ceilText(s.torchFuel) + " 秒 · 点击火炬可熄灭</p>";
      }
      // The list of other targets is left out while a panel is open; the prompt itself stays.
      if (ui_.openPanel.empty()) {
        // The first target already has its button in the prompt, so its id is skipped in the list.
        const std::string firstId = first.node ? first.node->id : first.building ? first.building->id : std::string();
        struct Near {
          double d;
          std::string id, name;
        };
        std::vector<Near> near;
        const Point p{s.player.x, s.player.y};
        // Nodes must be available to be listed; buildings have no such test.
        for (const MapNode& n : s.nodes)
          if (n.available && n.id != firstId && distance(p.x, p.y, n.x, n.y) <= reach::interact)
            near.push_back({distance(p.x, p.y, n.x, n.y), n.id, promptName(s, n)});
        for (const Building& b : s.buildings)
          if (b.id != firstId && distance(p.x, p.y, b.x, b.y) <= reach::interact)
            near.push_back({distance(p.x, p.y, b.x, b.y), b.id, buildingName(b.type)});
        // The stable sort keeps list order at equal distance, nodes before buildings, so entries
        // don't swap places between refreshes.
        std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.d < b.d; });
        // Cut after sorting, so the three nearest remain. The number in the summary is therefore
        // at most 3, even with more in reach.
        if (near.size() > 3) near.resize(3);
        if (!near.empty()) {
          others = "<details class=\"targets\"><summary>其他目标 " + std::to_string(near.size()) + "</summary>";
          for (const Near& n : near)
            others += "<button type=\"button\" data-target=\"" + escapeHtml(n.id) + "\">" + escapeHtml(n.name) + "</button>";
          others += "</details>";
        }
      }
    }
    // Both are written even when empty; that is what removes the prompt after the player walks
    // away.
    write("prompt", prompt);
    write("targets", others);
  }
  write("controls-hint", ui_.pad.prompts ? "左摇杆 移动 · " + std::string(interactGlyph(padSettings_)) + " 采集 · " +
                                              std::string(kAttackGlyph) + " 攻击 · " +
                                              std::string(dodgeGlyph(padSettings_)) + " 闪避 · Ⓨ 背包 · LB / RB 营地面板"
                                        : std::string("W A S D 移动 · E 采集 · F 添柴 · 点击资源自动采集"));

  // The survival hint reads the light status.
  write("survival-hint", escapeHtml(survivalHint(s)));

  // Runs after the strips and cards have their new text, because it places things by their
  // measured boxes.
  layoutGrowthStrip();

  // Abilities bar.
  {
    const Abilities a = abilities(s);
    auto key = [](std::string_view k) { return "<kbd>" + std::string(k) + "</kbd>"; };
    std::string html = "<button type=\"button\" data-do=\"odyssey\" title=\"N 文明控制台\">文明</button>";
    // The level alone isn't enough; the technology must be known too.
    if (s.level >= 6 && contains(s.tech, "projection")) {
      double power = a.projectionPower.value_or(0), heat = a.projectionHeat.value_or(0);
      html += std::string("<button type=\"button\" data-do=\"projection\" aria-pressed=\"") +
              (a.projectionOn ? "true" : "false") + "\" title=\"投影臂 · 功率 " + floorText(power) + " · 热量 " +
              floorText(heat) + "\">" + key("P") + "臂 " + floorText(power) + "</button>";
    }
    const ExpeditionState* e = expedition(s);
    // Without expedition state the cooldown reads as 0 and the button shows no seconds.
    double dodge = e ? e->dodgeCooldown : 0;
    html += "<button type=\"button\" data-do=\"dodge\" title=\"V 闪避，消耗 3 饱食\">" + key("V") + "闪避" +
            (dodge > 0 ? " " + ceilText(dodge) + "s" : "") + "</button>";
    html += "<button type=\"button\" data-do=\"bestiary\">" + key("H") + "图鉴</button>";
    html += "<button type=\"button\" data-do=\"missions\">" + key("L") + "委托" + (a.contractActive ? " ◇" : "") +
            "</button>";
    // The same level limit as the touch ability button above; keep the two together.
    if (s.level >= 3)
      html += "<button type=\"button\" data-do=\"dash\" title=\"Q 闪步，消耗 4 意识\">" + key("Q") + "闪步" +
              (a.dash > 0 ? " " + ceilText(a.dash) + "s" : "") + "</button>";
    if (s.level >= 4)
      html += "<button type=\"button\" data-do=\"return\" title=\"R 归途，需折跃门和 2 共鸣\">" + key("R") + "归途" +
              (a.returnHome > 0 ? " " + ceilText(a.returnHome) + "s" : "") + "</button>";
    const double fed = satiety(s);
    if (fed > 0) html += "<span class=\"note\">行粮缓释 " + ceilText(fed) + "s</span>";
    if (a.explore) html += "<span class=\"note\">探索 " + floorText(*a.explore) + "%</span>";
    if (a.attune) html += "<span class=\"note\">调谐 " + floorText(*a.attune) + "%</span>";
    write("abilities", html);
  }

  // Mini-map.
  renderer_->map("minimap", 230, 176, s);

  // Last, the message toast: each message id once.
  if (s.message && s.message->id != ui_.lastMessageId) {
    // Remembered by id and not by text, so a repeated refresh stays quiet while the same words
    // under a new id are shown again.
    ui_.lastMessageId = s.message->id;
    showToast(s.message->text);
  }
}

// Places the growth strip under the weather and knowledge boxes, then in the compact layout fits
// the toolbar and quest card around it. It works from measured boxes, so call it after anything
// that changes their content or visibility.
void App::layoutGrowthStrip() {
  const DeviceHints d = surface_.hints();
  const bool compact = ui_.compact;
  ElementBox weather = dom_.box("weather");
  ElementBox knowledge = dom_.box("knowledge");
  ElementBox quest = dom_.box("quest-card");
  double left = compact ? 12 : std::max(100.0, weather.left);
  // The lower of the two boxes decides, so the strip overlaps neither.
  double top = std::max(weather.bottom(), knowledge.bottom()) + 6;
  double limit = std::min(530.0, d.windowWidth - left - (compact ? 112 : 12));
  // With left at 100 and the quest card shown at 500, the limit falls to 500 - 100 - 12 = 388. A
  // hidden card, or one that isn't to the right of the strip, doesn't narrow it.
  if (!compact && quest.shown && quest.left > left) limit = std::min(limit, quest.left - left - 12);
  // The floor of 150 wins even when less room is left.
  double width = std::max(150.0, limit);
  // Remembers the last value under "id:property" and skips equal ones, since this runs on each HUD
  // refresh. A style set past this helper would leave the remembered value stale.
  auto style = [&](std::string_view id, std::string_view prop, const std::string& value) {
    std::string k = std::string(id) + ":" + std::string(prop);
    auto it = ui_.hudCache.find(k);
    if (it != ui_.hudCache.end() && it->second == value) return;
    ui_.hudCache[k] = value;
    dom_.setStyle(id, prop, value);
  };
  style("growth-strip", "left", intText(left) + "px");
  style("growth-strip", "top", intText(top) + "px");
  style("growth-strip", "max-width", intText(width) + "px");
  if (compact) {
    // Measured only now, after the strip's place and width are set, because its bottom edge
    // depends on them.
    ElementBox strip = dom_.box("growth-strip");
    double stripBottom = strip.shown ? strip.bottom() : top;
    style("camp-toolbar", "top", intText(stripBottom + 8) + "px");
    ElementBox buttons = dom_.box("touch-buttons");
    double questTop = quest.shown ? quest.top : 188;
    double bottom = buttons.shown ? buttons.top : d.windowHeight;
    // With the card's top at 188 and the touch buttons at 400 the card may be 400 - 188 - 8 = 204
    // high. The result is kept between 70 and 260.
    style("quest-card", "max-height", intText(std::max(70.0, std::min(260.0, bottom - questTop - 8))) + "px");
  } else {
    // Both compact styles are reset here; otherwise they would stay on the elements after the
    // window grows.
    style("camp-toolbar", "top", "");
    style("quest-card", "max-height", "");
  }
}

}  // namespace qiongli
