/*
 * Solves dense linear systems by Gaussian elimination with row swaps. lu_factor copies the 1-based
 * input into 0-based row-major storage and eliminates there, so the caller's matrix stays
 * untouched. lu_solve then replays the recorded swaps on the right-hand side and substitutes
 * forward and back; it needs factors for which lu_factor returned true.
 */
#include "jmath_solve.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace kav {

namespace {

real largest_entry(int32_t n, const real_matrix& a) {
  real largest = 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) largest = std::max(largest, std::fabs(a[i][j]));
  return largest;
}

}  // namespace

bool lu_factor(int32_t n, const real_matrix& a, bool transposed, lu_factors& f) {
  f.n = n;
  f.lu.assign(static_cast<size_t>(n) * n, 0);
  f.pivot.assign(n, 0);
  const auto at = [&f, n](int32_t i, int32_t j) -> real& { return f.lu[static_cast<size_t>(i) * n + j]; };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) at(i, j) = transposed ? a[j + 1][i + 1] : a[i + 1][j + 1];
  // A pivot this small relative to the matrix means the system has no
  // meaningful solution in extended precision.
  const real tiny = largest_entry(n, a) * n * std::numeric_limits<real>::epsilon();
  for (int32_t k = 0; k < n; ++k) {
    int32_t p = k;
    for (int32_t i = k + 1; i < n; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    f.pivot[k] = p;
    // Written as a negated comparison so that a NaN pivot also fails. On false, f holds only a
    // partial factorisation.
    if (!(std::fabs(at(p, k)) > tiny)) return false;
    // Whole rows are swapped, including the multipliers already stored left of column k. That is
    // why lu_solve can apply all swaps to b before it substitutes.
    if (p != k)
      for (int32_t j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
    for (int32_t i = k + 1; i < n; ++i) {
      const real factor = at(i, k) / at(k, k);
      at(i, k) = factor;
      for (int32_t j = k + 1; j < n; ++j) at(i, j) -= factor * at(k, j);
    }
  }
  return true;
}

void lu_solve(const lu_factors& f, real_vector& b) {
  const int32_t n = f.n;
  const auto at = [&f, n](int32_t i, int32_t j) { return f.lu[static_cast<size_t>(i) * n + j]; };
  for (int32_t k = 0; k < n; ++k) std::swap(b[k + 1], b[f.pivot[k] + 1]);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) b[i + 1] -= at(i, j) * b[j + 1];
  for (int32_t i = n - 1; i >= 0; --i) {
    for (int32_t j = i + 1; j < n; ++j) b[i + 1] -= at(i, j) * b[j + 1];
    b[i + 1] /= at(i, i);
  }
}

bool null_vector(int32_t n, const real_matrix& m, bool transposed, real_vector& x) {
  auto system = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*system)[i][j] = i == n ? 1 : (transposed ? m[j][i] : m[i][j]);
  lu_factors f;
  if (!lu_factor(n, *system, false, f)) return false;
  x = real_vector{};
  // The right-hand side is zero except for the last entry, which pairs with the row of ones and
  // sets the sum to 1.
  x[n] = 1;
  lu_solve(f, x);
  return true;
}

}  // namespace kav
