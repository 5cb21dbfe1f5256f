// Rural life: seasonal animals, pens and village visits. For now its table rows.

#include "life/modules.h"

namespace qiongli {
namespace {

constexpr ItemRow kItems[] = {
    {.id = "egg",        .name = "鲜鸡蛋",   .icon = "egg",        .food = 10, .clarity = -2},
    {.id = "omelet",     .name = "营火煎蛋", .icon = "egg",        .food = 35, .health = 7},
    {.id = "feed",       .name = "谷籽饲料", .icon = "feed"},
    {.id = "rabbitwool", .name = "脱落兔绒", .icon = "rabbitwool"},
};

}  // namespace

void registerRural() { registerModule({.name = "rural", .items = kItems}); }

}  // namespace qiongli
