#include "core/validate.h"

#include <cmath>

namespace qiongli {

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

bool inRange(const Json& value, double low, double high) {
  if (!value.is_number()) return false;
  double v = value.get<double>();
  return std::isfinite(v) && low <= v && v <= high;
}

bool isWhole(const Json& value, double low, double high) {
  return inRange(value, low, high) && std::trunc(value.get<double>()) == value.get<double>();
}

bool shortText(const Json& value, std::size_t maxUnits) {
  return value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= maxUnits;
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool memberInRange(const Json& object, std::string_view key, double low, double high) {
  const Json* v = member(object, key);
  return v && inRange(*v, low, high);
}

}  // namespace qiongli
