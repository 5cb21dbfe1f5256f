// Keyboard, pointer and touch become game input: held keys and the stick are
// sampled by the frame step; presses, taps and long presses become one action
// each. Also placement mode, photo mode and device settings. Where an action
// goes is ui/routes.cpp.

#include "core/queries.h"
#include "core/crafting.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/world.h"
#include "core/actions.h"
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

  // The panels' keys; the actions' keys are in the action table.
  struct Binding {
    std::string_view code, action;
  };
  static constexpr Binding kBindings[] = {
      {"KeyC", "craft"},    {"KeyT", "tech"},     {"KeyB", "bag"},     {"KeyM", "map"},
      {"KeyJ", "journey"},  {"KeyL", "missions"}, {"KeyH", "bestiary"}, {"KeyN", "odyssey"},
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
  if (const ActionRow* row = findKeyAction(code)) {
    wakeSound();
    dispatchAction(row->doId.empty() ? row->id : row->doId);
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
  sound_.unlock();
}

// --- the world surface -----------------------------------------------------

void App::setCursor(std::string_view cursor) {
  if (ui_.cursor == cursor) return;
  ui_.cursor = std::string(cursor);
  dom_.setStyle("world", "cursor", cursor);
}

void App::pointerMove(double sx, double sy) {
  renderer_->pointer = Point{sx, sy};
  // While placing, a click places; nothing under the pointer is offered.
  renderer_->hover = ui_.openPanel.empty() && !placing() ? renderer_->hit(state_, sx, sy) : std::nullopt;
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
    } else if (const ActionRow* walk = findAction("village-walk")) {
      runRow(*walk, {{"at", numberText(world.x) + "," + numberText(world.y)}});
    }
    return;
  }
  std::optional<Hit> hit = renderer_->hit(state_, sx, sy);
  if (hit && hit->kind == Hit::Kind::enemy) {
    if (const ActionRow* attack = findAction("attack")) runRow(*attack, {{"target", hit->id}});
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
  else target = memorySpot(state_, renderer_->toWorld(sx, sy));
  if (target && inspectable(state_, *target)) {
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
  renderer_->hover.reset();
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
  renderer_->hover.reset();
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
  keepPreference(kControlsKey, settingsJson(settings_));
  applySettings(before.quality != settings_.quality || before.fps != settings_.fps);
  ui_.hudCache.erase("touch-ability");
  renderPanel();
  refreshHud();
}

}  // namespace qiongli
