/*
 * Carries standard deviations of matrix entries or of model variables over to an interval around
 * the dominant eigenvalue. Both entry points first run the same chain of eigenvalue, eigenvectors
 * and sensitivities, and hand back the partly filled result when a step fails, with computed still
 * false. They differ in how they form the sum of squares, which one shared step turns into bounds.
 */
#include "jmatrix_confint.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "jengine.h"
#include "jnumber.h"
#include "jmatrix_sens.h"

namespace kav {

namespace {

// The common start: lambda, w and v, and S. False when the computation
// stops (the result says where).
bool sensitivity_matrix(engine& e, int32_t m, confint_result& res, result_matrix& s) {
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const dominant_eigen d = analyse_eigenvalues(e, n, mat.value);
  res.status = d.status;
  if (d.status != eigen_status::ok) return false;
  res.lambda = d.lambda;
  if (!sensitivities_defined(e, d)) return false;
  const stable_vectors sv = analyse_vectors(e, n, mat.value, d.lambda);
  if (!sv.ok()) return false;
  res.vectors_ok = true;
  const real vw = dot_product(n, sv.v, sv.w);
  // Every sensitivity is divided by this product. vectors_ok is already true here, which tells
  // this stop from an eigenvector failure.
  if (vw == 0) return false;
  s = new_result_matrix(n);
  // Dividing by vw cancels the arbitrary scale of both vectors: v = (1, 2) and w = (3, 1) give vw
  // = 5 and S(2, 1) = 2 * 3 / 5 = 1.2.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) s[i][j] = sv.v[i] * sv.w[j] / vw;
  return true;
}

void interval(confint_result& res, real sum_of_squares, real z) {
  res.sigma_lambda = sum_of_squares > 0 ? std::sqrt(sum_of_squares) : 0;
  res.upper = res.lambda + z * res.sigma_lambda;
  res.lower = res.lambda - z * res.sigma_lambda;
  res.confidence = 2 * normal_cdf(z) - 1;
  res.computed = true;
}

// d lambda / dx = sum of S(i, j) d a(i, j) / dx; false after an evaluation
// error.
bool lambda_derivative(engine& e, const matrix_record& mat, const result_matrix& s, int32_t x,
                       real& total) {
  total = 0;
  for (int32_t i = 1; i <= mat.size; ++i)
    for (int32_t j = 1; j <= mat.size; ++j) {
      real derivative = 0;
      if (!entry_derivative(e, mat.entries[i][j], x, derivative)) return false;
      total += s[i][j] * derivative;
    }
  return true;
}

}  // namespace

confint_result confint_entries(engine& e, int32_t m, const result_matrix& sigma, real z) {
  confint_result res;
  result_matrix s;
  if (!sensitivity_matrix(e, m, res, s)) return res;
  const int32_t n = e.st.mats[m].size;
  real sum = 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      // Rows beyond the end of sigma count as exact entries, so an empty sigma gives an interval
      // of zero width.
      const real sd = i < static_cast<int32_t>(sigma.size()) ? sigma[i][j] : 0;
      sum += (sd * s[i][j]) * (sd * s[i][j]);
    }
  interval(res, sum, z);
  return res;
}

confint_result confint_parameters(engine& e, int32_t m, const std::vector<confint_parameter>& parameters,
                                  real z) {
  confint_result res;
  result_matrix s;
  if (!sensitivity_matrix(e, m, res, s)) return res;
  const matrix_record& mat = e.st.mats[m];
  e.ev.error = false;  // only the errors of these derivatives count
  real sum = 0;
  for (const confint_parameter& p : parameters) {
    real derivative = 0;
    if (!lambda_derivative(e, mat, s, p.var, derivative)) return res;
    // No cross terms are added, so parameters count as uncorrelated, and a variable listed twice
    // adds two separate squares.
    sum += (p.sigma * derivative) * (p.sigma * derivative);
  }
  interval(res, sum, z);
  return res;
}

result_matrix default_entry_sigmas(const engine& e, int32_t m) {
  const matrix_record& mat = e.st.mats[m];
  result_matrix sigma = new_result_matrix(mat.size);
  for (int32_t i = 1; i <= mat.size; ++i)
    for (int32_t j = 1; j <= mat.size; ++j) sigma[i][j] = mat.value[i][j] > 0 ? 0.1L : 0;
  return sigma;
}

std::string confidence_text(real confidence) {
  std::string percent = general_number_text(100 * confidence, 2, 1);
  // Two digits turn 99.7 into 1e+02, so the exponent triggers four digits; 95.45 stays 95.
  if (percent.find('e') != std::string::npos) percent = general_number_text(100 * confidence, 4);
  return "---> with " + percent + "% confidence";
}

}  // namespace kav
