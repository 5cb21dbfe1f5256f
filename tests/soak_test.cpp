// Thirty game days of random play in each campaign: nothing in the journey may
// become NaN, leave the ranges a save must keep, or run time backwards.

#include "core/journey.h"
#include "core/movement.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tick.h"
#include "core/world.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qiongli {
namespace {

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The ranges a loaded save is held to, checked on the live record.
void expectSaveable(const GameState& s) {
  constexpr double big = 1e9;
  const Player& p = s.player;
  ASSERT_TRUE(within(s.time, 0, big));
  ASSERT_TRUE(within(p.x, 0, 3600) && within(p.y, 0, 2800)) << p.x << "," << p.y;
  ASSERT_TRUE(within(p.hp, 0, 200)) << p.hp;
  ASSERT_TRUE(within(p.hunger, 0, 100) && within(p.clarity, 0, 100)) << p.hunger << " " << p.clarity;
  for (const auto& [id, n] : s.inventory) ASSERT_TRUE(n >= 0 && n <= 9999 && ITEMS().contains(id)) << id;
  for (const auto& [id, d] : s.durability) {
    const ItemRow* row = ITEMS().find(id);
    ASSERT_TRUE(row && within(d, 0, row->durability)) << id << " " << d;
  }
  ASSERT_LE(s.nodes.size(), 1500u);
  for (const MapNode& n : s.nodes)
    ASSERT_TRUE(within(n.hp, 0, 10) && within(n.respawnAt, 0, big) && within(n.x, 0, 3600)) << n.id;
  for (const Building& b : s.buildings)
    ASSERT_TRUE(within(b.fuel, 0, 300) && within(b.stored, 0, 30) && within(b.readyAt, 0, big)) << b.id;
  for (double v : {s.insight, s.resonance, s.ecology, static_cast<double>(s.messageSeq), s.torchFuel,
                   s.darkTime, s.enemyClock, s.attackCooldown, s.interactCooldown, s.meditationCooldown})
    ASSERT_TRUE(within(v, 0, big)) << v;
  ASSERT_TRUE(within(s.ecology, 0, 100));
  ASSERT_LE(s.journal.size(), 80u);
  ASSERT_LE(s.explored.size(), 23u * 18u);
  if (const LivingState* body = living(s)) {
    ASSERT_TRUE(within(body->temperature, -20, 60));
  }
  if (const WildernessState* w = wilderness(s)) {
    ASSERT_TRUE(within(w->wetness, 0, 100));
  }
  // Whatever play reaches saves to a text that loads back to the same journey
  // (less what a load always resets) and saves the same way again.
  std::string text = serializeState(s);
  GameState back = parseSave(text);
  GameState expected = s;
  resetTransient(expected);
  if (WildernessState* w = wilderness(expected)) {
    w->particles.reset();
    w->impact.reset();
  }
  if (ExpeditionState* e = expedition(expected)) {
    e->shot.reset();
    for (Creature& c : e->creatures) {
      c.warning.reset();
      c.alert = 0;
    }
  }
  EXPECT_EQ(serializeState(back), serializeState(expected));
}

void soak(GameState s, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> axis(-1, 1), coin(0, 3);
  std::uniform_real_distribution<double> px(300, 3300), py(300, 2500);
  // Something to burn and eat so the journey lasts, and tools so gathering wears them.
  s.inventory["torch"] = 5;
  s.inventory["axe"] = 1;
  s.durability["axe"] = 90;
  s.inventory["pickaxe"] = 1;
  s.durability["pickaxe"] = 110;
  s.buildings.push_back({.builtAt = 28, .id = "b0-2800", .type = "campfire", .x = 1300, .y = 1640, .fuel = 150});
  s.buildings.push_back({.builtAt = 28, .id = "b1-2800", .type = "drill", .x = 2000, .y = 1200, .productionAt = 28});
  s.buildings.push_back({.builtAt = 28, .id = "b2-2800", .type = "farm", .x = 1200, .y = 1700, .readyAt = 103});
  Controls c;
  const double dt = 0.1;
  double last = s.time;
  for (int step = 0; s.time < 30 * 300; ++step) {
    if (step % 5 == 0) {
      c = {static_cast<double>(axis(random)), static_cast<double>(axis(random)), coin(random) == 0,
           coin(random) != 0, coin(random) == 0};
      if (coin(random) == 0) c.x = c.y = 0;
      if (step % 40 == 0) walkTo(s, px(random), py(random));
      if (step % 300 == 0) s.torchOn = !s.torchOn;
      if (step % 900 == 0) s.buildings[0].fuel = 150;
      if (step % 50 == 0 && s.player.hunger < 40) s.player.hunger += 30;
    }
    if (s.status == "dead") {
      if (!recover(s).ok) {
        s.status = "playing";
        s.player.hp = 40;
      }
    }
    tick(s, dt, c);
    ASSERT_GE(s.time, last);
    last = s.time;
    if (step % 600 == 0) {
      expectSaveable(s);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  expectSaveable(s);
  EXPECT_GT(s.stats.nights, 20);
}

TEST(Soak, ThirtyDaysClassic) {
  installGame();
  soak(newJourney(7), 1);
}

TEST(Soak, ThirtyDaysOdyssey) {
  installGame();
  soak(newOdysseyJourney(11), 2);
}

}  // namespace
}  // namespace qiongli
