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
// The member is a finite number with low <= value <= high (see Members).
bool inRange(Members& members, std::string_view key, double low = 0, double high = 1e9);
// Whether the member is this very text (false when absent or of another type).
bool memberIs(const Json& object, std::string_view key, std::string_view text);
// A list of at most max entries.
bool isList(const Json& value, std::size_t max);
// A list of at most 3000 texts of at most 80 units each (discoveries, fog).
bool textListOk(const Json* list);

// The map check of a record's nodes and buildings; the refusal or null.
const char* mapProblem(const Json& record);
// The checks of every stored map in `worlds` (an object of realm to map).
const char* storedMapsProblem(const Json& record, const Json& worlds, int version);

}  // namespace qiongli
