// Controllers: what a pad's frame means in the world, in panels and while
// placing (dead zones and the swapped face buttons included), which pad
// drives, the prompts that follow the device, and the controller's record.

#include "core/creatures.h"
#include "core/world.h"
#include "game/install.h"
#include "ui/app.h"
#include "ui/gamepad.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qiongli {
namespace {

// Checks a controller at two levels. readPad is called on its own with a snapshot, the one before
// it, the settings and the place, and its answer is compared row by row; then PadPlay feeds
// snapshots to a whole App and reads the outcome from the in-memory page, the game state and the
// store. Both levels build their snapshots with pad. A press is the difference between two
// snapshots, so a test must send a released frame before the same button can press again.
PadSnapshot pad(std::initializer_list<int> held, std::array<double, 4> axes = {}) {
  PadSnapshot s;
  for (int b : held) s.buttons[b] = 1;
  s.axes = axes;
  return s;
}

TEST(Gamepad, FramesBecomeMovesHoldsAndPresses) {
  const PadSettings normal;
  PadSettings swapped;
  swapped.swapAB = true;
  PadSettings small;
  // deadZone is a choice of size, not a distance: with 0 a push of 0.15 becomes (0.15 - 0.12) /
  // 0.88, about 0.034, while the default treats a push of 0.15 by 0.1 as rest.
  small.deadZone = 0;
  PadSettings inverted;
  inverted.invertCamera = true;
  using P = PadPlace;
  using Words = std::vector<std::string>;
  // Fields a row leaves out mean that nothing of that kind is expected, so each row also checks
  // that no other output appears. Past the default dead zone a push is rescaled to start from
  // zero: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and a full push still gives 1.
  struct Case {
    const char* what;
    PadPlace place;
    PadSettings settings;
    // Most rows leave before empty, so whatever now holds counts as newly pressed. The rows about
    // a button or a lean kept from the last frame fill it, and they expect no press.
    PadSnapshot before, now;
    Words presses;
    Point move;
    bool sprint = false, interact = false, attack = false;
    Point camera;
    double scroll = 0;
  } cases[] = {
      {"a stick inside the dead zone", P::world, normal, {}, pad({}, {0.15, 0.1}), {}},
      {"the small dead zone lets the same push through", P::world, small, {}, pad({}, {0.15, 0}), {}, {(0.15 - 0.12) / 0.88, 0}},
      {"half a push walks at the rescaled pace", P::world, normal, {}, pad({}, {0.6, 0}), {}, {0.5, 0}},
      {"a full push sprints", P::world, normal, {}, pad({}, {0, -1}), {}, {0, -1}, true},
      {"the left trigger sprints", P::world, normal, {}, pad({kPadLT}), {}, {}, true},
      {"A gathers, once, and holds", P::world, normal, {}, pad({kPadA}), {"interact"}, {}, false, true},
      {"A kept down only holds", P::world, normal, pad({kPadA}), pad({kPadA}), {}, {}, false, true},
      {"X attacks and holds", P::world, normal, {}, pad({kPadX}), {"attack"}, {}, false, false, true},
      {"B dodges", P::world, normal, {}, pad({kPadB}), {"dodge"}},
      {"swapped: B gathers", P::world, swapped, {}, pad({kPadB}), {"interact"}, {}, false, true},
      {"swapped: A dodges", P::world, swapped, {}, pad({kPadA}), {"dodge"}},
      {"Y, LB, RB, Back, Start", P::world, normal, {}, pad({kPadY, kPadLB, kPadRB, kPadBack, kPadStart}),
       {"bag", "toolbar-prev", "toolbar-next", "map", "pause"}},
      {"the d-pad works the hotbar", P::world, normal, {}, pad({kPadUp, kPadLeft, kPadRight}),
       {"hotbar-use", "hotbar-prev", "hotbar-next"}},
      {"the right stick looks ahead", P::world, normal, {}, pad({}, {0, 0, 0, 0.6}), {}, {}, false, false, false, {0, 0.5}},
      {"inverted, it looks the other way", P::world, inverted, {}, pad({}, {0, 0, 0, 0.6}), {}, {}, false, false, false, {0, -0.5}},
      {"panel: the d-pad moves the focus", P::panel, normal, {}, pad({kPadDown}), {"focus-next"}},
      {"panel: up goes back", P::panel, normal, {}, pad({kPadUp}), {"focus-prev"}},
      {"panel: the stick leaning right moves on", P::panel, normal, {}, pad({}, {0.7, 0.2}), {"focus-next"}},
      {"panel: a lean kept moves nothing more", P::panel, normal, pad({}, {0.7, 0}), pad({}, {0.8, 0.1}), {}},
      {"panel: A presses, B goes back", P::panel, normal, {}, pad({kPadA, kPadB}), {"press", "back"}},
      {"panel swapped: A goes back", P::panel, swapped, {}, pad({kPadA}), {"back"}},
      {"panel: Start goes back as Escape", P::panel, normal, {}, pad({kPadStart}), {"back"}},
      {"panel: shoulders switch tabs", P::panel, normal, {}, pad({kPadLB, kPadRB}), {"tab-prev", "tab-next"}},
      {"panel: the right stick scrolls, nothing walks", P::panel, normal, {}, pad({}, {0.9, 0, 0, 1}), {"focus-next"}, {}, false,
       false, false, {}, 1},
      {"placing: the stick moves the preview", P::placing, normal, {}, pad({}, {-0.6, 0}), {}, {-0.5, 0}},
      {"placing: A places, B leaves, Y snaps", P::placing, normal, {}, pad({kPadA, kPadB, kPadY}), {"place", "leave", "toggle-snap"}},
      {"placing: X does nothing", P::placing, normal, {}, pad({kPadX}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PadIntent in = readPad(c.now, c.before, c.settings, c.place);
    EXPECT_EQ(in.presses, c.presses);
    EXPECT_NEAR(in.move.x, c.move.x, 1e-9);
    EXPECT_NEAR(in.move.y, c.move.y, 1e-9);
    EXPECT_EQ(in.sprint, c.sprint);
    EXPECT_EQ(in.interact, c.interact);
    EXPECT_EQ(in.attack, c.attack);
    EXPECT_NEAR(in.camera.x, c.camera.x, 1e-9);
    EXPECT_NEAR(in.camera.y, c.camera.y, 1e-9);
    EXPECT_NEAR(in.scroll, c.scroll, 1e-9);
  }
}

TEST(Gamepad, TheRecordReadsWithDefaults) {
  // The record that both of the last two rows must give: a missing key keeps its default and an
  // unknown one is ignored. Malformed text, an array, an out-of-range number and values of the
  // wrong type yield the defaults instead.
  PadSettings changed;
  changed.deadZone = 2;
  changed.swapAB = true;
  changed.vibration = false;
  const struct {
    const char* text;
    PadSettings expected;
  } cases[] = {
      {"", PadSettings{}},
      {"not json", PadSettings{}},
      {"[1,2]", PadSettings{}},
      {R"({"deadZone":7,"swapAB":"yes","vibration":0})", PadSettings{}},
      {R"({"deadZone":2,"swapAB":true,"vibration":false})", changed},
      {R"({"deadZone":2,"swapAB":true,"invertCamera":false,"vibration":false,"extra":1})", changed},
  };
  for (const auto& c : cases) EXPECT_EQ(parsePadSettings(c.text), c.expected) << c.text;
  EXPECT_EQ(parsePadSettings(padSettingsJson(changed)), changed);

  // A refused setting returns false and leaves the settings as they were: 3 is beyond the dead
  // zone choices, "1" is not accepted as a boolean, and speed names no setting.
  PadSettings s;
  EXPECT_FALSE(applyPadSetting(s, "dead-zone", "3"));
  EXPECT_FALSE(applyPadSetting(s, "swap", "1"));
  EXPECT_FALSE(applyPadSetting(s, "speed", "true"));
  EXPECT_EQ(s, PadSettings{});
}

class PadPlay : public ::testing::Test {
 protected:
  // The start action closes the card shown on launch. If that fails, the fatal assertion keeps the
  // test body from running with a panel open, where the buttons mean something else.
  void SetUp() override {
    installGame();
    app = std::make_unique<App>(dom, surface, store);
    app->start();
    app->action("start");
    ASSERT_TRUE(dom.panel.empty());
  }
  // One frame: the pads' snapshots, then the step.
  void frame(std::initializer_list<std::pair<int, PadSnapshot>> pads = {}) {
    dom.clock += 16;
    for (const auto& [index, snapshot] : pads) app->padFrame(index, snapshot);
    app->frameStep(dom.clock);
  }
  // A button pressed and let go over two frames.
  void tap(int button, int index = 0) {
    // The released frame is what makes taps repeatable: a button still held in the next snapshot
    // is no new press, so two taps of RB in a row would count as one.
    frame({{index, pad({button})}});
    frame({{index, pad({})}});
  }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  std::unique_ptr<App> app;
};

TEST_F(PadPlay, TheFirstPadUsedDrivesAndTheOthersAreIgnored) {
  frame({{1, pad({})}, {0, pad({})}});
  EXPECT_FALSE(app->ui().pad.driver) << "a pad at rest claims nothing";
  tap(kPadY, 1);
  EXPECT_EQ(app->ui().pad.driver, 1);
  EXPECT_EQ(dom.panel, "bag") << "the press that claimed the pad counts";
  tap(kPadB, 1);
  EXPECT_TRUE(dom.panel.empty()) << "B closes as Escape does";
  tap(kPadY, 0);
  EXPECT_TRUE(dom.panel.empty()) << "the second pad is ignored";
}

TEST_F(PadPlay, TheStickWalksAsTheTouchStickDoes) {
  const double x = app->state().player.x;
  // A push of 0.6 leaves 0.5 after the dead zone, the same deflection the touch stick gets below,
  // so both walks should cover the same ground in thirty frames.
  for (int k = 0; k < 30; ++k) frame({{0, pad({}, {0.6, 0})}});
  const double byPad = app->state().player.x - x;
  // Lets the pad's stick go first, or its push could still be driving the player during the touch
  // walk.
  frame({{0, pad({})}});
  app->stickDown(7, 0.5 * 0.32 * 100, 0, 100);  // half way to the ring
  // Despite its name this holds the x coordinate at the start of the second walk.
  const double y = app->state().player.x;
  for (int k = 0; k < 30; ++k) frame();
  app->stickUp(7);
  EXPECT_GT(byPad, 20);
  EXPECT_NEAR(app->state().player.x - y, byPad, 1.5);
}

TEST_F(PadPlay, PanelsTabsAndPause) {
  // The same button is read by what is open: in the world RB opens the craft panel on its tools
  // tab, and once that is open the next RB goes to the tabs. Start likewise opens the pause menu
  // and then closes it.
  tap(kPadRB);
  ASSERT_EQ(dom.panel, "craft");
  EXPECT_EQ(app->ui().craftTab, "tools");
  tap(kPadRB);
  EXPECT_EQ(app->ui().craftTab, "weapons") << "RB in the craft panel turns its tab";
  tap(kPadDown);
  EXPECT_EQ(dom.focusMoves.back(), 1);
  tap(kPadA);
  EXPECT_EQ(dom.presses, 1);
  tap(kPadB);
  EXPECT_TRUE(dom.panel.empty());
  tap(kPadStart);
  EXPECT_EQ(dom.panel, "pause");
  tap(kPadStart);
  EXPECT_TRUE(dom.panel.empty()) << "Start in the pause menu goes back to the world";
  tap(kPadBack);
  EXPECT_EQ(dom.panel, "map");
}

TEST_F(PadPlay, PromptsFollowTheDeviceUsedLast) {
  // A twig beside the player gives the prompt something to name.
  GameState& s = app->state();
  s.nodes.push_back({.id = "tw", .type = "twig", .x = s.player.x + 20, .y = s.player.y, .hp = 1});
  frame();
  EXPECT_NE(dom.html("prompt").find("<kbd>E</kbd>"), std::string::npos);
  // One frame of stick is enough to make the pad the device last used, and brief enough that the
  // twig stays in reach.
  frame({{0, pad({}, {0.1, 0.9})}});
  frame({{0, pad({})}});
  EXPECT_NE(dom.html("prompt").find("Ⓐ</kbd> 采集 · 枯枝"), std::string::npos) << dom.html("prompt");
  EXPECT_NE(dom.html("controls-hint").find("Ⓧ 攻击"), std::string::npos);
  EXPECT_TRUE(dom.hasClass("body", "pad"));
  EXPECT_NE(dom.html("hotbar").find(" chosen\""), std::string::npos);

  app->changePadSetting("swap", "true");
  EXPECT_NE(dom.html("prompt").find("Ⓑ</kbd> 采集"), std::string::npos) << "the glyph follows the swap";
  EXPECT_EQ(parsePadSettings(*store.get(std::string(kPadSettingsKey))).swapAB, true);

  app->keyDown("KeyW");
  app->keyUp("KeyW");
  EXPECT_NE(dom.html("prompt").find("<kbd>E</kbd>"), std::string::npos) << "a key brings the keys back";
  EXPECT_FALSE(dom.hasClass("body", "pad"));
}

// A creature's blow landing this frame: the driving pad rumbles, harder for a
// heavy one, and not at all with the rumble switched off.
TEST_F(PadPlay, AHitTakenRumblesTheDrivingPad) {
  // Using the stick makes pad 2 the driver, so the index in the pulse cannot be mistaken for a
  // default of 0.
  frame({{2, pad({}, {0.9, 0})}});
  frame({{2, pad({})}});
  const struct {
    double damage;
    bool vibration;
    std::optional<std::pair<double, double>> pulse;  // milliseconds, strength
  } cases[] = {{5, true, std::pair{110.0, 0.5}}, {14, true, std::pair{220.0, 1.0}}, {14, false, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    app->changePadSetting("vibration", c.vibration ? "true" : "false");
    GameState& s = app->state();
    s.player.hp = 100;
    ExpeditionState& e = *expedition(s);
    // With the others gone, no second creature can add a pulse to the exact count below.
    e.creatures.clear();
    Creature boar{.id = "m1", .kind = "boar", .x = s.player.x + 30, .y = s.player.y, .homeX = s.player.x + 30,
                  .homeY = s.player.y, .hp = 60, .cooldown = 1};
    // The warning is about to run out: 0.001 is left and the next frame covers 16 ms, so the blow
    // lands in that frame. Its circle of radius 80 is centred on the player, so it cannot miss by
    // distance.
    boar.warning = CreatureWarning{.kind = "slam", .damage = c.damage, .ox = boar.x, .oy = boar.y, .x = s.player.x,
                                   .y = s.player.y, .radius = 80, .left = 0.001, .total = 1};
    e.creatures.push_back(boar);
    dom.pulses.clear();
    frame();
    ASSERT_LT(s.player.hp, 100) << "the blow landed";
    // The hit has been confirmed by now, so an empty list means the setting silenced the rumble
    // and not that nothing struck.
    if (!c.pulse) {
      EXPECT_TRUE(dom.pulses.empty());
      continue;
    }
    ASSERT_EQ(dom.pulses.size(), 1u);
    EXPECT_EQ(dom.pulses[0].index, 2);
    EXPECT_EQ(dom.pulses[0].milliseconds, c.pulse->first);
    EXPECT_EQ(dom.pulses[0].strength, c.pulse->second);
  }
}

TEST_F(PadPlay, ADisconnectInPlayPauses) {
  // Claims pad 0 as the driver, which makes the disconnect below the loss of the pad in use.
  tap(kPadA);
  app->padConnected(0, "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
  EXPECT_EQ(dom.toasts.back(), "已连接手柄：Xbox 360 Controller");
  app->padDisconnected(0);
  EXPECT_EQ(dom.toasts.back(), "手柄已断开");
  EXPECT_EQ(dom.panel, "pause");
  EXPECT_FALSE(app->ui().pad.driver) << "the next pad used drives";
}

}  // namespace
}  // namespace qiongli
