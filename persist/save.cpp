#include "persist/save.h"

#include "core/registry.h"

namespace qiongli {

std::string serializeState(const GameState& state) {
  JsonOut out;
  out.text().reserve(64 * 1024);
  writeJson(out, state);
  return out.take();
}

GameState readSaveText(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw SaveError("不是有效的存档");
  GameState s;
  readJson(j, s);
  // Sections whose module is built become the module's own struct.
  GameState::forEachSection(s, [&](std::string_view name, Section& section) {
    const Module* m = findModule(name);
    if (m && m->load && section.raw()) {
      Json raw = *section.raw();
      m->load(section, raw);
    }
  });
  return s;
}

}  // namespace qiongli
