// A new journey: the record, its starter and scattered nodes, the ruins and
// every module's section, reproducibly from one seed.
#pragma once

#include "core/registry.h"
#include "core/state.h"

#include <cstdint>
#include <string>

namespace qiongli {

inline constexpr std::uint32_t kDefaultSeed = 20261022;

GameState newJourney(std::uint32_t seed = kDefaultSeed, std::string mode = "survival",
                     JourneyOptions options = {});
GameState newOdysseyJourney(std::uint32_t seed = kDefaultSeed, std::string mode = "explore");

// Runs every registered initialiser in the fixed order (also used on load).
void runInitialisers(GameState& state, const JourneyOptions& options, bool applyMode);

}  // namespace qiongli
