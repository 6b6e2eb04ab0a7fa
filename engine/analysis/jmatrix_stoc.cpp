#include <string>
#include <vector>

#include "jengine.h"
#include "jmath_eigen.h"
#include "jeval.h"
#include "jeval_diff.h"
#include "jeval_step.h"
#include "jmatrix_sens.h"
#include "jrun.h"

namespace kav {

namespace {

// The derivatives of every entry with respect to x, in row order, built
// once before the run. They are kept alive by one list on the root stack
// (one cell per derivative), however many entries the matrix has.
class entry_derivatives {
 public:
  explicit entry_derivatives(engine& e) : e_(e) {}
  entry_derivatives(const entry_derivatives&) = delete;
  entry_derivatives& operator=(const entry_derivatives&) = delete;
  ~entry_derivatives() {
    if (held_) pop_root(e_);
  }

  // False when differentiation raised the evaluation error flag.
  bool build(const matrix_record& mat, int32_t x) {
    push_root(e_, 0);
    held_ = true;
    e_.ev.error = false;  // only the errors of these derivatives count
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j) {
        const term d = differentiate(e_, mat.entries[i][j], x);
        if (e_.ev.error) return false;
        // The new cell holds d and links the list so far: both survive it.
        const int32_t chain = new_cell(e_, d.value, d.tag, e_.st.roots[e_.st.root_top]);
        e_.st.roots[e_.st.root_top] = chain;
        terms_.push_back(d);
      }
    return true;
  }

  term at(int32_t n, int32_t i, int32_t j) const { return terms_[(i - 1) * n + (j - 1)]; }

 private:
  engine& e_;
  bool held_ = false;
  std::vector<term> terms_;
};

bool right_vector(engine& e, int32_t n, const real_matrix& a, complex_real lambda, real_vector& w) {
  complex_vector x{};
  if (!right_eigenvector(e, n, a, lambda, x) || e.math.error) return false;
  for (int32_t i = 1; i <= n; ++i) w[i] = x[i].re;
  scale_to_sum_one(n, w);
  return true;
}

bool left_vector(engine& e, int32_t n, const real_matrix& a, complex_real lambda, real_vector& v) {
  complex_vector y{};
  if (!left_eigenvector(e, n, a, lambda, y) || e.math.error) return false;
  for (int32_t i = 1; i <= n; ++i) v[i] = y[i].re;
  if (v[1] != 0) {
    const real first = v[1];
    for (int32_t i = 1; i <= n; ++i) v[i] /= first;
  }
  return true;
}

// Running mean over steps 1..t.
real running_mean(real mean, real value, int32_t t) { return ((t - 1) * mean + value) / t; }

// One step t of the run: A is this step's matrix, w the structure carried
// in (already projected by A). False on a failure.
bool average_step(engine& e, stochastic_result& res, const matrix_record& mat, int32_t x,
                  const entry_derivatives& derivs, int32_t t, real_vector& w, real& lambda_sum) {
  const int32_t n = res.n;
  const real_matrix& a = mat.value;
  eigen_list values;
  if (!is_finite_matrix(n, a) || !eigenvalues(e, n, a, values) || e.math.error) return false;
  const real lambda = values.values[1].re;
  if (lambda == 0) return false;
  lambda_sum += lambda;
  real_vector v{};
  if (!left_vector(e, n, a, values.values[1], v)) return false;
  const real d = dot_product(n, v, w);
  if (d == 0) return false;
  const real x_value = x != 0 ? e.st.vars[x].value : 0;
  real step_total = 0;
  if (x != 0) e.ev.error = false;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      real s = v[i] * w[j] / d;
      real el = 0;
      if (x != 0) {
        s *= evaluate(e, derivs.at(n, i, j));
        if (e.ev.error) return false;
        step_total += s;
        el = x_value * s / lambda;
      } else {
        el = a[i][j] * s / lambda;
      }
      res.s[i][j] = running_mean(res.s[i][j], s, t);
      res.el[i][j] = running_mean(res.el[i][j], el, t);
    }
  if (x != 0) {
    res.total = running_mean(res.total, step_total, t);
    res.total_elasticity = running_mean(res.total_elasticity, x_value / lambda * step_total, t);
  }
  return right_vector(e, n, a, values.values[1], w);
}

}  // namespace

stochastic_result run_stochastic_sensitivities(engine& e, int32_t m, int32_t x, int32_t steps) {
  const matrix_record& mat = e.st.mats[m];
  stochastic_result res;
  res.steps = steps;
  res.n = mat.size;
  res.s = new_result_matrix(res.n);
  res.el = new_result_matrix(res.n);
  entry_derivatives derivs(e);
  if (x != 0 && !derivs.build(mat, x)) return res;
  eigen_list values;
  if (!is_finite_matrix(res.n, mat.value) || !eigenvalues(e, res.n, mat.value, values) || e.math.error) return res;
  real lambda_sum = values.values[1].re;
  real_vector w{};
  if (!right_vector(e, res.n, mat.value, values.values[1], w)) return res;
  for (int32_t t = 1; t <= steps; ++t) {
    advance_step(e);
    matrix_vector(res.n, mat.value, w, w);
    if (!average_step(e, res, mat, x, derivs, t, w, lambda_sum)) return res;
    if (stop_requested(e, {progress_unit::time_steps, t, steps})) return res;
  }
  res.mean_lambda = lambda_sum / (steps + 1);
  res.ok = true;
  return res;
}

analysis_status drive_stochastic(engine& e, int32_t m, int32_t x, int32_t steps, stochastic_sink& sink) {
  reset_errors(e);  // a driver starts clean: no earlier flag counts
  const sink_messages messages(e, sink);
  const stochastic_result r = run_stochastic_sensitivities(e, m, x, steps);
  if (!r.ok) {
    e.ev.error = false;
    e.math.error = false;
    return analysis_status::failed("Stochastic Sensitivities - Error at t = " + std::to_string(current_time(e)));
  }
  sink.stochastic(r);
  return {};
}

}  // namespace kav
