/*
 * Turns numbers into strings for the player's texts, each function with its own rounding rule and
 * no shared state.
 */
#include "core/text.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qiongli {

std::string numberText(double v) {
  std::string out;
  appendNumber(out, v);
  return out;
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
std::string intText(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }
std::string ceilText(double v) { return std::to_string(static_cast<long long>(std::ceil(v))); }
std::string floorText(double v) { return std::to_string(static_cast<long long>(std::floor(v))); }

std::string oneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string tierNumeral(std::int64_t level) {
  static constexpr std::string_view kNumerals[] = {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ"};
  // Tiers outside 1 to 9 take the nearest numeral, so 0 gives Ⅰ.
  return std::string(kNumerals[std::clamp<std::int64_t>(level, 1, 9) - 1]);
}

}  // namespace qiongli
