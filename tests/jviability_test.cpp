// The viability figures: the per-trajectory records a Monte Carlo run keeps
// (the same on 1, 2 and 7 threads, none after a break), Wilson intervals,
// quantiles with ties, censored passage times, M = 1, and the command's
// checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcarlo.h"
#include "jcommand_viability.h"
#include "jinterp_viability.h"
#include "jviability.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

using testing::load_model;

// Each individual survives a step with probability 0.7 and leaves a
// newborn with probability 0.35.
constexpr const char* noisy_model =
    "defmod pop(1)\nrel: r\n\ndefrel r\nn = binomf(n, 0.7) + binomf(n, 0.35)\n\ndefvar n = 6\n";

// n(t) = 100 * 0.9^t.
constexpr const char* decline_model = "defmod pop(1)\nrel: r\n\ndefrel r\nn = 0.9 * n\n\ndefvar n = 100\n";

class viability_test : public testing::engine_test {
 protected:
  // The thread count travels through the engine's settings, not the request. The empty braces at
  // the end mean that no observer is attached.
  bool carlo(int32_t steps, int32_t trajectories, real extinction, int32_t threads = 1) {
    e.settings.carlo_threads = threads;
    return monte_carlo(e, {steps, trajectories, extinction, 1e7L}, {});
  }
};

class keeping_sink final : public viability_sink {
 public:
  std::vector<model_viability> models;
  void viability_found(const model_viability& v) override { models.push_back(v); }
};

// Without randomness the five trajectories are identical, so quantiles, passage times and risks
// can all be worked out by hand from one curve.
TEST_F(viability_test, RecordsOfADeterministicDeclineGiveItsPassageAndRisks) {
  load_model(e, decline_model);
  ASSERT_TRUE(carlo(20, 5, 50));
  ASSERT_NE(e.last_carlo, nullptr);
  const viability_records& r = *e.last_carlo;
  ASSERT_EQ(r.trajectories(), 5);
  // About 12.16. The population falls at each step, so this is both its final value and its
  // minimum.
  const real last = 100 * std::pow(0.9L, 20);
  for (int32_t j = 1; j <= 5; ++j) {
    // 100 * 0.9^6 = 53.1 and 100 * 0.9^7 = 47.8: below 50 first at step 7.
    EXPECT_EQ(r.first_below[r.index(j, 1)], 7);
    EXPECT_NEAR(static_cast<double>(r.minimum[r.index(j, 1)]), static_cast<double>(last), 1e-12);
    EXPECT_NEAR(static_cast<double>(r.final[r.index(j, 1)]), static_cast<double>(last), 1e-12);
  }
  const model_viability v = viability_of(r, 1, threshold_values(20, 0, 100));
  // Ties: every quantile is the common value.
  for (real q : v.minimum_quantiles) EXPECT_NEAR(static_cast<double>(q), static_cast<double>(last), 1e-12);
  for (const passage_quantile& q : v.passage_quartiles) {
    EXPECT_TRUE(q.reached);
    EXPECT_EQ(q.t, 7);
  }
  // All five fall at step 7, so the share fallen jumps from 0 to 1 there with nothing in between.
  EXPECT_EQ(cumulative_at(v, 6), 0);
  EXPECT_EQ(cumulative_at(v, 7), 1);
  // Five equal minima have no spread. Either no standard error is given or it is zero up to
  // rounding.
  EXPECT_FALSE(v.has_minimum_se && v.minimum_se > 1e-12);
  for (const threshold_risk& risk : v.risks) {
    // Minimum and final size coincide here, so both risks change at the same point: thresholds
    // above 12.16 count all five trajectories, lower ones count none.
    const int64_t expected = risk.threshold > last ? 5 : 0;
    EXPECT_EQ(risk.interval.count, expected) << static_cast<double>(risk.threshold);
    EXPECT_EQ(risk.terminal.count, expected);
  }
}

TEST_F(viability_test, RecordsAreTheSameOnOneTwoAndSevenThreads) {
  load_model(e, noisy_model);
  std::vector<viability_records> runs;
  // 300 trajectories do not divide evenly by 7 (7 * 42 = 294), so the threads cannot all get equal
  // shares.
  for (int32_t threads : {1, 2, 7}) {
    ASSERT_TRUE(carlo(40, 300, 2, threads));
    // A copy, because the next run replaces the records held by the engine.
    runs.push_back(*e.last_carlo);
  }
  // Exact equality of whole vectors: neither the order of trajectories nor the last bit of a value
  // may depend on the number of threads.
  for (size_t k = 1; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k].minimum, runs[0].minimum);
    EXPECT_EQ(runs[k].final, runs[0].final);
    EXPECT_EQ(runs[k].first_below, runs[0].first_below);
    EXPECT_EQ(runs[k].escaped, runs[0].escaped);
  }
}

TEST_F(viability_test, ExtinctionsInTheRecordsAreTheRunsExtinctions) {
  load_model(e, noisy_model);
  struct counting_view final : carlo_observer {
    int32_t extinct = 0;
    // Models are numbered from 1, here as in the records. This count comes from the run itself, so
    // it gives an independent figure to hold against the records.
    void carlo_end(engine&, const carlo_result& result) override { extinct = result.models[1].extinct; }
  } view;
  carlo_observer* views[] = {&view};
  e.settings.carlo_threads = 1;
  ASSERT_TRUE(monte_carlo(e, {40, 200, 2, 1e7L}, views));
  const model_viability v = viability_of(*e.last_carlo, 1, {});
  EXPECT_EQ(v.extinction.count, view.extinct);
  // These bounds keep the comparison meaningful: with no extinctions, or nothing but extinctions,
  // a wrong count could still agree.
  EXPECT_GT(view.extinct, 0);
  EXPECT_LT(view.extinct, 200);
}

TEST_F(viability_test, ARunBrokenOffLeavesNoRecords) {
  load_model(e, noisy_model);
  // The completed run comes first so that there are records to lose. The null pointer below then
  // shows that the broken run removed them and did not leave old figures standing.
  ASSERT_TRUE(carlo(10, 20, 1));
  testing::counting_stop stop;
  stop.stop_at = 30;
  const testing::scoped_stop scoped(e, stop);
  EXPECT_FALSE(carlo(10, 20, 1));
  EXPECT_EQ(e.last_carlo, nullptr);
}

TEST_F(viability_test, OneTrajectoryHasNoStandardError) {
  load_model(e, noisy_model);
  ASSERT_TRUE(carlo(10, 1, 1));
  const model_viability v = viability_of(*e.last_carlo, 1, threshold_values(3, 0, 6));
  EXPECT_EQ(v.trajectories, 1);
  EXPECT_FALSE(v.has_minimum_se);
  // With a single minimum the 5% and the 95% quantile are that same value. A spread cannot be
  // estimated from one trajectory, since its formula divides by M - 1 = 0.
  EXPECT_EQ(v.minimum_quantiles[0], v.minimum_quantiles[4]);
}

TEST_F(viability_test, NobodyFallingLeavesEveryQuartileBeyondTheHorizon) {
  // The population stays at 10, above the threshold of 1, for the whole run.
  load_model(e, "defmod pop(1)\nrel: r\n\ndefrel r\nn = n\n\ndefvar n = 10\n");
  ASSERT_TRUE(carlo(12, 4, 1));
  const model_viability v = viability_of(*e.last_carlo, 1, {});
  EXPECT_EQ(v.extinction.count, 0);
  for (const passage_quantile& q : v.passage_quartiles) EXPECT_FALSE(q.reached);
  // No passage means no steps in the cumulative curve, and cumulative_at has to answer 0 for an
  // empty curve, even at the horizon.
  EXPECT_TRUE(v.cumulative.empty());
  EXPECT_EQ(cumulative_at(v, 12), 0);
}

// The rows include both ends, where the interval must touch 0 or 1 exactly. For 0 of 10 the upper
// end is z^2 / (n + z^2) with z = 1.96, that is 3.84 / 13.84 = 0.2775.
TEST(viability_figures, WilsonIntervalsMatchTheirFormula) {
  // Reference values computed independently to 20 digits.
  struct { int64_t k, n; double low, high; } cases[] = {
      {0, 10, 0.0, 0.27753279986288925272},
      {3, 10, 0.10779126740630102097, 0.60322185253885468012},
      {10, 10, 0.72246720013711074728, 1.0},
      {1, 1, 0.20654931437723738797, 1.0},
      {7, 200, 0.01705554200856718785, 0.07047061152229072962},
  };
  for (const auto& c : cases) {
    const wilson_interval w = wilson_of(c.k, c.n);
    EXPECT_NEAR(static_cast<double>(w.p), static_cast<double>(c.k) / static_cast<double>(c.n), 1e-15);
    EXPECT_NEAR(static_cast<double>(w.low), c.low, 1e-14);
    EXPECT_NEAR(static_cast<double>(w.high), c.high, 1e-14);
  }
}

TEST(viability_figures, QuantilesInterpolateBetweenOrderStatisticsAndPassagesAreCensored) {
  // Filled by hand, one entry a trajectory at the same position in each vector. The second
  // trajectory, for instance, has minimum 9 and final size 9, never fell (first_below is 0) and
  // escaped.
  viability_records r;
  r.steps = 10;
  r.model_count = 1;
  r.model_names = {"pop"};
  r.initial = {10};
  // Minima 1, 2, 2, 2, 9 (ties), passages at 3, 3 and 8, two censored.
  r.minimum = {2, 9, 1, 2, 2};
  r.final = {4, 9, 0, 3, 5};
  r.first_below = {3, 0, 8, 3, 0};
  r.escaped = {0, 1, 0, 0, 0};
  const model_viability v = viability_of(r, 1, threshold_values(2, 0, 10));
  // h = 4p: 0.2 -> 1 + 0.2(2 - 1); 1 -> 2; 2 -> 2; 3 -> 2; 3.8 -> 2 + 0.8(9 - 2).
  const double want[] = {1.2, 2, 2, 2, 7.6};
  for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(static_cast<double>(v.minimum_quantiles[k]), want[k], 1e-15);
  EXPECT_NEAR(static_cast<double>(v.minimum_mean), 3.2, 1e-15);
  // s^2 = (1.44 + 33.64 + 4.84 + 1.44 + 1.44) / 4 = 10.7; SE = sqrt(10.7 / 5).
  EXPECT_NEAR(static_cast<double>(v.minimum_se), std::sqrt(10.7 / 5), 1e-15);
  // Fallen by t: 2/5 at 3, 3/5 at 8. Quartile ranks ceil(5q): 2, 3, 4.
  EXPECT_EQ(v.passage_quartiles[0].t, 3);
  EXPECT_EQ(v.passage_quartiles[1].t, 8);
  EXPECT_FALSE(v.passage_quartiles[2].reached);
  EXPECT_NEAR(static_cast<double>(cumulative_at(v, 2)), 0, 1e-15);
  // The curve is a step function: at 5 it still holds the 2/5 from step 3.
  EXPECT_NEAR(static_cast<double>(cumulative_at(v, 5)), 0.4, 1e-15);
  EXPECT_NEAR(static_cast<double>(cumulative_at(v, 10)), 0.6, 1e-15);
  // Extinct trajectories are those with a nonzero first_below: 3, 8 and 3.
  EXPECT_EQ(v.extinction.count, 3);
  EXPECT_EQ(v.escape.count, 1);
  // Thresholds 0 and 10: nothing below 0, everything below 10.
  EXPECT_EQ(v.risks[0].interval.count, 0);
  EXPECT_EQ(v.risks[1].interval.count, 5);
  EXPECT_EQ(v.risks[1].terminal.count, 5);
}

TEST(viability_figures, RecordsOfConsecutivePartsJoinByAppending) {
  viability_records a, b;
  a.model_count = b.model_count = 2;
  a.allocate(2);
  b.allocate(3);
  // Trajectory 3 of the second part, model 2. After the two trajectories of the first part it
  // becomes number 2 + 3 = 5, and its model number stays the same.
  b.minimum[b.index(3, 2)] = 7;
  a.append(b);
  EXPECT_EQ(a.trajectories(), 5);
  EXPECT_EQ(a.minimum[a.index(5, 2)], 7);
}

// The order matters: the command is first tried with no run to report on, then with wrong
// arguments after a run, so each message has a single cause.
TEST_F(viability_test, TheCommandReportsOrSaysWhyNot) {
  load_model(e, decline_model);
  command_front front;
  command_session session{e, front};
  viability_command(session, "");
  EXPECT_EQ(out.lines.back(), "Error: Interp - no Monte Carlo run");
  ASSERT_TRUE(carlo(20, 5, 50));
  viability_command(session, "0");
  EXPECT_EQ(out.lines.back(), "Error: Interp - number of thresholds < 1");
  viability_command(session, "3 5");
  EXPECT_EQ(out.lines.back(), "Error: Interp - Min and Max values expected");
  viability_command(session, "3 9 5");
  EXPECT_EQ(out.lines.back(), "Error: Interp - Min > Max");
  viability_command(session, "x");
  EXPECT_EQ(out.lines.back(), "Error: Interp - number of thresholds expected");
  // Remembers where the report begins, since the earlier error messages are still in the captured
  // output.
  const size_t before = out.lines.size();
  viability_command(session, "2 0 100");
  ASSERT_GT(out.lines.size(), before);
  EXPECT_EQ(out.lines[before], "Viability of model pop (M = 5; T = 20; extinction threshold = 50.00)");
  // All five trajectories fall below 50. For 5 of 5 the lower Wilson end is n / (n + z^2) = 5 /
  // 8.84 = 0.5655.
  EXPECT_EQ(out.lines[before + 1], "  Probability of extinction [95% CI]: 1.0000 [0.5655, 1.0000]");
}

TEST(viability_picture, NamesEveryCurveAndSpansThresholdsAndBands) {
  model_viability v;
  // The first interval of a row is the risk of ever falling below the threshold, the second the
  // risk of being below it at the end.
  v.risks = {{0, wilson_of(0, 4), wilson_of(0, 4)}, {5, wilson_of(2, 4), wilson_of(1, 4)},
             {10, wilson_of(4, 4), wilson_of(3, 4)}};
  // Quantiles in the order 5, 25, 50, 75 and 95%. The last one lies beyond the highest threshold,
  // 10, on purpose.
  v.minimum_quantiles = {1, 2, 3, 4, 12};
  const risk_picture p = risk_picture_of(v);
  std::vector<std::string> names;
  for (const named_curve& c : p.curves) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"P(min N < x)", "  95% interval", "P(N(T) < x)", "  95% interval",
                                             "min N: median", "min N: 25-75%", "min N: 5-95%"}));
  EXPECT_EQ(p.curves[0].y, (std::vector<real>{0, 0.5L, 1}));
  // A band goes out along the low ends and back along the high ones.
  ASSERT_EQ(p.curves[1].x.size(), 6u);
  EXPECT_EQ(p.curves[1].x[3], 10);
  EXPECT_EQ(p.curves[1].y[3], v.risks[2].interval.high);
  EXPECT_EQ(p.curves[6].x, (std::vector<real>{1, 1, 12, 12}));
  EXPECT_EQ(p.x_min, 0);
  // The axis must reach the 95% quantile at 12, not stop at the last threshold.
  EXPECT_EQ(p.x_max, 12);
}

}  // namespace
}  // namespace kav
