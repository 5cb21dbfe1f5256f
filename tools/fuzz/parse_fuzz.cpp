// Fuzz target for the save reader: any text must either load or be refused
// with a message, never crash, hang or leak. Built by `make fuzz` (clang).

#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qiongli::installGame();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    qiongli::GameState s = qiongli::parseSave(text);
    // Whatever loads must write a text that loads again.
    qiongli::parseSave(qiongli::serializeState(s));
  } catch (const qiongli::SaveRefused&) {
  }
  return 0;
}
