/*
 * Collects the values of a running simulation into the shown graph windows and draws them, live
 * during the run and finally at its end. Both views start with take_shown, which fixes the list of
 * windows and resets the live clock that the later calls share. A single run writes points or
 * class counts straight into each window's data; a Monte Carlo run gathers means in sums_ and
 * copies them out only to draw. When live_due returns true, the view draws and then calls
 * live_drawn, so that the cost of the picture sets the next pause. The end calls turn counts and
 * sums into frequencies and means, draw, and empty the window list.
 */
#include "jgraph_view.h"

#include <algorithm>
#include <numeric>
#include <memory>

#include "jengine.h"
#include "jgraph_plot.h"
#include "jsymb.h"

namespace kav {

namespace {

// Live drawing starts after this long and repeats this often; the clock is
// read every so many steps only, so that it costs nothing per step.
constexpr auto live_delay = std::chrono::milliseconds(500);
constexpr auto live_period = std::chrono::milliseconds(250);
constexpr int32_t live_check_steps = 256;
// Live pictures take at most about a tenth of a run: after one that took
// d, the next waits at least this many times d.
constexpr int32_t live_cost_factor = 9;

// Variables are numbered from 1; an index outside 1..var_nb, such as an unset 0, reads as 0
// instead of reaching past the variables.
real value_of(const engine& e, int32_t var) {
  if (var <= 0 || var > e.st.var_nb) return 0;
  return e.st.vars[var].value;
}

// The current X and Y values as point i.
void store_point(const engine& e, graph_data& g, int32_t i) {
  g.points.x[static_cast<size_t>(i)] = value_of(e, g.x_var);
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) g.points.y[k][static_cast<size_t>(i)] = value_of(e, g.y_vars[k]);
}

void count_state(const engine& e, graph_data& g) {
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) count_distribution(g, k, value_of(e, g.y_vars[k]));
}

// Sample 0 of a Monte Carlo picture: sums, minima and maxima all equal to
// the current values.
void store_carlo_origin(const engine& e, graph_data& g) {
  // Sample 0 must hold finished values at once: finish_carlo_points is called from sample 1 on, so
  // nothing divides this one by the number of trajectories.
  store_point(e, g, 0);
  graph_points& p = g.points;
  p.x_min[0] = p.x_max[0] = p.x[0];
  for (int32_t k = 1; k <= graph_y_slots; ++k) p.y_min[k][0] = p.y_max[k][0] = p.y[k][0];
}

int32_t stored(int32_t count) { return std::min(count, graph_max_points); }

void erase_unless_superimposed(graph_window& w) {
  if (!w.data().superimpose) w.efface();
}

}  // namespace

// Steps divided by graph_max_points, rounded up, so that the points of a run fit the arrays:
// graph_max_points steps give 1, one step more gives 2. The sum is taken in 64 bits because it
// could overflow 32.
int32_t graph_point_interval(int32_t steps) {
  const int64_t interval = (static_cast<int64_t>(steps) + graph_max_points - 1) / graph_max_points;
  return static_cast<int32_t>(std::max<int64_t>(interval, 1));
}

void graph_feed::take_shown() {
  shown_nb_ = 0;
  for (int32_t n = 1; n <= graph_window_count; ++n) {
    graph_window* w = windows_.graph(n);
    if (w != nullptr && w->shown()) shown_[static_cast<size_t>(shown_nb_++)] = w;
  }
  // With the cost back at zero, the first live picture waits for live_delay only, not for a pause
  // earned by the previous run.
  started_ = last_live_ = clock::now();
  live_cost_ = {};
  unclocked_steps_ = 0;
}

// Says whether to draw a live picture now. The argument steps is the number of steps since the
// last call; done_steps and all_steps measure the progress of the whole run.
bool graph_feed::live_due(int32_t steps, int64_t done_steps, int64_t all_steps) {
  if (shown_nb_ == 0) return false;
  unclocked_steps_ += steps;
  if (unclocked_steps_ < live_check_steps) return false;
  unclocked_steps_ = 0;
  const clock::time_point now = clock::now();
  const auto elapsed = now - started_;
  // A picture that took 20 ms asks for 180 ms, so live_period rules; one that took 100 ms makes
  // the next wait 900 ms.
  const auto period = std::max<clock::duration>(live_period, live_cost_ * live_cost_factor);
  if (elapsed < live_delay || now - last_live_ < period) return false;
  // The final picture comes sooner than the next live one would: a picture
  // shown for less than that would only delay it.
  const double done = static_cast<double>(done_steps) / static_cast<double>(std::max<int64_t>(all_steps, 1));
  // The time left is estimated from the pace so far: after 1 s with 0.9 done, about 0.11 s remain,
  // less than live_period, so no picture is drawn. The test for done > 0 avoids a division by
  // zero.
  if (done > 0 && std::chrono::duration<double>(elapsed).count() * (1 - done) / done <
                      std::chrono::duration<double>(live_period).count())
    return false;
  // Marks the start of the drawing, from which live_drawn measures its cost.
  last_live_ = now;
  return true;
}

// Moving last_live_ to the end of the drawing makes the next pause count from there, not from its
// start.
void graph_feed::live_drawn() {
  const clock::time_point now = clock::now();
  live_cost_ = now - last_live_;
  last_live_ = now;
}

// ---- runs -----------------------------------------------------------------------

void graph_run_view::run_start(engine& e, const run_record& r) {
  take_shown();
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_data& g = shown_[w]->data();
    prepare_run_picture(e, g);
    status_run(g, r.steps);
    g.point_count = 0;
    if (g.distribution) {
      start_distribution(g);
      // The state before the first step is counted only when zero is included; point_count stays 0
      // either way.
      if (g.include_zero) count_state(e, g);
    } else {
      g.dt = graph_point_interval(r.steps);
      store_point(e, g, 0);
    }
    status_dt_graph(g);
    shown_[w]->show_status();
  }
}

// The greatest common divisor of the windows' intervals reaches every step that any of them needs:
// 4 and 6 give 2, and run_step then skips the steps a window does not use. Starting from 0 works
// because gcd(0, n) is n; with no window the result is 0, while interval_ stays at least 1.
int32_t graph_run_view::step_interval(const run_record&) {
  int32_t interval = 0;
  for (int32_t w = 0; w < shown_nb_; ++w) interval = std::gcd(interval, shown_[w]->data().dt);
  interval_ = std::max(interval, 1);
  return interval;
}

void graph_run_view::run_step(engine& e, const run_record& r, int32_t i) {
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_data& g = shown_[w]->data();
    if (i % g.dt != 0) continue;
    // Counts on past graph_max_points although no further point is stored, so readers pass it
    // through stored().
    ++g.point_count;
    if (g.distribution)
      count_state(e, g);
    else if (g.point_count <= graph_max_points)
      store_point(e, g, g.point_count);
  }
  if (!live_due(interval_, i, r.steps)) return;
  for (int32_t w = 0; w < shown_nb_; ++w) {
    const graph_data& g = shown_[w]->data();
    // A distribution has raw counts until finish_distribution at the end of the run, so it gets no
    // live picture.
    if (g.distribution || g.point_count < 1) continue;
    shown_[w]->live_draw(g, g.scatter ? graph_kind::scatter : graph_kind::trajectories,
                         stored(g.point_count));
  }
  live_drawn();
}

void graph_run_view::run_end(engine& e, const run_record&) {
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_window& window = *shown_[w];
    graph_data& g = window.data();
    erase_unless_superimposed(window);
    if (g.distribution) {
      window.gdistrib(e, finish_distribution(g));
    } else if (g.point_count >= 1) {
      if (g.scatter)
        window.gscat(e, stored(g.point_count));
      else
        window.gtraj(e, stored(g.point_count));
    }
  }
  shown_nb_ = 0;
}

// ---- Monte Carlo runs -------------------------------------------------------------

void graph_carlo_view::carlo_start(engine& e, const carlo_result& result) {
  take_shown();
  steps_ = result.request.steps;
  trajectories_ = result.request.trajectories;
  dt_ = graph_point_interval(steps_);
  reached_ = 0;
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_data& g = shown_[w]->data();
    prepare_run_picture(e, g);
    status_carlo(g, result.request.steps, result.request.trajectories);
    g.point_count = 0;
    if (g.distribution) {
      start_distribution(g);
    } else {
      g.dt = dt_;
      start_carlo_points(g, std::min(steps_, graph_max_points));
      // Must follow start_carlo_points, which clears sample 0 as well.
      store_carlo_origin(e, g);
    }
    status_dt_graph(g);
    shown_[w]->show_status();
  }
  start_sums();
  reads_final_state_ = false;
  for (int32_t w = 0; w < shown_nb_; ++w) reads_final_state_ = reads_final_state_ || !draws_means(shown_[w]->data());
}

// One column per variable, in the order the windows name them, with
// square sums and extremes when any window draws them.
void graph_carlo_view::start_sums() {
  std::vector<int32_t> vars;
  bool squares = false, extremes = false;
  const auto add_var = [&](int32_t v) {
    // A variable shown by several windows is summed once; store finds its column by variable
    // number.
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  };
  for (int32_t w = 0; w < shown_nb_; ++w) {
    const graph_data& g = shown_[w]->data();
    if (!draws_means(g)) continue;
    add_var(g.x_var);
    for (int32_t k = 1; k <= graph_y_slots; ++k)
      if (g.y_vars[k] != 0) add_var(g.y_vars[k]);
    squares = squares || g.two_sigma;
    extremes = extremes || g.min_max;
  }
  sums_.start(vars, stored(steps_ / dt_), squares, extremes);
}

carlo_sampling graph_carlo_view::sampling(const carlo_result&) {
  if (sums_.vars().empty()) return {};
  return {dt_, sums_.vars()};
}

void graph_carlo_view::trajectory_start(engine&, const trajectory_state&) { reached_ = 0; }

// The final values are counted, and a scatter plot's final point kept, at
// the last step.
void graph_carlo_view::trajectory_end(engine& e, const trajectory_state& trajectory) {
  if (!reads_final_state_) return;
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_data& g = shown_[w]->data();
    if (g.distribution)
      count_state(e, g);
    else if (g.scatter && trajectory.number <= graph_max_points)
      store_point(e, g, trajectory.number);
  }
  const int64_t done = static_cast<int64_t>(trajectory.number) * steps_;
  if (live_due(steps_, done, static_cast<int64_t>(trajectories_) * steps_)) {
    draw_live(trajectory.number);
    live_drawn();
  }
}

void graph_carlo_view::carlo_samples(engine&, int32_t j, int32_t first, int32_t count,
                                     std::span<const real> rows) {
  sums_.add(first, count, rows.data());
  reached_ = std::min(first + count - 1, graph_max_points);
  // Whole trajectories before j plus the part of j already sampled: with 1000 steps, dt 1, j 3 and
  // 200 samples reached, 2200 steps are done. The casts keep the products in 64 bits.
  const int64_t done = static_cast<int64_t>(j - 1) * steps_ + static_cast<int64_t>(reached_) * dt_;
  if (live_due(count * dt_, done, static_cast<int64_t>(trajectories_) * steps_)) {
    draw_live(j);
    live_drawn();
  }
}

// Trajectory is the one under way: the samples it has reached hold its
// values too.
void graph_carlo_view::draw_live(int32_t trajectory) {
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_window& window = *shown_[w];
    const graph_data& g = window.data();
    if (g.distribution) continue;
    if (g.scatter) {
      if (trajectory > 1) window.live_draw(g, graph_kind::scatter, stored(trajectory - 1));
      continue;
    }
    // From the second trajectory on, every sample holds at least one value; during the first, only
    // those reached do.
    const int32_t samples = trajectory > 1 ? sums_.samples() : reached_;
    if (samples < 1) continue;
    // The means are made in a copy, so the window's own data stays as it was while the run goes
    // on.
    auto picture = std::make_unique<graph_data>(g);
    sums_.flush();
    sums_.store(*picture, samples);
    // Samples differ in how many values they hold: in trajectory 5 with 30 of 100 samples reached,
    // samples 1..30 are divided by 5 and 31..100 by 4.
    finish_carlo_points(*picture, 1, reached_, trajectory);
    if (trajectory > 1) finish_carlo_points(*picture, reached_ + 1, samples, trajectory - 1);
    window.live_draw(*picture, graph_kind::carlo, samples);
  }
}

void graph_carlo_view::carlo_end(engine& e, const carlo_result& result) {
  const int32_t trajectories = result.request.trajectories;
  // Rows may still wait in the buffer; without this flush the stored sums would lack them.
  sums_.flush();
  for (int32_t w = 0; w < shown_nb_; ++w) {
    graph_window& window = *shown_[w];
    graph_data& g = window.data();
    if (g.distribution) {
      erase_unless_superimposed(window);
      window.gdistrib(e, finish_distribution(g));
    } else if (g.scatter) {
      erase_unless_superimposed(window);
      window.gscat(e, stored(trajectories));
    } else {
      const int32_t samples = sums_.samples();
      g.point_count = samples;
      sums_.store(g, samples);
      // Works in place on the sums just stored, so it must come after store and run once, before
      // the drawing.
      finish_carlo_points(g, 1, samples, trajectories);
      erase_unless_superimposed(window);
      window.gcarlo(e, samples);
    }
  }
  shown_nb_ = 0;
}

}  // namespace kav
