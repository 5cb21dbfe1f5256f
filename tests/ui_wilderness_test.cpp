// What the pot, the trap, the shelter and the handbook show, on the
// in-memory page: each state of a station's section, the handbook's season
// card and goal buttons, and a claim made by clicking.

#include "core/journey.h"
#include "core/sections.h"
#include "core/wilderness.h"
#include "game/install.h"
#include "ui/app.h"
#include "ui/camp_panels.h"
#include "ui/memory_platform.h"

#include "tests/bare_journey.h"

#include <gtest/gtest.h>

#include <functional>

namespace qiongli {
namespace {

// Two routes lead to the same kind of check. Station sections are built directly by stationPanel
// from a hand-made state, one state per case, and their HTML is searched for text that must or
// must not appear. The handbook goes through a running app instead: the test edits the live state,
// refreshes the page, opens the panel and clicks a claim, then looks at both the state and the
// redrawn page.
class WildernessPanels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

// A journey with no buildings and an empty bag (its nodes stay).
GameState bare() {
  // With the bag and the buildings cleared, what a panel offers depends on what each case adds.
  GameState s = newJourney(7);
  s.buildings.clear();
  s.inventory.clear();
  s.time = 60;
  return s;
}

// The returned reference is to the building held in s, so a case's changes through it are what the
// panel shows. The first one added to a bare journey has the id "t0".
Building& addBuilding(GameState& s, std::string type) { return testkit::addBuilding(s, std::move(type), 60, 0); }

bool has(const std::string& html, std::string_view part) { return html.find(part) != std::string::npos; }

using testkit::tagWith;

TEST_F(WildernessPanels, EachStateOfThePotTheTrapAndTheShelter) {
  // The setup receives both the journey and the building because some states depend on the bag or
  // the clock and others on the station's own stock.
  struct Case {
    std::string name, type;
    std::function<void(GameState&, Building&)> setup;
    std::vector<std::string> shows, hides;
  };
  // Remaining time is rounded up: a stew ready in 7.2 seconds shows 8, while a trap due in exactly
  // 40 shows 40. The hidden parts are mostly controls that belong to another state of the same
  // station.
  const Case cases[] = {
      {"an idle pot", "cookpot", [](GameState& s, Building&) { s.inventory["fish"] = 2; s.inventory["mushroom"] = 1; s.inventory["wood"] = 1; },
       {"暖身鱼汤", "暖胃菌菇汤", "猎人炖肉", "甘露炖汤", "饱食 +62 · 生命 +20", "炖煮 · 12 秒", "data-station=\"cook:fishsoup\""},
       {"领取全部"}},
      {"a stewing pot", "cookpot",
       [](GameState& s, Building& b) { b.extra["kitchen"] = Json{{"dish", "stew"}, {"readyAt", s.time + 7.2}}; },
       {"锅里咕嘟作响", "还需 8 秒。返回荒野后计时继续，可以先去采集。"}, {"炖煮 · 12 秒"}},
      {"a pot with dishes", "cookpot", [](GameState&, Building& b) { (*b.inventory)["stew"] = 2; },
       {"暖胃菌菇汤 ×2", "领取全部", "data-station=\"collect\""}, {"炖煮 · 12 秒"}},
      {"an idle trap", "trap", [](GameState&, Building&) {},
       {"投入一颗浆果，60 秒后获得 2 生肉、1 毛皮。", "诱捕在后台进行，离开营地仍会继续。", "放置诱饵", "data-station=\"bait\""}, {}},
      {"a baited trap", "trap", [](GameState& s, Building& b) { b.extra["baitAt"] = s.time + 40; },
       {"诱饵已经放好", "还需 40 秒。"}, {"放置诱饵"}},
      {"a trap with its catch", "trap", [](GameState&, Building& b) { (*b.inventory)["meat"] = 2; (*b.inventory)["fur"] = 1; },
       {"生肉 ×2", "柔软毛皮 ×1", "领取全部"}, {"放置诱饵"}},
      {"a shelter", "shelter", [](GameState&, Building&) {},
       {"遮雨范围：125 步。进入范围后停止淋湿，并缓慢晾干。", "在附近搭建营火，可以更快烘干衣物。毛皮披肩让外出时淋雨速度降低 75%。"}, {}},
  };
  for (const Case& c : cases) {
    // A fresh journey for every case keeps one station's stock or timer from leaking into the
    // next.
    GameState s = bare();
    Building& b = addBuilding(s, c.type);
    c.setup(s, b);
    const std::string html = stationPanel(s, s.buildings.back().id).body;
    for (const std::string& part : c.shows) EXPECT_TRUE(has(html, part)) << c.name << ": " << part;
    for (const std::string& part : c.hides) EXPECT_FALSE(has(html, part)) << c.name << ": " << part;
  }
  // A dish the player cannot pay is offered but disabled.
  GameState s = bare();
  addBuilding(s, "cookpot");
  s.inventory["fish"] = 2;
  s.inventory["mushroom"] = 1;
  s.inventory["wood"] = 1;
  const std::string html = stationPanel(s, "t0").body;
  // Only the button's own tag is searched, so another dish's disabled button cannot affect the
  // answer. The bag covers the fish soup but not the feast.
  EXPECT_EQ(tagWith(html, "data-station=\"cook:fishsoup\"").find(" disabled"), std::string::npos);
  EXPECT_NE(tagWith(html, "data-station=\"cook:feast\"").find(" disabled"), std::string::npos);
}

TEST_F(WildernessPanels, TheHandbookShowsTheSeasonAndClaimsByClick) {
  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  App app(dom, surface, store);
  app.start();
  app.action("start");
  GameState& s = app.state();
  // Five full days and 20 seconds have passed, and a season lasts four days, so this is day 2 of
  // the second season. It ends at 2400, which is 880 seconds away and shows as about 15 minutes.
  s.time = 300 * 5 + 20;  // summer, its second day
  s.crafted = {"axe", "pickaxe"};
  s.stats.nights = 1;
  s.inventory.clear();
  living(s)->temperature = 4;
  // The night goal is met but already claimed, so only the tools goal counts as waiting and the
  // title says 1.
  living(s)->claimed = {"night"};
  // The state was edited behind the page's back, so the title has to be refreshed before it is
  // read.
  app.refreshHud();
  EXPECT_EQ(dom.attributes["tb-handbook@title"], "生存手册 · 1 项奖励待领取");

  app.action("handbook");
  ASSERT_EQ(dom.panel, "handbook");
  const std::string& html = dom.panelHtml;
  for (std::string_view part : {"荒野生存手册", "把每一件小事，变成旅程", "长昼夏 · 第 2 / 4 天", "体感 4℃ · 寒冷：寻找营火、披肩或喝鱼汤",
                                "约 15 分钟后进入丰收秋，世界暂停时不计时。", "<span class=\"current\">长昼夏</span>",
                                "把双手变成工具 <small>2 / 2</small>", "看见第二个清晨 <small>1 / 1</small>",
                                "奖励：浆果 ×4", "奖励：蛛丝 ×3、兽牙 ×3", "奖励：共鸣 ×10", "钓鱼：合成枝编钓竿",
                                "每季四个游戏日。每条手册奖励只可领取一次。"})
    EXPECT_TRUE(has(html, part)) << part;
  // Comparing the whole tag also proves that it carries no disabled attribute. The two buttons
  // checked next are both disabled, but for different reasons: one reward is taken, the other goal
  // is not yet reached.
  EXPECT_EQ(tagWith(html, "data-claim=\"tools\""), "<button type=\"button\" class=\"primary\" data-claim=\"tools\">");
  EXPECT_TRUE(has(html, "data-claim=\"night\" disabled>已领取"));
  EXPECT_TRUE(has(html, "data-claim=\"fish\" disabled>继续探索"));

  app.click({{"claim", "tools"}});
  // The bag was emptied earlier, so exactly 4 berries means the reward was paid once.
  EXPECT_EQ(s.inventory.get("berry"), 4);
  EXPECT_TRUE(has(dom.panelHtml, "data-claim=\"tools\" disabled>已领取"));
  app.refreshHud();
  EXPECT_EQ(dom.attributes["tb-handbook@title"], "生存手册 · 0 项奖励待领取");
}

}  // namespace
}  // namespace qiongli
