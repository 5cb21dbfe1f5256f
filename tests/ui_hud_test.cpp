// The HUD and the panel frame against the in-memory page: thresholds, the
// clock, the content cache, the compact toggles, which panels save, how
// results open panels, and the journey-level panels' choices.

#include "core/crafting.h"
#include "core/journey.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/world.h"
#include "ui/app.h"
#include "core/journey.h"
#include "core/queries.h"
#include "game/install.h"
#include "ui/memory_platform.h"
#include "tests/scoped_module.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

// Runs the App against an in-memory page, surface and store, and judges the HUD and the panels by
// the HTML, classes, styles and values left there. Many tests edit the GameState directly, call a
// refresh and read the text again; others send the actions and clicks a player would. boot stops
// at the welcome card and play goes on into the world, so a window size or page box that matters
// at launch has to be set before either. The store outlives the App, so a second boot acts as a
// later visit.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override { installGame(); }
  void boot() {
    app = std::make_unique<App>(dom, surface, store);
    app->start();
  }
  void play() {
    boot();
    app->action("start");
    ASSERT_TRUE(dom.panel.empty());
  }
  bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  std::unique_ptr<App> app;
};

TEST_F(HudTest, HungerCardIsCautionAt40AndUrgentBelow21) {
  play();
  // Both limits belong to the worse state: 20 is still urgent and 40 still caution. The last row
  // ends in the closing quote of the class attribute, so at 41 it fails if any further class
  // follows.
  struct Case {
    double hunger;
    std::string_view cls;
  } cases[] = {{19, "vital hunger urgent"}, {20, "vital hunger urgent"}, {40, "vital hunger caution"},
               {41, "vital hunger\""}};
  for (const Case& c : cases) {
    app->state().player.hunger = c.hunger;
    app->refreshHud();
    EXPECT_TRUE(contains(dom.html("vitals"), c.cls)) << c.hunger << "\n" << dom.html("vitals");
  }
  // Value rounded up, tooltip rounded, bar a whole percent of the maximum.
  app->state().player.hunger = 40.4;
  // One value separates the three roundings: 40.4 shows as 41 in the card, as 40 in the tooltip,
  // and fills 40% of the bar.
  app->refreshHud();
  EXPECT_TRUE(contains(dom.html("vitals"), "title=\"饱食 40/100\""));
  EXPECT_TRUE(contains(dom.html("vitals"), "<b>41</b>"));
  EXPECT_TRUE(contains(dom.html("vitals"), "width:40%"));
}

TEST_F(HudTest, ClockCountsDownEachPhase) {
  play();
  GameState& s = app->state();
  // A day lasts 300 seconds: daylight until 190, dusk until 230, night to the end. Remaining time
  // is rounded up, so 189.2 leaves 0.8 and shows 1s; 300 * 4 + 10 is ten seconds into the fifth
  // day, with 180 of daylight left.
  struct Case {
    double time;
    std::string_view line, sun;
  } cases[] = {{189.2, "白昼 · 1s", "☼"}, {190, "黄昏 · 40s", "☼"}, {229.5, "黄昏 · 1s", "☼"},
               {230, "夜晚 · 70s", "☾"}, {300 * 4 + 10, "白昼 · 180s", "☼"}};
  for (const Case& c : cases) {
    s.time = c.time;
    app->refreshHud();
    EXPECT_TRUE(contains(dom.html("clock"), c.line)) << c.time << " " << dom.html("clock");
    EXPECT_TRUE(contains(dom.html("clock"), c.sun)) << c.time;
  }
  EXPECT_TRUE(contains(dom.html("clock"), "第 5 天"));
}

TEST_F(HudTest, UnchangedContentIsNotWrittenAgain) {
  play();
  // Settles whatever the start left unwritten, so the count taken next measures the second refresh
  // alone.
  app->refreshHud();
  int writes = dom.writes;
  app->refreshHud();
  EXPECT_EQ(dom.writes, writes) << "nothing changed, nothing written";
  app->state().player.hp -= 5;
  app->refreshHud();
  EXPECT_EQ(dom.writes, writes + 1) << "only the vitals changed";
  // A new journey clears the cache: everything is written once more.
  app->action("new");
  app->action("confirm-new");
  EXPECT_GT(dom.writes, writes + 10);
}

TEST_F(HudTest, OnlyWelcomeAndRestoreOpenWithoutSaving) {
  play();
  // Each step changes the journey, so a save is a write.
  for (std::string_view id : {"welcome", "restore", "pause", "controls", "craft"}) {
    app->state().time += 1;
    int writes = store.writes;
    app->openPanel(id);
    bool saved = store.writes > writes;
    EXPECT_EQ(saved, id != "welcome" && id != "restore") << id;
  }
  app->state().time += 1;
  int writes = store.writes;
  app->closePanel();
  EXPECT_GT(store.writes, writes) << "closing saves";
}

TEST_F(HudTest, PromotionWinsOverWon) {
  play();
  // Both flags arrive at once, but just one panel can open. Promotion takes it and endingShown
  // stays false, so the ending is not used up and a later result with won alone can still show it.
  app->applyResult({.ok = true, .promoted = true, .won = true});
  EXPECT_EQ(dom.panel, "promotion");
  EXPECT_FALSE(app->ui().endingShown);
  EXPECT_TRUE(contains(dom.panelHtml, "走向新的荒野 →"));
  app->closePanel();
  app->applyResult({.ok = true, .won = true});
  EXPECT_EQ(dom.panel, "won");
  EXPECT_TRUE(app->ui().endingShown);
}

TEST_F(HudTest, AResultOpensItsPanelWithItsTargetAndToastsItsReason) {
  play();
  app->applyResult({.ok = false, .reason = "再走近一些", .panel = "trial", .buildingId = "b1", .trialId = "t1"});
  EXPECT_EQ(dom.toasts.back(), "再走近一些");
  EXPECT_EQ(dom.panel, "trial");
  EXPECT_EQ(app->ui().trialId, std::optional<std::string>("t1")) << "the trial id wins over the building";
  app->closePanel();
  app->applyResult({.ok = true, .teleported = true});
  EXPECT_EQ(dom.flashes, 1);
  // Exact equality, so the camera has to jump with the player and not glide after them.
  EXPECT_DOUBLE_EQ(app->renderer().camera.x, app->state().player.x);
  app->changeSetting("reducedMotion", "true");
  app->applyResult({.ok = true, .teleported = true});
  EXPECT_EQ(dom.flashes, 1) << "no travel flash with reduced motion";
}

TEST_F(HudTest, AMessageIsToastedOnceAndAgainAfterTheIdIsReset) {
  play();
  say(app->state(), "收获浆果 ×5。");
  // The message stays in the state between refreshes; its id, compared with lastMessageId, is what
  // stops the toast from returning, so five refreshes give one toast.
  for (int k = 0; k < 5; ++k) app->refreshHud();
  EXPECT_EQ(std::count(dom.toasts.begin(), dom.toasts.end(), "收获浆果 ×5。"), 1);
  app->ui().lastMessageId = -1;  // what an import does
  app->refreshHud();
  EXPECT_EQ(std::count(dom.toasts.begin(), dom.toasts.end(), "收获浆果 ×5。"), 2);
}

TEST_F(HudTest, PrivacyReturnsWhereItWasOpenedFrom) {
  boot();
  app->action("privacy");
  EXPECT_EQ(dom.panel, "privacy");
  app->action("close");
  EXPECT_EQ(dom.panel, "welcome") << "opened from the welcome card";
  // The way back depends on where the panel was opened: from the welcome card closing returns
  // there, while from the pause menu it goes to the world and not back to the menu.
  app->action("start");
  app->action("pause");
  app->action("privacy");
  app->action("close");
  EXPECT_TRUE(dom.panel.empty()) << "opened from the pause menu";
}

TEST_F(HudTest, CompactLayoutMakesQuestCardAndToolbarTakeTurns) {
  surface.device.windowWidth = 390;
  surface.device.windowHeight = 844;
  play();
  EXPECT_TRUE(dom.hasClass("body", "compact"));
  EXPECT_TRUE(dom.hidden.count("quest-card")) << "closed by default in compact";
  EXPECT_FALSE(dom.hasClass("body", "toolbar-open")) << "collapsed at width <= 650";
  app->toggleToolbar();
  EXPECT_TRUE(dom.hasClass("body", "toolbar-open"));
  app->toggleQuest();
  EXPECT_FALSE(dom.hidden.count("quest-card"));
  EXPECT_FALSE(dom.hasClass("body", "toolbar-open")) << "opening the quest card collapses the toolbar";
  EXPECT_EQ(store.values["qiongli.ui.camp-toolbar"], "collapsed");
  EXPECT_EQ(store.values["qiongli.ui.quest"], "open");
  app->toggleToolbar();
  EXPECT_TRUE(dom.hidden.count("quest-card")) << "expanding the toolbar closes the quest card";
  EXPECT_EQ(store.values["qiongli.ui.quest"], "closed");

  // The stored choice holds on the next start, even in the wide layout.
  surface.device.windowWidth = 1280;
  surface.device.windowHeight = 820;
  boot();
  EXPECT_FALSE(dom.hasClass("body", "compact"));
  EXPECT_TRUE(dom.hidden.count("quest-card"));
}

TEST_F(HudTest, GrowthStripIsPlacedUnderTheWeatherAndKnowledgeLines) {
  // Left, top, width and height in page pixels. The knowledge line ends at 96 + 26 = 122, below
  // the weather line's 90, and the strip starts 6 px under it at 128.
  dom.boxes["weather"] = {10, 66, 500, 24, true};
  dom.boxes["knowledge"] = {10, 96, 300, 26, true};
  dom.boxes["quest-card"] = {1010, 286, 260, 200, true};
  play();
  EXPECT_EQ(dom.styles["growth-strip:left"], "100px");
  EXPECT_EQ(dom.styles["growth-strip:top"], "128px");
  EXPECT_EQ(dom.styles["growth-strip:max-width"], "530px");
  // With the card's left edge at 500 the strip, which starts at 100, may be 500 - 12 - 100 = 388
  // wide. At 1010 the same sum gives 898, so the 530 above came from another limit.
  dom.boxes["quest-card"] = {500, 286, 260, 200, true};
  app->layoutGrowthStrip();
  EXPECT_EQ(dom.styles["growth-strip:max-width"], "388px") << "stops 12 px before the quest card";
}

TEST_F(HudTest, HotbarSubstitutesTheEquippedWeaponAndTheBestDish) {
  play();
  GameState& s = app->state();
  // The second argument is a slot. Slots 3 and 6 show spear and cooked until the state offers
  // something better, and slot 9 yields an empty string.
  EXPECT_EQ(hotbarItem(s, 3), "spear");
  EXPECT_EQ(hotbarItem(s, 6), "cooked");
  s.inventory["roast"] = 1;
  s.inventory["stew"] = 2;
  expedition(s)->equipped = "bow";
  EXPECT_EQ(hotbarItem(s, 3), "bow");
  EXPECT_EQ(hotbarItem(s, 6), "stew") << "stew comes before roast";
  EXPECT_EQ(hotbarItem(s, 9), "");
  s.inventory["axe"] = 1;
  s.durability["axe"] = 45;
  app->refreshHud();
  const std::string& bar = dom.html("hotbar");
  EXPECT_TRUE(contains(bar, "data-use=\"stew\""));
  EXPECT_TRUE(contains(bar, "title=\"石斧 · 采集时自动使用\""));
  EXPECT_TRUE(contains(bar, "width:50%")) << "durability 45 of 90";
}

TEST_F(HudTest, ContextPromptNamesTheVerbAndOffersOtherTargets) {
  play();
  GameState& s = app->state();
  const MapNode* tree = nullptr;
  // There is no break, so the last available tree is the one kept.
  for (const MapNode& n : s.nodes)
    if (n.type == "tree" && n.available) tree = &n;
  ASSERT_TRUE(tree);
  s.player.x = tree->x + 20;
  s.player.y = tree->y + 20;
  // A second target in reach makes the page list others. Growing the vector can move its elements,
  // so tree is not used from here on.
  s.nodes.push_back({.id = "test-rock", .type = "rock", .x = s.player.x + 30, .y = s.player.y});
  app->refreshHud();
  // Asks which target is nearest instead of assuming the tree, because the rock or another node
  // may lie closer.
  Thing first = nearestInteractable(s);
  ASSERT_TRUE(first.node);
  EXPECT_TRUE(contains(dom.html("prompt"), "<kbd>E</kbd> " + std::string(promptVerb(first.node->type, false)) + " · "));
  EXPECT_TRUE(contains(dom.html("targets"), "其他目标")) << dom.html("targets");

  struct Verb {
    std::string_view type;
    bool building;
    std::string_view verb;
  } verbs[] = {{"tree", false, "砍伐"},  {"ore", false, "开采"},    {"pond", false, "钓鱼"},
               {"grass", false, "采集"}, {"trial", false, "调查"},  {"farm", true, "收获"},
               {"drill", true, "取出矿石"}, {"chest", true, "使用"}};
  for (const Verb& v : verbs) EXPECT_EQ(promptVerb(v.type, v.building), v.verb) << v.type;
}

TEST_F(HudTest, WeatherLineShowsWetnessAndTheSoundButton) {
  play();
  wilderness(app->state())->wetness = 70;
  app->refreshHud();
  EXPECT_TRUE(contains(dom.html("weather-text"), "<span class=\"wet soaked\">湿度 70%</span>"));
  // The label gives the present state, so it reads on before the click and off after it, when the
  // stored mute value becomes 1.
  EXPECT_EQ(dom.html("sound-btn"), "音效 开");
  app->action("sound");
  EXPECT_EQ(dom.html("sound-btn"), "音效 关");
  EXPECT_EQ(store.values["qiongli.audio.muted"], "1");
}

TEST_F(HudTest, PinnedCardListsMissingMaterialsAndCrafts) {
  play();
  app->click({{"pin", "axe"}});
  ASSERT_EQ(wilderness(app->state())->pinned, Nullable<std::string>("axe"));
  EXPECT_FALSE(dom.hidden.count("pinned"));
  // An axe takes two twigs, so with none the card reports two missing and its craft button is
  // disabled.
  app->state().inventory["twig"] = 0;
  app->refreshWeatherLine();
  EXPECT_TRUE(contains(dom.html("pinned"), "制作清单 · 石斧"));
  EXPECT_TRUE(contains(dom.html("pinned"), "树枝 缺 2")) << dom.html("pinned");
  EXPECT_TRUE(contains(dom.html("pinned"), "data-craft=\"axe\" disabled"));
  app->action("unpin");
  EXPECT_TRUE(dom.hidden.count("pinned"));
}

TEST_F(HudTest, RegisteredPanelsRenderInsideTheFrame) {
  // The body is built from the context's state, so level 1 in the page shows that the panel was
  // rendered from the running journey.
  static constexpr PanelRow kPanels[] = {{.id = "test-panel", .build = [](const PanelContext& c) {
    return PanelView{.title = "测试面板", .eyebrow = "小字", .body = "<p>第 " + std::to_string(c.state.level) + " 级</p>"};
  }}};
  ScopedModule testing({.name = "testing", .panels = kPanels});
  play();
  app->openPanel("test-panel");
  EXPECT_EQ(dom.panel, "test-panel");
  EXPECT_TRUE(contains(dom.panelHtml, "aria-label=\"测试面板\""));
  EXPECT_TRUE(contains(dom.panelHtml, "<p class=\"eyebrow\">小字</p>"));
  EXPECT_TRUE(contains(dom.panelHtml, "<p>第 1 级</p>"));
  EXPECT_TRUE(contains(dom.panelHtml, "aria-label=\"关闭面板\""));
  EXPECT_TRUE(contains(dom.panelHtml, "查看面板时，荒野时间暂停。"));
  // A panel nobody fills yet still has its frame, title and eyebrow.
  app->openPanel("bestiary");
  EXPECT_TRUE(contains(dom.panelHtml, "远征图鉴"));
  EXPECT_TRUE(contains(dom.panelHtml, "认识危险，然后准备出发"));
}

TEST_F(HudTest, DeathCardOffersTheRescuesThatApply) {
  play();
  GameState& s = app->state();
  s.status = "dead";
  app->openPanel("dead");
  EXPECT_TRUE(contains(dom.panelHtml, "接受守岸人救援")) << "explore mode, day 1, level 1";
  EXPECT_TRUE(contains(dom.panelHtml, "这次准备还不够"));
  EXPECT_TRUE(contains(dom.panelHtml, "导入备份"));
  app->action("recover");
  EXPECT_EQ(s.status, "playing");
  EXPECT_TRUE(dom.panel.empty());

  chooseMode(s, "survival");
  s.status = "dead";
  // Survival removes both ways back, the rescue and waking at the campfire, and still offers the
  // new start.
  app->openPanel("dead");
  EXPECT_FALSE(contains(dom.panelHtml, "救援"));
  EXPECT_FALSE(contains(dom.panelHtml, "营火醒来"));
  EXPECT_TRUE(contains(dom.panelHtml, "重新出发"));
}

TEST_F(HudTest, WelcomeSettingsChooseModeCampaignAndSeed) {
  boot();
  // Records that the settings are unfolded. The click below redraws the panel, and the details
  // element gets its open attribute back from this value.
  app->input("settings-open", "1");
  app->click({{"difficulty", "survival"}});
  EXPECT_TRUE(contains(dom.panelHtml, "<details class=\"journey-settings\" data-fold=\"settings-open\" open>"));
  EXPECT_TRUE(contains(dom.panelHtml, "aria-pressed=\"true\">✓ 死亡后重新开始"));
  EXPECT_EQ(mode(app->state()), "survival") << "the shown journey follows the choice";
  app->click({{"campaign", "classic"}});
  app->input("seed", "12345");
  app->action("start");
  EXPECT_EQ(app->state().seed, 12345u);
  EXPECT_EQ(mode(app->state()), "survival");
  EXPECT_NE(campaign(app->state()), "odyssey");
}

TEST_F(HudTest, PauseMenuListsItsButtonsInOrder) {
  play();
  app->action("pause");
  const std::string& html = dom.panelHtml;
  // Each search starts at the previous label's position, so a label that came out of turn would
  // not be found and order is checked along with presence.
  std::size_t at = 0;
  for (std::string_view label : {"继续旅程", "3.0 共生远征", "操作与画面", "暂停拍照", "导出存档", "2.0 文明控制台", "重新出发"}) {
    std::size_t next = html.find(label, at);
    ASSERT_NE(next, std::string::npos) << label;
    at = next;
  }
  EXPECT_TRUE(contains(html, "当前进度自动保存在本浏览器，建议定期导出备份。"));
  app->action("pause");
  EXPECT_TRUE(dom.panel.empty()) << "pause closes an open panel";
}

TEST_F(HudTest, SafetyPanelShowsWarningsWithTheirButtons) {
  play();
  GameState& s = app->state();
  s.player.hunger = 15;
  s.inventory["berry"] = 3;
  app->action("safety");
  EXPECT_TRUE(contains(dom.panelHtml, "尽快补充食物"));
  EXPECT_TRUE(contains(dom.panelHtml, "data-safety-food=\"berry\""));
  EXPECT_TRUE(contains(dom.panelHtml, "四季准备"));
  // Clicks what the page itself just offered: one berry is eaten, leaving 2 of 3, and hunger rises
  // above 15.
  app->click({{"safety-food", "berry"}});
  EXPECT_GT(s.player.hunger, 15);
  EXPECT_EQ(s.inventory.get("berry"), 2);
}

}  // namespace
}  // namespace qiongli
