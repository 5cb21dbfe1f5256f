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

// Runs every installed module's initialiser in installation order.
void runInitialisers(GameState& state, const JourneyOptions& options);
// Sets what death means for the journey: "explore", or "survival" for anything else.
void chooseMode(GameState& state, std::string_view mode);

}  // namespace qiongli
