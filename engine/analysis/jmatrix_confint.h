// First-order confidence intervals of the dominant eigenvalue lambda of a
// projection matrix. The standard deviation of lambda is propagated through
// the sensitivities S(i, j) = v(i) w(j) / <v, w>: from a standard deviation
// of every entry,
//   sigma_lambda^2 = sum over i, j of (sigma(i, j) S(i, j))^2,
// or from standard deviations of model variables (demographic parameters)
// x_k, through the derivatives of the entries,
//   d lambda / d x_k = sum over i, j of S(i, j) d a(i, j) / d x_k,
//   sigma_lambda^2 = sum over k of (sigma_k d lambda / d x_k)^2.
// The interval is lambda -/+ z sigma_lambda, at confidence level
// 2 Phi(z) - 1 (Phi the standard normal distribution function).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jmatrix.h"
#include "jmatrix_eigen.h"
#include "jtypes.h"

namespace kav {

struct engine;

struct confint_result {
  eigen_status status = eigen_status::failed;  // ok: lambda holds
  // False when the computation stopped silently: an eigenvector failure
  // (the routine wrote its message; lambda is then not shown either),
  // <v, w> = 0, or an error while forming or evaluating a derivative (the
  // evaluator wrote it).
  bool vectors_ok = false;
  bool computed = false;
  real lambda = 0;
  real sigma_lambda = 0;  // 0 when the sum of squares is not > 0
  real upper = 0;         // lambda + z sigma_lambda
  real lower = 0;         // lambda - z sigma_lambda
  real confidence = 0;    // 2 Phi(z) - 1
};

// sigma[i][j]: the standard deviation of entry (i, j), rows 1..n.
confint_result confint_entries(engine& e, int32_t m, const result_matrix& sigma, real z);

// One demographic parameter: a variable and its standard deviation.
struct confint_parameter {
  int32_t var = 0;
  real sigma = 0;
};

confint_result confint_parameters(engine& e, int32_t m, const std::vector<confint_parameter>& parameters,
                                  real z);

// The standard deviations after a compilation: 0.1 for every entry whose
// current value is > 0, 0 for the others.
result_matrix default_entry_sigmas(const engine& e, int32_t m);

// "---> with 68% confidence": the level in percent with "%1.2g", or with
// "%.4g" where "%1.2g" would write an exponent (99.73 rather than 1e+02).
std::string confidence_text(real confidence);

}  // namespace kav
