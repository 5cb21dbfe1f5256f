#include "core/registry.h"

namespace qiongli {
namespace {
std::vector<Module>& modules() {
  static std::vector<Module> list;
  return list;
}
}  // namespace

void registerModule(const Module& module) {
  for (Module& m : modules())
    if (m.name == module.name) {
      m = module;
      return;
    }
  modules().push_back(module);
}

const Module* findModule(std::string_view name) {
  for (const Module& m : modules())
    if (m.name == name) return &m;
  return nullptr;
}

void clearModules() {
  modules().clear();
  queries() = {};
}

SectionQueries& queries() {
  static SectionQueries q;
  return q;
}

}  // namespace qiongli
