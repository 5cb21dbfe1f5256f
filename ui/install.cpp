/*
 * A static flag, set before the work starts, turns the second and later calls into no-ops.
 */
#include "ui/install.h"

#include "core/modules.h"
#include "core/tables.h"
#include "life/modules.h"
#include "realms/modules.h"

namespace qiongli {

void installGame() {
  static bool done = false;
  if (done) return;
  done = true;
  registerCoreModules();
  registerLifeModules();
  registerRealmModules();
  installTables();
}

}  // namespace qiongli
