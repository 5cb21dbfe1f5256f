#include "core/queries.h"

#include "core/crafting.h"
#include "core/registry.h"

#include <algorithm>

namespace qiongli {
namespace {

// The first installed module's answer, else the default.
template <auto Slot, class R, class... A>
R ask(R fallback, const A&... args) {
  for (const Module* m : modules())
    if (auto answer = m->answers.*Slot) return answer(args...);
  return fallback;
}

}  // namespace

std::string_view campaign(const GameState& s) { return ask<&Answers::campaign>(std::string_view("classic"), s); }
std::string_view focus(const GameState& s) { return ask<&Answers::focus>(std::string_view(), s); }
std::string_view mode(const GameState& s) { return ask<&Answers::mode>(std::string_view("survival"), s); }
double satiety(const GameState& s) { return ask<&Answers::satiety>(0.0, s); }
bool inVillage(const GameState& s) { return ask<&Answers::inVillage>(false, s); }
bool rescueLeft(const GameState& s) { return ask<&Answers::rescueLeft>(false, s); }
bool creative(const GameState& s) { return ask<&Answers::creative>(false, s); }
bool contractDone(const GameState& s) { return ask<&Answers::contractDone>(false, s); }
std::string_view openingPanel(const GameState& s) { return ask<&Answers::openingPanel>(std::string_view(), s); }

double storageReach(const GameState& s, const Building& b) {
  double reach = camp::storageReach;
  for (const Module* m : modules())
    if (m->answers.storageReach) reach = std::max(reach, m->answers.storageReach(s, b));
  return reach;
}

bool moduleWalkable(const GameState& s, double x, double y) {
  for (const Module* m : modules())
    if (m->answers.walkable && !m->answers.walkable(s, x, y)) return false;
  return true;
}

double speedFactor(const GameState& s) {
  double factor = 1;
  for (const Module* m : modules())
    if (m->answers.speed) factor *= m->answers.speed(s);
  return factor;
}

bool danger(const GameState& s, double radius) {
  for (const Module* m : modules())
    if (m->answers.danger && m->answers.danger(s, radius)) return true;
  return false;
}

}  // namespace qiongli
