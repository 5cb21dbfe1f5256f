// The core's own research tree: the first matter and mind techs.
// Module techs live in their own units and are merged after these.

#include "core/tables.h"

namespace qiongli {
namespace {

// Each row refers to other techs by id in prereq, and both branches are chains: stonework leads to
// smelting, which opens crystal and drilling, while observe leads to steward, resonate and ward in
// turn. Renaming an id means changing every prereq that uses it. A row without level takes tier 1.
// The table is constexpr, so a third prereq or a fourth cost entry overruns its fixed array and
// fails to compile. The planted count of steward is repeated in its text.
constexpr TechRow kTechs[] = {
    {.id = "stonework", .name = "石器精研", .branch = "matter",                                       .cost = {{"insight", 4}, {"stone", 6}},                    .text = "解锁熔炉。更好地理解材料，开始建设稳定营地。"},
    {.id = "smelting",  .name = "金属冶炼", .branch = "matter",              .prereq = {"stonework"}, .cost = {{"insight", 7}, {"ore", 6}},                      .text = "在熔炉旁冶炼铜锭，制作更耐用的铜矛。"},
    {.id = "crystal",   .name = "晶体导能", .branch = "matter",              .prereq = {"smelting"},  .cost = {{"insight", 9}, {"ingot", 3}, {"crystal", 2}},    .text = "解锁共鸣台，将物质工程与意识研究连接起来。"},
    {.id = "drilling",  .name = "地脉采集", .branch = "matter", .level = 2,  .prereq = {"smelting"},  .cost = {{"insight", 8}, {"ingot", 3}},                    .text = "解锁晶能采矿机，在矿脉附近持续采集铜矿。"},
    {.id = "observe",   .name = "万物观察", .branch = "mind",                                         .cost = {{"insight", 3}, {"flower", 2}},                   .text = "解锁营火冥想，用荧光花获得共鸣并恢复意识。"},
    {.id = "steward",   .name = "共生实践", .branch = "mind",                .prereq = {"observe"},   .cost = {{"insight", 5}, {"resonance", 4}}, .planted = 3,  .text = "先用种子播种三株青杉，再研究循环农圃。播种从开局即可进行，不需要本科技。"},
    {.id = "resonate",  .name = "意识共振", .branch = "mind",                .prereq = {"steward"},   .cost = {{"insight", 8}, {"resonance", 8}},                .text = "能够启动共鸣台，完成一级文明的晋升仪式。"},
    {.id = "ward",      .name = "心光庇护", .branch = "mind",   .level = 2,  .prereq = {"resonate"},  .cost = {{"insight", 8}, {"resonance", 6}},                .text = "解锁长明灯与星火信标。以稳定的光守护远行。"},
};

}  // namespace

// The merged table keeps pointers to these rows, so the span must refer to static data.
std::span<const TechRow> coreTechs() { return kTechs; }

}  // namespace qiongli
