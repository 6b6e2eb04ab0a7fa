/*
 * Turns the raw eigenvalue and eigenvector routines into the figures the matrix analyses report.
 * analyse_eigenvalues checks the entries, gets the sorted eigenvalues and derives growth rate,
 * damping ratio and period; its lambda is then the input of analyse_vectors. The engine's math
 * error flag is shared state: each numerical call is followed by a read that clears it.
 */
#include "jmatrix_eigen.h"

#include <cmath>
#include <numbers>

#include "jengine.h"

namespace kav {

namespace {

constexpr real pi = std::numbers::pi_v<real>;

// The subdominant eigenvalue: largest modulus after the first, the first
// such in sorted order on ties. Index 0 when n = 1.
int32_t subdominant_index(const eigen_list& values) {
  // Starting below any modulus lets eigenvalue 2 be chosen even when it is 0, and the strict
  // comparison keeps the first of equals.
  int32_t best = 0;
  real best_modulus = -1;
  for (int32_t k = 2; k <= values.n; ++k) {
    const real m = modulus(values.values[k]);
    if (m > best_modulus) {
      best = k;
      best_modulus = m;
    }
  }
  return best;
}

bool take_math_failure(engine& e) {
  if (!e.math.error) return false;
  e.math.error = false;
  return true;
}

void real_parts_to_sum_one(int32_t n, const complex_vector& x, real_vector& out) {
  for (int32_t i = 1; i <= n; ++i) out[i] = x[i].re;
  scale_to_sum_one(n, out);
}

}  // namespace

bool analysis_eigenvalues(engine& e, int32_t n, const real_matrix& a, eigen_list& values) {
  const bool ok = eigenvalues(e, n, a, values);
  // The flag is read first: with the operands swapped, a false ok would skip the call and leave
  // the flag set for the next step.
  return !take_math_failure(e) && ok;
}

const char* eigen_status_message(eigen_status status) {
  switch (status) {
    case eigen_status::failed: return "Error in eigenvalues computation";
    case eigen_status::complex_dominant: return "No real dominant eigenvalue found";
    case eigen_status::not_positive: return "Dominant eigenvalue <= 0";
    case eigen_status::not_finite: return "matrix entry is not finite";
    case eigen_status::ok: break;
  }
  return "";
}

dominant_eigen analyse_eigenvalues(engine& e, int32_t n, const real_matrix& a) {
  dominant_eigen d;
  // An infinite or NaN entry would only send the QR iteration round until
  // it gives up, or yield NaN eigenvalues.
  if (!is_finite_matrix(n, a)) {
    d.values.n = 0;
    d.status = eigen_status::not_finite;
    return d;
  }
  if (!analysis_eigenvalues(e, n, a, d.values)) {
    d.values.n = 0;
    d.status = eigen_status::failed;
    return d;
  }
  // From here on the eigenvalue list stays filled whatever the status, while lambda keeps its 0 if
  // the first value is complex.
  if (d.values.values[1].im != 0) {
    d.status = eigen_status::complex_dominant;
    return d;
  }
  d.lambda = d.values.values[1].re;
  if (d.lambda <= 0) {
    d.status = eigen_status::not_positive;
    return d;
  }
  d.status = eigen_status::ok;
  d.r = std::log(d.lambda);
  d.repeated = d.values.n >= 2 && d.values.values[2].im == 0 &&
               std::fabs(d.values.values[2].re - d.lambda) <= 1e-8L * d.lambda;
  const int32_t k = subdominant_index(d.values);
  if (k == 0) return d;
  complex_real mu = d.values.values[k];
  // With lambda = 1.2 and mu = -0.5, rho is 2.4 and the argument pi, so the period is 2.
  if (mu.im < 0) mu.im = -mu.im;
  const real m = modulus(mu);
  if (m != 0) d.rho = d.lambda / m;
  const real arg = argument(mu);
  if (arg != 0) d.period = 2 * pi / arg;
  return d;
}

stable_vectors analyse_vectors(engine& e, int32_t n, const real_matrix& a, real lambda) {
  stable_vectors sv;
  const complex_real l{lambda, 0};
  complex_vector x{};
  const bool right_ok = right_eigenvector(e, n, a, l, x);
  if (take_math_failure(e) || !right_ok) return sv;
  real_parts_to_sum_one(n, x, sv.w);
  sv.w_ok = true;
  // x can be reused because w already holds its scaled real parts; a failure here returns w_ok
  // true and v_ok false.
  const bool left_ok = left_eigenvector(e, n, a, l, x);
  if (take_math_failure(e) || !left_ok) return sv;
  real_parts_to_sum_one(n, x, sv.v);
  sv.v_ok = true;
  return sv;
}

bool sensitivities_defined(engine& e, const dominant_eigen& d) {
  if (!d.repeated) return true;
  math_error(e, "dominant eigenvalue is repeated: sensitivities undefined");
  e.math.error = false;
  return false;
}

real argument_degrees(complex_real z) { return argument(z) * 360 / (2 * pi); }

}  // namespace kav
