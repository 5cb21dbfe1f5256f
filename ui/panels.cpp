// The interface's own panels: welcome, pause menu, new journey, the ending
// cards, device settings, privacy, survival preparation, the first-night
// guide and render recovery. Every text that is not a fixed string of ours
// goes through escapeHtml.

#include "core/queries.h"
#include "core/crafting.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/world.h"
#include "ui/app.h"
#include "ui/camp_panels.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// Only the label is escaped. The action and the class go into the markup as given, so callers must
// pass fixed strings. An empty class leaves the attribute out.
std::string button(std::string_view action, std::string_view label, std::string_view cls = {}) {
  return "<button type=\"button\"" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") +
         " data-do=\"" + std::string(action) + "\">" + escapeHtml(label) + "</button>";
}

// A pressed-state choice button carrying one attribute.
std::string choice(std::string_view attr, std::string_view value, std::string_view label, bool pressed,
                   std::string_view note = {}, std::string_view extra = {}) {
  // Label and note are escaped, while `attr`, `value` and `extra` are inserted verbatim. The
  // pressed state is shown twice, as `aria-pressed` and as a leading check mark.
  return "<button type=\"button\" class=\"choice\" data-" + std::string(attr) + "=\"" + std::string(value) + "\"" +
         std::string(extra) + " aria-pressed=\"" + (pressed ? "true" : "false") + "\">" +
         (pressed ? "✓ " : "") + escapeHtml(label) +
         (note.empty() ? "" : "<small>" + escapeHtml(note) + "</small>") + "</button>";
}

// Any mode other than "explore" gets the text that says death ends the journey.
std::string modeNote(std::string_view mode) {
  return mode == "explore" ? "保留生存挑战；倒下后可在原岛营火重生，找回遗落材料。"
                           : "适合熟悉荒野后挑战，死亡后本次旅程结束。";
}

// The folding journey settings of the welcome and new-journey panels.
std::string journeySettings(const UiState& ui) {
  // The buttons reflect the form record, not the running journey, so the panel shows the choices
  // for the next start.
  const UiState::Form& f = ui.form;
  // The markup is built anew on each call, so the fold state has to come from the form record;
  // otherwise a redraw would shut an opened section.
  std::string html = std::string("<details class=\"journey-settings\" data-fold=\"settings-open\"") +
                     (f.settingsOpen ? " open" : "") + "><summary>旅程设置 <small>可选</small></summary>";
  html += "<p class=\"group\">死亡规则</p><div class=\"choices\">";
  html += choice("difficulty", "explore", "营火重生 · 推荐", f.mode == "explore", modeNote("explore"));
  html += choice("difficulty", "survival", "死亡后重新开始", f.mode == "survival", modeNote("survival"));
  // The seed is whatever the player typed, so it is escaped before it goes into the quoted
  // attribute. `maxlength` limits typing to ten characters but does not check that they are
  // digits.
  html += "</div><label class=\"seed\">地图种子 <input id=\"journey-seed\" type=\"text\" inputmode=\"numeric\" "
          "maxlength=\"10\" autocomplete=\"off\" data-field=\"seed\" value=\"" +
          escapeHtml(f.seed) + "\"></label><p class=\"note\">默认随机。与朋友使用相同种子，可探索相同的资源分布。</p>";
  html += "<p class=\"group\">成长规则</p><div class=\"choices\">";
  html += choice("campaign", "odyssey", "完整旅程 · 推荐", f.campaign == "odyssey", "六地成长、营地伙伴与机械助手");
  html += choice("campaign", "classic", "旧版成长规则", f.campaign == "classic", "供熟悉旧版本的玩家选择");
  html += "</div></details>";
  return html;
}

// Builds its own section instead of calling `panelFrame`, so the card has no close button and no
// footer; the player leaves it through its own buttons.
std::string welcome(const App& app) {
  const UiState& ui = app.ui();
  std::string html =
      "<section class=\"welcome-card\" role=\"dialog\" aria-modal=\"true\" aria-label=\"穹砾荒野初醒\">"
      "<img class=\"emblem\" src=\"assets/qiongli-logo.webp\" alt=\"穹砾原创虫洞营火标识\">"
      "<h1>穹砾</h1><p class=\"chapter\">从荒野，到星海</p>"
      "<p>拾起第一根树枝，在长夜前点燃营火。<br>建起营地，再让机械助手与你一起探索。</p>";
  // Both labels send the same "start" action; only the wording depends on whether a save exists.
  html += button("start", ui.hasSave ? "继续旅程 →" : "开始旅程 →", "primary start");
  // With a save, the settings are left out here and a "new" button leads to the panel that holds
  // them. Without one, they are shown directly on the card.
  if (ui.hasSave) {
    html += button("new", "开始新旅程", "small");
  } else {
    html += "<p class=\"note\">保留饥饿与四季挑战；倒下后可在营火重生。<br>第一次玩，直接开始即可。</p>";
    html += journeySettings(ui);
  }
  html += "<p class=\"controls\">手机拖动摇杆 / 电脑 WASD 移动<br>点击资源自动走近采集";
  if (!ui.startupNotice.empty()) html += "<br><span class=\"notice\">" + escapeHtml(ui.startupNotice) + "</span>";
  html += "</p><p class=\"small\">穹砾 离线单机版，进度仅保存在当前设备。</p>";
  html += button("privacy", "离线隐私说明", "small link");
  html += "</section>";
  return html;
}

// Shares `journeySettings()` with the welcome card, so both panels show the same form record. The
// export button stands next to the confirmation so that a copy can be made first.
std::string newJourney(const App& app) {
  std::string body =
      "<p>默认体验完整玩法，倒下后可在营火重生。当前旅程会保留为「上一段旅程」，可在存档恢复点找回。</p>";
  body += journeySettings(app.ui());
  body += "<div class=\"actions\">" + button("confirm-new", "进入新的荒野 →", "primary") +
          button("export", "另存一份当前存档") + "</div>";
  return panelFrame("开始一段新旅程", "从荒野，到星海", body);
}

// Looks up a region from the player's coordinates only in the "home" realm; everywhere else the
// name of the realm stands in for it.
std::string regionOrRealm(const GameState& s) {
  std::string realm = currentRealm(s);
  return realm == "home" ? std::string(regionAt(s.player.x, s.player.y).name) : std::string(realmName(realm));
}

std::string pause(const App& app) {
  const GameState& s = app.state();
  const bool explore = mode(s) == "explore";
  std::string line = "第 " + std::to_string(day(s)) + " 天 · " + std::to_string(s.level) + "级";
  // An empty tier name is skipped together with its separator, so the line never shows two dots in
  // a row. On day 3 at level 2 without a tier it reads "第 3 天 · 2级 · " followed by the place.
  if (std::string tier = tierName(s.level); !tier.empty()) line += " · " + tier;
  line += " · " + regionOrRealm(s);
  // The line contains names from the game state, so it is escaped as a whole; the text around it
  // is fixed.
  std::string body = "<p class=\"lead\">" + escapeHtml(line) + "</p><p>世界已暂停。离开页面后不会离线消耗资源。</p><p>难度：" +
                     std::string(explore ? "探索 · 营火重生与遗落包" : "求生 · 死亡后重新出发") + "。</p>";
  struct Item {
    std::string_view action, label;
  };
  // The views point at string literals, which live as long as the program, so the table can be
  // static.
  static constexpr Item kItems[] = {
      {"close", "继续旅程"},         {"coexist", "3.0 共生远征"},        {"robots", "营地机械助手"},
      {"countryside", "动物与季节手记"}, {"safety", "生存准备与季节趋势"}, {"controls", "操作与画面"},
      {"training", "武器与避战演练"},   {"guide", "新手建议与开场引导"},   {"villages", "聚落、交易与委托"},
      {"photo", "暂停拍照"},          {"export", "导出存档"},           {"import", "导入存档"},
      {"restore", "查看存档恢复点"},   {"handbook", "生存手册与四季"},    {"privacy", "离线隐私说明"},
      {"growth", "共鸣与生态指引"},     {"missions", "远征委托与武器专长"}, {"settlement", "营地经营与远征回信"},
      {"odyssey", "2.0 文明控制台"},
  };
  body += "<div class=\"menu-grid\">";
  // Every entry becomes a `data-do` button, so a new menu entry also needs an action of that name
  // in the input layer. The class depends on the action name, not on the position.
  for (const Item& item : kItems) body += button(item.action, item.label, item.action == "close" ? "primary" : "");
  // Added after the loop because it takes the "danger" class, which the table has no column for.
  body += button("new", "重新出发", "danger") + "</div>";
  body += "<p class=\"small\">穹砾 离线单机版 · 无需账号与联网服务。更新前建议导出本地存档。</p>";
  static constexpr std::string_view kKeys[] = {
      "W A S D / 方向键 移动 · 按住 Shift 奔跑",
      "E 采集与互动 · 空格 攻击 · V 闪避",
      "H 远征图鉴 · 在背包中点击武器切换装备",
      "C 合成 · T 科技 · B 背包 · M 地图",
      "F 添柴 · 建造时 G 切换网格，按住 Shift 连续放置",
      "N 文明控制台 · P 投影臂（六级）",
      "J 穹砾历程 · Q 闪步（三级）· R 归途（四级，需折跃门）",
      "点击资源自动走近采集，点击地面移动",
      "数字 1–8 使用快捷栏 · Esc 暂停或返回",
      "夜晚留在光里。砍树后播种，可以修复生态。",
  };
  body += "<ul class=\"key-guide\">";
  for (std::string_view k : kKeys) body += "<li>" + escapeHtml(k) + "</li>";
  body += "</ul>";
  return panelFrame("在这里，歇一会儿", "Q I O N G L I · MENU", body, "3.4.0 · 流畅与交锋开发版",
                    "当前进度自动保存在本浏览器，建议定期导出备份。");
}

// Reports whether the home island has a campfire, wherever the player is now. At home the live
// building list answers; in another realm the answer comes from the home world stored in the
// expedition record.
bool homeCampfire(const GameState& s) {
  if (currentRealm(s) == "home")
    return std::any_of(s.buildings.begin(), s.buildings.end(), [](const Building& b) { return b.type == "campfire"; });
  const ExpeditionState* e = expedition(s);
  // The order matters: each test protects the next one, and the lookup of "home" below relies on
  // all three having passed.
  if (!e || !e->worlds.is_object() || !e->worlds.contains("home")) return false;
  const Json& buildings = e->worlds["home"].value("buildings", Json::array());
  // Entries that are not objects are skipped before `value()` is called, so a malformed building
  // counts as no campfire.
  return std::any_of(buildings.begin(), buildings.end(),
                     [](const Json& b) { return b.is_object() && b.value("type", "") == "campfire"; });
}

// Serves three ids with one layout: "dead", "won", and anything else as a promotion. It does not
// use `panelFrame`, so there is no standard close button, and each case must supply its own way
// out below.
std::string ending(const App& app, std::string_view id) {
  const GameState& s = app.state();
  const bool dead = id == "dead", won = id == "won";
  std::string label = dead ? "旅程结束" : won ? "穹砾结局" : "文明晋升";
  std::string glyph = dead ? "☾" : won ? "✧" : tierNumeral(s.level);
  std::string heading, text;
  if (dead) {
    heading = "脚步暂止于此";
    // The review is optional, so cause and tip each have a fixed text to fall back on.
    std::optional<DeathReview> review = deathReview(s);
    std::string cause = review ? review->cause : "这次准备还不够";
    std::string tip = review ? review->tip : "下次，在夜晚来临前带上光与食物。";
    text = "<p>" + escapeHtml(cause) + "</p><p>" + escapeHtml(tip) + "</p>";
  } else if (won) {
    // Only "stay" selects the first heading; any other value, including an empty one, gets the
    // second. The local name hides the `choice()` helper within this branch.
    std::string choice = endingChoice(s);
    heading = choice == "stay" ? "留下，守护星火。" : "归源，让故事延续。";
    text = "<p>从第一根树枝，到穹砾的最后一道门。</p><p>六处遗迹记住了你的选择。</p>";
  } else {
    heading = std::to_string(s.level) + "级";
    if (std::string tier = tierName(s.level); !tier.empty()) heading += " · " + tier;
    std::string description = tierDescription(s.level);
    // From level 9 on, the text points to the final choice instead of the next stretch: level 8
    // still gets the journey hint, level 9 does not.
    text = "<p>" + escapeHtml(description) + "。" +
           (s.level >= 9 ? "回到归一星环，完成最终的选择。" : "打开穹砾历程，查看下一段旅程。") + "</p>";
  }
  // Id, label and glyph are inserted without escaping because they come from fixed text or the
  // tier numeral; the heading is escaped and `text` is already finished HTML.
  std::string html = "<section class=\"panel ending " + std::string(id) +
                     "\" role=\"dialog\" aria-modal=\"true\" aria-label=\"" + label + "\"><p class=\"eyebrow\">" +
                     label + "</p><div class=\"ending-glyph\" aria-hidden=\"true\">" + glyph + "</div><h2>" +
                     escapeHtml(heading) + "</h2>" + text;
  html += "<dl class=\"figures\"><div><dt>生存天数</dt><dd>" + std::to_string(day(s)) +
          "</dd></div><div><dt>采集次数</dt><dd>" + floorText(s.stats.gathered) + "</dd></div><div><dt>科技研究</dt><dd>" +
          std::to_string(s.tech.size()) + "</dd></div></dl><div class=\"actions\">";
  // At most one rescue is offered, and the order decides which: a companion run first, then the
  // shore rescue, then the home campfire. A player who qualifies for both of the last two is
  // therefore shown only the shore rescue. Starting over and importing are offered after any
  // death.
  if (dead) {
    if (companionRun(s)) {
      html += button("rescue-confirm", "查看裂隙救援", "primary");
    } else if (shoreRescueAvailable(s)) {
      // Sends the same "recover" action as the campfire branch below. Only the promise in the text
      // differs, so these conditions must stay in step with what the action does.
      html += button("recover", "接受守岸人救援", "primary") +
              "<p class=\"small\">一级前三天，限一次：免费回到岸边，保留全部背包物资。</p>";
    } else if (mode(s) == "explore" && homeCampfire(s)) {
      // Needs both the explore mode and a campfire at home; lacking either, the dead player sees
      // no rescue button.
      html += button("recover", "在原岛营火醒来", "primary") +
              "<p class=\"small\">装备与食物保留；半数普通材料留在原地，可返回取回。</p>";
    }
    html += button("new", "重新出发") + button("import", "导入备份");
  } else if (won) {
    html += button("freeplay", "继续自由生存 →", "primary");
    // A journey already on the odyssey campaign has nothing to move to, so the offer appears only
    // for other campaigns.
    bool odyssey = campaign(s) == "odyssey";
    if (!odyssey) html += button("start-odyssey", "保留旧世界，接续 2.0 新篇");
  } else {
    html += button("close", "走向新的荒野 →", "primary");
  }
  html += "</div><p class=\"small\">" +
          std::string(won ? "穹砾主线已经完成。你的营地与探索记录仍会保留。" : "世界已暂停，准备好后再出发。") +
          "</p></section>";
  return html;
}

// Draws every button from the current settings records and changes nothing itself. Small lambdas
// fix the record name, so device buttons carry `data-control` and controller buttons `data-pad`,
// which keeps equal setting names apart.
std::string controls(const App& app) {
  const DeviceSettings& s = app.settings();
  // A choice of a settings record: data-control (the device's) or data-pad (the controller's).
  auto choice = [](std::string_view record, std::string_view name, std::string_view value, std::string_view label,
                   bool pressed) {
    // Nothing is escaped here, the label included, so only fixed text may be passed in. Within
    // this function the lambda hides the file's `choice()` helper.
    return "<button type=\"button\" class=\"choice\" data-" + std::string(record) + "=\"" + std::string(name) +
           "\" data-value=\"" + std::string(value) + "\" aria-pressed=\"" + (pressed ? "true" : "false") + "\">" +
           std::string(label) + "</button>";
  };
  // `data-value` holds the value a press should set, the opposite of the present one: a switch
  // that is on carries "false" and reads "开". The button must be redrawn after a change, or a
  // second press would send the same value again.
  auto switchOf = [&](std::string_view record, std::string_view name, std::string_view label, bool on) {
    return choice(record, name, on ? "false" : "true", std::string(label) + "：" + (on ? "开" : "关"), on);
  };
  auto control = [&](std::string_view name, std::string_view value, std::string_view label, bool pressed) {
    return choice("control", name, value, label, pressed);
  };
  auto toggle = [&](std::string_view name, std::string_view label, bool on) { return switchOf("control", name, label, on); };
  std::string body = "<p>设置保存在当前设备；打开面板、切到后台和拍照时暂停世界。</p>";
  // The attribute text and the compared number must name the same value. The comparison is exact,
  // so a stored size such as 0.9 would leave all three buttons unpressed.
  body += "<p class=\"group\">按钮大小</p><div class=\"choices\">" + control("size", "0.85", "85%", s.size == 0.85) +
          control("size", "1", "100%", s.size == 1) + control("size", "1.15", "115%", s.size == 1.15) + "</div>";
  body += "<p class=\"group\">按钮透明度</p><div class=\"choices\">" +
          control("opacity", "0.6", "60%", s.opacity == 0.6) + control("opacity", "0.9", "90%", s.opacity == 0.9) +
          control("opacity", "1", "100%", s.opacity == 1) + "</div>";
  body += "<p class=\"group\">画面上限</p><div class=\"choices\">" + control("fps", "30", "30 帧", s.fps == 30) +
          control("fps", "60", "60 帧", s.fps == 60) + "</div>";
  body += "<div class=\"choices\">" + toggle("leftHanded", "左手操作（交换摇杆与动作）", s.leftHanded) +
          toggle("reducedMotion", "减少闪光和动作晃动", s.reducedMotion) + toggle("particles", "环境粒子", s.particles) +
          "</div>";
  body += "<p class=\"group\">游戏画布画质</p><div class=\"choices\">" +
          control("quality", "auto", "均衡", s.quality == "auto") +
          control("quality", "clear", "清晰优先", s.quality == "clear") +
          control("quality", "smooth", "流畅优先", s.quality == "smooth") + "</div>";
  body += "<p class=\"note\">2K / 高分屏可选流畅优先；只调整场景分辨率，文字与触控保持清晰。清晰优先保留更高分辨率。</p>";
  body += "<p class=\"group\">本机绘制记录</p>";
  // The summary is optional; without one, the panel asks the player to go back and play for a
  // while.
  if (auto sum = app.stats().summary()) {
    // `snprintf` cuts the text off at the buffer size. Each Chinese character takes three bytes in
    // UTF-8, so a longer sentence fills the 256 bytes sooner than its character count suggests.
    char line[256];
    std::snprintf(line, sizeof line,
                  "最近 %d 帧：实际绘制约 %.1f 帧/秒，CPU 绘制耗时 P95 %.1f 毫秒，超过 50 毫秒的帧间隔 %d 次。暂停和后台不计入。",
                  sum->frames, sum->fps, sum->cpuP95, sum->slowFrames);
    body += "<p class=\"note\">" + std::string(line) + "</p>";
  } else {
    body += "<p class=\"note\">回到荒野活动片刻，再来查看帧率。</p>";
  }
  body += button("performance-export", "导出本地诊断");
  // The three choices exclude one another, since they compare against one stored name. The labels
  // mention required levels, but the buttons are shown at any level.
  body += "<p class=\"group\">手机特技按钮</p><div class=\"choices\">" +
          control("ability", "dash", "闪步 · 三级", s.ability == "dash") +
          control("ability", "projection", "投影臂 · 六级", s.ability == "projection") +
          control("ability", "return", "归途 · 四级", s.ability == "return") + "</div>";
  body += "<p class=\"note\">手机与触屏上，左下角摇杆移动，右下角按钮采集、攻击、闪避与使用特技；按住攻击可连续出手。"
          "左手操作会交换两侧位置。</p>";

  // The controller's own record.
  const PadSettings& pad = app.padSettings();
  auto padControl = [&](std::string_view name, std::string_view value, std::string_view label, bool pressed) {
    return choice("pad", name, value, label, pressed);
  };
  auto padToggle = [&](std::string_view name, std::string_view label, bool on) { return switchOf("pad", name, label, on); };
  // The dead zone is stored as a step 0, 1 or 2, not as a stick distance.
  body += "<h3 class=\"camp-heading\">手柄</h3><p class=\"group\">摇杆死区</p><div class=\"choices\">" +
          padControl("dead-zone", "0", "小", pad.deadZone == 0) + padControl("dead-zone", "1", "中", pad.deadZone == 1) +
          padControl("dead-zone", "2", "大", pad.deadZone == 2) + "</div><div class=\"choices\">" +
          padToggle("swap", "交换 A / B", pad.swapAB) + padToggle("invert", "反转视角摇杆", pad.invertCamera) +
          padToggle("vibration", "手柄震动", pad.vibration) + "</div>";
  // Derived from the controller record rather than written into the text, so the help below can
  // follow the A / B setting.
  const std::string yes(interactGlyph(pad)), no(dodgeGlyph(pad));
  body += "<p class=\"note\">左摇杆移动，推到底或按住 LT 疾跑；" + yes + " 采集，Ⓧ 攻击，" + no +
          " 闪避，Ⓨ 背包；十字键左右选快捷栏，上键使用；LB / RB 切换营地面板；Start 暂停，Back 地图；右摇杆看向前方。"
          "面板中十字键移动焦点，" + yes + " 确认，" + no + " 返回。</p>";
  return panelFrame("操作与画面", "设备设置", body);
}

// Needs no game state, so it reads the same before and during a journey.
std::string privacy() {
  std::string body =
      "<p>本发行包没有联网统计、外链、账号、广告或在线服务。不采集或上传存档、设备信息及游玩时长。进度仅保存在当前设备，"
      "导入备份也只在本机处理。更新或清理数据前，请先从暂停菜单导出存档。</p>"
      "<p class=\"note\">问题与建议：请通过发行包随附说明中的反馈方式联系制作组。</p>";
  // `App::closePanel` decides where this leads: back to the welcome card if `privacyFromWelcome`
  // is set, otherwise to the world.
  body += button("close", "返回旅程", "primary");
  return panelFrame("本地进度与隐私", "穹砾 离线单机版", body);
}

std::string safety(const App& app) {
  const GameState& s = app.state();
  std::string body = "<div class=\"card\"><h3>日落之前，先看火光</h3><p>" + escapeHtml(survivalHint(s)) + "</p>";
  const Building* fire = nullptr;
  // Starts far above any distance on the map, so the first campfire found always replaces it.
  double best = 1e18;
  for (const Building& b : s.buildings)
    if (b.type == "campfire") {
      double d = distance(s.player.x, s.player.y, b.x, b.y);
      // The strict comparison keeps the earlier building on a tie: with fires at distances 120, 80
      // and 80, the second one is chosen.
      if (d < best) best = d, fire = &b;
    }
  // `fire` stays null when no campfire exists, so the forecast may only be asked for inside this
  // branch.
  if (fire) {
    // The forecast also takes the current rain, so the same fuel can be shown with a different
    // burning time when the weather changes.
    FireForecast f = fireSeconds(s, *fire, weather(s).raining);
    body += "<p class=\"note\">最近的营火：燃料 " + ceilText(fire->fuel) + "，约能燃烧 " + floorText(f.seconds) + " 秒</p>";
  } else {
    body += "<p class=\"note\">附近还没有营火。</p>";
  }
  body += "</div><p>提前准备，不额外扣除能力。下列时间按游戏内秒数估算，天气、活动和进食都会改变结果。</p>";
  // Fetched once and used three times below: for the cards, for the all-clear message and for the
  // season text. All three therefore agree with each other.
  std::vector<SurvivalWarning> warnings = survivalWarnings(s);
  for (const SurvivalWarning& w : warnings) {
    // The severity becomes part of the class name, so severity 2 gives "sev2" and a new level
    // needs a matching style.
    body += std::string("<div class=\"card warning sev") + std::to_string(w.severity) + "\"><h3>" + escapeHtml(w.title) +
            "</h3><p>" + escapeHtml(w.detail) + "</p><div class=\"actions\">";
    // Food, place and refuel target are independent optionals. A card may show several buttons or
    // none, and each button carries the id its action needs.
    if (w.food)
      body += "<button type=\"button\" data-safety-food=\"" + escapeHtml(*w.food) + "\">食用" +
              escapeHtml(resourceName(*w.food)) + "</button>";
    if (w.placeId) body += "<button type=\"button\" data-safety-go=\"" + escapeHtml(*w.placeId) + "\">前往</button>";
    if (w.refuelId)
      body += "<button type=\"button\" data-safety-fuel=\"" + escapeHtml(*w.refuelId) + "\">添 1 木材</button>";
    body += "</div></div>";
  }
  if (warnings.empty())
    body += "<div class=\"card\"><h3>目前状态稳定</h3><p>留出食物、柴火和照明，就可以继续探索。饱食降到 40 时会提前提示。</p></div>";
  Season now = season(s);
  body += "<div class=\"card\"><h3>四季准备</h3><p>现在是" + std::string(now.name) + "第 " + std::to_string(now.day) +
          "/4 天，约 " + ceilText(now.remaining) + " 秒后进入" + std::string(now.next) + "。";
  // Searches the same list, so a season warning appears twice: as its own card above and as the
  // closing sentence here.
  auto seasonWarning = std::find_if(warnings.begin(), warnings.end(), [](const SurvivalWarning& w) { return w.id == "season"; });
  body += seasonWarning != warnings.end() ? escapeHtml(seasonWarning->detail) : "本季最后一天会显示下一季的升降温趋势。";
  body += "</p></div>";
  return panelFrame("接下来，先准备什么", "生存预警与四季趋势", body);
}

// The goal and the advice cards are both optional; when neither applies, the panel still offers
// its two buttons.
std::string guide(const App& app) {
  std::string body;
  if (auto goal = beginnerGoal(app.state())) body += "<p class=\"lead\">" + escapeHtml(*goal) + "</p>";
  // The three things most worth doing now.
  if (std::vector<Advice> cards = advice(app.state()); !cards.empty()) {
    body += "<h3 class=\"camp-heading\">现在最值得做的三件事</h3><div class=\"camp-cards advice\">";
    for (const Advice& a : cards) {
      // An advice entry with an action runs it directly; one without opens its category instead.
      // The choice is made per card, so both kinds can stand side by side.
      const std::string opener = a.action.empty() ? "data-open-category=\"" + escapeHtml(a.category) + "\""
                                                  : "data-do=\"" + escapeHtml(a.action) + "\"";
      body += "<article class=\"camp-card\"><div class=\"camp-card-main\"><h3>" + escapeHtml(a.title) + "</h3><p>" +
              escapeHtml(a.text) + "</p><div class=\"camp-buttons\"><button type=\"button\" " + opener + ">" +
              escapeHtml(a.button) + "</button></div></div></article>";
    }
    body += "</div>";
  }
  // The replay button is written out by hand because it carries `data-village-action`, while
  // `button()` can only produce `data-do`.
  body += "<div class=\"actions\">" + button("guide-toggle", "展开全部系统", "primary") +
          "<button type=\"button\" data-village-action=\"replay\">重看开场</button></div>";
  return panelFrame("第一夜生存引导", "可以随时展开全部系统", body);
}

std::string renderRecovery(const App& app) {
  std::string body;
  // The panel has two states. Only after the surface is back is there a button to continue; until
  // then, export becomes the primary action and reload the alternative.
  if (app.ui().surfaceRestored) {
    body = "<p>画面已经恢复，可以继续旅程。</p>" + button("close", "继续旅程", "primary") + button("export", "导出当前存档") +
           button("reload-render", "重新加载");
  } else {
    body = "<p>当前设备暂时无法继续绘制，世界已暂停。可以先导出存档，再重新加载；不会主动清除进度。</p>" +
           button("export", "导出当前存档", "primary") + button("reload-render", "重新加载");
  }
  return panelFrame("画面暂时需要歇一会儿", "进度已尽力保留", body);
}

}  // namespace

// Called by `panelHtml` after the camp panels. `nullopt` means the id is not handled here and lets
// the search go on to the modules' panels and the placeholder titles, so an unknown id must not
// produce an empty string.
std::optional<std::string> interfacePanel(const App& app, std::string_view id) {
  if (id == "welcome") return welcome(app);
  if (id == "new") return newJourney(app);
  if (id == "pause") return pause(app);
  // The id is passed on because `ending()` uses it to choose between its three cases.
  if (id == "dead" || id == "won" || id == "promotion") return ending(app, id);
  if (id == "controls") return controls(app);
  if (id == "privacy") return privacy();
  if (id == "safety") return safety(app);
  if (id == "guide") return guide(app);
  if (id == "render-recovery") return renderRecovery(app);
  if (id == "restore") return restorePanel(app);
  if (id == "recovery-preview") return recoveryPreviewPanel(app);
  // `App::openPanel` creates the drill before it renders this panel. Without a drill the id falls
  // through to `nullopt`, which also keeps the dereference below valid.
  if (id == "combat-training" && app.drill()) {
    // The view is a local copy; `panelFrame` builds a new string from it, so nothing returned
    // refers back to it.
    const PanelView v = drillPanel(*app.drill());
    return panelFrame(v.title, v.eyebrow, v.body, v.subtitle, v.footer);
  }
  return std::nullopt;
}

}  // namespace qiongli
