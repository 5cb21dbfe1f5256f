// Short ids (rows, sections, map objects, JSON member names) hashed and
// compared in place: the step and the load do it many thousand times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qiongli {

// FNV-1a: a short id hashes in a few instructions, in every build alike.
inline std::size_t idHash(std::string_view id) {
  std::uint32_t h = 2166136261u;
  for (const char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Equal ids, compared in place: a library call per short id costs more than
// the comparison itself in WebAssembly.
inline bool sameId(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace qiongli
