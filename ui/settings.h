// The device settings record "qiongli.controls.v3": read over the defaults,
// normalised field by field, and written whole. A bad stored value never
// stops the game; it reads as the default.
#pragma once

#include "persist/store.h"
#include "ui/platform.h"

#include <string>
#include <string_view>

namespace qiongli {

struct DeviceSettings {
  double size = 1;        // touch controls scale: 0.85, 1, 1.15
  double opacity = 0.9;   // touch controls: 0.6, 0.9, 1
  bool leftHanded = false;
  bool reducedMotion = false;
  bool particles = true;
  int fps = 60;           // 30 or 60
  std::string quality = "auto";   // auto, clear, smooth
  std::string ability = "dash";   // dash, projection, return
  friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

// 30 on coarse pointers and when the smaller window side is below 600 px.
int defaultFps(const DeviceHints& device);
DeviceSettings defaultSettings(const DeviceHints& device);
// The stored text laid over the defaults and normalised; unreadable or
// unparsable text gives the defaults.
DeviceSettings parseSettings(std::string_view text, const DeviceHints& device);
DeviceSettings readSettings(KeyValueStore& store, const DeviceHints& device);
std::string settingsJson(const DeviceSettings& s);
// One data-control change: "true"/"false" become booleans, ability and
// quality stay text, the rest are numbers; the result is normalised.
// False for an unknown setting name.
bool applyControl(DeviceSettings& s, std::string_view name, std::string_view value, const DeviceHints& device);

}  // namespace qiongli
