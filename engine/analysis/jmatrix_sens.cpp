/*
 * Computes how the dominant eigenvalue responds to each matrix entry or, through the chain rule,
 * to one variable. A single routine serves both public calls and differs only in whether a sink
 * hears of lambda midway. It fills the sensitivities to the entries first; the variable case then
 * rescales that same table in place. A stop after lambda leaves the status ok and computed false,
 * so callers must check both.
 */
#include "jmatrix_sens.h"

#include <cmath>

#include "jengine.h"
#include "jmath_eigen.h"
#include "jeval.h"
#include "jeval_diff.h"

namespace kav {

// The error flag must be clear on entry, since one left set would read as a failed
// differentiation. On false, value may already have been overwritten.
bool entry_derivative(engine& e, term entry, int32_t x, real& value) {
  const term d = differentiate(e, entry, x);
  if (e.ev.error) {
    e.ev.error = false;
    return false;
  }
  // A derivative held as a list is registered as a root while it is evaluated; the pop comes
  // before the error test so that push and pop match on both paths.
  const bool held = d.tag == tag_list && d.value != 0;
  if (held) push_root(e, d.value);
  value = evaluate(e, d);
  if (held) pop_root(e);
  if (e.ev.error) {
    e.ev.error = false;
    return false;
  }
  return true;
}

namespace {

// Needs res.s and a nonzero res.lambda. An entry of 0.5 with sensitivity 0.8 and lambda 2 has
// elasticity 0.5 * 0.8 / 2 = 0.2.
void entry_factors(sensitivity_result& res, const real_matrix& a) {
  real sum_e2 = 0;
  for (int32_t i = 1; i <= res.n; ++i)
    for (int32_t j = 1; j <= res.n; ++j) {
      const real s = res.s[i][j];
      res.el[i][j] = a[i][j] * s / res.lambda;
      res.var_factor_all += s * s;
      if (a[i][j] > 0) res.var_factor_positive += s * s;
      sum_e2 += res.el[i][j] * res.el[i][j];
    }
  res.cv_factor = std::sqrt(sum_e2);
}

bool variable_contributions(engine& e, sensitivity_result& res, const matrix_record& mat, int32_t x) {
  const real value = e.st.vars[x].value;
  e.ev.error = false;  // only the errors of these derivatives count
  for (int32_t i = 1; i <= res.n; ++i)
    for (int32_t j = 1; j <= res.n; ++j) {
      real derivative = 0;
      if (!entry_derivative(e, mat.entries[i][j], x, derivative)) return false;
      // Turns the entry's sensitivity into its share of the variable's effect, so this may run
      // only once per result. With sensitivity 0.4, derivative 0.5, value 2 and lambda 1, the
      // share is 0.2 and its elasticity 0.4.
      res.s[i][j] *= derivative;
      res.el[i][j] = value * res.s[i][j] / res.lambda;
      res.total += res.s[i][j];
    }
  res.total_elasticity = value * res.total / res.lambda;
  return true;
}

}  // namespace

namespace {

// The steps of the analysis; `sink`, when given, receives lambda_found.
sensitivity_result sensitivities_of(engine& e, int32_t m, int32_t x, sensitivity_sink* sink) {
  const matrix_record& mat = e.st.mats[m];
  sensitivity_result res;
  res.n = mat.size;
  res.s = new_result_matrix(res.n);
  res.el = new_result_matrix(res.n);
  const dominant_eigen d = analyse_eigenvalues(e, res.n, mat.value);
  res.status = d.status;
  if (d.status != eigen_status::ok) return res;
  res.lambda = d.lambda;
  if (d.repeated) {  // the lambda line, then why nothing follows
    if (sink != nullptr) sink->lambda_found(res);
    sensitivities_defined(e, d);
    // The status is still ok here, so the driver passes this result on instead of failing.
    return res;
  }
  const stable_vectors sv = analyse_vectors(e, res.n, mat.value, d.lambda);
  const real vw = sv.ok() ? dot_product(res.n, sv.v, sv.w) : 0;
  if (sink != nullptr) sink->lambda_found(res);
  if (vw == 0) return res;
  for (int32_t i = 1; i <= res.n; ++i)
    for (int32_t j = 1; j <= res.n; ++j) res.s[i][j] = sv.v[i] * sv.w[j] / vw;
  if (x == 0) {
    entry_factors(res, mat.value);
  } else if (!variable_contributions(e, res, mat, x)) {
    // An error partway leaves res.s partly converted; computed stays false to mark it unusable.
    return res;
  }
  res.computed = true;
  return res;
}

}  // namespace

analysis_status drive_sensitivities(engine& e, int32_t m, int32_t x, sensitivity_sink& sink) {
  reset_errors(e);  // a driver starts clean: no earlier flag counts
  const sink_messages messages(e, sink);
  const sensitivity_result r = sensitivities_of(e, m, x, &sink);
  if (r.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(r.status));
  sink.sensitivities(r);
  return {};
}

// Unlike the driver, this neither resets earlier errors nor sets up a sink for messages.
sensitivity_result analyse_sensitivities(engine& e, int32_t m, int32_t x) {
  return sensitivities_of(e, m, x, nullptr);
}

}  // namespace kav
