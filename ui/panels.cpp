// The panels of the journey's start and end, inside the panel frame. Every
// text that is not a fixed string of ours goes through escapeHtml.

#include "core/world.h"
#include "ui/app.h"

namespace qiongli {
namespace {

std::string button(std::string_view action, std::string_view label, std::string_view cls = "primary") {
  return "<button type=\"button\" class=\"" + std::string(cls) + "\" data-do=\"" + std::string(action) + "\">" +
         escapeHtml(label) + "</button>";
}

// The panel frame: eyebrow, title, close button, body, footer.
std::string frame(std::string_view title, std::string_view eyebrow, const std::string& body,
                  std::string_view footer = "查看面板时，荒野时间暂停。") {
  return "<section class=\"panel\" role=\"dialog\" aria-modal=\"true\" aria-label=\"" + escapeHtml(title) +
         "\"><header class=\"panel-head\"><p class=\"eyebrow\">" + escapeHtml(eyebrow) + "</p><h2>" +
         escapeHtml(title) +
         "</h2><button type=\"button\" class=\"panel-close\" data-do=\"close\" aria-label=\"关闭面板\">×</button>"
         "</header><div class=\"panel-body\">" +
         body + "</div><footer class=\"panel-foot\"><span>" + escapeHtml(footer) +
         "</span><button type=\"button\" data-do=\"close\">返回荒野 <kbd>Esc</kbd></button></footer></section>";
}

std::string welcome(const App& app) {
  const UiState& ui = app.ui();
  std::string html =
      "<section class=\"welcome-card\" role=\"dialog\" aria-modal=\"true\" aria-label=\"穹砾荒野初醒\">"
      "<img class=\"emblem\" src=\"assets/qiongli-logo.webp\" alt=\"穹砾原创虫洞营火标识\">"
      "<h1>穹砾</h1><p class=\"chapter\">从荒野，到星海</p>"
      "<p>拾起第一根树枝，在长夜前点燃营火。<br>建起营地，再让机械助手与你一起探索。</p>";
  html += button("start", ui.hasSave ? "继续旅程 →" : "开始旅程 →", "primary start");
  if (ui.hasSave) {
    html += button("new", "开始新旅程", "small");
  } else {
    html += "<p class=\"note\">保留饥饿与四季挑战；倒下后可在营火重生。<br>第一次玩，直接开始即可。</p>";
  }
  html += "<p class=\"controls\">手机拖动摇杆 / 电脑 WASD 移动<br>点击资源自动走近采集";
  if (!ui.startupNotice.empty()) html += "<br><span class=\"notice\">" + escapeHtml(ui.startupNotice) + "</span>";
  html += "</p><p class=\"small\">穹砾 离线单机版，进度仅保存在当前设备。</p></section>";
  return html;
}

std::string newJourney(const App& app) {
  const UiState::Form& f = app.ui().form;
  auto choice = [&](std::string_view field, std::string_view value, std::string_view label, std::string_view current) {
    return "<label class=\"choice\"><input type=\"radio\" name=\"" + std::string(field) + "\" data-field=\"" +
           std::string(field) + "\" value=\"" + std::string(value) + "\"" + (value == current ? " checked" : "") +
           "> " + escapeHtml(label) + "</label>";
  };
  std::string body = "<div class=\"form\">";
  body += "<fieldset><legend>规则</legend>" + choice("mode", "explore", "营火重生 · 推荐", f.mode) +
          choice("mode", "survival", "死亡后重新开始", f.mode) + "</fieldset>";
  body += "<fieldset><legend>成长</legend>" + choice("campaign", "odyssey", "完整旅程 · 推荐", f.campaign) +
          choice("campaign", "classic", "旧版成长规则", f.campaign) + "</fieldset>";
  body += "<label class=\"seed\">地图种子 <input type=\"text\" inputmode=\"numeric\" data-field=\"seed\" value=\"" +
          escapeHtml(f.seed) + "\"></label>";
  body += button("confirm-new", "开始旅程 →") + "</div>";
  return frame("开始一段新旅程", "从荒野，到星海", body);
}

std::string ending(const App& app, bool won) {
  const GameState& s = app.state();
  std::string body = "<p>" + escapeHtml("第 " + std::to_string(day(s)) + " 天 · " + std::to_string(s.level) + " 级") +
                     "</p>";
  if (won) {
    body += button("freeplay", "继续自由生存") + button("new", "重新出发", "small");
    return frame("旅程圆满", "星海回响", body);
  }
  body += button("recover", "在营火醒来") + button("new", "重新出发", "small");
  return frame("旅程在这里停下", "你的脚步仍留在这片土地上", body);
}

std::string renderRecovery(const App& app) {
  std::string body;
  if (app.ui().surfaceRestored) {
    body = "<p>画面已经恢复，可以继续旅程。</p>" + button("export", "导出当前存档", "small") +
           button("reload-render", "重新加载", "small") + button("close", "继续旅程");
  } else {
    body = "<p>当前设备暂时无法继续绘制，世界已暂停。可以先导出存档，再重新加载；不会主动清除进度。</p>" +
           button("export", "导出当前存档", "small") + button("reload-render", "重新加载");
  }
  return frame("画面暂时需要歇一会儿", "进度已尽力保留", body);
}

}  // namespace

std::string panelHtml(const App& app, std::string_view id) {
  if (id == "welcome") return welcome(app);
  if (id == "new") return newJourney(app);
  if (id == "dead") return ending(app, false);
  if (id == "won") return ending(app, true);
  if (id == "render-recovery") return renderRecovery(app);
  auto& panels = appHooks().panels;
  if (auto it = panels.find(id); it != panels.end()) {
    AppHooks::Panel p = it->second(app.state());
    return frame(p.title, p.eyebrow, p.body);
  }
  return frame("", "", "");
}

}  // namespace qiongli
