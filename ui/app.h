// The game inside the page: start-up, one frame step per display refresh,
// saving, page events and the journey start and ending flows; the HUD and the
// panel frame (ui/hud.cpp, ui/panels.cpp); keyboard, pointer, touch,
// placement and photo mode and every button's action (ui/input.cpp).
// Everything runs on the page's single thread; input handlers, panel actions
// and frames never overlap.
#pragma once

#include "core/actions.h"
#include "core/drill.h"
#include "core/registry.h"
#include "core/state.h"
#include "core/text.h"
#include "core/view.h"
#include "persist/slots.h"
#include "ui/platform.h"
#include "ui/renderer.h"
#include "ui/gamepad.h"
#include "ui/settings.h"
#include "ui/sound.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qiongli {

// What the player reads when a device preference cannot be stored.
inline constexpr std::string_view kPreferenceRefused = "设备设置暂时无法保存。";

// The next draw slot on the fixed grid of 1000 / fps ms, or nothing when this
// refresh comes too early. A late frame does not shift the later ones.
std::optional<double> nextDrawSlot(double now, double lastSlot, int fps);

struct FrameSummary {
  int frames = 0;
  double fps = 0, cpuP95 = 0;
  int slowFrames = 0;
};

// Where a drawn frame's time went: building the command list here, and
// handing it to the page (the page's replay of it on the canvas).
struct FrameSplit {
  double buildMean = 0, buildP95 = 0, presentMean = 0, presentP95 = 0;
};

// The last 180 drawn frames: the gap since the previous one and the time spent drawing.
class FrameStats {
 public:
  static constexpr std::size_t kSamples = 180;
  void add(double time, double cpu, double present = 0);
  // The next drawn frame starts a new run: a pause never counts as a gap.
  void pause() { previous_.reset(); }
  void reset() {
    samples_.clear();
    previous_.reset();
  }
  std::optional<FrameSummary> summary() const;
  std::optional<FrameSplit> split() const;
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    double gap, cpu, present;
  };
  std::deque<Sample> samples_;
  std::optional<double> previous_;
};

// A touch followed on the world surface (tap or long press).
struct TrackedTouch {
  int pointer = 0;
  double x = 0, y = 0;  // start, surface pixels
  double startedAt = 0;
  bool timer = false;   // a long press may still fire
  bool held = false, moved = false;
};

// The interface's transient record; never saved.
struct UiState {
  std::string openPanel;  // empty: the world is live; "photo" in photo mode
  std::optional<std::string> selectedId;
  std::optional<std::string> trialId;
  std::optional<std::string> recoveryKey;  // the recovery point being previewed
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

  // Panel tabs.
  std::string craftTab = "tools";
  std::string odysseyTab = "overview";
  std::string coTab = "expedition";
  bool privacyFromWelcome = false;

  // HUD: element -> last content written (see App::write).
  std::map<std::string, std::string, std::less<>> hudCache;
  bool compact = false;
  std::optional<bool> lastCompact;  // the layout the toggles last followed
  std::optional<std::string> questChoice;    // "open" / "closed" when the player chose
  std::optional<std::string> toolbarChoice;  // "expanded" / "collapsed"
  bool questOpen = true, toolbarExpanded = true;

  // Placement: a building id or "seed"; the touch-style preview point.
  std::optional<std::string> placing;
  std::optional<Point> preview;
  bool repeat = false;

  // Touch: the tap/hold tracker, the stick and the held attack button.
  std::optional<TrackedTouch> touch;
  std::optional<double> lastLongPress;
  std::optional<int> stickPointer;
  bool attackButtonHeld = false;
  std::string cursor = "default";

  // The controller: which pad drives (the first one used), its last frame,
  // what it holds, and whether the prompts show its glyphs (the last input
  // came from it).
  struct Pad {
    std::optional<int> driver;
    PadSnapshot before;
    Point move, camera;
    bool interact = false, attack = false, sprint = false;
    bool prompts = false;
    int hotbarSlot = 1;
    double lastFrame = 0;
  } pad;
};

// Modifier state of a key press.
struct KeyMods {
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool repeat = false;
  bool typing = false;  // the focus is in a text field
};

// A clicked button's data attributes, name (without "data-") to value.
using ButtonData = std::map<std::string, std::string, std::less<>>;

class App {
 public:
  // `audio` may be null: a page without sound plays nothing.
  App(Dom& dom, Surface& surface, KeyValueStore& store, Audio* audio = nullptr);

  // Start-up: keys, the journey, the renderer, the welcome panel.
  void start();
  // One frame at the display clock `now` (milliseconds).
  void frameStep(double now);
  // Work for the time between frames (a terrain tile near the view); the
  // page calls idleStep while idleWanted says there is some.
  bool idleWanted() const;
  void idleStep();

  // Page events.
  void blur();
  void visibilityChanged();
  void pageClosing();
  void viewportChanged();
  void surfaceLost();
  void surfaceRestored(bool ok);
  void spriteLoaded(int sprite);

  // Keyboard by physical code; true when the page's default must not run.
  bool keyDown(std::string_view code, KeyMods mods = {});
  void keyUp(std::string_view code);
  // A click on an enabled button with its data attributes.
  void click(const ButtonData& data);
  // The action-id vocabulary (data-do).
  void dispatchAction(std::string_view id);
  void action(std::string_view id) { dispatchAction(id); }
  // A form field's new value ("seed", "settings-open", ...).
  void input(std::string_view field, std::string_view value);

  // The world surface (surface pixels).
  void pointerMove(double sx, double sy);
  void pointerLeave();
  // button 0 primary, 2 secondary; touch marks a finger.
  void pointerDown(int pointer, double sx, double sy, int button, bool touch);
  void pointerUp(int pointer, double sx, double sy);
  void pointerCancel(int pointer);
  void contextMenu();
  // The touch stick: offset from its centre and its width, in pixels.
  void stickDown(int pointer, double dx, double dy, double width);
  void stickMove(int pointer, double dx, double dy, double width);
  void stickUp(int pointer);
  // The touch attack button held down or lifted.
  void attackButton(bool down);
  // Controllers: a frame's snapshot of each connected pad, by its index, and
  // its arrival and departure.
  void padFrame(int index, const PadSnapshot& snapshot);
  void padConnected(int index, std::string_view name);
  void padDisconnected(int index);
  const PadSettings& padSettings() const { return padSettings_; }
  void changePadSetting(std::string_view name, std::string_view value);
  bool padPrompts() const { return ui_.pad.prompts; }

  bool saveNow();
  bool startNewJourney();

  // Save files and recovery points.
  void setFileBridge(FileBridge* bridge) { files_ = bridge; }
  void exportSave();
  void importSave();
  void hostAnswered(int request, HostAnswer answer, std::string_view text);
  void fileChosen(int request, bool tooLarge, std::string_view text);
  void previewRecovery(std::string_view key);
  void confirmRecovery();
  KeyValueStore& store() const { return store_; }
  void openPanel(std::string_view id, std::optional<std::string> target = {});
  void closePanel();
  void renderPanel();
  void showToast(std::string_view text);
  void refreshHud();
  void refreshWeatherLine();
  void layoutGrowthStrip();
  // Quest-card and camp-toolbar toggles (stored choices).
  void toggleQuest();
  void toggleToolbar();
  ActionResult applyResult(ActionResult result);

  // Placement and photo mode.
  void enterPlacement(std::string_view type);
  ActionResult enterPlanting();
  void leavePlacement();
  void placeAt(Point world, bool touch = false);
  bool placing() const { return ui_.placing.has_value(); }
  void enterPhoto();
  void leavePhoto();

  // Device settings.
  void changeSetting(std::string_view name, std::string_view value);
  const DeviceSettings& settings() const { return settings_; }
  DeviceSettings& settings() { return settings_; }

  // The save keys of this slot ("qiongli.survival.v9" plus the suffix, ...).
  const SaveKeys& saveKeys() const { return keys_; }
  // The drawing diagnostics as JSON.
  std::string diagnostics() const;
  // For the frame benchmark: the current map's nodes and buildings copied
  // over the island until it holds `scale` times as many; with `outOfSight`,
  // only over its east, beyond what a walk round the player sees. No save can
  // hold such a map, so saving stops for the rest of the page's life.
  void crowdForBenchmark(int scale, bool outOfSight = false);
  // The photo file's name for the current journey.
  std::string photoName() const;
  // Whether the layout is the compact one now.
  bool compactLayout() const;

  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  UiState& ui() { return ui_; }
  const UiState& ui() const { return ui_; }
  WorldRenderer& renderer() { return *renderer_; }
  const WorldRenderer& renderer() const { return *renderer_; }
  FrameStats& stats() { return stats_; }
  const FrameStats& stats() const { return stats_; }
  Dom& dom() { return dom_; }
  SoundEngine& sound() { return sound_; }
  // The combat drill while its panel is open.
  const CombatDrill* drill() const { return drill_ ? &*drill_ : nullptr; }

 private:
  void clearHeld();
  Controls heldControls() const;
  bool held(std::string_view code) const { return ui_.heldKeys.count(std::string(code)) != 0; }
  std::string randomSeed();
  void resetForm();
  void startAction();
  void confirmNew();
  void applySettings(bool resetStats);
  void loadPreferences();
  // Stores a device preference; a refusal tells the player and returns false.
  bool keepPreference(std::string_view key, std::string_view value);
  void followLayout();
  // The weather line; the survival hint is labelled too unless refreshHud
  // relabels it right after.
  void weatherLine(bool labelHint);
  void buildControls();
  // Button routes.
  bool villageRefuses(std::string_view id);
  void togglePanel(std::string_view id);
  void walkToObject(std::string_view id);
  void runRow(const ActionRow& row, const ButtonData& data);
  void useHotbar(int slot);
  void placeNear();
  void tapAt(double sx, double sy, bool touch);
  void longPressAt(double sx, double sy);
  void checkLongPress(double now);
  void setCursor(std::string_view cursor);
  void centreCamera();
  void wakeSound();
  void afterAction(const ActionResult& r, bool save = true);
  Point dodgeDirection() const;
  void padPress(std::string_view word);
  void escape();
  void stepPanelTab(bool backward);
  // The last input came from the keyboard or a pointer, not the pad.
  void keysInUse();

  // The HUD's writes, through the content cache: unchanged content is never
  // written again.
  void write(std::string_view id, const std::string& html);
  void writeAttr(std::string_view id, std::string_view name, const std::string& value);
  void writeHidden(std::string_view id, bool hidden);
  void writeClass(std::string_view id, std::string_view cls, bool on);

  // A journey read from a file or a recovery point becomes the current one.
  void adoptJourney(GameState journey);
  void finishImport(std::string_view text, bool fromHost);

  Dom& dom_;
  Surface& surface_;
  KeyValueStore& store_;
  FileBridge* files_ = nullptr;
  int fileRequest_ = 0;
  std::map<int, std::string> pendingFiles_;  // request -> "export" or "import"
  SaveMemo saveMemo_;
  GameState state_;
  UiState ui_;
  DeviceSettings settings_;
  PadSettings padSettings_;
  SoundEngine sound_;
  FrameStats stats_;
  std::unique_ptr<WorldRenderer> renderer_;
  SaveKeys keys_;
  bool toastShown_ = false;
  std::optional<CombatDrill> drill_;  // a throw-away journey; never saved
  void trainingClick(std::string_view action);
  void stepDrill(double dt);
};

// The restore panel and its confirmation (their texts read the store).
std::string restorePanel(const App& app);
std::string recoveryPreviewPanel(const App& app);

// The panel frame around a body: eyebrow, title, optional subtitle, close
// button, body and footer.
std::string panelFrame(std::string_view title, std::string_view eyebrow, const std::string& body,
                       std::string_view subtitle = {},
                       std::string_view footer = "查看面板时，荒野时间暂停。");
// The whole overlay content of a panel: a camp panel or a module's inside the
// frame, or one of the interface's own (ui/panel_host.cpp).
std::string panelHtml(const App& app, std::string_view id);
// The interface's own panels (welcome, pause, endings, ...), or nothing.
std::optional<std::string> interfacePanel(const App& app, std::string_view id);
// Title and eyebrow of a panel whose body another feature fills.
struct PanelTitle {
  std::string_view id, title, eyebrow;
};
const PanelTitle* panelTitle(std::string_view id);

// The context prompt's verb for a node or building type.
std::string_view promptVerb(std::string_view type, bool building);
// The hotbar's item for a slot 1..8 after the substitutions.
std::string hotbarItem(const GameState& state, int slot);
// An item's picture: its sprite, or the glyph some icons are drawn as.
std::string itemPicture(std::string_view id);
// The clock's phase line ("白昼 · 12s").
std::string phaseLine(const GameState& state);

}  // namespace qiongli
