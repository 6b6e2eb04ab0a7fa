// Ages recovered from a stage-classified life cycle. In a Leslie, extended
// Leslie or size-classified matrix an individual of stage i either stays
// (probability p(i) = A(i, i); for stage 1 this is A(1, 1) even when row 1
// holds fertilities) or grows into stage i + 1 (g(i) = A(i + 1, i), with
// g(n) = 1). For every stage the analysis gives the mean and variance of six
// durations: the time spent in the stage, the age in the stage, the same
// age weighted by the growth rate lambda, the age on entering the stage, the
// remaining life span and the total life span of an individual reaching it.
//
// The time spent in stage k is geometric with mean x(k) = 1 / (1 - p(k));
// at the stable distribution the stay is weighted by lambda, with mean
// y(k) = 1 / (1 - p(k) / lambda). Both series diverge when p(k) >= 1, resp.
// p(k) >= lambda (for these matrices p(k) <= lambda always, so only
// equality happens there); every figure whose formula needs such an x or y
// is then undefined (an empty optional) instead of a division by zero or a
// negative duration.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "jmatrix_eigen.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The twelve figures of a stage, in the order of the dialog's columns:
// mean and variance of the time spent in the stage, the age in the stage,
// the age at the stable distribution, the age on entering the stage (from
// the first stage), the remaining life span and the total conditional life
// span.
inline constexpr int32_t age_figures = 12;
using age_row = std::array<std::optional<real>, age_figures>;

enum class age_status {
  ok,
  eigen_failed,        // "Error in eigenvalues computation"
  complex_dominant,    // "No real dominant eigenvalue found"
  not_positive,        // lambda <= 0: stops without a message
  not_finite,          // "matrix entry is not finite"
  not_size_classified  // "Matrix is not size classified"
};

// The message of a status, "" for ok and for not_positive.
const char* age_message(age_status status);

struct age_result {
  age_status status = age_status::eigen_failed;
  real lambda = 0;            // holds from not_size_classified on
  int32_t n = 0;
  std::vector<age_row> rows;  // stages 1..n (index 0 unused) when ok
};

// The analysis of matrix m of the matrix table at its current numeric value.
age_result age_properties(engine& e, int32_t m);

// The table for an n x n stage matrix and its dominant eigenvalue lambda > 0
// (no classification test).
std::vector<age_row> age_table(int32_t n, const real_matrix& a, real lambda);

}  // namespace kav
