// The simulation step: advances a journey by dt seconds with the held controls.
#pragma once

#include "core/registry.h"
#include "core/state.h"

namespace qiongli {

void tick(GameState& state, double dt, const Controls& controls);

}  // namespace qiongli
