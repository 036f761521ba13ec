// The console's conversions between typed text and numbers. They do not
// depend on the process locale: the decimal point is always '.'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pendra {

// Standard text-to-double conversion: leading blanks, an optional sign, digits
// with an optional decimal point and exponent; stops at the first other
// character; 0.0 when the text holds no number. A magnitude too large for a
// double gives an infinity, one too small gives zero.
double textToDouble(std::string_view text);

// Standard text-to-integer conversion: leading blanks, an optional sign,
// decimal digits; stops at the first other character (so "2.5" gives 2); 0
// when the text holds no number. Values beyond 32 bits give the nearest limit.
int32_t textToInt(std::string_view text);

// "%0.3f": three decimals, a minus sign when negative.
std::string formatFixed3(double value);

}  // namespace pendra
