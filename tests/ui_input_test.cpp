// Input against the in-memory page: the key table, the tap/hold tracker, the
// touch stick, placement mode, photo mode, the device settings record and
// the routing of button attributes to the rules.

#include "core/crafting.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/world.h"
#include "ui/app.h"
#include "game/install.h"
#include "tests/scoped_module.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qiongli {
namespace {

// Sends keys, pointers, touch-stick moves, actions and clicked attributes into an App and checks
// what they do to the game state, the renderer, the in-memory page and the store. play leaves the
// App in the world with no panel open; frames then supplies the time that timed input needs, as
// the events alone do not advance the clock. Positions start as world points and become surface
// points through screen. What an input means depends on state held by the App: the open panel,
// placement, photo mode and the player's status. The DeviceSettings test needs no App and calls
// the parser directly.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { installGame(); }
  void play() {
    app = std::make_unique<App>(dom, surface, store);
    app->start();
    app->action("start");
    ASSERT_TRUE(dom.panel.empty());
  }
  // Advances the clock before each step, 16 ms unless told otherwise, so frames(40) spans 640 ms.
  void frames(int n, double step = 16) {
    for (int k = 0; k < n; ++k) {
      dom.clock += step;
      app->frameStep(dom.clock);
    }
  }
  // A world point as a surface point.
  Point screen(Point world) { return app->renderer().toScreen(world.x, world.y); }
  void give(std::string_view item, int n) { app->state().inventory[item] = n; }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  std::unique_ptr<App> app;
};

TEST_F(InputTest, ModifiersRepeatsAndUnboundKeysDoNothing) {
  play();
  // A false return means the key was not taken, so the browser keeps its own use of Ctrl+C.
  EXPECT_FALSE(app->keyDown("KeyC", {.ctrl = true}));
  EXPECT_FALSE(app->keyDown("KeyM", {.alt = true}));
  EXPECT_FALSE(app->keyDown("KeyB", {.meta = true}));
  EXPECT_TRUE(dom.panel.empty()) << "Ctrl+C, Alt+M and Cmd+B do nothing";
  EXPECT_FALSE(app->keyDown("Digit9"));
  EXPECT_FALSE(app->keyDown("Numpad1"));
  EXPECT_FALSE(app->keyDown("KeyG")) << "G outside placement does nothing";
  EXPECT_TRUE(app->renderer().snap);
  EXPECT_TRUE(app->ui().heldKeys.empty());
}

TEST_F(InputTest, HoldingEInteractsOnceAndStaysHeld) {
  play();
  GameState& s = app->state();  // the first twigs lie within reach of the spawn
  EXPECT_TRUE(app->keyDown("KeyE"));
  ASSERT_TRUE(s.action) << "one interact: gathering starts";
  // The running action is removed so that a second interact, if the repeat caused one, would show
  // up as a new action.
  s.action.reset();
  EXPECT_TRUE(app->keyDown("KeyE", {.repeat = true})) << "the default stays suppressed";
  EXPECT_FALSE(s.action) << "auto-repeat adds nothing";
  EXPECT_TRUE(app->ui().heldKeys.count("KeyE"));
  app->keyUp("KeyE");
  EXPECT_FALSE(app->ui().heldKeys.count("KeyE"));
  // With a panel open Space keeps its default (pressing the focused button).
  app->action("pause");
  EXPECT_FALSE(app->keyDown("Space"));
  EXPECT_FALSE(app->ui().heldKeys.count("Space"));
}

TEST_F(InputTest, PanelKeysToggleAndEscapeFollowsThePanel) {
  play();
  app->keyDown("KeyC");
  EXPECT_EQ(dom.panel, "craft");
  app->keyDown("KeyC");
  EXPECT_EQ(dom.panel, "craft") << "keys are ignored while a panel is open";
  EXPECT_TRUE(app->keyDown("Escape"));
  EXPECT_TRUE(dom.panel.empty());
  app->keyDown("Escape");
  EXPECT_EQ(dom.panel, "pause") << "Escape with nothing open opens the menu";
  app->keyDown("Escape");
  EXPECT_TRUE(dom.panel.empty());

  app->state().status = "dead";
  app->openPanel("dead");
  app->keyDown("Escape");
  EXPECT_EQ(dom.panel, "pause") << "Escape on the dead card opens the menu";
  app->state().status = "won";
  app->openPanel("won");
  app->keyDown("Escape");
  EXPECT_EQ(app->state().status, "playing") << "Escape on the won card plays on";
  EXPECT_TRUE(dom.panel.empty());

  app->action("pause");
  EXPECT_TRUE(app->keyDown("Tab", {.shift = true}));
  EXPECT_EQ(dom.focusMoves, std::vector<int>{-1}) << "focus cycles inside the overlay";
}

TEST_F(InputTest, VillageRefusesWildernessActions) {
  play();
  // Installed after play, so the start runs as usual and from here on every state counts as inside
  // the village.
  ScopedModule village({.name = "village", .answers = {.inVillage = [](const GameState&) { return true; }}});
  for (std::string_view id : {"craft", "map", "plant", "dodge", "fuel", "photo", "active-ability"}) {
    dom.toasts.clear();
    app->dispatchAction(id);
    EXPECT_EQ(dom.toasts, std::vector<std::string>{"先从右上角离开聚落，再操作荒野中的设施和装备。"}) << id;
    EXPECT_TRUE(dom.panel.empty()) << id;
  }
  app->dispatchAction("interact");
  EXPECT_EQ(dom.toasts.back(), "先走近一位屋内居民，或点上方房屋名称自动前往。");
  app->dispatchAction("handbook");
  EXPECT_EQ(dom.panel, "handbook") << "the handbook is not a wilderness action";
}

TEST_F(InputTest, ActionsOfFeaturesNotBuiltSayWhy) {
  play();
  app->dispatchAction("cross-rift");
  EXPECT_EQ(dom.toasts.back(), "虫洞穿越尚未开放。");
  app->click({{"robot", "recall"}, {"dock", "d1"}});
  EXPECT_EQ(dom.toasts.back(), "营地机械助手尚未开放。");
  // Once a module answers an action, its key reaches it with the page's data.
  static std::string seen;
  // The lambda captures nothing and can still write seen because seen is static; it reports the
  // direction it received as text.
  static constexpr ActionRow kLunge[] = {{.id = "lunge", .run = [](GameState&, const ActionArgs& a) {
                                            const Point d = a.point("direction");
                                            seen = std::to_string(d.x) + "," + std::to_string(d.y);
                                            return ActionResult{.ok = true};
                                          }, .key = "KeyU"}};
  ScopedModule lunging({.name = "lunging", .actions = kLunge});
  app->keyDown("KeyD");
  app->keyDown("ArrowUp");  // arrows do not steer
  app->keyDown("KeyU");
  // D alone gives (1, 0): had the arrow steered, y would differ from zero. std::to_string prints
  // six decimals.
  EXPECT_EQ(seen, "1.000000,0.000000");
}

TEST_F(InputTest, ATouchThatMovesNeitherTapsNorLongPresses) {
  play();
  GameState& s = app->state();
  Point p = screen({s.player.x + 200, s.player.y});
  app->pointerDown(7, p.x, p.y, 0, true);
  // Thirteen pixels are past the movement limit, so the touch stops being a tap, and it also loses
  // the long press that 640 ms would otherwise set off.
  app->pointerMove(p.x + 13, p.y);
  frames(40);  // past 500 ms
  app->pointerUp(7, p.x + 13, p.y);
  EXPECT_TRUE(s.path.empty()) << "moved 13 px: no tap";
  EXPECT_TRUE(dom.toasts.empty() || dom.toasts.back() != "长按资源、建筑或已采空的位置查看详情。");

  // Held 600 ms in place: a long press, and no walk follows the lift.
  app->pointerDown(8, p.x, p.y, 0, true);
  // 38 frames of 16 ms make 608 ms, beyond the 500 ms a long press takes. It uses up the touch, so
  // the lift that follows must not start a walk.
  frames(38);
  EXPECT_EQ(dom.toasts.back(), "长按资源、建筑或已采空的位置查看详情。");
  app->pointerUp(8, p.x, p.y);
  EXPECT_TRUE(s.path.empty());

  // A quick tap walks there; a second finger cancels the first.
  app->pointerDown(9, p.x, p.y, 0, true);
  app->pointerUp(9, p.x, p.y);
  EXPECT_FALSE(s.path.empty());
  // The tap before left a path; without clearing it, the last check could not tell whether the
  // cancelled touch had set one.
  s.path.clear();
  app->pointerDown(10, p.x, p.y, 0, true);
  app->pointerDown(11, p.x, p.y, 0, true);
  app->pointerUp(10, p.x, p.y);
  EXPECT_TRUE(s.path.empty());
}

TEST_F(InputTest, StickHasADeadZoneAndAUnitRim) {
  play();
  // The ring's radius is 0.32 of the width, so 17.92 is half of 35.84 and gives 0.5: the push is
  // not rescaled past the dead zone. Beyond the ring the length is held at 1 and the direction
  // kept, so (-60, 80), which is 100 long, gives (-0.6, 0.8).
  const double width = 112;  // ring radius 35.84
  struct Case {
    double dx, dy, x, y;
  } cases[] = {{4, 0, 0, 0}, {0, -7.9, 0, 0}, {17.92, 0, 0.5, 0}, {35.84, 0, 1, 0}, {0, 90, 0, 1}, {-60, 80, -0.6, 0.8}};
  for (const Case& c : cases) {
    app->stickDown(1, c.dx, c.dy, width);
    EXPECT_NEAR(app->ui().stickVector.x, c.x, 1e-9) << c.dx << "," << c.dy;
    EXPECT_NEAR(app->ui().stickVector.y, c.y, 1e-9) << c.dx << "," << c.dy;
    app->stickUp(1);
    EXPECT_EQ(app->ui().stickVector, (Point{0, 0}));
  }
  app->action("pause");
  app->stickDown(2, 60, 0, width);
  EXPECT_EQ(app->ui().stickVector, (Point{0, 0})) << "a panel is open";
}

TEST_F(InputTest, PlacementSnapsToTheGridUnlessTurnedOff) {
  play();
  GameState& s = app->state();
  give("wood", 50);
  give("stone", 50);
  give("grass", 50);
  // For a building the craft click builds nothing yet: it enters placement, and the materials
  // given above have to cover both campfires.
  app->click({{"craft", "campfire"}});
  ASSERT_TRUE(app->placing());
  EXPECT_EQ(app->renderer().building, std::optional<std::string>("campfire"));
  Point aim{s.player.x + 97, s.player.y + 61};
  Point at = screen(aim);
  // The last argument tells touch from mouse. This mouse press places at once, without the preview
  // and confirmation used for touch.
  app->pointerDown(1, at.x, at.y, 0, false);
  ASSERT_EQ(s.buildings.size(), 1u) << dom.toasts.back();
  // The expected spot comes from snapToGrid on the aimed world point, so the test also covers the
  // way from the surface back to the world.
  Point snapped = snapToGrid(aim);
  EXPECT_NEAR(s.buildings[0].x, snapped.x, 1e-6);
  EXPECT_NEAR(s.buildings[0].y, snapped.y, 1e-6);
  EXPECT_FALSE(app->placing()) << "placed once without repeat or Shift";

  app->click({{"craft", "campfire"}});
  EXPECT_TRUE(app->keyDown("KeyG")) << "G flips the grid while placing";
  EXPECT_FALSE(app->renderer().snap);
  Point free{s.player.x - 103, s.player.y - 87};
  at = screen(free);
  app->pointerDown(1, at.x, at.y, 0, false);
  ASSERT_EQ(s.buildings.size(), 2u) << dom.toasts.back();
  EXPECT_NEAR(s.buildings[1].x, free.x, 1e-3);
  EXPECT_NEAR(s.buildings[1].y, free.y, 1e-3);
}

// While placing, what lies under the pointer is not offered as if a click
// would use it: no hover ring, in either mode.
TEST_F(InputTest, PlacingOffersNothingUnderThePointer) {
  play();
  GameState& s = app->state();
  const MapNode& twig = *std::find_if(s.nodes.begin(), s.nodes.end(), [](const MapNode& n) { return n.type == "twig"; });
  const Point over = screen({twig.x, twig.y - 10});
  app->pointerMove(over.x, over.y);
  ASSERT_TRUE(app->renderer().hover.has_value()) << "outside placement the twig is offered";
  give("wood", 50);
  give("stone", 50);
  give("grass", 50);
  app->click({{"craft", "campfire"}});
  ASSERT_TRUE(app->placing());
  EXPECT_FALSE(app->renderer().hover.has_value()) << "entering placement drops it";
  // A fresh pointer move, since that is what sets the ring outside placement; dropping it once on
  // entry would not be enough.
  app->pointerMove(over.x + 1, over.y);
  EXPECT_FALSE(app->renderer().hover.has_value());
  app->leavePlacement();
  give("seed", 2);
  app->dispatchAction("plant");
  app->pointerMove(over.x, over.y);
  EXPECT_FALSE(app->renderer().hover.has_value()) << "nor while planting";
}

TEST_F(InputTest, RepeatKeepsPlacingWhileAffordableAndRightClickLeaves) {
  play();
  give("wood", 10);
  give("stone", 8);
  give("grass", 4);
  app->click({{"craft", "campfire"}});
  // Repeat keeps the mode on after a placement while materials last; 10 wood, 8 stone and 4 grass
  // are enough for more than one campfire.
  app->dispatchAction("toggle-repeat");
  app->dispatchAction("place-near");
  EXPECT_EQ(app->state().buildings.size(), 1u);
  EXPECT_TRUE(app->placing()) << "a second campfire is still affordable";
  EXPECT_TRUE(dom.html("build-controls").find("连续 开") != std::string::npos);
  app->pointerDown(1, 10, 10, 2, false);
  EXPECT_FALSE(app->placing()) << "right-click leaves placement";
}

TEST_F(InputTest, TouchPlacementPreviewsThenConfirms) {
  // Set before play, so the App starts on a touch device and placement takes two steps: a tap sets
  // the preview, and confirm-place builds.
  surface.device.coarsePointer = true;
  play();
  GameState& s = app->state();
  give("wood", 10);
  give("stone", 8);
  give("grass", 4);
  app->click({{"craft", "campfire"}});
  EXPECT_TRUE(dom.html("build-controls").find("点空地预览，再确认建造") != std::string::npos);
  Point at = screen({s.player.x + 110, s.player.y + 20});
  app->pointerDown(3, at.x, at.y, 0, true);
  app->pointerUp(3, at.x, at.y);
  EXPECT_TRUE(s.buildings.empty()) << "a touch tap previews";
  ASSERT_TRUE(app->ui().preview);
  app->dispatchAction("confirm-place");
  EXPECT_EQ(s.buildings.size(), 1u);
  EXPECT_FALSE(app->placing());
}

TEST_F(InputTest, PlantingTheLastSeedEndsTheMode) {
  play();
  give("seed", 0);
  app->keyDown("Digit7");
  EXPECT_EQ(dom.toasts.back(), "需要种子：采集浆果丛或砍伐青杉可获得。");
  EXPECT_FALSE(app->placing());
  give("seed", 2);
  app->keyDown("Digit7");
  ASSERT_TRUE(app->placing());
  EXPECT_TRUE(app->ui().repeat) << "planting turns repeat on";
  EXPECT_TRUE(app->renderer().planting);
  // Each planting spends one of the two seeds: after the first the mode stays on, after the second
  // nothing is left to plant and it ends by itself.
  app->dispatchAction("place-near");
  EXPECT_TRUE(app->placing()) << "one seed left";
  app->dispatchAction("place-near");
  EXPECT_FALSE(app->placing()) << "the last seed ends the mode";
  EXPECT_EQ(app->state().stats.planted, 2);
}

TEST_F(InputTest, ButtonAttributesReachTheCampRules) {
  play();
  GameState& s = app->state();
  give("twig", 2);
  give("flint", 2);
  int writes = store.writes;
  app->click({{"craft", "axe"}});
  EXPECT_EQ(s.inventory.get("axe"), 1);
  EXPECT_GT(store.writes, writes) << "crafting saves";

  app->click({{"open-category", "camp"}});
  EXPECT_EQ(dom.panel, "craft");
  EXPECT_EQ(app->ui().craftTab, "camp");
  app->click({{"category", "survival"}});
  EXPECT_EQ(app->ui().craftTab, "survival");

  // A station action uses the selected building; a chest takes and stores.
  s.buildings.push_back({.id = "c1", .type = "chest", .x = s.player.x + 40, .y = s.player.y, .inventory = ItemBag{}});
  // Selecting the chest matters for the clicks that follow: transfer and do carry no building id
  // and act on the selected one.
  app->click({{"manage", "c1"}});
  EXPECT_EQ(dom.panel, "station");
  EXPECT_EQ(app->ui().selectedId, std::optional<std::string>("c1"));
  give("wood", 7);
  // A count above what is carried is cut to it, so 9999 moves all 7 pieces of wood.
  app->click({{"transfer", "in"}, {"item", "wood"}, {"count", "9999"}});
  EXPECT_EQ(s.inventory.get("wood"), 0);
  EXPECT_EQ(s.buildings.back().inventory->get("wood"), 7);
  // Dismantling asks first, then refuses: the chest still holds the 7 wood, so confirming leaves
  // the building in place.
  app->click({{"do", "dismantle"}});
  EXPECT_EQ(dom.panel, "dismantle");
  app->click({{"do", "confirm-dismantle"}});
  EXPECT_EQ(s.buildings.size(), 1u) << "a chest must be emptied first: " << dom.toasts.back();

  // The first attribute in the table decides.
  app->click({{"use", "berry"}, {"do", "menu"}});
  EXPECT_EQ(dom.panel, "pause") << "data-do comes before data-use";
}

TEST_F(InputTest, PhotoModePausesWithoutSavingAndNamesItsFile) {
  play();
  // Taken before entering, so the same number serves twice: unchanged on the way in, exceeded on
  // the way out.
  int writes = store.writes;
  app->dispatchAction("photo");
  EXPECT_EQ(app->ui().openPanel, "photo");
  EXPECT_TRUE(app->renderer().photo);
  EXPECT_EQ(store.writes, writes) << "entering photo mode does not save";
  EXPECT_TRUE(dom.hasClass("body", "photo-mode"));
  app->click({{"photo-zoom", "0.1"}});
  app->click({{"photo-zoom", "0.1"}});
  EXPECT_DOUBLE_EQ(app->renderer().zoom, 1.2);
  // Two steps of 0.1 have reached 1.2; ten more would make 2.2, but the zoom stops at 1.6.
  for (int k = 0; k < 10; ++k) app->click({{"photo-zoom", "0.1"}});
  EXPECT_DOUBLE_EQ(app->renderer().zoom, 1.6);
  double x = app->renderer().camera.x;
  app->click({{"photo-pan", "-80,0"}});
  EXPECT_DOUBLE_EQ(app->renderer().camera.x, x - 80);
  app->dispatchAction("photo-save");
  ASSERT_FALSE(dom.downloads.empty());
  EXPECT_EQ(dom.downloads.back().first, "穹砾3.0-" + std::to_string(app->state().seed) + ".png");
  app->state().time += 1;
  app->keyDown("Escape");
  EXPECT_TRUE(app->ui().openPanel.empty());
  EXPECT_FALSE(app->renderer().photo);
  EXPECT_GT(store.writes, writes) << "leaving photo mode closes and saves";
}

TEST_F(InputTest, DiagnosticsExportIsIndentedJson) {
  play();
  frames(20);
  app->dispatchAction("performance-export");
  ASSERT_EQ(dom.downloads.size(), 1u);
  EXPECT_EQ(dom.downloads[0].first, "穹砾-本机绘制诊断.json");
  auto j = nlohmann::json::parse(dom.downloads[0].second);
  EXPECT_EQ(j["version"], "3.4.0");
  EXPECT_EQ(j["fpsLimit"], 60);
  EXPECT_TRUE(j["sample"].is_object());
  EXPECT_EQ(j["scene"]["realm"], "home");
  // Looks at the raw text because parsing drops the whitespace: a line break and two spaces are
  // what shows the indentation.
  EXPECT_NE(dom.downloads[0].second.find("\n  \"renderer\": \"Canvas 2D\""), std::string::npos);
  EXPECT_EQ(dom.toasts.back(), "诊断已导出到本机，不包含存档或身份信息，不会上传。");
}

TEST(DeviceSettings, StoredValuesAreNormalised) {
  DeviceHints desk;
  DeviceHints phone{.coarsePointer = true, .windowWidth = 390, .windowHeight = 844};
  EXPECT_EQ(defaultSettings(desk).fps, 60);
  EXPECT_EQ(defaultSettings(phone).fps, 30);
  struct Case {
    // Each field is judged alone: an unknown quality falls back while the ability beside it is
    // kept. A value outside the choices, such as fps 45 or size 2, and one of the wrong type, such
    // as "true" in quotes, give the default, here the desktop's 60 for fps.
    std::string_view stored;
    DeviceSettings expected;
  } cases[] = {
      {R"({"fps":45})", {.fps = 60}},
      {R"({"fps":30})", {.fps = 30}},
      {R"({"size":2})", {.size = 1}},
      {R"({"size":0.85,"opacity":0.6})", {.size = 0.85, .opacity = 0.6}},
      {R"({"leftHanded":"true","reducedMotion":1})", {}},
      {R"({"leftHanded":true,"particles":0})", {.leftHanded = true}},
      {R"({"particles":false})", {.particles = false}},
      {R"({"quality":"ultra","ability":"return"})", {.ability = "return"}},
      {"not json", {}},
      {"[1,2]", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSettings(c.stored, desk), c.expected) << c.stored;
  EXPECT_EQ(parseSettings(R"({"quality":"smooth"})", phone).fps, 30) << "no stored fps: the device default";
  EXPECT_EQ(parseSettings(R"({"fps":60})", phone).fps, 60) << "a stored choice wins";
}

TEST_F(InputTest, ChangingASettingStoresTheRecordAndApplies) {
  play();
  // Opened first so that the panel is on the page and shows the new choice as pressed.
  app->action("controls");
  app->click({{"control", "quality"}, {"value", "smooth"}});
  app->click({{"control", "leftHanded"}, {"value", "true"}});
  app->click({{"control", "size"}, {"value", "1.15"}});
  EXPECT_EQ(app->renderer().quality, "smooth");
  EXPECT_TRUE(dom.hasClass("body", "left-handed"));
  // Clicks carry strings, but the record keeps real types: a boolean for leftHanded, a number for
  // size.
  auto j = nlohmann::json::parse(store.values["qiongli.controls.v3"]);
  EXPECT_EQ(j["quality"], "smooth");
  EXPECT_EQ(j["leftHanded"], true);
  EXPECT_DOUBLE_EQ(j["size"].get<double>(), 1.15);
  EXPECT_NE(dom.panelHtml.find("data-value=\"1.15\" aria-pressed=\"true\""), std::string::npos);

  // Read back on the next start.
  app = std::make_unique<App>(dom, surface, store);
  app->start();
  EXPECT_EQ(app->settings().quality, "smooth");
  EXPECT_TRUE(app->settings().leftHanded);

  // Makes the store refuse the write; the player is told, and the new value still holds for this
  // run of the App.
  store.full = true;
  app->changeSetting("fps", "30");
  EXPECT_EQ(dom.toasts.back(), "设备设置暂时无法保存。");
  EXPECT_EQ(app->settings().fps, 30) << "the change still applies";
}

}  // namespace
}  // namespace qiongli
