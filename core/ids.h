// Short ids (rows, sections, map objects, JSON member names) hashed and
// compared in place: the step and the load do it many thousand times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// Things with short ids, filed by id in an open table at most half full and
// probed in place. `Id` reads a thing's id.
template <class T, std::string_view (*Id)(const T&)>
class IdIndex {
 public:
  explicit IdIndex(std::size_t count = 0) { reset(count); }
  // Empties the table, sized for `count` things.
  void reset(std::size_t count) {
    std::size_t size = 16;
    while (size < count * 2) size *= 2;
    slots_.assign(size, nullptr);
  }
  const T* find(std::string_view id) const { return slots_[slotOf(id)]; }
  // Files `thing`, unless one of its id is filed already: that one is
  // returned then, and stays.
  const T* insert(const T* thing) {
    const T*& slot = slots_[slotOf(Id(*thing))];
    if (slot) return slot;
    slot = thing;
    return nullptr;
  }

 private:
  // The slot holding `id`, or the empty slot where it would go.
  std::size_t slotOf(std::string_view id) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = idHash(id) & mask;
    while (slots_[at] && !sameId(Id(*slots_[at]), id)) at = (at + 1) & mask;
    return at;
  }

  std::vector<const T*> slots_;
};

}  // namespace qiongli
