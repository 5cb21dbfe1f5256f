// Registration of the world-life modules.
#pragma once

#include "core/registry.h"

namespace qiongli {

void registerSymbiosis();
void registerRural();
void registerCampLiving();

inline void registerLifeModules() {
  registerSymbiosis();
  registerRural();
  registerCampLiving();
}

}  // namespace qiongli
