/*
 * Turns two successive snapshots of a controller into one frame's intent, and loads, saves and
 * edits the settings that steer this. Held controls come from the current snapshot alone, while
 * single presses need the earlier one, so the caller must pass the snapshot of the frame before.
 * Nothing is remembered here between calls. The place picks one of three button layouts, and the
 * fields a layout doesn't use keep their defaults.
 */
#include "ui/gamepad.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// A stick past the dead zone, rescaled so the push starts from 0 at its
// edge and reaches 1 at full tilt.
Point pastDeadZone(double x, double y, double zone) {
  // NaN would pass the length test below, since comparing it gives false, and would end up in the
  // movement vector.
  if (!std::isfinite(x) || !std::isfinite(y)) return {0, 0};
  const double length = std::hypot(x, y);
  // The zones are all above 0, so this return also keeps a zero length out of the division below.
  if (length <= zone) return {0, 0};
  // With a zone of 0.2, a push of 0.6 gives 0.4 / 0.8 = 0.5. A corner push of (1, 1) has length
  // 1.41 and is capped at 1.
  const double scaled = std::min(1.0, (length - zone) / (1 - zone));
  return {x / length * scaled, y / length * scaled};
}

enum Way { kNone, kUp, kDown, kLeft, kRight };

// Where a stick leans, by its larger axis, once it is past half way.
Way lean(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || std::max(std::fabs(x), std::fabs(y)) < 0.5) return kNone;
  // A tie counts as vertical: (0.7, 0.7) is kDown.
  if (std::fabs(x) > std::fabs(y)) return x > 0 ? kRight : kLeft;
  return y > 0 ? kDown : kUp;
}

}  // namespace

double deadZoneOf(int step) {
  static constexpr double kZones[] = {0.12, 0.2, 0.3};
  return kZones[std::clamp(step, 0, 2)];
}

PadSettings parsePadSettings(std::string_view text) {
  PadSettings s;
  const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return s;
  // Read as 64 bits and range-checked before narrowing, so a huge stored number can't wrap into
  // 0..2. A fraction or a string leaves the default.
  if (auto it = j.find("deadZone"); it != j.end() && it->is_number_integer()) {
    const auto step = it->get<std::int64_t>();
    if (step >= 0 && step <= 2) s.deadZone = static_cast<int>(step);
  }
  auto flag = [&](const char* key, bool& into) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) into = it->get<bool>();
  };
  flag("swapAB", s.swapAB);
  flag("invertCamera", s.invertCamera);
  flag("vibration", s.vibration);
  return s;
}

PadSettings readPadSettings(KeyValueStore& store) {
  try {
    if (auto text = store.get(kPadSettingsKey)) return parsePadSettings(*text);
  } catch (const StoreError&) {
    // Defaults; the start-up notice has told the player the store is unreadable.
  }
  return {};
}

// The keys must match those parsePadSettings looks up, or a saved member comes back as its
// default.
std::string padSettingsJson(const PadSettings& s) {
  JsonOut out;
  out.beginObject();
  out.key("deadZone"); out.integer(s.deadZone);
  out.key("swapAB"); out.boolean(s.swapAB);
  out.key("invertCamera"); out.boolean(s.invertCamera);
  out.key("vibration"); out.boolean(s.vibration);
  out.endObject();
  return out.take();
}

// The settings change only when the result is true.
bool applyPadSetting(PadSettings& s, std::string_view name, std::string_view value) {
  if (name == "dead-zone") {
    if (value.size() != 1 || value[0] < '0' || value[0] > '2') return false;
    s.deadZone = value[0] - '0';
    return true;
  }
  if (value != "true" && value != "false") return false;
  const bool on = value == "true";
  if (name == "swap") s.swapAB = on;
  else if (name == "invert") s.invertCamera = on;
  else if (name == "vibration") s.vibration = on;
  else return false;
  return true;
}

PadIntent readPad(const PadSnapshot& now, const PadSnapshot& before, const PadSettings& settings, PadPlace place) {
  PadIntent in;
  const double zone = deadZoneOf(settings.deadZone);
  // The swap trades the roles of the two buttons, so it holds in all three places, panels
  // included.
  const int confirm = settings.swapAB ? kPadB : kPadA;
  const int cancel = settings.swapAB ? kPadA : kPadB;
  auto pressed = [&](int b) { return now.down(b) && !before.down(b); };
  auto say = [&](const char* word) { in.presses.emplace_back(word); };

  const Point left = pastDeadZone(now.axes[0], now.axes[1], zone);
  const Point right = pastDeadZone(now.axes[2], now.axes[3], zone);

  if (place == PadPlace::panel) {
    // Focus moves in reading order: up and left go back, down and right on.
    const Way leaned = lean(now.axes[0], now.axes[1]);
    // A stick held over moves the focus once. Going straight from up to right counts as a new
    // lean, even without passing the centre.
    const bool newLean = leaned != kNone && leaned != lean(before.axes[0], before.axes[1]);
    if (pressed(kPadUp) || pressed(kPadLeft) || (newLean && (leaned == kUp || leaned == kLeft))) say("focus-prev");
    if (pressed(kPadDown) || pressed(kPadRight) || (newLean && (leaned == kDown || leaned == kRight))) say("focus-next");
    if (pressed(confirm)) say("press");
    if (pressed(cancel) || pressed(kPadStart)) say("back");
    if (pressed(kPadLB)) say("tab-prev");
    if (pressed(kPadRB)) say("tab-next");
    // Returning here leaves move empty, so the left stick steers the focus and not the player.
    in.scroll = right.y;
    return in;
  }

  in.move = left;
  if (place == PadPlace::placing) {
    if (pressed(confirm)) say("place");
    if (pressed(cancel)) say("leave");
    if (pressed(kPadY)) say("toggle-snap");
    return in;
  }

  // Tests the raw stick, so the dead zone setting doesn't shift the point where sprinting starts.
  in.sprint = std::hypot(now.axes[0], now.axes[1]) >= 0.95 || now.down(kPadLT);
  in.interact = now.down(confirm);
  in.attack = now.down(kPadX);
  in.camera = {right.x, settings.invertCamera ? -right.y : right.y};
  // Confirm and X show up twice: as a held flag above, and as one word on the frame they go down.
  if (pressed(confirm)) say("interact");
  if (pressed(cancel)) say("dodge");
  if (pressed(kPadX)) say("attack");
  if (pressed(kPadY)) say("bag");
  if (pressed(kPadLB)) say("toolbar-prev");
  if (pressed(kPadRB)) say("toolbar-next");
  if (pressed(kPadBack)) say("map");
  if (pressed(kPadStart)) say("pause");
  if (pressed(kPadUp)) say("hotbar-use");
  if (pressed(kPadLeft)) say("hotbar-prev");
  if (pressed(kPadRight)) say("hotbar-next");
  return in;
}

bool padActive(const PadSnapshot& s, const PadSettings& settings) {
  const double zone = deadZoneOf(settings.deadZone);
  const bool button = std::any_of(s.buttons.begin(), s.buttons.end(), [](double v) { return v > 0.5; });
  // Uses the same limits as down() and pastDeadZone, so a stick resting inside the zone doesn't
  // count as use.
  return button || std::hypot(s.axes[0], s.axes[1]) > zone || std::hypot(s.axes[2], s.axes[3]) > zone;
}

std::string_view interactGlyph(const PadSettings& settings) { return settings.swapAB ? "Ⓑ" : "Ⓐ"; }
std::string_view dodgeGlyph(const PadSettings& settings) { return settings.swapAB ? "Ⓐ" : "Ⓑ"; }

}  // namespace qiongli
