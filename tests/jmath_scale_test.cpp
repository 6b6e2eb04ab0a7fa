#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "jmath_scale.h"

namespace kav {
namespace {

// Steps worked by hand from the tick rule: the range's decimal order p gives
// c = 10^(p-1), d = trunc(r / c) rounded up to the next ten, and the step is
// 10c, 5c or 2c as d exceeds 50, 20 or neither.
TEST(axis_ticks, StepFollowsTheRangesDecimalOrder) {
  struct tick_case {
    long double min, max, step, first;
  };
  const tick_case cases[] = {
      {0, 5, 1, 0},          // p 0, d 50 -> 60
      {0, 10, 2, 0},         // p 1, d 10 -> 20
      {0, 1.5L, 0.2L, 0},    // p 0, d 15 -> 20
      {0, 2.5L, 0.5L, 0},    // p 0, d 25 -> 30
      {0, 100, 20, 0},       // p 2, d 10 -> 20
      {0, 0.5L, 0.1L, 0},    // p -1, d 50 -> 60
      {-3, 7, 2, -4},        // first tick at or below min: trunc(-1.5) = -1, -2 > -3
      {2.5L, 7.5L, 1, 2},    // trunc(2.5) = 2
      {-7.5L, -2.5L, 1, -8}, // trunc(-7.5) = -7 > -7.5, one step down
  };
  for (const tick_case& c : cases) {
    const axis_ticks ticks = calcul_echelle(c.max, c.min);
    EXPECT_NEAR(static_cast<double>(ticks.step), static_cast<double>(c.step), 1e-12)
        << c.min << " .. " << c.max;
    EXPECT_NEAR(static_cast<double>(ticks.first), static_cast<double>(c.first), 1e-12)
        << c.min << " .. " << c.max;
  }
}

TEST(axis_ticks, HugeQuotientKeepsMinAsFirstTick) {
  const axis_ticks ticks = calcul_echelle(1e12L + 1, 1e12L);
  EXPECT_EQ(ticks.first, 1e12L);
}

TEST(axis_ticks, EmptyOrNonFiniteRangeGivesAUsableStep) {
  for (const auto& [max, min] : {std::pair{5.0L, 5.0L}, std::pair{1.0L, 2.0L},
                                 std::pair{HUGE_VALL, 0.0L}}) {
    const axis_ticks ticks = calcul_echelle(max, min);
    EXPECT_GT(ticks.step, 0);
  }
}

}  // namespace
}  // namespace kav
