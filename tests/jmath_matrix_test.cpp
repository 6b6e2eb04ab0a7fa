/*
 * Checks the matrix, series and normal-distribution routines of jmath_matrix.h against answers
 * worked out by hand, by slower methods or by the standard library. Matrices and vectors are
 * indexed from 1 here, while the series for regression and covariance are indexed from 0. The sign
 * patterns are tested in two stages: hand-picked patterns cover the known hard cases, then a graph
 * search and a walk through boolean powers give reference answers for random ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "jmath_matrix.h"
#include "matrix_literals.h"

namespace kav {
namespace {

using testing::make_matrix;
using testing::make_vector;

// ---- products, norms, scalings ----

TEST(matrix_routines, ProductMayOverwriteAnInput) {
  auto a = make_matrix({{1, 2}, {3, 4}});
  auto b = make_matrix({{0, 1}, {1, 0}});
  // The product swaps the columns of a, giving {{2, 1}, {4, 3}}. Storing an entry at once would
  // spoil a value still needed for the rest of its row, so the old entries must be used up first.
  matrix_product(2, *a, *b, *a);
  EXPECT_EQ((*a)[1][1], 2);
  EXPECT_EQ((*a)[1][2], 1);
  EXPECT_EQ((*a)[2][1], 4);
  EXPECT_EQ((*a)[2][2], 3);
  matrix_product(2, *b, *a, *a);  // swaps the rows back
  EXPECT_EQ((*a)[1][1], 4);
  EXPECT_EQ((*a)[2][2], 1);
}

TEST(matrix_routines, MatrixVectorMayOverwriteItsVector) {
  auto a = make_matrix({{0, 4, 3}, {0.5L, 0, 0}, {0, 0.25L, 0}});
  real_vector x = make_vector({10, 20, 40});
  // Row 1 gives 4*20 + 3*40 = 200 and row 2 gives 0.5*10 = 5. If the new x[1] were stored before
  // row 2 is formed, the second entry would come out as 100.
  matrix_vector(3, *a, x, x);
  EXPECT_EQ(x[1], 200);
  EXPECT_EQ(x[2], 5);
  EXPECT_EQ(x[3], 5);
}

TEST(matrix_routines, NormsDotProductsAndScalings) {
  real_vector x = make_vector({3, 4, 0});
  EXPECT_EQ(euclidean_norm(3, x), 5);
  EXPECT_EQ(dot_product(3, x, make_vector({1, 2, 7})), 11);
  scale_to_norm_one(3, x);
  EXPECT_NEAR(x[1], 0.6L, 1e-18L);
  EXPECT_NEAR(x[2], 0.8L, 1e-18L);
  // The sum is 8, a power of two, so 1/8 and 4/8 are exact and can be compared without a
  // tolerance.
  real_vector y = make_vector({1, 3, 4});
  scale_to_sum_one(3, y);
  EXPECT_EQ(y[1], 0.125L);
  EXPECT_EQ(y[3], 0.5L);

  // A sum or norm of zero gives no usable divisor, so the vector must come back unchanged and not
  // filled with infinities or NaN.
  real_vector zero_sum = make_vector({1, -1});
  scale_to_sum_one(2, zero_sum);
  EXPECT_EQ(zero_sum[1], 1);
  real_vector zero = make_vector({0, 0});
  scale_to_norm_one(2, zero);
  EXPECT_EQ(zero[1], 0);

  // The 200-entry systems use the same routines through spans.
  std::vector<real> wide(200, 1);
  EXPECT_NEAR(euclidean_norm(wide), std::sqrt(200.0L), 1e-17L);
  scale_to_norm_one(wide);
  EXPECT_NEAR(euclidean_norm(wide), 1, 1e-18L);
}

// ---- sign patterns ----

struct pattern_case {
  const char* name;
  std::unique_ptr<real_matrix> a;
  int32_t n;
  // By the convention used here a 1x1 zero matrix is irreducible, yet it is not primitive, since
  // none of its powers is positive.
  bool irreducible, primitive;
};

TEST(matrix_routines, IrreducibilityAndPrimitivityOfSmallPatterns) {
  const real big = 1e3000L;  // powers of it overflow: the tests must not care
  const pattern_case cases[] = {
      {"1x1 zero", make_matrix({{0}}), 1, true, false},
      {"1x1 positive", make_matrix({{2}}), 1, true, true},
      {"upper corner", make_matrix({{0, 1}, {0, 0}}), 2, false, false},
      {"swap", make_matrix({{0, 1}, {1, 0}}), 2, true, false},
      {"fibonacci", make_matrix({{1, 1}, {1, 0}}), 2, true, true},
      // Cycles of lengths 2 and 3: primitive, though its square and fourth
      // power are not positive.
      {"leslie 3x3", make_matrix({{0, 4, 3}, {0.5L, 0, 0}, {0, 0.25L, 0}}), 3, true, true},
      // Wielandt's matrix: A^5 is its first positive power.
      {"wielandt 3x3", make_matrix({{0, 1, 0}, {0, 0, 1}, {1, 1, 0}}), 3, true, true},
      {"3-cycle", make_matrix({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), 3, true, false},
      {"block triangular", make_matrix({{1, 1, 1}, {1, 1, 1}, {0, 0, 1}}), 3, false, false},
      {"huge entries", make_matrix({{0, big, big}, {big, 0, 0}, {0, big, 0}}), 3, true, true},
      {"negative entries ignored", make_matrix({{-1, 1}, {1, -1}}), 2, true, false},
  };
  for (const pattern_case& c : cases) {
    EXPECT_EQ(is_irreducible(c.n, *c.a), c.irreducible) << c.name;
    EXPECT_EQ(is_primitive(c.n, *c.a), c.primitive) << c.name;
  }
}

TEST(matrix_routines, PrimitivityNeedsWielandtsExponentAtOrderSix) {
  // The Wielandt matrix of order n: a cycle 1 -> 2 -> ... -> n -> 1 plus
  // the chord n -> 2; its first positive power is (n-1)^2 + 1 = 26, beyond
  // the 2^k >= (n-1)(n-2) = 20 of a smaller bound.
  auto a = std::make_unique<real_matrix>();
  const int32_t n = 6;
  // A positive a[i][j] is an edge from j to i. This loop lays the path from 1 to 6, and the two
  // entries below close cycles of lengths 6 and 5, whose greatest common divisor of 1 makes the
  // pattern primitive.
  for (int32_t i = 1; i < n; ++i) (*a)[i + 1][i] = 1;
  (*a)[1][n] = 1;
  (*a)[2][n] = 1;
  EXPECT_TRUE(is_irreducible(n, *a));
  EXPECT_TRUE(is_primitive(n, *a));
}

// Independent answers for random patterns: reachability by search, and the
// powers of A taken one multiplication at a time.
bool reaches_everything(int32_t n, const real_matrix& a) {
  // A pattern is irreducible when each index can be reached from each other one, so a depth-first
  // search runs from every start and one unreached index settles the answer.
  for (int32_t start = 1; start <= n; ++start) {
    std::vector<bool> seen(n + 1, false);
    std::vector<int32_t> stack = {start};
    // The start counts as reached without an edge; at order 1 this agrees with the convention that
    // a zero entry is irreducible.
    seen[start] = true;
    while (!stack.empty()) {
      const int32_t j = stack.back();
      stack.pop_back();
      for (int32_t i = 1; i <= n; ++i)
        if (a[i][j] > 0 && !seen[i]) {
          // Marking an index when it is pushed, not when it is popped, keeps it from entering the
          // stack twice.
          seen[i] = true;
          stack.push_back(i);
        }
    }
    for (int32_t i = 1; i <= n; ++i)
      if (!seen[i]) return false;
  }
  return true;
}

bool some_power_is_positive(int32_t n, const real_matrix& a) {
  // Only the signs are kept, as booleans, so no power can overflow or underflow.
  std::vector<std::vector<bool>> power(n + 1, std::vector<bool>(n + 1));
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) power[i][j] = a[i][j] > 0;
  // A primitive pattern has a positive power no later than (n-1)^2 + 1, which is 50 at order 8, so
  // the limit of 2 n^2 = 128 cannot miss one.
  for (int32_t k = 1; k <= 2 * n * n; ++k) {
    bool full = true;
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) full = full && power[i][j];
    if (full) return true;
    // The new power goes into a copy, because the inner loop still reads whole rows of the old
    // one.
    auto next = power;
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) {
        bool any = false;
        for (int32_t m = 1; m <= n && !any; ++m) any = power[i][m] && a[m][j] > 0;
        next[i][j] = any;
      }
    power = next;
  }
  return false;
}

TEST(matrix_routines, PatternTestsAgreeWithGraphSearchOnRandomPatterns) {
  uint32_t state = 12345;
  auto next_bit = [&state](uint32_t one_in) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the patterns are the same in each
    // run. The bits are taken from the upper half because the low bits of such a generator repeat
    // after short periods.
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % one_in == 0;
  };
  auto a = std::make_unique<real_matrix>();
  int primitive_count = 0, irreducible_count = 0;
  for (int trial = 0; trial < 400; ++trial) {
    // The order runs through 2 to 8, and about a third of the entries are positive.
    const int32_t n = 2 + trial % 7;
    *a = {};
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) (*a)[i][j] = next_bit(3) ? 1 : 0;
    const bool irreducible = reaches_everything(n, *a);
    const bool primitive = some_power_is_positive(n, *a);
    irreducible_count += irreducible;
    primitive_count += primitive;
    ASSERT_EQ(is_irreducible(n, *a), irreducible) << "trial " << trial;
    ASSERT_EQ(is_primitive(n, *a), primitive) << "trial " << trial;
  }
  EXPECT_GT(irreducible_count, 40);  // both answers occur often enough
  EXPECT_GT(primitive_count, 40);
  EXPECT_LT(primitive_count, 360);
}

TEST(matrix_routines, NonNegativeAndPositive) {
  auto a = make_matrix({{0, 1}, {2, 3}});
  EXPECT_TRUE(is_nonnegative(2, *a));
  EXPECT_FALSE(is_positive(2, *a));
  (*a)[1][1] = 1e-4000L;
  // The entry would be zero if it were rounded to double, so this also shows that the sign is
  // tested in extended precision.
  EXPECT_TRUE(is_positive(2, *a));
  (*a)[2][2] = -0.0L;
  EXPECT_TRUE(is_nonnegative(2, *a));
  (*a)[2][2] = std::numeric_limits<real>::quiet_NaN();
  // Every ordered comparison with NaN is false, so the routine has to ask for a >= 0; rejecting
  // only a < 0 would let NaN pass.
  EXPECT_FALSE(is_nonnegative(2, *a));
}

// ---- statistics ----

TEST(matrix_routines, StationaryDistributionOfATwoStateChain) {
  // Rows are the states left, and each sums to 1. In balance 0.5 p1 = 0.2 p2, so p1 : p2 = 2 : 5.
  auto m = make_matrix({{0.5L, 0.5L}, {0.2L, 0.8L}});
  const real_vector p = stationary_distribution(2, *m);
  EXPECT_NEAR(p[1], 2 / 7.0L, 1e-9L);
  EXPECT_NEAR(p[2], 5 / 7.0L, 1e-9L);
}

TEST(matrix_routines, LinearRegression) {
  const std::vector<real> x = {1, 2, 3, 4};
  const regression_line exact = linear_regression(x, std::vector<real>{3, 5, 7, 9});
  EXPECT_EQ(exact.slope, 2);
  EXPECT_EQ(exact.intercept, 1);
  // The means are 2.5 and 3.5, the sum of cross products is 4 and that of squares 5, hence slope
  // 0.8 and intercept 3.5 - 0.8*2.5 = 1.5.
  const regression_line fitted = linear_regression(x, std::vector<real>{2, 3, 5, 4});
  EXPECT_NEAR(fitted.slope, 0.8L, 1e-18L);
  EXPECT_NEAR(fitted.intercept, 1.5L, 1e-18L);
  // Equal abscissas leave the slope undefined; the result is then zero for both figures, not the
  // mean of y as intercept.
  const regression_line flat = linear_regression(std::vector<real>{2, 2, 2}, std::vector<real>{1, 5, 9});
  EXPECT_EQ(flat.slope, 0);
  EXPECT_EQ(flat.intercept, 0);
  const regression_line none = linear_regression({}, {});
  EXPECT_EQ(none.slope, 0);
}

TEST(matrix_routines, CrossCovarianceShiftsTheFirstSeriesForward) {
  const std::vector<real> x = {1, 2, 3, 4}, y = {4, 1, 3, 2};
  // The filler of -99 shows that each lag is written, including lag 4, where the series no longer
  // overlap and the result is 0.
  std::vector<real> c(5, -99);
  cross_covariance(x, y, c);
  // Lag j pairs x[i+j] with y[i] and divides by 4 whatever the overlap: at lag 3 only 1.5*1.5 is
  // left, and 2.25/4 = 0.5625.
  const real expected[] = {-0.5L, -0.1875L, -0.375L, 0.5625L, 0};
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(c[j], expected[j], 1e-18L) << "lag " << j;

  std::vector<real> auto_c(1);
  cross_covariance(x, x, auto_c);
  EXPECT_EQ(auto_c[0], 1.25L);  // the variance with divisor N
}

TEST(matrix_routines, NormalDistributionFunction) {
  EXPECT_EQ(normal_cdf(0), 0.5L);
  EXPECT_NEAR(normal_cdf(1.96L), 0.97500210485177952L, 1e-12L);
  for (real x = -12; x <= 12; x += 0.05L) {
    // The complementary error function keeps its accuracy in the lower tail, where 1 + erf would
    // lose its digits by cancellation.
    const real expected = std::erfc(-x / std::sqrt(2.0L)) / 2;
    EXPECT_NEAR(normal_cdf(x), expected, 1e-12L) << "x " << x;
  }
  // Both sides of the switch between the series and the continued fraction.
  const real edge = 2.2L * std::sqrt(2.0L);
  for (real x : {edge - 1e-12L, edge + 1e-12L, -edge - 1e-12L, -edge + 1e-12L})
    EXPECT_NEAR(normal_cdf(x), std::erfc(-x / std::sqrt(2.0L)) / 2, 1e-12L);
  const real inf = std::numeric_limits<real>::infinity();
  EXPECT_EQ(normal_cdf(inf), 1);
  EXPECT_EQ(normal_cdf(-inf), 0);
  EXPECT_TRUE(std::isnan(normal_cdf(std::numeric_limits<real>::quiet_NaN())));
}

}  // namespace
}  // namespace kav
