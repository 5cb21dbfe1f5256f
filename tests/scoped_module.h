// A module installed for the length of one test, the way the installation
// list installs the game's own: it answers, steps and is asked like them.
#pragma once

#include "core/registry.h"
#include "core/tables.h"

#include <string>

namespace qiongli {

class ScopedModule {
 public:
  // With rows of its own, the tables are merged again around it.
  explicit ScopedModule(const Module& module, const Place& place = {}) : name_(module.name) {
    rows_ = !module.items.empty() || !module.nodes.empty() || !module.recipes.empty() || !module.techs.empty() ||
            !module.creatures.empty();
    installModule(module, place);
    if (rows_) installTables();
  }
  ~ScopedModule() {
    uninstallModule(name_);
    if (rows_) installTables();
  }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;

 private:
  std::string name_;
  bool rows_ = false;
};

}  // namespace qiongli
