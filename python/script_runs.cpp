/*
 * Collects what the engine's run and Monte Carlo loops report and turns it into Python
 * dictionaries. During a run the course recorder appends plain C++ values to flat vectors, which
 * are shaped into arrays only when the dictionary is asked for. The Monte Carlo recorder copies
 * the whole result once, at the end of the run, and derives the reports, time courses and final
 * values from that copy later. Those reports look up names by index in the engine, so to_dict must
 * be given the engine the run was made on. The to_dict methods create Python objects and so need
 * Python's lock; the observer calls do not.
 */
#include "script_runs.h"

#include <string>

#include "jengine.h"
#include "script_numbers.h"

namespace py = pybind11;

namespace kav {

void course_recorder::run_start(engine& e, const run_record& record) { record_row(e, record); }

void course_recorder::run_step(engine& e, const run_record& record, int32_t) { record_row(e, record); }

// Each call adds one time and one value per watched variable, so values_ holds times_.size() *
// vars_.size() numbers. With variables 3 and 5, two rows are stored as v3, v5, v3, v5.
void course_recorder::record_row(const engine& e, const run_record& record) {
  times_.push_back(current_time(e));
  // Filled in a parameter run only: the array is then as long as "t", and empty after a plain run.
  if (record.parameter) parameter_.push_back(e.st.vars[e.settings.param_var].value);
  for (const int32_t var : vars_) values_.push_back(e.st.vars[var].value);
}

py::dict course_recorder::to_dict() const {
  py::dict out;
  out["t"] = py::array_t<int32_t>(static_cast<py::ssize_t>(times_.size()), times_.data());
  out["parameter"] = real_array_of(parameter_);
  // The flat copy works because a new array_t is row-major by default, the order in which
  // record_row stored the values.
  real_array values({static_cast<py::ssize_t>(times_.size()), static_cast<py::ssize_t>(vars_.size())});
  std::copy(values_.begin(), values_.end(), values.mutable_data());
  out["values"] = values;
  return out;
}

void carlo_recorder::carlo_end(engine& e, const carlo_result& result) {
  // A copy, since to_dict reads the result after the engine's loop has handed it over.
  result_ = std::make_unique<carlo_result>(result);
  models_ = e.st.model_nb;
}

namespace {

// A (mean, standard error) pair, with None as the second item when there is no standard error. The
// casts to py::object give both branches of the conditional one type.
py::object estimate_of(const estimate& x) {
  return py::make_tuple(real_scalar(x.mean), x.has_se ? py::object(real_scalar(x.se)) : py::none());
}

// A figure that may be missing becomes None, so that it can't be mistaken for a number; sigma
// depends on the same flag as the standard error of the population.
py::dict model_dict(const engine& e, const carlo_result& result, int32_t model) {
  const model_report r = report_of(e, result, model);
  py::dict out;
  out["name"] = name_text(e, e.st.models[model].name);
  out["alive"] = r.alive;
  out["min"] = r.has_range ? py::object(real_scalar(r.min)) : py::none();
  out["max"] = r.has_range ? py::object(real_scalar(r.max)) : py::none();
  out["pop"] = estimate_of(r.pop);
  out["sigma"] = r.pop.has_se ? py::object(real_scalar(r.sigma)) : py::none();
  out["escape_probability"] = real_scalar(r.escape_probability);
  out["escape_time"] = estimate_of(r.escape_time);
  out["escape_time_escaped"] = estimate_of(r.escape_time_escaped);
  out["extinction_probability"] = real_scalar(r.extinction_probability);
  out["extinction_time"] = estimate_of(r.extinction_time);
  out["extinction_time_extinct"] = estimate_of(r.extinction_time_extinct);
  out["stochastic_rate"] = real_scalar(r.stochastic_rate);
  out["log_rate"] = estimate_of(r.log_rate);
  out["rate"] = estimate_of(r.rate);
  out["rate_of_mean_pop"] = real_scalar(r.rate_of_mean_pop);
  out["ratio_rate"] = estimate_of(r.ratio_rate);
  out["ratio_rate_of_mean_pop"] =
      r.has_ratio_rate_of_mean_pop ? py::object(real_scalar(r.ratio_rate_of_mean_pop)) : py::none();
  // The structure is given only if some trajectory is alive at the end.
  out["structure"] = r.alive > 0 ? py::object(real_array_of(r.structure, r.classes)) : py::none();
  py::dict unsound;
  unsound["subnormal"] = r.unsound.subnormal;
  unsound["infinite"] = r.unsound.infinite;
  unsound["NaN"] = r.unsound.nan;
  out["unsound"] = unsound;
  // The (time, trajectory) pair of the first unsound population, or None when the rates are sound.
  out["unsound_first"] = r.sound_rates() ? py::object(py::none())
                                         : py::object(py::make_tuple(r.unsound.first_time, r.unsound.first_trajectory));
  out["unsound_line"] = unsound_population_line(e, result, model);
  return out;
}

// Columns of the time course: t, fraction extinct, mean and SE over all
// trajectories and over those alive (NaN where there is none).
py::dict course_dict(const carlo_result& result, int32_t model) {
  const int32_t rows = course_row_count(result);
  const real none = std::numeric_limits<real>::quiet_NaN();
  std::vector<real> t, extinct, mean, se, alive_mean, alive_se;
  for (int32_t k = 1; k <= rows; ++k) {
    const course_row row = course_row_of(result, model, k);
    t.push_back(row.t);
    extinct.push_back(row.extinct_fraction);
    mean.push_back(row.pop.mean);
    // Missing values are NaN here, not None, because the columns are arrays of reals and must keep
    // one entry per row.
    se.push_back(row.pop.has_se ? row.pop.se : none);
    alive_mean.push_back(row.any_alive ? row.alive_pop.mean : none);
    alive_se.push_back(row.any_alive && row.alive_pop.has_se ? row.alive_pop.se : none);
  }
  py::dict out;
  out["t"] = real_array_of(t);
  out["extinct"] = real_array_of(extinct);
  out["mean"] = real_array_of(mean);
  out["se"] = real_array_of(se);
  out["alive_mean"] = real_array_of(alive_mean);
  out["alive_se"] = real_array_of(alive_se);
  return out;
}

py::list final_values(const engine& e, const carlo_result& result) {
  py::list out;
  for (int32_t item = 1; item <= result.text_count; ++item) {
    // Items are numbered from 1, and each holds the index of its variable in the engine's table,
    // from which the name is read.
    const final_value_report v = final_value_of(result, item);
    py::dict row;
    row["name"] = name_text(e, e.st.vars[result.text[item].var].name);
    row["all"] = estimate_of(v.all);
    row["alive"] = v.any_alive ? estimate_of(v.alive) : py::none();
    out.append(row);
  }
  return out;
}

}  // namespace

py::dict carlo_recorder::to_dict(const engine& e) const {
  py::dict out;
  // Without a finished run there is no result, and the caller gets an empty dictionary with none
  // of the keys below.
  if (!result_) return out;
  const carlo_result& result = *result_;
  out["steps"] = result.request.steps;
  out["trajectories"] = result.request.trajectories;
  out["extinction_threshold"] = real_scalar(result.request.extinction);
  out["escape_threshold"] = real_scalar(result.request.escape);
  py::list models, courses;
  for (int32_t m = 1; m <= models_; ++m) {
    models.append(model_dict(e, result, m));
    courses.append(course_dict(result, m));
  }
  out["models"] = models;
  out["courses"] = courses;
  out["final_values"] = final_values(e, result);
  return out;
}

}  // namespace kav
