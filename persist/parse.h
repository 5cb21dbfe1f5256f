// Reading a save text back into a journey: the one routine that validates,
// migrates and completes a record. It works on its own copy and either returns
// a whole journey at the current version or fails with one message.
#pragma once

#include "core/state.h"
#include "core/validate.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace qiongli {

inline constexpr std::size_t kSaveLimit = 2'000'000;  // UTF-16 units, as the page counts

class SaveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SaveRefused carrying exactly one message.
GameState parseSave(std::string_view text);

// Empties what a loaded journey never keeps: night shadows, routes, floating
// texts, the action in hand, pending requests and the message.
void resetTransient(GameState& state);


}  // namespace qiongli
