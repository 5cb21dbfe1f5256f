// Fuzz target for the save reader: any text must either load or be refused
// by a check with its message. A crash, a hang, a leak, any other exception,
// or a refusal that no check gave (SaveUnchecked) is a finding.
// Built by `make fuzz` (clang).

#include "persist/parse.h"
#include "game/install.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qiongli::installGame();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    qiongli::parseSave(text);
  } catch (const qiongli::SaveUnchecked& e) {
    std::fprintf(stderr, "refused by no check: %s\n", e.what());
    std::abort();
  } catch (const qiongli::SaveRefused&) {
  }
  return 0;
}
