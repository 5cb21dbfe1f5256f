// The save text: the whole journey as one JSON object in record order.
#pragma once

#include "core/state.h"

#include <string>

namespace qiongli {

std::string serializeState(const GameState& state);

}  // namespace qiongli
