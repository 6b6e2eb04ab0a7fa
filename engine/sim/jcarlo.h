// Monte Carlo runs: M trajectories of T steps, trajectory j from time 0 with
// seed base + j - 1, each model watched for extinction (population below
// the extinction threshold, or 0) and escape (above the escape threshold).
// The run accumulates, over trajectories, the times of extinction and
// escape, growth rates, final populations, population structure and a time
// course of at most 100 samples. Of each trajectory it keeps only a few
// numbers for the viability figures (jviability_records.h): 37 bytes a
// trajectory and model.
//
// The loop computes; what a program shows (kavc's tables and report, kav's
// windows) attaches as carlo_observer objects. carlo_report and its helpers
// turn the sums into the figures of a report, so that every front end
// prints the same numbers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "jpop_watch.h"
#include "jrun.h"
#include "jsymb.h"
#include "jtypes.h"
#include "jviability_records.h"

namespace kav {

struct engine;

inline constexpr int32_t max_course_samples = 100;

// What the run is asked to do; checked by the command: steps >= 1,
// trajectories >= 1, 0 <= extinction < escape.
struct carlo_request {
  int32_t steps = 50;
  int32_t trajectories = 100;
  real extinction = 1;
  real escape = 1e7L;
};

// Steps between two samples of the time course: at most 100 samples.
constexpr int32_t course_interval(int32_t steps) {
  if (steps <= 50) return 1;
  if (steps <= 500) return 10;
  if (steps <= 5000) return 100;
  if (steps <= 50000) return 1000;
  return steps / 100;
}

// The fate of each model in the current trajectory.
struct trajectory_state {
  int32_t number = 0;  // j, 1..M
  std::array<bool, max_models + 1> extinct{};
  std::array<bool, max_models + 1> escaped{};
  std::array<int32_t, max_models + 1> extinction_time{};
  std::array<int32_t, max_models + 1> escape_time{};
  std::array<real, max_models + 1> step_sum{};  // H: N(0) plus N after each step alive
  std::array<real, max_models + 1> minimum{};   // smallest N over steps 0..i
  // The first step (0..T) whose population was subnormal, infinite or NaN,
  // and what it was; sound while the kind is.
  std::array<population_kind, max_models + 1> unsound{};
  std::array<int32_t, max_models + 1> unsound_time{};
};

// Trajectories whose population became subnormal, infinite or NaN at some
// step, counted by what it became first, and the first of them: the
// earliest time, and of the trajectories unsound then the lowest number
// (0 when none). Counts add and the first is the least (time, number), so
// blocks give the same figures however the run is split.
struct unsound_counts {
  int32_t subnormal = 0, infinite = 0, nan = 0;
  int32_t first_time = 0, first_trajectory = 0;
  int32_t total() const { return subnormal + infinite + nan; }
};

// One sample of a model's time course.
struct course_sample {
  int32_t extinct = 0;  // trajectories extinct by this sample
  real sum = 0, sum2 = 0;              // population over all trajectories
  real alive_sum = 0, alive_sum2 = 0;  // over trajectories not extinct by then
};

// Sums over trajectories for one model. "alive" means not extinct at T.
struct model_sums {
  int32_t extinct = 0, escaped = 0;          // n_ext, n_esc
  real extinction_time = 0, extinction_time2 = 0;
  real escape_time = 0, escape_time2 = 0;
  real final_pop = 0;                        // N(T) over all trajectories
  real log_rate = 0, log_rate2 = 0;          // h = (ln0 N(T) - ln0 N(0)) / T
  real rate = 0, rate2 = 0;                  // g = exp(h)
  real alive_pop = 0, alive_pop2 = 0;
  // Over the alive trajectories whose N(T) is a number (not NaN);
  // meaningful once alive_ranged > 0.
  int32_t alive_ranged = 0;
  real alive_min = 0, alive_max = 0;
  real alive_step_sum = 0;                   // H
  real ratio_rate = 0, ratio_rate2 = 0;      // J = (H - N(0)) / (H - N(T))
  std::array<real, maxmat + 1> structure{};  // class / N(T), alive only
  std::array<course_sample, max_course_samples + 1> course{};
  unsound_counts unsound;
};

// Sums of one variable of the text interp list at T.
struct final_value_sums {
  int32_t var = 0;
  real sum = 0, sum2 = 0;
  real alive_sum = 0, alive_sum2 = 0;  // trajectories where model 1 is not extinct
};

class carlo_observer;

// Sums, over trajectories, of the values one observer samples (asked with
// carlo_sampling::sums): for sample c = 1..rows and variable k = 1..width,
// over all trajectories and over those where the first model is not
// extinct by then, and by sample the trajectories extinct by then.
struct sampled_sums {
  real sum = 0, sum2 = 0;
  real alive_sum = 0, alive_sum2 = 0;
};
struct sampled_table {
  const carlo_observer* owner = nullptr;
  int32_t width = 0;
  int32_t rows = 0;
  std::vector<int32_t> extinct;     // by sample; index 0 unused
  std::vector<sampled_sums> cells;  // (c - 1) * width + (k - 1)
  sampled_sums& at(int32_t c, int32_t k) { return cells[index(c, k)]; }
  const sampled_sums& at(int32_t c, int32_t k) const { return cells[index(c, k)]; }
  size_t index(int32_t c, int32_t k) const {
    return static_cast<size_t>(c - 1) * static_cast<size_t>(width) + static_cast<size_t>(k - 1);
  }
};

// The values of some variables at T of the first trajectories (asked with
// carlo_sampling::finals), a row per trajectory in trajectory order.
struct final_rows {
  const carlo_observer* owner = nullptr;
  int32_t width = 0;
  int32_t limit = 0;  // trajectories 1..limit are kept
  std::vector<int32_t> vars;
  std::vector<real> values;
};

// Everything a run adds up trajectory by trajectory.
struct block_sums {
  std::array<model_sums, max_models + 1> models{};
  std::array<final_value_sums, max_text_vars + 1> text{};
  std::vector<sampled_table> sampled;
};

// A run's trajectories are added up in fixed blocks: each block's sums
// grow trajectory by trajectory, and the run's sums are the blocks' added
// in block order. Blocks depend on M alone, so the figures are the same
// whether the run goes on one thread, several, or in parts on several
// machines (jcarlo_parts.h): at most 1024 blocks, of at least 64.
inline constexpr int32_t min_carlo_block = 64;
inline constexpr int32_t max_carlo_blocks = 1024;
constexpr int32_t carlo_block_size(int32_t trajectories) {
  const int32_t spread = static_cast<int32_t>((static_cast<int64_t>(trajectories) + max_carlo_blocks - 1) /
                                              max_carlo_blocks);
  return spread > min_carlo_block ? spread : min_carlo_block;
}

// The trajectories one process computes: all of them, or a part's share.
struct carlo_share {
  int32_t first = 1;
  int32_t last = 0;
};

struct carlo_split;

struct carlo_result {
  carlo_request request;
  int32_t interval = 1;  // of the time course
  int32_t done = 0;      // trajectories completed
  std::array<model_sums, max_models + 1> models{};
  int32_t text_count = 0;
  std::array<final_value_sums, max_text_vars + 1> text{};
  // What observers asked the run to add up or keep (carlo_sampling).
  std::vector<sampled_table> sampled;
  std::vector<final_rows> finals;
  // Each trajectory's few numbers (jviability_records.h), filled in
  // trajectory order; empty when the run has too many to keep.
  viability_records records;
  // The block being added up, the block size, and the trajectories this
  // process computes.
  block_sums block;
  int32_t block_size = min_carlo_block;
  carlo_share share;
  // The sampled table or final rows an observer asked for; null when none.
  const sampled_table* sampled_of(const carlo_observer* owner) const;
  const final_rows* finals_of(const carlo_observer* owner) const;
};

// What an observer samples after every `interval` steps (nothing for 0):
// the variables, as indices into the store's variables (an index out of
// range reads 0), and with `extinction` one more value, 1 when the first
// model is extinct by that step and 0 when not, for an observer that splits
// its sums by the first model's fate.
// With `sums`, the run adds the sampled values up itself (carlo_result::
// sampled) instead of handing them over: the sums then do not depend on
// how the run is split. `finals` asks for the values of some variables at
// T of trajectories 1..finals_limit (carlo_result::finals).
struct carlo_sampling {
  carlo_sampling() = default;
  carlo_sampling(int32_t every, std::vector<int32_t> sampled, bool fate = false)
      : interval(every), vars(std::move(sampled)), extinction(fate) {}
  int32_t interval = 0;
  std::vector<int32_t> vars;
  bool extinction = false;
  bool sums = false;
  std::vector<int32_t> finals;
  int32_t finals_limit = 0;
};

// Sampled values are handed over in runs of at most this many samples.
inline constexpr int32_t carlo_sample_run = 64;

// What a program shows around a Monte Carlo run. Every method does nothing
// by default. An observer sees a run one way, whatever the number of
// threads: its start, then each trajectory in order (its start, the values
// it samples, its end), then the end of the run. The calls come on the
// calling thread, in that order; a test checks it on 1, 2 and 7 threads.
class carlo_observer {
 public:
  virtual ~carlo_observer() = default;
  // After the first reinitialisation, before trajectory 1.
  virtual void carlo_start(engine&, const carlo_result&) {}
  // After reinitialisation for trajectory j, with the engine at time 0.
  virtual void trajectory_start(engine&, const trajectory_state&) {}
  // What this observer samples, asked after carlo_start. Whatever thread
  // computes a trajectory keeps the values as it goes: observing costs a
  // run on several threads no copy of the engine per step.
  virtual carlo_sampling sampling(const carlo_result&) { return {}; }
  // Samples first..first + count - 1 of trajectory j (sample n after step
  // n x interval): `rows` holds a row for each (the sampled variables, then
  // the fate when asked). Runs of at most carlo_sample_run samples come in
  // order, all of them before trajectory_end.
  virtual void carlo_samples(engine&, int32_t /*j*/, int32_t /*first*/, int32_t /*count*/,
                             std::span<const real> /*rows*/) {}
  // After the last step of a trajectory and its sums, with the engine at
  // that step (variables, vectors, relations, populations and the time).
  virtual void trajectory_end(engine&, const trajectory_state&) {}
  // After the last trajectory, before the models are set back to time 0.
  virtual void carlo_end(engine&, const carlo_result&) {}
};

using carlo_observers = std::span<carlo_observer* const>;

// Runs the request. After every step it asks the engine's stop check
// (progress: trajectory j of M), which may abandon the run (no carlo_end);
// on several threads the calling thread also asks it while it waits for a
// trajectory. At the end the seed is the base seed again and the models are
// reinitialised at time 0. False when the stop check broke it off.
// A completed run leaves its per-trajectory records in the engine
// (engine::last_carlo) for the viability figures; a run broken off leaves none.
bool monte_carlo(engine& e, const carlo_request& request, carlo_observers observers);

// A mean over n values with its standard error sqrt(variance / divisor);
// no standard error when rounding makes the variance negative.
struct estimate {
  real mean = 0;
  real se = 0;
  bool has_se = false;
};
estimate estimate_of(real sum, real sum2, real n, real se_divisor);

// The figures of one model's report, in the order of its lines.
struct model_report {
  int32_t alive = 0;  // n* = M - n_ext
  bool has_range = false;  // some alive trajectory set min and max (N(T) not NaN)
  real min = 0, max = 0;
  estimate pop;       // over alive trajectories; se divided by n*
  real sigma = 0;     // of the alive populations, when pop.has_se
  real escape_probability = 0;
  estimate escape_time, escape_time_escaped;           // when n_esc > 0
  real extinction_probability = 0;
  estimate extinction_time, extinction_time_extinct;   // when n_ext > 0
  real stochastic_rate = 0;                            // exp(log_rate.mean)
  estimate log_rate, rate;
  real rate_of_mean_pop = 0;
  estimate ratio_rate;                                 // when alive > 0
  bool has_ratio_rate_of_mean_pop = false;
  real ratio_rate_of_mean_pop = 0;
  int32_t classes = 0;
  std::array<real, maxmat + 1> structure{};            // when alive > 0
  // Trajectories whose population became subnormal, infinite or NaN: the
  // growth rates above are computed across them and are not to be shown
  // as figures when there is any.
  unsound_counts unsound;
  bool sound_rates() const { return unsound.total() == 0; }
};
model_report report_of(const engine& e, const carlo_result& result, int32_t model);

// The report's line for a model some trajectories of which became unsound
// ("Model pop -> pop became subnormal or infinite in 12 of 200
// trajectories (first at [t = 3] in trajectory 41)"); empty when none did.
std::string unsound_population_line(const engine& e, const carlo_result& result, int32_t model);

// The growth-rate lines of such a model, each with "-" in place of its
// figures: every rate is computed across the unsound values. The two
// "rate2" lines come only when some trajectory is alive, as with figures.
std::vector<std::string> unsound_rate_lines(const model_report& report);

// One row of a model's time-course table.
struct course_row {
  int32_t t = 0;
  real extinct_fraction = 0;
  estimate pop;
  bool any_alive = false;
  estimate alive_pop;
};
// The rows at steps k, 2k, ... <= T.
inline int32_t course_row_count(const carlo_result& result) {
  const int32_t rows = result.request.steps / result.interval;
  return rows < max_course_samples ? rows : max_course_samples;
}
course_row course_row_of(const carlo_result& result, int32_t model, int32_t sample);

// The mean of a text-list variable at T over all trajectories and over
// those in which model 1 did not go extinct (alive false when there are none).
struct final_value_report {
  estimate all;
  bool any_alive = false;
  estimate alive;
};
final_value_report final_value_of(const carlo_result& result, int32_t item);

}  // namespace kav
