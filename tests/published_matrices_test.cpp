// Eigen-analysis of published matrices that once defeated it: zero rows and
// columns that left the QR iteration with chains of zero eigenvalues, and
// stages that only stay, whose stasis entries are the eigenvalues (nearly
// equal or repeated). Reference values are numpy's (LAPACK geev) on the
// same matrices, and closed forms where there is one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmath_eigen.h"
#include "jmatrix_eigen.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_prop.h"
#include "jmatrix_sens.h"
#include "matrix_literals.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;
using testing::make_matrix;

// Plant sample, MatrixID 45: a seed bank feeding a reducible size model,
// with zero rows 1, 6 and 8.
std::unique_ptr<real_matrix> seed_bank_matrix() {
  return make_matrix({{0, 0, 0, 0, 0, 0, 0, 0},
                      {0.49L, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0.49L, 0, 0, 0, 0, 0, 0},
                      {0.11L, 0.11L, 0.11L, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0.003L, 0.1L, 0.17L, 0.3L, 0.25L},
                      {0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0.1L, 0, 0, 0.13L},
                      {0, 0, 0, 0, 0, 0, 0, 0}});
}

// Animal sample, MatrixID 32 and 105: stasis only, the diagonal below
// (zero beyond).
const std::vector<long double> stasis_32 = {0.71L,  0.696L, 0.921L, 0.941L, 0.958L, 0.968L, 0.969L,
                                            0.97L,  0.959L, 0.945L, 0.93L,  0.913L, 0.894L, 0.873L,
                                            0.851L, 0.827L, 0.802L, 0.776L, 0.749L, 0.722L, 0.676L,
                                            0.609L, 0.518L, 0.403L, 0.273L, 0.148L, 0.054L, 0.008L};
const std::vector<long double> stasis_105 = {0.712L, 0.486L, 0.821L, 0.821L, 0.93L,  0.93L,
                                             0.921L, 0.912L, 0.892L, 0.86L,  0.809L, 0.739L,
                                             0.652L, 0.55L,  0.434L, 0.306L, 0.168L, 0.023L,
                                             0.001L, 0.001L, 0.001L, 0.001L, 0.001L};
constexpr int32_t stasis_order = 30;

std::unique_ptr<real_matrix> stasis_matrix(const std::vector<long double>& diagonal) {
  auto a = std::make_unique<real_matrix>();
  for (size_t i = 0; i < diagonal.size(); ++i) (*a)[i + 1][i + 1] = diagonal[i];
  return a;
}

// A model file with the stasis matrix as matrix a.
std::string stasis_model(const std::vector<long double>& diagonal) {
  std::ostringstream text;
  text << "defmod pop(" << stasis_order << ")\nmat: a\nvec: w\n\ndefmat a(" << stasis_order << ")\n";
  for (int32_t i = 1; i <= stasis_order; ++i) {
    for (int32_t j = 1; j <= stasis_order; ++j) {
      if (j > 1) text << ", ";
      text << (i == j && i <= static_cast<int32_t>(diagonal.size()) ? std::to_string(static_cast<double>(diagonal[i - 1])) : "0");
    }
    text << "\n";
  }
  text << "\ndefvec w(" << stasis_order << ")\n";
  for (int32_t i = 1; i <= stasis_order; ++i) text << (i > 1 ? ", " : "") << "n" << i;
  text << "\n\ndefvar";
  for (int32_t i = 1; i <= stasis_order; ++i) text << " n" << i;
  text << " = 1\n";
  return text.str();
}

class published_matrix_test : public engine_test {};

TEST_F(published_matrix_test, ZeroRowsAndColumnsAreIsolatedBeforeTheQrIteration) {
  const auto a = seed_bank_matrix();
  eigen_list list;
  ASSERT_TRUE(eigenvalues(e, 8, *a, list));
  EXPECT_FALSE(e.math.error);
  EXPECT_TRUE(out.lines.empty());
  // The coupled block is [[0.1, 0.3], [0.1, 0]] (stages 5 and 7): roots of
  // x^2 - 0.1 x - 0.03; numpy: 0.23027756, -0.13027756 and six zeros.
  const long double root = std::sqrt(0.13L) / 2;
  EXPECT_NEAR(list.values[1].re, 0.05L + root, 1e-17L);
  for (int32_t k = 2; k <= 7; ++k) EXPECT_EQ(list.values[k].re, 0) << k;
  EXPECT_NEAR(list.values[8].re, 0.05L - root, 1e-17L);
  for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(list.values[k].im, 0) << k;
  const dominant_eigen d = analyse_eigenvalues(e, 8, *a);
  ASSERT_EQ(d.status, eigen_status::ok);
  EXPECT_NEAR(d.rho, (0.05L + root) / (root - 0.05L), 1e-15L);
  EXPECT_FALSE(d.repeated);
}

TEST_F(published_matrix_test, VectorOfAStasisEigenvalueBesideNearOnes) {
  // numpy: lambda = 0.97 (stage 8), beside 0.969 and 0.968; both vectors e8.
  const auto a = stasis_matrix(stasis_32);
  const dominant_eigen d = analyse_eigenvalues(e, stasis_order, *a);
  ASSERT_EQ(d.status, eigen_status::ok);
  EXPECT_EQ(d.lambda, 0.97L);
  EXPECT_FALSE(d.repeated);
  const stable_vectors sv = analyse_vectors(e, stasis_order, *a, d.lambda);
  ASSERT_TRUE(sv.ok());
  EXPECT_TRUE(out.lines.empty());
  for (int32_t i = 1; i <= stasis_order; ++i) {
    EXPECT_NEAR(sv.w[i], i == 8 ? 1 : 0, 1e-12L) << i;
    EXPECT_NEAR(sv.v[i], i == 8 ? 1 : 0, 1e-12L) << i;
  }
}

TEST_F(published_matrix_test, SensitivitiesOfANearStasisEigenvalue) {
  load_model(e, stasis_model(stasis_32));
  out.clear();
  const sensitivity_result r = analyse_sensitivities(e, 1, 0);
  ASSERT_TRUE(r.computed);
  EXPECT_TRUE(out.lines.empty());
  for (int32_t i = 1; i <= stasis_order; ++i)
    for (int32_t j = 1; j <= stasis_order; ++j) EXPECT_NEAR(r.s[i][j], i == 8 && j == 8 ? 1 : 0, 1e-12L);
  EXPECT_NEAR(r.var_factor_all, 1, 1e-12L);
}

TEST_F(published_matrix_test, RepeatedDominantEigenvalueHasNoSensitivities) {
  load_model(e, stasis_model(stasis_105));
  const dominant_eigen d = analyse_eigenvalues(e, stasis_order, e.st.mats[1].value);
  ASSERT_EQ(d.status, eigen_status::ok);
  EXPECT_EQ(d.lambda, 0.93L);
  EXPECT_TRUE(d.repeated);
  out.clear();
  const sensitivity_result r = analyse_sensitivities(e, 1, 0);
  EXPECT_EQ(r.status, eigen_status::ok);
  EXPECT_FALSE(r.computed);
  EXPECT_EQ(out.lines,
            std::vector<std::string>{"Error: Math - dominant eigenvalue is repeated: sensitivities undefined"});
  EXPECT_FALSE(e.math.error);
}

// Plant sample, MatrixID 47: a Leslie pattern whose first row holds seed
// bank stasis (0.75) besides fertility (marked). The marks decide: R0 is
// that of F (I - U)^-1, 168.41... x 0.0258... / (1 - 0.75) = 17.3997, not
// the Leslie 0.75 + 168.41... x 0.0258... = 5.0999.
TEST_F(published_matrix_test, MarksOverruleTheLeslieReadingOfTheFirstRow) {
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: n\n\n"
             "defmat a(2)\n0.75, 168.412032309179#\n0.0258290816326531, 0\n\n"
             "defvec n(2)\nn1, n2\n\ndefvar n1 n2 = 1\n");
  const classification c = classify(e, 1);
  EXPECT_TRUE(c.leslie);
  EXPECT_FALSE(age_formulas_apply(e, 1, c));
  const dominant_eigen d = analyse_eigenvalues(e, 2, e.st.mats[1].value);
  const stable_vectors sv = analyse_vectors(e, 2, e.st.mats[1].value, d.lambda);
  ASSERT_TRUE(sv.ok());
  const demography dem = analyse_demography(e, 1, c, d.lambda, d.r, sv.w);
  EXPECT_EQ(dem.kind, demography_kind::general);
  ASSERT_TRUE(dem.r0.has_value());
  EXPECT_NEAR(*dem.r0, 168.412032309179L * 0.0258290816326531L / 0.25L, 1e-15L);
}

TEST_F(published_matrix_test, MarksOnTheWholeFirstRowKeepTheLeslieFormulas) {
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: n\n\n"
             "defmat a(2)\n0.75#, 168.412032309179#\n0.0258290816326531, 0\n\n"
             "defvec n(2)\nn1, n2\n\ndefvar n1 n2 = 1\n");
  const classification c = classify(e, 1);
  EXPECT_TRUE(age_formulas_apply(e, 1, c));
}

}  // namespace
}  // namespace kav
