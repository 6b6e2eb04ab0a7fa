/*
 * Checks the text that numbers get in fixed, general and printf-style form. The formatters are
 * called directly with chosen values and their results compared with exact strings or with what
 * snprintf writes; the last test goes through an engine of each kind. Two rules run through the
 * cases: a NaN prints as nan whatever its sign bit or payload, and a fixed result longer than 30
 * characters switches to exponent form.
 */
#include "jnumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "capture_output.h"
#include "jengine.h"
#include "jsyntax_print.h"

namespace kav {
namespace {

const real nan = std::numeric_limits<real>::quiet_NaN();
const real inf = std::numeric_limits<real>::infinity();

// The NaN of 0/0 on x86 has its sign bit set; payloads vary.
real negative_nan() { return std::copysign(nan, -1.0L); }
real nan_with_payload(const char* payload, bool negative) {
  // nanl reads the string as payload bits and the sign is set separately, so a payload can be
  // tried with both signs.
  const real x = std::nanl(payload);
  return negative ? std::copysign(x, -1.0L) : x;
}

struct fixed_case {
  real x;
  int decimals;
  int width;
  const char* text;
};

TEST(FixedNumberText, NonFiniteAndHugeValues) {
  const fixed_case cases[] = {
      {nan, 4, 0, "nan"},
      {negative_nan(), 4, 0, "nan"},
      {nan_with_payload("0x1234", false), 2, 0, "nan"},
      {nan_with_payload("0x1234", true), 2, 0, "nan"},
      {negative_nan(), 4, 10, "       nan"},
      {inf, 4, 0, "inf"},
      {-inf, 1, 0, "-inf"},
      {-inf, 1, 8, "    -inf"},
      {1e300L, 4, 0, "1.0000e+300"},
      {1e4000L, 2, 0, "1.00e+4000"},
      {-1e4000L, 2, 0, "-1.00e+4000"},
      {std::numeric_limits<real>::max(), 2, 0, "1.19e+4932"},
      {1e300L, 0, 0, "1e+300"},
      {1e300L, 4, 14, "   1.0000e+300"},
      // 25 digits, the point and 4 decimals: 30 characters, still fixed.
      {1e24L, 4, 0, "1000000000000000000000000.0000"},
      // One digit more: 31 characters, exponent form.
      {1e25L, 4, 0, "1.0000e+25"},
      // The sign counts.
      {-1e23L, 4, 0, "-100000000000000000000000.0000"},
      {-1e24L, 4, 0, "-1.0000e+24"},
      // 2^98 has 30 digits, 2^100 has 31.
      {0x1p98L, 0, 0, "316912650057057350374175801344"},
      {0x1p100L, 0, 0, "1e+30"},
  };
  for (const fixed_case& c : cases)
    EXPECT_EQ(fixed_number_text(c.x, c.decimals, c.width), c.text) << c.text;
}

TEST(FixedNumberText, OrdinaryValuesAreWrittenAsPrintfWritesThem) {
  // With 8 decimals 1e20 takes 21 digits, the point and 8 decimals, 30 characters in all, so even
  // the longest of these stays in fixed form and can match printf.
  const real values[] = {0,     -0.0L,   3.14159L, -2.5L,   0.00005L, 123456.789L, -1e-300L,
                         1e20L, 99999.99995L, -9999999999999999999.999999999L, 9.999999e18L};
  for (real x : values)
    for (int decimals : {0, 1, 2, 4, 6, 8})
      for (int width : {0, 8, 10}) {
        char expected[128];
        std::snprintf(expected, sizeof expected, "%*.*Lf", width, decimals, x);
        EXPECT_EQ(fixed_number_text(x, decimals, width), expected);
      }
}

TEST(GeneralNumberText, NanHasNoSignAndHugeValuesStayShort) {
  EXPECT_EQ(general_number_text(negative_nan(), 4), "nan");
  EXPECT_EQ(general_number_text(nan, 15), "nan");
  EXPECT_EQ(general_number_text(-inf, 4), "-inf");
  EXPECT_EQ(general_number_text(1e4000L, 4), "1e+4000");
  // The second argument counts significant digits, not decimals: 0.123456789012 gives 0.1235 at 4,
  // and at 15 its 12 digits without padding zeros.
  EXPECT_EQ(general_number_text(0.123456789012L, 4), "0.1235");
  EXPECT_EQ(general_number_text(0.123456789012L, 15), "0.123456789012");
  EXPECT_EQ(general_number_text(2.5L, 6, 10), "       2.5");
}

TEST(PrintfText, RealConversionsFollowTheRules) {
  EXPECT_EQ(printf_text("%10.4Lf|%5s|%3d", negative_nan(), "ab", 7), "       nan|   ab|  7");
  EXPECT_EQ(printf_text("%-6.1Lf|", negative_nan()), "nan   |");
  EXPECT_EQ(printf_text("min = %1.2Lf", std::numeric_limits<real>::max()), "min = 1.19e+4932");
  EXPECT_EQ(printf_text("%1.4Lg", negative_nan()), "nan");
  // Each star takes its int from the arguments ahead of the value: 3 is the precision of 2.5, 4
  // the width of 12.
  EXPECT_EQ(printf_text("%.*Lf and %*d", 3, 2.5L, 4, 12), "2.500 and   12");
  // 0.125 is held exactly in binary and lies halfway, so it rounds to the even digit, 0.12; -7.25
  // below becomes -7.2 the same way.
  EXPECT_EQ(printf_text("%.2f%%", 0.125), "0.12%");
  EXPECT_EQ(printf_text("%s%6d   [%6d]  %12zu", "cells", 10, 20, std::size_t{4096}),
            "cells    10   [    20]          4096");
  EXPECT_EQ(printf_text("%10.4Lf %10.1Lf", 1.23456L, -7.25L), "    1.2346       -7.2");
  EXPECT_EQ(printf_text("%ld %lld %u %x %c", 5L, 6LL, 7u, 255u, 'z'), "5 6 7 ff z");
}

TEST(PrintfText, LongResultsAreNotCut) {
  // With the brackets the result has 302 characters, enough to overrun a small fixed buffer.
  const std::string name(300, 'a');
  EXPECT_EQ(printf_text("[%s]", name.c_str()), "[" + name + "]");
}

TEST(FormatReal, NanInListingsOfBothPrograms) {
  testing::capture_output out;
  for (program_kind kind : {program_kind::kav, program_kind::kavc}) {
    const auto e = make_engine(kind, out);
    EXPECT_EQ(format_real(*e, negative_nan()), "nan");
    EXPECT_EQ(format_real(*e, 1e4000L), "1e+4000");
  }
}

}  // namespace
}  // namespace kav
