// Vector, matrix and statistical routines shared by the simulation, the
// eigen-analysis and the analyses: products, norms and scalings, the
// sign-pattern tests that classify projection matrices, the stationary
// distribution of a transition matrix, least-squares regression, lagged
// cross-covariance and the normal distribution function. All in extended
// precision; nothing is allocated per call.
//
// Matrices and vectors have the layout of the store's matrix and vector
// records: 1-based, rows and columns 1..n of a fixed 101 x 101 array used,
// index 0 unused, 1 <= n <= maxmat (a larger n is taken as maxmat). Series
// (regression, covariance) are 0-based spans sized by the
// caller. The routines report no errors: their callers guard the cases they
// care about.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "jsymb.h"
#include "jtypes.h"

namespace kav {

using real_matrix = std::array<std::array<real, maxmat + 1>, maxmat + 1>;
using real_vector = std::array<real, maxmat + 1>;

// Entries 1..n of a vector, as a span for the span routines below.
std::span<real> entries(real_vector& x, int32_t n);
std::span<const real> entries(const real_vector& x, int32_t n);

// ---- products (the result may be one of the inputs) ----

// c = a b, each entry summed over k ascending.
void matrix_product(int32_t n, const real_matrix& a, const real_matrix& b, real_matrix& c);
// y = a x, each entry summed over j ascending.
void matrix_vector(int32_t n, const real_matrix& a, const real_vector& x, real_vector& y);

// ---- norms and scalings (any length: 100 entries or the 200 of the
// eigenvector systems) ----

real euclidean_norm(std::span<const real> x);
// Over the common length of x and y.
real dot_product(std::span<const real> x, std::span<const real> y);
// Divides by the sum of the entries; unchanged when that sum is 0.
void scale_to_sum_one(std::span<real> x);
// Divides by the Euclidean norm; unchanged when the norm is 0.
void scale_to_norm_one(std::span<real> x);

real euclidean_norm(int32_t n, const real_vector& x);
real dot_product(int32_t n, const real_vector& x, const real_vector& y);
void scale_to_sum_one(int32_t n, real_vector& x);
void scale_to_norm_one(int32_t n, real_vector& x);

// ---- sign-pattern tests ----

bool is_nonnegative(int32_t n, const real_matrix& a);
// Whether no entry is infinite or NaN.
bool is_finite_matrix(int32_t n, const real_matrix& a);
bool is_positive(int32_t n, const real_matrix& a);
// Whether the directed graph of the positive entries is strongly connected:
// (I + A)^(2^k) > 0 with the smallest k >= 1 such that 2^k >= n - 1.
bool is_irreducible(int32_t n, const real_matrix& a);
// Whether some power of A is positive. By Wielandt's bound a primitive
// matrix has A^((n-1)^2+1) > 0, and every later power stays positive, so
// A^(2^k) is tested with the smallest k >= 1 such that 2^k >= (n-1)^2 + 1.
bool is_primitive(int32_t n, const real_matrix& a);
// Both tests read only which entries are positive and work on that pattern,
// so large entries cannot overflow; for a non-negative matrix the pattern
// of a product is the pattern of the real product.

// ---- statistics ----

// The limit of p M for a row-stochastic M, by power iteration from the
// uniform vector until the total change is below 1e-9 or after 10000 rounds.
real_vector stationary_distribution(int32_t n, const real_matrix& m);

struct regression_line {
  real slope = 0;
  real intercept = 0;
};
// Least squares y = slope x + intercept over the common length of x and y;
// both 0 when the x values do not vary (or there are none).
regression_line linear_regression(std::span<const real> x, std::span<const real> y);

// c[j] = (1 / N) sum over k = 0..N-1-j of (x[k + j] - mean x)(y[k] - mean y)
// for each lag j = 0..c.size()-1, N the common length of x and y.
void cross_covariance(std::span<const real> x, std::span<const real> y, std::span<real> c);

// The standard normal distribution function, (1 + erf(x / sqrt 2)) / 2.
real normal_cdf(real x);

}  // namespace kav
