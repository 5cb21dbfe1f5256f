// The combat drawers: attack warnings on the ground (and the player's short
// safety after a rescue), creatures with their bars and names, and the
// current weapon shot. The drill view draws with them too.

#include "core/creatures.h"

#include "core/sections.h"
#include "core/text.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qiongli {
namespace {

// Copies combat state into plain view structs and turns those views into draw commands.
// creatureViews and creatureView read the creatures of the expedition, currentShot reads its last
// shot, and drawWarnings, drawCreature and drawShot append to the painter's DrawList. Animation
// keeps no state here: progress comes from the time left in a warning or shot, so drawing the same
// state twice gives the same picture. Changes to dashes, caps and transforms sit between save and
// restore so they do not leak into later drawing.
constexpr double kPi = std::numbers::pi;

// An unlisted kind, pierce among them, gets the last colour. The results are string literals, so
// drawShot can hold the view for the whole shot.
std::string_view shotColor(std::string_view kind) {
  if (kind == "fire") return "#ffc17e";
  if (kind == "frost") return "#c5edee";
  if (kind == "blunt") return "#dec89a";
  if (kind == "energy") return "#a2e5da";
  return "#e4d5a5";
}

// An unknown word comes back as the caller's own view, valid only as long as that text lives;
// drawCreature copies it at once.
std::string_view weaknessName(std::string_view w) {
  if (w == "energy") return "能量";
  if (w == "blunt") return "钝击";
  if (w == "frost") return "霜晶";
  if (w == "fire") return "火焰";
  return w;
}

}  // namespace

void drawWarnings(Painter& painter, const GameState& state, const std::vector<CreatureView>& creatures) {
  DrawList& l = painter.list();
  for (const CreatureView& c : creatures) {
    if (c.hp <= 0 || !c.warning) continue;
    const WarningView& w = *c.warning;
    // Progress rises as the time left falls: 0.5 left of 2 gives 0.75. A total of zero or less
    // counts as complete, which avoids the division.
    double p = w.total > 0 ? 1 - w.left / w.total : 1;
    if (w.kind == "beam") {
      l.save();
      l.lineCap("butt");
      l.beginPath();
      l.moveTo(w.ox, w.oy);
      l.lineTo(w.x, w.y);
      l.strokeStyle("#d9977855");
      // A stroke of twice the radius reaches one radius to each side of the centre line, and the
      // butt caps keep it from running past the two end points.
      l.lineWidth(2 * w.radius);
      l.stroke();
      l.lineDash({7, 6});
      l.strokeStyle("#f5c693");
      l.lineWidth(3);
      // Stroking does not consume the path, so this second pass draws the dashed centre line over
      // the wide band without building it again.
      l.stroke();
      l.restore();
    } else {
      l.beginPath();
      l.arc(w.x, w.y, w.radius, 0, 2 * kPi);
      l.fillStyle("#df7d5833");
      l.fill();
      l.strokeStyle("#f8aa75");
      l.lineWidth(3);
      l.stroke();
    }
    if (w.innerRadius > 0) {
      l.beginPath();
      l.arc(w.x, w.y, w.innerRadius, 0, 2 * kPi);
      l.fillStyle("#83cba244");
      l.fill();
      l.strokeStyle("#c3e0a6");
      l.stroke();
    }
    l.beginPath();
    // The countdown ring starts at the top and fills clockwise: at p = 0.25 it ends at angle 0, on
    // the right. For a beam it circles the end point.
    l.arc(w.x, w.y, w.radius, -kPi / 2, -kPi / 2 + p * 2 * kPi);
    l.strokeStyle("#f9d49b");
    l.lineWidth(5);
    l.stroke();
    // The line from the creature to its target reuses the ring's colour and width; only the dash
    // is new, and restore drops it.
    if (c.charges) {
      l.save();
      l.lineDash({8, 7});
      l.beginPath();
      l.moveTo(c.x, c.y);
      l.lineTo(w.x, w.y);
      l.stroke();
      l.restore();
    }
    painter.text("即将攻击", w.x, w.y + 4, "bold 11px sans-serif", "#fff0c4");
  }
  if (const ExpeditionState* ex = expedition(state); ex && ex->invulnerable > 0) {
    l.strokeStyle("#d6eee5bb");
    l.lineWidth(2);
    painter.ellipse(state.player.x, state.player.y - 35, 36, 51);
    l.stroke();
  }
}

void drawCreature(Painter& painter, const CreatureView& c) {
  if (c.hp <= 0 || c.kind.empty()) return;
  DrawList& l = painter.list();
  double size = c.boss ? 135 : 85;
  painter.sprite(c.kind, c.x, c.y, size, c.stunned > 0 ? 0.55 : 1);
  // The bar, name and weakness stack upwards from here, scaled to the sprite: 97.75 above the
  // creature's position at size 85, 155.25 for a boss.
  double top = c.y - 1.15 * size;
  l.fillStyle("#1c302bdd");
  l.fillRect(c.x - 33, top, 66, 5);
  l.fillStyle(c.boss ? "#e6bb7d" : "#c6d599");
  l.fillRect(c.x - 33, top, 66 * std::max(0.0, c.hp / c.maxHp), 5);
  // Stun and slow share one spot under the creature, so stun wins when both run.
  if (c.stunned > 0) painter.text("打断 · " + oneDecimal(c.stunned) + "秒", c.x, c.y + 21, "bold 11px sans-serif", "#f3d299");
  else if (c.slowed > 0) painter.text("减速 · " + oneDecimal(c.slowed) + "秒", c.x, c.y + 21, "bold 11px sans-serif", "#bde9ef");
  // Pacified takes precedence over a phase. Phases count from 0, so phase 1 shows as 2/3.
  std::string name = c.pacified ? c.name + " · 已修复"
                     : c.phase  ? c.name + " · " + std::to_string(*c.phase + 1) + "/3阶段"
                                : c.name;
  painter.text(name, c.x, top - 7, "11px sans-serif", c.pacified ? "#b3dfc9" : "#efe2bc", "#25352b", 3);
  if (c.phase && !c.pacified)
    painter.text("弱点：" + std::string(weaknessName(c.weakness)), c.x, top - 22, "10px sans-serif", "#d6d9bc");
}

void drawShot(Painter& painter, const GameState& state, const ShotView& s) {
  const double t = state.time;
  if (s.until <= t) return;
  DrawList& l = painter.list();
  const bool reducedMotion = painter.motionReduced();
  double duration = s.duration > 0 ? s.duration : 0.25;
  // With 0.1 s left of 0.25 the progress is 0.6, and the opacity below becomes 0.58. The clamp
  // covers a remaining time longer than the duration.
  double p = std::clamp(1 - (s.until - t) / duration, 0.0, 1.0);
  std::string_view color = shotColor(s.kind);
  double angle = std::atan2(s.ty - s.y, s.tx - s.x);
  l.save();
  l.globalAlpha(reducedMotion ? 1 : 1 - 0.7 * p);
  l.strokeStyle(color);
  l.fillStyle(color);
  l.lineCap("round");
  l.lineWidth(3);
  if (s.weapon == "bow" || s.weapon == "prismBow") {
    l.save();
    l.lineDash({10, 7});
    l.beginPath();
    l.moveTo(s.x, s.y);
    l.lineTo(s.tx, s.ty);
    l.stroke();
    l.restore();
    l.save();
    // With the origin at the target and x along the flight, the arrow is drawn as if flying right,
    // its tip 5 past the target.
    l.translate(s.tx, s.ty);
    l.rotate(angle);
    l.beginPath();
    l.moveTo(-20, 0);
    l.lineTo(5, 0);
    l.moveTo(-3, -5);
    l.lineTo(5, 0);
    l.lineTo(-3, 5);
    l.stroke();
    l.restore();
    l.save();
    l.translate(s.x, s.y);
    l.rotate(angle);
    l.beginPath();
    l.arc(0, 0, 23, -1.2, 1.2);
    l.stroke();
    l.beginPath();
    l.moveTo(8, -21);
    // The string's middle starts 14 behind the bow's origin and returns to 0 as the shot ends;
    // reduced motion holds it at -5.
    l.lineTo(reducedMotion ? -5 : -14 * (1 - p), 0);
    l.lineTo(8, 21);
    l.stroke();
    l.restore();
  } else if (s.weapon == "hammer" || s.weapon == "gravityHammer") {
    l.save();
    l.translate(s.x, s.y);
    // The swing runs from 0.65 radians before the aim to 0.65 past it, crossing it at half time.
    l.rotate(angle + (reducedMotion ? 0 : (p - 0.5) * 1.3));
    l.lineWidth(5);
    l.beginPath();
    l.moveTo(0, 0);
    l.lineTo(45, 0);
    l.stroke();
    l.fillRect(37, -13, 19, 26);
    l.restore();
    l.lineWidth(3);
    painter.ellipse(s.tx, s.ty + 22, reducedMotion ? 32 : 20 + p * 38, reducedMotion ? 12 : 8 + p * 15);
    l.stroke();
  } else {
    l.lineWidth(s.kind == "frost" ? 5 : 3);
    l.beginPath();
    l.moveTo(s.x, s.y);
    l.lineTo(s.tx, s.ty);
    l.stroke();
    if (s.kind == "frost") {
      l.beginPath();
      // Three spikes, at -16, 0 and +16 around the target, collect in one path for the single
      // stroke below.
      for (int c = 0; c < 3; ++c) {
        double x = s.tx + (c - 1) * 16, y = s.ty + 12;
        l.moveTo(x - 5, y + 8);
        l.lineTo(x, y - 7);
        l.lineTo(x + 5, y + 8);
      }
      l.stroke();
    }
  }
  if (!s.label.empty()) painter.text(s.label, s.tx, s.ty - 40, "bold 12px sans-serif", color, "#20362f", 4);
  l.restore();
}

std::optional<CreatureView> creatureView(const Creature& c) {
  const std::optional<Danger> d = creatureDanger(c);
  if (!d || c.hp <= 0) return std::nullopt;
  CreatureView v{.id = c.id, .kind = c.kind, .name = std::string(d->row->name), .x = c.x, .y = c.y, .hp = c.hp,
                 .maxHp = d->row->hp, .boss = d->row->boss, .pacified = c.pacified.value_or(false),
                 .charges = d->kind == "charge", .stunned = c.stun, .slowed = c.slow,
                 .weakness = std::string(d->weak)};
  // A phase of -1 leaves the optional empty, so drawCreature shows neither phase nor weakness for
  // that creature.
  if (d->phase >= 0) v.phase = d->phase;
  if (c.warning) {
    const CreatureWarning& w = *c.warning;
    v.warning = WarningView{w.kind, w.x, w.y, w.ox, w.oy, w.radius, w.innerRadius, w.left, w.total};
  }
  return v;
}

std::vector<CreatureView> creatureViews(const GameState& state) {
  std::vector<CreatureView> out;
  if (const ExpeditionState* e = expedition(state))
    for (const Creature& c : e->creatures)
      if (auto v = creatureView(c)) out.push_back(std::move(*v));
  return out;
}

// Expiry is not checked here; drawShot skips a shot whose end time has come.
std::optional<ShotView> currentShot(const GameState& state) {
  const ExpeditionState* e = expedition(state);
  if (!e || !e->shot) return std::nullopt;
  const Shot& s = *e->shot;
  return ShotView{s.x, s.y, s.tx, s.ty, s.weapon, s.kind, s.label, s.until, s.duration};
}

}  // namespace qiongli
