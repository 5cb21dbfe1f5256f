// Wires the whole game once at start-up: every module registers itself, then
// the content tables are merged. Every program entry point calls this first.
#pragma once

namespace qiongli {
void installGame();
}
