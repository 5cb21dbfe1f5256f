// The save text: the whole journey as one JSON object in record order.
#pragma once

#include "core/state.h"

#include <stdexcept>
#include <string>

namespace qiongli {

std::string serializeState(const GameState& state);

// Reads a save text into a journey without the full validation chain; throws
// SaveError on text that is not a JSON object. (Callers that take text from
// outside the game must validate it first.)
struct SaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
GameState readSaveText(const std::string& text);

}  // namespace qiongli
