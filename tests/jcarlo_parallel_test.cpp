// Monte Carlo runs on several threads give, byte for byte, what one thread
// gives: kavc's whole output (table, means, reports, time courses, the
// messages of evaluation errors in their places) and its per-trajectory
// file lines, for 1, 2 and 7 threads; a run broken off holds whole
// trajectories only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "jcarlo.h"
#include "jcarlo_parallel.h"
#include "jeval_step.h"
#include "jsyntax_text.h"
#include "kavc_console.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// kavc's whole output and its file after running `commands` on `model`
// with the given thread count.
struct kavc_outcome {
  std::string output;
  std::string file;
};

kavc_outcome run_kavc_with(const std::string& model, const std::string& commands, int32_t threads,
                           bool fast = false) {
  const fs::path dir = fs::temp_directory_path() /
                       ("kav_carlo_threads_" + std::to_string(threads) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  write_text("model.kav", model);
  write_text("commands.cmd", commands);
  std::FILE* console = std::tmpfile();
  std::FILE* keyboard = std::tmpfile();
  kavc_options options;
  options.threads = threads;
  options.fast_variates = fast;
  run_kavc({"model.kav", "commands.cmd"}, keyboard, console, options);
  std::fflush(console);
  std::rewind(console);
  kavc_outcome outcome;
  for (int c; (c = std::fgetc(console)) != EOF;) outcome.output.push_back(static_cast<char>(c));
  std::fclose(console);
  std::fclose(keyboard);
  outcome.file = read_text("traj.txt");
  fs::current_path(old);
  fs::remove_all(dir);
  return outcome;
}

// Births and survivals drawn per individual, a derived variable whose
// logarithm fails whenever the population is small (an evaluation error in
// the middle of some trajectories), and the text list, scatter list and a
// file of every kind of line.
const char* const viability_model =
    "defmod pop(3)\n"
    "rel: rj, rs, ra\n"
    "\n"
    "defrel rj\n"
    "juv = poissonf(adult, fec)\n"
    "\n"
    "defrel rs\n"
    "sub = binomf(juv, 0.4)\n"
    "\n"
    "defrel ra\n"
    "adult = binomf(sub, 0.5) + binomf(adult, 0.6)\n"
    "\n"
    "defvar fec = 2\n\n"
    "defvar juv = 8\n\n"
    "defvar sub = 3\n\n"
    "defvar adult = 4\n\n"
    "defvar low = ln(adult - 2)\n";

const char* const viability_commands =
    "text adult low\n"
    "scatter juv adult\n"
    "file traj.txt adult juv:2\n"
    "montecarlo 60 37 1 40\n"
    "text off\n"
    "montecarlo 7 50 2 30\n";

// A stage matrix with a random survival, mostly zeros: the step skips them.
const char* const stage_model =
    "defmod stage(4)\n"
    "mat: a\n"
    "vec: w\n"
    "\n"
    "defmat a(4)\n"
    "0, 0, 1.2, 2#\n"
    "s, 0, 0, 0\n"
    "0, 0.5, 0, 0\n"
    "0, 0, 0.7, 0.8\n"
    "\n"
    "defvec w(4)\n"
    "n1, n2, n3, n4\n"
    "\n"
    "defvar s = betaf(3, 4)\n\n"
    "defvar n1 = 10\n\n"
    "defvar n2 = 5\n\n"
    "defvar n3 = 3\n\n"
    "defvar n4 = 2\n";

const char* const stage_commands =
    "text n1 n4\n"
    "file traj.txt n1 n4:3\n"
    "montecarlo 120 23 0.5 200\n";

struct case_text {
  const char* name;
  const char* model;
  const char* commands;
};

class carlo_threads_test : public ::testing::TestWithParam<case_text> {};

TEST_P(carlo_threads_test, EveryThreadCountGivesTheSameBytes) {
  const case_text c = GetParam();
  const kavc_outcome one = run_kavc_with(c.model, c.commands, 1);
  ASSERT_NE(one.output.find("Probability of extinction"), std::string::npos) << one.output;
  ASSERT_FALSE(one.file.empty());
  for (const int32_t threads : {2, 7}) {
    const kavc_outcome many = run_kavc_with(c.model, c.commands, threads);
    EXPECT_EQ(many.output, one.output) << threads << " threads";
    EXPECT_EQ(many.file, one.file) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    models, carlo_threads_test,
    ::testing::Values(case_text{"viability", viability_model, viability_commands},
                      case_text{"stage", stage_model, stage_commands}),
    [](const ::testing::TestParamInfo<case_text>& info) { return std::string(info.param.name); });

TEST(carlo_threads_test_errors, EvaluationErrorsKeepTheirPlaces) {
  const kavc_outcome one = run_kavc_with(viability_model, viability_commands, 1);
  EXPECT_NE(one.output.find("Error: Eval - "), std::string::npos) << one.output;
  EXPECT_EQ(run_kavc_with(viability_model, viability_commands, 7).output, one.output);
}

// Watches the run for a stop check that stops it once trajectory `last`
// has ended, and keeps the run's sums as they stand at that moment.
class breaker final : public carlo_observer {
 public:
  int32_t last = 0;
  int32_t ended = 0;
  const carlo_result* live = nullptr;
  carlo_result at_break;
  bool broke = false;
  void carlo_start(engine&, const carlo_result& result) override { live = &result; }
  void trajectory_end(engine&, const trajectory_state& t) override { ended = t.number; }
  bool should_stop() {
    if (ended < last) return false;
    if (!broke) at_break = *live;
    broke = true;
    return true;
  }
  void carlo_end(engine&, const carlo_result& result) override { at_break = result; }
};

class carlo_break_test : public testing::engine_test {
 protected:
  void SetUp() override {
    testing::load_model(e, viability_model);
    e.text.count = 0;
  }
  carlo_result run_until(int32_t trajectories, int32_t last, int32_t threads) {
    e.settings.carlo_threads = threads;
    breaker b;
    b.last = last;
    carlo_observer* list[1] = {&b};
    testing::counting_stop stop;
    stop.stop_when = [&b](const progress&) { return b.should_stop(); };
    testing::scoped_stop asked(e, stop);
    monte_carlo(e, {60, trajectories, 1, 40}, list);
    return b.at_break;
  }
};

// The sums of a run broken off after trajectory 9 are those of a run of 9
// trajectories: every figure of the block being added up covers
// trajectories 1..9, none in part.
TEST_F(carlo_break_test, ABrokenRunHoldsWholeTrajectoriesInOrder) {
  const carlo_result whole = run_until(9, 1000, 1);
  ASSERT_EQ(whole.done, 9);
  for (const int32_t threads : {1, 2, 7}) {
    const carlo_result broken = run_until(40, 9, threads);
    EXPECT_EQ(broken.done, 9) << threads;
    const model_sums& a = whole.models[1];
    const model_sums& b = broken.block.models[1];
    EXPECT_EQ(a.extinct, b.extinct) << threads;
    EXPECT_EQ(a.escaped, b.escaped) << threads;
    EXPECT_EQ(a.final_pop, b.final_pop) << threads;
    EXPECT_EQ(a.log_rate2, b.log_rate2) << threads;
    EXPECT_EQ(a.alive_step_sum, b.alive_step_sum) << threads;
    for (int32_t c = 1; c <= course_row_count(whole); ++c) {
      EXPECT_EQ(a.course[c].sum2, b.course[c].sum2) << threads << " sample " << c;
      EXPECT_EQ(a.course[c].extinct, b.course[c].extinct) << threads << " sample " << c;
    }
  }
  // The models are back at time 0 with the base seed.
  EXPECT_EQ(st.vars[st.time_var].value, 0);
  EXPECT_EQ(e.rng.current_seed, e.rng.base_seed);
}

// The stop check is asked on the calling thread only, with trajectory j of M
// in trajectory order, on any thread count.
TEST_F(carlo_break_test, OnlyTheCallingThreadAsksTheStopCheckInTrajectoryOrder) {
  for (const int32_t threads : {1, 2, 7}) {
    e.settings.carlo_threads = threads;
    testing::counting_stop stop;
    bool other_thread = false;
    const std::thread::id caller = std::this_thread::get_id();
    stop.stop_when = [&](const progress&) {
      if (std::this_thread::get_id() != caller) other_thread = true;
      return false;
    };
    testing::scoped_stop asked(e, stop);
    EXPECT_TRUE(monte_carlo(e, {20, 12, 1, 40}, {}));
    EXPECT_FALSE(other_thread) << threads;
    ASSERT_GT(stop.calls(), 0) << threads;
    int64_t last = 1;
    for (const progress& p : stop.reports) {
      EXPECT_EQ(p.unit, progress_unit::trajectories) << threads;
      EXPECT_EQ(p.total, 12) << threads;
      EXPECT_GE(p.done, last) << threads;
      EXPECT_LE(p.done, 12) << threads;
      last = p.done;
    }
    // One thread asks after every step; several ask while they wait and
    // between trajectories (after trajectory M nothing is left to ask for).
    if (threads == 1) {
      EXPECT_EQ(stop.calls(), 20 * 12);
      EXPECT_EQ(last, 12);
    }
  }
}

// Samples one variable every `interval` steps (none for 0).
class sampling_observer final : public carlo_observer {
 public:
  int32_t interval = 1;
  carlo_sampling sampling(const carlo_result&) override { return {interval, {1}}; }
};

TEST_F(carlo_break_test, ThreadCountFollowsSettingTrajectoriesAndMemory) {
  carlo_result r;
  r.request = {50, 100, 1, 1e7L};
  r.share = {1, 100};
  sampling_observer o;
  carlo_observer* list[1] = {&o};
  e.settings.carlo_threads = 7;
  EXPECT_EQ(carlo_thread_count(e, r, list), 7);
  r.request.trajectories = 3;
  r.share = {1, 3};
  EXPECT_EQ(carlo_thread_count(e, r, list), 3);
  r.request.trajectories = 1;
  r.share = {1, 1};
  EXPECT_EQ(carlo_thread_count(e, r, list), 1);
  e.settings.carlo_threads = 0;  // one per core
  r.request.trajectories = 1000;
  r.share = {1, 1000};
  EXPECT_GE(carlo_thread_count(e, r, list), 1);
  // Sampling each of ten million steps would keep too much per trajectory;
  // every thousandth, or none, does not.
  e.settings.carlo_threads = 2;
  r.request.steps = 10000000;
  EXPECT_EQ(carlo_thread_count(e, r, list), 1);
  o.interval = 1000;
  EXPECT_EQ(carlo_thread_count(e, r, list), 2);
  o.interval = 0;
  EXPECT_EQ(carlo_thread_count(e, r, list), 2);
}

// Records the samples it is handed and the trajectory ends, in the order
// they come, with the sampled values and the values the engine holds at
// each end.
class sample_recorder final : public carlo_observer {
 public:
  carlo_sampling what;
  std::vector<std::string> calls;
  std::vector<real> sampled, read;
  carlo_sampling sampling(const carlo_result&) override { return what; }
  void carlo_samples(engine&, int32_t j, int32_t first, int32_t count, std::span<const real> rows) override {
    calls.push_back("samples " + std::to_string(j) + " " + std::to_string(first) + " " + std::to_string(count));
    const size_t width = what.vars.size() + (what.extinction ? 1 : 0);
    EXPECT_EQ(rows.size(), static_cast<size_t>(count) * width);
    sampled.insert(sampled.end(), rows.begin(), rows.end());
  }
  void trajectory_end(engine& e, const trajectory_state& t) override {
    calls.push_back("end " + std::to_string(t.number));
    for (const int32_t v : what.vars) read.push_back(v >= 1 && v <= e.st.var_nb ? e.st.vars[v].value : 0);
  }
};

// Sampled values come in whole runs, in order, all before the end of their
// trajectory; the last is the value the engine holds at the end; the same
// on any thread count.
TEST_F(carlo_break_test, SamplesComeInRunsInOrderOnAnyThreadCount) {
  const int32_t adult = find_var_text(e, "adult");
  ASSERT_GT(adult, 0);
  std::vector<std::string> first_calls;
  std::vector<real> first_sampled;
  for (const int32_t threads : {1, 2, 7}) {
    e.settings.carlo_threads = threads;
    sample_recorder r;
    r.what = {3, {adult, st.time_var, 0}};  // 0 reads 0
    carlo_observer* list[1] = {&r};
    monte_carlo(e, {198, 4, 0, 1e7L}, list);
    // 66 samples a trajectory, the last at step 198, the end.
    ASSERT_EQ(r.sampled.size(), size_t{4 * 66 * 3});
    ASSERT_EQ(r.read.size(), size_t{4 * 3});
    for (size_t j = 0; j < 4; ++j)
      for (size_t v = 0; v < 3; ++v) EXPECT_EQ(r.sampled[(j * 66 + 65) * 3 + v], r.read[j * 3 + v]) << threads;
    const std::vector<std::string> expected_start{"samples 1 1 64", "samples 1 65 2", "end 1", "samples 2 1 64"};
    ASSERT_GE(r.calls.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(r.calls.begin(), r.calls.begin() + 4), expected_start) << threads;
    EXPECT_EQ(r.sampled[2], 0);
    EXPECT_EQ(r.sampled[1], 3);  // the time at sample 1
    if (threads == 1) {
      first_calls = r.calls;
      first_sampled = r.sampled;
    } else {
      EXPECT_EQ(r.calls, first_calls) << threads;
      EXPECT_EQ(r.sampled, first_sampled) << threads;
    }
  }
}

// Records each row's fate and each trajectory's end state of model 1.
class fate_recorder final : public carlo_observer {
 public:
  std::vector<std::vector<real>> fates;  // by trajectory
  std::vector<bool> extinct_at_end;
  carlo_sampling sampling(const carlo_result&) override { return {5, {1}, true}; }
  void carlo_samples(engine&, int32_t j, int32_t, int32_t count, std::span<const real> rows) override {
    if (fates.size() < static_cast<size_t>(j)) fates.resize(static_cast<size_t>(j));
    for (int32_t n = 0; n < count; ++n) fates.back().push_back(rows[static_cast<size_t>(2 * n + 1)]);
  }
  void trajectory_end(engine&, const trajectory_state& t) override { extinct_at_end.push_back(t.extinct[1]); }
};

// With the fate asked for, each row ends with 1 once the first model is
// extinct and 0 before: it never comes back, the last row agrees with the
// trajectory's end, and with a huge threshold every row is 1.
TEST_F(carlo_break_test, SampledFateIsTheFirstModelsExtinction) {
  for (const int32_t threads : {1, 2}) {
    e.settings.carlo_threads = threads;
    for (const real threshold : {real{1}, real{1e30L}}) {
      fate_recorder r;
      carlo_observer* list[1] = {&r};
      monte_carlo(e, {60, 8, threshold, 1e40L}, list);
      ASSERT_EQ(r.fates.size(), 8u);
      for (size_t j = 0; j < 8; ++j) {
        ASSERT_EQ(r.fates[j].size(), 12u);
        for (size_t k = 0; k < 12; ++k) {
          if (threshold > 1) {
            EXPECT_EQ(r.fates[j][k], 1);
          }
          if (k > 0) {
            EXPECT_GE(r.fates[j][k], r.fates[j][k - 1]);
          }
        }
        EXPECT_EQ(r.fates[j].back(), r.extinct_at_end[j] ? 1 : 0) << threads;
      }
    }
  }
}

// Every call an observer gets, in order, as (what, trajectory, a, b).
struct observer_call {
  char what = 0;  // 'S' carlo_start, 's' trajectory_start, 'v' samples, 'e' trajectory_end, 'E' carlo_end
  int32_t j = 0, a = 0, b = 0;
  bool operator==(const observer_call&) const = default;
};

class call_recorder final : public carlo_observer {
 public:
  carlo_sampling what;
  std::vector<observer_call> calls;
  void carlo_start(engine&, const carlo_result&) override { calls.push_back({'S'}); }
  void trajectory_start(engine&, const trajectory_state& t) override { calls.push_back({'s', t.number}); }
  carlo_sampling sampling(const carlo_result&) override { return what; }
  void carlo_samples(engine&, int32_t j, int32_t first, int32_t count, std::span<const real>) override {
    calls.push_back({'v', j, first, count});
  }
  void trajectory_end(engine&, const trajectory_state& t) override { calls.push_back({'e', t.number}); }
  void carlo_end(engine&, const carlo_result&) override { calls.push_back({'E'}); }
};

// The order of an observer's calls, checked rather than only described:
// carlo_start; for each trajectory in order its start, then its samples
// (in whole runs of carlo_sample_run but the last, contiguous), then its
// end; carlo_end. The same calls on 1, 2 and 7 threads.
TEST_F(carlo_break_test, AnObserverSeesOneTrajectoryAtATimeInOrderOnAnyThreadCount) {
  const int32_t adult = find_var_text(e, "adult");
  ASSERT_GT(adult, 0);
  constexpr int32_t steps = 150, trajectories = 5, every = 2;
  std::vector<observer_call> first;
  for (const int32_t threads : {1, 2, 7}) {
    e.settings.carlo_threads = threads;
    call_recorder r;
    r.what = {every, {adult}};
    carlo_observer* list[1] = {&r};
    ASSERT_TRUE(monte_carlo(e, {steps, trajectories, 0, 1e7L}, list));
    ASSERT_GE(r.calls.size(), size_t{2});
    EXPECT_EQ(r.calls.front().what, 'S');
    EXPECT_EQ(r.calls.back().what, 'E');
    size_t k = 1;
    for (int32_t j = 1; j <= trajectories; ++j) {
      ASSERT_LT(k, r.calls.size());
      EXPECT_EQ(r.calls[k++], (observer_call{'s', j}));
      int32_t next_sample = 1;
      while (k < r.calls.size() && r.calls[k].what == 'v') {
        const observer_call& c = r.calls[k++];
        EXPECT_EQ(c.j, j);
        EXPECT_EQ(c.a, next_sample);
        next_sample += c.b;
        if (next_sample - 1 < steps / every) {
          EXPECT_EQ(c.b, carlo_sample_run);
        }
      }
      EXPECT_EQ(next_sample - 1, steps / every) << j;  // every sample handed over
      ASSERT_LT(k, r.calls.size());
      EXPECT_EQ(r.calls[k++], (observer_call{'e', j}));
    }
    EXPECT_EQ(k + 1, r.calls.size());
    if (first.empty()) first = r.calls;
    else EXPECT_TRUE(r.calls == first) << threads;
  }
}

TEST(kavc_options_test, ThreadsAndVariates) {
  kavc_options options;
  std::string problem;
  EXPECT_TRUE(read_option("--threads", "7", options, problem));
  EXPECT_EQ(options.threads, 7);
  EXPECT_TRUE(read_option("--variates", "fast", options, problem));
  EXPECT_TRUE(options.fast_variates);
  EXPECT_TRUE(read_option("--variates", "exact", options, problem));
  EXPECT_FALSE(options.fast_variates);
  for (const char* bad : {"0", "-2", "1.5", "x", "", "100000"}) {
    EXPECT_FALSE(read_option("--threads", bad, options, problem)) << bad;
    EXPECT_NE(problem.find("--threads"), std::string::npos);
  }
  EXPECT_FALSE(read_option("--threads", nullptr, options, problem));
  EXPECT_FALSE(read_option("--variates", "quick", options, problem));
  EXPECT_FALSE(read_option("--colour", "red", options, problem));
  EXPECT_EQ(options.threads, 7);
  options = {};
  EXPECT_TRUE(read_thread_variable(nullptr, options, problem));
  EXPECT_EQ(options.threads, 0);
  EXPECT_TRUE(read_thread_variable("2", options, problem));
  EXPECT_EQ(options.threads, 2);
  EXPECT_FALSE(read_thread_variable("many", options, problem));
  EXPECT_NE(problem.find("KAV_THREADS"), std::string::npos);
}

}  // namespace
}  // namespace kav
