// The graph windows' run and Monte Carlo hooks: observers that feed every
// graph window shown when a run or Monte Carlo run starts.
//
// A run stores a point every Dt = ceil(T / 10000) steps (points 0..10000),
// or counts the values into classes in distribution mode; a Monte Carlo run
// sums each sample over trajectories (with square sums, minima and maxima
// for the spreads), counts the final values in distribution mode, or keeps
// each trajectory's final point in scatter mode. At the end each window
// draws its picture. While a run lasts more than about half a second, the
// windows show what they have stored so far about four times a second.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "jcarlo.h"
#include "jgraph.h"
#include "jgraph_plot.h"
#include "jgraph_sums.h"
#include "jrun.h"

namespace kav {

// The windows shown at the start of a run, and the clock of live drawing.
class graph_feed {
 public:
  explicit graph_feed(graph_windows& windows) : windows_(windows) {}

 protected:
  // Collects the shown windows.
  void take_shown();
  // True about four times a second once the run has lasted half a second
  // (the clock is read every few hundred steps), unless the run, with
  // done_steps of its all_steps behind it, will end before the next quarter
  // second. Each call stands for `steps` steps, the interval the windows
  // are called at.
  bool live_due(int32_t steps, int64_t done_steps, int64_t all_steps);
  // After the live pictures that live_due asked for: what they cost sets
  // how long the next ones wait (at least a quarter second, and nine times
  // as long as they took), so that a busy machine or many large pictures
  // do not slow a run by more than about a tenth.
  void live_drawn();

  graph_windows& windows_;
  std::array<graph_window*, graph_window_count> shown_{};
  int32_t shown_nb_ = 0;

 private:
  using clock = std::chrono::steady_clock;
  clock::time_point started_{}, last_live_{};
  clock::duration live_cost_{};  // of the last live pictures
  int32_t unclocked_steps_ = 0;  // steps since the clock was last read
};

class graph_run_view final : public run_observer, private graph_feed {
 public:
  explicit graph_run_view(graph_windows& windows) : graph_feed(windows) {}
  void run_start(engine& e, const run_record& r) override;
  void run_step(engine& e, const run_record& r, int32_t i) override;
  void run_end(engine& e, const run_record& r) override;
  // The steps the windows store or count: multiples of their Dt.
  int32_t step_interval(const run_record& r) override;

 private:
  int32_t interval_ = 1;
};

class graph_carlo_view final : public carlo_observer, private graph_feed {
 public:
  explicit graph_carlo_view(graph_windows& windows) : graph_feed(windows) {}
  void carlo_start(engine& e, const carlo_result& result) override;
  void trajectory_start(engine& e, const trajectory_state& trajectory) override;
  // For the means: the windows' variables at multiples of Dt.
  carlo_sampling sampling(const carlo_result& result) override;
  void carlo_samples(engine& e, int32_t j, int32_t first, int32_t count,
                     std::span<const real> rows) override;
  // The last step, for distributions and scatter plots.
  void trajectory_end(engine& e, const trajectory_state& trajectory) override;
  void carlo_end(engine& e, const carlo_result& result) override;

 private:
  bool draws_means(const graph_data& g) const { return !g.distribution && !g.scatter; }
  void start_sums();
  void draw_live(int32_t trajectory);
  // The sums of the variables that the shown windows drawing means draw.
  carlo_sums sums_;
  int32_t steps_ = 0;
  int32_t trajectories_ = 0;
  int32_t dt_ = 1;
  int32_t reached_ = 0;  // samples the current trajectory has added
  bool reads_final_state_ = false;  // a window draws a distribution or a scatter plot
};

// The point interval of a run or Monte Carlo run of T steps:
// ceil(T / 10000), at least 1.
int32_t graph_point_interval(int32_t steps);

}  // namespace kav
