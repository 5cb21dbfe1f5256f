// The odyssey campaign: puzzles, power grids, machines and freight. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

// Brings the odyssey campaign's items, machines, recipes and techs to the registry, along with a
// small saved section that records which rules a journey plays by. The section is filled once,
// from the options the journey starts with, and the answers for campaign and focus read it back.
// The panel hook builds on the campaign answer to send grid machines to the campaign's console.
// Without a section the journey counts as classic with no focus.
constexpr ItemRow kItems[] = {
    {.id = "mirrorsand",    .name = "镜砂",     .icon = "mirrorsand"},
    {.id = "starfiber",     .name = "星纤维",   .icon = "starfiber"},
    {.id = "phasecore",     .name = "相位核心", .icon = "phasecore"},
    {.id = "accord",        .name = "共建印记", .icon = "accord"},
    {.id = "powercell",     .name = "晶能电池", .icon = "powercell"},
    {.id = "pulsebolt",     .name = "脉冲箭",   .icon = "pulsebolt"},
    {.id = "arcblade",      .name = "弧光刃",   .icon = "arcblade",      .durability = 180},
    {.id = "prismBow",      .name = "棱镜长弓", .icon = "prismBow",      .durability = 150},
    {.id = "gravityHammer", .name = "引力锤",   .icon = "gravityHammer", .durability = 180},
};

// The two minerals name a tool and a drop, and each drops the material that the recipes and techs
// below spend. The conduit and the wayfarer have neither; they lead to the odyssey panel instead.
constexpr NodeRow kNodes[] = {
    {.id = "mirrorsand", .name = "镜砂结晶", .tool = "pickaxe", .hp = 3, .time = 0.7, .drop = {{"mirrorsand", 3}, {"crystal", 1}}, .regrow = 300, .eco = -0.4, .solid = true},
    {.id = "starroot",   .name = "星纤维丛", .tool = "axe",     .hp = 3, .time = 0.7, .drop = {{"starfiber", 3}, {"essence", 1}},  .regrow = 260, .eco = -0.5, .solid = true},
    {.id = "conduit",    .name = "文明遗构", .hp = 1, .solid = true, .panel = "odyssey"},
    {.id = "wayfarer",   .name = "远方营地", .hp = 1, .solid = true, .panel = "odyssey"},
};

// Where the tech is a row of kTechs, the recipe's level equals that tech's level: windmill and
// powergrid are both 2, prismBow and projection both 6. Keep them in step when moving a tech. Ids
// are case-sensitive, so prismBow and gravityHammer need the same spelling here as in kItems. A
// pulsebolt recipe states a count of 10, matching its description.
constexpr RecipeRow kRecipes[] = {
    {.id = "windmill",      .name = "风能塔",     .category = "advanced", .cost = {{"wood", 8}, {"ingot", 3}, {"crystal", 2}},              .building = "windmill",              .tech = "powergrid",    .level = 2, .desc = "持续产生晶能。当前地图的工业耗电；接入货栈后，供电与工业可跨图运行。"},
    {.id = "solararray",    .name = "星光集能板", .category = "advanced", .cost = {{"alloy", 2}, {"mirrorsand", 4}, {"crystal", 4}},        .building = "solararray",            .tech = "automation",   .level = 5, .desc = "白天产能高、夜晚产能低。与风能塔互补，增加营地晶能容量。"},
    {.id = "relay",         .name = "折跃货栈",   .category = "advanced", .cost = {{"stone", 8}, {"ingot", 3}, {"prism", 1}},               .building = "relay",                 .tech = "relaynetwork", .level = 4, .desc = "每图一座。储存材料、接续后台工业并配置跨地图运输；暂停与离线不推进。"},
    {.id = "assembler",     .name = "自动装配台", .category = "advanced", .cost = {{"alloy", 3}, {"mirrorsand", 4}, {"board", 4}},          .building = "assembler",             .tech = "automation",   .level = 5, .desc = "设置生产配方、目标库存与设备优先级。材料先入库存，再按订单消耗，不会凭空产出。"},
    {.id = "powercell",     .name = "晶能电池",   .category = "survival", .cost = {{"crystal", 2}, {"essence", 1}},                         .item = "powercell",                 .tech = "synthesis",    .level = 5, .desc = "使用后便携晶能 +35。用于能量武器、投影臂与远行。"},
    {.id = "pulsebolt",     .name = "脉冲箭束",   .category = "weapons",  .cost = {{"mirrorsand", 1}, {"twig", 2}},                         .item = "pulsebolt", .count = 10,    .tech = "automation",   .level = 5, .desc = "制作 10 支脉冲箭，供棱镜长弓使用。"},
    {.id = "arcblade",      .name = "弧光刃",     .category = "weapons",  .cost = {{"alloy", 3}, {"mirrorsand", 4}, {"phasecore", 1}},      .item = "arcblade",                  .tech = "automation",   .level = 5, .desc = "中距离能量斩击，克制星环机械。每次消耗 1 便携晶能，晶能不足时可换回普通武器。"},
    {.id = "prismBow",      .name = "棱镜长弓",   .category = "weapons",  .cost = {{"starfiber", 5}, {"mirrorsand", 6}, {"alloy", 2}},      .item = "prismBow",                  .tech = "projection",   .level = 6, .desc = "远距离贯穿攻击。每次消耗 1 脉冲箭与 1 晶能。"},
    {.id = "gravityHammer", .name = "引力锤",     .category = "weapons",  .cost = {{"alloy", 4}, {"phasecore", 1}, {"starfiber", 3}},       .item = "gravityHammer",             .tech = "projection",   .level = 6, .desc = "近身范围重击，克制镜砂甲壳。消耗 2 晶能，重击有明显间隔。"},
};

// All four machines name the odyssey panel directly, in either campaign, and so do not depend on
// the panel function below. The relay's onePerMap holds the sentence for the player, not a number.
constexpr BuildingRow kBuildings[] = {
    {.id = "windmill",                     .panel = "odyssey", .manage = "odyssey"},
    {.id = "solararray",                   .panel = "odyssey", .manage = "odyssey"},
    {.id = "relay",     .inventory = true, .onePerMap = "每张地图只需一座折跃货栈", .panel = "odyssey", .manage = "odyssey"},
    {.id = "assembler", .inventory = true, .panel = "odyssey", .manage = "odyssey"},
};

// The rows form one chain: powergrid, relaynetwork, automation, projection, ecolink, signalweb,
// each needing the one before it, with levels 2, 4, 5, 6, 7 and 8. The other prerequisites, such
// as drilling and synthesis, are ids from outside this table. Raising one level above its
// successor's would leave the successor's own level without effect.
constexpr TechRow kTechs[] = {
    {.id = "powergrid",    .name = "晶能供电",   .branch = "matter", .level = 2, .prereq = {"drilling", "observe"},      .cost = {{"insight", 6}, {"ingot", 3}, {"crystal", 2}},      .text = "建造风能塔，为采矿与营地设备供电。2.0 新旅程中的工业设备实际消耗晶能。"},
    {.id = "relaynetwork", .name = "折跃货运",   .branch = "matter", .level = 4, .prereq = {"spatial", "powergrid"},     .cost = {{"insight", 8}, {"prism", 2}, {"ingot", 3}},        .text = "每张地图建设一座折跃货栈。配置跨图货运，货物实际装载、运输和入库。"},
    {.id = "automation",   .name = "生产逻辑",   .branch = "matter", .level = 5, .prereq = {"synthesis", "relaynetwork"}, .cost = {{"insight", 9}, {"mirrorsand", 4}, {"alloy", 2}},  .text = "建造自动装配台，设置配方、目标库存与优先级；接入货栈后可在远行期间继续运转。"},
    {.id = "projection",   .name = "意识投影臂", .branch = "mind",   .level = 6, .prereq = {"clarity", "automation"},    .cost = {{"insight", 9}, {"starfiber", 4}, {"resonance", 8}}, .text = "展开三对投影臂，协助采集身边资源。消耗便携晶能、工具耐久并积累热量。"},
    {.id = "ecolink",      .name = "群落共生网", .branch = "mind",   .level = 7, .prereq = {"custodian", "projection"},  .cost = {{"insight", 8}, {"starfiber", 5}, {"resonance", 9}}, .text = "跨地图修复生态。用堆肥照料花园，连接多个健康营地。"},
    {.id = "signalweb",    .name = "星海信使",   .branch = "mind",   .level = 8, .prereq = {"messenger", "ecolink"},     .cost = {{"insight", 10}, {"phasecore", 1}, {"resonance", 10}}, .text = "在六片地图征得营地同意后接续信号。守护者保留各自的选择。"},
};

// The first members of the odyssey section; the campaign's grids, puzzles and
// routes join them with the campaign itself.
struct OdysseyState {
  // The default is the classic rules, the same answer campaign() gives when there is no section at
  // all.
  std::string campaign = "classic";  // "odyssey" or "classic"
  // Null means that no focus was chosen; focus() turns it into an empty view.
  Nullable<std::string> focus;       // "craft", "care" or null
  bool creative = false;             // free building after the final choice
  friend bool operator==(const OdysseyState&, const OdysseyState&) = default;
  // The quoted names are the keys under which the members are saved, so renaming one breaks the
  // link to existing saves even if the member itself keeps its name.
  template <class S, class V> static void fields(S& s, V& v) {
    v("campaign", s.campaign); v("focus", s.focus); v("creative", s.creative);
  }
};

constexpr SectionKey<OdysseyState> kOdyssey{"odyssey"};

// Does nothing when the section exists, so a loaded campaign is not overwritten by the options.
void initialise(GameState& s, const JourneyOptions& options) {
  if (!kOdyssey.absent(s)) return;
  OdysseyState& o = kOdyssey.make(s);
  // A record created without a campaign (an older save) plays the classic rules.
  o.campaign = options.campaign.value_or("classic");
}

// The returned view refers to the stored string and is valid while that string is unchanged; copy
// it to keep it longer.
std::string_view campaign(const GameState& s) {
  const OdysseyState* o = kOdyssey.in(s);
  return o ? std::string_view(o->campaign) : std::string_view("classic");
}

// The conditional binds more loosely than the and, so both the section and its focus are tested
// before the value is read. An absent section and a null focus look the same to the caller.
std::string_view focus(const GameState& s) {
  const OdysseyState* o = kOdyssey.in(s);
  return o && o->focus ? std::string_view(*o->focus) : std::string_view();
}

// In the odyssey campaign the grid machines are run from the campaign's panel.
std::string_view panel(const GameState& s, const Building& b) {
  // The lookup may find no row for a building's type, so row is tested first. The result is
  // "odyssey" just when the row is marked as grid and the campaign matches exactly; a grid machine
  // in a classic journey gets an empty name.
  const BuildingRow* row = BUILDINGS().find(b.type);
  return row && row->grid && campaign(s) == "odyssey" ? "odyssey" : "";
}

// The campaign's console, routes and projection arms; answered when the campaign lands.
constexpr ActionRow kActions[] = {
    {.id = "projection", .feature = "投影臂", .follow = kSave | kOutdoors, .key = "KeyP"},
    {.id = "odyssey-action", .attribute = "odyssey-action", .feature = "文明控制台",
     .params = {{.name = "odyssey-action", .shown = "ACTION"}, {.name = "id", .shown = "ID", .optional = true, .option = true},
                {.name = "value", .shown = "VALUE", .optional = true, .option = true},
                {.name = "count", .shown = "N", .kind = Arg::number, .optional = true, .option = true, .fallback = "1"}}},
    {.id = "route-add", .attribute = "civ-create-route", .feature = "货运路线",
     .params = {{.name = "destination", .shown = "REALM", .field = "route-destination"},
                {.name = "item", .shown = "ITEM", .field = "route-item"},
                {.name = "count", .shown = "N", .kind = Arg::number, .field = "route-count"}}},
    {.id = "start-odyssey", .feature = "2.0 新篇", .follow = kSave | kFresh},
};

// The campaign's console, built with the campaign.
constexpr PanelRow kPanels[] = {
    {.id = "odyssey", .title = "2.0 文明控制台", .eyebrow = "2.0 · 星海回响"},
};

// The campaign function serves twice, as a registered answer and inside the panel hook, so both
// follow the same fallback when the section is absent.
Module odysseyModule() {
  return {.name = "odyssey",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .techs = kTechs,
          .save = {.droppedBelow = 8},
          .initialise = initialise,
          .load = loadSection<OdysseyState>,
          .actions = kActions,
          .on = {.panel = panel},
          .answers = {.campaign = campaign, .focus = focus},
          .panels = kPanels};
}

}  // namespace

// A const at namespace scope has internal linkage, so the module files can each use the name
// kDeclared without clashing.
[[maybe_unused]] const bool kDeclared = declareModule(odysseyModule());

}  // namespace qiongli
