// Combat in the page: the drills played by their buttons over frames, the
// bestiary they end in, and a journey the drills never touch.

#include "core/sections.h"
#include "game/install.h"
#include "persist/save.h"
#include "ui/app.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

bool has(const std::string& html, std::string_view text) { return html.find(text) != std::string::npos; }

// Runs a whole App against in-memory page, surface and store objects. Each test gets a fresh,
// already started journey, then acts through actions, clicks and keys and reads the result from
// the panel name and HTML held by the page object.
class CombatPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  void SetUp() override {
    app = std::make_unique<App>(dom, surface, store);
    app->start();
    app->action("start");
  }
  // Frames of 1/60 s while the panel is open.
  void frames(double seconds) {
    // The clock moves before each step, so every frame sees 1/60 s of new time; 0.5 seconds makes
    // 30 frames.
    for (int i = 0; i < seconds * 60; ++i) {
      dom.clock += 1000.0 / 60;
      app->frameStep(dom.clock);
    }
  }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  // Declared last so that it is destroyed first, while the three objects it was built on still
  // exist.
  std::unique_ptr<App> app;
};

TEST_F(CombatPage, FiveDrillsByClicksEndInTheBestiary) {
  // The journey gets its own worn bow, so a bow drill that used the real weapon would change the
  // saved text taken here and fail the final comparison.
  app->state().inventory["bow"] = 1;
  app->state().durability["bow"] = 9;
  const std::string journey = serializeState(app->state());

  app->action("training");
  ASSERT_EQ(dom.panel, "combat-training");
  EXPECT_TRUE(has(dom.panelHtml, "弓：先拉开距离"));
  EXPECT_TRUE(has(dom.panelHtml, "武器与避战演练 · 1/5"));
  EXPECT_TRUE(has(dom.panelHtml, "id=\"drill-field\""));
  EXPECT_TRUE(has(dom.panelHtml, "data-training=\"bow\" aria-pressed=\"true\""));
  EXPECT_TRUE(has(dom.panelHtml, "data-training=\"next\" disabled"));

  struct Lesson {
    std::vector<std::string> clicks;  // drill buttons, or "wait"
    double seconds;  // frames after the clicks
    const char* done;
  };
  // The lessons must run in this order, since each one starts where the last one's next button
  // leads. The first swings the hammer before switching to the bow, which shows that a wrong
  // choice does not end the lesson.
  const Lesson lessons[] = {
      {{"hammer", "attack", "wait", "bow", "attack"}, 0.5, "命中！箭迹展示了弓的射程；每次消耗一支演练箭矢。"},
      {{"hammer", "attack"}, 0.5, "打断成功！岩甲兽的蓄力被取消，钝击也克制岩甲。"},
      {{"frostSpear", "attack"}, 0.5, "减速成功！霜晶对余烬灵有克制效果，给你时间拉开距离。"},
      {{"sidestep", "lure", "sidestep"}, 2, "绕行成功！林猪走向诱饵，你无需击败它。"},
      {{"sidestep"}, 2.5, "避开了！冲锋落在旧位置，侧移比迎着冲锋跑更安全。"},
  };
  for (std::size_t i = 0; i < std::size(lessons); ++i) {
    SCOPED_TRACE("lesson " + std::to_string(i));
    for (const std::string& c : lessons[i].clicks) {
      if (c == "wait") frames(0.3);  // the missed swing's moment
      else app->click({{"training", c}});
    }
    frames(lessons[i].seconds);
    EXPECT_TRUE(has(dom.panelHtml, lessons[i].done));
    EXPECT_TRUE(has(dom.panelHtml, "武器与避战演练 · " + std::to_string(i + 1) + "/5"));
    // Four lessons move on with next; the fifth uses finish, which closes the drill and opens the
    // bestiary.
    app->click({{"training", i + 1 < std::size(lessons) ? "next" : "finish"}});
  }
  EXPECT_EQ(dom.panel, "bestiary");
  EXPECT_EQ(app->drill(), nullptr);
  EXPECT_EQ(serializeState(app->state()), journey) << "the drills leave the journey as it was";
}

// Three boar kills show on the boar's entry but leave the guardian count at 0/3.
TEST_F(CombatPage, TheBestiaryShowsWeaponsCreaturesAndTheWayToTheDrills) {
  GameState& s = app->state();
  s.inventory["spear"] = 1;
  s.durability["spear"] = 120;
  s.inventory["hammer"] = 1;
  s.durability["hammer"] = 120;
  expedition(s)->kills["boar"] = 3;
  app->keyDown("KeyH");
  ASSERT_EQ(dom.panel, "bestiary");
  const std::string& html = dom.panelHtml;
  for (std::string_view line : {"远征图鉴", "已探索地图 0/4 · 击败守卫 0/3", "当前武器：石矛", "开始五课演练",
                                "红色圈标出即将发生的攻击；蓄力结束前离开圈内，或按 V 闪避。",
                                "远征是额外冒险，不要求击败野怪才能推进原有穹砾主线。", "苔冠守卫 · 守卫",
                                "生命 60 · 已击败 3 次", "掉落：生肉 ×2、兽牙 ×1", "伤害 27 · 射程 100 · 间隔 0.95 秒",
                                "data-equip=\"hammer\""})
    EXPECT_TRUE(has(html, line)) << line;
  // The equip click must change both the stored choice and the panel that is already open, without
  // opening it again.
  app->click({{"equip", "hammer"}});
  EXPECT_EQ(expedition(s)->equipped, std::string("hammer"));
  EXPECT_TRUE(has(dom.panelHtml, "当前武器：碎岩锤"));
  app->click({{"do", "training"}});
  EXPECT_EQ(dom.panel, "combat-training");
}

}  // namespace
}  // namespace qiongli
