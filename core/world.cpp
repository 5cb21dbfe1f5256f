/*
 * Holds the ground rules the modules share: the shape of the land, realms, fog, messages, costs
 * and rewards. Land and regions follow from coordinates alone, while walkable adds what the
 * modules and the player's level forbid. The functions keep no state of their own and work on the
 * GameState they are given. Paying takes two calls, canPay and then spend, as spend does not
 * check. A refused action goes through fail, which both shows the reason through say and returns
 * it.
 */
#include "core/world.h"

#include "core/queries.h"
#include "core/registry.h"
#include "core/sections.h"

#include <algorithm>
#include <cmath>

namespace qiongli {

namespace {
// id        name          subtitle                        tier colour     °C   tip; companion rifts last
constexpr RealmRow kRealms[] = {
    {"home",    "苔湾原岛", "把荒野变成家",                 1, "#9ead81",   0, "穹砾主线与六处遗迹仍在原岛。东边的虫洞通往新的荒野。"},
    {"verdant", "苔痕林海", "树冠之下，万物有声",           1, "#70a98b",  -2, "林猪会冲撞，织网蛛会远程吐丝。用弓保持距离，收集兽牙与蛛丝。"},
    {"cinder",  "烬岩荒原", "熄灭的山脉仍在呼吸",           2, "#cc8964",  12, "岩甲兽惧怕钝击，余烬灵惧怕霜晶。庇护所和鱼汤适合炎热远征。"},
    {"frost",   "霜月冻土", "雪地里的每一步都有回声",       3, "#9ac6d9", -14, "霜狼扑击前会蓄势，冰壳蟹披着厚甲。备好披肩、火炬与鱼汤再出发。"},
    {"mirror",  "镜沙遗境", "让光找到它的归路",             4, "#cbb887",   8, "镜面会反射光束。解开棱镜光路，取得镜砂，修复守卫或迎接它的挑战。"},
    {"orbit",   "星环残骸", "星空也需要一处归途",           6, "#8c91b8",  -6, "记录信号序列，接续失联的星环。能量武器需要晶能，记得携带晶能电池。"},
    {"tide",    "潮汐群岛", "潮水改变捷径，高地保留归路",   3, "#8cd6c8",   1, "修复三个潮标与潮汐守卫。涨潮时走北侧高架栈道，入口随时可撤退。", true},
    {"fungus",  "地心菌窟", "光、气流与孢子之间的选择",     4, "#c0aad8",  -5, "通风轴控制孢子。观察编号连接风路，沿发光路标寻找三处观测点。", true},
};
}  // namespace

std::span<const RealmRow> realms() { return kRealms; }

// The pointer leads into the constant table and stays valid for the whole run; null means an
// unknown id.
const RealmRow* findRealm(std::string_view id) {
  for (const RealmRow& r : kRealms)
    if (r.id == id) return &r;
  return nullptr;
}

// An unknown id comes back as its own name, and that view is valid just as long as the caller's
// string.
std::string_view realmName(std::string_view id) {
  const RealmRow* r = findRealm(id);
  return r ? r->name : id;
}

bool isLand(double x, double y) {
  // Scales the map so that the island is about a unit circle round (1800, 1390).
  double u = (x - 1800) / 1510;
  double w = (y - 1390) / 1100;
  double a = std::atan2(w, u);
  // Two sine waves ripple the coast, keeping the radius between 0.92 and 1.08. Due east both are
  // 0, so the shore there lies at x = 1800 + 1510 = 3310.
  double r = 1 + 0.055 * std::sin(5 * a) + 0.025 * std::sin(9 * a);
  return u * u + w * w < r * r && 80 < x && x < 3520 && 80 < y && y < 2720;
}

const Region& regionAt(double x, double y) {
  static constexpr Region highland{"highland", "星陨高地", "#769894"};
  static constexpr Region ridge{"ridge", "铜脊丘陵", "#a49c78"};
  static constexpr Region meadow{"meadow", "荧光草甸", "#809771"};
  static constexpr Region forest{"forest", "青杉密林", "#4e7762"};
  static constexpr Region bay{"bay", "苔湾", "#739578"};
  // The regions overlap and the first match wins: (2500, 1000) also passes the ridge test below
  // but is highland.
  if (x > 2450 && y < 1050) return highland;
  if (x > 1900 && y < 1680) return ridge;
  if (y > 1850) return meadow;
  if (x < 1350 && y < 1380) return forest;
  return bay;
}

bool walkable(const GameState& state, double x, double y) {
  if (!isLand(x, y)) return false;
  if (!moduleWalkable(state, x, y)) return false;
  // The highland barrier opens at tier 2, and only exists on the home island.
  if (inHome(state) && state.level < 2 && regionAt(x, y).id == "highland") return false;
  return true;
}

double nextRandom(GameState& state) {
  // A 32-bit xorshift whose state is saved, so the same state gives the same sequence. A state of
  // 0 would stay 0 for good. The result is at least 0 and below 1.
  std::uint32_t x = state.rng;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state.rng = x;
  return x / 4294967296.0;
}

std::int64_t day(const GameState& state) {
  // Days count from 1: time 0 is in day 1, and exactly one dayLength begins day 2.
  return static_cast<std::int64_t>(std::floor(state.time / world::dayLength)) + 1;
}

std::string currentRealm(const GameState& state) {
  const ExpeditionState* e = expedition(state);
  return e ? e->current : "home";
}

bool inHome(const GameState& state) { return currentRealm(state) == "home"; }

double maxHealth(const GameState& state) {
  // The bonus starts at level 2 with its full share, so health goes from 100 straight to 120.
  return state.level <= 1 ? 100 : 100 + 10 * static_cast<double>(state.level);
}

namespace {
// The fog cell a key names, only when the key is written exactly as
// revealAround writes it ("12,7": no sign, no leading zero).
bool fogCellOf(std::string_view key, int& i, int& j) {
  // Reads at most four digits, so the number cannot overflow; a fifth digit makes the caller's
  // next test fail.
  auto number = [&](std::size_t& at, int& out) {
    const std::size_t from = at;
    out = 0;
    while (at < key.size() && key[at] >= '0' && key[at] <= '9' && at - from < 4) out = out * 10 + (key[at++] - '0');
    return at > from && (key[from] != '0' || at - from == 1);
  };
  std::size_t at = 0;
  if (!number(at, i) || at >= key.size() || key[at++] != ',') return false;
  return number(at, j) && at == key.size();
}
}  // namespace

void revealAround(GameState& state) {
  const int cx = static_cast<int>(std::floor(state.player.x / world::fogCell));
  const int cy = static_cast<int>(std::floor(state.player.y / world::fogCell));
  // The 5 by 5 cells round the player, cut at the map's edges.
  const int i0 = std::max(cx - 2, 0), i1 = std::min(cx + 2, world::fogColumns - 1);
  const int j0 = std::max(cy - 2, 0), j1 = std::min(cy + 2, world::fogRows - 1);
  if (i0 > i1 || j0 > j1) return;
  // Runs every step: one pass over the explored cells, newest first, since
  // the cells round the player are mostly the newest; a search per cell was
  // most of a quiet step.
  bool known[5][5] = {};
  // Counts the cells not yet found, so the scan can stop as soon as it reaches 0.
  int missing = (i1 - i0 + 1) * (j1 - j0 + 1);
  for (auto key = state.explored.rbegin(); key != state.explored.rend() && missing > 0; ++key) {
    int i, j;
    // The known test keeps a key listed twice from being counted twice, which would end the scan
    // too early.
    if (fogCellOf(*key, i, j) && i >= i0 && i <= i1 && j >= j0 && j <= j1 && !known[i - i0][j - j0]) {
      known[i - i0][j - j0] = true;
      --missing;
    }
  }
  for (int i = i0; i <= i1 && missing > 0; ++i)
    for (int j = j0; j <= j1; ++j)
      if (!known[i - i0][j - j0]) state.explored.push_back(std::to_string(i) + "," + std::to_string(j));
}

void say(GameState& state, std::string text, bool toJournal) {
  if (toJournal) {
    // Newest first, so the resize below drops the oldest entries. The text is copied here because
    // it is moved away at the end.
    state.journal.insert(state.journal.begin(), JournalEntry{day(state), text});
    if (state.journal.size() > world::journalLimit) state.journal.resize(world::journalLimit);
  }
  // A new number each time, so the same text said twice still counts as a new message.
  state.messageSeq += 1;
  state.message = Message{state.messageSeq, std::move(text)};
}

ActionResult fail(GameState& state, std::string reason) {
  // say gets a copy; the original is moved into the result only afterwards.
  say(state, reason);
  ActionResult r;
  r.ok = false;
  r.reason = std::move(reason);
  return r;
}

double amount(const GameState& state, std::string_view id) {
  // Insight and resonance are fields of the state, not items in the bag; spend makes the same
  // distinction.
  if (id == "insight") return state.insight;
  if (id == "resonance") return state.resonance;
  return static_cast<double>(state.inventory.get(id));
}

bool canPay(const GameState& state, std::span<const Amount> cost) {
  // Rows are compared one by one, so an id should appear once in a cost. An empty cost can always
  // be paid.
  return std::all_of(cost.begin(), cost.end(),
                     [&](const Amount& a) { return a.count <= amount(state, a.id); });
}

void spend(GameState& state, std::span<const Amount> cost) {
  for (const Amount& a : cost) {
    if (a.id == "insight") state.insight -= a.count;
    else if (a.id == "resonance") state.resonance -= a.count;
    else state.inventory[a.id] -= a.count;
  }
}

namespace {
void addCapped(GameState& state, std::string_view id, std::int64_t count) {
  std::int64_t& have = state.inventory[id];
  // What would go over the stack limit is lost, and the caller is not told.
  have = std::min(world::stackLimit, have + count);
}
}  // namespace

void give(GameState& state, std::span<const Amount> bag) {
  for (const Amount& a : bag) addCapped(state, a.id, a.count);
}

void give(GameState& state, const ItemBag& bag) {
  for (const auto& [id, count] : bag) addCapped(state, id, count);
}

void discover(GameState& state, std::string_view key, double insight) {
  // A key pays its insight once; finding it again changes nothing.
  if (contains(state.discoveries, key)) return;
  state.discoveries.emplace_back(key);
  state.insight += insight;
}

void gainResonance(GameState& state, double amount) {
  // Gains stop at 100, but the outer max keeps a higher value: 98 + 5 gives 100, while 120 + 5
  // stays 120.
  state.resonance = std::max(state.resonance, std::min(100.0, state.resonance + amount));
}

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace qiongli
