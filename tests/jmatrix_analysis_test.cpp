// Eigen-structure, demography and sensitivities of published stage-structured
// matrices, checked against figures computed independently (mpmath at 40
// digits, eigenvectors from the null space: tests/tools/matrix_reference.py)
// and against invariants that hold for every matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_eigen.h"
#include "jmatrix_prop.h"
#include "jmatrix_sens.h"
#include "matrix_literals.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;
using testing::make_matrix;

// Runs the eigenvalue, vector, demography, return-time and sensitivity analyses on small matrices.
// Results are chained: analyse_eigenvalues gives lambda and r, lambda goes to analyse_vectors, and
// its w goes with both into demography_general, so the calls must keep that order. The sensitivity
// tests instead load model text into the engine e and name the matrix and parameter by index.
// Tests that run several analyses on one engine call initialise or put a changed variable back in
// between, because definitions and the time variable persist there.
struct published_matrix {
  const char* name;
  int32_t n;
  std::unique_ptr<real_matrix> a;
  // rho is lambda over the modulus of the subdominant eigenvalue. A period of 0 means no
  // oscillation: in the killer whale matrix the subdominant eigenvalue is the positive real
  // 0.9804, the only entry of column 4 (1.025441 / 0.9804 = 1.045942).
  real lambda, rho, period;
  // Both vectors are scaled to sum to 1. For the Leslie matrix, w2 = 0.5 * 0.72 / 1.5 = 0.24 and
  // w3 = 0.25 * 0.24 / 1.5 = 0.04.
  std::vector<real> w, v;
};

// Figures pasted from tests/tools/matrix_reference.py.
const published_matrix published[] = {
    {"Leslie with a large negative eigenvalue", 3, make_matrix({{0, 4, 3}, {0.5, 0, 0}, {0, 0.25, 0}}),
     1.5L, 1.145898033750315455386L, 2.0L, {0.72L, 0.24L, 0.04L},
     {0.16666666666666666667L, 0.5L, 0.33333333333333333333L}},
    {"teasel (Werner and Caswell 1977)", 6,
     make_matrix({{0, 0, 0, 0, 0, 322.38L},
                     {0.966L, 0, 0, 0, 0, 0},
                     {0.013L, 0.010L, 0.125L, 0, 0, 3.448L},
                     {0.007L, 0, 0.125L, 0.238L, 0, 30.170L},
                     {0.008L, 0, 0, 0.245L, 0.167L, 0.862L},
                     {0, 0, 0, 0.023L, 0.750L, 0}}),
     2.321880145972127010347L, 1.311898225399369708481L, 2.932850136336319949050L,
     {0.63690196810034574767L, 0.26497806196079154683L, 0.012174559837478204416L,
      0.069281758684819262018L, 0.012076487092901346255L, 0.0045871643236638928137L},
     {0.00098100789167636484021L, 9.066297772232833778e-6L, 0.0021050856794818742014L,
      0.036996967478591791749L, 0.2478349771117428416L, 0.71207289554073489477L}},
    {"loggerhead turtle (Crouse et al. 1987)", 7,
     make_matrix({{0, 0, 0, 0, 127, 4, 80},
                     {0.6747L, 0.7370L, 0, 0, 0, 0, 0},
                     {0, 0.0486L, 0.6610L, 0, 0, 0, 0},
                     {0, 0, 0.0147L, 0.6907L, 0, 0, 0},
                     {0, 0, 0, 0.0518L, 0, 0, 0},
                     {0, 0, 0, 0, 0.8091L, 0, 0},
                     {0, 0, 0, 0, 0, 0.8091L, 0.8089L}}),
     0.9450309806910045377744L, 1.217836524860681269976L, 22.59062303811979685268L,
     {0.20650484176194462641L, 0.66975032408145905156L, 0.11459970201549843537L, 0.006623713772702054331L,
      0.00036306574116235463487L, 0.00031084323919165808326L, 0.0018475093880418196097L},
     {0.00055926412632924519802L, 0.00078334359829587141137L, 0.0033530810076442477515L,
      0.064787679383508664763L, 0.31809872653092924698L, 0.28375554003988331471L, 0.32866236531340940919L}},
    {"killer whale (Brault and Caswell 1993)", 4,
     make_matrix({{0, 0.0043L, 0.1132L, 0},
                     {0.9775L, 0.9111L, 0, 0},
                     {0, 0.0736L, 0.9534L, 0},
                     {0, 0, 0.0452L, 0.9804L}}),
     1.02544132553034673924L, 1.045941784506677620603L, 0,
     {0.036971868285886161568L, 0.31607121119006087004L, 0.32290967680472820111L, 0.32404724371932476729L},
     {0.27621523032614313076L, 0.28976216052921763772L, 0.43402260914463923152L, 0}},
};

class published_test : public engine_test {};

TEST_F(published_test, LambdaDampingRatioPeriodAndVectorsMatchReference) {
  for (const published_matrix& p : published) {
    SCOPED_TRACE(p.name);
    const dominant_eigen d = analyse_eigenvalues(e, p.n, *p.a);
    ASSERT_EQ(d.status, eigen_status::ok);
    // The tolerance is relative to lambda, while those for r, rho and the period are absolute.
    EXPECT_NEAR(d.lambda, p.lambda, 1e-12L * p.lambda);
    EXPECT_NEAR(d.r, std::log(p.lambda), 1e-12L);
    EXPECT_NEAR(d.rho, p.rho, 1e-10L);
    EXPECT_NEAR(d.period, p.period, 1e-10L);
    const stable_vectors sv = analyse_vectors(e, p.n, *p.a, d.lambda);
    ASSERT_TRUE(sv.ok());
    // The engine's vectors count classes from 1 and the reference vectors from 0, hence the i - 1.
    for (int32_t i = 1; i <= p.n; ++i) {
      EXPECT_NEAR(sv.w[i], p.w[i - 1], 1e-8L) << "w(" << i << ")";
      EXPECT_NEAR(sv.v[i], p.v[i - 1], 1e-8L) << "v(" << i << ")";
    }
  }
  // The engine reports errors as output lines, so an empty list shows that no matrix in the loop
  // raised a message.
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(published_test, OneClassHasNoDampingRatioOrPeriod) {
  const dominant_eigen d = analyse_eigenvalues(e, 1, *make_matrix({{1.3L}}));
  ASSERT_EQ(d.status, eigen_status::ok);
  EXPECT_EQ(d.lambda, 1.3L);
  // A single class has no second eigenvalue to compare with, and 0 marks both figures as absent.
  EXPECT_EQ(d.rho, 0);
  EXPECT_EQ(d.period, 0);
  const stable_vectors sv = analyse_vectors(e, 1, *make_matrix({{1.3L}}), d.lambda);
  ASSERT_TRUE(sv.ok());
  // Scaling a one-element vector to sum 1 must give exactly 1, so no tolerance is needed.
  EXPECT_EQ(sv.w[1], 1);
  EXPECT_EQ(sv.v[1], 1);
}

TEST_F(published_test, NegativeRealSubdominantGivesPeriodTwo) {
  // Eigenvalues 1.5, -0.191, -1.309: the subdominant one is -1.309, though
  // -0.191 sorts before it.
  const dominant_eigen d = analyse_eigenvalues(e, 3, *published[0].a);
  // Subdominant means second in modulus, not in sorted order: 1.5 / 1.309 = 1.146, whereas picking
  // -0.191 would give about 7.85.
  EXPECT_NEAR(d.rho, 1.5L / 1.30901699437494742410L, 1e-12L);
  // The period is 2 pi over the angle of the subdominant eigenvalue, and a negative real number
  // has angle pi.
  EXPECT_NEAR(d.period, 2, 1e-12L);
}

TEST_F(published_test, EigenvalueFailuresAreStatuses) {
  // The eigenvalues are i and -i, a pair of equal modulus with no real dominant one.
  EXPECT_EQ(analyse_eigenvalues(e, 2, *make_matrix({{0, 1}, {-1, 0}})).status,
            eigen_status::complex_dominant);
  // With only an entry above the diagonal both eigenvalues are 0, the boundary case of "not
  // positive"; the next matrix covers a negative one.
  EXPECT_EQ(analyse_eigenvalues(e, 2, *make_matrix({{0, 2}, {0, 0}})).status, eigen_status::not_positive);
  EXPECT_EQ(analyse_eigenvalues(e, 1, *make_matrix({{-2}})).status, eigen_status::not_positive);
  EXPECT_STREQ(eigen_status_message(eigen_status::not_positive), "Dominant eigenvalue <= 0");
}

// ---- demography of general matrices -------------------------------------------

class general_demography_test : public engine_test {
 protected:
  // Marks are {row, column} pairs counted from 1. Neither status is checked here, so callers must
  // pass a matrix whose dominant eigenvalue is real and positive.
  demography general(int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks) {
    const dominant_eigen d = analyse_eigenvalues(e, n, a);
    const stable_vectors sv = analyse_vectors(e, n, a, d.lambda);
    return demography_general(e, n, a, d.lambda, d.r, sv.w, marks);
  }
};

TEST_F(general_demography_test, LeslieR0EqualsNextGenerationR0WithMarkedFertilities) {
  // The list holds pointers because published_matrix owns its matrix through a unique_ptr and
  // cannot be copied.
  for (const published_matrix* pp : {&published[0]}) {
    const published_matrix& p = *pp;
    const dominant_eigen d = analyse_eigenvalues(e, p.n, *p.a);
    const demography leslie = demography_leslie(p.n, *p.a, d.lambda, d.r);
    std::vector<marked_entry> fertilities;
    // The whole first row is marked, including the zero at (1, 1), which adds nothing to R0.
    for (int32_t j = 1; j <= p.n; ++j) fertilities.push_back({1, j});
    const demography g = general(p.n, *p.a, fertilities);
    ASSERT_EQ(g.r0_result, r0_outcome::found);
    // By hand, R0 = 4 * 0.5 + 3 * 0.5 * 0.25 = 2.375, the sum of fertility times survival to each
    // class.
    EXPECT_NEAR(*g.r0, *leslie.r0, 1e-12L);
    EXPECT_NEAR(*g.t0, *leslie.t0, 1e-12L);
    // The entropy rate of the Markov chain is the Leslie H, and the mean
    // generation length is the Leslie T.
    EXPECT_NEAR(*g.h, *leslie.h, 1e-8L);
    // Here the mean is 2 * 2 / 1.5^2 + 3 * 0.375 / 1.5^3 = 19/9, about 2.11.
    EXPECT_NEAR(*g.tbar, *leslie.tbar, 1e-8L);
  }
}

TEST_F(general_demography_test, StageMatrixAgainstReference) {
  const auto a = make_matrix({{0, 1, 3}, {0.5, 0.3, 0.1}, {0, 0.4, 0.8}});
  const demography g = general(3, *a, {{1, 2}, {1, 3}});
  EXPECT_NEAR(*g.h, 0.67612407256356354736L, 1e-8L);
  ASSERT_EQ(g.r0_result, r0_outcome::found);
  // An individual born in class 1 enters class 2 with chance 0.5. Through the unmarked part it
  // then makes 1 expected visit to class 2 and 2 to class 3, so R0 = 1 * 1 + 3 * 2 = 7.
  EXPECT_NEAR(*g.r0, 7, 1e-10L);
  // T0 is the time to grow by a factor R0 at rate lambda: ln 7 / ln 1.4126, about 5.63.
  EXPECT_NEAR(*g.t0, std::log(7.0L) / std::log(1.412602266197283642009L), 1e-9L);
  EXPECT_NEAR(*g.tbar, 4.0191, 1e-4L);
}

// A 40-class stage chain (stasis p_i, growth g_i, fertilities F_j in row
// 1, marked): the next-generation matrix has only row 1, so R0 is its
// entry (1, 1), the sum of F_j times the expected visits to class j of an
// individual born in class 1, prod over i < j of g_i / (1 - p_i), divided
// by 1 - p_j. A long chain needs hundreds of products of the series,
// whose powers fill in band by band.
TEST_F(general_demography_test, LongStageChainR0HasItsClosedForm) {
  constexpr int32_t n = 40;
  // The loops below fill only the diagonal, the subdiagonal and row 1, so all other entries of the
  // 40 classes rely on starting at zero.
  auto a = make_matrix({{0}});
  std::vector<marked_entry> marks;
  // Stasis plus growth stays below 1 in every class (at most 0.56 + 0.276 = 0.836, at i = 6), so
  // the unmarked part dies out and its series converges.
  const auto stasis = [](int32_t i) { return 0.5L + 0.01L * (i % 7); };
  const auto growth = [](int32_t i) { return 0.3L - 0.004L * i; };
  const auto fertility = [](int32_t j) { return 0.1L + 0.02L * j; };
  for (int32_t i = 1; i <= n; ++i) {
    (*a)[i][i] = stasis(i);
    if (i < n) (*a)[i + 1][i] = growth(i);
  }
  // Starts at 2 because entry (1, 1) already holds the unmarked stasis of class 1; a fertility
  // there would overwrite it.
  for (int32_t j = 2; j <= n; ++j) {
    (*a)[1][j] = fertility(j);
    marks.push_back({1, j});
  }
  real r0 = 0, reach = 1;  // reach: the chance to enter class j
  for (int32_t j = 1; j <= n; ++j) {
    // The term is added before reach is updated, since reach must still be the chance to enter
    // class j. For j = 2, reach = 0.296 / 0.49 = 0.604 and the term is 0.14 * 0.604 / 0.48 =
    // 0.176.
    if (j > 1) r0 += fertility(j) * reach / (1 - stasis(j));
    reach *= growth(j) / (1 - stasis(j));
  }
  const demography g = general(n, *a, marks);
  ASSERT_EQ(g.r0_result, r0_outcome::found);
  EXPECT_NEAR(*g.r0, r0, 1e-10L * r0);
}

TEST_F(general_demography_test, NoMarksGiveOnlyTheEntropyRate) {
  const demography g = general(3, *make_matrix({{0, 1, 3}, {0.5, 0.3, 0.1}, {0, 0.4, 0.8}}), {});
  EXPECT_TRUE(g.h.has_value());
  EXPECT_FALSE(g.has_marks);
  // Without marks there is no reproduction to split off, which is reported differently from a
  // series that was tried and diverged.
  EXPECT_EQ(g.r0_result, r0_outcome::not_computed);
  EXPECT_FALSE(g.tbar.has_value());
}

TEST_F(general_demography_test, AbsorbingUnmarkedClassNeverConverges) {
  // The unmarked part keeps class 2 with probability 1.
  const demography g = general(2, *make_matrix({{0.5, 2}, {0.5, 1}}), {{1, 2}});
  // Every power of the unmarked part keeps a 1 at (2, 2), so the partial sums grow without bound
  // and the series must be given up.
  EXPECT_EQ(g.r0_result, r0_outcome::no_convergence);
  EXPECT_FALSE(g.r0.has_value());
}

TEST_F(general_demography_test, GrowingUnmarkedPartNeverConverges) {
  // Without its marked fertility the matrix still grows (stasis 1.1): the
  // series of the unmarked part diverges and R0 is not finite.
  const demography g = general(2, *make_matrix({{1.1L, 0.5L}, {0.2L, 0.3L}}), {{1, 2}});
  EXPECT_EQ(g.r0_result, r0_outcome::no_convergence);
  EXPECT_FALSE(g.r0.has_value());
  // The mean generation length is still reported, so it must not depend on the R0 series
  // converging.
  EXPECT_TRUE(g.tbar.has_value());
}

TEST_F(general_demography_test, ZeroStableComponentMakesTheChainReducible) {
  // The vector is built by hand, bypassing general(), so that component 2 is exactly 0; the
  // chain's probabilities divide by the components of w.
  real_vector w{};
  w[1] = 1;
  const demography g = demography_general(e, 2, *make_matrix({{1, 0}, {0, 0.5}}), 1, 0, w, {{1, 1}});
  EXPECT_TRUE(g.reducible);
  EXPECT_FALSE(g.h.has_value());
  EXPECT_EQ(g.r0_result, r0_outcome::not_computed);
}

TEST_F(general_demography_test, ReturnTimesFollowTheStationaryFlows) {
  // The frequencies are v_i * a_ij * w_j scaled to sum 1, although v is not passed in. With v =
  // (1/6, 1/2, 1/3) the products are 0.16, 0.02, 0.18 and 0.02, with sum 0.38, so the first is
  // 8/19.
  const return_times rt = analyse_return_times(3, *published[0].a, 1.5L, [] {
    real_vector w{};
    w[1] = 0.72L, w[2] = 0.24L, w[3] = 0.04L;
    return w;
  }());
  ASSERT_TRUE(rt.built);
  ASSERT_EQ(rt.transitions.size(), 4u);
  // 2 -> 1, 3 -> 1, 1 -> 2, 2 -> 3, with frequencies 8/19, 1/19, 9/19, 1/19.
  const int32_t from[] = {2, 3, 1, 2};
  // Transitions are expected row by row of the matrix, that is by destination and then by origin,
  // with indices counted from 1.
  const int32_t to[] = {1, 1, 2, 3};
  const real x[] = {8.0L / 19, 1.0L / 19, 9.0L / 19, 1.0L / 19};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rt.transitions[k].index, k + 1);
    EXPECT_EQ(rt.transitions[k].from, from[k]);
    EXPECT_EQ(rt.transitions[k].to, to[k]);
    EXPECT_NEAR(rt.transitions[k].frequency, x[k], 1e-9L);
  }
}

// ---- sensitivities -----------------------------------------------------------

class sensitivity_test : public engine_test {};

TEST_F(sensitivity_test, ElasticitiesSumToOneAndMatchReference) {
  load_model(e,
             "defmod pop(3)\nmat: a\nvec: w\n\n"
             "defmat a(3)\n0, 1#, 3#\n0.5, 0.3, 0.1\n0, 0.4, 0.8\n\n"
             "defvec w(3)\nx1, x2, x3\n\n"
             "defvar x1 = 1\n\ndefvar x2 = 1\n\ndefvar x3 = 1\n");
  // Parameter 0 asks for the entry sensitivities alone, without a variable to differentiate by.
  const sensitivity_result r = analyse_sensitivities(e, 1, 0);
  ASSERT_TRUE(r.computed);
  real sum = 0;
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) sum += r.el[i][j];
  // Each elasticity is a_ij * s_ij / lambda, and since A w = lambda w they must add up to 1.
  EXPECT_NEAR(sum, 1, 1e-12L);
  // Entry (1, 1) is zero in the matrix, yet its sensitivity is not; only its elasticity vanishes.
  EXPECT_NEAR(r.s[1][1], 0.24880945346729115342L, 1e-8L);
  EXPECT_NEAR(r.s[3][2], 0.63649016611758354791L, 1e-8L);
  EXPECT_NEAR(r.var_factor_all, 3.0921L, 1e-4L);
  EXPECT_NEAR(r.cv_factor, 0.4351L, 1e-4L);
  EXPECT_LT(r.var_factor_positive, r.var_factor_all);  // the zero entries count only in kavc's factor
}

// lambda of matrix 1 with variable x set to value, through initialise.
real lambda_at(engine& e, int32_t x, real value) {
  // Replaces the variable's definition by a constant, and initialise then carries it into the
  // matrix. The change stays in the engine, so the caller has to put the old value back.
  e.st.vars[x].def = {tag_real, new_real(e, value)};
  initialise(e);
  return analyse_eigenvalues(e, e.st.mats[1].size, e.st.mats[1].value).lambda;
}

TEST_F(sensitivity_test, SensitivityToParameterEqualsCentralDifference) {
  load_model(e,
             "defmod pop(3)\nmat: a\nvec: w\n\n"
             "defmat a(3)\n0, fec*s#, fec*s^2#\ns, 0, 0\n0, s*0.5, sqrt(s)/2\n\n"
             "defvec w(3)\nx1, x2, x3\n\n"
             "defvar s = exp(-m)\n\ndefvar m = 0.4\n\ndefvar fec = 2.5\n\n"
             "defvar x1 = 1\n\ndefvar x2 = 1\n\ndefvar x3 = 1\n");
  // m reaches the entries through s = exp(-m): the chain rule through a definition.
  for (const char* name : {"m", "fec"}) {
    SCOPED_TRACE(name);
    const int32_t x = resolve(e, name).index;
    // Read before lambda_at overwrites the definition.
    const real x0 = real_value(e, e.st.vars[x].def.value);
    const sensitivity_result r = analyse_sensitivities(e, 1, x);
    ASSERT_TRUE(r.computed);
    // The step scales with the parameter: 4e-6 for m = 0.4 and 2.5e-5 for fec = 2.5.
    const real h = 1e-5L * x0;
    const real difference = (lambda_at(e, x, x0 + h) - lambda_at(e, x, x0 - h)) / (2 * h);
    // Called only for its side effect: it restores x0, without which the next parameter would be
    // tested on a shifted model.
    lambda_at(e, x, x0);
    EXPECT_NEAR(r.total, difference, 1e-6L * std::fabs(difference));
    EXPECT_NEAR(r.total_elasticity, x0 * r.total / r.lambda, 1e-15L);
  }
}

TEST_F(sensitivity_test, UnrelatedVariableHasZeroSensitivity) {
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: w\n\n"
             "defmat a(2)\n0, fec#\n0.5, 0.8\n\n"
             "defvec w(2)\njuv, ad\n\n"
             "defvar fec = 1.2\n\ndefvar other = 3\n\ndefvar juv = 10\n\ndefvar ad = 5\n");
  const sensitivity_result r = analyse_sensitivities(e, 1, resolve(e, "other").index);
  ASSERT_TRUE(r.computed);
  // Exactly zero, because no entry of the matrix depends on this variable, directly or through a
  // definition.
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(r.total_elasticity, 0);
}

TEST_F(sensitivity_test, FunctionInEntryStopsAfterLambda) {
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: w\n\n"
             "defmat a(2)\n0, g#\n0.5, 0.8\n\n"
             "defvec w(2)\njuv, ad\n\n"
             "defvar g = max(fec, 1)\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n");
  // Drops whatever loading printed, so the comparison below sees only the message of the analysis.
  out.clear();
  const sensitivity_result r = analyse_sensitivities(e, 1, resolve(e, "fec").index);
  // The status covers the eigenvalue step only, and computed tells whether the sensitivities
  // followed; callers need to look at both.
  EXPECT_EQ(r.status, eigen_status::ok);
  EXPECT_FALSE(r.computed);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Error: Eval - differentiation of functions not implemented"}));
  // The error flag must not linger after the message, or it would carry over into later
  // evaluations.
  EXPECT_FALSE(e.ev.error);
}

TEST_F(sensitivity_test, StochasticSensitivitiesOfConstantMatrixAreDeterministic) {
  load_model(e,
             "defmod pop(3)\nmat: a\nvec: w\n\n"
             "defmat a(3)\n0, fec*0.9#, 3#\n0.5, 0.3, 0.1\n0, 0.4, 0.8\n\n"
             "defvec w(3)\nx1, x2, x3\n\n"
             "defvar fec = 1.2\n\ndefvar x1 = 1\n\ndefvar x2 = 1\n\ndefvar x3 = 1\n");
  // Runs once without a parameter and once with fec, which enters the matrix through the formula
  // fec*0.9.
  for (int32_t x : {0, resolve(e, "fec").index}) {
    SCOPED_TRACE(x);
    // The stochastic run leaves the time at 7, so the second pass needs a reset to end at 7 again.
    initialise(e);
    const sensitivity_result det = analyse_sensitivities(e, 1, x);
    const stochastic_result sto = run_stochastic_sensitivities(e, 1, x, 7);
    ASSERT_TRUE(sto.ok);
    // Nothing in the model is random, so each step sees the same matrix and the averages must
    // equal the deterministic figures.
    EXPECT_NEAR(sto.mean_lambda, det.lambda, 1e-12L);
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t j = 1; j <= 3; ++j) {
        EXPECT_NEAR(sto.s[i][j], det.s[i][j], 1e-8L);
        EXPECT_NEAR(sto.el[i][j], det.el[i][j], 1e-8L);
      }
    EXPECT_NEAR(sto.total, det.total, 1e-8L);
    EXPECT_NEAR(sto.total_elasticity, det.total_elasticity, 1e-8L);
    EXPECT_EQ(e.st.vars[e.st.time_var].value, 7);
  }
}

TEST_F(sensitivity_test, StochasticRunAsksTheStopCheckAfterEveryStep) {
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, 2\n0.5, 0.4\n\n"
             "defvec w(2)\nx1, x2\n\ndefvar x1 x2 = 1\n");
  testing::counting_stop never;
  {
    // The inner block ends this hook's scope before the second one is installed.
    const testing::scoped_stop on(e, never);
    EXPECT_TRUE(run_stochastic_sensitivities(e, 1, 0, 5).ok);
  }
  EXPECT_EQ(never.calls(), 5);
  EXPECT_EQ(never.reports.back().done, 5);
  EXPECT_EQ(never.reports.back().total, 5);
  // Puts the time back to 0 after the five steps, so that the final time below counts the second
  // run alone.
  initialise(e);
  testing::counting_stop third;
  third.stop_at = 3;
  const testing::scoped_stop on(e, third);
  const stochastic_result r = run_stochastic_sensitivities(e, 1, 0, 10);
  // A stopped run returns a result that is not ok, so its figures are not to be used.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(third.calls(), 3);
  // The check comes after a step, so the third step is complete when the run ends and the other
  // seven are not taken.
  EXPECT_EQ(e.st.vars[e.st.time_var].value, 3);
}

}  // namespace
}  // namespace kav
