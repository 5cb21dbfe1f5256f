// Rift expeditions, companions, posts and modules. For now its table rows.

#include "core/registry.h"

namespace qiongli {
namespace {

// The ids are what the drops, costs and recipe results below refer to, so a rename has to reach
// all of them. It also reaches old saves: the inventory check in persist/parse.cpp refuses a
// record that holds an id ITEMS() does not know. The 55 food and 12 health of mushroommeal are
// repeated as text in its recipe's description, and the two must be changed together.
constexpr ItemRow kItems[] = {
    {.id = "tideglass",    .name = "潮汐晶砂",   .icon = "tideglass"},
    {.id = "sporepod",     .name = "净化孢囊",   .icon = "sporepod"},
    {.id = "blueprint",    .name = "远征图纸",   .icon = "blueprint"},
    {.id = "watercrop",    .name = "盐生芦果",   .icon = "watercrop",   .food = 18},
    {.id = "mushroommeal", .name = "菌香行粮",   .icon = "food",        .food = 55, .health = 12},
    {.id = "restoration",  .name = "共生纪念章", .icon = "restoration"},
};

// The first two kinds feed the recipes below. By the listed drops, three tidereed give the 6
// tideglass of a tidewell, and three glowfungus the 6 sporepod of a purifier; one of each covers a
// mushroommeal, which takes 2 mushroom and 1 watercrop, with one watercrop left over. The last two
// kinds list no drop and name the coexist panel instead, so that id must match its row in kPanels.
constexpr NodeRow kNodes[] = {
    {.id = "tidereed",   .name = "盐生芦丛",   .hp = 2, .time = 0.65, .drop = {{"tideglass", 2}, {"watercrop", 2}, {"grass", 2}}, .solid = true},
    {.id = "glowfungus", .name = "净化菌簇",   .hp = 2, .time = 0.65, .drop = {{"sporepod", 2}, {"mushroom", 2}},                 .solid = true},
    {.id = "riftanchor", .name = "远征观测点", .hp = 1, .solid = true, .panel = "coexist"},
    {.id = "riftevent",  .name = "远征见闻",   .hp = 1, .solid = true, .panel = "coexist"},
};

// Six camp posts, one meal and eight collectible decorations.
constexpr RecipeRow kRecipes[] = {
    {.id = "seedbed",         .name = "盐生育苗床", .category = "camp",     .cost = {{"wood", 8}, {"seed", 4}, {"tideglass", 2}},     .building = "seedbed",         .level = 3,          .desc = "植物学者的育苗岗位。投入芦果和种子，培养可食用作物。"},
    {.id = "repairbench",     .name = "伙伴维修桌", .category = "camp",     .cost = {{"board", 4}, {"stone", 6}},                     .building = "repairbench",     .level = 3,          .desc = "工程师维护工具的岗位，真实消耗燧石与树枝。"},
    {.id = "trailpost",       .name = "巡林哨亭",   .category = "camp",     .cost = {{"wood", 8}, {"grass", 6}},                      .building = "trailpost",       .level = 3,          .desc = "巡林者用浆果与纤维制作诱饵。"},
    {.id = "fieldkitchen",    .name = "共用食堂",   .category = "camp",     .cost = {{"stone", 10}, {"board", 3}},                    .building = "fieldkitchen",    .level = 3,          .desc = "守火人用菌菇和盐生芦果制作菌香行粮。"},
    {.id = "purifier",        .name = "孢子净化器", .category = "camp",     .cost = {{"sporepod", 6}, {"ingot", 3}, {"crystal", 2}},  .building = "purifier",        .level = 4,          .desc = "在菌窟中每 20 秒用 1 孢囊净化当前观测区；原岛用于修复项目。"},
    {.id = "tidewell",        .name = "潮汐蓄水井", .category = "camp",     .cost = {{"tideglass", 6}, {"stone", 8}, {"board", 2}},   .building = "tidewell",        .level = 4,          .desc = "在群岛中每 20 秒用 1 木材稳定当前潮标区；原岛用于修复项目。"},
    {.id = "mushroommeal",    .name = "菌香行粮",   .category = "survival", .cost = {{"mushroom", 2}, {"watercrop", 1}},             .item = "mushroommeal", .station = "campfire", .desc = "饱食 +55、生命 +12。先在裂隙采集芦果与菌菇。"},
    {.id = "shellmobile",     .name = "潮声风铃",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "shellmobile",     .level = 3,          .desc = "收藏装饰 · 风铃随风轻摆"},
    {.id = "funguslamp",      .name = "菌光夜灯",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "funguslamp",      .level = 4,          .desc = "收藏装饰 · 菌光在暮色中呼吸"},
    {.id = "seedplaque",      .name = "种子铭牌",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "seedplaque",      .level = 4,          .desc = "收藏装饰 · 记录种子故事"},
    {.id = "gearstatue",      .name = "旧齿轮雕塑", .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "gearstatue",      .level = 5,          .desc = "收藏装饰 · 纪念重新点亮的动力站"},
    {.id = "trailflag",       .name = "巡林路旗",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "trailflag",       .level = 5,          .desc = "收藏装饰 · 标记迁徙路线"},
    {.id = "hearthmug",       .name = "归途茶桌",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "hearthmug",       .level = 5,          .desc = "收藏装饰 · 为归来者留一个位置"},
    {.id = "starbench",       .name = "星光长椅",   .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "starbench",       .level = 6,          .desc = "收藏装饰 · 记录星海里的脚步"},
    {.id = "coexistmonument", .name = "共生碑",     .category = "camp",     .cost = {{"board", 2}, {"restoration", 1}},               .building = "coexistmonument", .level = 9,          .desc = "收藏装饰 · 纪念穹砾的共建选择"},
};

// One row for each building a recipe above names: fifteen recipes less the meal make fourteen
// rows, and the ids must match the recipes' building fields. Only purifier and tidewell set
// riftCamp, and only their recipe texts speak of use both on an expedition and on the home island.
// No row sets bagOnLoad, so completing a loaded save adds no inventory to these buildings. The
// 20-second rates in the recipe texts are wording only; no field here carries them.
constexpr BuildingRow kBuildings[] = {
    {.id = "seedbed"},
    {.id = "repairbench"},
    {.id = "trailpost"},
    {.id = "fieldkitchen"},
    {.id = "purifier", .riftCamp = true},
    {.id = "tidewell", .riftCamp = true},
    {.id = "shellmobile"},
    {.id = "funguslamp"},
    {.id = "seedplaque"},
    {.id = "gearstatue"},
    {.id = "trailflag"},
    {.id = "hearthmug"},
    {.id = "starbench"},
    {.id = "coexistmonument"},
};

// The companion expeditions; answered when they land.
constexpr ActionRow kActions[] = {
    {.id = "co", .attribute = "co", .feature = "共生远征",
     .params = {{.name = "co", .shown = "ACTION"}, {.name = "co-id", .shown = "ID", .optional = true, .option = true},
                {.name = "co-value", .shown = "VALUE", .optional = true, .option = true, .field = "co-seed"}}},
};

// Its panels, built when the expeditions land.
constexpr PanelRow kPanels[] = {
    {.id = "coexist", .title = "3.0 共生远征", .eyebrow = "3.0 · 共生远征"},
    {.id = "rescue-confirm", .title = "紧急救援", .eyebrow = "提前告知代价"},
};

// The name is also the key of this module's section in a save record, since the validation chain
// looks the section up by it. With no load and no initialise given, reading a save leaves such a
// section as the JSON it came in, and completion creates none here.
Module symbiosisModule() {
  // A record below version 9 has its symbiosis section erased during validation, before any other
  // save rule of this module is looked at. A version 8 save therefore loads without the section,
  // whatever it contained, while a version 9 save keeps it.
  return {.name = "symbiosis",
          .items = kItems,
          .nodes = kNodes,
          .recipes = kRecipes,
          .buildings = kBuildings,
          .save = {.droppedBelow = 9},
          .actions = kActions,
          .panels = kPanels};
}

}  // namespace

// Initialising this constant is what hands the module over, so nothing needs to read its value.
// Being const at namespace scope it has internal linkage, which lets each module file use the same
// name. The order in which different source files initialise is not fixed, so the tables here must
// not depend on another module being declared first.
[[maybe_unused]] const bool kDeclared = declareModule(symbiosisModule());

}  // namespace qiongli
