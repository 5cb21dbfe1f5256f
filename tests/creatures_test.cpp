// Creatures and combat: hits by weapon and kind, splash and stun, phases,
// warnings, charges, respawn, aggro, night shadows, dodges, equipping, the
// save check of the section, and the drills.

#include "core/creatures.h"
#include "core/crafting.h"
#include "core/drill.h"
#include "core/journey.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/tick.h"
#include "core/world.h"
#include "game/install.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "tests/scoped_module.h"

#include "tests/bare_journey.h"

#include <gtest/gtest.h>

#include <functional>

namespace qiongli {
namespace {

// Checks the combat rules by building a small game state by hand, running one rule on it and
// comparing the result with exact numbers. bare() gives the starting state, arm() and
// addCreature() put a weapon and targets into it, and calls such as attack, stepCreatures,
// stepShadows or dodge then change that state in place. The save tests pass a state through
// serializeState and parseSave, with or without damage to the JSON in between. The drill tests
// drive a CombatDrill, which carries a state of its own. The tests share the installed game
// tables, and two of them add a module for their own scope.
class Combat : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite, so the tables are filled before
  // a test looks up a kind, an item or a weapon.
  static void SetUpTestSuite() { installGame(); }
};

// A journey with an empty map and an empty bag, at midday, the player on open land.
GameState bare() {
  GameState s = testkit::bare();
  // Wear entries start out empty, so a weapon or armour has exactly the durability that a test
  // gives it.
  s.durability.clear();
  s.time = 100;
  return s;
}

// Sets the equipped weapon directly instead of through equip(), so the refusals of equip() play no
// part. A weapon armed earlier stays in the bag. With the default of 50, one hit leaves 49.
void arm(GameState& s, const std::string& weapon, double durability = 50) {
  s.inventory[weapon] = 1;
  s.durability[weapon] = durability;
  expedition(s)->equipped = weapon;
}

// Places a creature relative to the player's position at the time of the call, with its home on
// the same spot. The returned reference points into the creatures vector, so a later addCreature
// may invalidate it. Set fields through it first, and afterwards read by index.
Creature& addCreature(GameState& s, const std::string& kind, double dx, double dy = 0) {
  Creature c;
  // The id comes from the current count, giving c0, c1 and so on. That keeps ids distinct as long
  // as no creature is removed.
  c.id = "c" + std::to_string(expedition(s)->creatures.size());
  c.kind = kind;
  c.x = c.homeX = s.player.x + dx;
  c.y = c.homeY = s.player.y + dy;
  // The kind must be in the table, as the lookup result is used unchecked. A kind from a
  // ScopedModule therefore needs that module to be in place first.
  c.hp = CREATURES().find(kind)->hp;
  c.cooldown = 1;
  expedition(s)->creatures.push_back(c);
  return expedition(s)->creatures.back();
}

// Takes the place of walkable where a test is about who moves and in which direction, so that
// terrain cannot stop a creature and blur the result.
bool everywhere(const GameState&, double, double) { return true; }

TEST_F(Combat, TablesNameRealThings) {
  for (const CreatureRow* c : CREATURES()) {
    for (const Amount& a : c->drop) EXPECT_TRUE(ITEMS().contains(a.id)) << c->id << " drops " << a.id;
    EXPECT_GT(c->hp, 0) << c->id;
    EXPECT_FALSE(c->tip.empty()) << c->id;
  }
  // The count is fixed on purpose: adding or removing a creature kind means changing this number
  // too.
  EXPECT_EQ(CREATURES().size(), 9u);
  for (const WeaponRow& w : weapons()) {
    EXPECT_TRUE(isWeapon(w.id)) << w.id;
    // An empty ammo field means that the weapon uses none, so only named ammo has to exist as an
    // item.
    if (!w.ammo.empty()) {
      EXPECT_TRUE(ITEMS().contains(w.ammo)) << w.id;
    }
  }
}

// Each row runs on a fresh state with one target. The spear shows the spread by kind: 20 on a
// shadow, 40 on a boar (20 x 2) and 11 on a rockling (20 x 0.55). The two bare-handed rows bracket
// the reach between 80 and 90.
TEST_F(Combat, HitsByWeaponAndKind) {
  struct Case {
    const char* weapon;  // empty: bare hands
    const char* target;  // a creature kind, or "shadow"
    double distance;
    double damage;       // lost hp; 0: out of reach
  };
  const Case cases[] = {
      {"spear", "rockling", 60, 11},  {"spear", "boar", 60, 40},     {"spear", "shadow", 60, 20},
      {"", "boar", 80, 5},            {"", "boar", 90, 0},           {"hammer", "rockling", 60, 54},
      {"bow", "boar", 340, 38},       {"frostSpear", "emberling", 140, 62},
  };
  for (const Case& c : cases) {
    GameState s = bare();
    if (*c.weapon) arm(s, c.weapon);
    // Arrows are in the bag for every row, so the bow is not refused for lack of ammo.
    s.inventory["arrow"] = 3;
    double before = 0;
    // Health is read through a function because shadows and creatures live in different lists, and
    // because a shadow may be gone from its list after the attack. A missing shadow counts as 0
    // hp.
    std::function<double()> hp;
    if (std::string(c.target) == "shadow") {
      s.enemies.push_back({"e1", s.player.x + c.distance, s.player.y, 35});
      before = 35;
      hp = [&] { return s.enemies.empty() ? 0.0 : s.enemies[0].hp; };
    } else {
      addCreature(s, c.target, c.distance);
      before = expedition(s)->creatures[0].hp;
      hp = [&] { return expedition(s)->creatures[0].hp; };
    }
    ActionResult r = attack(s);
    const std::string label = std::string(*c.weapon ? c.weapon : "hands") + " vs " + c.target;
    // Swinging at nothing still costs a short cooldown of 0.25, unlike a refusal for missing ammo
    // or power, which leaves the cooldown at 0.
    if (c.damage == 0) {
      EXPECT_EQ(r.reason, "攻击范围内没有目标") << label;
      EXPECT_EQ(s.attackCooldown, 0.25) << label;
      EXPECT_DOUBLE_EQ(hp(), before) << label;
      continue;
    }
    EXPECT_TRUE(r.ok) << label;
    EXPECT_DOUBLE_EQ(before - hp(), c.damage) << label;
  }
}

TEST_F(Combat, RefusalsOfPowerAndAmmoChangeNothing) {
  GameState s = bare();
  arm(s, "bow");
  addCreature(s, "boar", 150);
  EXPECT_EQ(attack(s).reason, "缺少箭矢");
  // Arming the second weapon leaves the bow in the bag. The refusal before it set no cooldown, so
  // this attack gets as far as its own reason.
  arm(s, "arcblade");
  EXPECT_EQ(attack(s).reason, "便携晶能不足，使用晶能电池或换回普通武器");
  EXPECT_EQ(s.attackCooldown, 0) << "a refusal is not a swing";
  EXPECT_EQ(expedition(s)->creatures[0].hp, 60);
  // While the cooldown runs, an attack fails without giving a reason, so a caller must not expect
  // text with every failure.
  s.attackCooldown = 0.1;
  ActionResult cooling = attack(s);
  EXPECT_FALSE(cooling.ok);
  EXPECT_FALSE(cooling.reason);
}

TEST_F(Combat, TheHammerSplashesStunsAndCancels) {
  GameState s = bare();
  arm(s, "hammer");
  // The rockling is the target because it is nearest: 60 away, against 70 for the spider and about
  // 92 for the boar.
  Creature& near = addCreature(s, "rockling", 60);
  addCreature(s, "boar", 20, 90);  // 98 from the target: within the splash
  addCreature(s, "spider", -70);   // in reach, 130 from the target: beyond it
  // All three get a warning beforehand, so the test can tell the cancelled ones from the one that
  // must survive.
  for (Creature& c : expedition(s)->creatures) c.warning = CreatureWarning{.kind = "slam", .radius = 105, .left = 1, .total = 1};
  (void)near;
  ASSERT_TRUE(attack(s).ok);
  const auto& cs = expedition(s)->creatures;
  EXPECT_EQ(cs[0].hp, 110 - 54);
  // The boar loses 27 from the splash, half of the 54 that the target takes.
  EXPECT_EQ(cs[1].hp, 60 - 27);
  // 42 is the spider's full health: being within the hammer's reach is not enough, it has to be
  // near the target.
  EXPECT_EQ(cs[2].hp, 42);
  for (int i : {0, 1}) {
    EXPECT_EQ(cs[i].stun, 0.6) << i;
    EXPECT_FALSE(cs[i].warning) << i;
    EXPECT_EQ(cs[i].alert, 4) << i;
  }
  EXPECT_TRUE(cs[2].warning);
  EXPECT_EQ(expedition(s)->shot->label, "钝击 · 打断");
  // Two creatures were hit, but the swing wears the hammer once, from 50 to 49.
  EXPECT_EQ(s.durability.get("hammer"), 49);
}

// A warden whose shape and weakness change by thirds of its health.
constexpr CreatureRow kPhased[] = {{.id = "testwarden", .name = "试炼守卫", .hp = 300, .damage = 20, .speed = 40,
                                    .kind = "slam", .weak = "fire", .boss = true, .phases = {"slam", "beam", "ring"},
                                    .phaseWeak = {"blunt", "frost", "fire"}, .drop = {{"riftcore", 1}}}};

TEST_F(Combat, AWardenChangesPhaseOnceAtAThird) {
  // Must come before addCreature, which looks the warden up in the table, and must outlive the
  // later calls that read its phases.
  ScopedModule phased({.name = "phased", .creatures = kPhased});
  GameState s = bare();
  arm(s, "spear");
  Creature& w = addCreature(s, "testwarden", 60);
  // With 300 hp the phases meet at 200 and 100. At 210 the warden is still in phase 0, and a hit
  // of 20 takes it to 190, just inside phase 1.
  w.hp = 210;  // 1/3 lost after a spear hit of 20
  w.warning = CreatureWarning{.kind = "slam", .radius = 170, .left = 1, .total = 1};
  EXPECT_EQ(creatureDanger(w)->phase, 0);
  const std::int64_t seq = s.messageSeq;
  ASSERT_TRUE(attack(s).ok);
  const Creature& after = expedition(s)->creatures[0];
  EXPECT_EQ(after.hp, 190);
  EXPECT_EQ(creatureDanger(after)->phase, 1);
  EXPECT_EQ(creatureDanger(after)->kind, "beam");
  EXPECT_EQ(creatureDanger(after)->weak, "frost");
  // The slam announced in the old phase is dropped, and the cooldown of 1.5 gives the player a
  // pause before the new attack.
  EXPECT_FALSE(after.warning);
  EXPECT_EQ(after.cooldown, 1.5);
  EXPECT_EQ(s.message->text, "试炼守卫进入第 2 阶段，攻击与弱点已改变。");
  EXPECT_EQ(s.messageSeq, seq + 1);
  // Without this reset the second attack would be refused as cooling down, and the unchanged
  // message count would prove nothing. The hit takes 190 to about 170, still well above the next
  // border at 100.
  s.attackCooldown = 0;
  attack(s);
  EXPECT_EQ(s.messageSeq, seq + 1) << "a second hit in the same phase says nothing";
}

// Pins the edges of the three shapes. The ring spares its hole, so 10 is inside the inner 40 and
// misses, and its outer edge is exclusive, so exactly 105 misses. The beam reaches 26 to either
// side and has flat ends: 10 before its origin or 10 past its end misses although both lie within
// 26 of an end point. Other kinds, such as a charge, are a plain disc.
TEST_F(Combat, WarningsHitWhereTheyAim) {
  struct Case {
    const char* name;
    CreatureWarning w;
    Point at;
    bool hits;
  };
  const CreatureWarning ring{.kind = "ring", .x = 0, .y = 0, .radius = 105, .innerRadius = 40};
  const CreatureWarning beam{.kind = "beam", .ox = 0, .oy = 0, .x = 200, .y = 0, .radius = 26};
  const Case cases[] = {
      {"ring centre is safe", ring, {10, 0}, false}, {"ring band", ring, {60, 0}, true},
      {"ring outside", ring, {105, 0}, false},       {"beam band", beam, {100, 25}, true},
      {"beam beside", beam, {100, 27}, false},       {"beam behind its origin", beam, {-10, 0}, false},
      {"beam past its end", beam, {210, 0}, false},  {"disc", {.kind = "charge", .radius = 58}, {57, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(warningHits(c.w, c.at), c.hits) << c.name;
}

TEST_F(Combat, AChargeEndsWhereItAimedUnlessThatIsSea) {
  GameState s = bare();
  Creature& boar = addCreature(s, "boar", 100);
  // With 0.01 left and a step of 0.05, the warning runs out within the single step below, so the
  // charge lands at once.
  boar.warning = CreatureWarning{.kind = "charge", .damage = 12, .x = s.player.x, .y = s.player.y, .radius = 58, .left = 0.01, .total = 1};
  stepCreatures(s, 0.05, walkable);
  EXPECT_EQ(expedition(s)->creatures[0].x, s.player.x);
  EXPECT_EQ(s.player.hp, 88);
  EXPECT_EQ(expedition(s)->creatures[0].cooldown, 2.4);

  GameState sea = bare();
  Creature& b = addCreature(sea, "boar", 100);
  // The aim at (10, 10) is in the sea, which walkable rejects, so the boar stays where it was. The
  // player is far from that point and keeps full health.
  b.warning = CreatureWarning{.kind = "charge", .damage = 12, .x = 10, .y = 10, .radius = 58, .left = 0.01, .total = 1};
  const Point start{b.x, b.y};
  stepCreatures(sea, 0.05, walkable);
  EXPECT_EQ(expedition(sea)->creatures[0].x, start.x);
  EXPECT_EQ(expedition(sea)->creatures[0].y, start.y);
  EXPECT_EQ(sea.player.hp, 100);
}

TEST_F(Combat, ArmourAndDodgesSoftenTheBlow) {
  GameState s = bare();
  // Armour with 5 durability is used up by this one blow, yet it still softens it: the player
  // loses 4, not 8.
  s.inventory["armor"] = 1;
  s.durability["armor"] = 5;
  Creature& spider = addCreature(s, "spider", 100);
  spider.warning = CreatureWarning{.kind = "ranged", .damage = 8, .x = s.player.x, .y = s.player.y, .radius = 58, .left = 0.01, .total = 1};
  stepCreatures(s, 0.05, walkable);
  EXPECT_EQ(s.player.hp, 100 - 4);  // 8 x 0.55 rounds to 4
  EXPECT_EQ(s.inventory.get("armor"), 0) << "worn out";
  EXPECT_EQ(expedition(s)->slowed, 2) << "a spider's web slows";

  GameState safe = bare();
  // The same 0.65 that a dodge grants. It outlasts the 0.05 step, so it is still running when the
  // charge lands on the player's spot.
  expedition(safe)->invulnerable = 0.65;
  Creature& boar = addCreature(safe, "boar", 100);
  boar.warning = CreatureWarning{.kind = "charge", .damage = 12, .x = safe.player.x, .y = safe.player.y, .radius = 58, .left = 0.01, .total = 1};
  stepCreatures(safe, 0.05, walkable);
  EXPECT_EQ(safe.player.hp, 100);
}

TEST_F(Combat, DefeatDropsCountsAndRespawns) {
  GameState s = bare();
  arm(s, "spear");
  Creature& boar = addCreature(s, "boar", 60);
  // Set before the warden is added, because that call may move the vector and leave this reference
  // dangling.
  boar.hp = 10;
  // The offset of (60, 10) is about 60.8 away, just behind the boar at 60, so the first attack
  // takes the boar and the second the warden.
  Creature& warden = addCreature(s, "mosswarden", 60, 10);
  warden.hp = 5;
  const double insight = s.insight;
  ASSERT_TRUE(attack(s).ok);  // the boar is nearer
  EXPECT_EQ(s.inventory.get("meat"), 2);
  EXPECT_EQ(s.inventory.get("fang"), 1);
  EXPECT_EQ(s.message->text, "击败苔角林猪 · 生肉 ×2、兽牙 ×1");
  EXPECT_EQ(expedition(s)->kills.get("boar"), 1);
  // The respawn time is an absolute time on the game clock. For the warden it stays 0, which means
  // that no return is planned.
  EXPECT_EQ(expedition(s)->creatures[0].respawnAt, s.time + 240);
  s.attackCooldown = 0;
  ASSERT_TRUE(attack(s).ok);
  // The sum is written as two parts, 2 for the boar and 8 for the warden.
  EXPECT_EQ(s.insight, insight + 2 + 8);
  EXPECT_EQ(expedition(s)->bosses, std::vector<std::string>{"mosswarden"});
  EXPECT_EQ(expedition(s)->creatures[1].respawnAt, 0);
  // rfind with position 0 tests for a prefix, so the rest of the journal line may vary.
  EXPECT_EQ(s.journal.front().text.rfind("击败苔冠守卫", 0), 0u);
  EXPECT_EQ(s.stats.defeated, 2);

  // Four minutes of the map later the boar is back at home; the warden never.
  s.player.x += 1000;  // out of everyone's reach
  // 4800 steps of 0.05 make 240 s. The extra step carries the clock past the respawn time even if
  // the repeated additions fall slightly short. The loop moves the clock itself alongside
  // stepCreatures.
  for (int i = 0; i < 240 * 20 + 1; ++i) {
    s.time += 0.05;
    stepCreatures(s, 0.05, everywhere);
  }
  const auto& cs = expedition(s)->creatures;
  EXPECT_EQ(cs[0].hp, 60);
  EXPECT_EQ(cs[0].respawnAt, 0);
  EXPECT_LE(cs[1].hp, 0);
  // A second defeat of the warden does not list it twice.
  expedition(s)->creatures[1].hp = 1;
  // The warden is brought to the player, who is now 1000 away from the respawned boar, so the
  // warden is the one in reach.
  expedition(s)->creatures[1].x = s.player.x + 30;
  expedition(s)->creatures[1].y = s.player.y;
  s.attackCooldown = 0;
  attack(s);
  EXPECT_EQ(expedition(s)->bosses.size(), 1u);
}

// The last point of durability still pays for a full hit. Only then does the spear leave both bag
// and hand, and with no other spear to fall back on the player is bare-handed.
TEST_F(Combat, AWornOutWeaponLeavesTheHand) {
  GameState s = bare();
  arm(s, "spear", 1);
  addCreature(s, "boar", 60);
  ASSERT_TRUE(attack(s).ok);
  EXPECT_EQ(s.inventory.get("spear"), 0);
  EXPECT_FALSE(expedition(s)->equipped);
  EXPECT_EQ(s.message->text, "武器损坏，请返回营地重新制作。");
  EXPECT_EQ(equippedWeapon(s), "");
}

// Pairs of distances one unit either side of a limit pin the radii: 140 for the boar, 280 for the
// rockling, 340 for the mosswarden, and 550 for a boar that is on alert.
TEST_F(Combat, AggroRadiiByKindAndAlert) {
  struct Case {
    const char* kind;
    double distance;
    double alert;
    bool engages;
  };
  const Case cases[] = {
      {"boar", 139, 0, true},        {"boar", 141, 0, false},        {"spider", 141, 0, false},
      {"rockling", 279, 0, true},    {"rockling", 281, 0, false},    {"mosswarden", 339, 0, true},
      {"mosswarden", 341, 0, false}, {"boar", 549, 1, true},         {"boar", 551, 1, false},
  };
  for (const Case& c : cases) {
    GameState s = bare();
    Creature& cr = addCreature(s, c.kind, c.distance);
    cr.alert = c.alert;
    cr.cooldown = 5;      // engaged creatures close in rather than strike
    cr.homeX = cr.x + 200;  // idle ones wander back home, away from the player
    const double before = cr.x;
    stepCreatures(s, 0.1, everywhere);
    // The creature starts at a larger x than the player and its home lies 200 further out.
    // Engaging gives a positive value and wandering home a negative one, so the sign alone
    // decides.
    const double moved = before - expedition(s)->creatures[0].x;  // towards the player at smaller x
    EXPECT_EQ(moved > 0, c.engages) << c.kind << " at " << c.distance << " moved " << moved;
  }
}

// The lure lies where the player stood, and the player then moves 120 towards smaller y. The boar
// starts level with the player and about 323 from the lure (300 across, 120 down), so a growing y
// and a distance under 300 show that it went for the lure.
TEST_F(Combat, LuresDrawOrdinaryCreaturesAway) {
  GameState s = bare();
  s.inventory["lure"] = 4;
  ASSERT_TRUE(useItem(s, "lure").ok);
  const Point lure{s.player.x, s.player.y};
  s.player.y -= 120;  // step aside
  Creature& boar = addCreature(s, "boar", 300);
  addCreature(s, "mosswarden", 320);
  (void)boar;
  for (int i = 0; i < 20; ++i) stepCreatures(s, 0.05, everywhere);
  const auto& cs = expedition(s)->creatures;
  EXPECT_GT(cs[0].y, s.player.y + 5) << "the boar heads for the lure";
  EXPECT_LT(distance(cs[0].x, cs[0].y, lure.x, lure.y), 300);
  EXPECT_FALSE(cs[0].warning);
  // Four lures were in the bag and three may lie out at once, so the last refusal comes from the
  // limit and not from an empty bag.
  EXPECT_TRUE(useItem(s, "lure").ok);
  EXPECT_TRUE(useItem(s, "lure").ok);
  EXPECT_EQ(useItem(s, "lure").reason, "当前地图最多同时放置三处诱饵");
}

TEST_F(Combat, NightShadowsSpawnHuntAndFleeLight) {
  GameState s = bare();
  s.time = 300 * 2 + 240;  // night
  ASSERT_EQ(phase(s), "night");
  int steps = 0;
  // The loop counts calls until a shadow appears. The 191st step of 0.1 s is the one just past 19
  // s.
  for (; steps < 300 && s.enemies.empty(); ++steps) stepShadows(s, 0.1);
  EXPECT_EQ(steps, 191) << "the first one after 19 s";
  ASSERT_EQ(s.enemies.size(), 1u);
  // The shadow appears 430 away and moves 8 in the same step, hence 422.
  EXPECT_NEAR(distance(s.enemies[0].x, s.enemies[0].y, s.player.x, s.player.y), 430 - 8, 1e-6) << "and it comes on";
  // Four shadows and a spawn clock far beyond the 19 s make another one due, so only the limit can
  // hold it back.
  s.enemies.assign(4, s.enemies[0]);
  s.enemyClock = 100;
  stepShadows(s, 0.1);
  EXPECT_EQ(s.enemies.size(), 4u) << "four at most";

  // A shadow beside an unlit player strikes: 11 hp, 4 clarity, then waits.
  GameState dark = bare();
  dark.time = 840;
  dark.enemies.push_back({"e1", dark.player.x + 20, dark.player.y, 35});
  stepShadows(dark, 0.05);
  EXPECT_EQ(dark.player.hp, 89);
  EXPECT_EQ(dark.player.clarity, 96);
  // The second step follows while the shadow is still waiting after its strike, so health stays at
  // 89.
  stepShadows(dark, 0.05);
  EXPECT_EQ(dark.player.hp, 89);

  // With the torch burning the player is lit: no strike, and the lit shadow runs.
  dark.torchOn = true;
  // The test sets all three parts of a burning torch: the switch, the fuel and the item in the
  // bag.
  dark.torchFuel = 100;
  dark.inventory["torch"] = 1;
  dark.enemies = {{"e2", dark.player.x + 100, dark.player.y, 35}};
  stepShadows(dark, 0.1);
  // From 100 to 112 in a step of 0.1 s: the lit shadow flees at 120 per second.
  EXPECT_NEAR(dark.enemies[0].x, dark.player.x + 112, 1e-6);
  dark.enemies[0].x = dark.player.x + 10;
  stepShadows(dark, 0.05);
  EXPECT_EQ(dark.player.hp, 89);

  // Daylight clears them.
  dark.time = 1000;
  // Runs a whole tick instead of stepShadows alone. At 1000 the clock stands 100 into a 300 s day,
  // the same hour that bare() uses.
  tick(dark, 0.05, {});
  EXPECT_TRUE(dark.enemies.empty());
}

TEST_F(Combat, DodgeNeedsFoodRestAndRoom) {
  GameState s = bare();
  // An unfinished gathering is put in place so the test can see that a dodge breaks it off.
  s.action = GatherAction{"n1", 0, 1};
  ASSERT_TRUE(dodge(s, 3, 4).ok);
  // The direction is scaled to length 1 before the move: (3, 4) has length 5, so a dodge of 120
  // goes 72 across and 96 down.
  EXPECT_NEAR(s.player.x, newJourney(7).player.x + 72, 1e-9);
  EXPECT_NEAR(s.player.y, newJourney(7).player.y + 96, 1e-9);
  EXPECT_EQ(s.player.hunger, 97);
  EXPECT_EQ(expedition(s)->invulnerable, 0.65);
  EXPECT_FALSE(s.action);
  EXPECT_EQ(dodge(s, 1, 0).reason, "闪避需要 3 饱食，并有 3 秒冷却");
  // Hunger and cooldown share one refusal text, so the cooldown is cleared here to leave hunger of
  // 2.9 as the sole cause.
  expedition(s)->dodgeCooldown = 0;
  s.player.hunger = 2.9;
  EXPECT_EQ(dodge(s, 1, 0).reason, "闪避需要 3 饱食，并有 3 秒冷却");
  s.player.hunger = 50;
  s.player.x = 5;
  s.player.y = 5;  // in the sea: nowhere to go
  EXPECT_EQ(dodge(s, -1, 0).reason, "前方无法闪避");
  // A dodge that finds no room costs no food, so the price must be taken after the way has been
  // checked.
  EXPECT_EQ(s.player.hunger, 50);
}

TEST_F(Combat, EquippingByHandBagAndCraft) {
  GameState s = bare();
  // A weapon that is not in the bag, an item that is no weapon and a weapon with no durability
  // left all get the same refusal.
  EXPECT_EQ(equip(s, "bow").reason, "这件武器暂时无法使用");
  EXPECT_EQ(equip(s, "berry").reason, "这件武器暂时无法使用");
  s.inventory["bow"] = 1;
  s.durability["bow"] = 0;
  EXPECT_EQ(equip(s, "bow").reason, "这件武器暂时无法使用");
  s.durability["bow"] = 10;
  EXPECT_TRUE(equip(s, "bow").ok);
  EXPECT_EQ(equippedWeapon(s), "bow");
  s.inventory["hammer"] = 1;
  s.durability["hammer"] = 10;
  EXPECT_TRUE(useItem(s, "hammer").ok);
  EXPECT_EQ(s.message->text, "已装备碎岩锤。");
  EXPECT_EQ(equippedWeapon(s), "hammer");
  // Nothing usable equipped: the best spear, else bare hands.
  s.inventory["hammer"] = 0;
  s.inventory["spear"] = 1;
  s.durability["spear"] = 5;
  EXPECT_EQ(equippedWeapon(s), "spear");
  s.inventory["wood"] = 3;
  s.inventory["flint"] = 2;
  s.inventory["grass"] = 2;
  // With the old spear gone, the crafted one is the only one, and crafting replaces the stale
  // hammer in the hand.
  s.inventory["spear"] = 0;
  ASSERT_TRUE(craft(s, "spear").ok);
  EXPECT_EQ(expedition(s)->equipped, std::string("spear"));
}

// A companion worn "precision" loadout and portable power: the gravity hammer
// can strike harder than any creature has hp.
constexpr Module kLoadout{.name = "loadout",
                          .answers = {.loadout = [](const GameState&, std::string_view item) { return item == "precision"; },
                                      .portablePower = [](const GameState&) { return std::optional<double>(10); }}};

TEST_F(Combat, ADefeatedCreatureStaysWithinWhatASaveHolds) {
  ScopedModule loadout(kLoadout);
  GameState s = bare();
  arm(s, "gravityHammer");
  Creature& rock = addCreature(s, "rockling", 60);
  rock.hp = 3;  // 45 x 1.15 x 2 = 104 would leave -101
  ASSERT_TRUE(attack(s).ok);
  // Health is cut off at -100, the lowest value that the save check accepts. Without that floor, a
  // strong final blow would make the journey impossible to load.
  EXPECT_EQ(expedition(s)->creatures[0].hp, -100);
  EXPECT_NO_THROW(parseSave(serializeState(s)));
  EXPECT_NEAR(weaponStats(s, "gravityHammer")->cooldown, 1.32, 1e-9);
}

TEST_F(Combat, TheCheckRefusesABrokenSection) {
  const GameState base = [] {
    GameState s = bare();
    addCreature(s, "boar", 100);
    return s;
  }();
  struct Case {
    const char* name;
    std::function<void(Json&)> breakIt;
    const char* message;
  };
  // Returns a reference into the parsed save, so a case changes the document itself and not a
  // copy.
  auto creature = [](Json& r) -> Json& { return r["expedition"]["creatures"][0]; };
  const Case cases[] = {
      {"equipped a tool", [](Json& r) { r["expedition"]["equipped"] = "axe"; }, "远征装备状态无效"},
      {"dodge timer negative", [](Json& r) { r["expedition"]["dodgeCooldown"] = -1; }, "远征装备状态无效"},
      {"kills of an unknown kind", [](Json& r) { r["expedition"]["kills"]["dragon"] = 1; }, "野怪图鉴无效"},
      {"a boss that is no warden", [](Json& r) { r["expedition"]["bosses"] = {"boar"}; }, "野怪图鉴无效"},
      {"a warden twice", [](Json& r) { r["expedition"]["bosses"] = {"mosswarden", "mosswarden"}; }, "野怪图鉴无效"},
      {"hp below -100", [&](Json& r) { creature(r)["hp"] = -101; }, "野怪数据无效"},
      {"hp over the kind's", [&](Json& r) { creature(r)["hp"] = 61; }, "野怪数据无效"},
      {"an unknown kind", [&](Json& r) { creature(r)["kind"] = "dragon"; }, "野怪数据无效"},
      {"outside the world", [&](Json& r) { creature(r)["homeX"] = 3700; }, "野怪数据无效"},
      {"pacified as text", [&](Json& r) { creature(r)["pacified"] = "yes"; }, "野怪数据无效"},
      {"a stun as text", [&](Json& r) { creature(r)["stun"] = "1"; }, "野怪数据无效"},
      {"a repeated id", [&](Json& r) { r["expedition"]["creatures"].push_back(creature(r)); }, "野怪数据无效"},
      {"a long id", [&](Json& r) { creature(r)["id"] = std::string(81, 'c'); }, "野怪数据无效"},
      {"41 creatures",
       [&](Json& r) {
         // Taken as a copy, because the array it came from grows in the loop. The new ids differ
         // from each other, so the refusal is for 41 creatures and not for a repeated id.
         Json one = creature(r);
         for (int i = 1; i <= 40; ++i) {
           one["id"] = "x" + std::to_string(i);
           r["expedition"]["creatures"].push_back(one);
         }
       },
       "野怪数据无效"},
      {"a stored map's creature",
       [&](Json& r) {
         // Creatures of a stored map face the same check as those of the current one: here hp of
         // -500 is below the floor of -100.
         r["expedition"]["worlds"]["verdant"] = {{"nodes", Json::array()}, {"buildings", Json::array()},
                                                 {"explored", Json::array()}, {"savedAt", 50},
                                                 {"creatures", {{{"id", "v1"}, {"kind", "boar"}, {"x", 1}, {"y", 1},
                                                                 {"homeX", 1}, {"homeY", 1}, {"hp", -500}}}}};
       },
       "野怪数据无效"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh parse of the valid save, so one breakage cannot hide behind
    // another.
    Json r = Json::parse(serializeState(base));
    c.breakIt(r);
    try {
      parseSave(r.dump());
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const SaveRefused& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST_F(Combat, ALoadForgetsWarningsAlertsAndTheShot) {
  GameState s = bare();
  arm(s, "spear");
  Creature& c = addCreature(s, "boar", 60);
  c.warning = CreatureWarning{.kind = "charge", .radius = 58, .left = 1, .total = 1};
  // The hit leaves the boar alive (60 - 40 = 20) and produces a shot and an alert for the load to
  // forget.
  attack(s);
  Json r = Json::parse(serializeState(s));
  // Values of the wrong type are written on purpose. The load must ignore these passing fields,
  // not refuse the save over them.
  r["expedition"]["shot"] = "anything";
  r["expedition"]["creatures"][0]["warning"] = 7;
  GameState back = parseSave(r.dump());
  EXPECT_FALSE(expedition(back)->shot);
  EXPECT_FALSE(expedition(back)->creatures[0].warning);
  EXPECT_EQ(expedition(back)->creatures[0].alert, 0);
}

// ---- Drills ----------------------------------------------------------------

std::string journeyText(const GameState& s) { return serializeState(s); }

// Each row plays its steps on a new drill and then compares both the flag and the message, since
// an unfinished lesson may keep its opening text. "wait:2.5" becomes 150 steps of 1/60 s.
TEST_F(Combat, DrillLessons) {
  struct Case {
    const char* name;
    int lesson;
    std::vector<std::string> steps;  // drill actions, or "wait:S"
    bool done;
    const char* message;
  };
  const Case cases[] = {
      {"bow out of the hammer's reach", 0, {"hammer", "attack"}, false, "攻击范围内没有目标"},
      {"bow reaches", 0, {"attack"}, true, "命中！箭迹展示了弓的射程；每次消耗一支演练箭矢。"},
      {"hammer interrupts", 1, {"hammer", "attack"}, true, "打断成功！岩甲兽的蓄力被取消，钝击也克制岩甲。"},
      {"frost does not interrupt", 1, {"frostSpear", "attack"}, false, "这把武器没有完成本课目标，换一种试试。"},
      {"frost slows", 2, {"frostSpear", "attack"}, true, "减速成功！霜晶对余烬灵有克制效果，给你时间拉开距离。"},
      {"sidestep needs a lure", 3, {"sidestep"}, false, "先在这里放下诱饵，再绕行。"},
      {"lure and walk round", 3, {"lure", "sidestep", "wait:2"}, true, "绕行成功！林猪走向诱饵，你无需击败它。"},
      {"lure only in lesson 3", 4, {"lure"}, false, "演练不消耗旅程里的物品，也不会写入旅程存档。"},
      {"standing still is not the lesson", 4, {"wait:3"}, false, "演练不消耗旅程里的物品，也不会写入旅程存档。"},
      {"sidestep the charge", 4, {"sidestep", "wait:2.5"}, true, "避开了！冲锋落在旧位置，侧移比迎着冲锋跑更安全。"},
  };
  for (const Case& c : cases) {
    CombatDrill d(c.lesson);
    for (const std::string& step : c.steps) {
      if (step.rfind("wait:", 0) == 0) {
        for (int i = 0; i < std::stod(step.substr(5)) * 60; ++i) d.step(1.0 / 60);
      } else {
        d.act(step);
      }
    }
    EXPECT_EQ(d.done, c.done) << c.name;
    EXPECT_EQ(d.message, c.message) << c.name;
  }
}

TEST_F(Combat, DrillEdges) {
  CombatDrill bow(0);
  bow.act("attack");
  // The practice quiver starts with 20 arrows, and the drill spends its own.
  EXPECT_EQ(bow.state.inventory.get("arrow"), 19) << "one practice arrow";
  EXPECT_EQ(bow.state.player.hp, 100);
  bow.act("hammer");
  EXPECT_EQ(bow.message, "已选择碎岩锤") << "weapons still change once done";
  const std::string settled = journeyText(bow.state);
  bow.act("attack");
  EXPECT_EQ(journeyText(bow.state), settled) << "a done lesson ignores attacks";

  // Without the sidestep the charge lands on the player.
  CombatDrill charge(4);
  charge.act("sidestep");
  // The reset undoes the sidestep, and setting running by hand starts the clock without another
  // one, so the charge meets the player on the old spot.
  charge.reset();
  charge.running = true;
  // 170 steps of 1/60 s are about 2.83 s, enough to pass the 2.6 s at which the drill ends.
  for (int i = 0; i < 170; ++i) charge.step(1.0 / 60);
  EXPECT_LT(charge.state.player.hp, 100);
  EXPECT_EQ(charge.message, "没有避开这次攻击，重试后在红圈结束前侧移。");
  EXPECT_FALSE(charge.running) << "it stops after 2.6 s";
}

TEST_F(Combat, DrillsLeaveTheJourneyAlone) {
  GameState journey = bare();
  journey.inventory["bow"] = 1;
  journey.durability["bow"] = 7;
  // The saved text serves as a fingerprint of the journey: a bow worn by a drill shot, for
  // example, would change its durability of 7 and with it the text.
  const std::string before = journeyText(journey);
  for (int round = 0; round < 3; ++round)
    for (int lesson = 0; lesson < 5; ++lesson) {
      CombatDrill d(lesson);
      // All actions run in every lesson, including those that a lesson refuses or ignores, so the
      // refusal paths are covered too.
      for (const char* a : {"bow", "attack", "hammer", "attack", "frostSpear", "attack", "lure", "sidestep"}) d.act(a);
      for (int i = 0; i < 180; ++i) d.step(1.0 / 60);
    }
  EXPECT_EQ(journeyText(journey), before);
}

}  // namespace
}  // namespace qiongli
