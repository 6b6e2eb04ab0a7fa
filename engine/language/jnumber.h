// Reals as text: the one place where every report, table, listing, text
// window and output file turns a number into characters.
//
// The forms are printf's (fixed-point "%W.DLf", general "%W.PLg") with two
// rules on top, so that no value can make a line unreadable:
// - NaN is "nan" whatever its sign bit (printf writes "-nan" for the NaN
//   that 0/0 gives on x86); infinities stay "inf" and "-inf".
// - A value whose fixed-point text would run over max_fixed_length
//   characters (the largest long double has 4,933 digits before the point)
//   is written in exponent form with the same number of decimals.
// Every finite value of ordinary size gets printf's text unchanged.
#pragma once

#include <cstdarg>
#include <string>

#include "jtypes.h"

namespace kav {

inline constexpr int max_fixed_length = 30;

// x with `decimals` decimals, right-aligned in at least `width` characters.
std::string fixed_number_text(real x, int decimals, int width = 0);

// x in general form with `precision` significant digits ("%.PLg"),
// right-aligned in at least `width` characters.
std::string general_number_text(real x, int precision, int width = 0);

// printf into a string of any length; every floating conversion (f, F, e,
// E, g, G, with or without L) follows the two rules above.
std::string printf_text(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string vprintf_text(const char* pattern, va_list args);

}  // namespace kav
