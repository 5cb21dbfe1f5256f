// A module installed for the length of one test, the way the installation
// list installs the game's own: it answers, steps and is asked like them.
#pragma once

#include "core/registry.h"

#include <string>

namespace qiongli {

class ScopedModule {
 public:
  explicit ScopedModule(const Module& module, const Place& place = {}) : name_(module.name) {
    installModule(module, place);
  }
  ~ScopedModule() { uninstallModule(name_); }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;

 private:
  std::string name_;
};

}  // namespace qiongli
