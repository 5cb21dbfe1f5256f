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
// Lists and objects inside each other; a record of this version nests about
// eight deep.
inline constexpr std::size_t kNestingLimit = 64;

class SaveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A refusal no check gave: a check let through what the reader then could not
// take. Every caller treats it as any refusal; the fuzzer reports it, since
// the check that missed should have named the section.
class SaveUnchecked : public SaveRefused {
 public:
  using SaveRefused::SaveRefused;
};

// Throws SaveRefused carrying exactly one message, and nothing else: a text
// nested deeper than kNestingLimit, or one a check let through that the
// reader cannot take, is refused too. An older text is accepted only when
// what it upgrades to is.
GameState parseSave(std::string_view text);

// The steps of parseSave, apart so that each can be timed. They throw as it
// does, except that a library error a check let through is not yet turned
// into a refusal, and an older record's upgrade is not yet checked.
// The text's size and nesting gates, then its JSON.
Json readRecord(std::string_view text);
// The header and the validation chain; the record's version. Sections a
// version could not have held are dropped from the record.
int checkRecord(Json& record);
// The checked record as a journey: read, completed and migrated.
GameState recordToState(const Json& record);

// Empties what a loaded journey never keeps: night shadows, routes, floating
// texts, the action in hand, pending requests and the message.
void resetTransient(GameState& state);


}  // namespace qiongli
