// Keyboard, pointer and touch become game input: held keys and the stick are
// sampled by the frame step; presses, taps, long presses and button clicks
// become one action each. Also placement mode, photo mode, device settings
// and the action vocabulary of every button.

#include "core/queries.h"
#include "core/crafting.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/world.h"
#include "ui/action_registry.h"
#include "ui/app.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

bool isMovementKey(std::string_view code) {
  static constexpr std::string_view kKeys[] = {"KeyW", "KeyA", "KeyS", "KeyD",
                                               "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"};
  return std::find(std::begin(kKeys), std::end(kKeys), code) != std::end(kKeys);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::optional<Point> objectPosition(const GameState& s, std::string_view id) {
  for (const MapNode& n : s.nodes)
    if (n.id == id) return Point{n.x, n.y};
  for (const Building& b : s.buildings)
    if (b.id == id) return Point{b.x, b.y};
  return std::nullopt;
}

double number(std::string_view text, double fallback) {
  try {
    std::size_t used = 0;
    double v = std::stod(std::string(text), &used);
    return used > 0 && std::isfinite(v) ? v : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

// --- keyboard --------------------------------------------------------------

bool App::keyDown(std::string_view code, KeyMods mods) {
  if (mods.ctrl || mods.meta || mods.alt) return false;
  const std::string panel = ui_.openPanel;
  if (!panel.empty()) {
    if (code == "Escape") {
      if (mods.repeat) return true;
      wakeSound();
      if (panel == "photo") dispatchAction("photo-close");
      else if (placing()) leavePlacement();
      else if (panel == "welcome") dispatchAction("start");
      else if (panel == "won") dispatchAction("freeplay");
      else if (panel == "dead") openPanel("pause");
      else closePanel();
      return true;
    }
    if (code == "Tab" && panel != "photo") {
      dom_.cycleFocus(mods.shift);
      return true;
    }
    if ((code == "Enter" || code == "NumpadEnter") && panel == "welcome") {
      if (!mods.repeat) dispatchAction("start");
      return true;
    }
    return false;  // Space and Enter press the focused button
  }
  if (mods.typing) return false;

  const bool movement = isMovementKey(code);
  if (mods.repeat) return movement || code == "Space" || code == "KeyE";
  const bool hold = movement || code == "ShiftLeft" || code == "ShiftRight" || code == "KeyE" || code == "Space";
  if (hold) ui_.heldKeys.insert(std::string(code));
  if (code == "KeyE") {
    wakeSound();
    dispatchAction("interact");
    return true;
  }
  if (code == "Space") {
    wakeSound();
    dispatchAction("attack");
    return true;
  }
  if (movement) return true;
  if (hold) return false;

  struct Binding {
    std::string_view code, action;
  };
  static constexpr Binding kBindings[] = {
      {"KeyC", "craft"}, {"KeyT", "tech"},    {"KeyB", "bag"},      {"KeyM", "map"},    {"KeyJ", "journey"},
      {"KeyL", "missions"}, {"KeyF", "fuel"}, {"KeyV", "dodge"},    {"KeyH", "bestiary"}, {"KeyQ", "dash"},
      {"KeyR", "return"}, {"KeyN", "odyssey"}, {"KeyP", "projection"},
  };
  if (code == "Escape") {
    wakeSound();
    if (placing()) leavePlacement();
    else openPanel("pause");
    return true;
  }
  if (code == "KeyG") {
    if (!placing()) return false;
    dispatchAction("toggle-snap");
    return true;
  }
  for (const Binding& b : kBindings)
    if (b.code == code) {
      wakeSound();
      dispatchAction(b.action);
      return true;
    }
  if (code.size() == 6 && startsWith(code, "Digit") && code[5] >= '1' && code[5] <= '8') {
    wakeSound();
    useHotbar(code[5] - '0');
    return true;
  }
  return false;
}

void App::keyUp(std::string_view code) {
  ui_.heldKeys.erase(std::string(code));
  if (code == "Space") ui_.attackButtonHeld = false;
}

Point App::dodgeDirection() const {
  return {(held("KeyD") ? 1.0 : 0.0) - (held("KeyA") ? 1.0 : 0.0) + ui_.stickVector.x,
          (held("KeyS") ? 1.0 : 0.0) - (held("KeyW") ? 1.0 : 0.0) + ui_.stickVector.y};
}

void App::wakeSound() {
  if (appHooks().unlockSound) appHooks().unlockSound();
}

// --- the world surface -----------------------------------------------------

void App::setCursor(std::string_view cursor) {
  if (ui_.cursor == cursor) return;
  ui_.cursor = std::string(cursor);
  dom_.setStyle("world", "cursor", cursor);
}

void App::pointerMove(double sx, double sy) {
  renderer_->pointer = Point{sx, sy};
  renderer_->hover = ui_.openPanel.empty() ? renderer_->hit(state_, sx, sy) : std::nullopt;
  setCursor(placing() ? "crosshair" : renderer_->hover ? "pointer" : "default");
  if (ui_.touch) {
    TrackedTouch& t = *ui_.touch;
    if (std::hypot(sx - t.x, sy - t.y) > 12) {
      t.moved = true;
      t.timer = false;
    }
  }
  if (placing()) buildControls();  // the layout hint follows the pointer
}

void App::pointerLeave() {
  renderer_->pointer.reset();
  renderer_->hover.reset();
}

void App::pointerDown(int pointer, double sx, double sy, int button, bool touch) {
  ui_.lastLongPress.reset();
  if (button == 2) {
    contextMenu();
    return;
  }
  if (button != 0) return;
  if (!touch) {
    tapAt(sx, sy, false);
    return;
  }
  if (ui_.touch) {  // a second finger cancels the tracked one
    ui_.touch.reset();
    return;
  }
  TrackedTouch t;
  t.pointer = pointer;
  t.x = sx;
  t.y = sy;
  t.startedAt = dom_.now();
  t.timer = ui_.openPanel.empty() && !placing() && !inVillage(state_);
  ui_.touch = t;
}

void App::checkLongPress(double now) {
  if (!ui_.touch || !ui_.touch->timer || ui_.touch->moved) return;
  if (now - ui_.touch->startedAt < 500) return;
  ui_.touch->timer = false;
  ui_.touch->held = true;
  ui_.lastLongPress = now;
  longPressAt(ui_.touch->x, ui_.touch->y);
}

void App::pointerUp(int pointer, double sx, double sy) {
  if (!ui_.touch || ui_.touch->pointer != pointer) return;
  TrackedTouch t = *ui_.touch;
  ui_.touch.reset();
  if (t.held) {
    ui_.lastLongPress = dom_.now();
    return;
  }
  if (!t.moved) tapAt(sx, sy, true);
}

void App::pointerCancel(int pointer) {
  if (ui_.touch && ui_.touch->pointer == pointer) ui_.touch.reset();
}

void App::contextMenu() {
  if (placing()) leavePlacement();
}

void App::tapAt(double sx, double sy, bool touch) {
  if (!ui_.openPanel.empty()) return;
  wakeSound();
  Point world = renderer_->toWorld(sx, sy);
  if (placing()) {
    if (renderer_->snap && *ui_.placing != "seed") world = snapToGrid(world);
    placeAt(world, touch);
    return;
  }
  if (inVillage(state_)) {
    if (distance(world.x, world.y, 480, 638) <= 70) {
      dispatchAction("leave-village");
    } else if (appHooks().villageWalk) {
      applyResult(appHooks().villageWalk(state_, world.x, world.y));
    }
    return;
  }
  std::optional<Hit> hit = renderer_->hit(state_, sx, sy);
  if (hit && hit->kind == Hit::Kind::enemy) {
    ButtonData data{{"target", hit->id}};
    applyResult(runModule("attack", data));
  } else if (hit) {
    applyResult(walkTo(state_, hit->x, hit->y, hit->id));
  } else {
    applyResult(walkTo(state_, world.x, world.y));
  }
  dom_.focusWorld();
}

void App::longPressAt(double sx, double sy) {
  std::optional<std::string> target;
  std::optional<Hit> hit = renderer_->hit(state_, sx, sy);
  if (hit && hit->kind != Hit::Kind::enemy) target = hit->id;
  else if (appHooks().memorySpot) target = appHooks().memorySpot(state_, renderer_->toWorld(sx, sy));
  if (target && appHooks().inspectable && appHooks().inspectable(state_, *target)) {
    openPanel("inspect", *target);
    return;
  }
  showToast("长按资源、建筑或已采空的位置查看详情。");
}

// --- touch stick and buttons ------------------------------------------------

void App::stickDown(int pointer, double dx, double dy, double width) {
  if (ui_.stickPointer && *ui_.stickPointer != pointer) return;
  ui_.stickPointer = pointer;
  stickMove(pointer, dx, dy, width);
}

void App::stickMove(int pointer, double dx, double dy, double width) {
  if (ui_.stickPointer != pointer) return;
  double ring = 0.32 * width;
  double d = std::hypot(dx, dy);
  Point v{0, 0};
  if (d >= 8) v = {dx / std::max(ring, d), dy / std::max(ring, d)};
  char transform[96];
  std::snprintf(transform, sizeof transform, "translate(%.1fpx, %.1fpx)", v.x * ring, v.y * ring);
  dom_.setStyle("stick-knob", "transform", transform);
  ui_.stickVector = ui_.openPanel.empty() ? v : Point{0, 0};
}

void App::stickUp(int pointer) {
  if (ui_.stickPointer != pointer) return;
  ui_.stickPointer.reset();
  ui_.stickVector = {0, 0};
  dom_.setStyle("stick-knob", "transform", "");
}

void App::attackButton(bool down) {
  if (down && ui_.openPanel.empty()) {
    ui_.heldKeys.insert("Space");
    ui_.attackButtonHeld = true;
  } else if (!down && ui_.attackButtonHeld) {
    ui_.heldKeys.erase("Space");
    ui_.attackButtonHeld = false;
  }
}

// --- placement ---------------------------------------------------------------

void App::enterPlacement(std::string_view type) {
  leavePlacement();
  ui_.placing = std::string(type);
  renderer_->building = std::string(type);
  if (!ui_.openPanel.empty()) closePanel();
  setCursor("crosshair");
  refreshHud();
}

ActionResult App::enterPlanting() {
  if (state_.status != "playing") return {.ok = false, .reason = "当前旅程已经结束"};
  if (state_.inventory.get("seed") <= 0) return {.ok = false, .reason = "需要种子：采集浆果丛或砍伐青杉可获得。"};
  leavePlacement();
  state_.path.clear();
  state_.target.reset();
  state_.action.reset();
  ui_.placing = "seed";
  ui_.repeat = true;
  renderer_->planting = true;
  if (!ui_.openPanel.empty()) closePanel();
  setCursor("crosshair");
  refreshHud();
  showToast("已拿出种子：可连续点击身边空地播种，种完或点取消时收起。无需科技。");
  return {.ok = true};
}

void App::leavePlacement() {
  if (!ui_.placing && !renderer_->building && !renderer_->planting) return;
  ui_.placing.reset();
  ui_.preview.reset();
  renderer_->building.reset();
  renderer_->planting = false;
  renderer_->needsRender = true;
  setCursor(renderer_->hover ? "pointer" : "default");
  refreshHud();
}

void App::placeAt(Point world, bool touch) {
  if (!ui_.placing) return;
  const bool shift = held("ShiftLeft") || held("ShiftRight");
  if (*ui_.placing == "seed") {
    ActionResult r = plant(state_, world);
    if (r.ok) {
      if (state_.inventory.get("seed") <= 0 || (!ui_.repeat && !shift)) leavePlacement();
      else refreshHud();
    }
    applyResult(r);
    saveNow();
    return;
  }
  const DeviceHints d = surface_.hints();
  const bool touchStyle = d.coarsePointer || d.windowWidth < 650 || d.windowHeight < 560;
  if (touch && touchStyle) {
    ui_.preview = world;
    refreshHud();
    return;
  }
  const std::string type = *ui_.placing;
  ActionResult r = build(state_, type, world.x, world.y);
  if (r.ok) {
    ui_.preview.reset();
    const RecipeRow* recipe = recipeForBuilding(type);
    bool again = (ui_.repeat || shift) && recipe && craftAffordable(state_, recipe->cost);
    if (!again) leavePlacement();
    else refreshHud();
  }
  applyResult(r);
  saveNow();
}

void App::placeNear() {
  if (!ui_.placing) return;
  std::optional<Point> spot =
      *ui_.placing == "seed" ? findPlantSpot(state_) : findBuildSpot(state_, *ui_.placing);
  if (!spot) {
    showToast("附近没有合适的空地，移动后再试。");
    return;
  }
  const DeviceHints d = surface_.hints();
  const bool touchStyle = d.coarsePointer || d.windowWidth < 650 || d.windowHeight < 560;
  if (*ui_.placing != "seed" && touchStyle) {
    ui_.preview = spot;
    refreshHud();
    return;
  }
  placeAt(*spot);
}

// --- photo mode --------------------------------------------------------------

void App::enterPhoto() {
  leavePlacement();
  ui_.openPanel = "photo";  // the world pauses; no save, no overlay
  clearHeld();
  dom_.hidePanel();
  dom_.setClass("body", "photo-mode", true);
  renderer_->photo = true;
  renderer_->needsRender = true;
}

void App::leavePhoto() {
  renderer_->photo = false;
  renderer_->needsRender = true;
  dom_.setClass("body", "photo-mode", false);
  if (ui_.openPanel == "photo") closePanel();
}

// --- device settings ---------------------------------------------------------

void App::changeSetting(std::string_view name, std::string_view value) {
  DeviceSettings before = settings_;
  if (!applyControl(settings_, name, value, surface_.hints())) return;
  try {
    store_.set(kControlsKey, settingsJson(settings_));
  } catch (const StoreError&) {
    showToast("设备设置暂时无法保存。");
  }
  applySettings(before.quality != settings_.quality || before.fps != settings_.fps);
  ui_.hudCache.erase("touch-ability");
  renderPanel();
  refreshHud();
}

// --- actions -----------------------------------------------------------------

ActionResult App::runModule(std::string_view name, const ButtonData& data) {
  const ModuleAction* action = findAction(name);
  if (!action) return notBuilt(name);
  ActionArgs args;
  for (const auto& [k, v] : data) args.data[k] = v;
  args.selectedId = ui_.selectedId;
  args.direction = dodgeDirection();
  return (*action)(state_, args);
}

void App::afterAction(const ActionResult& r, bool save) {
  applyResult(r);
  if (save) saveNow();
}

void App::walkToObject(std::string_view id) {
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

bool App::villageRefuses(std::string_view id) {
  static constexpr std::string_view kOutside[] = {
      "craft", "tech", "bag", "map", "journey", "growth", "missions", "settlement", "coexist", "odyssey",
      "robots", "plant", "attack", "dodge", "fuel", "dash", "return", "active-ability", "projection", "photo"};
  if (!inVillage(state_) || std::find(std::begin(kOutside), std::end(kOutside), id) == std::end(kOutside))
    return false;
  showToast("先从右上角离开聚落，再操作荒野中的设施和装备。");
  return true;
}

void App::useHotbar(int slot) {
  std::string item = hotbarItem(state_, slot);
  if (item.empty()) return;
  if (item == "seed") {
    ActionResult r = enterPlanting();
    if (!r.ok) applyResult(r);
    return;
  }
  afterAction(useItem(state_, item));
}

void App::runCraft(std::string_view recipe) {
  ActionResult r = craft(state_, recipe);
  if (r.ok && r.placing) {
    enterPlacement(*r.placing);
    if (r.reason) showToast(*r.reason);
    return;
  }
  afterAction(r);
}

void App::dispatchAction(std::string_view id) {
  // Handled before the village rule.
  if (id == "training") {
    ActionResult r = runModule("training");
    if (r.ok) openPanel("combat-training");
    else applyResult(r);
    return;
  }
  if (id == "interact" && inVillage(state_)) {
    std::optional<std::string> resident = appHooks().residentNear ? appHooks().residentNear(state_) : std::nullopt;
    if (resident) openPanel("room-talk", *resident);
    else showToast("先走近一位屋内居民，或点上方房屋名称自动前往。");
    return;
  }
  if (id == "leave-village") {
    applyResult(runModule("village-leave"));
    clearHeld();
    renderer_->needsRender = true;
    saveNow();
    return;
  }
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
    if (appHooks().companionRun && appHooks().companionRun(state_)) {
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
    ui_.privacyFromWelcome = ui_.openPanel == "welcome";
    return openPanel("privacy");
  }
  if (id == "close") return closePanel();

  // World and camp.
  if (id == "interact") {
    if (ui_.openPanel.empty()) applyResult(interact(state_));
    return;
  }
  if (id == "attack") {
    if (ui_.openPanel.empty()) applyResult(runModule("attack"));
    return;
  }
  if (id == "dodge" || id == "dash") return applyResult(runModule(id)), void();
  if (id == "return" || id == "projection") return afterAction(runModule(id));
  if (id == "active-ability") return dispatchAction(settings_.ability);
  if (id == "fuel") return afterAction(addFuelNearby(state_));
  if (id == "plant") {
    ActionResult r = enterPlanting();
    if (!r.ok) applyResult(r);
    return;
  }
  if (id == "place-near") return placeNear();
  if (id == "confirm-place") {
    if (ui_.placing && ui_.preview) {
      const std::string type = *ui_.placing;
      Point at = *ui_.preview;
      ActionResult r = build(state_, type, at.x, at.y);
      if (r.ok) {
        ui_.preview.reset();
        const RecipeRow* recipe = recipeForBuilding(type);
        const bool shift = held("ShiftLeft") || held("ShiftRight");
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
  if (id == "meditate-nearby") {
    const Building* fire = nearestOf(state_, "campfire");
    ActionResult r = stationAction(state_, "meditate", fire ? fire->id : std::string());
    if (r.ok && !ui_.openPanel.empty()) closePanel();
    return afterAction(r);
  }
  if (id == "guide-promotion") {
    std::string station = state_.level == 1   ? "resonator"
                          : state_.level == 2 ? "beacon"
                          : appHooks().promotionStation ? appHooks().promotionStation(state_.level)
                                                        : std::string();
    for (const Building& b : state_.buildings)
      if (!station.empty() && b.type == station) return walkToObject(b.id);
    ui_.craftTab = state_.level == 2 ? "advanced" : "camp";
    openPanel("craft");
    const BuildingName* name = station.empty() ? nullptr : BUILDING_NAMES().find(station);
    showToast("先建造" + std::string(name ? name->name : "当前阶段晋升设施") + "，再按成长清单完成条件。");
    return;
  }
  if (id == "guide-toggle") {
    ActionResult r = runModule("settlement", {{"village-action", "expert"}});
    saveNow();
    if (r.ok && ui_.openPanel == "guide") closePanel();
    applyResult(r);
    return;
  }
  if (id == "unpin") {
    if (WildernessState* w = wilderness(state_)) w->pinned.reset();
    saveNow();
    return refreshWeatherLine();
  }
  if (id == "sound") {
    if (appHooks().toggleSound) {
      appHooks().toggleSound();
    } else {
      ui_.muted = !ui_.muted;
      try {
        store_.set(kMutedKey, ui_.muted ? "1" : "0");
      } catch (const StoreError&) {
      }
    }
    return refreshWeatherLine();
  }
  if (id == "recover") {
    ActionResult r = recover(state_);
    if (r.ok) {
      ui_.endingShown = false;
      leavePlacement();
      if (!ui_.openPanel.empty()) closePanel();
      centreCamera();
    }
    return afterAction(r);
  }
  if (id == "cross-rift") {
    ActionResult r = runModule("cross-rift");
    if (r.ok) {
      leavePlacement();
      if (!ui_.openPanel.empty()) closePanel();
      centreCamera();
      renderer_->needsRender = true;
    }
    return afterAction(r);
  }
  if (id == "confirm-dismantle") {
    ActionResult r = ui_.selectedId ? dismantle(state_, *ui_.selectedId) : ActionResult{.reason = "请先选择设施"};
    if (r.ok && !ui_.openPanel.empty()) closePanel();
    return afterAction(r);
  }
  if (id == "claim-contract") return afterAction(runModule("claim-contract"));
  if (id == "start-odyssey") {
    ActionResult r = runModule("start-odyssey");
    if (r.ok) {
      ui_.endingShown = false;
      ui_.selectedId.reset();
      ui_.odysseyTab = "overview";
      openPanel("odyssey");
    }
    return afterAction(r);
  }

  // Journey, files and display.
  if (id == "start") return startAction();
  if (id == "new") {
    resetForm();
    return openPanel("new");
  }
  if (id == "confirm-new") return confirmNew();
  if (id == "freeplay") {
    state_.status = "playing";
    ui_.endingShown = false;
    closePanel();
    return;
  }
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
}

// --- button attributes -------------------------------------------------------

void App::click(const ButtonData& data) {
  if (data.empty()) return;
  wakeSound();
  auto has = [&](std::string_view k) { return data.count(k) != 0; };
  auto get = [&](std::string_view k, std::string_view fallback = {}) {
    auto it = data.find(k);
    return it == data.end() ? std::string(fallback) : it->second;
  };
  auto closeIfOk = [&](const ActionResult& r) {
    if (r.ok && !r.panel && !ui_.openPanel.empty()) closePanel();
  };

  if (has("living")) return afterAction(runModule("living", data));
  if (has("inspect")) return openPanel("inspect", get("inspect"));
  if (has("inspect-go")) {
    std::string id = get("inspect-go");
    if (!appHooks().inspectable) return applyResult(notBuilt("living")), void();
    if (appHooks().inspectable(state_, id)) walkToObject(id);
    return;
  }
  if (has("country")) {
    ActionResult r = runModule("rural", data);
    std::string what = get("country");
    if (r.ok && (what == "visit" || what == "leave")) {
      if (!ui_.openPanel.empty()) closePanel();
      clearHeld();
      renderer_->needsRender = true;
    }
    return afterAction(r);
  }
  if (has("country-go")) {
    if (inVillage(state_)) return showToast("先离开聚落，再去观察动物。");
    ActionResult r = runModule("country-go", data);
    if (r.ok && !ui_.openPanel.empty()) closePanel();
    return applyResult(r), void();
  }
  if (has("robot-setting")) return afterAction(runModule("robot-setting", data));
  if (has("robot")) return afterAction(runModule("robot", data));
  if (has("safety-food")) return afterAction(useItem(state_, get("safety-food")));
  if (has("safety-go")) return walkToObject(get("safety-go"));
  if (has("safety-fuel")) return afterAction(stationAction(state_, "fuel", get("safety-fuel")));
  if (has("village-tab")) {
    ui_.selectedId = "village-" + get("village-tab");
    return renderPanel();
  }
  if (has("village-action")) {
    ActionResult r = runModule("settlement", data);
    std::string what = get("village-action");
    if (r.ok && (what == "intro" || what == "skip") && appHooks().introStep && appHooks().introStep(state_) >= 3)
      closePanel();
    if (r.ok && what == "replay") openPanel("prologue");
    return afterAction(r);
  }
  if (has("campaign")) {
    std::string c = get("campaign");
    if (c == "odyssey" || c == "classic") ui_.form.campaign = c;
    return renderPanel();
  }
  if (has("difficulty")) {
    std::string mode = get("difficulty");
    if (mode != "explore" && mode != "survival") return;
    if (ui_.openPanel == "welcome" && !ui_.hasSave) {
      ui_.form.mode = mode;
      chooseMode(state_, mode);
    } else if (ui_.openPanel == "new") {
      ui_.form.mode = mode;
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
  if (has("civ-create-route")) {
    ButtonData form = data;
    form["destination"] = dom_.fieldValue("route-destination");
    form["item"] = dom_.fieldValue("route-item");
    form["count"] = dom_.fieldValue("route-count");
    return afterAction(runModule("route-add", form));
  }
  if (has("odyssey-action")) {
    ButtonData args = data;
    if (!args.count("count")) args["count"] = "1";
    return afterAction(runModule("odyssey", args));
  }
  if (has("encounter-choice")) {
    ActionResult r = runModule("encounter-choice", data);
    if (r.ok) openPanel("settlement");
    return afterAction(r);
  }
  if (has("delivery")) return afterAction(runModule("delivery", data));
  if (has("walk-facility")) return walkToObject(get("walk-facility"));
  if (has("contract")) return afterAction(runModule("contract", data));
  if (has("site-choice")) {
    ActionResult r = runModule("site-choice", data);
    closeIfOk(r);
    return afterAction(r);
  }
  if (has("specialty")) return afterAction(runModule("specialty", data));
  if (has("claim")) return afterAction(runModule("claim", data));
  if (has("co-tab")) {
    ui_.coTab = get("co-tab");
    ui_.selectedId.reset();
    dom_.hidePanel();  // a fresh body starts at the top
    return renderPanel();
  }
  if (has("co-rescue")) return openPanel("rescue-confirm");
  if (has("co-walk")) return walkToObject(get("co-walk"));
  if (has("co")) {
    ButtonData args = data;
    if (get("co") == "depart") args["co-value"] = dom_.fieldValue("co-seed");
    ActionResult r = runModule("co", args);
    if (r.ok && r.traveled.value_or(false)) {
      ui_.endingShown = false;
      leavePlacement();
      if (!ui_.openPanel.empty()) closePanel();
      centreCamera();
      renderer_->needsRender = true;
    }
    return afterAction(r);
  }
  if (has("control")) return changeSetting(get("control"), get("value"));
  if (has("recovery")) return previewRecovery(data.find("recovery")->second);
  if (has("recovery-confirm")) return confirmRecovery();
  if (has("target")) return afterAction(interact(state_, get("target")), false);
  if (has("photo-pan")) {
    std::string v = get("photo-pan");
    auto comma = v.find(',');
    double dx = number(v.substr(0, comma), 0);
    double dy = comma == std::string::npos ? 0 : number(v.substr(comma + 1), 0);
    renderer_->camera.x += dx;
    renderer_->camera.y += dy;
    renderer_->needsRender = true;
    return;
  }
  if (has("photo-zoom")) {
    renderer_->zoom = std::clamp(std::round((renderer_->zoom + number(get("photo-zoom"), 0)) * 10) / 10, 0.5, 1.6);
    renderer_->needsRender = true;
    return;
  }
  if (has("pin")) {
    if (WildernessState* w = wilderness(state_)) {
      std::string recipe = get("pin");
      if (w->pinned && *w->pinned == recipe) w->pinned.reset();
      else if (RECIPES().contains(recipe)) w->pinned = recipe;
    }
    saveNow();
    renderPanel();
    return refreshWeatherLine();
  }
  if (has("batch")) return afterAction(craftBatch(state_, get("batch"), camp::batchLimit));
  if (has("do")) return dispatchAction(get("do"));
  if (has("manage")) {
    std::string id = get("manage");
    for (const Building& b : state_.buildings)
      if (b.id == id) return openPanel(managePanel(state_, b), id);
    return openPanel("station", id);
  }
  if (has("trial")) {
    ActionResult r = runModule("trial", ButtonData{{"trial", get("trial")}, {"trial-id", ui_.trialId.value_or("")}});
    closeIfOk(r);
    return afterAction(r);
  }
  if (has("repair")) return afterAction(repair(state_, get("repair")));
  if (has("transfer")) {
    if (!ui_.selectedId) return;
    return afterAction(
        transfer(state_, *ui_.selectedId, get("item"), get("transfer"), number(get("count", "1"), 1)));
  }
  if (has("ending")) return afterAction(runModule("ending", data));
  if (has("category")) {
    ui_.craftTab = get("category");
    return renderPanel();
  }
  if (has("open-category")) {
    ui_.craftTab = get("open-category");
    return openPanel("craft");
  }
  if (has("craft")) {
    runCraft(get("craft"));
    saveNow();
    return;
  }
  if (has("research")) return afterAction(research(state_, get("research")));
  if (has("use")) {
    std::string item = get("use");
    if (item == "seed") {
      ActionResult r = enterPlanting();
      if (!r.ok) applyResult(r);
      saveNow();
      return;
    }
    return afterAction(useItem(state_, item));
  }
  if (has("station")) {
    std::string what = get("station");
    ActionResult r = stationAction(state_, what, ui_.selectedId.value_or(""));
    if (const StationRow* row = findStation(what); row && row->closes) closeIfOk(r);
    return afterAction(r);
  }
}

}  // namespace qiongli
