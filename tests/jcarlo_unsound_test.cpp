// Monte Carlo runs count the trajectories whose population became
// subnormal, infinite or NaN, by model, with the first of them. The counts
// are checked against an observer that classifies every sampled population
// itself, and must be the same on any number of threads and in any number
// of parts merged (through the part file's bytes).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jcarlo.h"
#include "jcarlo_part_file.h"
#include "jcarlo_parts.h"
#include "jengine.h"
#include "model_loader.h"

namespace kav {
namespace {

// wild: below 1 multiplied by 1e-4940 (subnormal, then 0), above 20
// overflowing one step in ten; calm: never unsound; odd: NaN (inf - inf)
// one step in twenty.
const std::string three_models =
    "defmod wild(1)\nrel: r\n\n"
    "defmod calm(1)\nrel: q\n\n"
    "defmod odd(1)\nrel: s\n\n"
    "defrel r\nn = if(n < 1, n * tiny, if((n > 20) * ber(0.1), (n * huge) * huge, n * (0.6 + (0.8 * ber(0.5)))))\n\n"
    "defrel q\nm = m * (0.9 + (0.2 * ber(0.5)))\n\n"
    "defrel s\nk = if(ber(0.05), ((k * huge) * huge) - ((k * huge) * huge), k)\n\n"
    "defvar huge = 10^4000\n\ndefvar tiny = 10^(-4940)\n\n"
    "defvar n = 10\n\ndefvar m = 10\n\ndefvar k = 10\n";

constexpr int32_t steps = 20;
constexpr int32_t trajectories = 300;  // five blocks of 64, the last of 44

// What each model's population was at every step, classified here from
// the sampled values, in trajectory order.
class classifying_observer final : public carlo_observer {
 public:
  std::array<unsound_counts, 4> counts{};  // by model 1..3

  carlo_sampling sampling(const carlo_result&) override { return {1, {var("n"), var("m"), var("k")}}; }
  void carlo_samples(engine&, int32_t j, int32_t first, int32_t count, std::span<const real> rows) override {
    for (int32_t c = 0; c < count; ++c)
      for (int32_t m = 1; m <= 3; ++m) {
        const real pop = rows[static_cast<size_t>(c * 3 + m - 1)];
        if (seen_[m] == j) continue;
        const int kind = std::fpclassify(pop);
        if (kind == FP_NORMAL || kind == FP_ZERO) continue;
        seen_[m] = j;
        unsound_counts& u = counts[static_cast<size_t>(m)];
        if (kind == FP_SUBNORMAL) ++u.subnormal;
        else if (kind == FP_INFINITE) ++u.infinite;
        else ++u.nan;
        const int32_t t = first + c;
        if (u.first_trajectory == 0 || t < u.first_time) {
          u.first_time = t;
          u.first_trajectory = j;
        }
      }
  }
  void set_vars(const engine& e) { e_ = &e; }

 private:
  int32_t var(const char* name) const {
    for (int32_t v = 1; v <= e_->st.var_nb; ++v)
      if (name_text(*e_, e_->st.vars[v].name) == name) return v;
    return 0;
  }
  const engine* e_ = nullptr;
  std::array<int32_t, 4> seen_{};
};

// Keeps the run's sums.
class result_keeper final : public carlo_observer {
 public:
  std::unique_ptr<carlo_result> result;
  void carlo_end(engine&, const carlo_result& r) override { result = std::make_unique<carlo_result>(r); }
};

struct run_engine {
  testing::capture_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  run_engine() { testing::load_model(*e, three_models); }
};

carlo_request request() {
  carlo_request r;
  r.steps = steps;
  r.trajectories = trajectories;
  return r;
}

std::array<unsound_counts, 4> counts_of(const carlo_result& result) {
  std::array<unsound_counts, 4> counts{};
  for (int32_t m = 1; m <= 3; ++m) counts[static_cast<size_t>(m)] = result.models[m].unsound;
  return counts;
}

void expect_same(const std::array<unsound_counts, 4>& got, const std::array<unsound_counts, 4>& want,
                 const std::string& how) {
  for (size_t m = 1; m <= 3; ++m) {
    EXPECT_EQ(got[m].subnormal, want[m].subnormal) << how << ", model " << m;
    EXPECT_EQ(got[m].infinite, want[m].infinite) << how << ", model " << m;
    EXPECT_EQ(got[m].nan, want[m].nan) << how << ", model " << m;
    EXPECT_EQ(got[m].first_time, want[m].first_time) << how << ", model " << m;
    EXPECT_EQ(got[m].first_trajectory, want[m].first_trajectory) << how << ", model " << m;
  }
}

// The run on `threads` threads, its counts as the observer saw them and as
// the run added them up.
std::array<unsound_counts, 4> counted_by_run(int32_t threads, std::array<unsound_counts, 4>* seen) {
  run_engine r;
  r.e->settings.carlo_threads = threads;
  classifying_observer watcher;
  watcher.set_vars(*r.e);
  result_keeper keeper;
  carlo_observer* observers[] = {&watcher, &keeper};
  EXPECT_TRUE(monte_carlo(*r.e, request(), observers));
  if (seen) *seen = watcher.counts;
  return counts_of(*keeper.result);
}

// Parts 1..n of the run, each through a part file's bytes, then the merge.
std::array<unsound_counts, 4> counted_in_parts(int32_t parts) {
  std::vector<named_part> files;
  for (int32_t k = 1; k <= parts; ++k) {
    run_engine r;
    r.e->split = std::make_shared<carlo_split>();
    r.e->split->part = k;
    r.e->split->parts = parts;
    EXPECT_TRUE(monte_carlo(*r.e, request(), {}));
    part_file file;
    file.part = k;
    file.parts = parts;
    file.complete = true;
    file.segments = r.e->split->segments;
    named_part read;
    read.name = "p." + std::to_string(k);
    std::string problem;
    EXPECT_TRUE(decode_part_file(encode_part_file(file), read.part, problem)) << problem;
    files.push_back(std::move(read));
  }
  run_engine merge;
  merge.e->split = std::make_shared<carlo_split>();
  std::string problem;
  EXPECT_TRUE(merge_part_files(files, *merge.e->split, problem)) << problem;
  result_keeper keeper;
  carlo_observer* observers[] = {&keeper};
  EXPECT_TRUE(monte_carlo(*merge.e, request(), observers));
  return counts_of(*keeper.result);
}

TEST(CarloUnsound, CountsByKindWithTheFirstOnAnyThreadsAndParts) {
  std::array<unsound_counts, 4> seen{};
  const std::array<unsound_counts, 4> one = counted_by_run(1, &seen);
  expect_same(one, seen, "1 thread against the observer");
  // The model is such that each kind happens, and calm never.
  EXPECT_GT(one[1].subnormal, 0);
  EXPECT_GT(one[1].infinite, 0);
  EXPECT_EQ(one[1].nan, 0);
  EXPECT_EQ(one[2].total(), 0);
  EXPECT_EQ(one[2].first_trajectory, 0);
  EXPECT_GT(one[3].nan, 0);
  EXPECT_EQ(one[3].subnormal + one[3].infinite, 0);
  // Every later block has unsound trajectories of its own, with firsts of
  // their own that the merge must not take (the least (time, trajectory)
  // over blocks is checked on its own below).
  for (const int32_t threads : {2, 7}) expect_same(counted_by_run(threads, nullptr), one, std::to_string(threads) + " threads");
  for (const int32_t parts : {1, 2, 3, 7}) expect_same(counted_in_parts(parts), one, std::to_string(parts) + " parts");
}

TEST(CarloUnsound, BlocksAddCountsAndKeepTheLeastTimeThenTrajectory) {
  carlo_result result;
  result.request = request();
  block_sums a, b, c;
  a.models[1].unsound = {2, 0, 0, 9, 5};
  b.models[1].unsound = {0, 1, 1, 4, 70};
  c.models[1].unsound = {1, 0, 0, 4, 130};
  add_block(a, true, result);
  add_block(b, false, result);
  add_block(c, false, result);
  const unsound_counts& u = result.models[1].unsound;
  EXPECT_EQ(u.subnormal, 3);
  EXPECT_EQ(u.infinite, 1);
  EXPECT_EQ(u.nan, 1);
  EXPECT_EQ(u.first_time, 4);
  EXPECT_EQ(u.first_trajectory, 70);
  // A block with none leaves the first alone.
  add_block(block_sums{}, false, result);
  EXPECT_EQ(result.models[1].unsound.first_trajectory, 70);
}

TEST(CarloUnsound, PartFilesOfAnEarlierVersionAreRefused) {
  part_file file;
  std::string bytes = encode_part_file(file);
  // The version follows the 8 bytes of the magic, little-endian.
  bytes[8] = 1;
  part_file read;
  std::string problem;
  EXPECT_FALSE(decode_part_file(bytes, read, problem));
  EXPECT_EQ(problem, "part file version 1; this kavc reads version 2");
}

TEST(CarloUnsound, ReportLineNamesTheKindsSeen) {
  run_engine r;
  result_keeper keeper;
  carlo_observer* observers[] = {&keeper};
  ASSERT_TRUE(monte_carlo(*r.e, request(), observers));
  carlo_result& result = *keeper.result;
  result.models[1].unsound = {3, 2, 1, 7, 12};
  EXPECT_EQ(unsound_population_line(*r.e, result, 1),
            "Model wild -> pop became subnormal, infinite or NaN in 6 of 300 trajectories (first at [t = 7] in "
            "trajectory 12)");
  result.models[1].unsound = {0, 2, 0, 0, 1};
  EXPECT_EQ(unsound_population_line(*r.e, result, 1),
            "Model wild -> pop became infinite in 2 of 300 trajectories (first at [t = 0] in trajectory 1)");
  EXPECT_EQ(unsound_population_line(*r.e, result, 2), "");
}

}  // namespace
}  // namespace kav
