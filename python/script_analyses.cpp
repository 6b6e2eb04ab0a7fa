/*
 * Turns the findings of the properties and sensitivity drivers into dictionaries of 80-bit numpy
 * values. A driver calls the sink methods one after another, and each adds its own keys to the
 * recorder's result_. A stage that the driver never reports leaves its keys out, so a script must
 * expect missing keys after an analysis that ended early. When the driver has returned, take()
 * moves the dictionary out, which ends the use of the recorder.
 */
#include "script_analyses.h"

#include "jengine.h"
#include "script_numbers.h"

namespace py = pybind11;

namespace kav {

namespace {

// The cast to py::object gives both branches of the conditional one type; an absent figure becomes
// None, which a script can tell from 0.
py::object optional_real(const std::optional<real>& x) {
  return x ? py::object(real_scalar(*x)) : py::none();
}

const char* demography_name(demography_kind kind) {
  switch (kind) {
    case demography_kind::leslie: return "leslie";
    case demography_kind::extended_leslie: return "extended_leslie";
    // Leaves the switch for the common return. Without a default label the compiler can warn when
    // a new kind is not handled.
    case demography_kind::general: break;
  }
  return "general";
}

}  // namespace

// The sinks are called while the engine works, with Python's lock released;
// each takes the lock for the little it builds.
properties_recorder::properties_recorder(const engine& e, int32_t m) : n_(e.st.mats[m].size) {
  // No lock is taken here: script_model::properties builds the recorder on the Python thread,
  // before call() releases the lock.
  result_["matrix"] = name_text(e, e.st.mats[m].name);
  result_["n"] = n_;
}

void properties_recorder::classified(const classification& c) {
  const py::gil_scoped_acquire lock;
  py::dict flags;
  flags["time_dependent"] = c.time_dependent;
  flags["vector_dependent"] = c.vector_dependent;
  flags["random"] = c.random;
  flags["nonnegative"] = c.nonnegative;
  flags["positive"] = c.positive;
  flags["primitive"] = c.primitive;
  flags["irreducible"] = c.irreducible;
  flags["leslie"] = c.leslie;
  flags["extended_leslie"] = c.extended_leslie;
  flags["size_classified"] = c.size_classified;
  flags["multisite"] = c.multisite;
  flags["sites"] = c.sites;
  result_["classification"] = flags;
}

void properties_recorder::eigenvalues(const dominant_eigen& d) {
  const py::gil_scoped_acquire lock;
  std::vector<real> re, im;
  // The engine's arrays count from 1, so element 0 is skipped: with n = 3, entries 1, 2 and 3
  // become elements 0, 1 and 2 in numpy.
  for (int32_t k = 1; k <= d.values.n; ++k) {
    re.push_back(d.values.values[k].re);
    im.push_back(d.values.values[k].im);
  }
  result_["eigenvalues_re"] = real_array_of(re);
  result_["eigenvalues_im"] = real_array_of(im);
  result_["lambda"] = real_scalar(d.lambda);
  result_["r"] = real_scalar(d.r);
  result_["damping_ratio"] = real_scalar(d.rho);
  result_["period"] = real_scalar(d.period);
}

void properties_recorder::vectors(const stable_vectors& sv) {
  const py::gil_scoped_acquire lock;
  // A vector that was not obtained is stored as None, so both keys exist once this stage is
  // reached. The length is n_, the matrix size kept by the constructor.
  result_["w"] = sv.w_ok ? py::object(real_array_of(sv.w, n_)) : py::none();
  result_["v"] = sv.v_ok ? py::object(real_array_of(sv.v, n_)) : py::none();
}

void properties_recorder::demography_found(const demography& d) {
  const py::gil_scoped_acquire lock;
  py::dict out;
  out["kind"] = demography_name(d.kind);
  out["r0"] = optional_real(d.r0);
  out["t0"] = optional_real(d.t0);
  out["tc"] = optional_real(d.tc);
  out["tbar"] = optional_real(d.tbar);
  out["s"] = optional_real(d.s);
  out["e"] = optional_real(d.e);
  out["h"] = optional_real(d.h);
  out["phi"] = optional_real(d.phi);
  out["sigma2"] = optional_real(d.sigma2);
  out["gamma"] = optional_real(d.gamma);
  // These three keys exist only for the kind "leslie", so a reader has to test the kind first.
  if (d.kind == demography_kind::leslie) {
    out["max_age"] = d.max_age;
    out["max_progeny"] = real_scalar(d.max_progeny);
    out["max_value"] = real_scalar(d.max_value);
  }
  result_["demography"] = out;
}

// The list of transitions becomes four parallel columns, where element k of each belongs to the
// same transition. The stage numbers are passed on as they come, with no shift to 0.
void properties_recorder::return_times_found(const return_times& rt) {
  const py::gil_scoped_acquire lock;
  std::vector<int32_t> from, to;
  std::vector<real> frequency, stationary;
  for (const return_time& t : rt.transitions) {
    from.push_back(t.from);
    to.push_back(t.to);
    frequency.push_back(t.frequency);
    stationary.push_back(t.stationary);
  }
  py::dict out;
  // Given a bare pointer and no owner, array_t copies the data, so the local vector may end with
  // this method.
  out["from"] = py::array_t<int32_t>(static_cast<py::ssize_t>(from.size()), from.data());
  out["to"] = py::array_t<int32_t>(static_cast<py::ssize_t>(to.size()), to.data());
  out["frequency"] = real_array_of(frequency);
  out["stationary"] = real_array_of(stationary);
  result_["return_times"] = out;
}

void sensitivity_recorder::sensitivities(const sensitivity_result& r) {
  const py::gil_scoped_acquire lock;
  result_["lambda"] = real_scalar(r.lambda);
  result_["computed"] = r.computed;
  // Without a computed result the dictionary holds just lambda and this flag; the matrices and
  // factors below are left out.
  if (!r.computed) return;
  result_["sensitivities"] = real_square_of(r.s, r.n);
  result_["elasticities"] = real_square_of(r.el, r.n);
  result_["var_factor_positive"] = real_scalar(r.var_factor_positive);
  result_["var_factor_all"] = real_scalar(r.var_factor_all);
  result_["cv_factor"] = real_scalar(r.cv_factor);
  result_["total"] = real_scalar(r.total);
  result_["total_elasticity"] = real_scalar(r.total_elasticity);
}

}  // namespace kav
