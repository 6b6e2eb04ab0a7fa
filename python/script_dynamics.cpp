/*
 * Copies the results of the transient, life-table, LTRE, small-noise and viability drivers into
 * Python objects while the drivers run. The viability recorder appends one dictionary per call to
 * a list, in the order of the calls; the other recorders fill a single dictionary, in which a
 * stage that was not reported has no keys. Results whose key names would collide are nested under
 * a key of their own. After the driver returns, take() moves the result out, so it is called once
 * per recorder.
 */
#include "script_dynamics.h"

#include <vector>

#include "script_numbers.h"

namespace py = pybind11;

namespace kav {

namespace {

// An extreme as (value, time), or None when the trajectory never reaches one.
py::object extreme_of(const transient_extreme& x) {
  return x.found ? py::object(py::make_tuple(real_scalar(x.value), x.time)) : py::none();
}

// Keeps the raw count and total beside the proportion and its bounds, so a script can recompute or
// pool the interval.
py::dict wilson_dict(const wilson_interval& w) {
  py::dict out;
  out["count"] = w.count;
  out["total"] = w.total;
  out["p"] = real_scalar(w.p);
  out["low"] = real_scalar(w.low);
  out["high"] = real_scalar(w.high);
  return out;
}

// N is deduced from the argument. These arrays are taken whole from element 0, unlike the engine's
// own vectors, whose first element is skipped.
template <size_t N>
real_array array_of(const std::array<real, N>& values) {
  return real_array_of(std::vector<real>(values.begin(), values.end()));
}

}  // namespace

void transient_recorder::lambda_found(real lambda) {
  const py::gil_scoped_acquire lock;
  result_["lambda"] = real_scalar(lambda);
}

// Nested under "bounds" because the population case uses many of the same key names, such as
// "amplification", "kreiss" and "steps"; at the top level the later call would overwrite the
// earlier.
void transient_recorder::bounds(const transient_bounds& b) {
  const py::gil_scoped_acquire lock;
  py::dict out;
  out["reactivity"] = real_scalar(b.reactivity);
  out["first_step_attenuation"] = real_scalar(b.first_step_attenuation);
  out["amplification"] = extreme_of(b.amplification);
  out["attenuation"] = extreme_of(b.attenuation);
  out["inertia_upper"] = real_scalar(b.inertia_upper);
  out["inertia_lower"] = real_scalar(b.inertia_lower);
  out["kreiss"] = real_scalar(b.kreiss);
  out["steps"] = b.steps;
  out["settled"] = b.settled;
  result_["bounds"] = out;
}

// Adds "population" beside "bounds"; the key is absent when the driver reports no population case.
void transient_recorder::population_case(const transient_case& c) {
  const py::gil_scoped_acquire lock;
  py::dict out;
  out["first_step"] = real_scalar(c.first_step);
  out["amplification"] = extreme_of(c.amplification);
  out["attenuation"] = extreme_of(c.attenuation);
  out["inertia"] = real_scalar(c.inertia);
  out["kreiss"] = real_scalar(c.kreiss);
  out["steps"] = c.steps;
  out["settled"] = c.settled;
  result_["population"] = out;
}

void life_table_recorder::table(const life_table& t) {
  const py::gil_scoped_acquire lock;
  result_["stage"] = t.stage;
  result_["threshold"] = real_scalar(t.threshold);
  result_["l"] = real_array_of(t.l);
  result_["m"] = real_array_of(t.m);
  result_["life_expectancy"] = real_scalar(t.life_expectancy);
  result_["life_variance"] = real_scalar(t.life_variance);
  // The optional is dereferenced only on the branch where it holds a value. None means that there
  // is no such figure, which differs from an age of 0.
  result_["longevity"] = t.longevity ? py::object(py::int_(*t.longevity)) : py::none();
  result_["reproduction_probability"] = real_scalar(t.reproduction_probability);
  result_["first_reproduction_age"] =
      t.first_reproduction_age ? py::object(real_scalar(*t.first_reproduction_age)) : py::none();
}

// Writes to the top level of the dictionary, while parameters() nests its figures, since both
// carry a "sum" and a "difference".
void ltre_recorder::entries(const ltre_entries& r) {
  const py::gil_scoped_acquire lock;
  result_["lambda_reference"] = real_scalar(r.lambda_reference);
  result_["lambda_treatment"] = real_scalar(r.lambda_treatment);
  result_["lambda_mean"] = real_scalar(r.lambda_mean);
  result_["contributions"] = real_square_of(r.contributions, r.n);
  result_["sum"] = real_scalar(r.sum);
  result_["difference"] = real_scalar(r.difference);
}

void ltre_recorder::parameters(const ltre_parameters& r) {
  const py::gil_scoped_acquire lock;
  py::dict out;
  out["lambda_midpoint"] = real_scalar(r.lambda_midpoint);
  out["sensitivities"] = real_array_of(r.sensitivities);
  out["contributions"] = real_array_of(r.contributions);
  out["sum"] = real_scalar(r.sum);
  out["difference"] = real_scalar(r.difference);
  result_["parameters"] = out;
}

// The draws and steps are those of the driver's result, not of the script's request, so the
// dictionary shows what the driver reports.
void small_noise_recorder::simulated(const small_noise_result& r) {
  const py::gil_scoped_acquire lock;
  result_["draws"] = r.draws;
  result_["steps"] = r.steps;
  result_["lambda_mean"] = real_scalar(r.lambda_mean);
  result_["tau2"] = real_scalar(r.tau2);
  result_["approximation"] = real_scalar(r.approximation);
  result_["simulated"] = real_scalar(r.simulated);
}

// Builds a dictionary of its own for each call and appends it at the end, so that several models
// do not overwrite one another.
void viability_recorder::viability_found(const model_viability& v) {
  const py::gil_scoped_acquire lock;
  py::dict out;
  out["name"] = v.name;
  out["trajectories"] = v.trajectories;
  out["steps"] = v.steps;
  out["extinction_threshold"] = real_scalar(v.extinction_threshold);
  out["initial"] = real_scalar(v.initial);
  out["extinction"] = wilson_dict(v.extinction);
  out["escape"] = wilson_dict(v.escape);
  out["minimum_mean"] = real_scalar(v.minimum_mean);
  // The standard error is read only when its flag says that it is set.
  out["minimum_se"] = v.has_minimum_se ? py::object(real_scalar(v.minimum_se)) : py::none();
  // The levels go along with the two sets of quantiles, so a script needs no copy of them to label
  // the values.
  out["quantile_levels"] = array_of(quantile_levels);
  out["minimum_quantiles"] = array_of(v.minimum_quantiles);
  out["final_quantiles"] = array_of(v.final_quantiles);
  py::list quartiles;
  // A quartile that was not reached keeps its place as None: times 12 and 40 with the third never
  // reached give [12, 40, None].
  for (const passage_quantile& q : v.passage_quartiles) quartiles.append(q.reached ? py::object(py::int_(q.t)) : py::none());
  out["passage_quartiles"] = quartiles;
  // Two columns filled in step: cumulative[k] is the probability at step cumulative_t[k].
  std::vector<int32_t> steps;
  std::vector<real> cumulative;
  for (const passage_step& s : v.cumulative) {
    steps.push_back(s.t);
    cumulative.push_back(s.probability);
  }
  out["cumulative_t"] = py::array_t<int32_t>(static_cast<py::ssize_t>(steps.size()), steps.data());
  out["cumulative"] = real_array_of(cumulative);
  // The risk curves as columns: thresholds, then p, low, high of each risk.
  std::vector<real> thresholds;
  // In both arrays column 0 holds p, column 1 the low bound and column 2 the high bound. The
  // suffixes further down follow this order, so the two must change together.
  std::vector<real> interval[3], terminal[3];
  for (const threshold_risk& r : v.risks) {
    thresholds.push_back(r.threshold);
    const wilson_interval* pairs[2] = {&r.interval, &r.terminal};
    // The arrays decay to pointers to their first column, so columns[1][2] is terminal[2], the
    // high bounds of the terminal risk.
    std::vector<real>* columns[2] = {interval, terminal};
    for (int k = 0; k < 2; ++k) {
      columns[k][0].push_back(pairs[k]->p);
      columns[k][1].push_back(pairs[k]->low);
      columns[k][2].push_back(pairs[k]->high);
    }
  }
  out["thresholds"] = real_array_of(thresholds);
  const char* parts[3] = {"", "_low", "_high"};
  for (int k = 0; k < 3; ++k) {
    // For k = 0, 1, 2 the keys are interval_risk, interval_risk_low and interval_risk_high, and
    // likewise for terminal_risk.
    out[py::str(std::string("interval_risk") + parts[k])] = real_array_of(interval[k]);
    out[py::str(std::string("terminal_risk") + parts[k])] = real_array_of(terminal[k]);
  }
  // Still under the lock taken at the top, since appending changes Python's reference counts.
  models_.append(out);
}

}  // namespace kav
