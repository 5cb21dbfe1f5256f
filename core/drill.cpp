// The combat drills. Each lesson is a fresh journey with one creature on an
// open field; the rules are the game's own, only the terrain is left out.

#include "core/drill.h"

#include "core/crafting.h"
#include "core/creatures.h"
#include "core/journey.h"
#include "core/sections.h"

#include <algorithm>

namespace qiongli {
namespace {

// index title                   instruction                                                                 creature  x
constexpr DrillLesson kLessons[] = {
    {"弓：先拉开距离",     "目标在 260 步外，近战够不到。选择林语弓，再试一次攻击。",                   "boar",      430},
    {"锤：在蓄力时打断",   "岩甲兽正在蓄力。选择碎岩锤，观察预警消失和打断标记。",                     "rockling",  250},
    {"霜矛：命中后留出空间", "余烬灵怕霜晶。选择霜晶长矛，命中后看减速标记，再准备后退。",             "emberling", 300},
    {"诱饵：可以绕开战斗", "先放下诱饵，再向侧面绕行。普通野怪会转向诱饵，守卫不受影响。",             "boar",      470},
    {"冲锋：离开锁定落点", "林猪的红圈已经锁定当前位置。点击侧移，躲开这次攻击。",                     "boar",      350},
};
// Lesson numbers are positions in kLessons, and reset(), act(), step() and drillPanel() compare
// them with literals such as 3 or 4. Moving or inserting a row therefore means changing those
// tests as well; only the clamp, the subtitle and the next or finish button follow this count.
constexpr int kLessonCount = static_cast<int>(std::size(kLessons));

constexpr std::string_view kDrillWeapons[] = {"bow", "hammer", "frostSpear"};
// The first lesson's target stands at 430, so it is 430 - 170 = 260 steps from the player, the
// distance its text promises.
constexpr double kFieldY = 205, kPlayerX = 170, kSidestepY = 80;
constexpr double kFieldWidth = 700, kFieldHeight = 300;

bool everywhere(const GameState&, double, double) { return true; }

// Needs the expedition section and at least one creature, since front() on an empty list is
// undefined; reset() puts in exactly one. The reference points into the list and lasts only until
// that list changes.
Creature& target(GameState& s) { return expedition(s)->creatures.front(); }

// The text is escaped but the class name goes in as it is, so pass only fixed names there. With no
// class the attribute is left out.
std::string para(std::string_view text, std::string_view cls = {}) {
  return "<p" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" + escapeHtml(text) + "</p>";
}

// The action ends up in data-training. Weapon, attack, lure and sidestep values are the words
// act() knows; retry, next and finish have no effect in act() and are for the caller to handle.
std::string trainingButton(std::string_view action, std::string_view text, bool pressed = false, bool disabled = false) {
  return "<button type=\"button\" class=\"choice\" data-training=\"" + std::string(action) + "\"" +
         (pressed ? " aria-pressed=\"true\"" : "") + (disabled ? " disabled" : "") + ">" + escapeHtml(text) + "</button>";
}

}  // namespace

std::span<const DrillLesson> drillLessons() { return kLessons; }

// The index is clamped before reset() uses it to read kLessons: -1 becomes 0 and 9 becomes 4.
CombatDrill::CombatDrill(int i) : index(std::clamp(i, 0, kLessonCount - 1)) { reset(); }

// Works from the current index and does not check it, so code that sets index directly must keep
// it inside the table and then call this.
void CombatDrill::reset() {
  const DrillLesson& lesson = kLessons[index];
  state = newJourney(34, "survival");
  state.time = 30;
  state.player.x = kPlayerX;
  state.player.y = kFieldY;
  state.player.direction = "right";
  state.nodes.clear();
  state.buildings.clear();
  state.enemies.clear();
  state.fx.clear();
  state.inventory.clear();
  // Only the first pair spells out its type; the braces after it are converted to that same pair
  // type. Twenty arrows and two lures leave room for several tries within a lesson.
  for (auto [item, n] : {std::pair{"bow", 1}, {"hammer", 1}, {"frostSpear", 1}, {"arrow", 20}, {"lure", 2}})
    state.inventory[item] = n;
  state.durability.clear();
  state.durability["bow"] = 100;
  state.durability["hammer"] = 120;
  state.durability["frostSpear"] = 150;
  ExpeditionState& e = *expedition(state);
  e.equipped = std::string("bow");
  const CreatureRow* row = CREATURES().find(lesson.creature);
  Creature c;
  c.id = "training-target";
  c.kind = std::string(lesson.creature);
  c.x = c.homeX = lesson.x;
  c.y = c.homeY = kFieldY;
  c.hp = row ? row->hp : 1;
  c.cooldown = 20;
  // These warnings carry no damage of their own: the creature's applies.
  if (index == 1) c.warning = CreatureWarning{.kind = "slam", .x = 250, .y = kFieldY, .radius = 105, .left = 2, .total = 2};
  // The circle is centred on the player's starting point, not on the creature. A sidestep to y 80
  // puts the player 205 - 80 = 125 away, well beyond the radius of 58.
  if (index == 4) c.warning = CreatureWarning{.kind = "charge", .x = kPlayerX, .y = kFieldY, .radius = 58, .left = 2, .total = 2};
  if (c.warning) {
    c.warning->ox = c.x;
    c.warning->oy = c.y;
  }
  // The creature is copied in here, so every field must be set before this. Assigning the whole
  // list also means a retry never leaves a second target behind.
  e.creatures = {c};
  done = false;
  elapsed = 0;
  running = false;
  lured = false;
  message = "演练不消耗旅程里的物品，也不会写入旅程存档。";
}

void CombatDrill::act(std::string_view action) {
  // Weapons are handled before the check for a finished lesson, so the player can still switch
  // after succeeding.
  for (std::string_view weapon : kDrillWeapons)
    if (action == weapon) {
      useItem(state, weapon);
      message = "已选择" + std::string(resourceName(weapon));
      return;
    }
  // The attack branch assigns done afresh each time; without this return a later miss would turn a
  // passed lesson back into an open one.
  if (done) return;
  if (action == "attack") {
    const ActionResult r = attack(state);
    running = true;
    elapsed = 0;
    const Creature& c = target(state);
    const ExpeditionState& e = *expedition(state);
    const bool bowInHand = e.equipped && *e.equipped == "bow";
    // The weapon lessons are judged at once from what attack() left behind: a hit with the bow in
    // hand, a stun, or a slow. Lessons 3 and 4 can't pass here; step() decides them over time.
    done = (index == 0 && r.ok && bowInHand) || (index == 1 && c.stun > 0) || (index == 2 && c.slow > 0);
    static constexpr std::string_view kDone[] = {"命中！箭迹展示了弓的射程；每次消耗一支演练箭矢。",
                                                 "打断成功！岩甲兽的蓄力被取消，钝击也克制岩甲。",
                                                 "减速成功！霜晶对余烬灵有克制效果，给你时间拉开距离。"};
    // The index is within the three texts because done can only be true here for lessons 0 to 2.
    if (done) message = std::string(kDone[index]);
    else message = r.reason.value_or("这把武器没有完成本课目标，换一种试试。");
  } else if (action == "lure") {
    if (index != 3) return;
    const ActionResult r = useItem(state, "lure");
    lured = r.ok;
    message = r.reason.value_or(state.message ? state.message->text : "");
  } else if (action == "sidestep") {
    // The lure has to go down before the player moves, because drawDrill() shows it at the
    // starting point and the sidestep leaves that point.
    if (index == 3 && !lured) {
      message = "先在这里放下诱饵，再绕行。";
      return;
    }
    state.player.y = kSidestepY;
    running = true;
    elapsed = 0;
    message = index == 4 ? "已离开红圈，观察这次冲锋落点。" : "已从侧面绕行，观察林猪向诱饵移动。";
  }
}

void CombatDrill::step(double dt) {
  // Written as !(dt > 0) so that a NaN is refused along with zero and negative times.
  if (!running || !(dt > 0)) return;
  state.time += dt;
  elapsed += dt;
  state.attackCooldown = std::max(0.0, state.attackCooldown - dt);
  stepCreatures(state, dt, everywhere);
  const Creature& c = target(state);
  // Passing takes a full second, a creature that has moved left of its start at 470, and a player
  // with at least 100 health.
  if (!done && index == 3 && lured && elapsed >= 1 && c.x < kLessons[3].x && state.player.hp >= 100) {
    done = true;
    message = "绕行成功！林猪走向诱饵，你无需击败它。";
  }
  // The verdict waits until the warning has gone and two seconds have passed, which is the
  // warning's own length. Health still at 100 or more counts as having avoided the charge.
  if (!done && index == 4 && !c.warning && elapsed >= 2) {
    done = state.player.hp >= 100;
    message = done ? "避开了！冲锋落在旧位置，侧移比迎着冲锋跑更安全。" : "没有避开这次攻击，重试后在红圈结束前侧移。";
  }
  // Checked last, so the step that crosses 2.6 seconds is still judged before the run stops. Both
  // timed lessons have their thresholds, 1 and 2 seconds, inside that span.
  if (elapsed > 2.6) running = false;
}

PanelView drillPanel(const CombatDrill& d) {
  const DrillLesson& lesson = kLessons[d.index];
  const ExpeditionState& e = *expedition(d.state);
  std::string body = para(lesson.instruction) +
                     "<canvas id=\"drill-field\" class=\"drill-field\" width=\"1400\" height=\"600\" role=\"img\" "
                     "aria-label=\"模拟演练场：你的旅程暂停，不消耗真实物品\"></canvas><div class=\"camp-buttons drill-controls\">";
  if (d.index <= 2) {
    for (std::string_view w : kDrillWeapons)
      body += trainingButton(w, resourceName(w), e.equipped && *e.equipped == w);
    body += trainingButton("attack", "攻击目标");
  } else if (d.index == 3) {
    body += trainingButton("lure", "放下诱饵") + trainingButton("sidestep", "向侧面绕行");
  } else {
    body += trainingButton("sidestep", "离开锁定红圈");
  }
  body += "</div><div class=\"camp-buttons\">" + trainingButton("retry", "重试本课", false, !d.done) +
          trainingButton(d.index + 1 < kLessonCount ? "next" : "finish", d.index + 1 < kLessonCount ? "下一课" : "完成演练",
                         false, !d.done) +
          "</div>" + "<p class=\"drill-message\" role=\"status\">" + escapeHtml(d.message) + "</p>";
  return {.title = std::string(lesson.title),
          .eyebrow = "武器与避战演练",
          .body = body,
          .subtitle = "武器与避战演练 · " + std::to_string(d.index + 1) + "/" + std::to_string(kLessonCount),
          .footer = "独立模拟使用正式版的攻击、减速、打断、诱饵与预警规则；场地不模拟地形碰撞，无奖励，不写入存档。"};
}

// Works in field units of 700 by 300; the canvas in drillPanel() is 1400 by 600, twice that each
// way.
void drawDrill(Painter& p, const CombatDrill& d) {
  DrawList& l = p.list();
  l.fillStyle("#7d8e66");
  l.fillRect(0, 0, kFieldWidth, kFieldHeight);
  l.strokeStyle("#d5d8ad44");
  l.lineWidth(1);
  l.beginPath();
  // Upright lines at 30, 70 and so on up to 670, gathered into one path and stroked once.
  for (double x = 30; x < kFieldWidth; x += 40) {
    l.moveTo(x, 0);
    l.lineTo(x, kFieldHeight);
  }
  l.stroke();
  const std::vector<CreatureView> views = creatureViews(d.state);
  // Later calls paint over earlier ones: the warning circles lie under the player, the creatures
  // over both, and the shot on top.
  drawWarnings(p, d.state, views);
  p.sprite("player-right", d.state.player.x, d.state.player.y, 82);
  if (d.lured) p.sprite("bush", kPlayerX, kFieldY, 38);
  for (const CreatureView& c : views) drawCreature(p, c);
  if (auto shot = currentShot(d.state)) drawShot(p, d.state, *shot);
  l.textAlign("left");
  l.font("14px sans-serif");
  l.fillStyle("#23392c");
  l.fillText("模拟场 · 物资与进度独立", 18, 24);
  l.textAlign("center");
}

}  // namespace qiongli
