// The combat drills: five short lessons that run the real attack, creature,
// lure and warning rules on a private throw-away journey. Nothing the player
// owns is used and nothing here is ever saved.
#pragma once

#include "core/state.h"
#include "core/view.h"

#include <span>
#include <string>
#include <string_view>

namespace qiongli {

struct DrillLesson {
  std::string_view title, instruction;
  std::string_view creature;  // the target's kind
  double x = 0;               // where it stands
};
std::span<const DrillLesson> drillLessons();

class CombatDrill {
 public:
  explicit CombatDrill(int index = 0);
  // Rebuilds the lesson (retry).
  void reset();
  // "bow", "hammer", "frostSpear", "attack", "lure" or "sidestep".
  void act(std::string_view action);
  // Advances a running lesson by dt (the page gives at most 0.05).
  void step(double dt);

  int index = 0;
  GameState state;
  bool done = false;
  std::string message;
  double elapsed = 0;  // since the last attack or sidestep
  bool running = false;
  bool lured = false;
};

// The drill panel's body, subtitle and footer; the field's canvas is
// "drill-field", 700 by 300.
PanelView drillPanel(const CombatDrill& drill);
// The practice field, in its own units.
void drawDrill(Painter& painter, const CombatDrill& drill);

}  // namespace qiongli
