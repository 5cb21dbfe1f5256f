// Time, weather and the body: the clock's phases and seasons, rain, light,
// temperature, sleep, death and recovery, and the survival forecast.
#pragma once

#include "core/state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// "day", "dusk" or "night".
std::string_view phase(const GameState& state);

struct Season {
  std::string_view name, color;
  double temperature = 0;
  std::string_view tip;
  int index = 0;
  int day = 1;            // 1..4 within the season
  double remaining = 0;   // seconds until the next season
  std::string_view next;  // the next season's name
};
Season season(const GameState& state);
// The name of a season by its index (0 spring .. 3 winter).
std::string_view seasonName(int index);

struct Weather {
  bool raining = false;
  double intensity = 0;
  bool warning = false;
  double remaining = 0;
};
Weather weather(const GameState& state);

bool isLit(const GameState& state, double x, double y);
// How far a building's light reaches now; 0 while it gives none.
double lightRadius(const GameState& state, const Building& building);
// The farthest any building's light can reach.
double largestLight();
double feltTemperature(const GameState& state);

struct FireForecast {
  double seconds = 0, toDawn = 0, nightLeft = 0;
};
FireForecast fireSeconds(const GameState& state, const Building& campfire, bool raining);

struct HungerForecast {
  double seconds = 0, days = 0;
};
std::optional<HungerForecast> hungerForecast(const GameState& state);

struct SurvivalWarning {
  std::string id, title, detail;
  int severity = 0;
  std::optional<std::string> food;      // an item to eat
  std::optional<std::string> placeId;   // a node or building to walk to
  std::optional<std::string> refuelId;  // a campfire to add wood to
};
std::vector<SurvivalWarning> survivalWarnings(const GameState& state);
// The HUD's one-line survival hint.
std::string survivalHint(const GameState& state);

// Station action "sleep" at the given campfire (reach is checked by the caller).
ActionResult sleepAt(GameState& state, Building& campfire);
// The death screen's recovery: the shore-keeper's rescue, then the modules'.
ActionResult recover(GameState& state);
// Whether recover would take the shore-keeper's rescue now (explore mode,
// tier 1, the first three days, once, on the home island).
bool shoreRescueAvailable(const GameState& state);

}  // namespace qiongli
