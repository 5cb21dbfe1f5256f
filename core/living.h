// Hooks of the core's body and wilderness sections, for their registrations.
#pragma once

#include "core/registry.h"
#include "core/sections.h"

namespace qiongli {

void initialiseWilderness(GameState& s, const JourneyOptions&);
void loadWilderness(Section& section, const Json& j);
void stepWilderness(GameState& s, const StepInput& in);
void stepWetness(GameState& s, double dt);

const char* validateWilderness(const Json& record, int version);

void initialiseExpeditionSection(GameState& s, const JourneyOptions&);
const char* validateExpeditionSection(const Json& record, int version);

}  // namespace qiongli
