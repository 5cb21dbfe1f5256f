/*
 * Keeps the builders in one function-local map, created on first use. Registering an id again
 * replaces its builder, and lookup returns a pointer into the map.
 */
#include "ui/panel_registry.h"

#include <map>

namespace qiongli {
namespace {
std::map<std::string, PanelBuilder, std::less<>>& panels() {
  static std::map<std::string, PanelBuilder, std::less<>> registry;
  return registry;
}
}  // namespace

void registerPanel(std::string_view id, PanelBuilder builder) { panels()[std::string(id)] = std::move(builder); }

const PanelBuilder* findPanel(std::string_view id) {
  auto it = panels().find(id);
  return it == panels().end() ? nullptr : &it->second;
}

}  // namespace qiongli
