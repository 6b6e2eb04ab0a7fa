// The pieces of one Monte Carlo trajectory: its start, its fates, its
// course samples, the observers' sampled values and its sums.
#include "jcarlo_trajectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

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

// The trajectory's few numbers in its slot of the records, when the run
// keeps them.
void add_records(const engine& e, const trajectory_state& trajectory, viability_records& records) {
  if (records.trajectories() < trajectory.number) return;
  for (int32_t m = 1; m <= records.model_count && m <= e.st.model_nb; ++m) {
    const size_t k = records.index(trajectory.number, m);
    records.minimum[k] = trajectory.minimum[m];
    records.final[k] = e.st.models[m].pop;
    records.first_below[k] = trajectory.extinct[m] ? trajectory.extinction_time[m] : 0;
    records.escaped[k] = trajectory.escaped[m] ? 1 : 0;
  }
}
}  // namespace

trajectory_samples::trajectory_samples(carlo_observer* observer, carlo_sampling what)
    : observer_(observer),
      interval_(what.interval),
      vars_(std::move(what.vars)),
      width_(vars_.size() + (what.extinction ? 1 : 0)),
      extinction_(what.extinction) {}

void trajectory_samples::start() {
  used_ = 0;
  first_ = 1;
  handed_ = 0;
}

// The values are copied as bytes: an extended-precision load and store
// would cost several times as much, at every sampled step.
void trajectory_samples::keep_row(const engine& e, const trajectory_state& trajectory) {
  if (used_ + width_ > rows_.size()) rows_.resize(std::max(2 * rows_.size(), used_ + width_));
  real* row = rows_.data() + used_;
  static constexpr real zero = 0;
  for (size_t j = 0; j < vars_.size(); ++j) {
    const int32_t v = vars_[j];
    std::memcpy(row + j, v >= 1 && v <= e.st.var_nb ? &e.st.vars[v].value : &zero, sizeof(real));
  }
  if (extinction_) row[vars_.size()] = e.st.model_nb >= 1 && trajectory.extinct[1] ? 1 : 0;
  used_ += width_;
}

void trajectory_samples::hand_over(engine& e, int32_t trajectory, int32_t until, bool all) {
  const size_t width = width_;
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
  return static_cast<size_t>(steps / interval_) * width_ * sizeof(real);
}

std::vector<trajectory_samples> samplers_of(const carlo_result& result, carlo_observers observers) {
  std::vector<trajectory_samples> samplers;
  for (carlo_observer* o : observers) {
    carlo_sampling what = o->sampling(result);
    if (what.interval > 0 && (!what.vars.empty() || what.extinction)) samplers.emplace_back(o, std::move(what));
  }
  return samplers;
}

void start_trajectory(engine& e, trajectory_state& trajectory, int32_t j) {
  e.rng.current_seed = trajectory_seed(e.rng.base_seed, j);
  reinitialise(e);
  trajectory = {};
  trajectory.number = j;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    trajectory.step_sum[m] = e.st.models[m].initial_pop;
    trajectory.minimum[m] = e.st.models[m].pop;
  }
}

// An escaped model can still go extinct; an extinct one is no longer
// examined.
void check_fates(const engine& e, const carlo_request& request, trajectory_state& trajectory,
                 int32_t i) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const real n = e.st.models[m].pop;
    // The minimum follows the whole horizon, extinct or not.
    if (n < trajectory.minimum[m]) trajectory.minimum[m] = n;
    if (trajectory.extinct[m]) continue;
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
  add_records(e, trajectory, result.records);
  result.done = trajectory.number;
  write_file_lines(e, trajectory.number, true);
  flush_files(e);
  for (carlo_observer* o : observers) o->trajectory_end(e, trajectory);
}

}  // namespace kav
