/*
 * Drives whole runs, parameter sweeps and Monte Carlo simulations on small models and checks what
 * observers, the output sink and files receive. A test defines a model, calls initialise to set
 * time 0, then run or monte_carlo; a second run without initialise goes on from the time reached.
 * Recorders collect the callbacks, and the engine's state is read afterwards for times,
 * populations and seeds. Further tests check the figures of a report, the sampling interval and
 * the range of the loop counter without any simulation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcarlo.h"
#include "jeval_step.h"
#include "jrun.h"
#include "jsyntax_print.h"
#include "model_builder.h"
#include "test_stop.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Records what a run tells its observers.
class recorder final : public run_observer, public carlo_observer {
 public:
  lines events;
  std::vector<real> finals;  // the first model's population at each trajectory end

  void run_start(engine& e, const run_record& r) override {
    events.push_back("start t0=" + std::to_string(r.t0) + (r.parameter ? " parameter" : ""));
    (void)e;
  }
  void run_step(engine&, const run_record&, int32_t i) override {
    events.push_back("step " + std::to_string(i));
  }
  void run_end(engine&, const run_record&) override { events.push_back("end"); }

  // The population is read here because monte_carlo leaves the engine back at time 0, where this
  // value is gone. Models count from 1.
  void trajectory_end(engine& e, const trajectory_state&) override { finals.push_back(e.st.models[1].pop); }
};

class run_test : public testing::engine_test {
 protected:
  recorder watcher;
  run_observer* views[1] = {&watcher};

  std::string file_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(run_test, ObserversSeeStartStepsAndEndThenRatesAreWritten) {
  testing::define_birds(e);
  initialise(e);
  run(e, 2, 1, views);
  EXPECT_EQ(watcher.events, (lines{"start t0=0", "step 1", "step 2", "end"}));
  // N: 30 -> 51 -> 63.3; rate (63.3 / 30)^(1/2).
  EXPECT_EQ(out.lines, (lines{"Model birds -> pop = 63.3", "  growth rate from [t = 0] -> 1.452584"}));
}

TEST_F(run_test, ASecondRunAddsTheRateFromItsStart) {
  testing::define_birds(e);
  initialise(e);
  run(e, 1, 1, {});
  out.clear();
  run(e, 1, 1, {});
  // 30 -> 51 -> 63.3: from 0, sqrt(63.3 / 30); from 1, 63.3 / 51.
  EXPECT_EQ(out.lines, (lines{"Model birds -> pop = 63.3", "  growth rate from [t = 0] -> 1.452584",
                              "  growth rate from [t = 1] -> 1.241176"}));
}

TEST_F(run_test, ARunEndingAtTimeZeroHasNoRate) {
  testing::define_birds(e);
  initialise(e);
  run(e, 0, 10, {});
  // A rate is the population ratio to the power 1 / t, which t = 0 leaves undefined, so a dash is
  // written.
  EXPECT_EQ(out.lines, (lines{"Model birds -> pop = 30.0", "  growth rate from [t = 0] -> -"}));
}

TEST_F(run_test, AZeroPopulationCountsAsLogZero) {
  const int32_t x = testing::define_var(e, "x", "5");
  testing::define_relation_model(e, "dies", {"r"}, {x}, {"0"});
  initialise(e);
  run(e, 2, 1, {});
  // ln0(0) = 0: exp((0 - ln 5) / 2).
  EXPECT_EQ(out.lines, (lines{"Model dies -> pop = 0.0", "  growth rate from [t = 0] -> 0.447214"}));
}

TEST_F(run_test, TheStopCheckCanEndTheLoopAndTheEndStillComes) {
  testing::define_birds(e);
  initialise(e);
  testing::counting_stop stop;
  // Stopping at the first call still leaves step 1 computed, observed and reported as done; only
  // steps 2 to 5 are left out.
  stop.stop_at = 1;
  testing::scoped_stop asked(e, stop);
  run(e, 5, 1, views);
  EXPECT_EQ(watcher.events, (lines{"start t0=0", "step 1", "end"}));
  EXPECT_EQ(st.vars[st.time_var].value, 1);
  ASSERT_EQ(stop.calls(), 1);
  EXPECT_EQ(stop.reports[0].unit, progress_unit::time_steps);
  EXPECT_EQ(stop.reports[0].done, 1);
  EXPECT_EQ(stop.reports[0].total, 5);
}

// Watches every k-th step only.
class sparse_watcher final : public run_observer {
 public:
  explicit sparse_watcher(int32_t k) : k_(k) {}
  std::vector<int32_t> steps;
  void run_step(engine&, const run_record&, int32_t i) override { steps.push_back(i); }
  // An interval k selects the multiples of k, and 0 selects no step at all.
  int32_t step_interval(const run_record&) override { return k_; }

 private:
  int32_t k_;
};

TEST_F(run_test, AnObserverIsCalledOnlyAtTheStepsItWatches) {
  testing::define_birds(e);
  initialise(e);
  sparse_watcher every_third(3), none(0);
  run_observer* list[3] = {&every_third, &none, &watcher};
  testing::counting_stop stop;
  testing::scoped_stop asked(e, stop);
  run(e, 10, 1, list);
  EXPECT_EQ(every_third.steps, (std::vector<int32_t>{3, 6, 9}));
  EXPECT_TRUE(none.steps.empty());
  // Whether to go on is still asked after every step, with the step done.
  ASSERT_EQ(stop.calls(), 10);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(stop.reports[static_cast<size_t>(i - 1)].done, i);
  // A start, ten steps and an end: the sparse watchers beside it don't thin the recorder's calls.
  EXPECT_EQ(watcher.events.size(), 12u);
}

TEST_F(run_test, FilesGetTheStartAndEverySthStepAndAreFlushed) {
  testing::define_birds(e);
  initialise(e);
  const std::string name = (std::filesystem::temp_directory_path() / "kav_run_file.txt").string();
  const int32_t i = new_file(e, name);
  st.files[i].stream = std::fopen(name.c_str(), "w");
  st.files[i].var_count = 2;
  st.files[i].vars[1] = find_var(e, find_name(e, "ratio"));
  st.files[i].vars[2] = st.time_var;
  st.files[i].precision[1] = 2;
  run(e, 5, 2, {});
  // The stream is still open here, so these short rows can be read back only if run flushed them.
  // With s = 2 they are steps 0, 2 and 4; the last step, 5, adds none.
  EXPECT_EQ(file_text(name), "     0 0.33 0.0000\n     2 0.50 2.0000\n     4 0.52 4.0000\n");
  close_files(e);
  std::filesystem::remove(name);
}

TEST_F(run_test, ParameterRunSweepsMinPlusKStepAndRestores) {
  testing::define_birds(e);
  initialise(e);
  set_default_text_list(e, 20);
  const int32_t f = find_var(e, find_name(e, "f"));
  const term own = st.vars[f].def;
  start_parameter_mode(e, f, 0, 1, 0.25L);
  run_observer* list[1] = {&watcher};
  parameter_run(e, 1, list);
  lines values;
  for (const std::string& line : out.lines)
    if (line.rfind("f -> ", 0) == 0) values.push_back(line);
  EXPECT_EQ(values, (lines{"f -> 0", "f -> 0.25", "f -> 0.5", "f -> 0.75", "f -> 1"}));
  EXPECT_EQ(watcher.events.front(), "start t0=0 parameter");
  EXPECT_FALSE(e.settings.param_mode);
  EXPECT_EQ(st.vars[f].def, own);
  EXPECT_EQ(st.vars[st.time_var].value, 0);
}

// While a parameter run replaces a variable's definition, its own one is
// referenced only by the run settings: collections must keep it.
TEST_F(run_test, TheSavedDefinitionSurvivesCollections) {
  testing::define_birds(e);
  const int32_t g = testing::define_var(e, "g", "f*2+s0/3");
  start_parameter_mode(e, g, 0, 1, 1);
  while (st.free_cell != 0 || st.cell_top < max_cells) new_cell(e, 'g', tag_char, 0);
  new_cell(e, 'g', tag_char, 0);  // collects
  // Asking for three times the table's size reuses any freed real; had the saved 2 or 3 been
  // freed, a value from 1000 up would stand in the text below.
  for (int k = 0; k < 3 * max_reals; ++k) new_real(e, 1000 + k);
  end_parameter_mode(e);
  EXPECT_EQ(term_text(e, st.vars[g].def), "f * 2 + (s0 / 3)");
}

TEST(carlo_interval_test, AtMostAHundredSamples) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 1},      {50, 1},     {51, 10},
                                               {500, 10},   {501, 100},  {5000, 100},
                                               {5001, 1000}, {50000, 1000}, {50001, 500},
                                               {123456, 1234}};
  // Up to 50000 steps the intervals are powers of ten that give at most 50 samples, as 5000 / 100;
  // above, they are a hundredth of the steps rounded down: 123456 gives 1234 and 100 samples.
  for (auto [steps, interval] : cases) EXPECT_EQ(course_interval(steps), interval) << steps;
}

class carlo_test : public run_test {
 protected:
  carlo_observer* carlo_views[1] = {&watcher};
};

// Trajectory j uses seed base + j - 1, so one trajectory is a plain run of T
// steps from time 0 with the base seed.
TEST_F(carlo_test, OneTrajectoryRepeatsAPlainRun) {
  testing::define_survivors(e);
  initialise(e);
  run(e, 7, 10, {});
  const real plain = st.models[1].pop;
  // Three more steps move the engine on from the state to be matched, so the equality below shows
  // that monte_carlo starts over by itself.
  run(e, 3, 10, {});
  carlo_request request;
  request.steps = 7;
  request.trajectories = 1;
  EXPECT_TRUE(monte_carlo(e, request, carlo_views));
  ASSERT_EQ(watcher.finals.size(), 1u);
  EXPECT_EQ(watcher.finals[0], plain);
  EXPECT_EQ(st.vars[st.time_var].value, 0);
  EXPECT_EQ(e.rng.current_seed, e.rng.base_seed);
}

TEST_F(carlo_test, TrajectoriesUseSuccessiveSeeds) {
  testing::define_survivors(e);
  initialise(e);
  e.rng.base_seed = e.rng.current_seed = 2000;
  carlo_request request;
  request.steps = 5;
  request.trajectories = 3;
  monte_carlo(e, request, carlo_views);
  for (int32_t j = 1; j <= 3; ++j) {
    // Replay trajectory j by hand with seeds 2000, 2001 and 2002, each set before initialise and
    // run. The finals count from 0, hence j - 1.
    e.rng.current_seed = 2000 + j - 1;
    initialise(e);
    run(e, 5, 10, {});
    EXPECT_EQ(watcher.finals[j - 1], st.models[1].pop) << j;
  }
}

// Watches the fates the loop decides.
class fate_recorder final : public carlo_observer {
 public:
  int32_t model = 1;
  bool extinct = false, escaped = false;
  // Each trajectory end overwrites the two flags, so after monte_carlo they hold the fate of the
  // last trajectory. The models watched here draw no random numbers, so their trajectories agree.
  void trajectory_end(engine&, const trajectory_state& t) override {
    extinct = t.extinct[model];
    escaped = t.escaped[model];
  }
};

TEST_F(carlo_test, AThresholdPopulationLivesAndZeroDiesEvenAtThresholdZero) {
  const int32_t x = testing::define_var(e, "x", "2");
  testing::define_relation_model(e, "flat", {"r"}, {x}, {"x"});
  initialise(e);
  fate_recorder fates;
  carlo_observer* list[1] = {&fates};
  // A request lists steps, trajectories, extinction threshold and escape threshold. The population
  // stays at 2, which isn't below the threshold 2, so it lives; with 1 and 1.5 next it escapes
  // instead.
  monte_carlo(e, {3, 2, 2, 10}, list);
  EXPECT_FALSE(fates.extinct);
  monte_carlo(e, {3, 2, 1, 1.5L}, list);
  EXPECT_TRUE(fates.escaped);
  EXPECT_FALSE(fates.extinct);
  const int32_t z = testing::define_var(e, "z", "1");
  testing::define_relation_model(e, "gone", {"rz"}, {z}, {"0"});
  initialise(e);
  fates.model = 2;
  // A population of 0 isn't below the threshold 0; it counts as extinct because it is zero.
  monte_carlo(e, {3, 2, 0, 10}, list);
  EXPECT_TRUE(fates.extinct);
  EXPECT_EQ(st.models[2].pop, 1);  // back at time 0
}

// The conditional mean times are means over n_ext (n_esc) trajectories:
// their standard errors divide by n_ext (n_esc), not by M.
TEST_F(carlo_test, ConditionalMeanTimesDivideByTheirOwnCount) {
  testing::define_survivors(e);
  initialise(e);
  carlo_result r;
  r.request = {10, 8, 1, 15};
  model_sums& m = r.models[1];
  m.extinct = 2;  // times 2 and 4
  // The pair holds the sum of the times and of their squares: 2 + 4 = 6 and 4 + 16 = 20.
  m.extinction_time = 6;
  m.extinction_time2 = 20;
  m.escaped = 4;  // times 1, 1, 3, 3
  m.escape_time = 8;
  m.escape_time2 = 20;
  const model_report report = report_of(e, r, 1);
  // Over all 8 trajectories the survivors count as time 0: 6 / 8 = 0.75. Over the 2 extinct ones
  // the mean is 3 and the variance 20 / 2 - 9 = 1, so the error is the root of 1 / 2.
  EXPECT_EQ(report.extinction_time.mean, 0.75L);
  EXPECT_EQ(report.extinction_time_extinct.mean, 3);
  EXPECT_NEAR(static_cast<double>(report.extinction_time_extinct.se), std::sqrt(1.0 / 2), 1e-15);
  EXPECT_NEAR(static_cast<double>(report.extinction_time.se), std::sqrt((2.5 - 0.5625) / 8), 1e-15);
  EXPECT_EQ(report.escape_time_escaped.mean, 2);
  EXPECT_NEAR(static_cast<double>(report.escape_time_escaped.se), std::sqrt(1.0 / 4), 1e-15);
  EXPECT_EQ(report.extinction_probability, 0.25L);
  EXPECT_EQ(report.alive, 6);
}

TEST_F(carlo_test, NegativeVariancesHaveNoError) {
  // The variance is the mean square less the squared mean, 2.9 / 3 - 1, about -0.03, whose root
  // would be NaN. Exactly 0, as in the second case, is a valid error.
  const estimate e1 = estimate_of(3, 2.9L, 3, 3);  // mean 1, variance < 0
  EXPECT_FALSE(e1.has_se);
  const estimate e2 = estimate_of(3, 3, 3, 3);
  EXPECT_TRUE(e2.has_se);
  EXPECT_EQ(e2.se, 0);
}

TEST(loop_count_test, CountsPastTheLargestCommandCount) {
  // Runs, trajectories and parameter runs count to 2147483647 (the most a
  // command accepts) and one more, where the loop ends.
  static_assert(std::numeric_limits<loop_count>::max() > std::numeric_limits<int32_t>::max());
  // A 32-bit counter could not pass a limit of 2147483647: the increment would overflow, which is
  // undefined for signed integers, and a test such as i <= n could never turn false.
  loop_count i = std::numeric_limits<int32_t>::max();
  ++i;
  EXPECT_GT(i, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace kav
