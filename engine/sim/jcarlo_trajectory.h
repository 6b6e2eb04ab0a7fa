// The pieces of one Monte Carlo trajectory, shared by the loop on one
// thread (jcarlo) and the loop on several (jcarlo_parallel), so that both
// compute and add up a trajectory alike. Both loops use this module; it
// uses neither, and jcarlo_parallel does not use jcarlo's loop.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "jcarlo.h"

namespace kav {

// A model's population at one sample of the time course, and whether it
// was extinct by then.
struct course_point {
  real pop = 0;
  bool extinct = false;
};

// The time-course samples of one trajectory. They join the run's sums when
// the trajectory ends, so that every sum grows trajectory by trajectory in
// trajectory order and a run broken off holds whole trajectories only.
struct trajectory_course {
  std::array<std::array<course_point, max_models + 1>, max_course_samples + 1> points{};
};

// One observer's sampled values of the current trajectory, a row per
// sample. The loop on one thread hands each whole run over as soon as it
// is sampled; a worker thread keeps the trajectory's every row for the
// calling thread to hand over in the same runs.
class trajectory_samples {
 public:
  // `table`: the index of the sampled table in carlo_result::sampled the
  // rows are added to, -1 when they go to the observer.
  trajectory_samples(carlo_observer* observer, carlo_sampling what, int32_t table);
  // Ready for a new trajectory: no rows, the next sample is sample 1.
  void start();
  // The row of step i, when the interval divides it; false when it does not.
  bool record(const engine& e, const trajectory_state& trajectory, int32_t i) {
    if (i % interval_ != 0) return false;
    keep_row(e, trajectory);
    return true;
  }
  // Hands rows over to the observer in runs of carlo_sample_run: every whole
  // run whose last sample comes at or before step `until`, then with `all`
  // what is left. Rows of a sampled table join the block's sums instead.
  void hand_over(engine& e, carlo_result& result, int32_t trajectory, int32_t until, bool all);
  // Bytes a trajectory of `steps` steps keeps.
  size_t bytes(int32_t steps) const;

 private:
  void keep_row(const engine& e, const trajectory_state& trajectory);
  void add_rows(sampled_table& table, int32_t first, size_t from, size_t count) const;
  carlo_observer* observer_;
  int32_t table_;
  int32_t interval_;
  std::vector<int32_t> vars_;
  size_t width_;     // values a row: the variables, then the fate when asked
  bool extinction_;
  std::vector<real> rows_;  // values 0..used_ - 1 in use
  size_t used_ = 0;
  int32_t first_ = 1;    // the sample of rows_'s first row
  size_t handed_ = 0;    // rows already handed over
};

// Asks every observer what it samples and makes the tables it asks the run
// to keep (sampled sums, final rows), in the result and in its block.
void prepare_sampling(carlo_result& result, carlo_observers observers);

// The samplers of the observers that sample anything.
std::vector<trajectory_samples> samplers_of(const carlo_result& result, carlo_observers observers);

// Seed base + j - 1, time 0, and trajectory j's state cleared.
void start_trajectory(engine& e, trajectory_state& trajectory, int32_t j);

// Extinction and escape of every model after step i.
void check_fates(const engine& e, const carlo_request& request, trajectory_state& trajectory,
                 int32_t i);

// The course sample of step i, when the interval divides i.
void sample_course(const engine& e, const trajectory_state& trajectory, int32_t interval,
                   int32_t i, trajectory_course& course);

// A finished trajectory, with the engine at its last step: its fates,
// course and final values into the block's sums, its line in every output
// file (kept by a part), the rows observers asked for, then the observers'
// trajectory_end. The block's sums join the run's (or the part's) when the
// trajectory ends its block.
void finish_trajectory(engine& e, const trajectory_state& trajectory,
                       const trajectory_course& course, carlo_result& result,
                       carlo_observers observers);

}  // namespace kav
