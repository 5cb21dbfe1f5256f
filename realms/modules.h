// Registration of the realm and late-game modules.
#pragma once

#include "core/registry.h"

namespace qiongli {

void registerOdyssey();
void registerHomestead();
void registerFrontier();

inline void registerRealmModules() {
  registerHomestead();
  registerFrontier();
  registerOdyssey();
}

}  // namespace qiongli
