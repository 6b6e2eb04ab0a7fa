// The Lyapunov-exponent estimate on maps whose exponent is known.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval_step.h"
#include "jlyap.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// Keeps the estimates in the order they arrive; steps[k] and values[k] belong to the same call.
struct recorded_estimate final : lyapunov_sink {
  std::vector<int32_t> steps;
  std::vector<real> values;
  void estimate(int32_t step, real lambda) override {
    steps.push_back(step);
    values.push_back(lambda);
  }
};

// Builds a model of one variable x whose next value is the expression given, so a test can state a
// map as text and know its exponent in advance.
std::string relation_model(const std::string& next, const std::string& start) {
  return "defmod pop(1)\nrel: r1\n\ndefrel r1\nx = " + next + "\n\ndefvar x = " + start + "\n";
}

class lyapunov_test : public engine_test {
 protected:
  // Each call fills a new recorder, but the engine keeps its state: a second run without a load
  // goes on from the step where the first one ended.
  recorded_estimate run(int32_t steps, int32_t lag) {
    recorded_estimate r;
    drive_lyapunov(e, 1, steps, lag, r);
    return r;
  }
};

// For x -> a*x the distance between two trajectories changes by the factor a whatever x is, so
// each estimate is ln a, not only the last. The two values cover a positive and a negative
// exponent.
TEST_F(lyapunov_test, LinearMapGivesLnAAtEveryStep) {
  for (const char* a : {"1.01", "0.9"}) {
    SCOPED_TRACE(a);
    load_model(e, relation_model(std::string(a) + "*x", "1"));
    const recorded_estimate r = run(1000, 100);
    ASSERT_EQ(r.steps.size(), 10u);
    for (std::size_t k = 0; k < r.steps.size(); ++k) {
      EXPECT_EQ(r.steps[k], static_cast<int32_t>(100 * (k + 1)));
      // The expected value is parsed from the same text the model was given, so both start from
      // the same decimal number.
      EXPECT_NEAR(r.values[k], std::log(std::stold(a)), 1e-9L);
    }
  }
}

TEST_F(lyapunov_test, MatrixModelOfOneClass) {
  load_model(e,
             "defmod pop(1)\nmat: a\nvec: w\n\ndefmat a(1)\n1.05\n\ndefvec w(1)\nn1\n\ndefvar n1 = 2\n");
  // 200 steps with a lag of 50 give four estimates. The same law as for a relation must hold when
  // a matrix drives the state.
  const recorded_estimate r = run(200, 50);
  ASSERT_EQ(r.values.size(), 4u);
  for (real v : r.values) EXPECT_NEAR(v, std::log(1.05L), 1e-9L);
}

TEST_F(lyapunov_test, LinearMatrixMapApproachesLnLambda) {
  // Eigenvalues (0.5 +- sqrt(2.45)) / 2. The population stays small enough
  // over 500 steps for the distance 1e-5 to be resolved.
  load_model(e,
             "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0.5, 0.55\n1, 0\n\n"
             "defvec w(2)\nj, ad\n\ndefvar j = 1\n\ndefvar ad = 1\n");
  const recorded_estimate r = run(500, 500);
  ASSERT_EQ(r.values.size(), 1u);
  // The start vector is not the dominant eigenvector, so the first steps stretch at another rate.
  // Averaged over 500 steps, a tolerance of 2e-3 allows a total offset of 1 in the logarithm.
  EXPECT_NEAR(r.values[0], std::log((0.5L + std::sqrt(2.45L)) / 2), 2e-3L);
}

TEST_F(lyapunov_test, LogisticMapAtFourApproachesLnTwo) {
  load_model(e, relation_model("4*x*(1-x)", "0.3"));
  // With the lag equal to the number of steps there is a single estimate. The orbit is chaotic and
  // its average settles slowly, hence the long run and the wide tolerance.
  const recorded_estimate r = run(20000, 20000);
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_NEAR(r.values[0], std::log(2.0L), 0.02L);
}

TEST_F(lyapunov_test, StableFixedPointGivesNegativeExponent) {
  // x* = 0.6 with slope 2 - 2.5 = -0.5.
  load_model(e, relation_model("2.5*x*(1-x)", "0.5"));
  // The start 0.5 is the peak of the map, where the slope is 2.5*(1 - 2*0.5) = 0, so the first
  // step contracts far more than the later ones. Over 1000 steps the tolerance leaves room for a
  // total offset of 10 in the logarithm.
  const recorded_estimate r = run(1000, 1000);
  EXPECT_NEAR(r.values[0], std::log(0.5L), 0.01L);
}

TEST_F(lyapunov_test, LagCountsTheEngineStepsAndEstimatesContinue) {
  load_model(e, relation_model("1.01*x", "1"));
  // The engine stands at step 50, so the next 100 steps reach 150 and pass a multiple of the lag
  // once, at 100. The following 1000 steps reach 1150 and report at 200, 300 and so on to 1100.
  for (int k = 0; k < 50; ++k) advance_step(e);
  recorded_estimate r = run(100, 100);
  EXPECT_EQ(r.steps, (std::vector<int32_t>{100}));
  r = run(1000, 100);
  ASSERT_EQ(r.steps.size(), 10u);
  EXPECT_EQ(r.steps.front(), 200);
  EXPECT_EQ(r.steps.back(), 1100);
}

TEST_F(lyapunov_test, GrowingStateKeepsLnAAtEveryStep) {
  // x reaches 1.5^1000 (about 1e176): a fixed offset of 1e-5 would be lost
  // in rounding from about 1e14 on.
  load_model(e, relation_model("1.5*x", "1"));
  const recorded_estimate r = run(1000, 100);
  ASSERT_EQ(r.values.size(), 10u);
  for (real v : r.values) EXPECT_NEAR(v, std::log(1.5L), 1e-9L);
}

// The same growth to about 1e176, now in a population vector: the distance has to scale with the
// state here too.
TEST_F(lyapunov_test, GrowingMatrixModelKeepsLnLambda) {
  load_model(e,
             "defmod pop(1)\nmat: a\nvec: w\n\ndefmat a(1)\n1.5\n\ndefvec w(1)\nn1\n\n"
             "defvar n1 = 1\n");
  const recorded_estimate r = run(1000, 100);
  ASSERT_EQ(r.values.size(), 10u);
  for (real v : r.values) EXPECT_NEAR(v, std::log(1.5L), 1e-9L);
}

TEST_F(lyapunov_test, RandomGrowthRateGivesMeanLogRate) {
  // The companion sees the reference's draws, whether they are made in the
  // relation or in a derived variable.
  const std::string in_relation = relation_model("lognormf(1.2, 0.3)*x", "1");
  const std::string in_variable = relation_model("a*x", "1") + "\ndefvar a = lognormf(1.2, 0.3)\n";
  for (const std::string& model : {in_relation, in_variable}) {
    SCOPED_TRACE(model);
    load_model(e, model);
    // x is a reference into the engine and shows the final value after the run; start is a copy
    // and keeps the initial one.
    const real& x = e.st.vars[e.st.rels[1].variable].value;
    const real start = x;
    const recorded_estimate r = run(1000, 1000);
    // The mean of ln a(t) along the trajectory followed: ln(x(1000) / x(0)) / 1000.
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_NEAR(r.values[0], std::log(x / start) / 1000, 1e-9L);
    // The check above compares the estimate with its own trajectory only; this one bounds the mean
    // rate itself.
    EXPECT_LT(std::fabs(r.values[0]), 1.0L);
  }
}

TEST_F(lyapunov_test, TimeDependentRateGivesMeanLogRate) {
  // a(t) = 1.5 + sin t, taken at the reference's own time.
  load_model(e, relation_model("(1.5 + sin(t))*x", "1"));
  const recorded_estimate r = run(100, 100);
  real expected = 0;
  // The step from t to t + 1 uses a(t), so the sum runs over t = 0 to 99. The rate stays between
  // 0.5 and 2.5, so its logarithm is defined throughout.
  for (int t = 0; t < 100; ++t) expected += std::log(1.5L + std::sin(static_cast<real>(t)));
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_NEAR(r.values[0], expected / 100, 1e-9L);
}

// The plain engine takes 300 ordinary steps, the other takes them inside the estimate. Exact
// equality of x shows that following the companion neither uses up random draws nor alters the
// reference.
TEST_F(lyapunov_test, ReferenceFollowsTheRunTrajectory) {
  const std::string model = relation_model("lognormf(1.2, 0.3)*x", "1");
  testing::capture_output out;
  const std::unique_ptr<engine> plain = make_engine(program_kind::kavc, out);
  load_model(*plain, model);
  for (int k = 0; k < 300; ++k) advance_step(*plain);
  load_model(e, model);
  run(300, 100);
  EXPECT_EQ(e.st.vars[e.st.rels[1].variable].value, plain->st.vars[plain->st.rels[1].variable].value);
}

}  // namespace
}  // namespace kav
