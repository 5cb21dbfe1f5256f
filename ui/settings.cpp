/*
 * Turns stored text into a DeviceSettings whose fields hold allowed values, and writes it back as
 * JSON. Reading goes from the store through the JSON parser to overlay, which starts from the
 * device's defaults and takes over just the fields that pass. A single change takes the same path:
 * applyControl writes the record out as JSON, replaces one key and lays the result over the
 * defaults again, so the rules for the fields stand in one place.
 */
#include "ui/settings.h"

#include "core/json.h"
#include "persist/slots.h"

#include <algorithm>
#include <cmath>

namespace qiongli {
namespace {

// Compares exactly: 0.85 in the text parses to the same double as the literal, while 0.86 is
// refused.
bool oneOf(double v, std::initializer_list<double> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](double a) { return v == a; });
}

// Lays a JSON object over the defaults, each field normalised.
DeviceSettings overlay(const Json& j, const DeviceHints& device) {
  DeviceSettings s = defaultSettings(device);
  if (!j.is_object()) return s;
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  // A missing key or a value of another type is never a match, so leftHanded falls back to false
  // and particles, asked the other way round, to true.
  auto exactly = [&](const char* key, bool value) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>() == value;
  };
  auto text = [&](const char* key) -> std::string {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (auto v = number("size"); v && oneOf(*v, {0.85, 1, 1.15})) s.size = *v;
  if (auto v = number("opacity"); v && oneOf(*v, {0.6, 0.9, 1})) s.opacity = *v;
  s.leftHanded = exactly("leftHanded", true);
  s.reducedMotion = exactly("reducedMotion", true);
  s.particles = !exactly("particles", false);
  // A stored value replaces the device default: only exactly 30 reads as 30.
  if (j.contains("fps")) {
    auto v = number("fps");
    // So 45, null or a string gives 60, even on a device whose default is 30.
    s.fps = v && *v == 30 ? 30 : 60;
  }
  if (std::string q = text("quality"); q == "auto" || q == "clear" || q == "smooth") s.quality = q;
  if (std::string a = text("ability"); a == "dash" || a == "projection" || a == "return") s.ability = a;
  return s;
}

}  // namespace

int defaultFps(const DeviceHints& device) {
  return device.coarsePointer || std::min(device.windowWidth, device.windowHeight) < 600 ? 30 : 60;
}

DeviceSettings defaultSettings(const DeviceHints& device) {
  DeviceSettings s;
  s.fps = defaultFps(device);
  return s;
}

DeviceSettings parseSettings(std::string_view text, const DeviceHints& device) {
  // The final false makes bad text come back as a discarded value instead of an exception.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return defaultSettings(device);
  return overlay(j, device);
}

DeviceSettings readSettings(KeyValueStore& store, const DeviceHints& device) {
  try {
    if (auto text = store.get(kControlsKey)) return parseSettings(*text, device);
  } catch (const StoreError&) {
    // Defaults; the start-up notice has told the player the store is unreadable.
  }
  return defaultSettings(device);
}

std::string settingsJson(const DeviceSettings& s) {
  JsonOut out;
  out.beginObject();
  out.key("size"); out.number(s.size);
  out.key("opacity"); out.number(s.opacity);
  out.key("leftHanded"); out.boolean(s.leftHanded);
  out.key("reducedMotion"); out.boolean(s.reducedMotion);
  out.key("particles"); out.boolean(s.particles);
  out.key("fps"); out.integer(s.fps);
  out.key("quality"); out.string(s.quality);
  out.key("ability"); out.string(s.ability);
  out.endObject();
  return out.take();
}

bool applyControl(DeviceSettings& s, std::string_view name, std::string_view value, const DeviceHints& device) {
  static constexpr std::string_view kNames[] = {"size", "opacity", "leftHanded", "reducedMotion",
                                                "particles", "fps", "quality", "ability"};
  // Refused before anything changes, so s stays as it was.
  if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) return false;
  Json j = Json::parse(settingsJson(s));
  std::string key(name);
  if (value == "true" || value == "false") {
    j[key] = value == "true";
  } else if (name == "ability" || name == "quality") {
    j[key] = std::string(value);
  } else {
    Json n = Json::parse(value.begin(), value.end(), nullptr, false);
    // Text that is no number becomes null, which overlay does not accept: "abc" for size gives the
    // default 1, not the previous value, and for fps it gives 60.
    j[key] = n.is_number() ? n : Json(nullptr);
  }
  s = overlay(j, device);
  return true;
}

}  // namespace qiongli
