// Classification of projection matrices and the demographic quantities of
// age-structured matrices. Reference figures come from
// tests/tools/matrix_reference.py (mpmath, textbook formulas).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "matrix_literals.h"

namespace kav {
namespace {

using testing::make_matrix;

// ---- classification ----------------------------------------------------------

struct class_case {
  // Printed through SCOPED_TRACE, so a failure names its matrix. The order n is stored separately
  // because the classification functions take it as an argument beside the matrix.
  const char* what;
  std::unique_ptr<real_matrix> a;
  int32_t n;
  bool leslie, extended, size_classified;
};

// From two classes on, the last diagonal entry separates the first two kinds: 0 is Leslie, a value
// between 0 and 1 is extended Leslie, and 1 is neither. A 1 x 1 matrix can be of several kinds at
// once.
TEST(MatrixClassification, LeslieExtendedLeslieAndSizeClassified) {
  // A plain array is used because the cases own their matrices through unique_ptr: a vector built
  // from a braced list would have to copy them, which does not compile.
  const class_case cases[] = {
      {"1x1 a > 0", make_matrix({{0.5}}), 1, true, true, true},
      {"1x1 a >= 1", make_matrix({{2}}), 1, true, false, true},
      {"1x1 zero", make_matrix({{0}}), 1, true, false, true},
      {"2x2 with stasis", make_matrix({{1, 2}, {0.5, 0.8}}), 2, false, true, true},
      {"Leslie with zero survival", make_matrix({{0, 4, 3}, {0.5, 0, 0}, {0, 0, 0}}), 3, true, false,
       false},
      {"Leslie", make_matrix({{0, 4, 3}, {0.5, 0, 0}, {0, 0.25, 0}}), 3, true, false, false},
      {"survival above 1", make_matrix({{0, 4}, {1.5, 0}}), 2, false, false, false},
      {"negative fertility", make_matrix({{-1, 4}, {0.5, 0}}), 2, false, false, false},
      {"plus class of 1", make_matrix({{0, 4}, {0.5, 1}}), 2, false, false, false},
      {"extended Leslie", make_matrix({{0, 1.5, 2}, {0.6, 0, 0}, {0, 0.4, 0.5}}), 3, false, true, false},
      {"size classified", make_matrix({{0.2, 1.5, 2}, {0.6, 0.3, 0}, {0, 0.4, 0.5}}), 3, false, false,
       true},
      {"regression entry", make_matrix({{0, 1, 3}, {0.5, 0.3, 0.1}, {0, 0.4, 0.8}}), 3, false, false,
       false},
      {"entry below the subdiagonal", make_matrix({{0, 1, 3}, {0.5, 0, 0}, {0.1, 0.4, 0}}), 3, false,
       false, false},
  };
  for (const class_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_leslie(c.n, *c.a), c.leslie);
    EXPECT_EQ(is_extended_leslie(c.n, *c.a), c.extended);
    EXPECT_EQ(is_size_classified(c.n, *c.a), c.size_classified);
  }
}

// The diagonal blocks {{0, 2}, {0.5, 0}} and {{0, 3}, {0.4, 0}} are both Leslie; the other nonzero
// entries are migration and stay below 1.
TEST(MatrixClassification, TwoLeslieSitesWithMigrationAreMultisite) {
  const auto a = make_matrix({{0, 2, 0.1, 0}, {0.5, 0, 0, 0.2}, {0.3, 0, 0, 3}, {0, 0.1, 0.4, 0}});
  EXPECT_TRUE(is_multisite(4, *a, 2));
  const site_search s = find_sites(4, *a);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.sites, 2);
}

// Both blocks would pass on their own. The 0.5 in the last cell gives site 2 a plus class that
// site 1 lacks, and the sites must share one kind.
TEST(MatrixClassification, SitesOfDifferentKindsAreNotMultisite) {
  // Site 1 is Leslie only, site 2 extended Leslie only.
  const auto a = make_matrix({{0, 2, 0.1, 0}, {0.5, 0, 0, 0.2}, {0.3, 0, 0, 3}, {0, 0.1, 0.4, 0.5}});
  EXPECT_FALSE(is_multisite(4, *a, 2));
  EXPECT_FALSE(find_sites(4, *a).found);
}

// Both blocks are Leslie, so the refusal comes from the migration entry (1, 3) = 1.5 alone.
TEST(MatrixClassification, MigrationAboveOneIsNotMultisite) {
  const auto a = make_matrix({{0, 2, 1.5, 0}, {0.5, 0, 0, 0}, {0, 0, 0, 3}, {0, 0, 0.4, 0}});
  EXPECT_FALSE(is_multisite(4, *a, 2));
}

TEST(MatrixClassification, SixClassesTryTwoThenThreeSites) {
  // Three Leslie sites of two classes. Cut into two sites of three classes,
  // the migration entry (2, 3) falls inside the first block, which is then
  // neither Leslie nor extended Leslie.
  const auto m = make_matrix({});
  // The cells not set below have to read as 0; the matrix made from an empty list provides that.
  real_matrix& a = *m;
  for (int32_t s = 0; s < 3; ++s) {
    // For s = 0, 1, 2 the fertilities land on (1, 2), (3, 4) and (5, 6), and the survivals on the
    // mirrored cells.
    a[2 * s + 1][2 * s + 2] = 2;
    a[2 * s + 2][2 * s + 1] = 0.5;
  }
  a[2][3] = 0.1;  // migration from site 2 to site 1
  EXPECT_FALSE(is_multisite(6, a, 2));
  EXPECT_TRUE(is_multisite(6, a, 3));
  // The search goes on after the failed cut into two sites and returns the number that fits.
  const site_search s = find_sites(6, a);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.sites, 3);
}

// A site needs at least two classes, so four is the smallest order that can hold two sites.
TEST(MatrixClassification, SmallMatricesHaveNoSites) {
  EXPECT_FALSE(find_sites(1, *make_matrix({{0.5}})).found);
  EXPECT_FALSE(find_sites(3, *make_matrix({{0, 1, 1}, {0.5, 0, 0}, {0, 0.5, 0}})).found);
}

// ---- demography of age-structured matrices ------------------------------------

constexpr real tolerance = 1e-12L;

// With a single age the whole offspring falls at age 1: the times are 1, and the entropy and
// variance of a one-point distribution are 0. Growth then rests on fertility alone, so phi = ln a.
TEST(LeslieDemography, OneClass) {
  const real a = 1.7L;
  const demography d = demography_leslie(1, *make_matrix({{a}}), a, std::log(a));
  EXPECT_NEAR(*d.r0, a, tolerance);
  EXPECT_NEAR(*d.tc, 1, tolerance);
  EXPECT_NEAR(*d.tbar, 1, tolerance);
  EXPECT_NEAR(*d.s, 0, tolerance);
  EXPECT_NEAR(*d.h, 0, tolerance);
  EXPECT_NEAR(*d.phi, std::log(a), tolerance);
  EXPECT_NEAR(*d.sigma2, 0, tolerance);
  EXPECT_NEAR(*d.gamma, 0, tolerance);
  EXPECT_NEAR(*d.t0, 1, tolerance);
}

TEST(LeslieDemography, ThreeAgesAgainstReference) {
  // The caller supplies lambda, and it must belong to the matrix: 1.5^3 = 3.375 = 4 * 0.5 * 1.5 +
  // 3 * 0.125.
  const real lambda = 1.5L;
  const demography d =
      demography_leslie(3, *make_matrix({{0, 4, 3}, {0.5, 0, 0}, {0, 0.25, 0}}), lambda, std::log(lambda));
  EXPECT_NEAR(*d.r0, 2.375L, tolerance);
  EXPECT_NEAR(*d.t0, 2.13334617501995L, 1e-12L);
  // The mean age weighted by net maternity: (2 * 2 + 3 * 0.375) / 2.375 = 2.15789.
  EXPECT_NEAR(*d.tc, 2.15789473684211L, 1e-12L);
  // The same mean with the terms discounted by lambda: 2 * 2 / 2.25 + 3 * 0.375 / 3.375 = 2.11111.
  EXPECT_NEAR(*d.tbar, 2.11111111111111L, 1e-12L);
  EXPECT_NEAR(*d.s, 0.348832095843032L, 1e-12L);
  EXPECT_NEAR(*d.e, 0.507149799051982L, 1e-12L);
  // Entropy per generation: 0.348832 / 2.111111 = 0.165236.
  EXPECT_NEAR(*d.h, 0.165236255925647L, 1e-12L);
  EXPECT_NEAR(*d.phi, 0.240228852182518L, 1e-12L);
  EXPECT_NEAR(*d.sigma2, 0.17142371349751L, 1e-12L);
  EXPECT_NEAR(*d.gamma, 0.383084668329274L, 1e-12L);
  // H + Phi = r for every Leslie matrix.
  EXPECT_NEAR(*d.h + *d.phi, std::log(lambda), 1e-15L);
  // Net maternity 0, 2, 0.375: largest at age 2.
  EXPECT_EQ(d.max_age, 2);
  EXPECT_NEAR(d.max_progeny, 2, tolerance);
  // The peak discounted by lambda at its age: 2 / 2.25 = 0.889.
  EXPECT_NEAR(d.max_value, 2 / (lambda * lambda), tolerance);
}

// ln R0 / ln lambda would be 0 / 0 here. The result is defined as 0 and not left empty, which
// separates it from the case without fertility.
TEST(LeslieDemography, StationaryPopulationHasZeroGenerationTime) {
  // lambda = 1: 0.5 * 2 = 1.
  const demography d = demography_leslie(2, *make_matrix({{0, 2}, {0.5, 0}}), 1, 0);
  ASSERT_TRUE(d.t0.has_value());
  EXPECT_EQ(*d.t0, 0);
  EXPECT_NEAR(*d.r0, 1, tolerance);
}

TEST(ExtendedLeslieDemography, PlusClassAgainstUnrolledAges) {
  // The reference unrolls the plus class into 2000 ages and sums directly.
  const real lambda = 1.24329224487785656480L;  // dominant eigenvalue of the matrix
  const demography d = demography_extended_leslie(3, *make_matrix({{0, 1.5, 2}, {0.6, 0, 0}, {0, 0.4, 0.5}}), lambda, std::log(lambda));
  // 0.6 * 1.5 + 0.6 * 0.4 * 2 / (1 - 0.5) = 0.9 + 0.96 = 1.86.
  EXPECT_NEAR(*d.r0, 1.86L, 1e-12L);
  EXPECT_NEAR(*d.t0, 2.8497806332449L, 1e-9L);
  EXPECT_NEAR(*d.tc, 3.03225806451613L, 1e-12L);
  EXPECT_NEAR(*d.tbar, 2.69879342401649L, 1e-9L);
  EXPECT_NEAR(*d.s, 1.15046215303013L, 1e-9L);
  EXPECT_NEAR(*d.e, -0.562765077460927L, 1e-9L);
  EXPECT_NEAR(*d.h, 0.426287593111869L, 1e-9L);
  EXPECT_NEAR(*d.phi, -0.208524695685448L, 1e-9L);
  // The tail of the variance sums stops once its terms fall below 1e-5:
  // the unrolled sums give Sigma2 = 0.0910757254 and Gamma = 0.2188678116.
  EXPECT_NEAR(*d.sigma2, 0.0910755305238445805L, 1e-12L);
  EXPECT_NEAR(*d.gamma, 0.218875278663121884L, 1e-12L);
  EXPECT_NEAR(*d.h + *d.phi, std::log(lambda), 1e-9L);
}

// With R0 = 0, its logarithm and the division by it have no value, so t0 and tc are empty. tbar
// and s are sums without terms and stay at 0; h, their quotient, is then undefined. Tests must
// check has_value before reading such figures.
TEST(ExtendedLeslieDemography, NoFertilityLeavesUndefinedQuantitiesEmpty) {
  // lambda is the plus-class survival itself: h = 1, R0 = 0, T = 0.
  const demography d = demography_extended_leslie(2, *make_matrix({{0, 0}, {0.5, 0.4}}), 0.4L, std::log(0.4L));
  EXPECT_EQ(*d.r0, 0);
  EXPECT_FALSE(d.t0.has_value());
  EXPECT_FALSE(d.tc.has_value());
  ASSERT_TRUE(d.tbar.has_value());
  EXPECT_EQ(*d.tbar, 0);
  EXPECT_EQ(*d.s, 0);
  EXPECT_FALSE(d.h.has_value());
  EXPECT_FALSE(d.phi.has_value());
  EXPECT_FALSE(d.sigma2.has_value());
  EXPECT_FALSE(d.gamma.has_value());
}

}  // namespace
}  // namespace kav
