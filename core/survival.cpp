/*
 * Turns the journey's clock, the player's condition and nearby buildings into day phase, season,
 * weather, light and warmth, and builds the survival warnings and the one-line hint from them.
 * Phase, season and rain are computed from state.time on each call and stored nowhere, so moving
 * the clock moves all three together. The query functions take the state as const; only sleepAt
 * and recover change it. Both of those let feature modules react through hooks, and both clear
 * pending actions, targets and paths.
 */
#include "core/survival.h"

#include "core/movement.h"
#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

struct SeasonRow {
  std::string_view name, color;
  double temperature;
  std::string_view tip;
};
// Order matters: the row number is the season index, and the next season is the following row,
// wrapping after the fourth. The temperature is the starting value for feltTemperature.
constexpr SeasonRow kSeasons[] = {
    {"新芽春", "#b9d3a0", 22, "温和的季节。准备工具、食物与营地。"},
    {"长昼夏", "#e5be78", 36, "白昼炎热。庇护所能遮阳，夜间适合远行。"},
    {"丰收秋", "#d49b68", 18, "风渐凉。准备毛皮披肩和过冬柴火。"},
    {"静雪冬", "#c0dfe7", 2, "远行注意体感温度。披肩、火炬和营火可以保暖。"},
};

// Seconds within a 300-second day: day is 0 to 190, dusk 190 to 230, night 230 to 300.
constexpr double kDayLight = 190, kDusk = 230;
// Seconds within a 600-second cycle, which is two days. Rain from 355 to 445 therefore falls on
// every second day, from its second 55 to 145, and always in daylight.
constexpr double kRainStart = 355, kRainEnd = 445, kRainWarning = 325, kRainCycle = 600;

double timeOfDay(const GameState& s) { return std::fmod(s.time, 300); }

bool burning(const Building& b) { return b.type == "campfire" && b.fuel > 0; }

}  // namespace

std::string_view phase(const GameState& state) {
  double t = timeOfDay(state);
  if (t < kDayLight) return "day";
  if (t < kDusk) return "dusk";
  return "night";
}

// The double modulo keeps negative indices in range: -1 gives (-1 + 4) % 4 = 3, the last season.
std::string_view seasonName(int index) { return kSeasons[((index % 4) + 4) % 4].name; }

// A season lasts four days (1200 seconds) and the year sixteen. At time 1500, d is 5, so the index
// is 1, the day within the season is 2, and 1200 - 300 = 900 seconds remain.
Season season(const GameState& state) {
  auto d = static_cast<long long>(std::floor(state.time / 300));
  int index = static_cast<int>((d / 4) % 4);
  const SeasonRow& row = kSeasons[index];
  Season s;
  s.name = row.name;
  s.color = row.color;
  s.temperature = row.temperature;
  s.tip = row.tip;
  s.index = index;
  s.day = static_cast<int>(d % 4) + 1;
  s.remaining = 1200 - std::fmod(state.time, 1200);
  s.next = kSeasons[(index + 1) % 4].name;
  return s;
}

Weather weather(const GameState& state) {
  double t = std::fmod(state.time, kRainCycle);
  Weather w;
  w.raining = kRainStart <= t && t < kRainEnd;
  // Ramps up over about ten seconds and down over the last ten: 0.1 at second 355, full from 364
  // to 435, then 0.5 at 440.
  w.intensity = w.raining ? std::min({1.0, (t - kRainStart + 1) / 10, (kRainEnd - t) / 10}) : 0;
  w.warning = kRainWarning <= t && t < kRainStart;
  // The meaning of remaining depends on raining: seconds until the rain ends, or else until the
  // next rain starts. At second 500 that is 600 - 500 + 355 = 455.
  if (w.raining) w.remaining = kRainEnd - t;
  else if (t < kRainStart) w.remaining = kRainStart - t;
  else w.remaining = kRainCycle - t + kRainStart;
  return w;
}

// Returns 0 for an unknown type, a type without light, or a light that is currently out, so
// callers need only test for a positive radius.
double lightRadius(const GameState& state, const Building& b) {
  const BuildingRow* row = BUILDINGS().find(b.type);
  if (!row || row->light <= 0) return 0;
  // A campfire shines while it burns, the beacon once it is lit.
  if (b.type == "campfire" && b.fuel <= 0) return 0;
  if (b.type == "beacon" && !state.chapterCompleted) return 0;
  return row->light;
}

// Takes the radius from the building table without regard to fuel or chapter progress, so no
// lightRadius result can exceed it. isLit relies on that bound to skip distant buildings.
double largestLight() {
  double reach = 0;
  for (const BuildingRow* row : BUILDINGS()) reach = std::max(reach, row->light);
  return reach;
}

// Asks about any point, not just the player's position. The player's own light, innate from level
// 8 or from a fuelled torch, is tried before the buildings because it needs no search.
bool isLit(const GameState& state, double x, double y) {
  const Player& p = state.player;
  double toPlayer = distance(x, y, p.x, p.y);
  if (state.level >= 8 && toPlayer <= 185) return true;
  if (state.torchOn && state.torchFuel > 0 && toPlayer <= 145) return true;
  // Most buildings stand beyond any light's reach: no row lookup for them.
  const double reach = largestLight();
  for (const Building& b : state.buildings) {
    if (!withinReach(x, y, b.x, b.y, reach)) continue;
    if (const double r = lightRadius(state, b); r > 0 && withinReach(x, y, b.x, b.y, r)) return true;
  }
  return false;
}

// The steps depend on order: offsets first, then shelter, campfire and level, each able to
// override what came before. With no realm offset or wetness, a winter night gives 2 - 7 = -5, a
// coat makes it 7, a torch 12, and a shelter lifts it to 14. A campfire sets 27 regardless, and
// level 8 sets 25.
double feltTemperature(const GameState& state) {
  double t = season(state).temperature;
  if (const RealmRow* realm = findRealm(currentRealm(state))) t += realm->temperature;
  if (timeOfDay(state) >= kDusk) t -= 7;
  if (const WildernessState* w = wilderness(state)) t -= 0.05 * w->wetness;
  // Tested after the night and wetness offsets but before the torch, so a torch's warmth cannot
  // cancel the coat's bonus.
  if (state.inventory.get("coat") > 0 && t < 20) t += 12;
  if (state.torchOn && state.torchFuel > 0) t += 5;
  if (nearby(state, "shelter", 125)) t = std::clamp(t, 14.0, 29.0);
  if (nearby(state, "campfire", 165)) t = 27;
  if (state.level >= 8) t = 25;
  return t;
}

FireForecast fireSeconds(const GameState& state, const Building& campfire, bool raining) {
  double a = timeOfDay(state);
  double fuel = campfire.fuel;
  double total = 0;
  FireForecast f;
  f.toDawn = std::ceil(300 - a);
  // Before nightfall this is the length of a whole night, 300 - 230 = 70.
  f.nightLeft = a >= kDusk ? std::ceil(300 - a) : 70;
  // Six segments cover at most three days, so a very large fuel store gives a capped figure.
  for (int i = 0; i < 6 && fuel > 0; ++i) {
    double rate = (a < kDayLight ? 0.28 : 1) * (raining ? 1.35 : 1);
    double end = a < kDayLight ? kDayLight : 300;
    double segment = end - a;
    double burn = std::min(segment, fuel / rate);
    total += burn;
    fuel -= burn * rate;
    if (burn < segment) break;  // the fuel ran out inside this segment
    a = end >= 300 ? 0 : end;
  }
  // The small subtraction stops floating-point residue from pushing a whole number of seconds up
  // to the next one.
  f.seconds = std::ceil(total - 1e-8);
  return f;
}

// Gives the seconds and days until hunger reaches zero at a steady drain; from level 9 there is no
// forecast. At the base rate, 100 hunger lasts 100 / 0.12, about 833 seconds or 2.8 days. The
// surcharge for a body below 6 or above 33 degrees is added after the multipliers, so satiety and
// level do not reduce it.
std::optional<HungerForecast> hungerForecast(const GameState& state) {
  if (state.level >= 9) return std::nullopt;
  double rate = 0.12;
  if (satiety(state) > 0) rate *= 0.6;
  if (state.level >= 7) rate *= 0.5;
  if (const LivingState* body = living(state);
      body && state.level < 8 && (body->temperature < 6 || body->temperature > 33))
    rate += 0.025;
  return HungerForecast{std::floor(state.player.hunger / rate), state.player.hunger / rate / 300};
}

// Each check appends at most one warning, independently of the others, and the list is sorted by
// severity at the end. A place id stays empty when placeOf finds no suitable explored spot.
std::vector<SurvivalWarning> survivalWarnings(const GameState& state) {
  std::vector<SurvivalWarning> out;
  const Player& p = state.player;
  const double t = timeOfDay(state);
  const bool lit = isLit(state, p.x, p.y);
  const Weather rain = weather(state);

  // The nearest available node or building of the types, in an explored cell,
  // walkable and, for a campfire, burning.
  auto placeOf = [&](std::initializer_list<std::string_view> types) -> std::optional<std::string> {
    std::optional<std::string> best;
    double bestD = 1e18;
    auto consider = [&](const std::string& id, std::string_view type, double x, double y, bool ok) {
      if (!ok) return;
      bool wanted = false;
      for (auto w : types) wanted = wanted || w == type;
      if (!wanted) return;
      // Builds the "column,row" key of a 160-unit cell, which must match the format stored in
      // explored. Flooring before the cast matters for negative coordinates: -10 belongs to cell
      // -1, not 0.
      std::string cell = std::to_string(static_cast<int>(std::floor(x / 160))) + "," +
                         std::to_string(static_cast<int>(std::floor(y / 160)));
      if (!contains(state.explored, cell) || !walkable(state, x, y)) return;
      double d = distance(p.x, p.y, x, y);
      // The strict comparison keeps the first candidate on equal distance, and nodes are
      // considered before buildings.
      if (d < bestD) {
        bestD = d;
        best = id;
      }
    };
    for (const MapNode& n : state.nodes) consider(n.id, n.type, n.x, n.y, n.available);
    for (const Building& b : state.buildings) consider(b.id, b.type, b.x, b.y, b.type != "campfire" || b.fuel > 0);
    return best;
  };

  // Hunger.
  if (auto forecast = hungerForecast(state); forecast && p.hunger <= 40) {
    SurvivalWarning w;
    w.id = "hunger";
    w.severity = p.hunger <= 20 ? 2 : 1;
    w.title = p.hunger <= 20 ? "尽快补充食物" : "该准备下一餐了";
    w.detail = "当前饱食 " + std::to_string(static_cast<long long>(std::ceil(p.hunger))) +
               "。按持续奔跑估算，约 " + oneDecimal(forecast->days) + " 个游戏日后耗尽；休息和进食会改变时间。";
    // Best food carried: no clarity penalty first, then the highest food value.
    const ItemRow* food = nullptr;
    for (const auto& [id, count] : state.inventory) {
      const ItemRow* row = ITEMS().find(id);
      if (!row || count <= 0 || row->food <= 0) continue;
      auto rank = [](const ItemRow* r) { return std::pair(r->clarity >= 0, r->food); };
      if (!food || rank(row) > rank(food)) food = row;
    }
    // Looked up even when food is carried, because placeId is filled from it in either case.
    auto bush = placeOf({"bush"});
    if (food) {
      w.detail += "行囊里有" + std::string(food->name) + (food->clarity < 0 ? "，生食会减少意识，建议先烹饪。" : "。");
      w.food = std::string(food->id);
    } else if (bush) {
      w.detail += "已探索区域有浆果丛，可前往采集。";
    } else {
      w.detail += "附近尚未发现可采食物，先探索浆果丛或准备烹饪。";
    }
    w.placeId = bush;
    out.push_back(std::move(w));
  }

  const LivingState* body = living(state);
  const double bodyT = body ? body->temperature : 25;
  const double felt = feltTemperature(state);
  // bodyT is the body's present temperature and felt the value the surroundings pull it towards,
  // so a warning can appear while the body is still warm. Only a body below 6 raises the severity
  // to 2.
  if (state.level < 8 && (bodyT < 12 || felt < 6)) {
    SurvivalWarning w;
    w.id = "cold";
    if (bodyT < 6) {
      w.severity = 2;
      w.title = "体温过低";
    } else if (felt < 6) {
      w.severity = 1;
      w.title = "寒冷正在靠近";
    } else {
      w.severity = 1;
      w.title = "体温偏低";
    }
    w.detail = "体感 " + intText(bodyT) + "℃，当前环境趋向 " + intText(felt) + "℃。";
    // Estimates the time to cool to 6 degrees at 0.3 degrees per second: from 12 degrees, 6 / 0.3
    // = 20 seconds.
    if (bodyT > 6 && felt < 6)
      w.detail += "维持当前条件，约 " + std::to_string(static_cast<long long>(std::ceil((bodyT - 6) / 0.3))) +
                  " 秒后接近受寒线。";
    w.detail += "靠近营火、进入庇护所，或穿披肩、点火炬；预警本身不降低能力。";
    w.placeId = placeOf({"campfire", "shelter"});
    out.push_back(std::move(w));
  }
  if (state.level < 8 && (bodyT > 30 || felt > 33)) {
    SurvivalWarning w;
    w.id = "heat";
    if (bodyT > 33) {
      w.severity = 2;
      w.title = "需要避暑";
    } else if (felt > 33) {
      w.severity = 1;
      w.title = "注意接下来的高温";
    } else {
      w.severity = 1;
      w.title = "体感偏热";
    }
    w.detail = "体感 " + intText(bodyT) + "℃，当前环境趋向 " + intText(felt) +
               "℃。进入庇护所或准备鱼汤，避免长时间暴露。";
    w.placeId = placeOf({"shelter"});
    out.push_back(std::move(w));
  }
  // Covers the last 50 seconds before night, from second 180; the dark warning takes over at 230,
  // so the two never appear together.
  if (t < kDusk && kDusk - t <= 50 && !lit) {
    SurvivalWarning w;
    w.id = "night";
    w.severity = 1;
    w.title = "天色将暗";
    w.detail = "距夜晚约 " + std::to_string(static_cast<long long>(std::ceil(kDusk - t))) + " 秒。" +
               (state.inventory.get("torch") > 0 ? "行囊已有火炬，确认点亮并留意剩余燃料。"
                                                 : "准备火炬，或提前回到有燃料的营火。");
    w.placeId = placeOf({"campfire", "lantern"});
    out.push_back(std::move(w));
  }
  if (t >= kDusk && !lit) {
    SurvivalWarning w;
    w.id = "dark";
    w.severity = 2;
    w.title = "先回到光里";
    w.detail = "夜影会伤害角色。点亮火炬，或回到有燃料的营火。";
    w.placeId = placeOf({"campfire", "lantern"});
    out.push_back(std::move(w));
  }
  if (const Building* fire = nearby(state, "campfire", 180)) {
    FireForecast f = fireSeconds(state, *fire, rain.raining);
    if (f.seconds < 100) {
      SurvivalWarning w;
      w.id = "fuel";
      w.severity = f.seconds < 30 ? 2 : 1;
      w.title = "营火需要备柴";
      w.detail = "按当前昼夜和天气，约还能燃烧 " + std::to_string(static_cast<long long>(f.seconds)) +
                 " 秒。添 1 木材增加 70 燃料；雨天烧得更快。";
      w.refuelId = fire->id;
      out.push_back(std::move(w));
    }
  }
  if (rain.warning && !nearby(state, "shelter", 125)) {
    SurvivalWarning w;
    w.id = "rain";
    w.severity = 1;
    w.title = "雨云将至";
    w.detail = "约 " + std::to_string(static_cast<long long>(std::ceil(rain.remaining))) +
               " 秒后可能下雨。备好柴火，进入庇护所可避免淋湿。";
    w.placeId = placeOf({"shelter"});
    out.push_back(std::move(w));
  }
  Season now = season(state);
  // The fourth day is the season's last, so at most 300 seconds remain. Severity 0 places this
  // notice below the others.
  if (now.day == 4) {
    const SeasonRow& next = kSeasons[(now.index + 1) % 4];
    std::string trend = next.temperature > now.temperature ? "升温" : next.temperature < now.temperature ? "降温" : "平稳";
    SurvivalWarning w;
    w.id = "season";
    w.severity = 0;
    w.title = std::string(next.name) + "将至 · " + trend;
    w.detail = "约 " + std::to_string(static_cast<long long>(std::ceil(now.remaining))) +
               " 秒后换季（本季最后一天）。" + std::string(next.tip);
    out.push_back(std::move(w));
  }
  // Stability keeps warnings of equal severity in the order of the checks above, so hunger comes
  // before cold, and cold before fuel.
  std::stable_sort(out.begin(), out.end(),
                   [](const SurvivalWarning& a, const SurvivalWarning& b) { return a.severity > b.severity; });
  return out;
}

// The first matching case wins. The fixed text holds until second 175, fifteen seconds before
// dusk; past the isLit test, the remaining cases only decide which light to name.
std::string survivalHint(const GameState& state) {
  const double t = timeOfDay(state);
  const Player& p = state.player;
  if (t < 175) return "生存准备 ›";
  if (state.level >= 8) return "☾ 自身心光守护";
  if (!isLit(state, p.x, p.y)) return t >= kDusk ? "☾ 缺光 · 查看解决办法" : "日落将至 · 备好火光";
  const bool raining = weather(state).raining;
  if (state.torchOn && state.torchFuel > 0)
    return "火炬 " + std::to_string(static_cast<long long>(std::ceil(state.torchFuel / (raining ? 1.2 : 1)))) +
           "s · 光照安全";
  // Reports the first burning campfire in list order within 190, which need not be the nearest.
  for (const Building& b : state.buildings)
    if (burning(b) && withinReach(p.x, p.y, b.x, b.y, 190))
      return "营火约 " + std::to_string(static_cast<long long>(fireSeconds(state, b, raining).seconds)) +
             "s · 光照安全";
  return "长明灯 · 光照安全";
}

// All checks come before the first change, so a refusal leaves fuel, hunger and time as they were.
// The minimum of 30 hunger leaves at least 6 after the night's cost of 24.
ActionResult sleepAt(GameState& state, Building& campfire) {
  if (campfire.type != "campfire" || campfire.fuel < 65) return fail(state, "营火至少需要 65 燃料");
  if (state.inventory.get("bedroll") <= 0) return fail(state, "需要草编睡袋");
  if (phase(state) == "day") return fail(state, "黄昏与夜晚才能休息");
  if (state.player.hunger < 30) return fail(state, "饱食不足 30，先吃些食物");
  bool shadowNear = std::any_of(state.enemies.begin(), state.enemies.end(), [&](const Enemy& e) {
    return distance(e.x, e.y, state.player.x, state.player.y) <= 280;
  });
  if (shadowNear || danger(state, 280))
    return fail(state, "附近有夜影，暂时无法安睡");
  campfire.fuel -= 65;
  Player& p = state.player;
  p.hunger = std::clamp(p.hunger - 24, 0.0, 100.0);
  p.hp = std::min(maxHealth(state), p.hp + 25);
  p.clarity = std::min(100.0, p.clarity + 25);
  // Jumps to second 8 of the next day: time 550 becomes (1 + 1) * 300 + 8 = 608. The slept hooks
  // run after this and see the morning clock, but any action, target or path they set is cleared
  // below.
  state.time = (std::floor(state.time / 300) + 1) * 300 + 8;
  state.stats.nights += 1;
  state.enemies.clear();
  for (const Module* m : modules())
    if (m->on.slept) m->on.slept(state);
  state.darkTime = 0;
  state.action.reset();
  state.target.reset();
  state.path.clear();
  state.meditationCooldown = 0;
  say(state, "你在营火旁醒来。新的一天开始了。", true);
  return {.ok = true};
}

// Needs every condition at once: dead, in explore mode, at level 1, within the first three days,
// with the rescue unspent and on the home map.
bool shoreRescueAvailable(const GameState& state) {
  return state.status == "dead" && mode(state) == "explore" && state.level == 1 && day(state) <= 3 &&
         rescueLeft(state) && inHome(state);
}

// The shore rescue takes precedence; only when it is unavailable are the modules asked, in their
// recover order. The first one to return a result ends the search, and an empty result passes to
// the next.
ActionResult recover(GameState& state) {
  if (shoreRescueAvailable(state)) {
    Player& p = state.player;
    p.x = world::spawn.x;
    p.y = world::spawn.y;
    p.hp = 80;
    p.hunger = 70;
    p.clarity = 80;
    state.darkTime = 0;
    state.enemies.clear();
    state.action.reset();
    state.target.reset();
    state.path.clear();
    state.channel.reset();
    // Set before the rescued hooks run, so they see a living player already at the spawn point.
    state.status = "playing";
    // The rescue is used, the body dried and warmed, the way home safe.
    for (const Module* m : modules())
      if (m->on.rescued) m->on.rescued(state);
    const std::string text = "守岸人把你带回岸边。新手救援已使用，本次不损失背包物资。";
    say(state, text);
    return {.ok = true, .reason = text, .teleported = true};
  }
  for (const Module* m : modules(Order::recover))
    if (m->on.recover)
      if (auto result = m->on.recover(state)) return *result;
  return fail(state, state.status == "dead" ? "没有可用的救援" : "旅程仍在继续");
}

}  // namespace qiongli
