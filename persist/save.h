// The save text: the whole journey as one JSON object in record order.
#pragma once

#include "core/state.h"
#include "persist/parse.h"

#include <string>

namespace qiongli {

std::string serializeState(const GameState& state);

// Older name of parseSave, kept until the page's start-up moves to the slots.
GameState readSaveText(const std::string& text);

}  // namespace qiongli
