// The installation list: the one place that names every module and gives its
// place in the game's fixed orders. Adding a module is one row here.

#include "game/install.h"

#include "core/registry.h"
#include "core/tables.h"

#include <cstdio>
#include <cstdlib>

namespace qiongli {
namespace {

struct Installation {
  std::string_view module;
  Place place;
};

// Every module, in save order: the order of the sections in a save and of the
// initialisers in a new journey. The columns give its place in the other fixed
// orders (1 first, 0 takes no part): its step inside the simulation step; the
// merging of its items, nodes, recipes (with their building rows) and techs
// into the tables; its check and its initialiser while a save loads; its
// recovery after death.
constexpr Installation kModules[] = {
    //  module           step  items nodes recipes techs check complete recover
    {"expansion",       { 1,    1,    1,    3,      1,    1,    2,       0}},
    {"wilderness",      { 2,    2,    2,    4,      0,    2,    3,       0}},
    {"living",          { 3,    0,    0,    0,      0,    4,    4,       0}},
    {"expedition",      { 4,    3,    3,    5,      0,    3,    5,       0}},
    {"homestead",       { 5,    5,    8,    6,      0,    5,    6,       2}},
    {"frontier",        { 6,    6,    9,    7,      0,    6,    7,       0}},
    {"odyssey",         { 7,    4,    4,    8,      2,    7,    8,       0}},
    {"symbiosis",       { 8,    7,    5,    9,      0,    8,    1,       1}},
    {"settlements",     { 9,    0,    7,    0,      0,    9,    9,       0}},
    {"robotics",        {10,    0,    0,    2,      3,   10,   10,       0}},
    {"rural",           {11,    8,    6,    1,      4,   11,   11,       0}},
    {"campLiving",      { 0,    9,    0,    0,      0,   12,   12,       0}},
};

}  // namespace

void installGame() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const Installation& row : kModules) {
    const Module* m = declaredModule(row.module);
    if (!m) {
      // A row without its unit is a build mistake; stop before a journey is touched.
      std::fprintf(stderr, "qiongli: module %.*s is not built\n", static_cast<int>(row.module.size()),
                   row.module.data());
      std::abort();
    }
    installModule(*m, row.place);
  }
  installTables();
}

}  // namespace qiongli
