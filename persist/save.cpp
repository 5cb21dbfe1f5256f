#include "persist/save.h"

#include "persist/parse.h"

namespace qiongli {

std::string serializeState(const GameState& state) {
  JsonOut out;
  out.text().reserve(64 * 1024);
  writeJson(out, state);
  return out.take();
}

GameState readSaveText(const std::string& text) { return parseSave(text); }

}  // namespace qiongli
