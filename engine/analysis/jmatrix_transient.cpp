#include "jmatrix_transient.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "jengine.h"
#include "jmath_solve.h"
#include "jmatrix.h"
#include "jmatrix_eigen.h"
#include "jsymb.h"

namespace kav {

namespace {

constexpr int32_t max_steps = 10000;
constexpr real settle_tolerance = 1e-14L;

real sum_of(int32_t n, const real_vector& x) {
  real s = 0;
  for (int32_t i = 1; i <= n; ++i) s += x[i];
  return s;
}

// y = x B (x as a row vector).
void row_times(int32_t n, const real_vector& x, const real_matrix& b, real_vector& y) {
  for (int32_t j = 1; j <= n; ++j) {
    real s = 0;
    for (int32_t i = 1; i <= n; ++i) s += x[i] * b[i][j];
    y[j] = s;
  }
}

bool settled(int32_t n, const real_vector& before, const real_vector& after) {
  real change = 0;
  for (int32_t i = 1; i <= n; ++i) change += std::fabs(after[i] - before[i]);
  return change <= settle_tolerance * sum_of(n, after);
}

// The peaks of a trajectory so far: the largest and the smallest size with
// the first step that reached each.
struct peaks {
  real high = -1;
  int32_t high_time = 0;
  real low = 0;
  int32_t low_time = 0;

  void note(real largest, real smallest, int32_t t) {
    if (largest > high) high = largest, high_time = t;
    if (low_time == 0 || smallest < low) low = smallest, low_time = t;
  }
};

// A peak counts only beyond the asymptote the trajectory tends to (by more
// than rounding): otherwise the extreme is that asymptote, approached as t
// grows (time 0). Neither counts when the trajectory stays on the other
// side of 1.
constexpr real beyond_tolerance = 1e-12L;

transient_extreme amplification_of(real peak, int32_t t, real asymptote) {
  if (std::max(peak, asymptote) <= 1) return {};
  if (peak > asymptote * (1 + beyond_tolerance)) return {true, peak, t};
  return {true, asymptote, 0};
}

transient_extreme attenuation_of(real trough, int32_t t, real asymptote) {
  if (std::min(trough, asymptote) >= 1) return {};
  if (trough < asymptote * (1 - beyond_tolerance)) return {true, trough, t};
  return {true, asymptote, 0};
}

// The size of (1-norm) a trajectory reaches as r -> 1: (r - 1)(r I - B)^-1
// tends to w v' / v.w, so a column j gives v(j) ||w|| / v.w.
real limit_factor(int32_t n, const real_vector& w, const real_vector& v) {
  return sum_of(n, w) / dot_product(n, v, w);
}

// sup over r > 1 of (r - 1) size(y(r)), y(r) = (r I - B)^-T 1 the column
// sums of the resolvent, which is non-negative for r above B's spectral
// radius 1. r - 1 runs over a logarithmic grid from 1e-6 to 1e6, the best
// point is refined by golden-section search between its neighbours, and the
// limit at r -> 1 (`at_one`) is a candidate too.
real kreiss_search(int32_t n, const real_matrix& b, real at_one,
                   const std::function<real(const real_vector&)>& size) {
  auto shifted = std::make_unique<real_matrix>();
  lu_factors f;
  const auto value_at = [&](real log_gap) {
    const real gap = std::pow(10.0L, log_gap);
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) (*shifted)[i][j] = (i == j ? 1 + gap : 0) - b[i][j];
    if (!lu_factor(n, *shifted, true, f)) return real(0);
    real_vector y{};
    for (int32_t i = 1; i <= n; ++i) y[i] = 1;
    lu_solve(f, y);
    return gap * size(y);
  };
  real best = value_at(-6);
  real best_log = -6;
  for (int32_t k = -59; k <= 60; ++k) {
    const real g = value_at(k / 10.0L);
    if (g > best) best = g, best_log = k / 10.0L;
  }
  real lo = best_log - 0.1L;
  real hi = best_log + 0.1L;
  const real ratio = (std::sqrt(5.0L) - 1) / 2;
  real x1 = hi - ratio * (hi - lo);
  real x2 = lo + ratio * (hi - lo);
  real g1 = value_at(x1);
  real g2 = value_at(x2);
  for (int32_t k = 0; k < 80; ++k) {
    if (g1 > g2) {
      hi = x2, x2 = x1, g2 = g1, x1 = hi - ratio * (hi - lo), g1 = value_at(x1);
    } else {
      lo = x1, x1 = x2, g1 = g2, x2 = lo + ratio * (hi - lo), g2 = value_at(x2);
    }
  }
  return std::max({best, g1, g2, at_one});
}

real largest(int32_t n, const real_vector& x) { return *std::max_element(x.begin() + 1, x.begin() + n + 1); }
real smallest(int32_t n, const real_vector& x) { return *std::min_element(x.begin() + 1, x.begin() + n + 1); }

}  // namespace

transient_bounds transient_bounds_of(int32_t n, const real_matrix& b, const real_vector& w, const real_vector& v) {
  transient_bounds r;
  // The column sums of B^t, as the row vector 1' B^t.
  real_vector sums{};
  for (int32_t j = 1; j <= n; ++j) sums[j] = 1;
  real_vector next{};
  peaks p;
  for (int32_t t = 1; t <= max_steps; ++t) {
    row_times(n, sums, b, next);
    if (t == 1) r.reactivity = largest(n, next), r.first_step_attenuation = smallest(n, next);
    p.note(largest(n, next), smallest(n, next), t);
    r.steps = t;
    r.settled = settled(n, sums, next);
    sums = next;
    if (r.settled) break;
  }
  const real factor = limit_factor(n, w, v);
  r.inertia_upper = largest(n, v) * factor;
  r.inertia_lower = smallest(n, v) * factor;
  r.amplification = amplification_of(p.high, p.high_time, r.inertia_upper);
  r.attenuation = attenuation_of(p.low, p.low_time, r.inertia_lower);
  r.kreiss = kreiss_search(n, b, r.inertia_upper, [n](const real_vector& y) { return largest(n, y); });
  return r;
}

transient_case transient_case_of(int32_t n, const real_matrix& b, const real_vector& w, const real_vector& v,
                                 const real_vector& n0) {
  transient_case r;
  real_vector x = n0;
  scale_to_sum_one(n, x);
  const real_vector start = x;
  real_vector next{};
  peaks p;
  for (int32_t t = 1; t <= max_steps; ++t) {
    matrix_vector(n, b, x, next);
    const real size = sum_of(n, next);
    if (t == 1) r.first_step = size;
    p.note(size, size, t);
    r.steps = t;
    r.settled = settled(n, x, next);
    x = next;
    if (r.settled) break;
  }
  r.inertia = dot_product(n, v, start) * limit_factor(n, w, v);
  r.amplification = amplification_of(p.high, p.high_time, r.inertia);
  r.attenuation = attenuation_of(p.low, p.low_time, r.inertia);
  r.kreiss = kreiss_search(n, b, r.inertia, [n, &start](const real_vector& y) { return dot_product(n, y, start); });
  return r;
}

namespace {

analysis_status matrix_gate(int32_t n, const real_matrix& a) {
  if (!is_finite_matrix(n, a)) return analysis_status::failed("matrix entry is not finite");
  if (!is_nonnegative(n, a)) return analysis_status::failed("matrix is negative");
  if (!is_irreducible(n, a)) return analysis_status::failed("matrix is reducible");
  if (!is_primitive(n, a)) return analysis_status::failed("matrix is imprimitive");
  return {};
}

// w and v of B's eigenvalue 1 from the null spaces of B - I and its
// transpose: the inertia compares v's entries, which the eigen-analysis's
// inverse iteration gives to about 1e-10 only.
bool unit_vectors(int32_t n, const real_matrix& b, stable_vectors& sv) {
  auto shifted = std::make_unique<real_matrix>(b);
  for (int32_t i = 1; i <= n; ++i) (*shifted)[i][i] -= 1;
  sv.w_ok = null_vector(n, *shifted, false, sv.w);
  sv.v_ok = sv.w_ok && null_vector(n, *shifted, true, sv.v);
  return sv.ok();
}

bool usable_start(int32_t n, const real_vector& x) {
  for (int32_t i = 1; i <= n; ++i)
    if (!(x[i] >= 0) || !std::isfinite(x[i])) return false;
  return sum_of(n, x) > 0;
}

}  // namespace

analysis_status drive_transient(engine& e, int32_t m, transient_sink& sink) {
  sink_messages messages(e, sink);
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  if (analysis_status gate = matrix_gate(n, mat.value); !gate.ok) return gate;
  const dominant_eigen de = analyse_eigenvalues(e, n, mat.value);
  if (de.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(de.status));
  auto b = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*b)[i][j] = mat.value[i][j] / de.lambda;
  stable_vectors sv;
  if (!unit_vectors(n, *b, sv)) return analysis_status::failed("eigenvectors not found");
  sink.lambda_found(de.lambda);
  sink.bounds(transient_bounds_of(n, *b, sv.w, sv.v));
  const int32_t vec = model_vector_of(e, m);
  if (vec == 0) return {};
  const real_vector& n0 = e.st.vecs[vec].value;
  if (!usable_start(n, n0)) return analysis_status::failed("population vector is negative or zero");
  sink.population_case(transient_case_of(n, *b, sv.w, sv.v, n0));
  return {};
}

}  // namespace kav
