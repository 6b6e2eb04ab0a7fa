/*
 * Converts the results of the analyses into Python dictionaries: scalars become 0-dimensional
 * arrays that keep all their bits, and series and matrices become numpy arrays. Results counted
 * from 1 in the engine are shifted to numpy's count from 0 on the way. The multisite and age
 * dictionaries leave out the figures that were not reached, so "ok" has to be looked at before
 * their other keys. Building the dictionaries creates Python objects and so needs Python's lock.
 */
#include "script_series.h"

#include <limits>

#include "script_numbers.h"

namespace py = pybind11;

namespace kav {

namespace {

// Rows 1..rows and columns 1..cols of a 1-based result matrix.
real_array block_of(const result_matrix& a, int32_t rows, int32_t cols) {
  // Entry a[1][1] goes to row 0, column 0. Unlike real_square_of, the block may have different
  // numbers of rows and columns.
  real_array out({rows, cols});
  auto view = out.mutable_unchecked<2>();
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t j = 1; j <= cols; ++j) view(i - 1, j - 1) = a[i][j];
  return out;
}

const char* landscape_status_name(landscape_status status) {
  switch (status) {
    case landscape_status::done: return "done";
    case landscape_status::no_start_lambda: return "no_start_lambda";
    case landscape_status::corner_failed: return "corner_failed";
    case landscape_status::stopped: return "stopped";
  }
  // Reached only by a value that matches none of the cases above.
  return "";
}

}  // namespace

py::dict spectrum_dict(const spectrum_result& r) {
  py::dict out;
  // The arrays are written whatever this flag says, so a caller has to read it to know whether the
  // series is whole.
  out["completed"] = r.completed;
  out["series"] = real_array_of(r.series);
  out["frequency"] = real_array_of(r.frequency);
  out["power"] = real_array_of(r.power);
  out["log_power"] = real_array_of(r.log_power);
  out["exponent"] = real_scalar(r.exponent);
  return out;
}

py::dict correlation_dict(const correlation_result& r) {
  py::dict out;
  out["completed"] = r.completed;
  out["first"] = real_array_of(r.first);
  out["second"] = real_array_of(r.second);
  out["lag"] = real_array_of(r.lag);
  out["covariance"] = real_array_of(r.covariance);
  return out;
}

py::dict landscape_dict(const landscape_result& r) {
  py::dict out;
  out["status"] = landscape_status_name(r.status);
  out["x0"] = real_scalar(r.x0);
  out["y0"] = real_scalar(r.y0);
  out["lambda0"] = real_scalar(r.lambda0);
  out["lambda_min"] = real_scalar(r.lambda_min);
  out["lambda_max"] = real_scalar(r.lambda_max);
  std::vector<real> levels;
  std::vector<int32_t> points;
  // The levels are split into two parallel arrays: entry k of "levels" and entry k of
  // "level_points" describe the same level.
  for (const landscape_level& level : r.levels) {
    levels.push_back(level.value);
    points.push_back(level.points);
  }
  out["levels"] = real_array_of(levels);
  out["level_points"] = py::array_t<int32_t>(static_cast<py::ssize_t>(points.size()), points.data());
  out["x"] = real_array_of(r.x);
  out["y"] = real_array_of(r.y);
  out["evaluations"] = r.evaluations;
  return out;
}

py::dict multisite_dict(const multisite_result& r) {
  py::dict out;
  out["ok"] = r.status == multisite_status::ok;
  out["message"] = multisite_message(r.status, r.sites);
  out["sites"] = r.sites;
  out["ages"] = r.ages;
  // The keys grow with the stage reached: at none there is no lambda, at a stage between none and
  // complete lambda is the last key, and only a complete analysis has the matrices and vectors.
  if (r.reached == multisite_stage::none) return out;
  out["lambda"] = real_scalar(r.lambda);
  if (r.reached != multisite_stage::complete) return out;
  const int32_t k = r.sites;
  out["renewal"] = block_of(r.renewal, k, k);
  out["w0"] = real_array_of(r.w0, k);
  out["v0"] = real_array_of(r.v0, k);
  out["longterm"] = block_of(r.longterm, k, k);
  out["r0_matrix"] = block_of(r.r0mat, k, k);
  out["r0"] = real_scalar(r.r0);
  out["t_r0"] = real_scalar(r.t_r0);
  out["t_matrix"] = block_of(r.tmat, k, k);
  out["tbar"] = real_scalar(r.tbar);
  // These two have a row per age and a column per site, the others are square in the sites: with 3
  // sites and 10 ages, "renewal" is 3 x 3 and "ws" is 10 x 3.
  out["ws"] = block_of(r.ws, r.ages, k);
  out["vs"] = block_of(r.vs, r.ages, k);
  out["series_converged"] = r.series_converged;
  return out;
}

py::dict age_dict(const age_result& r) {
  py::dict out;
  out["ok"] = r.status == age_status::ok;
  out["message"] = age_message(r.status);
  // Written before the status is tested, so lambda is present after a failure too, while "table"
  // is not.
  out["lambda"] = real_scalar(r.lambda);
  if (r.status != age_status::ok) return out;
  real_array table({r.n, age_figures});
  auto view = table.mutable_unchecked<2>();
  // Stages count from 1 and figures from 0, hence the shift in the row index only. A figure
  // without a value becomes NaN, which keeps the table rectangular.
  for (int32_t stage = 1; stage <= r.n; ++stage)
    for (int32_t k = 0; k < age_figures; ++k)
      view(stage - 1, k) = r.rows[stage][k].value_or(std::numeric_limits<real>::quiet_NaN());
  out["table"] = table;
  return out;
}

py::dict confint_dict(const confint_result& r) {
  py::dict out;
  out["ok"] = r.status == eigen_status::ok;
  // The message is empty on success; after a failure the figures below are still written, so "ok"
  // decides whether they mean anything.
  out["message"] = r.status == eigen_status::ok ? "" : eigen_status_message(r.status);
  out["computed"] = r.computed;
  out["lambda"] = real_scalar(r.lambda);
  out["sigma"] = real_scalar(r.sigma_lambda);
  out["lower"] = real_scalar(r.lower);
  out["upper"] = real_scalar(r.upper);
  out["confidence"] = real_scalar(r.confidence);
  return out;
}

py::dict stochastic_dict(const stochastic_result& r) {
  py::dict out;
  out["steps"] = r.steps;
  out["sensitivities"] = real_square_of(r.s, r.n);
  out["elasticities"] = real_square_of(r.el, r.n);
  out["total"] = real_scalar(r.total);
  out["total_elasticity"] = real_scalar(r.total_elasticity);
  out["mean_lambda"] = real_scalar(r.mean_lambda);
  return out;
}

// Splits the (step, estimate) pairs into two columns of equal length, in the order they were
// recorded; without estimates both are empty.
py::dict lyapunov_recorder::to_dict() const {
  std::vector<int32_t> steps;
  std::vector<real> values;
  for (const auto& [step, value] : estimates_) {
    steps.push_back(step);
    values.push_back(value);
  }
  py::dict out;
  out["step"] = py::array_t<int32_t>(static_cast<py::ssize_t>(steps.size()), steps.data());
  out["estimate"] = real_array_of(values);
  return out;
}

}  // namespace kav
