// Viability figures from a Monte Carlo run's per-trajectory records.
#include "jviability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "jengine.h"
#include "jnumber.h"

namespace kav {

namespace {

// NaN sorts after every number, so that a sort stays a strict order and a
// count of values below a threshold never counts it. A closure rather than
// a function, so that the sorts of a million records inline it.
constexpr auto before = [](real a, real b) { return a < b || (!std::isnan(a) && std::isnan(b)); };

// One model's entries of a records column, into `values` (its room reused).
template <class T>
void copy_column(const std::vector<T>& column, const viability_records& records, int32_t model,
                 std::vector<T>& values) {
  const int32_t trajectories = records.trajectories();
  values.resize(static_cast<size_t>(trajectories));
  for (int32_t j = 1; j <= trajectories; ++j) values[static_cast<size_t>(j - 1)] = column[records.index(j, model)];
}

template <class T>
std::vector<T> column_of(const std::vector<T>& column, const viability_records& records, int32_t model) {
  std::vector<T> values;
  copy_column(column, records, model, values);
  return values;
}

real quantile_of_sorted(std::span<const real> sorted, real level) {
  const real h = static_cast<real>(sorted.size() - 1) * level;
  const auto below = static_cast<size_t>(std::floor(h));
  if (below + 1 >= sorted.size()) return sorted[sorted.size() - 1];
  return sorted[below] + (h - static_cast<real>(below)) * (sorted[below + 1] - sorted[below]);
}

std::array<real, 5> quantiles_of_sorted(std::span<const real> sorted) {
  std::array<real, 5> q{};
  for (size_t k = 0; k < q.size(); ++k) q[k] = quantile_of_sorted(sorted, quantile_levels[k]);
  return q;
}

// Values strictly below x in a sorted column.
int64_t count_below(std::span<const real> sorted, real x) {
  return std::lower_bound(sorted.begin(), sorted.end(), x, before) - sorted.begin();
}

// Mean of the minima and its standard error, in two passes so that the
// spread is not lost to the size of the mean.
void add_minimum_mean(std::span<const real> minima, model_viability& v) {
  const auto n = static_cast<real>(minima.size());
  real sum = 0;
  for (real x : minima) sum += x;
  v.minimum_mean = sum / n;
  if (minima.size() < 2) return;
  real squares = 0;
  for (real x : minima) squares += (x - v.minimum_mean) * (x - v.minimum_mean);
  v.has_minimum_se = true;
  v.minimum_se = std::sqrt(squares / (n - 1) / n);
}

// The first passages: their cumulative distribution step by step, and the
// quartiles with every censoring at T.
void add_passages(std::vector<int32_t> first_below, model_viability& v) {
  const auto total = static_cast<int64_t>(first_below.size());
  std::erase(first_below, 0);
  std::sort(first_below.begin(), first_below.end());
  const auto fallen = static_cast<int64_t>(first_below.size());
  for (int64_t k = 0; k < fallen; ++k) {
    const int32_t t = first_below[static_cast<size_t>(k)];
    const real probability = static_cast<real>(k + 1) / static_cast<real>(total);
    if (!v.cumulative.empty() && v.cumulative.back().t == t) v.cumulative.back().probability = probability;
    else v.cumulative.push_back({t, probability});
  }
  // The q/4-quantile is the ceil(qM/4)-th passage in time order, if there
  // are that many.
  for (int32_t q = 1; q <= 3; ++q) {
    const int64_t rank = (q * total + 3) / 4;
    passage_quantile& quartile = v.passage_quartiles[static_cast<size_t>(q - 1)];
    quartile.reached = rank >= 1 && rank <= fallen;
    if (quartile.reached) quartile.t = first_below[static_cast<size_t>(rank - 1)];
  }
}

int64_t count_set(const std::vector<uint8_t>& flags) {
  return std::count_if(flags.begin(), flags.end(), [](uint8_t f) { return f != 0; });
}

bool write_text(std::FILE* file, const std::string& text) {
  return std::fputs(text.c_str(), file) >= 0;
}

// A real to the full precision of its 64-bit significand: reads back the same.
std::string full_text(real x) { return general_number_text(x, 21); }

bool write_records(std::FILE* file, const viability_records& records) {
  bool ok = write_text(file, "# viability records\n# trajectories " + std::to_string(records.trajectories()) +
                                 "\n# steps " + std::to_string(records.steps) + "\n# extinction_threshold " +
                                 full_text(records.extinction) + "\n# escape_threshold " +
                                 full_text(records.escape) + "\n# models " +
                                 std::to_string(records.model_count) + "\n");
  for (int32_t m = 1; m <= records.model_count && ok; ++m)
    ok = write_text(file, "# model " + std::to_string(m) + " " + records.model_names[static_cast<size_t>(m - 1)] +
                              " initial " + full_text(records.initial[static_cast<size_t>(m - 1)]) + "\n");
  ok = ok && write_text(file, "# trajectory model minimum final first_below escaped\n");
  for (int32_t j = 1; j <= records.trajectories() && ok; ++j)
    for (int32_t m = 1; m <= records.model_count && ok; ++m) {
      const size_t k = records.index(j, m);
      ok = write_text(file, std::to_string(j) + " " + std::to_string(m) + " " + full_text(records.minimum[k]) +
                                " " + full_text(records.final[k]) + " " + std::to_string(records.first_below[k]) +
                                " " + std::to_string(records.escaped[k]) + "\n");
    }
  return ok;
}

}  // namespace

wilson_interval wilson_of(int64_t count, int64_t total) {
  wilson_interval w;
  w.count = count;
  w.total = total;
  if (total <= 0) return w;
  const auto n = static_cast<real>(total);
  w.p = static_cast<real>(count) / n;
  const real z2 = wilson_z * wilson_z;
  const real scale = 1 + z2 / n;
  const real centre = (w.p + z2 / (2 * n)) / scale;
  const real half = wilson_z * std::sqrt(w.p * (1 - w.p) / n + z2 / (4 * n * n)) / scale;
  w.low = std::max<real>(0, centre - half);
  w.high = std::min<real>(1, centre + half);
  return w;
}

real cumulative_at(const model_viability& v, int32_t t) {
  real probability = 0;
  for (const passage_step& step : v.cumulative) {
    if (step.t > t) break;
    probability = step.probability;
  }
  return probability;
}

std::vector<real> threshold_values(int32_t count, real low, real high) {
  std::vector<real> values;
  if (count == 1) return {low};
  for (int32_t k = 0; k + 1 < count; ++k) values.push_back(low + (high - low) * k / (count - 1));
  values.push_back(high);
  return values;
}

model_viability viability_of(const viability_records& records, int32_t model, const std::vector<real>& thresholds) {
  model_viability v;
  v.model = model;
  v.name = records.model_names[static_cast<size_t>(model - 1)];
  v.trajectories = records.trajectories();
  v.steps = records.steps;
  v.extinction_threshold = records.extinction;
  v.initial = records.initial[static_cast<size_t>(model - 1)];
  const int64_t total = v.trajectories;
  std::vector<int32_t> first_below = column_of(records.first_below, records, model);
  v.extinction = wilson_of(total - std::count(first_below.begin(), first_below.end(), 0), total);
  v.escape = wilson_of(count_set(column_of(records.escaped, records, model)), total);
  add_passages(std::move(first_below), v);
  // One column at a time, in one buffer: a sorted copy of one model's
  // column is all the room the figures take beside the records.
  std::vector<real> sorted = column_of(records.minimum, records, model);
  add_minimum_mean(sorted, v);
  std::sort(sorted.begin(), sorted.end(), before);
  v.minimum_quantiles = quantiles_of_sorted(sorted);
  for (real x : thresholds) v.risks.push_back({x, wilson_of(count_below(sorted, x), total), {}});
  copy_column(records.final, records, model, sorted);
  std::sort(sorted.begin(), sorted.end(), before);
  v.final_quantiles = quantiles_of_sorted(sorted);
  for (threshold_risk& risk : v.risks) risk.terminal = wilson_of(count_below(sorted, risk.threshold), total);
  return v;
}

analysis_status drive_viability(const engine& e, const viability_request& request, viability_sink& sink) {
  const viability_records* records = e.last_carlo.get();
  if (records == nullptr) return analysis_status::failed("no Monte Carlo run");
  if (records->trajectories() < 1) return analysis_status::failed("too many trajectories to keep their records");
  if (request.count < 1) return analysis_status::failed("number of thresholds < 1");
  if (request.has_range && request.low > request.high) return analysis_status::failed("Min > Max");
  for (int32_t m = 1; m <= records->model_count; ++m) {
    const real high = request.has_range ? request.high : records->initial[static_cast<size_t>(m - 1)];
    const real low = request.has_range ? request.low : 0;
    sink.viability_found(viability_of(*records, m, threshold_values(request.count, low, high)));
  }
  return {};
}

analysis_status write_viability_records(const viability_records& records, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return analysis_status::failed("file " + path + " cannot be created");
  const bool written = write_records(file, records);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return analysis_status::failed(write_error_message(path));
  return {};
}

}  // namespace kav
