// The guidance: the chapter step the quest card shows and the advice cards
// of the guide panel. Both are asked on every HUD refresh, so they only read
// the journey and build a few short texts.

#include "core/queries.h"
#include "core/text.h"
#include "core/tiers.h"
#include "core/world.h"

#include <algorithm>
#include <cmath>

namespace qiongli::tiers {
namespace {

bool built(const GameState& s, std::string_view type) {
  return std::any_of(s.buildings.begin(), s.buildings.end(), [&](const Building& b) { return b.type == type; });
}

// "{held}/{goal}" with the player's own count shown at most at its goal.
std::string count(const GameState& s, std::string_view item, int goal) {
  // Holding 7 of a needed 5 shows as 5/5.
  return floorText(std::min<double>(goal, amount(s, item))) + "/" + std::to_string(goal);
}

std::string named(std::string_view item) { return std::string(resourceName(item)); }

// Nothing stores which step the player is on: the checks run in order and the first unmet one is
// shown. The axe counts once it has been crafted, even if it is gone, but a building must be
// standing, so losing the only campfire brings step 2 back.
Guide earlySteps(const GameState& s) {
  if (!contains(s.crafted, "axe"))
    return {1, "第一把工具", "拾取树枝与燧石，合成一把石斧。",
            named("twig") + " " + count(s, "twig", 2) + " · " + named("flint") + " " + count(s, "flint", 2),
            "点击地上的枯枝和燧石，自动走近采集。"};
  // The goals 5, 4 and 2 are written out here and again in the advice card below; they do not
  // follow the campfire's recipe.
  if (!built(s, "campfire"))
    return {2, "在天黑前，留下一束光", "砍树、采石，建造你的第一堆营火。",
            named("wood") + " " + count(s, "wood", 5) + " · " + named("stone") + " " + count(s, "stone", 4) + " · " +
                named("grass") + " " + count(s, "grass", 2),
            "先合成石镐开采岩石。营火建造后记得添柴。"};
  if (!built(s, "table"))
    return {3, "把好奇变成知识", "建造研究台，开始探索物质与意识科技。",
            named("wood") + " " + count(s, "wood", 10) + " · " + named("stone") + " " + count(s, "stone", 6),
            "探索新资源、制作新物品，都能获得洞见。"};
  const bool matter = contains(s.tech, "stonework"), mind = contains(s.tech, "observe");
  if (!matter || !mind)
    return {4, "两条成长的道路", "在研究台旁点亮「石器精研」和「万物观察」。",
            std::string("物质 ") + (matter ? "✓" : "待研究") + " · 意识 " + (mind ? "✓" : "待研究"),
            "按 T 打开科技树。营火冥想可以产生共鸣。"};
  if (s.level <= 1) {
    // Either the tech or three planted trees passes this step, so a player who already has steward
    // is not sent back to sow. The three cards of tier 1 share index 5.
    if (!contains(s.tech, "steward") && s.stats.planted < 3)
      return {5, "先播种，再学共生", "合成页选择「播种青杉」，用种子在空地种下三株树苗。无需科技。",
              "已播种 " + floorText(std::min(3.0, s.stats.planted)) + "/3 · 生态 " + intText(s.ecology),
              "种子来自浆果丛和青杉。每株生态 +3，85 秒成长后共鸣 +1；无需先建农圃。"};
    // Looks at the resonance held now, so spending it on a tech can bring this card back.
    if (s.resonance < 4)
      return {5, "听见营火的回应", "走近燃烧的营火，选择冥想。1 朵荧光花换 4 共鸣。",
              "共鸣 " + count(s, "resonance", 4) + " · " + named("flower") + " " + floorText(amount(s, "flower")),
              "共鸣用于研究与晋升；意识是角色的生存状态。点击顶部共鸣可查看获取方式。"};
    const std::vector<Condition> rows = firstTrialConditions(s);
    const auto met = std::count_if(rows.begin(), rows.end(), [](const Condition& c) { return c.met; });
    return {5, "文明的第一次跃迁", "研究晶体导能与意识共振，建造并启动共鸣台。",
            "已完成 " + std::to_string(met) + "/" + std::to_string(rows.size()) + " 项试炼条件",
            "铜矿在东部丘陵。种下种子、照料土地，度过第一个夜晚。"};
  }
  // Reached from tier 2 on, since the block above returns in each case.
  if (!built(s, "drill"))
    return {6, "让营地学会自持", "研究地脉采集，在铜矿旁建造晶能采矿机。", "二级文明 · 自动采集已解锁",
            "采矿机每 15 秒产出铜矿。靠近按 E 取出。"};
  if (!s.chapterCompleted)
    return {7, "把星火带到远方", "研究心光庇护，前往东北方星陨高地建造信标。", "共鸣储备 " + count(s, "resonance", 10),
            "带上口粮与火炬。完成信标后，在旁边按 E 启动。"};
  return {8, "星火已经亮起", "你完成了一级至二级的旅程。继续探索、建设你的营地。", "本章已完成 · 自由生存",
          "打开穹砾历程，查看接下来的旅程。"};
}

// A tier without a row gives an empty text instead of a null access.
std::string description(std::int64_t level) {
  const TierRow* t = findTier(level);
  return t ? std::string(t->description) : std::string();
}

}  // namespace

// The companion expeditions' run card and their tier-9 step join this list
// in front once those expeditions exist.
Guide chapterGuide(const GameState& s) {
  // The section can be absent, so x may be null; ended is true only when x exists and holds a
  // choice, which guards the later reads of x->ending.
  const ExpansionState* x = kExpansion.in(s);
  const bool ended = x && x->ending;
  // Campaign goals come before the tier 9 card and the promotion card, until an ending is chosen.
  // They are asked for the next tier, capped at 9: tier 2 asks for 3, tier 9 for 9 again. With no
  // goal list, or with all goals met, control falls through to the cards below.
  if (campaign(s) == "odyssey" && s.level >= 2 && !ended)
    if (auto goals = objectives(s, static_cast<int>(std::min<std::int64_t>(9, s.level + 1)))) {
      auto open = std::find_if(goals->begin(), goals->end(), [](const Condition& c) { return !c.met; });
      if (open != goals->end()) {
        // A goal with an empty map can be done anywhere; one tied to another realm sends the
        // player there first.
        const bool elsewhere = !open->map.empty() && open->map != currentRealm(s);
        return {static_cast<int>(s.level), open->text,
                elsewhere ? "前往" + std::string(realmName(open->map)) + "，打开文明控制台查看步骤。"
                          : "打开「经营 → 文明控制台」查看操作、配方与下一步。",
                "星海新篇 · " + std::to_string(s.level) + "级", "主线需要探索、建设与共生；材料和任务均来自实际操作。"};
      }
    }
  if (s.level >= 9)
    return {9, ended ? std::string("穹砾 · 你选择了") + (*x->ending == "stay" ? "守护" : "归源") : "在最后一道门前",
            ended ? "继续探索、建设与守护你的世界。" : "回到归一星环，选择留下守护，或回归本源。", "穹砾已达成",
            description(s.level)};
  // Only promotions made at a station are shown here. The other rites fall through to earlySteps,
  // which has its own cards for them.
  if (const PromotionRow* row = promotionFrom(s.level); row && row->rite == Rite::station) {
    const std::vector<Condition> rows = tierConditions(s);
    const auto met = std::count_if(rows.begin(), rows.end(), [](const Condition& c) { return c.met; });
    return {static_cast<int>(s.level), std::string(row->title), std::string(row->text),
            "晋升条件 " + std::to_string(met) + "/" + std::to_string(rows.size()), description(s.level)};
  }
  return earlySteps(s);
}

// The order of the candidates is their priority. With hunger at 30, no axe and no campfire, the
// first three fill the list and the rest are dropped. The last one applies in every state, so the
// list is not empty.
std::vector<Advice> adviceList(const GameState& s) {
  const bool axe = contains(s.crafted, "axe"), campfire = built(s, "campfire");
  struct Candidate {
    bool applies;
    Advice advice;
  };
  // The whole array is built on each call, so every condition is evaluated even when the first
  // three already apply; keep them cheap and free of side effects.
  const Candidate candidates[] = {
      {s.player.hunger <= 40,
       {"先吃一餐，再出发", "饱食偏低时先准备食物。生存准备里可以查看行囊食物、附近浆果和换季建议。", "查看生存准备", "safety"}},
      {!axe,
       {"先完成一把石斧", "捡 2 树枝、2 燧石，再到合成里制作石斧。第一天不用理解所有科技。", "打开工具合成", "", "tools"}},
      {!campfire,
       {"天黑前，留下一团火", "准备 5 木材、4 石料、2 纤维建营火。火炬适合走动，营火适合烹饪和休息。", "查看营地配方", "", "camp"}},
      {s.level == 1 && axe && campfire,
       {"想升二级，先看还差什么",
        "点成长路线可查看真实晋升条件，并定位晋升设施。背包或快捷栏点击种子后可以连续播种，不用每次打开科技。",
        "查看晋升条件与播种指引", "growth"}},
      {villageUnmet(s, "bay"),
       {"去河湾认识新邻居", "居民会在住处附近劳作、散步和交谈。点任一居民或聚落标牌即可交谈，不用追着移动的人跑。",
        "查看聚落位置", "villages"}},
      {s.level >= 2 && robotless(s),
       {"让第一台机械助手替你跑腿",
        "研究地脉采集、万物观察，再研究营地机械助手。组装后投入原晶充能，机器人会自行采集和返站。", "查看机械助手",
        "robots"}},
      {s.level >= 2,
       {"远征先留一份补给", "带上食物和照明，先探索虫洞入口附近。看清怪物预警再行动，可以用诱饵避战。", "查看生存手册",
        "handbook"}},
      {true,
       {"忙不过来，就先暂停", "打开面板会暂停世界。手机可以收起营地菜单和荒野手记；更换设备前先从菜单导出存档。",
        "查看手机操作", "controls"}},
  };
  std::vector<Advice> out;
  for (const Candidate& c : candidates) {
    if (!c.applies) continue;
    out.push_back(c.advice);
    if (out.size() == 3) break;
  }
  return out;
}

}  // namespace qiongli::tiers
