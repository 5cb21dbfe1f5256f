// The game inside the page: start-up, one frame step per display refresh,
// saving, page events and the journey start and ending flows. Everything runs
// on the page's single thread; input handlers, panel actions and frames never
// overlap.
#pragma once

#include "core/registry.h"
#include "core/state.h"
#include "persist/slots.h"
#include "ui/platform.h"
#include "ui/renderer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qiongli {

// The next draw slot on the fixed grid of 1000 / fps ms, or nothing when this
// refresh comes too early. A late frame does not shift the later ones.
std::optional<double> nextDrawSlot(double now, double lastSlot, int fps);

struct FrameSummary {
  int frames = 0;
  double fps = 0, cpuP95 = 0;
  int slowFrames = 0;
};

// The last 180 drawn frames: the gap since the previous one and the time spent drawing.
class FrameStats {
 public:
  static constexpr std::size_t kSamples = 180;
  void add(double time, double cpu);
  // The next drawn frame starts a new run: a pause never counts as a gap.
  void pause() { previous_.reset(); }
  void reset() {
    samples_.clear();
    previous_.reset();
  }
  std::optional<FrameSummary> summary() const;
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    double gap, cpu;
  };
  std::deque<Sample> samples_;
  std::optional<double> previous_;
};

// The device settings the frame loop and the renderer use (the settings
// record of the input layer fills them).
struct DeviceSettings {
  int fps = 60;
  std::string quality = "auto";
  bool particles = true;
  bool reducedMotion = false;
};

// The interface's transient record; never saved.
struct UiState {
  std::string openPanel;  // empty: the world is live
  std::optional<std::string> selectedId;
  bool hasSave = false;
  bool autosaveEnabled = false;
  std::string startupNotice;
  bool endingShown = false;
  std::int64_t lastMessageId = -1;
  std::set<std::string> heldKeys;  // physical key codes
  Point stickVector;
  double toastDeadline = 0;
  double lastHud = 0, lastAutosave = 0, lastFrameTime = 0, lastRenderTime = 0, lastDrawSlot = 0;
  bool firstFrame = true;
  bool simpleLightingNoticeShown = false;
  struct Form {
    std::string mode = "explore", campaign = "odyssey", seed;
    bool settingsOpen = false;
  } form;
  bool surfaceRestored = false;  // the render-recovery panel offers to continue
};

// Seams for Parts not built yet; an empty slot is skipped.
struct AppHooks {
  // Village visits: whether one runs, and its walking step.
  std::function<bool(const GameState&)> inVillage;
  std::function<std::optional<ActionResult>(GameState&, double dt, double x, double y)> villageStep;
  // The sound engine.
  std::function<void(const GameState&, bool enabled)> sound;
  // The prologue step (settlements.intro); the prologue opens below 3.
  std::function<int(const GameState&)> introStep;
  // The rest of the HUD and its content cache.
  std::function<void(const GameState&)> refreshHud;
  std::function<void()> clearHudCache;
  // Panels beyond the frame loop's own: id -> {title, eyebrow, body HTML}.
  struct Panel {
    std::string title, eyebrow, body;
  };
  std::map<std::string, std::function<Panel(const GameState&)>, std::less<>> panels;
};
AppHooks& appHooks();

class App {
 public:
  App(Dom& dom, Surface& surface, KeyValueStore& store);

  // Start-up: keys, the journey, the renderer, the welcome panel.
  void start();
  // One frame at the display clock `now` (milliseconds).
  void frameStep(double now);

  // Page events.
  void blur();
  void visibilityChanged();
  void pageClosing();
  void viewportChanged();
  void surfaceLost();
  void surfaceRestored(bool ok);
  void spriteLoaded(int sprite);
  // Keys by physical code; true when the game used the key.
  bool keyDown(std::string_view code);
  void keyUp(std::string_view code);
  // A button with data-do, and a form field's new value.
  void action(std::string_view id);
  void input(std::string_view field, std::string_view value);
  void pointerMove(double sx, double sy);
  void pointerLeave();

  bool saveNow();
  bool startNewJourney();
  void openPanel(std::string_view id);
  void closePanel();
  void renderPanel();
  void showToast(std::string_view text);
  void refreshHud();
  ActionResult applyResult(ActionResult result);

  // The save keys of this slot ("qiongli.survival.v9" plus the suffix, ...).
  const SaveKeys& saveKeys() const { return keys_; }
  // The drawing diagnostics as JSON.
  std::string diagnostics() const;

  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  UiState& ui() { return ui_; }
  const UiState& ui() const { return ui_; }
  DeviceSettings& settings() { return settings_; }
  WorldRenderer& renderer() { return *renderer_; }
  FrameStats& stats() { return stats_; }

 private:
  void clearHeld();
  Controls heldControls() const;
  bool held(std::string_view code) const { return ui_.heldKeys.count(std::string(code)) != 0; }
  std::string randomSeed();
  void resetForm();
  // The "start" action of the welcome panel.
  void startAction();

  Dom& dom_;
  Surface& surface_;
  KeyValueStore& store_;
  GameState state_;
  UiState ui_;
  DeviceSettings settings_;
  FrameStats stats_;
  std::unique_ptr<WorldRenderer> renderer_;
  SaveKeys keys_;
  bool toastShown_ = false;
};

// Escapes the markup characters of a text for HTML.
std::string escapeHtml(std::string_view text);
// The body of a panel the frame loop owns, inside the panel frame.
std::string panelHtml(const App& app, std::string_view id);

}  // namespace qiongli
