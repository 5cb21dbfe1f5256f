// Wires the whole game once at start-up: every module in its place, then the
// content tables merged. Every program entry point calls this first.
#pragma once

namespace qiongli {
void installGame();
}
