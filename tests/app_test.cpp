// The frame loop against the in-memory page: draw slots, frame statistics,
// pause rules, saving, the journey start and ending flows, page events.

#include "core/journey.h"
#include "core/world.h"
#include "persist/save.h"
#include "ui/app.h"
#include "game/install.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace qiongli {
namespace {

// Counts how many of `refreshes` display refreshes `period` ms apart draw,
// starting right after a drawn slot at 0.
int drawsOver(int refreshes, double period, int fps) {
  double last = 0;
  int draws = 0;
  for (int k = 1; k <= refreshes; ++k)
    if (auto slot = nextDrawSlot(k * period, last, fps)) {
      last = *slot;
      ++draws;
    }
  return draws;
}

TEST(NextDrawSlot, CapsTheRateOnAFixedGrid) {
  EXPECT_EQ(drawsOver(120, 1000.0 / 60, 60), 120) << "60 fps: every refresh draws";
  EXPECT_EQ(drawsOver(7, 16.6, 60), 7) << "refreshes slightly early still draw";
  EXPECT_EQ(drawsOver(120, 1000.0 / 60, 30), 60) << "30 fps: every second refresh";

  const double interval = 1000.0 / 60;
  EXPECT_TRUE(nextDrawSlot(interval - 0.4, 0, 60)) << "0.4 ms early is within the tolerance";
  EXPECT_FALSE(nextDrawSlot(interval - 0.6, 0, 60));
  // A late refresh lands on the grid, so the next one is not pushed back.
  EXPECT_DOUBLE_EQ(*nextDrawSlot(interval * 2.3, 0, 60), interval * 2);
  EXPECT_DOUBLE_EQ(*nextDrawSlot(interval * 3 - 0.2, interval * 2, 60), interval * 3);
}

TEST(FrameStats, SummaryNeedsTenSamplesAndRounds) {
  FrameStats stats;
  stats.add(0, 1);
  for (int k = 1; k <= 9; ++k) stats.add(k * 20, 1);
  EXPECT_FALSE(stats.summary()) << "nine samples";
  stats.add(200, 1);
  auto s = stats.summary();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frames, 10);
  EXPECT_DOUBLE_EQ(s->fps, 50);
  EXPECT_EQ(s->slowFrames, 0);
}

TEST(FrameStats, PauseNeverCountsAsAGapAndTheWindowHolds180) {
  FrameStats stats;
  // cpu 0.1, 0.2, ... 2.0 ms; one gap of 60 ms counts as slow.
  double t = 0;
  stats.add(t, 0);
  for (int k = 1; k <= 20; ++k) stats.add(t += (k == 5 ? 60 : 16), k / 10.0);
  stats.pause();
  stats.add(t + 10000, 99);  // starts a new run: no sample
  auto s = stats.summary();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frames, 20);
  EXPECT_EQ(s->slowFrames, 1);
  EXPECT_DOUBLE_EQ(s->cpuP95, 1.9) << "index floor(19 * 0.95) = 18 of the sorted times";
  EXPECT_DOUBLE_EQ(s->fps, std::round(20 * 1000.0 / (19 * 16 + 60) * 10) / 10);

  for (int k = 0; k < 400; ++k) stats.add(t += 16, 1);
  EXPECT_EQ(stats.summary()->frames, 180);
  stats.reset();
  EXPECT_FALSE(stats.summary());
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { installGame(); }
  void boot() {
    app = std::make_unique<App>(dom, surface, store);
    app->start();
  }
  // Frames 16 ms apart from the current clock.
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      dom.clock += 16;
      app->frameStep(dom.clock);
    }
  }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  std::unique_ptr<App> app;
};

TEST_F(AppTest, FirstFrameDrawsBehindTheWelcomePanelLaterOnesDoNot) {
  dom.clock = 1000;
  boot();
  EXPECT_EQ(dom.panel, "welcome");
  int before = surface.frames;
  frames(1);
  EXPECT_EQ(surface.frames, before + 1) << "the first frame draws behind the panel";
  EXPECT_EQ(dom.events, std::vector<std::string>{"qiongli:ready"});
  app->renderer().needsRender = false;
  frames(10);
  EXPECT_EQ(surface.frames, before + 1) << "the paused world is not redrawn";
  EXPECT_DOUBLE_EQ(app->state().time, 28) << "a panel pauses the world";
  app->renderer().needsRender = true;
  frames(1);
  EXPECT_EQ(surface.frames, before + 2) << "a redraw request draws once";
  EXPECT_FALSE(app->renderer().needsRender);
}

// The terrain takes long to draw: the first frame shows the welcome card
// without it, the next one draws it behind the panel (the mini-map drawn at
// start gets it too), then the world rests.
TEST_F(AppTest, TheSecondFrameDrawsTheTerrainBehindTheWelcomePanel) {
  // Whether an op of the last list meets `test` (given the op and its arguments).
  auto anyOp = [&](auto test) {
    const std::vector<float>& ops = surface.lastOps;
    for (std::size_t i = 0; i < ops.size(); i += 1 + DrawList::argCount(static_cast<Op>(ops[i]), &ops[i + 1]))
      if (test(static_cast<Op>(ops[i]), &ops[i + 1])) return true;
    return false;
  };
  // An op on a surface (its first argument, not the world's 0) whose next
  // arguments are `tail`.
  auto sent = [&](Op op, std::vector<float> tail) {
    return anyOp([&](Op o, const float* a) { return o == op && a[0] != 0 && std::equal(tail.begin(), tail.end(), a + 1); });
  };
  // A terrain surface made by the last list (a tile, a band of the map).
  auto madeTerrain = [&] {
    return anyOp([&](Op o, const float* a) {
      return o == Op::CreateSurface && a[3] >= 0 &&
             app->renderer().list().textAt(static_cast<std::size_t>(a[3])) == "设备无法创建地形画布";
    });
  };
  auto mapShowsTerrain = [&] { return sent(Op::DrawSurface, {0, 0, 3600, 2800}); };
  dom.clock = 1000;
  boot();
  EXPECT_FALSE(madeTerrain()) << "start-up leaves the terrain to the frames";
  EXPECT_FALSE(mapShowsTerrain());
  int before = surface.frames;
  frames(1);
  EXPECT_EQ(dom.events, std::vector<std::string>{"qiongli:ready"});
  EXPECT_FALSE(madeTerrain()) << "the first frame goes without it";
  frames(1);
  EXPECT_EQ(surface.frames, before + 2) << "the second frame draws behind the panel";
  EXPECT_TRUE(madeTerrain());
  EXPECT_FALSE(sent(Op::CreateSurface, {3600, 2800})) << "the tiles in view, never the whole island";
  EXPECT_FALSE(app->renderer().terrainPending());
  // The map's picture comes together between frames, a band at a time; one
  // more frame then draws the mini-map drawn meanwhile again.
  int idles = 0;
  for (; app->idleWanted() && idles < 100; ++idles) {
    app->idleStep();
    ASSERT_FALSE(sent(Op::CreateSurface, {3600, 2800}));
  }
  EXPECT_GT(idles, 10) << "a little at a time";
  EXPECT_FALSE(app->idleWanted());
  int afterMap = surface.frames;
  frames(1);
  EXPECT_EQ(surface.frames, afterMap + 1);
  EXPECT_TRUE(mapShowsTerrain()) << "the mini-map drawn before it is drawn again";
  frames(5);
  EXPECT_EQ(surface.frames, afterMap + 1) << "then the paused world is not redrawn";
}

TEST_F(AppTest, HiddenForTenMinutesAdvancesAtMostOneStep) {
  dom.clock = 1000;
  boot();
  app->action("start");
  ASSERT_TRUE(dom.panel.empty());
  frames(10);
  double before = app->state().time;
  dom.shown = false;
  app->visibilityChanged();
  frames(3);  // refreshes while hidden (some pages still send them)
  EXPECT_DOUBLE_EQ(app->state().time, before) << "hidden: no step";
  dom.clock += 10 * 60 * 1000;
  dom.shown = true;
  app->visibilityChanged();
  frames(1);
  EXPECT_GT(app->state().time, before);
  EXPECT_LE(app->state().time - before, 0.1 + 1e-9);
  // Even without the visibility event a stall is capped at 0.1 s.
  before = app->state().time;
  dom.clock += 60000;
  app->frameStep(dom.clock);
  EXPECT_NEAR(app->state().time - before, 0.1, 1e-9);
}

TEST_F(AppTest, TheDefaultJourneyIsNotWrittenUntilStarted) {
  boot();
  app->pageClosing();
  frames(400);  // past the autosave mark, with the welcome panel open
  EXPECT_EQ(store.writes, 0);
  EXPECT_FALSE(app->saveNow());

  dom.params["slot"] = "b 2";
  boot();
  app->action("start");
  EXPECT_EQ(app->saveKeys().main, "qiongli.survival.v9.b2");
  ASSERT_TRUE(store.values.count("qiongli.survival.v9.b2"));
  EXPECT_TRUE(app->ui().hasSave);
  EXPECT_TRUE(app->ui().autosaveEnabled);
}

TEST_F(AppTest, ALoadedJourneyContinuesAndNoticesAreEscaped) {
  GameState saved = newOdysseyJourney(77);
  saved.time = 1234;
  store.values["qiongli.survival.v9"] = serializeState(saved);
  boot();
  EXPECT_TRUE(app->ui().hasSave);
  EXPECT_DOUBLE_EQ(app->state().time, 1234);
  EXPECT_NE(dom.panelHtml.find("继续旅程 →"), std::string::npos);
  app->action("start");
  EXPECT_TRUE(dom.panel.empty());
  EXPECT_DOUBLE_EQ(app->state().time, 1234) << "continuing does not start a new journey";

  store.values["qiongli.survival.v9"] = "{broken";
  boot();
  EXPECT_EQ(app->ui().startupNotice, "存档无法读取，可导入备份或重新出发。");
  EXPECT_NE(dom.panelHtml.find("存档无法读取"), std::string::npos);

  // A readable backup behind a broken main save: recovered, with its notice.
  store.values["qiongli.survival.v9.backup"] = serializeState(saved);
  boot();
  EXPECT_EQ(app->ui().startupNotice, "主存档异常，已从上一份备份恢复。");
  EXPECT_TRUE(app->ui().hasSave);

  store.unreachable = true;
  boot();
  EXPECT_EQ(app->ui().startupNotice, "浏览器禁止本地存档，请定期导出备份。");
  store.unreachable = false;
  store.values.clear();
  store.values["qiongli.survival.v9"] = "{broken";
  boot();
  EXPECT_NE(dom.panelHtml.find("开始旅程 →"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("存档无法读取"), std::string::npos);

  EXPECT_EQ(escapeHtml("<b a=\"1\">&'"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;");
}

// A new journey that cannot be written puts back every key it replaced, and
// above all the previous journey, which held another one.
TEST_F(AppTest, AFailedNewJourneyPutsBackWhatItReplaced) {
  auto journey = [](std::uint32_t seed, double time) {
    GameState s = newOdysseyJourney(seed);
    s.time = time;
    return serializeState(s);
  };
  const SaveKeys keys = saveKeys("");
  const std::map<std::string, std::string> before{
      {keys.main, journey(5, 500)},         {keys.backup(), journey(5, 450)},
      {keys.checkpoint(1), journey(5, 400)}, {keys.checkpoint(2), journey(5, 300)},
      {keys.checkpoint(3), journey(5, 200)}, {keys.previousJourney(), journey(3, 900)},
  };
  for (int n = 1;; ++n) {
    store.values = before;
    boot();
    const std::string current = serializeState(app->state());
    store.failAttempt = store.attempts + n;
    dom.toasts.clear();
    app->input("seed", "9");
    if (app->startNewJourney()) {
      EXPECT_EQ(n, 7) << "the previous journey, the backup, three checkpoints, the main key";
      EXPECT_EQ(store.values.at(keys.previousJourney()), before.at(keys.main));
      break;
    }
    EXPECT_EQ(store.values, before) << "write " << n << " failed";
    EXPECT_EQ(serializeState(app->state()), current);
    EXPECT_EQ(dom.toasts, std::vector<std::string>{"存储空间不足，旧旅程未替换。请先导出存档。"});
    ASSERT_LT(n, 10);
  }
}

TEST_F(AppTest, StartNewJourneyChecksTheSeed) {
  boot();
  struct Case {
    std::string seed;
    bool ok;
  } cases[] = {{"abc", false}, {"0", false}, {"4294967296", false}, {"", false}, {"-5", false},
               {" 42 ", true},  {"4294967295", true}};
  for (const Case& c : cases) {
    dom.toasts.clear();
    app->input("seed", c.seed);
    EXPECT_EQ(app->startNewJourney(), c.ok) << c.seed;
    if (!c.ok) {
      EXPECT_EQ(dom.toasts, std::vector<std::string>{"地图种子需要是 1～4294967295 的整数。"});
    }
  }
  EXPECT_EQ(app->state().seed, 4294967295u);
}

TEST_F(AppTest, ANewJourneyKeepsThePreviousOneOrRefuses) {
  boot();
  app->input("seed", "5");
  ASSERT_TRUE(app->startNewJourney());
  std::string first = store.values["qiongli.survival.v9"];
  app->input("seed", "6");
  ASSERT_TRUE(app->startNewJourney());
  EXPECT_EQ(store.values["qiongli.survival.v9.previous-journey"], first);
  EXPECT_EQ(app->state().seed, 6u);

  store.full = true;
  app->input("seed", "7");
  EXPECT_FALSE(app->startNewJourney());
  EXPECT_EQ(dom.toasts.back(), "存储空间不足，旧旅程未替换。请先导出存档。");
  EXPECT_EQ(app->state().seed, 6u) << "nothing changes";

  // Without a save the journey starts anyway, with a warning.
  MemoryStore refusing;
  refusing.full = true;
  App other(dom, surface, refusing);
  other.start();
  other.action("start");
  EXPECT_NE(std::find(dom.toasts.begin(), dom.toasts.end(), "当前浏览器无法保存，请及时导出存档。"), dom.toasts.end());
  EXPECT_TRUE(dom.panel.empty());
  EXPECT_FALSE(other.saveNow());
  EXPECT_EQ(dom.toasts.back(), "自动存档不可用，请从菜单导出备份。");
}

TEST_F(AppTest, AnEndingOpensItsPanelOnce) {
  boot();
  app->action("start");
  app->state().status = "dead";
  frames(1);
  EXPECT_EQ(dom.panel, "dead");
  EXPECT_TRUE(app->ui().endingShown);
  app->closePanel();
  int renders = dom.panelRenders;
  frames(5);
  EXPECT_EQ(dom.panelRenders, renders) << "not opened again for the same ending";
  app->state().status = "playing";
  app->ui().endingShown = false;  // what "recover" does
  app->state().status = "won";
  frames(1);
  EXPECT_EQ(dom.panel, "won");
}

TEST_F(AppTest, HeldKeysPausesAndTheWelcomeKeys) {
  boot();
  EXPECT_TRUE(app->keyDown("Enter")) << "Enter on the welcome panel starts";
  EXPECT_TRUE(dom.panel.empty());
  EXPECT_TRUE(app->keyDown("KeyD"));
  EXPECT_TRUE(app->keyDown("ArrowLeft"));
  EXPECT_FALSE(app->keyDown("KeyZ"));
  EXPECT_EQ(app->ui().heldKeys.size(), 2u);
  app->blur();
  EXPECT_TRUE(app->ui().heldKeys.empty()) << "losing focus drops held keys";
  app->keyDown("KeyD");
  app->openPanel("new");
  EXPECT_TRUE(app->ui().heldKeys.empty()) << "opening a panel drops held keys";
}

TEST_F(AppTest, SurfaceLostShowsRecoveryThenOffersToContinue) {
  boot();
  app->action("start");
  app->state().time += 1;
  int writes = store.writes;
  app->surfaceLost();
  EXPECT_GT(store.writes, writes) << "saved when the surface is lost";
  EXPECT_EQ(dom.panel, "render-recovery");
  EXPECT_NE(dom.panelHtml.find("当前设备暂时无法继续绘制，世界已暂停。可以先导出存档，再重新加载；不会主动清除进度。"),
            std::string::npos);
  EXPECT_NE(dom.panelHtml.find("画面暂时需要歇一会儿"), std::string::npos);
  EXPECT_EQ(dom.panelHtml.find("继续旅程"), std::string::npos);
  int frames0 = surface.frames;
  frames(3);
  EXPECT_EQ(surface.frames, frames0) << "nothing is drawn while lost";
  app->surfaceRestored(true);
  EXPECT_NE(dom.panelHtml.find("画面已经恢复，可以继续旅程。"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("继续旅程"), std::string::npos);
  app->action("reload-render");
  EXPECT_EQ(dom.reloads, 1);
}

TEST_F(AppTest, MessagesToastOnceAndHideAfterTheirDeadline) {
  boot();
  app->action("start");
  say(app->state(), "你好");
  frames(20);
  EXPECT_EQ(std::count(dom.toasts.begin(), dom.toasts.end(), "你好"), 1);
  EXPECT_TRUE(dom.toastShown);
  frames(240);
  EXPECT_FALSE(dom.toastShown) << "hidden after 3.6 s";
}

TEST_F(AppTest, DiagnosticsCarryTheFrameSummary) {
  boot();
  app->action("start");
  frames(30);
  std::string d = app->diagnostics();
  EXPECT_NE(d.find("\"renderer\": \"Canvas 2D\""), std::string::npos);
  EXPECT_NE(d.find("\"frames\": "), std::string::npos) << d;
  EXPECT_NE(d.find("\"realm\": \"home\""), std::string::npos);
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

// The benchmark's tenfold map can never be read back: it must never be saved
// over the journey it was made from.
TEST_F(AppTest, TheBenchmarksTenfoldMapIsNeverSaved) {
  dom.clock = 1000;
  boot();
  app->action("start");
  frames(2);
  ASSERT_TRUE(app->saveNow());
  const std::string saved = store.values["qiongli.survival.v9"];
  const std::size_t nodes = app->state().nodes.size(), buildings = app->state().buildings.size();
  app->crowdForBenchmark(10);
  EXPECT_EQ(app->state().nodes.size(), 10 * nodes);
  EXPECT_EQ(app->state().buildings.size(), 10 * buildings);
  const int writes = store.writes;
  EXPECT_FALSE(app->saveNow());
  dom.clock += 6000;
  frames(2);
  app->pageClosing();
  EXPECT_EQ(store.writes, writes) << "nothing written";
  EXPECT_EQ(store.values["qiongli.survival.v9"], saved);
}

// The benchmark's crowded view in a tenfold map: the copies stay east of
// anything a walk round the player sees, so what the walk draws is unchanged.
TEST_F(AppTest, TheBenchmarksCopiesOutOfSightStayEastOfTheWalk) {
  boot();
  app->action("start");
  const GameState before = app->state();
  app->crowdForBenchmark(10, true);
  const GameState& after = app->state();
  ASSERT_EQ(after.nodes.size(), 10 * before.nodes.size());
  for (std::size_t i = 0; i < after.nodes.size(); ++i) {
    if (i < before.nodes.size()) {
      EXPECT_EQ(after.nodes[i].x, before.nodes[i].x);
      continue;
    }
    EXPECT_GE(after.nodes[i].x, before.player.x + 1400) << after.nodes[i].id;
    EXPECT_LE(after.nodes[i].x, 3300) << after.nodes[i].id;
  }
  for (std::size_t i = before.buildings.size(); i < after.buildings.size(); ++i)
    EXPECT_GE(after.buildings[i].x, before.player.x + 1400) << after.buildings[i].id;
}

}  // namespace
}  // namespace qiongli
