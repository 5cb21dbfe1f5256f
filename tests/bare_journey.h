// The journeys rule tests start from: a classic journey with an empty map and
// an empty bag, the player standing in the bay, and things put beside them.
#pragma once

#include "core/journey.h"
#include "core/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qiongli::testkit {

inline GameState bare() {
  GameState s = newJourney(7);
  s.nodes.clear();
  s.buildings.clear();
  s.inventory.clear();
  return s;
}

// A building dx, dy from the player, with a bag when its type keeps one.
inline Building& addBuilding(GameState& s, std::string type, double dx, double dy, double fuel = 0) {
  Building b;
  b.id = "t" + std::to_string(s.buildings.size());
  b.type = std::move(type);
  b.x = s.player.x + dx;
  b.y = s.player.y + dy;
  b.fuel = fuel;
  if (const BuildingRow* row = BUILDINGS().find(b.type); row && row->inventory) b.inventory = ItemBag{};
  s.buildings.push_back(b);
  return s.buildings.back();
}

// A refusal: its reason told once as the message, nothing else changed.
inline void expectRefused(const GameState& before, const GameState& after, const ActionResult& r,
                          const std::string& reason) {
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason.value_or("(none)"), reason);
  ASSERT_TRUE(after.message.has_value());
  EXPECT_EQ(after.message->text, reason);
  EXPECT_EQ(after.messageSeq, before.messageSeq + 1);
  GameState expected = before;
  expected.message = after.message;
  expected.messageSeq = after.messageSeq;
  EXPECT_TRUE(expected == after) << "a refusal changed the journey";
}

// The opening tag of the first element whose markup contains `needle`.
inline std::string tagWith(const std::string& html, const std::string& needle) {
  const auto at = html.find(needle);
  if (at == std::string::npos) return {};
  const auto open = html.rfind('<', at);
  return html.substr(open, html.find('>', at) - open + 1);
}

}  // namespace qiongli::testkit
