// What the wilderness module shows: the station panel's sections of the
// shelter, the cooking pot and the trap, the timers and catches over pots and
// traps, and the rabbit at its burrow. Texts that are not fixed strings of
// ours go through escapeHtml; buttons carry the station attribute.

#include "core/crafting.h"
#include "core/text.h"
#include "core/wilderness.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli::wild {
namespace {

// The text is escaped but the class name is inserted as it stands, so pass fixed names for cls.
std::string para(std::string_view text, std::string_view cls = {}) {
  return "<p" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + ">" + escapeHtml(text) + "</p>";
}

// The action ends up in data-station and has to match an action of kStations in
// core/wilderness.cpp, with the dish id added for "cook:".
std::string stationButton(std::string_view action, std::string_view text, bool primary, bool disabled = false) {
  return "<button type=\"button\"" + std::string(primary ? " class=\"primary\"" : "") + " data-station=\"" +
         escapeHtml(action) + "\"" + (disabled ? " disabled" : "") + ">" + escapeHtml(text) + "</button>";
}

// Name, held (with storage nearby) / needed.
std::string costLine(const GameState& s, std::span<const Amount> cost) {
  std::string html = "<ul class=\"camp-cost\">";
  for (const Amount& a : cost) {
    // The small addition keeps a sum such as 2.9999999999 from showing as 2. A true fraction is
    // still cut: 2.7 of 3 shows as 2/3 and is marked missing.
    const double held = std::floor(craftAmount(s, a.id) + 1e-9);
    html += std::string("<li") + (held < a.count ? " class=\"missing\"" : "") + ">" +
            escapeHtml(std::string(resourceName(a.id)) + " " + floorText(held) + "/" + std::to_string(a.count)) + "</li>";
  }
  return html + "</ul>";
}

// What waits in the bag, with the one button that takes it all.
std::string waiting(const Building& b) {
  // Dereferences the bag without a test, so call it only once holdsItems has returned true.
  std::string html = "<ul class=\"camp-conditions\">";
  for (const auto& [id, count] : *b.inventory)
    if (count > 0) html += "<li class=\"met\">" + escapeHtml(std::string(resourceName(id)) + " ×" + std::to_string(count)) + "</li>";
  return html + "</ul><div class=\"camp-buttons\">" + stationButton("collect", "领取全部", true) + "</div>";
}

std::string timer(std::string_view heading, double left) {
  return "<h3 class=\"camp-heading\">" + escapeHtml(heading) + "</h3>" +
         para("还需 " + ceilText(left) + " 秒。返回荒野后计时继续，可以先去采集。", "camp-note");
}

std::string section(const std::string& inner) { return "<section class=\"camp-section\">" + inner + "</section>"; }

}  // namespace

// Shows one of three states, in the order in which cook would refuse: something to collect, a stew
// under way, or the dishes to choose from.
std::string potSection(const GameState& s, const Building& b) {
  if (b.type != "cookpot") return {};
  if (holdsItems(b)) return section(waiting(b));
  // The time may already have passed while step has yet to deliver the dish; the floor avoids a
  // negative countdown.
  if (std::optional<Kitchen> k = kitchen(b)) return section(timer("锅里咕嘟作响", std::max(0.0, k->readyAt - s.time)));
  std::string html = "<div class=\"camp-cards\">";
  for (const DishRow* d : DISHES()) {
    // The same test cook makes, so the button is disabled when the ingredients would be refused.
    const bool affordable = craftAffordable(s, d->cost);
    html += "<article class=\"camp-card\"><div class=\"camp-card-main\"><h3>" + escapeHtml(d->name) + "</h3>" +
            para(d->text) + costLine(s, d->cost) + "<div class=\"camp-buttons\">" +
            stationButton("cook:" + std::string(d->id), "炖煮 · " + intText(d->seconds) + " 秒", true, !affordable) +
            "</div></div></article>";
  }
  return section(html + "</div>");
}

// Goes through the same states as the pot, with a single button in the idle one.
std::string trapSection(const GameState& s, const Building& b) {
  if (b.type != "trap") return {};
  if (holdsItems(b)) return section(waiting(b));
  if (const double ready = baitAt(b); ready > 0) return section(timer("诱饵已经放好", std::max(0.0, ready - s.time)));
  // The amounts and the 60 seconds are plain text here; they follow kCatch, kBait and kBaitSeconds
  // and must be changed with them.
  return section(para("投入一颗浆果，60 秒后获得 2 生肉、1 毛皮。") + para("诱捕在后台进行，离开营地仍会继续。", "camp-note") +
                 "<div class=\"camp-buttons\">" + stationButton("bait", "放置诱饵", true) +
                 "</div>");
}

std::string shelterSection(const GameState&, const Building& b) {
  if (b.type != "shelter") return {};
  return section(para("遮雨范围：125 步。进入范围后停止淋湿，并缓慢晾干。") +
                 para("在附近搭建营火，可以更快烘干衣物。毛皮披肩让外出时淋雨速度降低 75%。", "camp-note"));
}

void drawCampWork(Painter& p, const GameState& s) {
  DrawList& list = p.list();
  const double t = s.time;
  auto label = [&](std::string_view text, double x, double y, std::string_view color) {
    p.text(text, x, y, "11px sans-serif", color, "#30382b", 3);
  };
  // Each pot or trap shows either its waiting goods or a progress bar with a countdown; an idle
  // one shows nothing.
  forBuildingsInView(p, s, [&](const Building& b) {
    if (b.type != "cookpot" && b.type != "trap") return;
    // Read for pots alone, so that k being set also means the building is a pot.
    const std::optional<Kitchen> k = b.type == "cookpot" ? kitchen(b) : std::nullopt;
    // A pot on the fire smokes like a campfire.
    if (k && k->readyAt > t) {
      list.fillStyle("#ded3b1");
      for (int a = 0; a < 5; ++a) {
        // Each puff's progress from 0 to 1, repeating about every 2.4 seconds; the 0.21 offsets
        // keep the five apart. As it grows the puff rises 72, widens from 6 to 18 and fades from
        // 0.16 to nothing.
        const double l = std::fmod(t * 0.42 + a * 0.21, 1);
        list.globalAlpha((1 - l) * 0.16);
        p.ellipse(b.x + std::sin(l * 4 + a) * 12, b.y - 50 - l * 72, 6 + l * 12, 4 + l * 8);
        list.fill();
      }
      // Without this reset whatever is drawn next would keep the last puff's faint alpha.
      list.globalAlpha(1);
    }
    if (holdsItems(b)) {
      p.sprite(b.type == "cookpot" ? "stew" : "rabbit", b.x, b.y - 36, 43);
      label("可以收获", b.x, b.y - 105, "#ead599");
      // Goods take the place of the bar, so nothing below runs for this building.
      return;
    }
    const double readyAt = k ? k->readyAt : b.type == "trap" ? baitAt(b) : 0;
    const double left = readyAt - t;
    if (readyAt <= 0 || left <= 0) return;
    const double total = b.type == "trap" ? kBaitSeconds : 12;
    list.fillStyle("#292f24");
    list.fillRect(b.x - 30, b.y - 102, 60, 5);
    list.fillStyle("#c7b786");
    // With 3 of 12 seconds left the bar is 1 - 0.25 = 0.75 full, 45 of 60 wide. The clamp holds it
    // inside its frame when more time is left than the assumed total.
    list.fillRect(b.x - 30, b.y - 102, 60 * std::clamp(1 - left / total, 0.0, 1.0), 5);
    label((b.type == "trap" ? "诱捕 " : "炖煮 ") + ceilText(left) + "秒", b.x, b.y - 112, "#e1d5ae");
  });
}

// Returns true once it has drawn the entity, and false for anything that is not a burrow with a
// valid node index.
bool drawBurrow(Painter& p, const GameState& s, const Entity& e) {
  if (e.kind != Entity::Kind::node || e.type != "burrow" || e.index < 0 || e.index >= static_cast<int>(s.nodes.size()))
    return false;
  const MapNode& n = s.nodes[static_cast<std::size_t>(e.index)];
  p.sprite("burrow", n.x, n.y, 50);
  // A baited trap nearby keeps the rabbit inside, waiting for it.
  const bool baited = std::any_of(s.buildings.begin(), s.buildings.end(), [&](const Building& b) {
    return b.type == "trap" && baitAt(b) > 0 && distance(b.x, b.y, n.x, n.y) <= 180;
  });
  if (baited) return true;
  // Adding the burrow's x shifts the phase, so rabbits at different x do not move in step.
  const double o = s.time * 0.65 + n.x;
  const bool near = distance(s.player.x, s.player.y, n.x, n.y) <= 130;
  // The rabbit swings 24 to each side, or 45 with the player within 130. The last sine is cut at
  // 0, so it hops up to 5 and then stays down for half of each wave.
  p.sprite("rabbit", n.x + std::cos(o * 0.32) * (near ? 45 : 24),
           n.y + 18 + std::sin(o * 0.5) * 12 - std::max(0.0, std::sin(o * 3)) * 5, 40);
  return true;
}

}  // namespace qiongli::wild
