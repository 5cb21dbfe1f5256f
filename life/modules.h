// Registration of the world-life modules.
#pragma once

#include "core/registry.h"

namespace qiongli {

void registerSymbiosis();
void registerRural();
void registerCampLiving();
void registerSettlements();
void registerRobotics();

// Runs the registrations in a fixed sequence, symbiosis first and camp living last, which is not
// the order declared above.
inline void registerLifeModules() {
  registerSymbiosis();
  registerSettlements();
  registerRobotics();
  registerRural();
  registerCampLiving();
}

}  // namespace qiongli
