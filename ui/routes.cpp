// Where a button, a key or a touch button goes. The interface's own routes
// come first (panels, placement, photo mode, the journey and its files);
// everything else is a row of the action table, run here with what the page
// knows (the open panel's selection, the direction held) and followed as the
// row asks (save, close, bring the camera back).

#include "core/actions.h"
#include "core/crafting.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/queries.h"
#include "core/world.h"
#include "ui/app.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// Nodes are searched before buildings, so an id found in both lists gives the node's place. An id
// in neither gives nullopt, which the caller must check.
std::optional<Point> objectPosition(const GameState& s, std::string_view id) {
  for (const MapNode& n : s.nodes)
    if (n.id == id) return Point{n.x, n.y};
  for (const Building& b : s.buildings)
    if (b.id == id) return Point{b.x, b.y};
  return std::nullopt;
}

// Lenient, as a button's text may be: a leading number or the fallback.
double leadingNumber(std::string_view text, double fallback) {
  // std::stod skips leading spaces and stops at the first character that cannot continue the
  // number, so "12px" gives 12. It throws when there is no number or the value is out of range,
  // and both end in the fallback. Text such as "inf" or "nan" does parse, which is why isfinite is
  // tested too.
  try {
    std::size_t used = 0;
    double v = std::stod(std::string(text), &used);
    return used > 0 && std::isfinite(v) ? v : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

constexpr std::string_view kVillageRefusal = "先从右上角离开聚落，再操作荒野中的设施和装备。";

}  // namespace

// The result is applied before the save, and the save does not depend on r.ok: a refused action is
// saved as well when the caller asks for it.
void App::afterAction(const ActionResult& r, bool save) {
  applyResult(r);
  if (save) saveNow();
}

void App::walkToObject(std::string_view id) {
  // The place is looked up first, but the panel closes whether or not it was found, so the failure
  // toast shows without the panel. The id is read again after closePanel, so it must not view text
  // that closing a panel changes.
  std::optional<Point> at = objectPosition(state_, id);
  if (!ui_.openPanel.empty()) closePanel();
  if (!at) {
    showToast("找不到这个目标。");
    return;
  }
  applyResult(walkTo(state_, at->x, at->y, std::string(id)));
}

void App::togglePanel(std::string_view id) {
  if (ui_.openPanel == id) closePanel();
  else openPanel(id);
}

// Interface ids that make no sense inside a village; the action table's rows
// say so themselves.
bool App::villageRefuses(std::string_view id) {
  // True means the refusal has already been shown and the caller must stop. Ids missing from this
  // list, such as "pause", "close" or "handbook", go on working inside a village.
  static constexpr std::string_view kOutside[] = {"craft",   "tech",    "bag",    "map",   "journey",
                                                  "growth",  "missions", "settlement", "coexist", "odyssey",
                                                  "robots",  "plant",   "active-ability", "photo"};
  if (!inVillage(state_) || std::find(std::begin(kOutside), std::end(kOutside), id) == std::end(kOutside))
    return false;
  showToast(std::string(kVillageRefusal));
  return true;
}

void App::useHotbar(int slot) {
  std::string item = hotbarItem(state_, slot);
  if (item.empty()) return;
  // Seeds are not used up here: the slot only switches to planting, and a result is applied only
  // when that is refused.
  if (item == "seed") {
    ActionResult r = enterPlanting();
    if (!r.ok) applyResult(r);
    return;
  }
  afterAction(useItem(state_, item));
}

// One row of the action table, with the page's context and its follow-ups.
void App::runRow(const ActionRow& row, const ButtonData& data) {
  // Both gates come before any argument is gathered or the rules run, so a refused row changes
  // nothing. The village gate tells the player why; the open-panel gate is silent.
  if ((row.follow & kOutdoors) && inVillage(state_)) return showToast(std::string(kVillageRefusal));
  if ((row.follow & kWorldOnly) && !ui_.openPanel.empty()) return;
  ActionArgs args{data};
  // What the button itself carries wins. The panel's selection, the direction and the page's form
  // fields fill in only names that are still absent, so a row can rely on them without overriding
  // a button that names its own target.
  const std::optional<std::string>& shown = ui_.openPanel == "trial" ? ui_.trialId : ui_.selectedId;
  if (shown && !args.has("selected")) args.data["selected"] = *shown;
  const Point d = dodgeDirection();
  args.data.emplace("direction", numberText(d.x) + "," + numberText(d.y));
  for (const Param& p : row.params)
    if (!p.field.empty() && !args.has(p.name)) args.data[std::string(p.name)] = dom_.fieldValue(p.field);

  ActionResult r = runAction(state_, row, std::move(args));
  // A result that asks for placement ends here: the panel, camera and held-input steps below are
  // skipped, and applyResult is not called. Its reason is therefore shown by hand, and the save
  // flag is honoured separately.
  if (r.ok && r.placing) {
    // A building to place: choose its spot first.
    enterPlacement(*r.placing);
    if (r.reason) showToast(*r.reason);
    if (row.follow & kSave) saveNow();
    return;
  }
  if (r.ok && (row.follow & kFresh)) ui_.endingShown = false;
  // Placement and the panel belong to the situation before the action, so both are dropped before
  // the camera is brought back and a new frame is asked for.
  if (r.ok && (row.follow & kResume)) {
    leavePlacement();
    if (!ui_.openPanel.empty()) closePanel();
    centreCamera();
    renderer_->needsRender = true;
  }
  // A row's own closes test replaces the kCloseOnOk flag. It gets fresh arguments because args was
  // moved into runAction, so it sees only the button's data, not the selection, direction or
  // fields added above.
  const bool closes = row.closes ? row.closes(ActionArgs{data}) : (row.follow & kCloseOnOk) != 0;
  // A result that names a panel keeps the current one from being closed here.
  if (r.ok && closes && !r.panel && !ui_.openPanel.empty()) closePanel();
  // This follow-up does not look at r.ok: held input is cleared even when the action was refused.
  if (row.follow & kClearHeld) {
    clearHeld();
    renderer_->needsRender = true;
  }
  afterAction(r, row.follow & kSave);
}

void App::dispatchAction(std::string_view id) {
  // The check comes before every route. "active-ability" calls this function again with the chosen
  // ability's id, so that id is checked as well; the setting must never be "active-ability"
  // itself, or the calls would not end.
  if (villageRefuses(id)) return;

  // Panels.
  static constexpr std::string_view kToggles[] = {"craft",    "tech",   "bag",      "map",        "journey",    "handbook",
                                                  "bestiary", "growth", "missions", "settlement", "countryside"};
  if (std::find(std::begin(kToggles), std::end(kToggles), id) != std::end(kToggles)) return togglePanel(id);
  if (id == "pause") {
    if (ui_.openPanel.empty()) openPanel("pause");
    else closePanel();
    return;
  }
  if (id == "menu") return openPanel("pause");
  if (id == "villages" || id == "robots" || id == "safety") {
    // The selection is cleared first, so the panel does not open on an object picked in another
    // one.
    ui_.selectedId.reset();
    return openPanel(id);
  }
  if (id == "coexist" || id == "controls") {
    ui_.selectedId.reset();
    ui_.coTab = "expedition";
    return openPanel(id);
  }
  if (id == "guide" || id == "restore" || id == "dismantle") return openPanel(id);
  if (id == "odyssey") {
    // During a companion run this id leads to the "coexist" panel instead, and pressing it again
    // opens that panel again rather than closing it. Only the ordinary "odyssey" panel toggles.
    if (companionRun(state_)) {
      ui_.selectedId.reset();
      ui_.coTab = "expedition";
      return openPanel("coexist");
    }
    if (ui_.openPanel == "odyssey") return closePanel();
    ui_.selectedId.reset();
    ui_.odysseyTab = "overview";
    return openPanel("odyssey");
  }
  if (id == "privacy") {
    // This must be noted before openPanel, while openPanel still names the panel the player came
    // from.
    ui_.privacyFromWelcome = ui_.openPanel == "welcome";
    return openPanel("privacy");
  }
  if (id == "close") return closePanel();

  // Placement and the camp guide.
  if (id == "active-ability") return dispatchAction(settings_.ability);
  if (id == "plant") {
    ActionResult r = enterPlanting();
    if (!r.ok) applyResult(r);
    return;
  }
  if (id == "place-near") return placeNear();
  if (id == "confirm-place") {
    // Confirming without both a building type and a chosen spot does nothing. When build refuses,
    // the preview and the placement stay, so another spot can be tried.
    if (ui_.placing && ui_.preview) {
      const std::string type = *ui_.placing;
      Point at = *ui_.preview;
      ActionResult r = build(state_, type, at.x, at.y);
      if (r.ok) {
        ui_.preview.reset();
        const RecipeRow* recipe = recipeForBuilding(type);
        const bool shift = held("ShiftLeft") || held("ShiftRight");
        // Placement goes on only if repeat is on or Shift is held, the type has a recipe, and its
        // cost can be met from the state as build left it. With repeat on but too little left for
        // a second one, placement ends after the first.
        if (!((ui_.repeat || shift) && recipe && craftAffordable(state_, recipe->cost))) leavePlacement();
        else refreshHud();
      }
      afterAction(r);
    }
    return;
  }
  if (id == "cancel-build") return leavePlacement();
  if (id == "toggle-repeat") {
    ui_.repeat = !ui_.repeat;
    return refreshHud();
  }
  if (id == "toggle-snap") {
    renderer_->snap = !renderer_->snap;
    return refreshHud();
  }
  if (id == "guide-camp") {
    const Building* fire = nearestOf(state_, "campfire");
    if (!fire) return showToast("当前地图还没有营火，请先建造。");
    leavePlacement();
    return walkToObject(fire->id);
  }
  if (id == "guide-promotion") {
    // An empty station matches no building, so the route falls through to the "camp" tab and the
    // general wording of the toast. Otherwise the first building of that type is walked to.
    const std::string station = promotionStation(state_.level);
    for (const Building& b : state_.buildings)
      if (!station.empty() && b.type == station) return walkToObject(b.id);
    // The tab where the station is made.
    const RecipeRow* recipe = station.empty() ? nullptr : recipeForBuilding(station);
    ui_.craftTab = recipe ? std::string(recipe->category) : "camp";
    openPanel("craft");
    const BuildingName* name = station.empty() ? nullptr : BUILDING_NAMES().find(station);
    showToast("先建造" + std::string(name ? name->name : "当前阶段晋升设施") + "，再按成长清单完成条件。");
    return;
  }
  if (id == "sound") {
    // The choice still holds for this visit when it cannot be stored.
    if (!sound_.toggle()) showToast(std::string(kPreferenceRefused));
    return refreshWeatherLine();
  }

  // Journey, files and display.
  if (id == "start") return startAction();
  if (id == "new") {
    resetForm();
    return openPanel("new");
  }
  if (id == "confirm-new") return confirmNew();
  if (id == "export") return exportSave();
  if (id == "import") return importSave();
  if (id == "reload-render") {
    saveNow();
    dom_.reload();
    return;
  }
  if (id == "photo") return enterPhoto();
  if (id == "photo-close") return leavePhoto();
  if (id == "photo-save") return dom_.downloadCanvas("world", photoName());
  if (id == "performance-export") {
    dom_.download("穹砾-本机绘制诊断.json", "application/json", diagnostics());
    showToast("诊断已导出到本机，不包含存档或身份信息，不会上传。");
    return;
  }
  // Internal toggles of the HUD.
  if (id == "toggle-quest") return toggleQuest();
  if (id == "toggle-toolbar") return toggleToolbar();

  // Everything else the rules answer.
  if (const ActionRow* row = findAction(id); row && row->attribute.empty()) runRow(*row, {});
}

void App::click(const ButtonData& data) {
  if (data.empty()) return;
  // This comes before the routing because nearly every branch below returns early.
  wakeSound();
  // The first attribute that matches decides, in the order of the tests below: a button with both
  // "inspect" and "do" only inspects. A new attribute's position therefore matters.
  auto has = [&](std::string_view k) { return data.count(k) != 0; };
  auto get = [&](std::string_view k, std::string_view fallback = {}) {
    auto it = data.find(k);
    return it == data.end() ? std::string(fallback) : it->second;
  };

  // What only the page does with a button: panels, tabs, forms, walking,
  // the camera and the recovery points.
  if (has("inspect")) return openPanel("inspect", get("inspect"));
  if (has("training")) return trainingClick(get("training"));
  if (has("safety-go")) return walkToObject(get("safety-go"));
  if (has("village-tab")) {
    ui_.selectedId = "village-" + get("village-tab");
    return renderPanel();
  }
  if (has("campaign")) {
    std::string c = get("campaign");
    if (c == "odyssey" || c == "classic") ui_.form.campaign = c;
    return renderPanel();
  }
  if (has("difficulty")) {
    std::string chosen = get("difficulty");
    if (chosen != "explore" && chosen != "survival") return;
    // On the welcome panel without a save, the mode goes into the live state at once. On the "new"
    // panel it goes only into the form, so the journey in progress is not touched. Anywhere else
    // the choice is just redrawn.
    if (ui_.openPanel == "welcome" && !ui_.hasSave) {
      ui_.form.mode = chosen;
      chooseMode(state_, chosen);
    } else if (ui_.openPanel == "new") {
      ui_.form.mode = chosen;
    }
    return renderPanel();
  }
  if (has("civ-tab")) {
    ui_.odysseyTab = get("civ-tab");
    return renderPanel();
  }
  if (has("civ-object")) {
    ui_.selectedId = get("civ-object");
    ui_.odysseyTab = "industrial";
    return openPanel("odyssey");
  }
  if (has("civ-walk")) return walkToObject(get("civ-walk"));
  if (has("walk-facility")) return walkToObject(get("walk-facility"));
  if (has("co-tab")) {
    ui_.coTab = get("co-tab");
    ui_.selectedId.reset();
    dom_.hidePanel();  // a fresh body starts at the top
    return renderPanel();
  }
  if (has("co-rescue")) return openPanel("rescue-confirm");
  if (has("co-walk")) return walkToObject(get("co-walk"));
  if (has("control")) return changeSetting(get("control"), get("value"));
  if (has("pad")) return changePadSetting(get("pad"), get("value"));
  if (has("recovery")) return previewRecovery(data.find("recovery")->second);
  if (has("recovery-confirm")) return confirmRecovery();
  if (has("photo-pan")) {
    std::string v = get("photo-pan");
    // "12,-8" moves the camera 12 in x and -8 in y. Without a comma the whole text is read as x
    // and y stays; a part that is not a number counts as 0.
    auto comma = v.find(',');
    double dx = leadingNumber(v.substr(0, comma), 0);
    double dy = comma == std::string::npos ? 0 : leadingNumber(v.substr(comma + 1), 0);
    renderer_->camera.x += dx;
    renderer_->camera.y += dy;
    renderer_->needsRender = true;
    return;
  }
  if (has("photo-zoom")) {
    // Rounding to tenths keeps repeated steps from drifting: 1.1 + 0.1 comes out slightly above
    // 1.2 and is stored as 1.2. The clamp comes last, so 1.6 + 0.1 stays at 1.6.
    renderer_->zoom = std::clamp(std::round((renderer_->zoom + leadingNumber(get("photo-zoom"), 0)) * 10) / 10, 0.5, 1.6);
    renderer_->needsRender = true;
    return;
  }
  if (has("do")) return dispatchAction(get("do"));
  if (has("manage")) {
    std::string id = get("manage");
    // The building itself decides which panel manages it. An id that matches no building still
    // opens "station" with that id.
    for (const Building& b : state_.buildings)
      if (b.id == id) return openPanel(managePanel(state_, b), id);
    return openPanel("station", id);
  }
  if (has("category")) {
    ui_.craftTab = get("category");
    return renderPanel();
  }
  if (has("open-category")) {
    ui_.craftTab = get("open-category");
    return openPanel("craft");
  }
  // Seeds lead to planting as they do from the hotbar, but here the journey is saved even when
  // planting was refused. Other "use" values fall through to the action table.
  if (has("use") && get("use") == "seed") {
    ActionResult r = enterPlanting();
    if (!r.ok) applyResult(r);
    saveNow();
    return;
  }

  // Everything else the rules answer.
  if (const ActionRow* row = findAttributeAction(data)) runRow(*row, data);
}

// The drill panel's buttons: a drill action, a retry, the next lesson, or the
// bestiary after the last.
void App::trainingClick(std::string_view action) {
  // Everything below reads through drill_, so a click that arrives after the drill has gone, or
  // from another panel, must stop here.
  if (ui_.openPanel != "combat-training" || !drill_) return;
  if (action == "finish") return openPanel("bestiary");
  // The next index is computed before emplace destroys the old drill, so reading it from the drill
  // being replaced is sound.
  if (action == "next") drill_.emplace(drill_->index + 1);
  else if (action == "retry") drill_->reset();
  else drill_->act(action);
  renderPanel();
}

// One frame of the drill: the field is redrawn (its pictures may arrive
// late), the panel only when what it says changed.
void App::stepDrill(double dt) {
  // Both values are copied before the step, since step may overwrite them. The caller must make
  // sure that a drill exists; it is not checked here.
  const bool done = drill_->done;
  const std::string message = drill_->message;
  drill_->step(dt);
  // The field is passed as not fresh because this branch runs only when the panel, and so its
  // canvas, was not rebuilt in this frame.
  if (drill_->done != done || drill_->message != message) renderPanel();
  else renderer_->drillField("drill-field", *drill_, false);
}

}  // namespace qiongli
