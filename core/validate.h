// Small checks every section validator uses on a parsed save. A validator
// looks at the JSON as read, before anything becomes a journey.
#pragma once

#include "core/json.h"

#include <cstddef>
#include <string_view>

namespace qiongli {

// A finite number with low <= value <= high.
bool inRange(const Json& value, double low = 0, double high = 1e9);
// The same, and a whole number.
bool isWhole(const Json& value, double low, double high);
// A text of at most maxUnits UTF-16 units (the page's length).
bool shortText(const Json& value, std::size_t maxUnits);
std::size_t utf16Length(std::string_view text);
// The member, or null when the object lacks it (or is no object).
const Json* member(const Json& object, std::string_view key);
bool memberInRange(const Json& object, std::string_view key, double low = 0, double high = 1e9);

}  // namespace qiongli
