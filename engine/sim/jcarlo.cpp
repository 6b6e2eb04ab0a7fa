// Monte Carlo runs: the trajectory loop, its sums and the report figures.
#include "jcarlo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "jcarlo_parallel.h"
#include "jcarlo_trajectory.h"
#include "jengine.h"
#include "jeval_step.h"

namespace kav {

namespace {

// ln x for x > 0, else 0.
real ln0(real x) { return x > 0 ? std::log(x) : 0; }

// The seed of trajectory j: base + j - 1, kept inside the generator's
// positive range however large base and j are.
int32_t trajectory_seed(int32_t base, int32_t j) {
  constexpr int64_t top = std::numeric_limits<int32_t>::max();
  int64_t seed = static_cast<int64_t>(base) + j - 1;
  while (seed > top) seed -= top;
  return static_cast<int32_t>(seed);
}

void notify_start(engine& e, carlo_observers observers, const carlo_result& result) {
  for (carlo_observer* o : observers) o->carlo_start(e, result);
}

// The fates of a finished trajectory in the counts of the run.
void add_fates(const engine& e, const trajectory_state& trajectory, carlo_result& result) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    if (trajectory.extinct[m]) ++result.models[m].extinct;
    if (trajectory.escaped[m]) ++result.models[m].escaped;
  }
}

// The samples of a finished trajectory in the time course, sample by sample.
void add_course(const engine& e, const trajectory_course& course, carlo_result& result) {
  const int32_t samples = course_row_count(result);
  for (int32_t c = 1; c <= samples; ++c)
    for (int32_t m = 1; m <= e.st.model_nb; ++m) {
      const course_point& point = course.points[c][m];
      course_sample& sample = result.models[m].course[c];
      sample.sum += point.pop;
      sample.sum2 += point.pop * point.pop;
      if (point.extinct) {
        ++sample.extinct;
      } else {
        sample.alive_sum += point.pop;
        sample.alive_sum2 += point.pop * point.pop;
      }
    }
}

void add_final_values(const engine& e, const trajectory_state& trajectory, carlo_result& result) {
  const bool first_alive = e.st.model_nb < 1 || !trajectory.extinct[1];
  for (int32_t k = 1; k <= result.text_count; ++k) {
    final_value_sums& sums = result.text[k];
    const real x = e.st.vars[sums.var].value;
    sums.sum += x;
    sums.sum2 += x * x;
    if (first_alive) {
      sums.alive_sum += x;
      sums.alive_sum2 += x * x;
    }
  }
}

// Class c's abundance: a matrix model's vector entry, a relation model's
// relation value.
real class_value(const engine& e, const model_record& model, int32_t c) {
  if (model.vector != 0) return e.st.vecs[model.vector].value[c];
  return e.st.rels[model.relations[c]].value;
}

void add_model_finals(const engine& e, const trajectory_state& trajectory, carlo_result& result) {
  const real steps = result.request.steps;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const model_record& model = e.st.models[m];
    model_sums& sums = result.models[m];
    const real n = model.pop;
    const real n0 = model.initial_pop;
    sums.final_pop += n;
    const real h = (ln0(n) - ln0(n0)) / steps;
    sums.log_rate += h;
    sums.log_rate2 += h * h;
    const real g = std::exp(h);
    sums.rate += g;
    sums.rate2 += g * g;
    if (trajectory.extinct[m]) {
      const real time = trajectory.extinction_time[m];
      sums.extinction_time += time;
      sums.extinction_time2 += time * time;
    } else {
      sums.alive_pop += n;
      sums.alive_pop2 += n * n;
      if (!std::isnan(n)) {
        if (sums.alive_ranged == 0 || n < sums.alive_min) sums.alive_min = n;
        if (sums.alive_ranged == 0 || n > sums.alive_max) sums.alive_max = n;
        ++sums.alive_ranged;
      }
      const real step_sum = trajectory.step_sum[m];
      sums.alive_step_sum += step_sum;
      const real j = step_sum != n ? (step_sum - n0) / (step_sum - n) : 0;
      sums.ratio_rate += j;
      sums.ratio_rate2 += j * j;
    }
    if (trajectory.escaped[m]) {
      const real time = trajectory.escape_time[m];
      sums.escape_time += time;
      sums.escape_time2 += time * time;
    }
    if (!trajectory.extinct[m])
      for (int32_t c = 1; c <= model.size; ++c) sums.structure[c] += class_value(e, model, c) / n;
  }
}

void clear_result(const engine& e, const carlo_request& request, carlo_result& result) {
  result = {};
  result.request = request;
  result.interval = course_interval(request.steps);
  result.text_count = e.text.count;
  for (int32_t k = 1; k <= e.text.count; ++k) result.text[k].var = e.text.vars[k];
}

// An observer and the interval of the steps it watches (0: none).
struct step_watcher {
  carlo_observer* observer = nullptr;
  int32_t interval = 0;
};

std::vector<step_watcher> watchers_of(const carlo_result& result, carlo_observers observers) {
  std::vector<step_watcher> watchers;
  for (carlo_observer* o : observers) {
    const int32_t k = o->step_interval(result);
    if (k > 0) watchers.push_back({o, k});
  }
  return watchers;
}

// What the loop on one thread shows its observers besides every step's
// carlo_continues: the steps they watch and the values they sample.
struct trajectory_views {
  std::vector<step_watcher> watchers;
  std::vector<trajectory_samples> samplers;
};

// One trajectory; false when an observer broke the run off. The course
// samples wait in `course` until the trajectory ends. Each observer's
// carlo_step comes at the steps it watches only, and its samples in whole
// runs, as on several threads.
bool run_trajectory(engine& e, int32_t j, carlo_result& result, trajectory_course& course,
                    carlo_observers observers, trajectory_views& views) {
  trajectory_state trajectory;
  start_trajectory(e, trajectory, j);
  for (trajectory_samples& s : views.samplers) s.start();
  for (carlo_observer* o : observers) o->trajectory_start(e, trajectory);
  for (loop_count step = 1; step <= result.request.steps; ++step) {
    const auto i = static_cast<int32_t>(step);
    advance_step(e);
    check_fates(e, result.request, trajectory, i);
    sample_course(e, trajectory, result.interval, i, course);
    const bool last = i == result.request.steps;
    for (trajectory_samples& s : views.samplers)
      if (s.record(e, i) || last) s.hand_over(e, j, i, last);
    for (const step_watcher& w : views.watchers)
      if (i % w.interval == 0) w.observer->carlo_step(e, trajectory, i);
    if (!all_continue(e, observers)) return false;
  }
  finish_trajectory(e, trajectory, course, result, observers);
  return true;
}

void back_to_base_seed(engine& e) {
  e.rng.current_seed = e.rng.base_seed;
  reinitialise(e);
}

}  // namespace

trajectory_samples::trajectory_samples(carlo_observer* observer, carlo_sampling what)
    : observer_(observer), interval_(what.interval), vars_(std::move(what.vars)) {}

void trajectory_samples::start() {
  used_ = 0;
  first_ = 1;
  handed_ = 0;
}

// The values are copied as bytes: an extended-precision load and store
// would cost several times as much, at every sampled step.
void trajectory_samples::keep_row(const engine& e) {
  const size_t width = vars_.size();
  if (used_ + width > rows_.size()) rows_.resize(std::max(2 * rows_.size(), used_ + width));
  real* row = rows_.data() + used_;
  static constexpr real zero = 0;
  for (size_t j = 0; j < width; ++j) {
    const int32_t v = vars_[j];
    std::memcpy(row + j, v >= 1 && v <= e.st.var_nb ? &e.st.vars[v].value : &zero, sizeof(real));
  }
  used_ += width;
}

void trajectory_samples::hand_over(engine& e, int32_t trajectory, int32_t until, bool all) {
  const size_t width = vars_.size();
  const size_t rows = used_ / width;
  constexpr auto run = static_cast<size_t>(carlo_sample_run);
  while (handed_ < rows) {
    const size_t count = std::min(run, rows - handed_);
    const auto first = static_cast<int32_t>(static_cast<size_t>(first_) + handed_);
    const int64_t last_step = static_cast<int64_t>(first + static_cast<int32_t>(count) - 1) * interval_;
    if (!all && (count < run || last_step > until)) break;
    observer_->carlo_samples(e, trajectory, first, static_cast<int32_t>(count),
                             std::span<const real>(rows_).subspan(handed_ * width, count * width));
    handed_ += count;
  }
  if (handed_ == rows) {
    first_ += static_cast<int32_t>(rows);
    used_ = 0;
    handed_ = 0;
  }
}

size_t trajectory_samples::bytes(int32_t steps) const {
  return static_cast<size_t>(steps / interval_) * vars_.size() * sizeof(real);
}

std::vector<trajectory_samples> samplers_of(const carlo_result& result, carlo_observers observers) {
  std::vector<trajectory_samples> samplers;
  for (carlo_observer* o : observers) {
    carlo_sampling what = o->sampling(result);
    if (what.interval > 0 && !what.vars.empty()) samplers.emplace_back(o, std::move(what));
  }
  return samplers;
}

bool all_continue(engine& e, carlo_observers observers) {
  bool go_on = true;
  for (carlo_observer* o : observers) go_on = o->carlo_continues(e) && go_on;
  return go_on;
}

void start_trajectory(engine& e, trajectory_state& trajectory, int32_t j) {
  e.rng.current_seed = trajectory_seed(e.rng.base_seed, j);
  reinitialise(e);
  trajectory = {};
  trajectory.number = j;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) trajectory.step_sum[m] = e.st.models[m].initial_pop;
}

// An escaped model can still go extinct; an extinct one is no longer
// examined.
void check_fates(const engine& e, const carlo_request& request, trajectory_state& trajectory,
                 int32_t i) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    if (trajectory.extinct[m]) continue;
    const real n = e.st.models[m].pop;
    trajectory.step_sum[m] += n;
    if (n < request.extinction || n == 0) {
      trajectory.extinct[m] = true;
      trajectory.extinction_time[m] = i;
    } else if (!trajectory.escaped[m] && n > request.escape) {
      trajectory.escaped[m] = true;
      trajectory.escape_time[m] = i;
    }
  }
}

void sample_course(const engine& e, const trajectory_state& trajectory, int32_t interval,
                   int32_t i, trajectory_course& course) {
  if (i % interval != 0) return;
  const int32_t c = i / interval;
  if (c > max_course_samples) return;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) course.points[c][m] = {e.st.models[m].pop, trajectory.extinct[m]};
}

void finish_trajectory(engine& e, const trajectory_state& trajectory,
                       const trajectory_course& course, carlo_result& result,
                       carlo_observers observers) {
  add_fates(e, trajectory, result);
  add_course(e, course, result);
  add_final_values(e, trajectory, result);
  add_model_finals(e, trajectory, result);
  result.done = trajectory.number;
  write_file_lines(e, trajectory.number, true);
  flush_files(e);
  for (carlo_observer* o : observers) o->trajectory_end(e, trajectory);
}

int32_t course_interval(int32_t steps) {
  if (steps <= 50) return 1;
  if (steps <= 500) return 10;
  if (steps <= 5000) return 100;
  if (steps <= 50000) return 1000;
  return steps / 100;
}

bool monte_carlo(engine& e, const carlo_request& request, carlo_observers observers) {
  reinitialise(e);
  auto result = std::make_unique<carlo_result>();
  clear_result(e, request, *result);
  notify_start(e, observers, *result);
  bool completed = true;
  const int32_t threads = carlo_thread_count(e, *result, observers);
  if (threads > 1) {
    completed = parallel_trajectories(e, *result, observers, threads);
  } else {
    auto course = std::make_unique<trajectory_course>();
    trajectory_views views{watchers_of(*result, observers), samplers_of(*result, observers)};
    for (loop_count j = 1; j <= request.trajectories && completed; ++j)
      completed = run_trajectory(e, static_cast<int32_t>(j), *result, *course, observers, views);
  }
  flush_files(e);
  if (completed)
    for (carlo_observer* o : observers) o->carlo_end(e, *result);
  back_to_base_seed(e);
  return completed;
}

estimate estimate_of(real sum, real sum2, real n, real se_divisor) {
  estimate est;
  est.mean = sum / n;
  const real variance = sum2 / n - est.mean * est.mean;
  if (variance >= 0) {
    est.has_se = true;
    est.se = std::sqrt(variance / se_divisor);
  }
  return est;
}

model_report report_of(const engine& e, const carlo_result& result, int32_t model) {
  const model_sums& sums = result.models[model];
  const real trajectories = result.request.trajectories;
  const real steps = result.request.steps;
  model_report r;
  r.alive = result.request.trajectories - sums.extinct;
  const real alive = r.alive;
  if (r.alive > 0) {
    r.has_range = sums.alive_ranged > 0;
    r.min = sums.alive_min;
    r.max = sums.alive_max;
    r.pop = estimate_of(sums.alive_pop, sums.alive_pop2, alive, alive);
    if (r.pop.has_se) r.sigma = std::sqrt(sums.alive_pop2 / alive - r.pop.mean * r.pop.mean);
  }
  r.escape_probability = sums.escaped / trajectories;
  if (sums.escaped > 0) {
    r.escape_time = estimate_of(sums.escape_time, sums.escape_time2, trajectories, trajectories);
    // A mean over the n_esc escaped trajectories: its error divides by n_esc.
    r.escape_time_escaped =
        estimate_of(sums.escape_time, sums.escape_time2, sums.escaped, sums.escaped);
  }
  r.extinction_probability = sums.extinct / trajectories;
  if (sums.extinct > 0) {
    r.extinction_time =
        estimate_of(sums.extinction_time, sums.extinction_time2, trajectories, trajectories);
    r.extinction_time_extinct =
        estimate_of(sums.extinction_time, sums.extinction_time2, sums.extinct, sums.extinct);
  }
  r.log_rate = estimate_of(sums.log_rate, sums.log_rate2, trajectories, trajectories);
  r.stochastic_rate = std::exp(r.log_rate.mean);
  r.rate = estimate_of(sums.rate, sums.rate2, trajectories, trajectories);
  const real n0 = e.st.models[model].initial_pop;
  r.rate_of_mean_pop = std::exp((ln0(sums.final_pop / trajectories) - ln0(n0)) / steps);
  if (r.alive > 0) {
    r.ratio_rate = estimate_of(sums.ratio_rate, sums.ratio_rate2, alive, alive);
    const real spread = sums.alive_step_sum - sums.alive_pop;
    if (spread > 0) {
      r.has_ratio_rate_of_mean_pop = true;
      r.ratio_rate_of_mean_pop = (sums.alive_step_sum - alive * n0) / spread;
    }
    r.classes = e.st.models[model].size;
    for (int32_t c = 1; c <= r.classes; ++c) r.structure[c] = sums.structure[c] / alive;
  }
  return r;
}

int32_t course_row_count(const carlo_result& result) {
  const int32_t rows = result.request.steps / result.interval;
  return rows < max_course_samples ? rows : max_course_samples;
}

course_row course_row_of(const carlo_result& result, int32_t model, int32_t sample) {
  const course_sample& s = result.models[model].course[sample];
  const real trajectories = result.request.trajectories;
  course_row row;
  row.t = sample * result.interval;
  row.extinct_fraction = s.extinct / trajectories;
  row.pop = estimate_of(s.sum, s.sum2, trajectories, trajectories);
  const int32_t alive = result.request.trajectories - s.extinct;
  row.any_alive = alive >= 1;
  if (row.any_alive) row.alive_pop = estimate_of(s.alive_sum, s.alive_sum2, alive, alive);
  return row;
}

final_value_report final_value_of(const carlo_result& result, int32_t item) {
  const final_value_sums& sums = result.text[item];
  const real trajectories = result.request.trajectories;
  final_value_report r;
  r.all = estimate_of(sums.sum, sums.sum2, trajectories, trajectories);
  const int32_t alive = result.request.trajectories - (result.models[1].extinct);
  r.any_alive = alive > 0;
  if (r.any_alive) r.alive = estimate_of(sums.alive_sum, sums.alive_sum2, alive, alive);
  return r;
}

}  // namespace kav
