// kavc's reports of the matrix analyses: number forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "qmatrix.h"

namespace kav {
namespace {

TEST(FixedText, WidthsDecimalsAndNoNegativeZero) {
  struct number_case {
    real x;
    int width, decimals;
    const char* text;
  };
  const number_case cases[] = {
      {1.5L, 10, 6, "  1.500000"},
      {-0.1909830056L, 10, 4, "   -0.1910"},
      {180, 10, 1, "     180.0"},
      {2.375L, 0, 4, "2.3750"},
      {-0.0L, 10, 4, "    0.0000"},
      {-1e-20L, 0, 4, "0.0000"},
      {-0.00004L, 8, 4, "  0.0000"},
      {-0.00005001L, 8, 4, " -0.0001"},
      {12345678.25L, 4, 2, "12345678.25"},
      {std::numeric_limits<real>::quiet_NaN(), 10, 4, " undefined"},
      {std::numeric_limits<real>::infinity(), 0, 4, "undefined"},
  };
  for (const number_case& c : cases) EXPECT_EQ(fixed_text(c.x, c.width, c.decimals), c.text);
}

}  // namespace
}  // namespace kav
