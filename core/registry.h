// The registry through which the core calls the feature modules.
// A module is a plain record of its name (the save key of its section), its
// table rows and its hooks, always in this order: initialise, validate, step,
// actions. The core looks modules up by name in its fixed orders and skips a
// name nobody registered, so a module that is not built yet is simply absent.
#pragma once

#include "core/state.h"
#include "core/tables.h"

#include <span>
#include <string_view>
#include <vector>

namespace qiongli {

struct JourneyOptions {
  std::string mode = "survival";      // "explore" or "survival"
  std::optional<std::string> campaign;  // "odyssey" or absent (classic)
};

// Held controls for one simulation step.
struct Controls {
  double x = 0, y = 0;
  bool sprint = false, interact = false, attack = false;
};

struct Module {
  std::string_view name;
  std::span<const ItemRow> items;
  std::span<const NodeRow> nodes;

  // Creates the section when absent and adds fixed map objects whose id is
  // missing, so running it again is harmless.
  void (*initialise)(GameState&, const JourneyOptions&) = nullptr;
  // Checks the section in a parsed save; returns the refusal message or null.
  const char* (*validate)(const Json& record, int version) = nullptr;
  // Turns the section's saved JSON into the module's own struct.
  void (*load)(Section&, const Json&) = nullptr;
  void (*step)(GameState&, double dt, const Controls&) = nullptr;
  // Called right after the homestead initialiser of a new journey.
  void (*setMode)(GameState&, std::string_view mode) = nullptr;
};

void registerModule(const Module& module);
const Module* findModule(std::string_view name);
void clearModules();

// Fixed orders.
inline constexpr std::string_view kInitialiseOrder[] = {
    "expansion", "wilderness", "living", "expedition", "homestead", "frontier",
    "odyssey", "symbiosis", "settlements", "robotics", "rural", "campLiving"};

}  // namespace qiongli
