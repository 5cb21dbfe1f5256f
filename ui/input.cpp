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
#include "ui/camp_panels.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// The codes name physical key positions, not letters, so the movement cluster stays in place on
// other keyboard layouts.
bool isMovementKey(std::string_view code) {
  static constexpr std::string_view kKeys[] = {"KeyW", "KeyA", "KeyS", "KeyD",
                                               "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"};
  return std::find(std::begin(kKeys), std::end(kKeys), code) != std::end(kKeys);
}

// substr cuts its count to what is left, so a string shorter than the prefix compares unequal
// instead of reading past its end.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// --- keyboard --------------------------------------------------------------

bool App::keyDown(std::string_view code, KeyMods mods) {
  // Browser shortcuts drop out before any state changes: Ctrl+C must not open the craft panel
  // through its KeyC binding.
  if (mods.ctrl || mods.meta || mods.alt) return false;
  keysInUse();
  const std::string panel = ui_.openPanel;
  if (!panel.empty()) {
    if (code == "Escape") {
      // Without the repeat test, an Escape that opened the pause panel would close it again as
      // soon as the held key repeated.
      if (!mods.repeat) escape();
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
  // Tested after the panel branch, so Escape and Tab still work while a text field in a panel has
  // the focus.
  if (mods.typing) return false;

  const bool movement = isMovementKey(code);
  // A held key acts once, on its first press; staying down is tracked by heldKeys. Repeats of the
  // game keys still report true, although nothing is dispatched.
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
  // Only the Shift keys get this far. They are recorded as held, which placeAt reads, but trigger
  // nothing themselves.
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
    escape();
    return true;
  }
  if (code == "KeyG") {
    // Outside placement KeyG ends here and never reaches the action table below.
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
  // Looked up after the panel keys, so a panel binding wins over a row with the same key. A row's
  // doId, when set, is dispatched in place of its own id.
  if (const ActionRow* row = findKeyAction(code)) {
    wakeSound();
    dispatchAction(row->doId.empty() ? row->id : row->doId);
    return true;
  }
  // The length test comes first so that code[5] exists. "Digit3" gives '3' - '0' = 3; slots count
  // from 1 to 8, and Digit9 and Digit0 fall through.
  if (code.size() == 6 && startsWith(code, "Digit") && code[5] >= '1' && code[5] <= '8') {
    wakeSound();
    useHotbar(code[5] - '0');
    return true;
  }
  return false;
}

// Escape, or the controller's back: leave what is open, else pause.
void App::escape() {
  wakeSound();
  const std::string& panel = ui_.openPanel;
  // The special panels must be tested before the general close: welcome starts the game, won goes
  // on to free play, and dead leads to the pause panel, so none of them is simply dismissed.
  if (panel == "photo") dispatchAction("photo-close");
  else if (placing()) leavePlacement();
  else if (panel == "welcome") dispatchAction("start");
  else if (panel == "won") dispatchAction("freeplay");
  else if (panel == "dead") openPanel("pause");
  else if (!panel.empty()) closePanel();
  else openPanel("pause");
}

// No check for an open panel here: a key pressed in the world and released over a panel must still
// leave heldKeys, or it would stay held after the panel closes.
void App::keyUp(std::string_view code) {
  ui_.heldKeys.erase(std::string(code));
  if (code == "Space") ui_.attackButtonHeld = false;
}

// Sums keys, touch stick and controller without normalising: KeyD with the stick fully right gives
// x = 2, and opposite keys cancel to 0. Positive y is down the screen.
Point App::dodgeDirection() const {
  return {(held("KeyD") ? 1.0 : 0.0) - (held("KeyA") ? 1.0 : 0.0) + ui_.stickVector.x + ui_.pad.move.x,
          (held("KeyS") ? 1.0 : 0.0) - (held("KeyW") ? 1.0 : 0.0) + ui_.stickVector.y + ui_.pad.move.y};
}

// Browsers keep audio silent until the user has acted on the page, so the input handlers call this
// before they dispatch.
void App::wakeSound() {
  sound_.unlock();
}

// --- the world surface -----------------------------------------------------

void App::setCursor(std::string_view cursor) {
  // pointerMove asks for a cursor on every move; this skips the style write when nothing changed.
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
    // More than 12 pixels from the starting point makes a drag, which is neither tap nor long
    // press. A shift of (8, 8) is about 11.3 and still a tap; (9, 9) is about 12.7 and is not.
    // Moving back does not undo it.
    if (std::hypot(sx - t.x, sy - t.y) > 12) {
      t.moved = true;
      t.timer = false;
    }
  }
  if (placing()) buildControls();  // the layout hint follows the pointer
}

// With no pointer, controller placement starts again from a point beside the player.
void App::pointerLeave() {
  renderer_->pointer.reset();
  renderer_->hover.reset();
}

// A mouse acts on the press. A finger is only recorded here, because it may yet become a drag or a
// long press; pointerUp decides.
void App::pointerDown(int pointer, double sx, double sy, int button, bool touch) {
  ui_.lastLongPress.reset();
  keysInUse();
  if (button == 2) {
    contextMenu();
    return;
  }
  if (button != 0) return;
  if (!touch) {
    tapAt(sx, sy, false);
    return;
  }
  // Neither finger taps afterwards, since pointerUp finds no tracked touch.
  if (ui_.touch) {  // a second finger cancels the tracked one
    ui_.touch.reset();
    return;
  }
  TrackedTouch t;
  t.pointer = pointer;
  t.x = sx;
  t.y = sy;
  t.startedAt = dom_.now();
  // timer means a long press is still possible. With it false the touch can still end as a tap.
  t.timer = ui_.openPanel.empty() && !placing() && !inVillage(state_);
  ui_.touch = t;
}

// Polled with the current time rather than run by a real timer, so it fires on the first check at
// least 500 ms after the press: a touch begun at 1000 fires at 1500 or later.
void App::checkLongPress(double now) {
  if (!ui_.touch || !ui_.touch->timer || ui_.touch->moved) return;
  if (now - ui_.touch->startedAt < 500) return;
  // Both flags change before the long press is handled: timer stops it firing again on the next
  // check, held stops pointerUp from turning the release into a tap.
  ui_.touch->timer = false;
  ui_.touch->held = true;
  ui_.lastLongPress = now;
  longPressAt(ui_.touch->x, ui_.touch->y);
}

void App::pointerUp(int pointer, double sx, double sy) {
  if (!ui_.touch || ui_.touch->pointer != pointer) return;
  // Copied out and cleared first, so the touch is already over when tapAt runs.
  TrackedTouch t = *ui_.touch;
  ui_.touch.reset();
  // Without this the finger that asked for details would also send the player walking when lifted.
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

// Takes surface pixels: hit testing uses them as they are, walking and placing use the world
// point. The controller's place button also comes through here, with touch false.
void App::tapAt(double sx, double sy, bool touch) {
  if (!ui_.openPanel.empty()) return;
  wakeSound();
  Point world = renderer_->toWorld(sx, sy);
  if (placing()) {
    // Seeds ignore the grid even while snapping is on.
    if (renderer_->snap && *ui_.placing != "seed") world = snapToGrid(world);
    placeAt(world, touch);
    return;
  }
  if (inVillage(state_)) {
    // The way out is a circle of radius 70 around (480, 638): a tap at (480, 700) is 62 away and
    // leaves, one at (480, 710) is 72 away and walks there.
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
    // Passing the id makes the thing itself the goal of the walk; the call for bare ground below
    // has only coordinates.
    applyResult(walkTo(state_, hit->x, hit->y, hit->id));
  } else {
    applyResult(walkTo(state_, world.x, world.y));
  }
  dom_.focusWorld();
}

void App::longPressAt(double sx, double sy) {
  std::optional<std::string> target;
  std::optional<Hit> hit = renderer_->hit(state_, sx, sy);
  // An enemy does not count as a target, so the remembered spot under the finger is looked up
  // instead, as for empty ground.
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
  // The first finger owns the stick until stickUp; others are ignored.
  if (ui_.stickPointer && *ui_.stickPointer != pointer) return;
  ui_.stickPointer = pointer;
  stickMove(pointer, dx, dy, width);
}

void App::stickMove(int pointer, double dx, double dy, double width) {
  // An empty stickPointer equals no id, so moves without a stickDown are dropped.
  if (ui_.stickPointer != pointer) return;
  // The knob travels at most 32% of the width. For width 100 the ring is 32: an offset of 16 gives
  // 0.5, one of 64 gives 1 with the knob held at 32 pixels.
  double ring = 0.32 * width;
  double d = std::hypot(dx, dy);
  Point v{0, 0};
  // Under 8 pixels the stick rests. Dividing by the larger of ring and distance keeps the vector's
  // length within 1, and since d is at least 8 the divisor is never zero, even for width 0.
  if (d >= 8) v = {dx / std::max(ring, d), dy / std::max(ring, d)};
  char transform[96];
  std::snprintf(transform, sizeof transform, "translate(%.1fpx, %.1fpx)", v.x * ring, v.y * ring);
  dom_.setStyle("stick-knob", "transform", transform);
  // The knob follows the finger even over a panel, but the game sees a centred stick.
  ui_.stickVector = ui_.openPanel.empty() ? v : Point{0, 0};
}

void App::stickUp(int pointer) {
  if (ui_.stickPointer != pointer) return;
  ui_.stickPointer.reset();
  ui_.stickVector = {0, 0};
  dom_.setStyle("stick-knob", "transform", "");
}

void App::attackButton(bool down) {
  // The button poses as the Space key in heldKeys. attackButtonHeld remembers that the button put
  // it there, so a release without a matching press erases nothing; a release counts even if a
  // panel has opened meanwhile.
  if (down && ui_.openPanel.empty()) {
    ui_.heldKeys.insert("Space");
    ui_.attackButtonHeld = true;
  } else if (!down && ui_.attackButtonHeld) {
    ui_.heldKeys.erase("Space");
    ui_.attackButtonHeld = false;
  }
}

// --- controllers -------------------------------------------------------------

namespace {

// The camp toolbar's panels, in its order: LB and RB walk along them.
constexpr std::string_view kToolbar[] = {"craft", "tech", "bag", "map", "journey",
                                         "villages", "coexist", "settlement", "handbook"};

// Empty for a panel outside the toolbar, such as pause, where stepPanelTab then does nothing.
std::optional<int> toolbarPlace(std::string_view panel) {
  for (int i = 0; i < static_cast<int>(std::size(kToolbar)); ++i)
    if (kToolbar[i] == panel) return i;
  return std::nullopt;
}

// How fast the stick moves the placement preview, in screen pixels a second.
constexpr double kPreviewSpeed = 420;
// How far ahead of the player the right stick may look, in world units.
constexpr double kLookAhead = 140;

}  // namespace

// Keyboard and pointer input switch the prompts away from the controller; padFrame switches them
// back. The early return spares a HUD refresh on each key.
void App::keysInUse() {
  if (!ui_.pad.prompts) return;
  ui_.pad.prompts = false;
  refreshHud();
}

void App::padConnected(int, std::string_view name) {
  // Browsers add the driver and the vendor numbers in brackets.
  name = name.substr(0, name.find(" ("));
  showToast("已连接手柄：" + std::string(name.empty() ? "手柄" : name));
}

void App::padDisconnected(int index) {
  showToast("手柄已断开");
  if (ui_.pad.driver != index) return;
  // Clears the driver so another pad can claim the role, and drops the last move and buttons,
  // which no further frame would reset.
  ui_.pad = {};
  renderer_->lookAhead = {0, 0};
  // The player put the controller down or lost it: the world waits.
  if (ui_.openPanel.empty() && state_.status == "playing") openPanel("pause");
  refreshHud();
}

void App::padFrame(int index, const PadSnapshot& now) {
  UiState::Pad& pad = ui_.pad;
  if (!pad.driver) {
    // The first pad used drives; what it pressed to claim that counts.
    if (!padActive(now, padSettings_)) return;
    pad.driver = index;
    pad.before = {};
  }
  if (*pad.driver != index) return;

  const double clock = dom_.now();
  // Seconds since the last frame, capped at 0.1: after a 2 second stall the preview moves at most
  // 42 pixels, not 840. The first frame assumes a sixtieth.
  const double dt = pad.lastFrame > 0 ? std::clamp((clock - pad.lastFrame) / 1000, 0.0, 0.1) : 1.0 / 60;
  pad.lastFrame = clock;

  // Placement wins over an open panel. The place is settled once, before any press runs, so the
  // whole frame is read by one set of rules.
  const PadPlace place = placing() ? PadPlace::placing : !ui_.openPanel.empty() ? PadPlace::panel : PadPlace::world;
  const PadIntent in = readPad(now, pad.before, padSettings_, place);
  pad.before = now;
  if (!in.presses.empty() || padActive(now, padSettings_)) {
    if (!pad.prompts) {
      pad.prompts = true;
      refreshHud();
    }
  }

  const bool world = place == PadPlace::world;
  // Rewritten every frame, so a button still down when a panel opens stops counting at the next
  // one.
  pad.move = place == PadPlace::panel ? Point{0, 0} : in.move;
  pad.interact = world && in.interact;
  pad.attack = world && in.attack;
  pad.sprint = world && in.sprint;
  pad.camera = world ? in.camera : Point{0, 0};
  renderer_->lookAhead = {pad.camera.x * kLookAhead, pad.camera.y * kLookAhead};
  if (in.scroll != 0) dom_.scrollPanel(in.scroll * 900 * dt);

  if (place == PadPlace::placing && (in.move.x != 0 || in.move.y != 0)) {
    // With no pointer yet, the preview starts 80 world units to the right of the player.
    Point at = renderer_->pointer.value_or(renderer_->toScreen(state_.player.x + 80, state_.player.y));
    at.x = std::clamp(at.x + in.move.x * kPreviewSpeed * dt, 0.0, surface_.width());
    at.y = std::clamp(at.y + in.move.y * kPreviewSpeed * dt, 0.0, surface_.height());
    // Goes the same way as a mouse move, so the cursor and the layout hint follow too.
    pointerMove(at.x, at.y);
  }
  // Last, because a press may open a panel or leave placement, which would contradict the place
  // used above.
  for (const std::string& word : in.presses) padPress(word);
}

void App::padPress(std::string_view word) {
  wakeSound();
  // In a panel.
  if (word == "focus-prev" || word == "focus-next") return dom_.cycleFocus(word == "focus-prev");
  if (word == "press") {
    // True means a focused control took the press; only otherwise do the fallbacks below apply.
    if (dom_.pressFocused()) return;
    if (ui_.openPanel == "welcome") return dispatchAction("start");
    return dom_.cycleFocus(false);  // nothing had the focus: the first button takes it
  }
  if (word == "back") return escape();
  if (word == "tab-prev" || word == "tab-next") return stepPanelTab(word == "tab-prev");
  // Placing.
  if (word == "place") {
    const Point at = renderer_->pointer.value_or(renderer_->toScreen(state_.player.x + 80, state_.player.y));
    return tapAt(at.x, at.y, false);
  }
  if (word == "leave") return leavePlacement();
  if (word == "toggle-snap") return dispatchAction("toggle-snap");
  // In the world.
  if (word == "interact" || word == "attack" || word == "dodge" || word == "bag" || word == "map")
    return dispatchAction(word);
  if (word == "pause") return openPanel("pause");
  if (word == "hotbar-prev" || word == "hotbar-next") {
    // Slots run from 1 to 8 and wrap. Back from 1: (1 + 6) % 8 + 1 = 8; back from 3: 9 % 8 + 1 =
    // 2; on from 8: 8 % 8 + 1 = 1.
    ui_.pad.hotbarSlot = (ui_.pad.hotbarSlot + (word == "hotbar-prev" ? 6 : 0)) % 8 + 1;
    return refreshHud();
  }
  if (word == "hotbar-use") return useHotbar(ui_.pad.hotbarSlot);
  if (word == "toolbar-prev") return dispatchAction(kToolbar[std::size(kToolbar) - 1]);
  if (word == "toolbar-next") return dispatchAction(kToolbar[0]);
}

// LB and RB: the craft panel's tabs, else the camp toolbar's next panel.
void App::stepPanelTab(bool backward) {
  // Once the walk along the toolbar reaches craft, the same buttons turn its tabs instead of
  // moving on.
  if (ui_.openPanel == "craft") {
    ui_.craftTab = std::string(craftTabBeside(ui_.craftTab, backward));
    return renderPanel();
  }
  const std::optional<int> at = toolbarPlace(ui_.openPanel);
  if (!at) return;
  const int n = static_cast<int>(std::size(kToolbar));
  // Going back adds n - 1 so the index never turns negative: with 9 panels, tech at 1 gives (1 +
  // 8) % 9 = 0, craft. Forward from handbook at 8 also wraps to 0.
  dispatchAction(kToolbar[(*at + (backward ? n - 1 : 1)) % n]);
}

void App::changePadSetting(std::string_view name, std::string_view value) {
  // Changed on a copy, so a refused value leaves the settings in use and the stored ones as they
  // were.
  PadSettings next = padSettings_;
  if (!applyPadSetting(next, name, value)) return;
  padSettings_ = next;
  keepPreference(kPadSettingsKey, padSettingsJson(padSettings_));
  renderPanel();
  refreshHud();
}

// --- placement ---------------------------------------------------------------

void App::enterPlacement(std::string_view type) {
  // Ends any earlier placement first, so a leftover preview or the planting flag cannot mix with
  // the new building.
  leavePlacement();
  ui_.placing = std::string(type);
  renderer_->building = std::string(type);
  renderer_->hover.reset();
  if (!ui_.openPanel.empty()) closePanel();
  setCursor("crosshair");
  refreshHud();
}

ActionResult App::enterPlanting() {
  // Both refusals come before leavePlacement, so a failed attempt leaves a placement already under
  // way untouched.
  if (state_.status != "playing") return {.ok = false, .reason = "当前旅程已经结束"};
  if (state_.inventory.get("seed") <= 0) return {.ok = false, .reason = "需要种子：采集浆果丛或砍伐青杉可获得。"};
  leavePlacement();
  // Drops the walk, target and action under way, so none of them goes on while seeds are being
  // placed.
  state_.path.clear();
  state_.target.reset();
  state_.action.reset();
  ui_.placing = "seed";
  // Keeps planting mode on after each seed; placeAt then ends it when the seeds run out.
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
  // Callers may call this without checking; with nothing being placed it does no work.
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
      // Counted after planting, so the last seed ends the mode even with repeat on. A refused spot
      // keeps it on for another try.
      if (state_.inventory.get("seed") <= 0 || (!ui_.repeat && !shift)) leavePlacement();
      else refreshHud();
    }
    applyResult(r);
    saveNow();
    return;
  }
  const DeviceHints d = surface_.hints();
  const bool touchStyle = d.coarsePointer || d.windowWidth < 650 || d.windowHeight < 560;
  // On a coarse pointer or small window a finger tap only moves the preview, and nothing is built
  // yet. A mouse click or controller press there still builds at once.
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
    // Checked after building: the mode stays only if repeat or Shift asks for it and the materials
    // left cover another one.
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
  // Here the window style alone decides, since no tap is involved. Seeds skip the preview and are
  // planted at once.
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
  // Setting openPanel directly bypasses the usual opening, so held input, the panel element and
  // the page class are dealt with by hand here.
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
  // If another panel has already replaced photo, only the view is restored and that panel stays
  // open.
  if (ui_.openPanel == "photo") closePanel();
}

// --- device settings ---------------------------------------------------------

void App::changeSetting(std::string_view name, std::string_view value) {
  // applyControl edits settings_ in place; this copy is what shows whether quality or frame rate
  // changed.
  DeviceSettings before = settings_;
  if (!applyControl(settings_, name, value, surface_.hints())) return;
  keepPreference(kControlsKey, settingsJson(settings_));
  applySettings(before.quality != settings_.quality || before.fps != settings_.fps);
  // Must come before refreshHud, so that the refresh finds no cached entry for the touch button.
  ui_.hudCache.erase("touch-ability");
  renderPanel();
  refreshHud();
}

}  // namespace qiongli
