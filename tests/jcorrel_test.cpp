// The lagged covariance of a simulated series against figures computed
// independently with numpy (tests/tools/spectrum_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine_fixture.h"
#include "jcorrel.h"
#include "jsymb.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// Equals the first entry of auto_x, since the autocovariance at lag 0 is the variance. It also
// serves to show that a second run gives a different figure.
const long double variance_x = 0.76351306896502036L;
const std::vector<long double> auto_x = {0.76351306896502036L, 0.45652863323480203L, -0.13370290539372767L, -0.48757310895191242L, -0.31580031825788796L, 0.18867827818590949L, 0.54489300494607362L, 0.42938619028278718L, -0.040182211970994176L, -0.43191780241459177L};
const std::vector<long double> cross_xy = {0.45351985791921812L, -0.135670477858161L, -0.49184454341924999L, -0.32187021902762247L, 0.18434181489710791L, 0.54531373975781727L, 0.4340697609250016L, -0.034977734792499521L, -0.42988876930237047L, -0.40510383360783125L};
// Both cross series share the entry at lag 0, where swapping the arguments changes no pairing.
// From lag 1 on the order matters: 0.737 here against -0.136 in cross_xy.
const std::vector<long double> cross_yx = {0.45351985791921812L, 0.73722976014474217L, 0.45161920665256233L, -0.11674468364856427L, -0.46842243771699577L, -0.31621201931820103L, 0.16487111155113068L, 0.51530322203639034L, 0.41687951779302651L, -0.028509679577425343L};

// x(t+1) = 0.8 x(t) + sin(t) from 1, and y, which takes x's previous value.
constexpr const char* lagged_pair =
    "defmod pop(2)\nrel: r1, r2\n\ndefrel r1\nx = 0.8*x + sin(t)\n\ndefrel r2\ny = x\n\n"
    "defvar x = 1\n\ndefvar y = 0\n";

void expect_close(const std::vector<real>& got, const std::vector<long double>& expected) {
  // The sizes are checked first so that the loop can't read past the expected figures. A failed
  // ASSERT leaves this helper alone, and the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12L) << "lag " << k;
}

class correlation_test : public engine_test {
 protected:
  void SetUp() override { load_model(e, lagged_pair); }
  int32_t var(const char* name) const { return resolve(e, name).index; }
  correlation_result run(const char* first, const char* second) {
    // Ten lags, 0 to 9, over 50 steps from the engine's current state. The trajectory is not reset
    // here, so a second call in one test carries on from the first.
    return cross_correlation_run(e, var(first), var(second), 10, 50);
  }
};

TEST_F(correlation_test, AutocovarianceStartsAtTheVarianceWithDivisorTPlusOne) {
  const correlation_result r = run("x", "x");
  EXPECT_TRUE(r.completed);
  // The starting state counts as a value too, so 50 steps give 51.
  EXPECT_EQ(r.first.size(), 51u);
  EXPECT_NEAR(r.covariance[0], variance_x, 1e-12L);
  expect_close(r.covariance, auto_x);
  for (int32_t j = 0; j < 10; ++j) EXPECT_EQ(r.lag[j], j);
}

TEST_F(correlation_test, CrossCovarianceWithItsOwnLag) {
  expect_close(run("x", "y").covariance, cross_xy);
}

// y lags x by one step, so y against x at lag 1 pairs x with itself.
TEST_F(correlation_test, TheFirstSeriesIsTheOneShiftedForward) {
  const correlation_result r = run("y", "x");
  expect_close(r.covariance, cross_yx);
  // Exact equality holds because y takes x's value without arithmetic: x starts at 1, so first[1]
  // is 1, the same as second[0].
  for (size_t k = 1; k < r.first.size(); ++k) EXPECT_EQ(r.first[k], r.second[k - 1]);
}

TEST_F(correlation_test, ContinuesTheTrajectory) {
  run("x", "x");
  EXPECT_EQ(e.ev.step, 50);
  const correlation_result again = run("x", "x");
  EXPECT_EQ(e.ev.step, 100);
  // The second run starts from the state at step 50, so it covers another stretch of the series
  // and its variance differs.
  EXPECT_NE(again.covariance[0], variance_x);
}

TEST_F(correlation_test, BreakKeyLeavesEveryCovarianceZero) {
  testing::counting_stop stop;
  stop.stop_at = 3;
  const testing::scoped_stop on(e, stop);
  const correlation_result r = cross_correlation_run(e, var("x"), var("y"), 10, 50);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(e.ev.step, 3);
  // A stopped run still has an entry for each of the ten lags. The completed flag is what tells
  // these zeros from a computed result.
  ASSERT_EQ(r.covariance.size(), 10u);
  for (real c : r.covariance) EXPECT_EQ(c, 0);
}

}  // namespace
}  // namespace kav
