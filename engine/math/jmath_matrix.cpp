// Vector, matrix and statistical routines.
#include "jmath_matrix.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

namespace kav {

namespace {

int32_t order(int32_t n) { return std::clamp(n, 0, maxmat); }

// ---- sign patterns ----

// Row i of a pattern has bit j set when entry (i, j) is positive.
using pattern_row = std::bitset<maxmat + 1>;
using pattern = std::array<pattern_row, maxmat + 1>;

pattern positive_pattern(int32_t n, const real_matrix& a) {
  pattern p{};
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) p[i][j] = a[i][j] > 0;
  return p;
}

// p = p p: entry (i, j) of the product is positive exactly when some k has
// (i, k) and (k, j) positive, that is row i is the union of the rows k
// that row i reaches.
void square_pattern(int32_t n, pattern& p) {
  pattern product{};
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t k = 1; k <= n; ++k)
      if (p[i][k]) product[i] |= p[k];
  p = product;
}

bool pattern_is_full(int32_t n, const pattern& p) {
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (!p[i][j]) return false;
  return true;
}

// Squares p at least once and until p holds the power 2^k >= exponent.
void raise_pattern(int32_t n, pattern& p, int64_t exponent) {
  int64_t power = 1;
  do {
    square_pattern(n, p);
    power *= 2;
  } while (power < exponent);
}

// ---- normal distribution ----

constexpr real two_over_sqrt_pi = 1.1283791670955126L;
constexpr real one_over_sqrt_pi = 0.56418958354775628L;
constexpr real series_limit = 2.2L;
constexpr real relative_precision = 1e-12L;

real erfc_series_or_fraction(real x);

// Maclaurin series of erf, two terms at a time; term holds x^(2j+1) / j!.
real erf_series(real x) {
  const real x2 = x * x;
  real sum = x, term = x;
  int32_t j = 0;
  do {
    term = term * x2 / ++j;
    sum -= term / (2 * j + 1);
    term = term * x2 / ++j;
    sum += term / (2 * j + 1);
  } while (term != 0 && std::fabs(term / sum) >= relative_precision);
  return two_over_sqrt_pi * sum;
}

// Continued fraction of erfc for x > 2.2, by its convergents A / B.
real erfc_fraction(real x) {
  const real factor = std::exp(-x * x) * one_over_sqrt_pi;
  if (factor == 0) return 0;  // below the smallest real, x infinite included
  real a_prev = 1, a_last = x;
  real b_prev = x, b_last = x * x + 0.5L;
  real value = a_last / b_last;
  real c = 1;
  for (int32_t round = 0; round < 100000; ++round, c += 0.5L) {
    const real a_next = c * a_prev + x * a_last;
    const real b_next = c * b_prev + x * b_last;
    a_prev = a_last, a_last = a_next;
    b_prev = b_last, b_last = b_next;
    const real next = a_last / b_last;
    const bool settled = std::fabs(next - value) < relative_precision * std::fabs(next);
    value = next;
    if (settled) break;
  }
  return factor * value;
}

real erf_of(real x) {
  if (std::fabs(x) <= series_limit) return erf_series(x);
  return 1 - erfc_series_or_fraction(x);
}

real erfc_series_or_fraction(real x) {
  if (std::fabs(x) <= series_limit) return 1 - erf_series(x);
  if (x > series_limit) return erfc_fraction(x);
  return 2 - erfc_fraction(-x);
}

}  // namespace

std::span<real> entries(real_vector& x, int32_t n) {
  return {x.data() + 1, static_cast<size_t>(order(n))};
}
std::span<const real> entries(const real_vector& x, int32_t n) {
  return {x.data() + 1, static_cast<size_t>(order(n))};
}

// ---- products ----

// Row by row, each row of the product summed over k in increasing order, as
// the plain triple loop sums it, so the results are the same. A term with
// a[i][k] = 0 is left out when row k of b is finite: it is then a zero, and
// adding a zero changes no sum (a sum that starts at +0 never becomes -0).
void matrix_product(int32_t n, const real_matrix& a, const real_matrix& b, real_matrix& c) {
  n = order(n);
  std::array<bool, maxmat + 1> finite_row{};
  for (int32_t k = 1; k <= n; ++k) {
    finite_row[k] = true;
    for (int32_t j = 1; j <= n && finite_row[k]; ++j) finite_row[k] = std::isfinite(b[k][j]);
  }
  real_matrix product;
  for (int32_t i = 1; i <= n; ++i) {
    real* row = &product[i][0];
    std::fill_n(row + 1, n, real{0});
    for (int32_t k = 1; k <= n; ++k) {
      const real factor = a[i][k];
      if (factor == 0 && finite_row[k]) continue;
      const real* b_row = &b[k][0];
      for (int32_t j = 1; j <= n; ++j) row[j] += factor * b_row[j];
    }
  }
  for (int32_t i = 1; i <= n; ++i) std::copy_n(&product[i][1], n, &c[i][1]);
}

void matrix_vector(int32_t n, const real_matrix& a, const real_vector& x, real_vector& y) {
  n = order(n);
  const real_vector copy = x;
  for (int32_t i = 1; i <= n; ++i) {
    real sum = 0;
    for (int32_t j = 1; j <= n; ++j) sum += a[i][j] * copy[j];
    y[i] = sum;
  }
}

// ---- norms and scalings ----

real euclidean_norm(std::span<const real> x) { return std::sqrt(dot_product(x, x)); }

real dot_product(std::span<const real> x, std::span<const real> y) {
  const size_t n = std::min(x.size(), y.size());
  real sum = 0;
  for (size_t i = 0; i < n; ++i) sum += x[i] * y[i];
  return sum;
}

void scale_to_sum_one(std::span<real> x) {
  real sum = 0;
  for (real v : x) sum += v;
  if (sum == 0) return;
  for (real& v : x) v /= sum;
}

void scale_to_norm_one(std::span<real> x) {
  const real norm = euclidean_norm(x);
  if (norm == 0) return;
  for (real& v : x) v /= norm;
}

real euclidean_norm(int32_t n, const real_vector& x) { return euclidean_norm(entries(x, n)); }
real dot_product(int32_t n, const real_vector& x, const real_vector& y) {
  return dot_product(entries(x, n), entries(y, n));
}
void scale_to_sum_one(int32_t n, real_vector& x) { scale_to_sum_one(entries(x, n)); }
void scale_to_norm_one(int32_t n, real_vector& x) { scale_to_norm_one(entries(x, n)); }

// ---- sign-pattern tests ----

bool is_nonnegative(int32_t n, const real_matrix& a) {
  n = order(n);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (!(a[i][j] >= 0)) return false;
  return true;
}

bool is_finite_matrix(int32_t n, const real_matrix& a) {
  n = order(n);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (!std::isfinite(a[i][j])) return false;
  return true;
}

bool is_positive(int32_t n, const real_matrix& a) {
  n = order(n);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (!(a[i][j] > 0)) return false;
  return true;
}

bool is_irreducible(int32_t n, const real_matrix& a) {
  n = order(n);
  pattern p = positive_pattern(n, a);
  for (int32_t i = 1; i <= n; ++i) p[i][i] = true;  // I + A
  raise_pattern(n, p, n - 1);
  return pattern_is_full(n, p);
}

bool is_primitive(int32_t n, const real_matrix& a) {
  n = order(n);
  pattern p = positive_pattern(n, a);
  const int64_t wielandt = static_cast<int64_t>(n - 1) * (n - 1) + 1;
  raise_pattern(n, p, wielandt);
  return pattern_is_full(n, p);
}

// ---- statistics ----

// Each round sums p[j] m[j][i] over j in increasing order. The zeros of m
// are left out while p is finite (each is then a zero term, which changes
// no sum); a round with a non-finite p takes every term.
real_vector stationary_distribution(int32_t n, const real_matrix& m) {
  n = order(n);
  // Column i's non-zero entries, kept side by side: rows[r] and values[r]
  // for r = starts[i] .. starts[i + 1] - 1.
  std::vector<int32_t> rows;
  std::vector<real> values;
  std::vector<int32_t> starts(static_cast<size_t>(n) + 2);
  for (int32_t i = 1; i <= n; ++i) {
    starts[i] = static_cast<int32_t>(rows.size());
    for (int32_t j = 1; j <= n; ++j)
      if (m[j][i] != 0) {
        rows.push_back(j);
        values.push_back(m[j][i]);
      }
  }
  starts[n + 1] = static_cast<int32_t>(rows.size());
  // Two vectors used in turn: the current p and the next one.
  std::array<real_vector, 2> vectors{};
  real_vector* p = &vectors[0];
  real_vector* q = &vectors[1];
  for (int32_t i = 1; i <= n; ++i) (*p)[i] = 1.0L / n;
  bool finite = true;
  for (int32_t round = 0; round < 10000; ++round) {
    // A non-finite p takes every term, so that 0 * inf gives its NaN. A
    // non-finite sum makes the change non-finite too (an overflowing change
    // only takes the full loop, whose sums are then the same).
    real change = 0;
    for (int32_t i = 1; i <= n; ++i) {
      real sum = 0;
      if (finite) {
        for (int32_t r = starts[i]; r < starts[i + 1]; ++r) sum += (*p)[rows[r]] * values[r];
      } else {
        for (int32_t j = 1; j <= n; ++j) sum += (*p)[j] * m[j][i];
      }
      (*q)[i] = sum;
      change += std::fabs(sum - (*p)[i]);
    }
    std::swap(p, q);
    finite = std::isfinite(change);
    if (change < 1e-9L) break;
  }
  return *p;
}

namespace {

real mean_of(std::span<const real> x) {
  real sum = 0;
  for (real v : x) sum += v;
  return sum / static_cast<real>(x.size());
}

}  // namespace

regression_line linear_regression(std::span<const real> x, std::span<const real> y) {
  const size_t n = std::min(x.size(), y.size());
  if (n == 0) return {};
  x = x.first(n);
  y = y.first(n);
  const real mx = mean_of(x), my = mean_of(y);
  real sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (sxx == 0) return {};
  const real slope = sxy / sxx;
  return {slope, my - slope * mx};
}

void cross_covariance(std::span<const real> x, std::span<const real> y, std::span<real> c) {
  const size_t n = std::min(x.size(), y.size());
  if (n == 0) {
    std::fill(c.begin(), c.end(), real{0});
    return;
  }
  x = x.first(n);
  y = y.first(n);
  const real mx = mean_of(x), my = mean_of(y);
  for (size_t lag = 0; lag < c.size(); ++lag) {
    real sum = 0;
    for (size_t k = 0; k + lag < n; ++k) sum += (x[k + lag] - mx) * (y[k] - my);
    c[lag] = sum / static_cast<real>(n);
  }
}

real normal_cdf(real x) {
  if (std::isnan(x)) return x;
  return (1 + erf_of(x / std::sqrt(real{2}))) / 2;
}

}  // namespace kav
