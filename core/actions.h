// The one action table: every player action the rules answer, as rows the
// page's buttons and keys, the controller and `qiongli-cli do` all read. The
// core fills its rows, each module adds its own; a row without a handler is
// a feature not built yet and refuses with "{feature}尚未开放。".
#pragma once

#include "core/state.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// What an action is given: a button's data attributes (without "data-"), or
// the tool's arguments, by name. The page adds "selected" (what the open panel
// shows) and "direction" (where the movement keys and the stick point, "x,y").
struct ActionArgs {
  std::map<std::string, std::string, std::less<>> data;

  bool has(std::string_view name) const { return data.find(name) != data.end(); }
  std::string get(std::string_view name, std::string_view fallback = {}) const;
  // A finite number, or the fallback.
  double number(std::string_view name, double fallback) const;
  // "x,y" as a point, or the fallback.
  Point point(std::string_view name, Point fallback = {}) const;
};

// How the tool takes one argument and how --list shows it.
enum class Arg { text, number, point, flag };
struct Param {
  std::string_view name;   // the key the handler reads
  std::string_view shown;  // in --list: RECIPE, X,Y, N
  Arg kind = Arg::text;
  bool optional = false;
  bool option = false;        // given as --name VALUE (or --name alone for a flag)
  std::string_view fallback;  // taken when it is not given
  std::string_view field;     // the page reads it from this form field when the button has none
};

template <std::size_t N>
struct Params {
  std::array<Param, N> at{};
  std::size_t n = 0;
  constexpr Params() = default;
  constexpr Params(std::initializer_list<Param> list) {
    for (const Param& p : list) at[n++] = p;
  }
  constexpr const Param* begin() const { return at.data(); }
  constexpr const Param* end() const { return at.data() + n; }
};

// What the page does around an action; the tool always writes the journey.
enum Follow : unsigned {
  kSave = 1,       // save afterwards
  kCloseOnOk = 2,  // success closes the open panel (unless it opens one)
  kOutdoors = 4,   // refused during a village visit
  kWorldOnly = 8,  // only with no panel open
  kResume = 16,    // success leaves placement and the panel and brings the camera to the player
  kFresh = 32,     // success lets the ending panel show again
  kClearHeld = 64, // releases held keys and redraws
};

struct ActionRow {
  std::string_view id;         // its name for the tool and its data-do value
  std::string_view attribute;  // a button attribute that runs it instead of data-do; its value is the first argument
  std::string_view feature;    // the name in "{feature}尚未开放。"
  ActionResult (*run)(GameState&, const ActionArgs&) = nullptr;
  unsigned follow = kSave;
  Params<4> params;
  std::string_view key;  // the key that runs it (a physical key code)
  // Whether success closes the open panel, when that depends on the arguments.
  bool (*closes)(const ActionArgs&) = nullptr;
  std::string_view doId;  // a data-do value other than the id
};

// The rows: the core's, then each installed module's, in installation order.
std::vector<const ActionRow*> actionTable();
// By id (or data-do value); a row with a handler before a stand-in.
const ActionRow* findAction(std::string_view id);
// The first row whose attribute the button carries.
const ActionRow* findAttributeAction(const std::map<std::string, std::string, std::less<>>& data);
// The row bound to a physical key code.
const ActionRow* findKeyAction(std::string_view code);
// Runs a row with its fallbacks filled in; a stand-in refuses without a word
// in the journey.
ActionResult runAction(GameState& state, const ActionRow& row, ActionArgs args);
// {ok false, reason "{feature}尚未开放。"}.
ActionResult notBuilt(const ActionRow& row);
// How --list shows the row's arguments: "RECIPE [--count N]".
std::string usageOf(const ActionRow& row);

}  // namespace qiongli
