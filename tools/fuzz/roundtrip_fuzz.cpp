// Fuzz target for the save rule: a text that is accepted writes a text that
// is accepted and that writes itself again, byte for byte. Otherwise a journey
// could load and then never autosave, or drift a little on every save.
// Built by `make fuzz` (clang).

#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qiongli::installGame();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string once;
  try {
    once = qiongli::serializeState(qiongli::parseSave(text));
  } catch (const qiongli::SaveRefused&) {
    return 0;  // the other target looks at refusals
  }
  std::string twice;
  try {
    twice = qiongli::serializeState(qiongli::parseSave(once));
  } catch (const qiongli::SaveRefused& e) {
    std::fprintf(stderr, "accepted, but what it writes is refused: %s\n", e.what());
    std::abort();
  }
  if (twice != once) {
    std::size_t at = 0;
    while (at < once.size() && at < twice.size() && once[at] == twice[at]) ++at;
    std::fprintf(stderr, "what it writes does not write itself again; first difference at byte %zu:\n%.120s\n%.120s\n",
                 at, once.c_str() + (at > 40 ? at - 40 : 0), twice.c_str() + (at > 40 ? at - 40 : 0));
    std::abort();
  }
  return 0;
}
