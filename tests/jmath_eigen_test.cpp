/*
 * Checks the eigenvalue and eigenvector routines against closed forms, against invariants such as
 * the trace, and by residuals where no closed form is at hand. Most eigenvalue tests build a
 * matrix with a helper and compare the result position by position, so the sort order is tested
 * along with the values. Matrices and vectors of the engine count from 1, the std::vector copies
 * used for comparison from 0. The engine carries state between calls: the error flag, the lines
 * written and the generator of start vectors, which several tests read or reset on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmath_eigen.h"
#include "matrix_literals.h"

namespace kav {
namespace {

using cplx = std::complex<long double>;
using testing::make_matrix;
constexpr real pi = std::numbers::pi_v<real>;

class eigen_test : public testing::engine_test {
 protected:
  // The eigenvalues of a, which must succeed.
  std::vector<cplx> spectrum(int32_t n, const real_matrix& a) {
    // A failed computation is reported here, yet the function still returns whatever list holds,
    // so callers check the size before they index.
    eigen_list list;
    EXPECT_TRUE(eigenvalues(e, n, a, list));
    EXPECT_FALSE(e.math.error);
    EXPECT_EQ(list.n, n);
    std::vector<cplx> values;
    for (int32_t i = 1; i <= list.n; ++i) values.emplace_back(list.values[i].re, list.values[i].im);
    return values;
  }

  // Compares by position, so a correct spectrum in another order fails. The size check leaves this
  // function before an index could run past the shorter list.
  void expect_spectrum(int32_t n, const real_matrix& a, const std::vector<cplx>& expected,
                       real tolerance, const char* name) {
    const std::vector<cplx> got = spectrum(n, a);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].real(), expected[i].real(), tolerance) << name << " eigenvalue " << i + 1;
      EXPECT_NEAR(got[i].imag(), expected[i].imag(), tolerance) << name << " eigenvalue " << i + 1;
    }
  }
};

// ---- known spectra ------------------------------------------------------------

// The companion matrix of the monic polynomial with the given roots: first
// row minus the coefficients, ones on the subdiagonal.
std::unique_ptr<real_matrix> companion(const std::vector<cplx>& roots) {
  std::vector<cplx> coefficients = {1};  // highest degree first
  for (const cplx& root : roots) {
    coefficients.push_back(0);
    // Multiplies the polynomial by (x - root) in place. Going down from the end keeps
    // coefficients[k - 1] at its old value until it has been used: for the roots 3 and -2, {1}
    // becomes {1, -3} and then {1, -1, -6}.
    for (size_t k = coefficients.size() - 1; k > 0; --k) coefficients[k] -= root * coefficients[k - 1];
  }
  auto a = std::make_unique<real_matrix>();
  const int32_t n = static_cast<int32_t>(roots.size());
  // Only the real parts are stored, so complex roots have to be given in conjugate pairs.
  for (int32_t j = 1; j <= n; ++j) (*a)[1][j] = -coefficients[j].real();
  for (int32_t i = 2; i <= n; ++i) (*a)[i][i - 1] = 1;
  return a;
}

TEST_F(eigen_test, CompanionMatricesGiveTheirRootsSorted) {
  struct companion_case {
    const char* name;
    std::vector<cplx> roots;
    std::vector<cplx> sorted;
    real tolerance;
  };
  // The order expected is by falling key: a real eigenvalue counts with its sign, a complex one
  // with its modulus. So -2 follows 0.5, and 1 +- i, of key 1.414, stand between 2 and -0.5. The
  // last two tolerances are wider because close roots react strongly to rounding; a double root
  // moves by about the square root of the error.
  const companion_case cases[] = {
      {"real roots", {3, -2, 1, 0.5L}, {3, 1, 0.5L, -2}, 1e-15L},
      {"complex pair", {-0.5L, {1, 1}, {1, -1}, 2}, {2, {1, -1}, {1, 1}, -0.5L}, 1e-15L},
      {"clustered roots",
       {0.2L, 0.3L, 0.4L, 0.5L, 0.6L, 0.7L, 0.8L, 0.9L},
       {0.9L, 0.8L, 0.7L, 0.6L, 0.5L, 0.4L, 0.3L, 0.2L},
       1e-11L},
      {"double root", {2, -1, 2}, {2, 2, -1}, 1e-8L},
  };
  for (const companion_case& c : cases)
    expect_spectrum(static_cast<int32_t>(c.roots.size()), *companion(c.roots), c.sorted, c.tolerance, c.name);
}

TEST_F(eigen_test, OneByOneMatrixIsItsOwnEigenvalue) {
  // A tolerance of 0 demands the exact entry: an order of 1 leaves nothing to round.
  expect_spectrum(1, *make_matrix({{-2.5L}}), {-2.5L}, 0, "1x1");
  expect_spectrum(1, *make_matrix({{0}}), {0}, 0, "zero 1x1");
}

TEST_F(eigen_test, SmallExamplesOfTheSortOrder) {
  expect_spectrum(2, *make_matrix({{0, 1}, {1, 0}}), {1, -1}, 1e-18L, "swap");
  // The members of a conjugate pair have equal keys, and in these 2x2 cases the one with the
  // negative imaginary part comes first. That is not a general rule, as the 4x4 case further down
  // shows.
  expect_spectrum(2, *make_matrix({{0, 1}, {-1, 0}}), {{0, -1}, {0, 1}}, 1e-18L, "quarter turn");
  const real theta = 0.3L;
  expect_spectrum(2, *make_matrix({{std::cos(theta), -std::sin(theta)}, {std::sin(theta), std::cos(theta)}}),
                  {{std::cos(theta), -std::sin(theta)}, {std::cos(theta), std::sin(theta)}}, 1e-18L,
                  "rotation");
  expect_spectrum(3, *make_matrix({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), {0, 0, 0}, 0, "zero");
}

// P D P^-1 with P = I + (ones on the superdiagonal), so that D's blocks are
// mixed into every entry.
std::unique_ptr<real_matrix> disguised(int32_t n, const real_matrix& d) {
  auto p = std::make_unique<real_matrix>();
  auto p_inverse = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i) {
    (*p)[i][i] = 1;
    if (i < n) (*p)[i][i + 1] = 1;
    // The inverse of I + N, with N the superdiagonal of ones, is I - N + N^2 - ..., so the entry
    // at distance j - i from the diagonal is +1 or -1 by parity. For n = 3 the first row is 1, -1,
    // 1.
    for (int32_t j = i; j <= n; ++j) (*p_inverse)[i][j] = (j - i) % 2 == 0 ? 1 : -1;
  }
  auto a = std::make_unique<real_matrix>();
  matrix_product(n, *p, d, *a);
  // The product is written back into its own left operand, so matrix_product has to allow its
  // result to be one of its arguments.
  matrix_product(n, *a, *p_inverse, *a);
  return a;
}

TEST_F(eigen_test, ComplexPairSortsBetweenLargerAndSmallerReals) {
  // The middle block has the eigenvalues 0.5 +- 0.5i with modulus 0.707, which puts them between 1
  // and -0.9, although -0.9 is larger in absolute value.
  auto d = make_matrix({{-0.9L, 0, 0, 0}, {0, 0.5L, -0.5L, 0}, {0, 0.5L, 0.5L, 0}, {0, 0, 0, 1}});
  // The iteration yields -0.9, 0.5 - 0.5i, 0.5 + 0.5i, 1; the Shell sort's
  // long-gap moves then carry the pair's members past each other.
  expect_spectrum(4, *disguised(4, *d), {1, {0.5L, 0.5L}, {0.5L, -0.5L}, -0.9L}, 1e-15L, "mixed");
}

TEST_F(eigen_test, RealEigenvalueGoesBeforeAComplexOneOfNearlyEqualKey) {
  // The complex pair's modulus is 0.80005, 5e-5 above the real 0.8; the
  // real one comes first wherever the iteration finds it.
  const real a = 0.6L, b = std::sqrt(0.80005L * 0.80005L - 0.36L);
  // Ordering by key alone would put the pair first, with 0.80005 against 0.8. The real value leads
  // because keys this close count as equal, and then real goes before complex.
  const std::vector<cplx> expected = {0.8L, {a, -b}, {a, b}};
  // The same spectrum with the real block first and then last, so the result can't depend on the
  // order in which the eigenvalues are found.
  expect_spectrum(3, *make_matrix({{0.8L, 0, 0}, {0, a, -b}, {0, b, a}}), expected, 1e-15L, "real on top");
  expect_spectrum(3, *make_matrix({{a, -b, 0}, {b, a, 0}, {0, 0, 0.8L}}), expected, 1e-15L, "real below");
  // With the real key above the complex one it is first anyway.
  const real c = std::sqrt(0.79995L * 0.79995L - 0.36L);
  expect_spectrum(3, *make_matrix({{0.6L, -c, 0}, {c, 0.6L, 0}, {0, 0, 0.8L}}), {0.8L, {a, -c}, {a, c}},
                  1e-15L, "real key larger");
}

TEST_F(eigen_test, ImprimitiveMatrixKeepsItsRealRootFirst) {
  // The cyclic shift of order 6: the sixth roots of unity, all of modulus 1.
  auto a = std::make_unique<real_matrix>();
  // Row i has its one in column i + 1, and i % 6 + 1 takes row 6 back to column 1.
  for (int32_t i = 1; i <= 6; ++i) (*a)[i][i % 6 + 1] = 1;
  const std::vector<cplx> got = spectrum(6, *a);
  // All keys have size 1, but that of -1 is negative, so it comes last. The root 1 leads the four
  // complex ones only through the rule for nearly equal keys; rounding could otherwise put any of
  // them first.
  EXPECT_NEAR(got[0].real(), 1, 1e-15L);
  EXPECT_EQ(got[0].imag(), 0);
  EXPECT_NEAR(got[5].real(), -1, 1e-15L);
  EXPECT_EQ(got[5].imag(), 0);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NE(got[i].imag(), 0) << i;
    EXPECT_NEAR(std::abs(got[i]), 1, 1e-15L) << i;
  }
}

TEST_F(eigen_test, CirculantEigenvaluesAreTheTransformOfItsFirstRow) {
  const std::vector<real> row = {1, 2, 3, 4, 5, 0.5L, 0.25L};
  const int32_t n = static_cast<int32_t>(row.size());
  auto a = std::make_unique<real_matrix>();
  // Each row is the one above moved right by one place; adding n keeps the index from going
  // negative below the diagonal.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*a)[i][j] = row[(j - i + n) % n];
  std::vector<cplx> expected;
  for (int32_t k = 0; k < n; ++k) {
    cplx sum = 0;
    // Eigenvalue k is the sum of row[j] times the j*k-th power of the n-th root of unity. For k =
    // 0 that is the plain sum of the row, 15.75.
    for (int32_t j = 0; j < n; ++j) sum += row[j] * std::polar(1.0L, 2 * pi * j * k / n);
    expected.push_back(sum);
  }
  const std::vector<cplx> got = spectrum(n, *a);
  EXPECT_NEAR(got[0].real(), 15.75L, 1e-15L);
  // The values are looked up anywhere in the result, because the transform lists them by k and not
  // in sorted order.
  for (const cplx& value : expected) {
    const bool found = std::any_of(got.begin(), got.end(),
                                   [&](const cplx& g) { return std::abs(g - value) < 1e-14L; });
    EXPECT_TRUE(found) << value;
  }
  // Only the moduli are compared, from the second eigenvalue on. Conjugates have equal moduli, so
  // the small allowance keeps rounding between them from failing the check.
  for (size_t i = 1; i + 1 < got.size(); ++i) EXPECT_GE(std::abs(got[i]) + 1e-15L, std::abs(got[i + 1]));
}

TEST_F(eigen_test, LeslieMatrixHasItsKnownDominantEigenvalue) {
  // lambda^3 = 2 lambda + 0.375: roots 1.5 and (-3 +- sqrt 5) / 4.
  auto leslie = make_matrix({{0, 4, 3}, {0.5L, 0, 0}, {0, 0.25L, 0}});
  // The two smaller roots are about -0.191 and -1.309. Both are real and sort by signed value, so
  // the one of smaller size comes first.
  expect_spectrum(3, *leslie, {1.5L, (-3 + std::sqrt(5.0L)) / 4, (-3 - std::sqrt(5.0L)) / 4}, 1e-17L,
                  "leslie");
}

// A reproducible non-negative test matrix with entries in [0, 1).
std::unique_ptr<real_matrix> random_matrix(int32_t n, uint32_t seed) {
  auto a = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      // The generator relies on 32-bit unsigned wrap-around. The low 8 bits are dropped and the
      // remaining 24 divided by 2^24, so the entries are exact and 1 is not reached.
      seed = seed * 1664525u + 1013904223u;
      (*a)[i][j] = (seed >> 8) / 16777216.0L;
    }
  return a;
}

// The sum of the eigenvalues is the trace and the sum of their squares the trace of A^2, which
// tests a spectrum nobody knows in advance. The imaginary parts must cancel because the matrix is
// real. The tolerances grow with the order, as the rounding errors add up.
TEST_F(eigen_test, SpectraOfRandomMatricesKeepTraceAndTraceOfSquare) {
  for (int32_t n : {5, 20, 60, 100}) {
    auto a = random_matrix(n, 7u + n);
    auto a2 = std::make_unique<real_matrix>();
    matrix_product(n, *a, *a, *a2);
    real trace = 0, trace2 = 0;
    for (int32_t i = 1; i <= n; ++i) trace += (*a)[i][i], trace2 += (*a2)[i][i];
    cplx sum = 0, sum2 = 0;
    for (const cplx& v : spectrum(n, *a)) sum += v, sum2 += v * v;
    EXPECT_NEAR(sum.real(), trace, 1e-14L * n) << n;
    EXPECT_NEAR(sum.imag(), 0, 1e-14L * n) << n;
    EXPECT_NEAR(sum2.real(), trace2, 1e-13L * n * n) << n;
  }
}

// ---- failures -----------------------------------------------------------------

TEST_F(eigen_test, UndefinedEntryMakesTheQrIterationGiveUp) {
  // Comparisons with NaN are false, so a convergence test that involves one cannot succeed; the
  // limit on iterations has to end the search and report it.
  auto a = make_matrix({{1, 2, 3}, {4, std::numeric_limits<real>::quiet_NaN(), 6}, {7, 8, 9}});
  eigen_list list;
  EXPECT_FALSE(eigenvalues(e, 3, *a, list));
  EXPECT_TRUE(e.math.error);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Math - mathqr: too many iterations"});
}

TEST_F(eigen_test, InfiniteEntryEndsInsteadOfBalancingForEver) {
  auto a = make_matrix({{1, std::numeric_limits<real>::infinity()}, {1, 1}});
  eigen_list list;
  // The result is ignored on purpose, as the test is that the call comes back at all; a failure
  // would show as a hang.
  eigenvalues(e, 2, *a, list);  // whatever it finds, it returns
  SUCCEED();
}

TEST_F(eigen_test, OrderBeyondTheCapacityIsRefused) {
  auto a = std::make_unique<real_matrix>();
  eigen_list list;
  EXPECT_FALSE(eigenvalues(e, maxmat + 1, *a, list));
  EXPECT_TRUE(e.math.error);
  // The flag is cleared by hand so that the second check proves that the eigenvector routine set
  // it. The single line expected at the end is from that routine: the eigenvalue routine refuses
  // without writing one.
  e.math.error = false;
  complex_vector x;
  EXPECT_FALSE(right_eigenvector(e, maxmat + 1, *a, {0.5L, 0.5L}, x));
  EXPECT_TRUE(e.math.error);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Math - size too big in eigenvector computation"});
}

TEST_F(eigen_test, ZeroRowOfTheShiftedMatrixIsNoFailure) {
  // The first shift is lambda * 1.01 = 1.01: row 1 of A - mu I is zero. The
  // singular system gives the vector of the eigenvalue the shift sits on,
  // 1.01: (0.99, -1) / |(0.99, -1)|.
  auto a = make_matrix({{1.01L, 0}, {1, 2}});
  complex_vector x;
  ASSERT_TRUE(right_eigenvector(e, 2, *a, {1, 0}, x));
  EXPECT_FALSE(e.math.error);
  EXPECT_TRUE(out.lines.empty());
  const long double norm = std::sqrt(0.99L * 0.99L + 1);
  // An eigenvector is fixed only up to its sign, so the sizes are compared without it, and the
  // last check asks only that the two components have opposite signs.
  EXPECT_NEAR(std::fabs(x[1].re), 0.99L / norm, 1e-12L);
  EXPECT_NEAR(std::fabs(x[2].re), 1 / norm, 1e-12L);
  EXPECT_LT(x[1].re * x[2].re, 0);
}

TEST_F(eigen_test, RealShiftCannotFindTheVectorOfAQuarterTurn) {
  auto a = make_matrix({{0, -1}, {1, 0}});
  complex_vector x;
  // The eigenvalues are i and -i. From a real start value a real matrix gives nothing complex to
  // move towards, so both routines run out of iterations and each writes its own line.
  EXPECT_FALSE(right_eigenvector(e, 2, *a, {0, 0}, x));
  EXPECT_FALSE(left_eigenvector(e, 2, *a, {0, 0}, x));
  EXPECT_TRUE(e.math.error);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Error: Math - too many iterations to find right eigenvector",
                                                 "Error: Math - too many iterations to find left eigenvector"}));
}

// ---- eigenvectors -------------------------------------------------------------

TEST_F(eigen_test, ScalarMatrixGivesOnesWithoutIterating) {
  auto identity = make_matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  auto twice = make_matrix({{2, 0}, {0, 2}});
  complex_vector x;
  // For a multiple of the identity any vector will do, and the routine returns ones, not scaled to
  // unit length as other vectors are.
  ASSERT_TRUE(right_eigenvector(e, 3, *identity, {1, 0}, x));
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(x[i].re, 1);
    EXPECT_EQ(x[i].im, 0);
  }
  ASSERT_TRUE(left_eigenvector(e, 2, *twice, {2, 0}, x));
  for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(x[i].re, 1);
  // The first number of the generator's sequence is still to come, which shows that neither call
  // drew a start vector.
  EXPECT_EQ(start_vector_draw(e), 3318900635.0L / 4294967296.0L);  // no draw was taken
}

TEST_F(eigen_test, StartVectorGeneratorSequence) {
  const real expected[] = {3318900635.0L, 1868558856.0L, 1978391081.0L, 56649422.0L};
  // Each draw is a 32-bit number divided by 2^32. The exact values are fixed because start
  // vectors, and so the course of the iteration, depend on them.
  for (real r : expected) EXPECT_EQ(start_vector_draw(e), r / 4294967296.0L);
  reset_start_generator(e);
  EXPECT_EQ(start_vector_draw(e), expected[0] / 4294967296.0L);
}

TEST_F(eigen_test, LeslieStableDistributionAndReproductiveValues) {
  auto leslie = make_matrix({{0, 4, 3}, {0.5L, 0, 0}, {0, 0.25L, 0}});
  complex_vector w, v;
  ASSERT_TRUE(right_eigenvector(e, 3, *leslie, {1.5L, 0}, w));
  ASSERT_TRUE(left_eigenvector(e, 3, *leslie, {1.5L, 0}, v));
  real_vector wr{}, vr{};
  for (int32_t i = 1; i <= 3; ++i) {
    wr[i] = w[i].re;
    vr[i] = v[i].re;
    EXPECT_EQ(w[i].im, 0);
  }
  // The length is checked before the scaling below changes it. Dividing by the sum then removes
  // both the length and the arbitrary sign, so the values can be compared directly.
  EXPECT_NEAR(euclidean_norm(3, wr), 1, 1e-18L);
  scale_to_sum_one(3, wr);
  scale_to_sum_one(3, vr);
  // From A w = 1.5 w: w2 = w1 / 3 and w3 = w2 / 6, so w is in the ratio 18 : 6 : 1, with sum 25.
  // The left vector is in the ratio 1 : 3 : 2, with sum 6.
  const real stable[] = {0.72L, 0.24L, 0.04L};
  const real reproductive[] = {1 / 6.0L, 0.5L, 1 / 3.0L};
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(wr[i], stable[i - 1], 1e-15L) << i;
    EXPECT_NEAR(vr[i], reproductive[i - 1], 1e-15L) << i;
  }
}

// |M x - lambda x| / (|M| |x|) for M = a (right) or a^T with conj(lambda) (left).
real relative_residual(int32_t n, const real_matrix& a, bool left, cplx lambda, const complex_vector& x) {
  // A left vector satisfies x^H A = lambda x^H. Taking the conjugate transpose for a real A gives
  // A^T x = conj(lambda) x, the form tested here.
  if (left) lambda = std::conj(lambda);
  real residual = 0, norm_a = 0, norm_x = 0;
  for (int32_t i = 1; i <= n; ++i) {
    cplx sum = 0;
    for (int32_t j = 1; j <= n; ++j) {
      const real entry = left ? a[j][i] : a[i][j];
      sum += entry * cplx(x[j].re, x[j].im);
      norm_a += entry * entry;
    }
    // std::norm is the squared modulus, so all three sums hold squares and one square root at the
    // end is enough.
    residual += std::norm(sum - lambda * cplx(x[i].re, x[i].im));
    norm_x += std::norm(cplx(x[i].re, x[i].im));
  }
  return std::sqrt(residual / (norm_a * norm_x));
}

TEST_F(eigen_test, EigenvectorsOfEveryEigenvalueHaveSmallResiduals) {
  struct vector_case {
    int32_t n;
    std::unique_ptr<real_matrix> a;
    int32_t how_many;  // eigenvalues checked, from the dominant one
  };
  const vector_case cases[] = {
      {3, make_matrix({{0, 4, 3}, {0.5L, 0, 0}, {0, 0.25L, 0}}), 3},
      {2, make_matrix({{0, -1}, {1, 0}}), 2},
      {6, random_matrix(6, 11), 6},
      {20, random_matrix(20, 12), 20},
      {100, random_matrix(100, 13), 3},
  };
  for (const vector_case& c : cases) {
    eigen_list list;
    ASSERT_TRUE(eigenvalues(e, c.n, *c.a, list));
    int32_t complex_count = 0;
    for (int32_t k = 1; k <= c.how_many; ++k) {
      const complex_real lambda = list.values[k];
      // Adds 1 for a complex eigenvalue. The count is used below to make sure that the random
      // matrices really reach the complex branch.
      complex_count += lambda.im != 0;
      for (bool left : {false, true}) {
        complex_vector x;
        ASSERT_TRUE(left ? left_eigenvector(e, c.n, *c.a, lambda, x) : right_eigenvector(e, c.n, *c.a, lambda, x))
            << "order " << c.n << " eigenvalue " << k;
        real norm = 0;
        for (int32_t i = 1; i <= c.n; ++i) norm += x[i].re * x[i].re + x[i].im * x[i].im;
        EXPECT_NEAR(norm, 1, 1e-15L);
        // The residual is taken with the eigenvalue that was asked for, so a good vector of some
        // other eigenvalue fails here.
        EXPECT_LT(relative_residual(c.n, *c.a, left, {lambda.re, lambda.im}, x), 1e-7L)
            << "order " << c.n << " eigenvalue " << k << (left ? " left" : " right");
      }
    }
    if (c.n > 3) {
      EXPECT_GT(complex_count, 0) << "order " << c.n << ": complex eigenvalues are checked too";
    }
  }
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(eigen_test, ShiftDrawnToAnotherEigenvalueIsNotTakenForAVector) {
  // From the first start vector the shift of this case moves to another
  // eigenvalue and the iteration settles on that one's vector; the attempt
  // is then repeated from a fresh start.
  auto a = random_matrix(4, 25);
  eigen_list list;
  ASSERT_TRUE(eigenvalues(e, 4, *a, list));
  const complex_real lambda = list.values[2];
  ASSERT_EQ(lambda.im, 0);
  complex_vector x;
  ASSERT_TRUE(right_eigenvector(e, 4, *a, lambda, x));
  EXPECT_LT(relative_residual(4, *a, false, {lambda.re, 0}, x), 1e-7L);
  const uint32_t after = e.math.start_vector;
  reset_start_generator(e);
  // One start vector of order 4 takes four draws. If the routine had needed only one, its
  // generator would stand exactly where these four draws leave it.
  for (int i = 0; i < 4; ++i) start_vector_draw(e);
  EXPECT_NE(after, e.math.start_vector) << "a second start vector was drawn";
}

TEST_F(eigen_test, DefectiveEigenvalueKeepsItsApproximateVector) {
  // A Jordan block of order 4: inverse iteration settles through the shift
  // test while the shift is still about 1 % away; the vector is e1 to
  // within about 1e-2, and the shift never left the eigenvalue.
  auto a = make_matrix({{2, 1, 0, 0}, {0, 2, 1, 0}, {0, 0, 2, 1}, {0, 0, 0, 2}});
  complex_vector x;
  ASSERT_TRUE(right_eigenvector(e, 4, *a, {2, 0}, x));
  EXPECT_GT(std::fabs(x[1].re), 0.999L);
  // The bound is far wider than the 1e-7 used elsewhere: for this matrix an approximate vector has
  // to be accepted and not rejected as a failure.
  EXPECT_LT(relative_residual(4, *a, false, 2, x), 0.01L);
}

// ---- modulus and argument -----------------------------------------------------

TEST(complex_parts, ModulusAndArgument) {
  EXPECT_EQ(modulus({3, -4}), 5);
  struct argument_case {
    complex_real z;
    real angle;
  };
  // Angles run from 0 up to, but not including, 2 pi, so points below the real axis lie above pi:
  // -3i gives 3 pi / 2 and not -pi / 2. Zero has the angle 0 by convention.
  const argument_case cases[] = {
      {{0, 0}, 0},          {{2, 0}, 0},          {{-2, 0}, pi},         {{0, 1}, pi / 2},
      {{0, -3}, 3 * pi / 2}, {{1, 1}, pi / 4},    {{-1, 1}, 3 * pi / 4}, {{-1, -1}, 5 * pi / 4},
      {{1, -1}, 7 * pi / 4},
  };
  for (const argument_case& c : cases) EXPECT_NEAR(argument(c.z), c.angle, 1e-18L) << c.z.re << " " << c.z.im;
  // 2 pi - 1e-30 rounds to 2 pi itself. The result must stay below that end of the range and must
  // not fall back to 0 either.
  const real tiny_below = argument({1, -1e-30L});
  EXPECT_LT(tiny_below, 2 * pi);
  EXPECT_GT(tiny_below, 6.28L);
}

}  // namespace
}  // namespace kav
