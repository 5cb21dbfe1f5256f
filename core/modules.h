// Registration of the core's own feature modules (tiers, wilderness, living,
// expedition). The core's journey code still reaches them only through the
// registry, like every other module.
#pragma once

#include "core/registry.h"

namespace qiongli {

void registerExpansion();
void registerWilderness();
void registerExpedition();
void registerLiving();

inline void registerCoreModules() {
  registerExpansion();
  registerWilderness();
  registerLiving();
  registerExpedition();
}

}  // namespace qiongli
