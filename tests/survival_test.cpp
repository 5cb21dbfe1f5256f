// The clock, the weather and the body: the rules that are easy to get subtly wrong.

#include "core/journey.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tick.h"
#include "core/world.h"
#include "game/install.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

// Every test starts from a fresh "explore" journey whose map nodes are cleared, sets the fields it
// needs straight on s, then calls a rule or steps the clock with tick. Nothing passes from one
// test to the next except what installGame() set up once for the suite.
class Survival : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  void SetUp() override {
    s = newJourney(20261022, "explore");
    s.nodes.clear();  // nothing to gather or bump into
  }
  // Places a building relative to the player, so distances hold wherever the journey starts. The
  // id comes from the current count, which keeps ids apart as long as nothing is removed. The
  // returned reference points into the vector and may dangle after the next push_back, so later
  // checks read s.buildings[0] instead.
  Building& addBuilding(std::string type, double dx, double dy, double fuel = 0) {
    Building b;
    b.id = "b" + std::to_string(s.buildings.size()) + "-0";
    b.type = std::move(type);
    b.x = s.player.x + dx;
    b.y = s.player.y + dy;
    b.fuel = fuel;
    s.buildings.push_back(b);
    return s.buildings.back();
  }
  void run(double seconds, Controls c = {}) {
    // Adding 0.1 over and over drifts a little, and without the 1e-9 margin run(7) could take a
    // 71st step. Steps of 0.1 also stay under the 0.12 cap on a step, so no time is lost.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) tick(s, 0.1, c);
  }
  GameState s;
};

// A day lasts 300 s, with dusk from 190 and night from 230. Four days make a season and four
// seasons a year of 4800 s. The rows sit on both sides of each boundary: 1199 is still night of
// day 4 in season 0, while 1200 opens day 1 of season 1.
TEST_F(Survival, PhasesAndSeasons) {
  struct Case { double time; const char* phase; int season; int seasonDay; };
  const Case cases[] = {
      {0, "day", 0, 1},       {189.9, "day", 0, 1}, {190, "dusk", 0, 1},  {229.9, "dusk", 0, 1},
      {230, "night", 0, 1},   {299.9, "night", 0, 1}, {300, "day", 0, 2}, {1199, "night", 0, 4},
      {1200, "day", 1, 1},    {4799, "night", 3, 4},  {4800, "day", 0, 1},
  };
  for (const Case& c : cases) {
    s.time = c.time;
    EXPECT_EQ(phase(s), c.phase) << c.time;
    // The qualified name is needed because the local variable hides the function season from its
    // own initializer onwards.
    Season season = qiongli::season(s);
    EXPECT_EQ(season.index, c.season) << c.time;
    EXPECT_EQ(season.day, c.seasonDay) << c.time;
  }
  s.time = 1100;
  EXPECT_EQ(season(s).remaining, 100);
  EXPECT_EQ(season(s).next, "长昼夏");
}

// Rain falls on even days from 55 to 145 s into the day: 355 to 445 on day 2, then again from 955.
// Intensity starts at 0.1 and gains 0.1 per second, so 360 gives 0.6 and 364 gives 1; it is back
// to 0.1 one second before the end. While dry, remaining counts to the next start (445 + 510 =
// 955); while raining, to the end.
TEST_F(Survival, RainWindowAndRamps) {
  struct Case { double time; bool raining; double intensity; bool warning; double remaining; };
  const Case cases[] = {
      {324, false, 0, false, 31},  {325, false, 0, true, 30}, {354.5, false, 0, true, 0.5},
      {355, true, 0.1, false, 90}, {360, true, 0.6, false, 85}, {364, true, 1, false, 81},
      {444, true, 0.1, false, 1},  {445, false, 0, false, 510}, {955, true, 0.1, false, 90},
      {190, false, 0, false, 165},
  };
  for (const Case& c : cases) {
    s.time = c.time;
    Weather w = weather(s);
    EXPECT_EQ(w.raining, c.raining) << c.time;
    EXPECT_NEAR(w.intensity, c.intensity, 1e-9) << c.time;
    EXPECT_EQ(w.warning, c.warning) << c.time;
    EXPECT_NEAR(w.remaining, c.remaining, 1e-9) << c.time;
  }
  // Never at dusk or night: the window lies in the daylight of even days.
  for (double t = 0; t < 4800; t += 1) {
    s.time = t;
    if (weather(s).raining) {
      EXPECT_EQ(phase(s), "day") << t;
    }
  }
}

// A long step is cut to 0.12 s. A zero, negative, NaN or infinite step, or a step on a dead
// journey, must leave the whole state equal to its copy, so a change to any compared field fails
// the test.
TEST_F(Survival, StepIsCappedAndIgnoresBadTimes) {
  double before = s.time;
  tick(s, 0.5, {});
  EXPECT_NEAR(s.time - before, 0.12, 1e-12);
  for (double bad : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
    GameState copy = s;
    tick(s, bad, {});
    EXPECT_EQ(s, copy) << bad;
  }
  s.status = "dead";
  GameState copy = s;
  tick(s, 0.1, {});
  EXPECT_EQ(s, copy);
}

// Clarity falls by 0.32 per second from the first dark step, but health is spared for 7 s and then
// falls by 2.4 per second.
TEST_F(Survival, DarknessGracePeriod) {
  s.time = 240;  // night
  s.player.hp = 100;
  s.player.clarity = 50;
  run(7);
  EXPECT_NEAR(s.darkTime, 7, 1e-6);
  EXPECT_EQ(s.player.hp, 100) << "no harm during the first 7 s";
  EXPECT_NEAR(s.player.clarity, 50 - 0.32 * 7, 1e-6) << "clarity drops at once";
  run(1);
  // One step of 0.1 s costs 0.24 health, so the 0.25 tolerance lets the step on the 7 s boundary
  // fall on either side of it.
  EXPECT_NEAR(s.player.hp, 100 - 2.4 * 1, 0.25);
  // A burning campfire ends the darkness.
  addBuilding("campfire", 30, 0, 200);
  tick(s, 0.1, {});
  EXPECT_EQ(s.darkTime, 0);
}

TEST_F(Survival, TorchOutlastsDarknessForOneStep) {
  // The torch runs out in step 12, after darkness was judged with it still lit.
  s.time = 240;
  s.inventory["torch"] = 1;
  s.torchOn = true;
  // Fuel for 0.05 s runs out inside a single 0.1 s step. The torch in the inventory is the one
  // burning, so burning out also takes the count from 1 to 0.
  s.torchFuel = 0.05;
  tick(s, 0.1, {});
  EXPECT_EQ(s.darkTime, 0);
  EXPECT_FALSE(s.torchOn);
  EXPECT_EQ(s.torchFuel, 0);
  EXPECT_EQ(s.inventory.get("torch"), 0);
  EXPECT_EQ(s.message->text, "火炬熄灭了。尽快回到营火旁。");
  tick(s, 0.1, {});
  EXPECT_NEAR(s.darkTime, 0.1, 1e-9);
}

// With a spare in the bag the torch stays on. The new one starts at a full 120, and the 0.05 s by
// which the step overran the old one is not charged to it.
TEST_F(Survival, SecondTorchStartsAtOneTwenty) {
  s.inventory["torch"] = 2;
  s.torchOn = true;
  s.torchFuel = 0.05;
  tick(s, 0.1, {});
  EXPECT_TRUE(s.torchOn);
  EXPECT_EQ(s.torchFuel, 120);
  EXPECT_EQ(s.inventory.get("torch"), 1);
}

// A fire burns 0.28 fuel per second by day and 1 at dusk and at night. Daytime rain multiplies the
// rate by 1.35, so at 400 a step of 0.1 s burns 0.0378.
TEST_F(Survival, CampfireBurnsByPhaseAndRain) {
  struct Case { double time; double rate; };
  const Case cases[] = {{100, 0.28}, {200, 1}, {250, 1}, {400, 0.28 * 1.35}};
  for (const Case& c : cases) {
    // Called by hand so that each row gets a fresh journey, in which its fire is buildings[0].
    SetUp();
    Building& fire = addBuilding("campfire", 300, 0, 100);
    s.time = c.time;
    tick(s, 0.1, {});
    EXPECT_NEAR(100 - s.buildings[0].fuel, c.rate * 0.1, 1e-9) << c.time;
    (void)fire;
  }
}

TEST_F(Survival, FireSecondsForecast) {
  Building fire;
  fire.type = "campfire";
  fire.fuel = 10;
  s.time = 300 + 100;  // 100 s into day 2, raining
  ASSERT_TRUE(weather(s).raining);
  // In the rain 10 fuel burns at 0.378 per second and lasts 26.46 s, reported rounded up as 27.
  // Dawn is at 600, hence 200 s away, and by day nightLeft is the whole night, 300 - 230 = 70.
  FireForecast f = fireSeconds(s, fire, true);
  EXPECT_EQ(f.seconds, 27);
  EXPECT_EQ(f.toDawn, 200);
  EXPECT_EQ(f.nightLeft, 70);
  // Across a dawn: 150 fuel at 250 s burns 50 in the night, 53.2 over the next
  // day's 190 s, and its last 46.8 at dusk: 286.8 s.
  fire.fuel = 150;
  s.time = 250;
  f = fireSeconds(s, fire, false);
  EXPECT_EQ(f.seconds, 287);
  EXPECT_EQ(f.nightLeft, 50);
}

// Several conditions fail at once at the start, so the reason given shows which check comes first.
// Hunger stays at 20 through the fuel, bedroll and time refusals, which proves that those three
// are checked before it.
TEST_F(Survival, SleepChecksInOrderAndJumpsToMorning) {
  Building& fire = addBuilding("campfire", 40, 0, 64);
  s.time = 2 * 300 + 250;  // day 3, night
  s.player.hunger = 20;
  auto sleep = [&] { return sleepAt(s, s.buildings[0]); };
  EXPECT_EQ(sleep().reason, "营火至少需要 65 燃料");
  s.buildings[0].fuel = 100;
  EXPECT_EQ(sleep().reason, "需要草编睡袋");
  s.inventory["bedroll"] = 1;
  s.time = 2 * 300 + 100;
  EXPECT_EQ(sleep().reason, "黄昏与夜晚才能休息");
  s.time = 2 * 300 + 250;
  EXPECT_EQ(sleep().reason, "饱食不足 30，先吃些食物");
  s.player.hunger = 80;
  s.enemies.push_back({"e1", s.player.x + 100, s.player.y, 20});
  EXPECT_EQ(sleep().reason, "附近有夜影，暂时无法安睡");
  s.enemies.clear();

  s.player.hp = 50;
  s.player.clarity = 90;
  s.darkTime = 5;
  const double nights = s.stats.nights;
  ActionResult r = sleep();
  ASSERT_TRUE(r.ok);
  // Day 4 begins at 900 and the sleeper wakes 8 s into it. The night costs 65 fuel and 24 hunger
  // and gives back 25 health, while clarity rises from 90 but stops at 100.
  EXPECT_EQ(s.time, 908);
  EXPECT_EQ(day(s), 4);
  EXPECT_EQ(s.stats.nights, nights + 1);
  EXPECT_EQ(s.buildings[0].fuel, 35);
  EXPECT_EQ(s.player.hunger, 56);
  EXPECT_EQ(s.player.hp, 75);
  EXPECT_EQ(s.player.clarity, 100);
  EXPECT_EQ(s.darkTime, 0);
  EXPECT_EQ(s.journal.front().text, "你在营火旁醒来。新的一天开始了。");
  // The next step does not count the skipped night again.
  tick(s, 0.1, {});
  EXPECT_EQ(s.stats.nights, nights + 1);
  EXPECT_EQ(s.journal.front().text, "你在营火旁醒来。新的一天开始了。");
  (void)fire;
}

// Each clock value lies 0.05 s before a boundary, so one 0.1 s step crosses it and writes the
// line. The newest journal entry is at the front.
TEST_F(Survival, DayAndPhaseLines) {
  s.time = 189.95;
  tick(s, 0.1, {});
  EXPECT_EQ(s.journal.front().text, "天色渐暗。准备营火、火炬和食物。");
  s.time = 229.95;
  s.torchOn = true;  // keep the night harmless
  s.inventory["torch"] = 1;
  s.torchFuel = 100;
  tick(s, 0.1, {});
  EXPECT_EQ(s.journal.front().text, "夜晚降临。留在光里，夜影惧怕火光。");
  s.time = 299.95;
  double nights = s.stats.nights;
  tick(s, 0.1, {});
  EXPECT_EQ(s.journal.front().text, "第 2 天。你平安度过了一个夜晚。");
  EXPECT_EQ(s.stats.nights, nights + 1);
}

// Sprinting raises the rate from 0.065 to 0.12 only while the player also moves, as the row with
// sprint alone shows. Tier 7 halves the normal rate, and at tier 9 even a sprint costs nothing.
TEST_F(Survival, HungerRates) {
  struct Case { Controls c; int level; double rate; };
  const Case cases[] = {
      {{}, 1, 0.065}, {{.x = 1}, 1, 0.065}, {{.x = 1, .sprint = true}, 1, 0.12},
      {{.sprint = true}, 1, 0.065}, {{}, 7, 0.0325}, {{.x = 1, .sprint = true}, 9, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    s.level = c.level;
    s.player.hunger = 50;
    tick(s, 0.1, c.c);
    EXPECT_NEAR(50 - s.player.hunger, c.rate * 0.1, 1e-9) << c.level;
  }
}

// An empty stomach costs 0.7 health per second. The first step leaves 0.1 - 0.07 = 0.03, the
// second would go below zero, so health stops at 0 and the journey ends.
TEST_F(Survival, StarvationAndDeath) {
  s.player.hunger = 0;
  s.player.hp = 0.1;
  tick(s, 0.1, {});
  EXPECT_EQ(s.status, "playing") << "0.07 lost, 0.03 left";
  tick(s, 0.1, {});
  EXPECT_EQ(s.status, "dead");
  EXPECT_EQ(s.player.hp, 0);
  EXPECT_EQ(s.journal.front().text, "旅程在这里停下。你的脚步仍留在这片土地上。");
}

TEST_F(Survival, ShoreKeeperRescueOncePerJourney) {
  s.status = "dead";
  s.player.hp = 0;
  s.player.x = 1500;
  s.inventory["wood"] = 7;
  ActionResult r = recover(s);
  ASSERT_TRUE(r.ok) << r.reason.value_or("");
  EXPECT_EQ(r.reason, "守岸人把你带回岸边。新手救援已使用，本次不损失背包物资。");
  EXPECT_TRUE(r.teleported.value_or(false));
  EXPECT_EQ(s.status, "playing");
  EXPECT_EQ(s.player.x, 1260);
  EXPECT_EQ(s.player.hp, 80);
  EXPECT_EQ(s.player.hunger, 70);
  EXPECT_EQ(s.inventory.get("wood"), 7);
  EXPECT_EQ(expedition(s)->invulnerable, 6);
  // Day and tier still qualify here, so it is the rescue already spent that refuses the second
  // call.
  s.status = "dead";
  EXPECT_FALSE(recover(s).ok) << "only once";
}

TEST_F(Survival, RescueRefused) {
  struct Case { const char* name; void (*change)(GameState&); };
  const Case cases[] = {
      {"day 4", [](GameState& g) { g.time = 3 * 300 + 10; }},
      {"tier 2", [](GameState& g) { g.level = 2; }},
      {"survival mode", [](GameState& g) { g = newJourney(20261022, "survival"); g.status = "dead"; }},
  };
  for (const Case& c : cases) {
    SetUp();
    s.status = "dead";
    c.change(s);
    EXPECT_FALSE(recover(s).ok) << c.name;
    EXPECT_EQ(s.status, "dead") << c.name;
  }
}

// Nothing is reset between the checks, so each value builds on the one before and their order
// matters: night takes 7 off, wetness of 40 takes 2 more, the coat adds 12 and the campfire 2.
TEST_F(Survival, FeltTemperature) {
  s.time = 28;  // spring day
  EXPECT_EQ(feltTemperature(s), 22);
  s.time = 240;
  EXPECT_EQ(feltTemperature(s), 15);
  wilderness(s)->wetness = 40;
  EXPECT_EQ(feltTemperature(s), 13);
  s.inventory["coat"] = 1;
  EXPECT_EQ(feltTemperature(s), 25);
  addBuilding("campfire", 100, 0, 10);
  EXPECT_EQ(feltTemperature(s), 27);
  s.level = 8;
  EXPECT_EQ(feltTemperature(s), 25);
}

// Full rain adds 1.05 wetness per second. Near a shelter it falls by 0.7 per second instead, from
// 0.105 to 0.035, and a fire then removes more than is left.
TEST_F(Survival, WetnessInRainAndByFire) {
  s.time = 364;  // full rain
  tick(s, 0.1, {});
  EXPECT_NEAR(wilderness(s)->wetness, 0.105, 1e-9);
  addBuilding("shelter", 100, 0);
  tick(s, 0.1, {});
  EXPECT_NEAR(wilderness(s)->wetness, 0.035, 1e-9);
  addBuilding("campfire", 50, 0, 100);
  tick(s, 0.1, {});
  EXPECT_EQ(wilderness(s)->wetness, 0) << "the fire wins and the floor is 0";
}

TEST_F(Survival, WarningsSortedBySeverity) {
  s.time = 240;  // night, unlit
  s.player.hunger = 30;
  std::vector<SurvivalWarning> w = survivalWarnings(s);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0].id, "dark");
  EXPECT_EQ(w[1].id, "hunger");
  EXPECT_EQ(w[1].title, "该准备下一餐了");
  EXPECT_EQ(w[1].food, "berry");
  // At the sprinting rate 30 hunger lasts 30 / 0.12 = 250 s, which is 0.83 of a 300 s day and is
  // shown as 0.8.
  EXPECT_NE(w[1].detail.find("当前饱食 30。按持续奔跑估算，约 0.8 个游戏日后耗尽"), std::string::npos) << w[1].detail;
  EXPECT_EQ(survivalHint(s), "☾ 缺光 · 查看解决办法");
  // By day the darkness warning no longer applies, and with hunger still at 30 the hint falls back
  // to its general line.
  s.time = 100;
  EXPECT_EQ(survivalHint(s), "生存准备 ›");
}

// The step from 49.95 passes respawnAt. Growing up makes the tree available, clears both the
// sapling mark and the timer, and pays 1 resonance.
TEST_F(Survival, SaplingsGiveResonanceWhenGrown) {
  MapNode n{.id = "p1", .type = "tree", .x = 900, .y = 1500, .hp = 3, .available = false, .respawnAt = 50};
  n.sapling = true;
  s.nodes.push_back(n);
  s.time = 49.95;
  tick(s, 0.1, {});
  EXPECT_TRUE(s.nodes[0].available);
  EXPECT_FALSE(s.nodes[0].sapling.has_value());
  EXPECT_EQ(s.nodes[0].respawnAt, 0);
  EXPECT_EQ(s.resonance, 1);
}

TEST_F(Survival, ClassicDrillProducesOdysseyDrillDoesNot) {
  for (const char* campaign : {"classic", "odyssey"}) {
    // The journey is replaced before the drill is added, because addBuilding returns a reference
    // into s.
    s = std::string(campaign) == "odyssey" ? newOdysseyJourney(3) : newJourney(3);
    Building& drill = addBuilding("drill", 300, 0);
    drill.productionAt = s.time - 40;
    tick(s, 0.1, {});
    EXPECT_EQ(s.buildings[0].stored, std::string(campaign) == "classic" ? 2 : 0) << campaign;
  }
}

}  // namespace
}  // namespace qiongli
