// Numbers inside the texts the player reads, rounded the way each text asks.
#pragma once

#include <cstdint>
#include <string>

namespace qiongli {

std::string numberText(double v);  // shortest form that reads back the same (28, 0.5)
std::string intText(double v);     // rounded to the nearest whole number
std::string ceilText(double v);    // rounded up
std::string floorText(double v);   // rounded down
std::string oneDecimal(double v);  // one digit after the point
std::string tierNumeral(std::int64_t level);  // Ⅰ..Ⅸ, the tier's numeral

}  // namespace qiongli
