// Game controllers, as the page's Gamepad API reports them in the standard
// mapping. A frame's snapshot of the driving pad, compared with the one
// before, becomes what the keyboard and the touch stick would have given:
// a stick vector, held controls and single presses. The App applies them
// (ui/input.cpp); this part decides nothing about the journey.
#pragma once

#include "core/state.h"
#include "persist/store.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qiongli {

// Button places of the standard mapping.
enum PadButton : int {
  kPadA, kPadB, kPadX, kPadY, kPadLB, kPadRB, kPadLT, kPadRT, kPadBack, kPadStart,
  kPadLS, kPadRS, kPadUp, kPadDown, kPadLeft, kPadRight, kPadHome, kPadButtons
};

struct PadSnapshot {
  std::array<double, kPadButtons> buttons{};  // 0..1
  std::array<double, 4> axes{};               // left x, left y, right x, right y; down is +
  bool down(int button) const { return buttons[button] > 0.5; }
};

// The record "qiongli.gamepad.v1", apart from the touch and screen settings.
struct PadSettings {
  int deadZone = 1;  // 0 small, 1 medium, 2 large
  bool swapAB = false;
  bool invertCamera = false;
  bool vibration = true;
  friend bool operator==(const PadSettings&, const PadSettings&) = default;
};
inline constexpr std::string_view kPadSettingsKey = "qiongli.gamepad.v1";
double deadZoneOf(int step);
// Absent, unreadable or odd stored values read as the defaults, member by member.
PadSettings parsePadSettings(std::string_view text);
PadSettings readPadSettings(KeyValueStore& store);
std::string padSettingsJson(const PadSettings& settings);
// One data-pad change ("dead-zone" 0..2, "swap", "invert", "vibration" as
// "true"/"false"); false for an unknown name or value.
bool applyPadSetting(PadSettings& settings, std::string_view name, std::string_view value);

// Where the pad's input goes.
enum class PadPlace { world, panel, placing };

// A frame of the pad, read.
struct PadIntent {
  Point move;            // the left stick past the dead zone, length at most 1
  bool sprint = false;   // stick pushed fully or left trigger held
  bool interact = false; // A held in the world (gathering goes on, as E)
  bool attack = false;   // X held in the world (as Space)
  Point camera;          // the right stick past the dead zone, inverted if set
  double scroll = 0;     // panels: the right stick's vertical push
  // Presses of this frame, in button order, as the input layer's words:
  // world "interact", "attack", "dodge", "bag", "hotbar-prev", "hotbar-next",
  // "hotbar-use", "toolbar-prev", "toolbar-next", "pause", "map"; panels
  // "focus-prev", "focus-next", "press", "back", "tab-prev", "tab-next";
  // placing "place", "leave", "toggle-snap".
  std::vector<std::string> presses;
};
PadIntent readPad(const PadSnapshot& now, const PadSnapshot& before, const PadSettings& settings, PadPlace place);

// Whether any button or stick of the snapshot is in use: the first pad that
// does this drives the player.
bool padActive(const PadSnapshot& snapshot, const PadSettings& settings);

// The prompts' glyphs for the face buttons, after the A/B swap.
std::string_view interactGlyph(const PadSettings& settings);  // "Ⓐ" (or "Ⓑ" swapped)
std::string_view dodgeGlyph(const PadSettings& settings);     // "Ⓑ" (or "Ⓐ" swapped)
inline constexpr std::string_view kAttackGlyph = "Ⓧ";

}  // namespace qiongli
