/*
 * Runs the game from the page's events: start loads or makes a journey, frameStep advances and
 * draws it, and the other handlers change held input, settings and saves. state_ is the journey
 * that tick changes and saveNow writes; ui_ holds the open panel, the timers and the controls. An
 * open panel stops the world, since ticking needs openPanel to be empty. Results of actions go
 * through applyResult, which shows the message, opens panels and refreshes the HUD. start has to
 * run first, because it creates the renderer that most handlers use without a test.
 */
#include "ui/app.h"

#include "core/queries.h"
#include "core/journey.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tick.h"
#include "core/world.h"
#include "persist/save.h"
#include "ui/camp_panels.h"
#include "game/install.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qiongli {
namespace {

// Health lost in one step that makes a heavy hit (a boar's charge, a warden's blow).
constexpr double kHeavyHit = 10;

// One write through the backup rotation; false when it was refused or the
// store failed.
bool writeSave(KeyValueStore& store, const SaveKeys& keys, const std::string& text, SaveMemo& memo) {
  try {
    writeSaveWithBackups(store, keys, text, &memo);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::optional<double> nextDrawSlot(double now, double lastSlot, int fps) {
  double interval = 1000.0 / fps;
  double elapsed = now - lastSlot;
  if (elapsed < interval - 0.5) return std::nullopt;
  return lastSlot + std::max(1.0, std::floor((elapsed + 0.5) / interval)) * interval;
}

// A sample needs the time of the call before it, so a call with no previous_ just sets the
// starting point. A zero, negative or non-finite gap is dropped, but previous_ still moves on.
// Beyond kSamples the oldest sample goes.
void FrameStats::add(double time, double cpu, double present) {
  if (previous_) {
    double gap = time - *previous_;
    if (std::isfinite(gap) && gap > 0) {
      samples_.push_back({gap, cpu, present});
      if (samples_.size() > kSamples) samples_.pop_front();
    }
  }
  previous_ = time;
}

namespace {

// The 95th percentile: the value at floor((n - 1) · 0.95) of the sorted list.
double percentile95(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With 20 values the index is floor(19 · 0.95) = 18, the second largest. The list must not be
  // empty; both callers have at least ten samples by then.
  return v[static_cast<std::size_t>(std::floor((static_cast<double>(v.size()) - 1) * 0.95))];
}

}  // namespace

std::optional<FrameSummary> FrameStats::summary() const {
  if (samples_.size() < 10) return std::nullopt;
  FrameSummary s;
  s.frames = static_cast<int>(samples_.size());
  double gaps = 0;
  std::vector<double> cpu;
  for (const Sample& x : samples_) {
    gaps += x.gap;
    cpu.push_back(x.cpu);
    if (x.gap > 50) ++s.slowFrames;
  }
  // The rate comes from the total time, not from a mean of single rates: 10 frames over 167 ms
  // give 59.88, rounded to 59.9. add keeps just positive gaps, so the sum is not zero.
  s.fps = std::round(s.frames * 1000 / gaps * 10) / 10;
  s.cpuP95 = std::round(percentile95(std::move(cpu)) * 10) / 10;
  return s;
}

std::optional<FrameSplit> FrameStats::split() const {
  if (samples_.size() < 10) return std::nullopt;
  std::vector<double> build, present;
  for (const Sample& x : samples_) {
    // The present time is a part of the measured cpu time, so what is left is the building of the
    // frame. The floor at zero covers a present time measured longer than the whole.
    build.push_back(std::max(0.0, x.cpu - x.present));
    present.push_back(x.present);
  }
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return std::round(sum / static_cast<double>(v.size()) * 100) / 100;
  };
  auto p95 = [](std::vector<double> v) { return std::round(percentile95(std::move(v)) * 100) / 100; };
  return FrameSplit{mean(build), p95(build), mean(present), p95(present)};
}

App::App(Dom& dom, Surface& surface, KeyValueStore& store, Audio* audio)
    : dom_(dom), surface_(surface), store_(store), sound_(store, audio) {}

void App::start() {
  installGame();
  std::string slot = dom_.query("slot");
  keys_ = qiongli::saveKeys(slotSuffix(slot.empty() ? std::nullopt : std::optional<std::string_view>(slot)));

  // The default journey, unless the store holds a readable one.
  state_ = newOdysseyJourney();
  LoadedSave loaded = loadFirstReadable(store_, keys_);
  // At most one notice is set. A store that is simply empty matches none of the cases, and the
  // default journey stands without a message.
  if (loaded.state) {
    state_ = std::move(*loaded.state);
    ui_.hasSave = true;
    if (loaded.recovered) ui_.startupNotice = "主存档异常，已从上一份备份恢复。";
  } else if (loaded.unreachable) {
    ui_.startupNotice = "浏览器禁止本地存档，请定期导出备份。";
  } else if (loaded.damaged) {
    ui_.startupNotice = "存档无法读取，可导入备份或重新出发。";
  }
  // Without a readable save autosave stays off until startNewJourney turns it on. Otherwise the
  // default journey behind the welcome panel would be written by itself, even over a damaged save.
  ui_.autosaveEnabled = ui_.hasSave;

  loadPreferences();
  // The renderer must exist before applySettings, which writes the settings into it.
  renderer_ = std::make_unique<WorldRenderer>(surface_);
  renderer_->clock = [this] { return dom_.now(); };
  resetForm();
  settings_ = readSettings(store_, surface_.hints());
  applySettings(true);

  openPanel("welcome");
  refreshHud();
}

// The quest-card and toolbar choices and the mute flag. A store that cannot be
// read leaves the defaults (the start-up notice has told of it).
void App::loadPreferences() {
  auto read = [&](std::string_view key) -> std::optional<std::string> {
    try {
      return store_.get(key);
    } catch (const StoreError&) {
      return std::nullopt;
    }
  };
  // A stored value other than the two known words is ignored and the default stays.
  if (auto q = read(kQuestKey); q && (*q == "open" || *q == "closed")) ui_.questChoice = *q;
  if (auto t = read(kToolbarKey); t && (*t == "expanded" || *t == "collapsed")) ui_.toolbarChoice = *t;
  sound_.load();
  padSettings_ = readPadSettings(store_);
  ui_.lastCompact.reset();
}

bool App::keepPreference(std::string_view key, std::string_view value) {
  try {
    store_.set(key, value);
    return true;
  } catch (const StoreError&) {
    // The choice holds for this visit; the player learns it will not last.
    showToast(std::string(kPreferenceRefused));
    return false;
  }
}

void App::applySettings(bool resetStats) {
  const DeviceSettings& s = settings_;
  dom_.setStyle("body", "--touch-scale", std::to_string(s.size));
  dom_.setStyle("body", "--touch-opacity", std::to_string(s.opacity));
  dom_.setClass("body", "left-handed", s.leftHanded);
  dom_.setClass("body", "reduced-motion", s.reducedMotion);
  renderer_->reducedMotion = s.reducedMotion;
  renderer_->particles = s.particles;
  renderer_->quality = s.quality;
  renderer_->resize();
  if (resetStats) stats_.reset();
}

std::string App::randomSeed() {
  // For a draw in [0, 1) this gives 1 to 4294967294, inside the range startNewJourney accepts; 0.5
  // gives 2147483648.
  return std::to_string(1 + static_cast<std::uint64_t>(std::floor(dom_.random() * 4294967294.0)));
}

void App::resetForm() {
  ui_.form = {};
  ui_.form.seed = randomSeed();
}

Controls App::heldControls() const {
  Controls c;
  // Opposite keys cancel, and a letter with its matching arrow counts once. Keys, stick and pad
  // are added, so x can pass 1 when two of them agree; it goes to tick as it is.
  c.x = (held("KeyD") || held("ArrowRight") ? 1 : 0) - (held("KeyA") || held("ArrowLeft") ? 1 : 0) + ui_.stickVector.x +
        ui_.pad.move.x;
  c.y = (held("KeyS") || held("ArrowDown") ? 1 : 0) - (held("KeyW") || held("ArrowUp") ? 1 : 0) + ui_.stickVector.y +
        ui_.pad.move.y;
  c.sprint = held("ShiftLeft") || held("ShiftRight") || ui_.pad.sprint;
  c.interact = held("KeyE") || ui_.pad.interact;
  c.attack = held("Space") || ui_.pad.attack;
  return c;
}

bool App::idleWanted() const { return renderer_->idleWanted(); }

void App::idleStep() {
  if (dom_.visible()) renderer_->idle();
}

void App::frameStep(double now) {
  WorldRenderer& r = *renderer_;
  const bool visible = dom_.visible();
  // A long gap is cut to a tenth of a second: after a stall of 3 s the world moves on by 0.1 s and
  // not in one large jump.
  double dt = std::min(0.1, (now - ui_.lastFrameTime) / 1000);
  // The drill advances while its own panel is open and the world while none is, so the two do not
  // run off the same open panel.
  if (drill_ && ui_.openPanel == "combat-training" && visible && !r.isContextLost) stepDrill(std::min(0.05, dt));

  // Moved on even when nothing ran, so time spent under a panel is not made up when it closes.
  ui_.lastFrameTime = now;
  checkLongPress(now);

  if (ui_.openPanel.empty() && visible && !r.isContextLost) {
    // A village visit runs in the step in place of the world.
    const double hp = state_.player.hp;
    tick(state_, dt, heldControls());
    // A hit taken rumbles the driving controller; a heavy one harder.
    if (const double lost = hp - state_.player.hp; lost >= 1 && ui_.pad.driver && padSettings_.vibration)
      dom_.pulsePad(*ui_.pad.driver, lost >= kHeavyHit ? 220 : 110, lost >= kHeavyHit ? 1.0 : 0.5);
    if (state_.request) {
      // Copied and cleared before it is applied, so one request is carried out once and
      // applyResult finds the state without it.
      ActionResult request = *state_.request;
      state_.request.reset();
      applyResult(request);
    }
    // endingShown keeps the ending panel from opening again on each frame after it is closed. Any
    // status other than "playing" and "won" opens the "dead" panel.
    if (state_.status != "playing" && !ui_.endingShown) {
      ui_.endingShown = true;
      openPanel(state_.status == "won" ? "won" : "dead");
      saveNow();
    }
  }

  // openPanel is read again here, so a panel opened by the step above already counts in this
  // frame.
  sound_.update(state_, ui_.openPanel.empty() && visible && !inVillage(state_));

  const bool photo = r.photo;
  std::optional<double> slot = nextDrawSlot(now, ui_.lastDrawSlot, settings_.fps);
  // Under a panel the scene is drawn just for the first frame, in photo mode or when something
  // asked for it with needsRender. No slot means the frame limit has not been reached yet.
  if (visible && !r.isContextLost && slot &&
      (ui_.openPanel.empty() || ui_.firstFrame || photo || r.needsRender)) {
    double started = dom_.now();
    r.render(state_, std::min(0.1, (now - ui_.lastRenderTime) / 1000));
    double cpu = dom_.now() - started;
    // Frames drawn under a panel or in photo mode come at irregular gaps and would spoil the
    // measured rate.
    if (ui_.openPanel.empty() && !photo) stats_.add(now, cpu, r.presentTime());
    else stats_.pause();
    // While terrain is still pending the request stays up, so the scene goes on being drawn under
    // a panel until it is complete.
    r.needsRender = r.terrainPending();
    ui_.lastDrawSlot = *slot;
    ui_.lastRenderTime = now;
    // The frame may have dropped a hover whose thing is gone: so goes the hand.
    if (!r.hover && ui_.cursor == "pointer") setCursor(placing() ? "crosshair" : "default");
  }
  // Also covers the frames in which nothing was drawn, so the wait does not count as one long gap
  // later.
  if (!ui_.openPanel.empty() || !visible || photo) stats_.pause();

  if (r.simpleLighting && !ui_.simpleLightingNoticeShown) {
    ui_.simpleLightingNoticeShown = true;
    showToast("当前设备已启用简化夜色，昼夜与生存规则保持不变。");
  }
  if (ui_.firstFrame) {
    ui_.firstFrame = false;
    dom_.dispatchEvent("qiongli:ready");
  }
  if (now - ui_.lastHud > 250 && ui_.openPanel.empty() && visible) {
    refreshHud();
    ui_.lastHud = now;
  }
  if (now - ui_.lastAutosave > 5000 && ui_.openPanel.empty()) {
    saveNow();
    // Moved on even when the save failed, so a store that refuses is tried again, with its toast,
    // after five seconds and not on the next frame.
    ui_.lastAutosave = now;
  }
  if (toastShown_ && now > ui_.toastDeadline) {
    toastShown_ = false;
    dom_.hideToast();
  }
}

// --- page events -----------------------------------------------------------

void App::clearHeld() {
  // A key released while the page has no focus sends it no key-up, so a key left in the set would
  // keep the player walking.
  ui_.heldKeys.clear();
  ui_.stickVector = {0, 0};
  ui_.attackButtonHeld = false;
  // The pad's next frame holds again what is still held.
  ui_.pad.move = ui_.pad.camera = {0, 0};
  ui_.pad.interact = ui_.pad.attack = ui_.pad.sprint = false;
}

void App::blur() {
  clearHeld();
  ui_.touch.reset();
  if (ui_.stickPointer) stickUp(*ui_.stickPointer);
}

void App::visibilityChanged() {
  stats_.pause();
  if (!dom_.visible()) {
    clearHeld();
    ui_.touch.reset();
    if (ui_.stickPointer) stickUp(*ui_.stickPointer);
    // A hidden page may be dropped by the browser without another event, so the journey is written
    // now.
    saveNow();
  }
  // The hidden time is taken out of the next step, which would otherwise start with a full 0.1 s.
  ui_.lastFrameTime = dom_.now();
}

void App::pageClosing() { saveNow(); }

void App::viewportChanged() {
  clearHeld();
  renderer_->resize();
  followLayout();
  layoutGrowthStrip();
}

void App::surfaceLost() {
  renderer_->contextLost();
  clearHeld();
  saveNow();
  ui_.surfaceRestored = false;
  openPanel("render-recovery");
}

void App::surfaceRestored(bool ok) {
  renderer_->contextRestored(ok);
  // A failed restore leaves the recovery panel open and the flag down.
  if (!ok) return;
  ui_.surfaceRestored = true;
  if (ui_.openPanel == "render-recovery") renderPanel();
}

void App::spriteLoaded(int sprite) { renderer_->spriteLoaded(sprite); }

// The seed is kept as typed, because startNewJourney checks it. A mode or campaign outside the two
// known words is ignored and the earlier choice stays.
void App::input(std::string_view field, std::string_view value) {
  if (field == "seed") ui_.form.seed = std::string(value);
  else if (field == "settings-open") ui_.form.settingsOpen = value == "1" || value == "true";
  else if (field == "mode" && (value == "explore" || value == "survival")) ui_.form.mode = std::string(value);
  else if (field == "campaign" && (value == "odyssey" || value == "classic")) ui_.form.campaign = std::string(value);
}

// --- saving and journeys ---------------------------------------------------

bool App::saveNow() {
  // Gives false without a toast: autosave being off is not a failed write, though the return value
  // does not tell them apart.
  if (!ui_.autosaveEnabled) return false;
  if (!writeSave(store_, keys_, serializeState(state_), saveMemo_)) {
    showToast("自动存档不可用，请从菜单导出备份。");
    return false;
  }
  ui_.hasSave = true;
  return true;
}

bool App::startNewJourney() {
  // The seed field's text reaches the form as it is typed.
  std::string seedText = ui_.form.seed;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!seedText.empty() && space(seedText.back())) seedText.pop_back();
  while (!seedText.empty() && space(seedText.front())) seedText.erase(seedText.begin());
  // Ten digits at most keep stoull from overflowing: 9999999999 fits in 64 bits. Any other text
  // becomes 0, so the range test below refuses bad text and bad numbers alike.
  bool digits = !seedText.empty() && seedText.size() <= 10 &&
                std::all_of(seedText.begin(), seedText.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::uint64_t seed = digits ? std::stoull(seedText) : 0;
  if (seed < 1 || seed > 4294967295ull) {
    showToast("地图种子需要是 1～4294967295 的整数。");
    return false;
  }
  GameState fresh = ui_.form.campaign == "odyssey"
                        ? newOdysseyJourney(static_cast<std::uint32_t>(seed), ui_.form.mode)
                        : newJourney(static_cast<std::uint32_t>(seed), ui_.form.mode);
  // The journey played so far becomes the previous one; when the new one
  // cannot be written, it is put back as it was.
  bool written = true;
  KeyWrites writes(store_);
  try {
    // Without a save, state_ is just the unplayed default or a journey that was not stored, and it
    // is not kept as the previous one.
    if (ui_.hasSave) writes.set(keys_.previousJourney(), serializeState(state_));
    writeSaveWithBackups(store_, keys_, serializeState(fresh), &saveMemo_);
  } catch (const std::exception&) {
    writes.undo();
    written = false;
  }
  if (!written) {
    // With a stored journey to lose, a failed write stops here and state_ is untouched. With none,
    // the new journey starts all the same and the player is told to export it.
    if (ui_.hasSave) {
      showToast("存储空间不足，旧旅程未替换。请先导出存档。");
      return false;
    }
    showToast("当前浏览器无法保存，请及时导出存档。");
  } else {
    ui_.hasSave = true;
  }
  state_ = std::move(fresh);
  // Turned on even after a failed write, so later autosaves try again.
  ui_.autosaveEnabled = true;
  renderer_->needsRender = true;
  // With the cache empty, the refresh below writes its values to the page even where they equal
  // the old journey's.
  ui_.hudCache.clear();
  refreshHud();
  return true;
}

void App::startAction() {
  // With no save the button starts a new journey from the form; a seed that is refused leaves the
  // welcome panel open.
  if (!ui_.hasSave && !startNewJourney()) return;
  closePanel();
  if (state_.status == "dead") openPanel("dead");
  else if (state_.status == "won") openPanel("won");
  else if (std::string_view opening = openingPanel(state_); !opening.empty()) openPanel(opening);
}

void App::confirmNew() {
  if (!startNewJourney()) return;
  // Left set from the last journey, this would keep frameStep from opening the panel when the new
  // one ends.
  ui_.endingShown = false;
  ui_.lastMessageId = -1;
  leavePlacement();
  centreCamera();
  saveNow();
  closePanel();
  if (std::string_view opening = openingPanel(state_); !opening.empty()) openPanel(opening);
  showToast("先拾取身边的树枝和燧石，合成石斧。");
}

void App::centreCamera() { renderer_->camera = {state_.player.x, state_.player.y}; }

ActionResult App::applyResult(ActionResult result) {
  if (result.ok) sound_.success();
  if (result.reason && !result.reason->empty()) showToast(*result.reason);
  // A trial's id goes before a building's when the result carries both.
  if (result.panel) openPanel(*result.panel, result.trialId ? result.trialId : result.buildingId);
  if (result.teleported.value_or(false)) {
    centreCamera();
    renderer_->needsRender = true;
    if (!settings_.reducedMotion) dom_.flash();
  }
  // A promotion is looked at before a win, so a result with both flags opens the promotion panel.
  // Both cases save at once and do not wait for the autosave.
  if (result.promoted.value_or(false)) {
    openPanel("promotion");
    saveNow();
  } else if (result.won.value_or(false)) {
    // Set here so that the next frameStep, seeing the new status, does not open the ending a
    // second time.
    ui_.endingShown = true;
    openPanel("won");
    saveNow();
  } else if (!ui_.openPanel.empty() && ui_.openPanel != "photo") {
    // The open panel is drawn again because the action may have changed what it shows.
    renderPanel();
  }
  refreshHud();
  return result;
}

// --- toasts -----------------------------------------------------------------

void App::showToast(std::string_view text) {
  dom_.showToast(text);
  // The toast stays for 3.6 s from now; a later toast moves the deadline, and frameStep hides it.
  ui_.toastDeadline = dom_.now() + 3600;
  toastShown_ = true;
}

std::string App::diagnostics() const {
  const WorldRenderer& r = *renderer_;
  auto summary = stats_.summary();
  auto number = [](double v) {
    std::string s;
    appendNumber(s, v);
    return s;
  };
  // Both stay "null" in the JSON until ten frames have been measured.
  std::string sample = "null", split = "null";
  if (auto f = stats_.split())
    split = "{\n    \"buildMean\": " + number(f->buildMean) + ",\n    \"buildP95\": " + number(f->buildP95) +
            ",\n    \"presentMean\": " + number(f->presentMean) + ",\n    \"presentP95\": " +
            number(f->presentP95) + "\n  }";
  if (summary)
    sample = "{\n    \"frames\": " + std::to_string(summary->frames) + ",\n    \"fps\": " + oneDecimal(summary->fps) +
             ",\n    \"cpuP95\": " + oneDecimal(summary->cpuP95) + ",\n    \"slowFrames\": " +
             std::to_string(summary->slowFrames) + "\n  }";
  return "{\n  \"version\": \"3.4.0\",\n  \"renderer\": \"Canvas 2D\",\n  \"viewport\": {\n    \"width\": " +
         number(r.width()) + ",\n    \"height\": " + number(r.height()) + ",\n    \"dpr\": " +
         number(surface_.pixelRatio()) + "\n  },\n  \"buffer\": {\n    \"width\": " +
         std::to_string(r.buffer().width) + ",\n    \"height\": " + std::to_string(r.buffer().height) +
         "\n  },\n  \"quality\": \"" + r.quality + "\",\n  \"fpsLimit\": " + std::to_string(settings_.fps) +
         ",\n  \"sample\": " + sample + ",\n  \"split\": " + split + ",\n  \"sprites\": {\n    \"count\": " + std::to_string(r.sprites().count()) +
         ",\n    \"bytes\": " + std::to_string(r.sprites().bytes()) + "\n  },\n  \"scene\": {\n    \"realm\": \"" +
         currentRealm(state_) + "\",\n    \"nodes\": " + std::to_string(state_.nodes.size()) +
         ",\n    \"buildings\": " + std::to_string(state_.buildings.size()) + "\n  }\n}";
}

void App::crowdForBenchmark(int scale, bool outOfSight) {
  // Keeps the crowded journey from being autosaved over the player's own.
  ui_.autosaveEnabled = false;
  // The counts are taken before anything is added, so each round copies just the originals and a
  // scale of 3 gives three times the things.
  const std::size_t nodes = state_.nodes.size(), buildings = state_.buildings.size();
  // Each copy moves by a fixed step, wrapped within the island's box (or its
  // east), to the next spot on land.
  const double west = outOfSight ? std::min(state_.player.x + 1400, 3000.0) : 300;
  auto spot = [west](double x, double y, int copy, int attempt) {
    // Seven attempts to a copy give every copy and attempt its own k. With west 300, a thing at x
    // 400 in copy 1 has k 7: 100 + 5133.1 wraps at 3000 to 2233.1, so it lands at 2533.1.
    double k = copy * 7 + attempt;
    return Point{west + std::fmod(x - west + k * 733.3, 3300 - west),
                 350 + std::fmod(y - 350 + k * 457.7, 2150)};
  };
  auto copy = [&](auto& list, std::size_t count, int k) {
    for (std::size_t i = 0; i < count; ++i) {
      // A copy and not a reference, because push_back below can move the list's storage.
      auto thing = list[i];
      Point at = spot(thing.x, thing.y, k, 0);
      // After the seventh spot the search ends and that one is used, on land or not.
      for (int a = 1; a < 7 && !isLand(at.x, at.y); ++a) at = spot(thing.x, thing.y, k, a);
      // The suffix keeps the ids of the copies apart from the original's and from each other.
      thing.id += "-x" + std::to_string(k);
      thing.x = at.x, thing.y = at.y;
      list.push_back(std::move(thing));
    }
  };
  for (int k = 1; k < scale; ++k) {
    copy(state_.nodes, nodes, k);
    copy(state_.buildings, buildings, k);
  }
  if (renderer_) renderer_->needsRender = true;
}

std::string App::photoName() const {
  // Falls back to the map seed when the journey has no run seed.
  std::string seed = runSeed(state_);
  if (seed.empty()) seed = std::to_string(state_.seed);
  return "穹砾3.0-" + seed + ".png";
}

// --- the content cache -----------------------------------------------------

void App::write(std::string_view id, const std::string& html) {
  // The page is touched just when the text differs from what was last written. An element changed
  // by another path would leave the cache out of date and could miss its next update.
  auto it = ui_.hudCache.find(id);
  if (it != ui_.hudCache.end() && it->second == html) return;
  ui_.hudCache[std::string(id)] = html;
  dom_.setHtml(id, html);
}

void App::writeAttr(std::string_view id, std::string_view name, const std::string& value) {
  // Attributes, hidden flags and classes share one map with the plain contents; "@", "#hidden" and
  // "." keep their keys apart for the same id.
  std::string key = std::string(id) + "@" + std::string(name);
  auto it = ui_.hudCache.find(key);
  if (it != ui_.hudCache.end() && it->second == value) return;
  ui_.hudCache[key] = value;
  dom_.setAttribute(id, name, value);
}

void App::writeHidden(std::string_view id, bool hidden) {
  std::string key = std::string(id) + "#hidden";
  std::string value = hidden ? "1" : "0";
  auto it = ui_.hudCache.find(key);
  if (it != ui_.hudCache.end() && it->second == value) return;
  ui_.hudCache[key] = value;
  dom_.setHidden(id, hidden);
}

void App::writeClass(std::string_view id, std::string_view cls, bool on) {
  // The class name is part of the key, so two classes of one element are remembered separately.
  std::string key = std::string(id) + "." + std::string(cls);
  std::string value = on ? "1" : "0";
  auto it = ui_.hudCache.find(key);
  if (it != ui_.hudCache.end() && it->second == value) return;
  ui_.hudCache[key] = value;
  dom_.setClass(id, cls, on);
}

}  // namespace qiongli
