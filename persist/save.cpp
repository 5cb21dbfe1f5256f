/*
 * Turns a whole journey into the text parseSave reads back.
 */
#include "persist/save.h"

namespace qiongli {

std::string serializeState(const GameState& state) {
  JsonOut out;
  out.text().reserve(64 * 1024);
  writeJson(out, state);
  return out.take();
}

}  // namespace qiongli
