// Creatures and combat, and the record of the maps beyond the home island
// that they live on: the expedition section. Its rows (creatures, weapons),
// the section's hooks, the attack, the dodge, the creature step and the night
// shadows. Realm travel adds to the same section from its own unit.
// Combat is a core rule (the simulation step attacks and the night shadows
// hunt in every journey), so creatures live in the core as a module of it.

#include "core/creatures.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/survival.h"
#include "core/text.h"
#include "core/validate.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace qiongli {
namespace {

// The ids marked with durability here all have a kWeapons row. attack takes one point for each
// strike it carries out, so a bow holding 100 gives 100 shots before it breaks.
constexpr ItemRow kItems[] = {
    {.id = "bandage",    .name = "蛛丝绷带", .icon = "silk",       .health = 35},
    {.id = "fang",       .name = "兽牙",     .icon = "fang"},
    {.id = "silk",       .name = "蛛丝",     .icon = "silk"},
    {.id = "shell",      .name = "岩甲",     .icon = "shell"},
    {.id = "ember",      .name = "余烬核",   .icon = "ember"},
    {.id = "frostshard", .name = "霜晶",     .icon = "frostshard"},
    {.id = "riftcore",   .name = "裂隙之心", .icon = "riftcore"},
    {.id = "arrow",      .name = "箭矢",     .icon = "arrow"},
    {.id = "bow",        .name = "林语弓",   .icon = "bow",        .durability = 100, .repair = {{"silk", 1}, {"twig", 2}}},
    {.id = "hammer",     .name = "碎岩锤",   .icon = "hammer",     .durability = 120, .repair = {{"stone", 3}, {"fang", 1}}},
    {.id = "frostSpear", .name = "霜晶长矛", .icon = "frostSpear", .durability = 150, .repair = {{"frostshard", 2}, {"ingot", 1}}},
    {.id = "emberStaff", .name = "余烬法杖", .icon = "emberStaff", .durability = 120, .repair = {{"ember", 3}, {"wood", 2}}},
};

// The id "wormhole" is matched by literal text in stepCreatures, for the calm ground, and in
// validate, for the destination check. Its panel "rift" must also match a row in kPanels, so
// renaming either touches several places.
constexpr NodeRow kNodes[] = {
    {.id = "wormhole",   .name = "裂隙虫洞", .hp = 1, .solid = true, .panel = "rift"},
    {.id = "emberstone", .name = "余烬矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"ember", 3}, {"stone", 2}},      .regrow = 360, .solid = true},
    {.id = "froststone", .name = "霜晶矿", .tool = "pickaxe", .hp = 4, .time = 0.7, .drop = {{"frostshard", 3}, {"stone", 2}}, .regrow = 360, .solid = true},
};

// crafted looks up the item of a recipe in kWeapons, so a weapon recipe must name the same id in
// both tables. An arrow recipe yields 8, enough for eight bow shots. Among the creatures of this
// table only wardens drop the riftcore that the staff costs.
constexpr RecipeRow kRecipes[] = {
    {.id = "bow",         .name = "林语弓",   .category = "weapons",  .cost = {{"wood", 5}, {"grass", 8}, {"twig", 4}},          .item = "bow",                              .desc = "射程 350 步。每次消耗 1 箭矢，适合在冲锋前拉开距离。"},
    {.id = "arrow",       .name = "箭矢束",   .category = "weapons",  .cost = {{"twig", 2}, {"flint", 1}},                       .item = "arrow", .count = 8,                .desc = "一次制作 8 支箭。箭矢用尽时无法射击。"},
    {.id = "hammer",      .name = "碎岩锤",   .category = "weapons",  .cost = {{"stone", 12}, {"wood", 4}, {"fang", 2}},         .item = "hammer",                           .desc = "慢速横扫与短暂眩晕。对岩甲兽和冰壳蟹伤害翻倍。"},
    {.id = "frostSpear",  .name = "霜晶长矛", .category = "weapons",  .cost = {{"frostshard", 5}, {"ingot", 2}, {"silk", 3}},    .item = "frostSpear", .tech = "smelting",   .desc = "射程 145 步，命中减速。对余烬灵造成双倍伤害。"},
    {.id = "emberStaff",  .name = "余烬法杖", .category = "weapons",  .cost = {{"ember", 6}, {"wood", 5}, {"riftcore", 1}},      .item = "emberStaff",                       .desc = "远程范围攻击，单次消耗 1 余烬核。需要击败一名区域守卫取得裂隙之心。"},
    {.id = "silkBandage", .name = "蛛丝绷带", .category = "survival", .cost = {{"silk", 2}, {"flower", 1}},                      .item = "bandage",                          .desc = "用蛛丝与荧光花制作绷带，恢复生命。"},
};


// id              name        hp   dmg speed range windup cooldown kind  weak  flags                      drop                                   colour
constexpr CreatureRow kCreatures[] = {
    {.id = "boar",         .name = "苔角林猪", .hp = 60,  .damage = 12, .speed = 70, .range = 170, .windup = 0.85, .cooldown = 2.4, .kind = "charge", .weak = "pierce", .aggro = 140,                 .drop = {{"meat", 2}, {"fang", 1}},                      .color = "#9d8b60", .tip = "冲锋方向在蓄力时锁定，侧移躲开后反击。"},
    {.id = "spider",       .name = "织网蛛",   .hp = 42,  .damage = 8,  .speed = 48, .range = 250, .windup = 1.1,  .cooldown = 2.8, .kind = "ranged", .weak = "fire",   .aggro = 140, .slowsPlayer = 2, .drop = {{"silk", 3}},                                 .color = "#b292a6", .tip = "蛛网落点会提前显现，走出圆圈可以避开减速。"},
    {.id = "rockling",     .name = "岩甲兽",   .hp = 110, .damage = 17, .speed = 40, .range = 90,  .windup = 1.1,  .cooldown = 2.7, .kind = "slam",   .weak = "blunt",  .armor = true,                  .drop = {{"shell", 2}, {"ore", 3}},                      .color = "#b5a28a", .tip = "岩甲抵挡穿刺，碎岩锤能击穿护甲并打断蓄力。"},
    {.id = "emberling",    .name = "余烬灵",   .hp = 65,  .damage = 13, .speed = 55, .range = 270, .windup = 1.2,  .cooldown = 2.7, .kind = "ranged", .weak = "frost",                                 .drop = {{"ember", 4}},                                  .color = "#e3a16d", .tip = "远程火点在地面预警；霜晶命中后减速并造成双倍伤害。"},
    {.id = "frostwolf",    .name = "霜尾狼",   .hp = 84,  .damage = 15, .speed = 95, .range = 200, .windup = 0.85, .cooldown = 2.3, .kind = "charge", .weak = "fire",   .pack = true,                   .drop = {{"fur", 2}, {"fang", 2}},                       .color = "#a8d8df", .tip = "速度很快，横向闪避蓄力扑击；火焰是它的弱点。"},
    {.id = "icecrab",      .name = "冰壳蟹",   .hp = 120, .damage = 18, .speed = 38, .range = 110, .windup = 1.3,  .cooldown = 3,   .kind = "slam",   .weak = "blunt",  .armor = true,                  .drop = {{"frostshard", 3}, {"shell", 1}},               .color = "#a3bde0", .tip = "慢速重甲守卫。绕开砸地预警，用钝击破壳。"},
    {.id = "mosswarden",   .name = "苔冠守卫", .hp = 240, .damage = 22, .speed = 48, .range = 160, .windup = 1.5,  .cooldown = 3.2, .kind = "slam",   .weak = "fire",   .boss = true,                   .drop = {{"riftcore", 1}, {"silk", 6}, {"fang", 4}},     .color = "#82ae7e", .tip = "大范围砸地前蓄力明显，留出撤退空间，勿在墙角交战。"},
    {.id = "cinderwarden", .name = "烬岩守卫", .hp = 300, .damage = 25, .speed = 40, .range = 210, .windup = 1.6,  .cooldown = 3.4, .kind = "slam",   .weak = "frost",  .boss = true,                   .drop = {{"riftcore", 1}, {"ember", 12}, {"shell", 5}},  .color = "#d59971", .tip = "岩环蓄力期间退出警示圈，霜晶武器可缩短战斗。"},
    {.id = "frostwarden",  .name = "霜月守卫", .hp = 320, .damage = 24, .speed = 65, .range = 240, .windup = 1.5,  .cooldown = 3.2, .kind = "charge", .weak = "fire",   .boss = true,                   .drop = {{"riftcore", 2}, {"frostshard", 12}, {"fur", 5}}, .color = "#b5d8e4", .tip = "长距离冲锋会锁定落点，侧向躲避，再用火焰反击。"},
};

// Attack records by item; only these can be equipped.
// id               damage range cooldown kind      area  ammo         power stun
constexpr WeaponRow kWeapons[] = {
    {.id = "spear",         .damage = 20, .range = 105, .cooldown = 0.55, .kind = "pierce",                                                                         .text = "均衡的近战武器"},
    {.id = "copperSpear",   .damage = 30, .range = 115, .cooldown = 0.55, .kind = "pierce",                                                                         .text = "更高伤害的近战长矛"},
    {.id = "bow",           .damage = 19, .range = 350, .cooldown = 0.7,  .kind = "pierce",              .ammo = "arrow",                 .label = "远程命中",      .text = "每次射击消耗 1 箭矢；远距离攻击单个目标"},
    {.id = "hammer",        .damage = 27, .range = 100, .cooldown = 0.95, .kind = "blunt",  .area = 100,                          .stun = 0.6, .label = "钝击 · 打断", .text = "近身横扫；克制岩甲与冰壳，短暂打断蓄力"},
    {.id = "frostSpear",    .damage = 31, .range = 145, .cooldown = 0.65, .kind = "frost",                                                   .label = "霜晶 · 减速", .text = "命中减速 2 秒；克制余烬灵"},
    {.id = "emberStaff",    .damage = 34, .range = 290, .cooldown = 1,    .kind = "fire",   .area = 85,  .ammo = "ember",                                           .text = "每次消耗 1 余烬核；在目标处爆裂，克制霜狼与织网蛛"},
    {.id = "arcblade",      .damage = 37, .range = 165, .cooldown = 0.65, .kind = "energy",                               .power = 1,                               .text = "能量斩击；每次消耗 1 便携晶能"},
    {.id = "prismBow",      .damage = 33, .range = 430, .cooldown = 0.8,  .kind = "energy",              .ammo = "pulsebolt", .power = 1, .label = "远程命中",      .text = "脉冲箭与晶能各消耗 1，适合精准打击"},
    {.id = "gravityHammer", .damage = 45, .range = 115, .cooldown = 1.2,  .kind = "blunt",  .area = 125,                 .power = 2,                               .text = "范围破甲，消耗 2 便携晶能"},
};

// What a homestead specialty puts in place of a weapon's values; 0 keeps it.
struct SpecialtyRow {
  // Both ids must match for a row to apply: weapon against the weapon asked for, id against the
  // first member of what weaponSpecialty returns.
  std::string_view weapon, id;
  // Because 0 means "keep", a specialty cannot bring a value down to zero, for instance to remove
  // a stun; weaponStats copies only values above 0.
  double damage = 0, range = 0, cooldown = 0, area = 0, stun = 0;
};
// Values left out come from the weapon row. A hammer with "crack" deals 35 every 1.2 in a blast of
// 65 and keeps its own stun of 0.6, while "stagger" lowers damage to 23 and doubles the stun to
// 1.2.
constexpr SpecialtyRow kSpecialties[] = {
    {.weapon = "bow",    .id = "steady",  .damage = 25, .range = 410, .cooldown = 0.95},
    {.weapon = "bow",    .id = "rapid",   .damage = 15,               .cooldown = 0.5},
    {.weapon = "hammer", .id = "stagger", .damage = 23,                                          .stun = 1.2},
    {.weapon = "hammer", .id = "crack",   .damage = 35,               .cooldown = 1.2, .area = 65},
};

// Companion loadout items that scale every weapon; 1 keeps a value.
struct LoadoutRow {
  std::string_view item;
  double damage = 1, cooldown = 1, range = 1, power = 1;
};
// Several rows can hold at once, and their factors then multiply. They apply after the specialty:
// a "steady" bow with "precision" deals 25 × 1.15 = 28.75 with a cooldown of 0.95 × 1.1 = 1.045.
constexpr LoadoutRow kLoadouts[] = {
    {.item = "precision", .damage = 1.15, .cooldown = 1.1},
    {.item = "reach",     .range = 1.15},
    {.item = "capacitor", .power = 0.75},
};

// The spears taken up when nothing usable is equipped, best first.
constexpr std::string_view kFallbackWeapons[] = {"copperSpear", "spear"};

constexpr double kPi = std::numbers::pi;
constexpr double kShotTime = 0.42;
// Added to the game time when an ordinary creature falls, and compared with s.time in
// stepCreature.
constexpr double kRespawn = 240;
// Measured from the creature to the lure; where the player stands does not matter.
constexpr double kLureReach = 450;
constexpr double kLeash = 600;       // a creature gives up beyond this from home
// Measured from the player to the wormhole, so one player position calms every creature of the
// map, however far off.
constexpr double kWormholeCalm = 160;
constexpr double kDefeatedFloor = -100;  // the lowest hp a save accepts
constexpr std::size_t kFloatingTexts = 6;

// Night shadows.
constexpr double kShadowEvery = 19, kShadowSpawn = 430, kShadowHp = 35;
// Limits spawning only: stepShadows adds a shadow while fewer than this many exist.
constexpr std::size_t kShadowMost = 4;
// Chase and flee are distances per unit of dt. Flight is the faster, so a shadow caught in light
// gives ground more quickly than it gained it.
constexpr double kShadowChase = 80, kShadowFlee = 120, kShadowReach = 40;

// Both records must agree: a count without durability left does not make a weapon or armour
// usable.
bool usable(const GameState& s, std::string_view item) {
  return s.inventory.get(item) > 0 && s.durability.get(item) > 0;
}

bool armoured(const GameState& s) { return usable(s, "armor"); }

// Wear on the armour; a worn-out piece is gone.
void wearArmour(GameState& s, double wear) {
  // Indexing may create the entry, and an entry at zero clears the armour from the bag below. Call
  // this only after armoured has answered true.
  double& left = s.durability["armor"];
  left = std::max(0.0, left - wear);
  if (left <= 0) s.inventory["armor"] = 0;
}

// Appends the text stamped with the game time, then drops the oldest entries so that the newest
// six remain.
void floatText(GameState& s, double x, double y, std::string text) {
  s.fx.push_back({x, y, s.time, std::move(text)});
  // The size test must come first: with fewer than six entries, end() - 6 would point before the
  // beginning.
  if (s.fx.size() > kFloatingTexts) s.fx.erase(s.fx.begin(), s.fx.end() - kFloatingTexts);
}

std::string dropText(const CreatureRow& row) {
  std::string text;
  for (const Amount& a : row.drop) {
    if (!text.empty()) text += "、";
    text += std::string(resourceName(a.id)) + " ×" + std::to_string(a.count);
  }
  return text;
}

// Works in three tiers: a roused creature gets 550 outright, a calm warden 340, and the rest a
// base radius that companions shrink. Alarm comes from the creature's own alert timer, from an
// alert packmate of the same kind within 420, or from any alert "alarm" creature within 400.
double aggroRadius(const GameState& s, const ExpeditionState& e, const Creature& c, const CreatureRow& row) {
  auto alertNear = [&](auto&& fits, double within) {
    return std::any_of(e.creatures.begin(), e.creatures.end(), [&](const Creature& o) {
      // Only living, alert and unpacified neighbours pass on an alarm. The creature itself is
      // skipped, since its own alert is tested separately.
      if (&o == &c || o.hp <= 0 || o.alert <= 0 || o.pacified.value_or(false)) return false;
      const CreatureRow* r = CREATURES().find(o.kind);
      return r && fits(*r, o) && withinReach(c.x, c.y, o.x, o.y, within);
    });
  };
  const bool roused =
      c.alert > 0 ||
      (row.pack && alertNear([&](const CreatureRow&, const Creature& o) { return o.kind == c.kind; }, 420)) ||
      alertNear([](const CreatureRow& r, const Creature&) { return r.behavior == "alarm"; }, 400);
  // Returning here, ahead of the warden and companion cases, means that neither "ranger" nor
  // "calm" shortens the reach of a roused creature.
  if (roused) return 550;
  if (row.boss) return 340;
  // A "light" creature ignores its row's aggro and depends on the torch; a row without an aggro
  // value falls back to 280. The reductions then multiply: a boar's 140 becomes 105 with a
  // following ranger and 84 with "calm" as well.
  double radius = row.behavior == "light" ? (s.torchOn ? 380 : 100) : row.aggro > 0 ? row.aggro : 280;
  if (companionFollows(s, "ranger")) radius *= 0.75;
  if (hasLoadout(s, "calm")) radius *= 0.8;
  return radius;
}

// The warning a creature starts: slams and rings around itself, the rest on
// the player's spot; wardens reach wider.
CreatureWarning startWarning(const GameState& s, const Creature& c, const Danger& d) {
  // Place, damage and size are all fixed at this moment. A player who moves during the windup can
  // therefore leave the marked area, and resolveWarning later tests the position they have
  // reached.
  const bool big = d.row->boss;
  const bool around = d.kind == "slam" || d.kind == "ring";
  CreatureWarning w;
  w.kind = std::string(d.kind);
  w.damage = d.row->damage;
  w.ox = c.x;
  w.oy = c.y;
  w.x = around ? c.x : s.player.x;
  w.y = around ? c.y : s.player.y;
  // For a beam this is half the width of the strip, otherwise the radius of a circle. An ordinary
  // slam covers 105 around the creature and a warden's 170, while a charge or ranged attack marks
  // 58 or 88 around the player's spot.
  w.radius = d.kind == "beam" ? (big ? 40 : 26) : around ? (big ? 170 : 105) : (big ? 88 : 58);
  w.innerRadius = d.kind == "ring" ? (big ? 70 : 40) : 0;
  w.left = w.total = d.windup;
  return w;
}

// Ends the windup. The cooldown starts and a charge relocates the creature whether or not the
// player is hit; damage, armour wear and slowing follow only on a hit.
void resolveWarning(GameState& s, ExpeditionState& e, Creature& c, const Danger& d, Walkable walkable) {
  // Taken as a copy because the reset on the next line destroys the stored warning, while the rest
  // of the method still reads it.
  const CreatureWarning w = *c.warning;
  c.warning.reset();
  c.cooldown = d.cooldown;
  // If the landing point is not walkable the creature stays where it is, but the marked circle is
  // still tested against the player.
  if (w.kind == "charge" && walkable(s, w.x, w.y)) {
    c.x = w.x;
    c.y = w.y;
  }
  if (e.invulnerable > 0 || !warningHits(w, {s.player.x, s.player.y})) return;
  // A warning without damage of its own (the drills') hits as its creature.
  double damage = w.damage > 0 ? w.damage : d.row->damage;
  // Read once before the damage, so that the reduction and the wear rest on the same answer.
  // wearArmour may destroy the piece, after which armoured would say no.
  const bool armour = armoured(s);
  if (armour) damage *= 0.55;
  if (deepRun(s)) damage *= 1.25;
  // Rounding comes after all factors. A boar's 12 becomes 6.6 behind armour and costs 7 hp; in a
  // deep run it is 12 × 0.55 × 1.25 = 8.25 and costs 8.
  s.player.hp -= std::round(damage);
  if (armour) wearArmour(s, 6);
  // Sets the timer afresh instead of adding to it, so repeated webs do not pile up.
  if (d.row->slowsPlayer > 0) e.slowed = d.row->slowsPlayer;
}

// The first active lure within reach of a creature that lures may draw.
std::optional<Point> lureFor(const std::vector<Point>& lures, const Creature& c, const CreatureRow& row) {
  // A hit sets the creature's alert to 4, so striking a lured creature breaks the lure's hold
  // until that runs out.
  if (row.boss || c.alert > 0) return std::nullopt;
  for (const Point& l : lures)
    if (distance(c.x, c.y, l.x, l.y) <= kLureReach) return l;
  return std::nullopt;
}

// Moves in a straight line and does not look for a way round: if the next point is blocked, the
// creature stands still for this step.
void moveTowards(const GameState& s, Creature& c, Point goal, double step, Walkable walkable) {
  const double d = distance(c.x, c.y, goal.x, goal.y);
  // Stopping 16 short of the goal also keeps d well above zero for the division below.
  if (d <= 16) return;
  // Without this limit a long step would carry the creature past its goal and make it swing back
  // and forth.
  step = std::min(step, d);
  const double nx = c.x + (goal.x - c.x) / d * step, ny = c.y + (goal.y - c.y) / d * step;
  if (!walkable(s, nx, ny)) return;
  c.x = nx;
  c.y = ny;
}

// A creature of the current map for one step of the creature rules.
void stepCreature(GameState& s, ExpeditionState& e, Creature& c, double dt, Walkable walkable,
                  const std::vector<Point>& lures, bool calmGround) {
  // Runs as a chain of early returns: unknown kind, defeated, stunned, winding up, attacking, and
  // only then moving. A creature therefore does at most one of these in a step, and the order
  // decides which takes precedence.
  const std::optional<Danger> d = creatureDanger(c);
  if (!d) return;
  const CreatureRow& row = *d->row;
  if (c.hp <= 0) {
    // A respawnAt of 0 means the creature stays down, which defeat uses for wardens and for
    // companion runs. A revived one starts at home, and its cooldown of 2 holds back its first
    // attack.
    if (c.respawnAt > 0 && s.time >= c.respawnAt) {
      c.x = c.homeX;
      c.y = c.homeY;
      c.hp = row.hp;
      c.respawnAt = 0;
      c.warning.reset();
      c.cooldown = 2;
    }
    return;
  }
  c.cooldown = std::max(0.0, c.cooldown - dt);
  c.slow = std::max(0.0, c.slow - dt);
  c.stun = std::max(0.0, c.stun - dt);
  c.alert = std::max(0.0, c.alert - dt);
  // Returning here also halts any windup still pending: its remaining time is counted down further
  // below, so it goes on only after the stun.
  if (c.stun > 0) return;
  // A creature stands still while it winds up, and nothing tested below can call the attack off.
  // Stepping onto calm ground or setting a lure only prevents the next warning.
  if (c.warning) {
    c.warning->left -= dt;
    if (c.warning->left <= 0) resolveWarning(s, e, c, *d, walkable);
    return;
  }
  const std::optional<Point> lure = lureFor(lures, c, row);
  const double toPlayer = distance(c.x, c.y, s.player.x, s.player.y);
  // A neutral creature joins in only while alert, that is, after being hit. The leash compares the
  // creature's own position with its home, so one drawn more than 600 away loses interest and
  // turns back, even with the player beside it.
  const bool engaged = !calmGround && !lure && (!row.neutral || c.alert > 0) &&
                       toPlayer < aggroRadius(s, e, c, row) && distance(c.x, c.y, c.homeX, c.homeY) <= kLeash;
  // Keeps the caller's alert at 1 or more while it is engaged, which is what aggroRadius looks for
  // in its neighbours. Taking the maximum preserves the longer alert left by a hit.
  if (engaged && row.behavior == "alarm") c.alert = std::max(c.alert, 1.0);
  if (engaged && toPlayer <= row.reach() && c.cooldown <= 0) {
    c.warning = startWarning(s, c, *d);
    return;
  }
  // A lure outranks the player, and the player outranks the idle drift. Idle creatures follow a
  // slow loop reaching 32 sideways and 25 up and down around home, one round taking about 42 time
  // units; using the home coordinates as the phase keeps neighbours from moving in unison.
  const Point goal = lure      ? *lure
                     : engaged ? Point{s.player.x, s.player.y}
                               : Point{c.homeX + std::cos(0.15 * s.time + c.homeX) * 32,
                                       c.homeY + std::sin(0.15 * s.time + c.homeY) * 25};
  // Frost leaves 45 percent of the speed, so a boar at 70 covers 31.5 per time unit.
  moveTowards(s, c, goal, row.speed * dt * (c.slow > 0 ? 0.45 : 1), walkable);
}

struct Candidate {
  // Exactly one of the two pointers is set. They point into the creature and shadow vectors, so
  // neither vector may grow or shrink while candidates are in use.
  Creature* creature = nullptr;
  Enemy* shadow = nullptr;
  double x = 0, y = 0, d = 0;
};

// One hit on a creature; true when it was defeated by it.
bool hitCreature(GameState& s, Creature& c, const WeaponRow& w) {
  // The state before the blow supplies the weakness and the phase to compare with. A strike that
  // pushes a warden into its next phase is still counted against the old weakness.
  const std::optional<Danger> before = creatureDanger(c);
  if (!before) return false;
  const CreatureRow& row = *before->row;
  // Weakness is tested first, so it overrides armour. Against a rockling, a spear's 20 drops to 11
  // while a hammer's 27 doubles to 54. A row whose behavior is "armor" softens to 0.85 while its
  // cooldown is above 1, giving the spear 17.
  double multiplier = 1;
  if (before->weak == w.kind) multiplier = 2;
  else if (row.armor && w.kind == "pierce") multiplier = row.behavior == "armor" && c.cooldown > 1 ? 0.85 : 0.55;
  const double damage = std::round(w.damage * multiplier);
  // However hard the blow, a defeated creature stays within what a save holds.
  c.hp = std::max(kDefeatedFloor, c.hp - damage);
  const std::optional<Danger> after = creatureDanger(c);
  // A pending warning was built from the old phase's attack, so it is dropped, and the cooldown of
  // 1.5 leaves a pause before the new pattern starts. A killing blow skips this and goes to defeat
  // instead.
  if (c.hp > 0 && after && after->phase != before->phase) {
    c.warning.reset();
    c.cooldown = 1.5;
    say(s, std::string(row.name) + "进入第 " + std::to_string(after->phase + 1) + " 阶段，攻击与弱点已改变。");
  }
  if (w.kind == "frost") c.slow = 2;
  // Needs both the kind and a stun value: bare hands are blunt too but have no stun, so they
  // cannot interrupt a windup.
  if (w.kind == "blunt" && w.stun > 0) {
    c.stun = w.stun;
    c.warning.reset();
  }
  // Being hit rouses the creature even if it is neutral, widens its awareness to 550 and makes it
  // ignore lures.
  c.alert = 4;
  floatText(s, c.x, c.y, std::string(multiplier > 1 ? "克制 " : "") + "−" + intText(damage));
  return c.hp <= 0;
}

// Expects a creature whose hp has just reached zero, and must run once for each defeat, since it
// pays insight and drops and counts the kill every time it is called.
void defeat(GameState& s, ExpeditionState& e, Creature& c) {
  const CreatureRow* row = CREATURES().find(c.kind);
  if (!row) return;
  s.stats.defeated += 1;
  s.insight += row->boss ? 8 : 2;
  give(s, std::span<const Amount>(row->drop));
  e.kills[c.kind] += 1;
  c.warning.reset();
  // Zero is the mark for "does not return" that stepCreature reads; other creatures get the
  // present time plus 240.
  c.respawnAt = row->boss || companionRun(s) ? 0 : s.time + kRespawn;
  // The list must stay free of duplicates, because validate rejects a save that names a warden
  // twice.
  if (row->boss && !contains(e.bosses, c.kind)) e.bosses.push_back(c.kind);
  say(s, "击败" + std::string(row->name) + " · " + dropText(*row), row->boss);
}

}  // namespace

// Used by attack when equippedWeapon returns an empty id. It is kept out of kWeapons, so it cannot
// be equipped and wears nothing out. Being blunt it still gains from weakness: 5 becomes 10
// against a rockling.
const WeaponRow kBareHands{.id = "", .damage = 5, .range = 85, .cooldown = 0.6, .kind = "blunt"};

std::span<const WeaponRow> weapons() { return kWeapons; }

// Null is the usual test for "not a weapon" in this unit. The rows are static, so a returned
// pointer stays valid for the whole run.
const WeaponRow* findWeapon(std::string_view id) {
  for (const WeaponRow& w : kWeapons)
    if (w.id == id) return &w;
  return nullptr;
}

std::string equippedWeapon(const GameState& s) {
  const ExpeditionState* e = expedition(s);
  // A choice that has broken or left the bag is passed over, not cleared, so it counts again once
  // the item is usable.
  if (e && e->equipped && findWeapon(*e->equipped) && usable(s, *e->equipped)) return *e->equipped;
  for (std::string_view spear : kFallbackWeapons)
    if (usable(s, spear)) return std::string(spear);
  return {};
}

std::optional<WeaponRow> weaponStats(const GameState& s, std::string_view weapon) {
  const WeaponRow* row = findWeapon(weapon);
  if (!row) return std::nullopt;
  // Works on a copy, so specialty and loadout changes do not reach the shared table.
  WeaponRow w = *row;
  if (auto chosen = weaponSpecialty(s, weapon))
    for (const SpecialtyRow& sp : kSpecialties)
      if (sp.weapon == weapon && sp.id == chosen->first) {
        if (sp.damage > 0) w.damage = sp.damage;
        if (sp.range > 0) w.range = sp.range;
        if (sp.cooldown > 0) w.cooldown = sp.cooldown;
        if (sp.area > 0) w.area = sp.area;
        if (sp.stun > 0) w.stun = sp.stun;
      }
  for (const LoadoutRow& l : kLoadouts)
    if (hasLoadout(s, l.item)) {
      w.damage *= l.damage;
      w.cooldown *= l.cooldown;
      w.range *= l.range;
      w.power *= l.power;
    }
  return w;
}

// Combines the row with what depends on current hp. Nothing is stored on the creature, so callers
// ask again after hp changes, as hitCreature does around a blow. Unknown kinds give nullopt.
std::optional<Danger> creatureDanger(const Creature& c) {
  const CreatureRow* row = CREATURES().find(c.kind);
  if (!row) return std::nullopt;
  Danger d{row, row->kind, row->weak, row->windupTime(), row->rest()};
  if (row->phases.n == 3) {
    // Splits the lost share of hp into thirds. With a maximum of 240, 150 hp gives 0.375 × 3 =
    // 1.125 and phase 1, and 60 hp gives 2.25 and phase 2. The limits matter at the end: hp may
    // lie below zero, and at exactly zero the product is 3, outside the three-entry lists.
    d.phase = std::min(2, static_cast<int>(std::floor((1 - std::max(0.0, c.hp) / row->hp) * 3)));
    d.kind = row->phases.at[d.phase];
    // A warden's row gives its weaknesses by phase; these stand in otherwise.
    static constexpr std::string_view kWeak[] = {"energy", "blunt", "frost"};
    d.weak = row->phaseWeak.n == 3 ? row->phaseWeak.at[d.phase] : kWeak[d.phase];
    // The last phase is quicker: a windup of 1.5 becomes 1.35 and a cooldown of 3.2 becomes 2.56.
    if (d.phase == 2) {
      d.windup *= 0.9;
      d.cooldown *= 0.8;
    }
  }
  return d;
}

bool warningHits(const CreatureWarning& w, Point p) {
  if (w.kind == "beam") {
    const double vx = w.x - w.ox, vy = w.y - w.oy;
    const double length2 = vx * vx + vy * vy;
    // With the origin on the aim point there is no direction to project on, and the division below
    // would be by zero, so the beam shrinks to a circle.
    if (length2 <= 0) return distance(p.x, p.y, w.x, w.y) < w.radius;
    // t is the player's place along the beam, 0 at the origin and 1 at the aim point. For a beam
    // from (0,0) to (200,0) with radius 26, a player at (100,20) has t = 0.5 at distance 20 and is
    // hit; at (210,0) t is 1.05 and the beam misses.
    const double t = ((p.x - w.ox) * vx + (p.y - w.oy) * vy) / length2;
    if (t < 0 || t > 1) return false;
    return distance(p.x, p.y, w.ox + t * vx, w.oy + t * vy) < w.radius;
  }
  const double d = distance(p.x, p.y, w.x, w.y);
  // The outer edge does not hit and the inner edge does. In a ring of 105 with an inner radius of
  // 40, standing at 39 escapes, 40 is hit and 105 escapes. Other warnings have an inner radius of
  // 0, which excludes nobody.
  return d < w.radius && d >= w.innerRadius;
}

ActionResult equip(GameState& s, std::string_view weapon) {
  ExpeditionState* e = expedition(s);
  const ItemRow* item = ITEMS().find(weapon);
  if (!e || s.status != "playing" || !item || !findWeapon(weapon) || !usable(s, weapon))
    return fail(s, "这件武器暂时无法使用");
  e->equipped = std::string(weapon);
  say(s, "已装备" + std::string(item->name) + "。");
  // Hands back the text just shown as the reason, so a caller without the message area gets the
  // same wording.
  return {.ok = true, .reason = s.message ? std::optional(s.message->text) : std::nullopt};
}

// Goes through gathering targets, checking costs, paying, striking and wearing the weapon, in that
// order. Every refusal comes before the first payment, so a failed attack takes no ammunition,
// power or durability.
ActionResult attack(GameState& s) {
  ExpeditionState* e = expedition(s);
  // Leaves without a message, since heldAttack may call this again while the cooldown is still
  // running.
  if (!e || s.status != "playing" || s.attackCooldown > 0) return {};
  const std::string weapon = equippedWeapon(s);
  // The dereference relies on equippedWeapon: each non-empty id it returns has a row in kWeapons,
  // so weaponStats has a value for it. A new fallback weapon needs such a row as well.
  const WeaponRow w = weapon.empty() ? kBareHands : *weaponStats(s, weapon);
  const Player& p = s.player;

  std::vector<Candidate> candidates;
  for (Creature& c : e->creatures)
    if (c.hp > 0 && !c.pacified.value_or(false) && withinReach(p.x, p.y, c.x, c.y, w.range) &&
        CREATURES().contains(c.kind))
      candidates.push_back({&c, nullptr, c.x, c.y, distance(p.x, p.y, c.x, c.y)});
  for (Enemy& shadow : s.enemies)
    if (withinReach(p.x, p.y, shadow.x, shadow.y, w.range))
      candidates.push_back({nullptr, &shadow, shadow.x, shadow.y, distance(p.x, p.y, shadow.x, shadow.y)});
  if (candidates.empty()) {
    // An empty swing still takes a moment.
    s.attackCooldown = 0.25;
    s.swingUntil = s.time + 0.2;
    return fail(s, "攻击范围内没有目标");
  }
  // The nearest candidate becomes the target. Stability settles equal distances by list order,
  // with creatures ahead of shadows because they were gathered first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.d < b.d; });

  // Power and ammunition are both checked before either is taken; otherwise a prismBow could spend
  // its bolt and then fail for lack of power.
  const bool paysPower = w.power > 0 && !creative(s);
  if (paysPower && portablePower(s) < w.power) return fail(s, "便携晶能不足，使用晶能电池或换回普通武器");
  if (!w.ammo.empty() && s.inventory.get(w.ammo) < 1) return fail(s, "缺少" + std::string(resourceName(w.ammo)));

  if (!w.ammo.empty()) s.inventory[w.ammo] -= 1;
  if (paysPower)
    for (const Module* m : modules())
      if (m->on.powerUsed) m->on.powerUsed(s, w.power);
  s.attackCooldown = w.cooldown;
  s.swingUntil = s.time + 0.25;

  const Candidate target = candidates.front();
  // Records the shot for drawing. Damage is dealt below in the same call and does not wait for the
  // 0.42 of flight.
  e->shot = Shot{.x = p.x, .y = p.y - 30, .tx = target.x, .ty = target.y - 25, .at = s.time,
                 .until = s.time + kShotTime, .duration = kShotTime, .kind = std::string(w.kind),
                 .weapon = weapon, .label = std::string(w.label)};
  for (const Candidate& c : candidates) {
    // With an area, everything close enough to the target is struck, but only from among
    // candidates already within weapon range of the player. A staff with range 290 spares a
    // creature at 300 even if it stands beside the target. Without an area, comparing addresses
    // picks out the front entry, so the loop variable must remain a reference.
    if (w.area > 0 ? distance(c.x, c.y, target.x, target.y) > w.area : &c != &candidates.front()) continue;
    // Shadows take the plain weapon damage, with no weakness, armour, slow or stun, and bring
    // insight but no drops.
    if (c.shadow) {
      c.shadow->hp -= w.damage;
      floatText(s, c.x, c.y, "−" + intText(w.damage));
      if (c.shadow->hp <= 0) {
        s.stats.defeated += 1;
        s.insight += 2;
        say(s, "夜影消散 · 洞见 +2");
      }
    } else if (hitCreature(s, *c.creature, w)) {
      defeat(s, *e, *c.creature);
    }
  }

  // An attack costs one point of durability however many targets it struck.
  if (!weapon.empty()) {
    double& left = s.durability[weapon];
    left = std::max(0.0, left - 1);
    if (left <= 0) {
      // Emptying the bag entry along with the durability keeps the two records in step; the next
      // attack then falls back to a spear or bare hands.
      s.inventory[weapon] = 0;
      e->equipped.reset();
      say(s, "武器损坏，请返回营地重新制作。");
    }
  }
  // Fallen shadows are removed only now, because the candidates hold pointers into this vector and
  // erasing inside the loop would shift the elements under them.
  std::erase_if(s.enemies, [](const Enemy& shadow) { return shadow.hp <= 0; });
  return {.ok = true};
}

ActionResult dodge(GameState& s, double dx, double dy) {
  ExpeditionState* e = expedition(s);
  if (!e || s.status != "playing" || e->dodgeCooldown > 0 || s.player.hunger < 3)
    return fail(s, "闪避需要 3 饱食，并有 3 秒冷却");
  double length = std::hypot(dx, dy);
  // A zero, infinite or NaN vector has no usable direction, and dividing by its length would put
  // NaN into the player's position.
  if (!std::isfinite(length) || length <= 0) {
    dx = 0;
    dy = s.player.face;
    length = std::max(1e-9, std::fabs(dy));
  }
  dx /= length;
  dy /= length;
  Point at{s.player.x, s.player.y};
  int steps = 0;
  // Advances in twelve steps of 10, at most 120, and tests every point so that a dodge stops in
  // front of an obstacle. If the fourth point is blocked, the player ends 30 away.
  for (; steps < 12; ++steps) {
    const Point next{at.x + dx * 10, at.y + dy * 10};
    if (!walkable(s, next.x, next.y)) break;
    at = next;
  }
  // Tested before hunger and cooldown are touched, so a dodge against a wall costs nothing.
  if (steps == 0) return fail(s, "前方无法闪避");
  const Point from{s.player.x, s.player.y};
  s.player.x = at.x;
  s.player.y = at.y;
  s.player.hunger -= 3;
  // resolveWarning and stepShadows both read this timer and deal no damage while it runs;
  // stepCreatures counts it down.
  e->invulnerable = 0.65;
  e->dodgeCooldown = 3;
  // Work in progress, the walking path and the target were all chosen from the old position, so
  // they are dropped after the jump.
  s.action.reset();
  s.channel.reset();
  s.path.clear();
  s.target.reset();
  // Called after the move, so a module finds the new place in the player and receives the old one
  // as the argument.
  for (const Module* m : modules())
    if (m->on.dodged) m->on.dodged(s, from);
  return {.ok = true};
}

void stepCreatures(GameState& s, double dt, Walkable walkable) {
  ExpeditionState* e = expedition(s);
  if (!e) return;
  // These timers run down before the check for creatures, so cooldowns and slowing also expire on
  // a map that has none.
  for (double* timer : {&e->cooldown, &e->dodgeCooldown, &e->invulnerable, &e->slowed})
    *timer = std::max(0.0, *timer - dt);
  if (e->creatures.empty()) return;
  const std::vector<Point> lures = activeLures(s);
  // The ground by a wormhole is a safe foothold.
  const bool calmGround = std::any_of(s.nodes.begin(), s.nodes.end(), [&](const MapNode& n) {
    return n.type == "wormhole" && distance(s.player.x, s.player.y, n.x, n.y) < kWormholeCalm;
  });
  for (Creature& c : e->creatures)
    if (!c.pacified.value_or(false)) stepCreature(s, *e, c, dt, walkable, lures, calmGround);
}

void stepShadows(GameState& s, double dt) {
  Player& p = s.player;
  s.enemyClock += dt;
  // While four shadows exist the clock keeps running past 19, so a replacement can come on the
  // first step after one falls.
  if (s.enemyClock > kShadowEvery && s.enemies.size() < kShadowMost) {
    s.enemyClock = 0;
    const double angle = 2 * kPi * nextRandom(s);
    const double x = p.x + std::cos(angle) * kShadowSpawn, y = p.y + std::sin(angle) * kShadowSpawn;
    // The clock was already reset above, so a blocked spot costs this turn and the next try comes
    // a full interval later.
    if (walkable(s, x, y)) s.enemies.push_back({"e" + numberText(s.time), x, y, kShadowHp, 0});
  }
  const ExpeditionState* e = expedition(s);
  const bool safe = e && e->invulnerable > 0;
  const bool playerLit = isLit(s, p.x, p.y);
  for (Enemy& shadow : s.enemies) {
    const double d = distance(shadow.x, shadow.y, p.x, p.y);
    // A shadow exactly on the player has no direction to move in, and the division by d would
    // fail.
    if (d > 0) {
      // Light drives a shadow off; darkness draws it in.
      const bool lit = isLit(s, shadow.x, shadow.y);
      // A negative step moves along the same line away from the player. With dt 0.1 a lit shadow
      // retreats 12 and an unlit one advances 8, limited to d so that it does not overshoot.
      const double step = lit ? -kShadowFlee * dt : std::min(kShadowChase * dt, d);
      const double nx = shadow.x + (p.x - shadow.x) / d * step, ny = shadow.y + (p.y - shadow.y) / d * step;
      if (walkable(s, nx, ny)) {
        shadow.x = nx;
        shadow.y = ny;
      }
    }
    shadow.cooldown = std::max(0.0, shadow.cooldown - dt);
    // The distance is measured again because the shadow has just moved. Standing in light protects
    // the player even from a shadow within reach, and so do the moments after a dodge.
    if (playerLit || safe || shadow.cooldown > 0 || distance(shadow.x, shadow.y, p.x, p.y) > kShadowReach) continue;
    if (armoured(s)) {
      p.hp -= 6;
      wearArmour(s, 8);
    } else {
      p.hp -= 11;
    }
    p.clarity = std::max(0.0, p.clarity - 4);
    shadow.cooldown = 1.5;
  }
}

namespace {

void initialise(GameState& s, const JourneyOptions&) {
  // Must come before the dereference below, which relies on the section being there.
  if (kExpedition.absent(s)) kExpedition.make(s);
  // A creature's pending attack and alertness, and the shot in the air,
  // never outlive a load.
  ExpeditionState& e = *expedition(s);
  for (Creature& c : e.creatures) {
    c.warning.reset();
    c.alert = 0;
  }
  e.shot.reset();
}

// What is transient is dropped before reading, so whatever it held cannot
// stop a checked save from loading.
void load(Section& section, const Json& saved) {
  // The saved record is const, so the transient fields are erased from a copy.
  Json j = saved;
  if (j.is_object()) {
    j.erase("shot");
    if (auto it = j.find("creatures"); it != j.end() && it->is_array())
      for (Json& c : *it)
        if (c.is_object()) {
          c.erase("warning");
          c.erase("alert");
        }
  }
  readJson(j, section.emplace<ExpeditionState>());
}

// Accepts null, so results of member can be passed straight in and a missing field counts as
// invalid.
bool isRealm(const Json* v) { return v && v->is_string() && findRealm(v->get<std::string>()); }

// A creature list of a map: at most 40, known kinds, unique short ids, hp
// within [-100, the kind's maximum], inside the world, sane timers.
bool creaturesOk(const Json* list) {
  // A missing list is allowed, for the current map as well as for stored worlds.
  if (!list) return true;
  if (!list->is_array() || list->size() > 40) return false;
  std::set<std::string> ids;
  for (const Json& c : *list) {
    const Json* id = member(c, "id");
    const Json* kind = member(c, "kind");
    // The set's insert reports whether the id was new, which makes this one test cover missing,
    // overlong and repeated ids.
    if (!id || !shortText(*id, 80) || !ids.insert(id->get<std::string>()).second) return false;
    const CreatureRow* row = kind && kind->is_string() ? CREATURES().find(kind->get<std::string>()) : nullptr;
    // The row is tested first because its maximum sets the upper limit: a boar's hp must lie
    // between -100 and 60.
    if (!row || !memberInRange(c, "hp", kDefeatedFloor, row->hp)) return false;
    if (const Json* pacified = member(c, "pacified"); pacified && !pacified->is_boolean()) return false;
    for (const char* at : {"x", "homeX"})
      if (!memberInRange(c, at, 0, world::width)) return false;
    for (const char* at : {"y", "homeY"})
      if (!memberInRange(c, at, 0, world::height)) return false;
    for (const char* timer : {"cooldown", "slow", "stun", "respawnAt", "alert"})
      if (member(c, timer) && !memberInRange(c, timer)) return false;
  }
  return true;
}

// Maps, the combat record, the creatures and the stored worlds' keys.
const char* validate(const Json& r, int version) {
  const Json* e = member(r, "expedition");
  // Absence passes here; the save entry in creaturesModule carries the version from which the
  // section is required and the text for when it is missing.
  if (!e) return nullptr;
  if (!e->is_object() || !isRealm(member(*e, "current"))) return "远征地图无效";
  const Json* visited = member(*e, "visited");
  if (!visited || !visited->is_array() || visited->size() > 8) return "远征地图无效";
  bool hasCurrent = false;
  for (std::size_t i = 0; i < visited->size(); ++i) {
    if (!isRealm(&(*visited)[i])) return "远征地图无效";
    for (std::size_t j = 0; j < i; ++j)
      if ((*visited)[j] == (*visited)[i]) return "远征地图无效";
    hasCurrent = hasCurrent || (*visited)[i] == (*e)["current"];
  }
  // The current map has to be among those visited. Duplicates were refused in the loop, so it is
  // there exactly once.
  if (!hasCurrent) return "远征地图无效";
  const Json* equipped = member(*e, "equipped");
  // Null or a known weapon id will do. Whether the player still owns it is not asked, because
  // equippedWeapon checks that at each use.
  if (equipped && !equipped->is_null() && !(equipped->is_string() && findWeapon(equipped->get<std::string>())))
    return "远征装备状态无效";
  for (const char* timer : {"cooldown", "dodgeCooldown", "invulnerable", "slowed"})
    if (member(*e, timer) && !memberInRange(*e, timer)) return "远征装备状态无效";
  if (const Json* kills = member(*e, "kills")) {
    if (!kills->is_object()) return "野怪图鉴无效";
    for (const auto& [kind, n] : kills->items())
      if (!CREATURES().contains(kind) || !isWhole(n, 0, 1e9)) return "野怪图鉴无效";
  }
  if (const Json* bosses = member(*e, "bosses")) {
    if (!bosses->is_array()) return "野怪图鉴无效";
    for (std::size_t i = 0; i < bosses->size(); ++i) {
      const Json& b = (*bosses)[i];
      const CreatureRow* row = b.is_string() ? CREATURES().find(b.get<std::string>()) : nullptr;
      if (!row || !row->boss) return "野怪图鉴无效";
      for (std::size_t j = 0; j < i; ++j)
        if ((*bosses)[j] == b) return "野怪图鉴无效";
    }
  }
  if (!creaturesOk(member(*e, "creatures"))) return "野怪数据无效";
  const Json* worlds = member(*e, "worlds");
  if (worlds) {
    // Seven is the eight allowed maps less the current one, which the loop below forbids as a key.
    if (!worlds->is_object() || worlds->size() > 7) return "远征存档无效";
    for (const auto& [realm, world] : worlds->items()) {
      Json key = realm;
      // A stored world cannot have been saved later than the game's present time. Reading that
      // time as a number relies on it having been checked before this function runs.
      if (!isRealm(&key) || key == (*e)["current"] || !world.is_object() ||
          !memberInRange(world, "savedAt", 0, r["time"].get<double>()))
        return "区域存档无效";
    }
    for (const auto& [realm, world] : worlds->items())
      if (!creaturesOk(member(world, "creatures"))) return "野怪数据无效";
  }
  // Judges destinations only: a node list that is missing or not an array passes.
  auto wormholesLead = [](const Json* nodes) {
    if (!nodes || !nodes->is_array()) return true;
    for (const Json& n : *nodes)
      if (memberIs(n, "type", "wormhole") && !isRealm(member(n, "destination"))) return false;
    return true;
  };
  if (!wormholesLead(member(r, "nodes"))) return "虫洞目的地无效";
  if (worlds)
    for (const auto& [realm, world] : worlds->items())
      if (!wormholesLead(member(world, "nodes"))) return "虫洞目的地无效";
  // Comes last because the realm keys and creature lists of the stored worlds have been checked by
  // this point.
  if (worlds) return storedMapsProblem(r, *worlds, version);
  return nullptr;
}

// Passes in the world's own walkable test. stepCreatures takes it as a parameter so that the same
// rules can run on other ground.
void step(GameState& s, const StepInput& in) { stepCreatures(s, in.dt, walkable); }

// ---- Events ---------------------------------------------------------------

// Using a weapon from the bag takes it in hand.
std::optional<ActionResult> use(GameState& s, const ItemRow& item) {
  // Nullopt means the item is not this hook's concern, which differs from a refused equip, where a
  // result is returned.
  if (!findWeapon(item.id)) return std::nullopt;
  return equip(s, item.id);
}

// A weapon just made goes straight into the hand.
void crafted(GameState& s, const RecipeRow& recipe) {
  // The usable test needs count and durability to be recorded before this hook runs. Recipes for
  // arrows or bandages leave the hand unchanged, as those ids have no weapon row.
  if (findWeapon(recipe.item) && usable(s, recipe.item))
    if (ExpeditionState* e = expedition(s)) e->equipped = std::string(recipe.item);
}

// Drops the result because the hook returns nothing; the cooldown check inside attack sets the
// pace while the key is held.
void heldAttack(GameState& s) { attack(s); }

// The shore-keeper's rescue leaves a few seconds of safety.
void rescued(GameState& s) {
  if (ExpeditionState* e = expedition(s)) e->invulnerable = 6;
}

// ---- Answers --------------------------------------------------------------

bool danger(const GameState& s, double radius) {
  // Counts every living, unpacified creature within the radius, whether or not it has noticed the
  // player. Shadows are not included.
  const ExpeditionState* e = expedition(s);
  return e && std::any_of(e->creatures.begin(), e->creatures.end(), [&](const Creature& c) {
           return c.hp > 0 && !c.pacified.value_or(false) &&
                  withinReach(c.x, c.y, s.player.x, s.player.y, radius);
         });
}

bool weaponItem(std::string_view item) { return findWeapon(item) != nullptr; }

// ---- Actions --------------------------------------------------------------

ActionResult attackRow(GameState& s, const ActionArgs&) { return attack(s); }
// The tool gives DX DY; the page gives where the movement keys point.
ActionResult dodgeRow(GameState& s, const ActionArgs& a) {
  // The presence of dx selects the numeric form; a missing dy then counts as 0, giving a purely
  // sideways dodge.
  if (a.has("dx")) return dodge(s, a.number("dx", 0), a.number("dy", 0));
  const Point d = a.point("direction");
  return dodge(s, d.x, d.y);
}
ActionResult equipRow(GameState& s, const ActionArgs& a) { return equip(s, a.get("equip")); }
// Changes no state and only names the panel to open.
ActionResult trainingRow(GameState&, const ActionArgs&) { return {.ok = true, .panel = "combat-training"}; }

// The fighting controls and the drills, and the way through a wormhole
// (answered when realm travel lands).
constexpr ActionRow kActions[] = {
    {.id = "attack", .feature = "攻击", .run = attackRow, .follow = kWorldOnly | kOutdoors},
    {.id = "dodge", .feature = "闪避", .run = dodgeRow, .follow = kOutdoors,
     .params = {{.name = "dx", .shown = "DX", .kind = Arg::number, .optional = true},
                {.name = "dy", .shown = "DY", .kind = Arg::number, .optional = true}}, .key = "KeyV"},
    {.id = "equip", .attribute = "equip", .feature = "装备武器", .run = equipRow, .params = {{.name = "equip", .shown = "WEAPON"}}},
    {.id = "training", .feature = "武器与避战演练", .run = trainingRow, .follow = 0},
    {.id = "cross-rift", .feature = "虫洞穿越", .follow = kSave | kResume, .params = {{.name = "selected", .shown = "WORMHOLE"}}},
};

// The bestiary; the drills' panel is the interface's (it holds the drill);
// the wormhole's is built when travel lands.
constexpr PanelRow kPanels[] = {
    {.id = "bestiary", .title = "远征图鉴", .eyebrow = "认识危险，然后准备出发", .build = bestiaryPanel},
    {.id = "rift", .title = "虫洞", .eyebrow = "RIFT EXPEDITION"},
};

// The creatures in the world: warnings on the ground, the creatures among the
// standing things, the shot over them.
void drawGround(Painter& p, const GameState& s) { drawWarnings(p, s, creatureViews(s)); }
void drawOver(Painter& p, const GameState& s) {
  if (auto shot = currentShot(s)) drawShot(p, s, *shot);
}
// Only warnings and shots are drawn through these layers; the creatures go through collect and
// draw, which place them among the other entities.
constexpr Drawer kDrawers[] = {{.layer = Layer::ground, .draw = drawGround}, {.layer = Layer::over, .draw = drawOver}};

// A pacified warden stands apart: no hits, no highlight.
void collect(const GameState& s, std::vector<Entity>& out) {
  // Uses the same conditions as the target search in attack, so what is listed here is also what
  // can be struck. The position in the vector goes along as the index for creatureOf.
  const ExpeditionState* e = expedition(s);
  if (!e) return;
  for (std::size_t i = 0; i < e->creatures.size(); ++i) {
    const Creature& c = e->creatures[i];
    if (c.hp > 0 && !c.pacified.value_or(false) && CREATURES().contains(c.kind))
      out.push_back({Entity::Kind::creature, c.kind, c.id, c.x, c.y, static_cast<int>(i)});
  }
}

// An entity may outlast a change to the creature list, so the index is checked for range and the
// id compared before the creature is handed out.
const Creature* creatureOf(const GameState& s, const Entity& e) {
  const ExpeditionState* x = expedition(s);
  if (!x || e.index < 0 || static_cast<std::size_t>(e.index) >= x->creatures.size()) return nullptr;
  const Creature& c = x->creatures[static_cast<std::size_t>(e.index)];
  return c.id == e.id ? &c : nullptr;
}

// True means the entity has been dealt with, even if its creature has gone and nothing was
// painted; false leaves other kinds to other drawers.
bool draw(Painter& p, const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::creature) return false;
  if (const Creature* c = creatureOf(s, e))
    if (auto view = creatureView(*c)) drawCreature(p, *view);
  return true;
}

// Searches by id and does not use the index, so it still finds the name after the list has been
// reordered.
std::optional<std::string> name(const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::creature) return std::nullopt;
  const ExpeditionState* x = expedition(s);
  if (!x) return std::nullopt;
  for (const Creature& c : x->creatures)
    if (c.id == e.id)
      if (const CreatureRow* row = CREATURES().find(c.kind)) return std::string(row->name);
  return std::nullopt;
}

// Ties the tables and functions above to the registry. The name "expedition" is also the key that
// validate reads from a save. kWeapons is not part of the module and is reached through weapons
// and findWeapon.
Module creaturesModule() {
  return {.name = "expedition",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .creatures = kCreatures,
          .save = {.whenPresent = true, .requiredFrom = 5, .missing = "缺少远征进度"},
          .initialise = initialise,
          .validate = validate,
          .load = load,
          .step = step,
          .actions = kActions,
          .on = {.crafted = crafted, .use = use, .attack = heldAttack, .night = stepShadows, .rescued = rescued},
          .answers = {.danger = danger, .isWeapon = weaponItem},
          .panels = kPanels,
          .drawers = kDrawers,
          .figures = {.collect = collect, .draw = draw, .name = name}};
}

}  // namespace

// Registration happens as a side effect of initialising this constant during static
// initialisation; no code reads the value, hence the attribute.
[[maybe_unused]] const bool kDeclared = declareModule(creaturesModule());

}  // namespace qiongli
