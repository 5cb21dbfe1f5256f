// The panel host: the frame every panel shares, which panel an id opens (a
// camp panel, one of the interface's own, a module's, or a frame with its
// title over a short note while nobody builds it), and opening, closing and
// redrawing the one open panel.

#include "core/registry.h"
#include "core/view.h"
#include "ui/app.h"
#include "ui/camp_panels.h"

#include <algorithm>

namespace qiongli {
namespace {

// Titles of the interface's panels that are not built yet.
constexpr PanelTitle kTitles[] = {
    {"guide", "第一夜生存引导", "可以随时展开全部系统"},
    {"pause", "在这里，歇一会儿", "Q I O N G L I · MENU"},
    {"new", "开始一段新旅程", "从荒野，到星海"},
    {"craft", "把荒野，变成家", "荒野工艺 · 材料与手艺"},
    {"tech", "科技与晋升", "研究与成长"},
    {"bag", "背包与装备", "材料与补给"},
    {"station", "营地设施", "营地生活"},
    {"growth", "共鸣与生态，从哪里来", "荒野共生 · 成长指引"},
    {"dismantle", "拆除设施", "营地整理"},
    {"safety", "接下来，先准备什么", "生存预警与四季趋势"},
    {"map", "脚步之外，仍是未知", "EXPLORE"},
    {"controls", "操作与画面", "设备设置"},
    {"privacy", "本地进度与隐私", "穹砾 离线单机版"},
    {"restore", "存档恢复点", "保留迁移前旧档"},
    {"recovery-preview", "确认恢复", "当前进度可先导出"},
    {"render-recovery", "画面暂时需要歇一会儿", "进度已尽力保留"},
};


// The tab a module's panel was opened on.
std::string tabOf(const UiState& ui, std::string_view id) {
  if (id == "odyssey") return ui.odysseyTab;
  if (id == "coexist" || id == "controls") return ui.coTab;
  return {};
}

}  // namespace

const PanelTitle* panelTitle(std::string_view id) {
  for (const PanelTitle& t : kTitles)
    if (t.id == id) return &t;
  return nullptr;
}

std::string panelFrame(std::string_view title, std::string_view eyebrow, const std::string& body,
                       std::string_view subtitle, std::string_view footer) {
  return "<section class=\"panel\" role=\"dialog\" aria-modal=\"true\" aria-label=\"" + escapeHtml(title) +
         "\"><header class=\"panel-head\"><p class=\"eyebrow\">" + escapeHtml(eyebrow) + "</p><h2>" +
         escapeHtml(title) + "</h2>" +
         (subtitle.empty() ? std::string() : "<p class=\"subtitle\">" + escapeHtml(subtitle) + "</p>") +
         "<button type=\"button\" class=\"panel-close\" data-do=\"close\" aria-label=\"关闭面板\">×</button>"
         "</header><div class=\"panel-body\">" +
         body + "</div><footer class=\"panel-foot\"><span>" + escapeHtml(footer) +
         "</span><button type=\"button\" data-do=\"close\">返回荒野 <kbd>Esc</kbd></button></footer></section>";
}

std::string panelHtml(const App& app, std::string_view id) {
  if (std::optional<PanelView> v = campPanel(id, app.state(), app.ui()))
    return panelFrame(v->title, v->eyebrow, v->body, v->subtitle);
  if (std::optional<std::string> own = interfacePanel(app, id)) return *own;
  // The modules' panels; a panel not built yet keeps its frame and title.
  const UiState& ui = app.ui();
  const std::optional<std::string>& shown = id == "trial" ? ui.trialId : ui.selectedId;
  for (const Module* m : modules())
    for (const PanelRow& row : m->panels) {
      if (row.id != id) continue;
      if (!row.build) return panelFrame(row.title, row.eyebrow, "<p class=\"pending\">此处内容尚未开放。</p>");
      PanelView v = row.build(PanelContext{app.state(), shown, tabOf(ui, id)});
      const std::string_view title = v.title.empty() ? row.title : v.title;
      const std::string_view eyebrow = v.eyebrow.empty() ? row.eyebrow : v.eyebrow;
      return v.footer.empty() ? panelFrame(title, eyebrow, v.body, v.subtitle)
                              : panelFrame(title, eyebrow, v.body, v.subtitle, v.footer);
    }
  const PanelTitle* t = panelTitle(id);
  return panelFrame(t ? t->title : "荒野", t ? t->eyebrow : "", "<p class=\"pending\">此处内容尚未开放。</p>");
}

void App::openPanel(std::string_view id, std::optional<std::string> target) {
  clearHeld();
  if (id != "welcome" && id != "restore") saveNow();
  ui_.openPanel = std::string(id);
  // The drills start over whenever their panel opens.
  if (id == "combat-training") drill_.emplace(0);
  else drill_.reset();
  if (target) {
    if (id == "trial") {
      ui_.trialId = target;
    } else {
      ui_.selectedId = target;
    }
    if (id == "coexist") ui_.coTab = "expedition";
    if (id == "odyssey") {
      std::string type;
      for (const MapNode& n : state_.nodes)
        if (n.id == *target) type = n.type;
      ui_.odysseyTab = type == "conduit" ? "puzzle" : type == "wayfarer" ? "story" : "industrial";
    }
  }
  renderPanel();
}

void App::closePanel() {
  if (ui_.openPanel == "privacy" && ui_.privacyFromWelcome) {
    ui_.privacyFromWelcome = false;
    openPanel("welcome");
    return;
  }
  ui_.openPanel.clear();
  drill_.reset();
  dom_.hidePanel();
  clearHeld();
  dom_.focusWorld();
  saveNow();
}

void App::renderPanel() {
  const std::string& id = ui_.openPanel;
  if (id.empty() || id == "photo") {
    dom_.hidePanel();
    return;
  }
  // A building panel whose building is gone closes itself.
  if (id == "station" || id == "dismantle") {
    bool exists = ui_.selectedId && std::any_of(state_.buildings.begin(), state_.buildings.end(),
                                                [&](const Building& b) { return b.id == *ui_.selectedId; });
    if (!exists) {
      closePanel();
      return;
    }
  }
  dom_.showPanel(id, panelHtml(*this, id));
  if (id == "combat-training" && drill_) renderer_->drillField("drill-field", *drill_, true);
  if (id == "map") {
    ElementBox b = dom_.box("map-large");
    if (b.shown) renderer_->map("map-large", b.width, b.height, state_, true);
  }
}

}  // namespace qiongli
