#include "jmatrix_demog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "jengine.h"
#include "jeval.h"
#include "jmath_eigen.h"
#include "jmatrix_eigen.h"

namespace kav {

namespace {

// ln0: ln x for x > 0, else 0, so that terms with a zero factor add 0.
real guarded_ln(real x) { return x > 0 ? std::log(x) : 0; }

// The age schedule read from a Leslie or extended Leslie matrix, ages
// 1..n: survivorship l, net maternity phi and its share p of the stable
// birth flow (phi / lambda^i, built by dividing once per age).
struct age_schedule {
  real_vector phi{};
  real_vector p{};
};

age_schedule make_schedule(int32_t n, const real_matrix& a, real lambda) {
  age_schedule sc;
  real l = 1;
  real discount = 1;
  for (int32_t i = 1; i <= n; ++i) {
    if (i > 1) l *= a[i][i - 1];
    discount /= lambda;
    sc.phi[i] = l * a[1][i];
    sc.p[i] = sc.phi[i] * discount;
  }
  return sc;
}

// T0 = ln R0 / r; 0 when r = 0, undefined without a positive R0.
std::optional<real> generation_time(real r0, real r) {
  if (r == 0) return real{0};
  if (r0 <= 0) return std::nullopt;
  return std::log(r0) / r;
}

std::optional<real> ratio(real numerator, real denominator) {
  if (denominator == 0) return std::nullopt;
  const real x = numerator / denominator;
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// The moments A1, B, C of u(i) = ln0 phi(i) - i Phi over ages 1..last.
struct moments {
  real a1 = 0, b = 0, c = 0;
  void add(int32_t age, real p, real u) {
    a1 += age * p * u;
    b += p * u * u;
    c += p * u * u * u;
  }
};

moments schedule_moments(const age_schedule& sc, int32_t last, real phi_rate) {
  moments m;
  for (int32_t i = 1; i <= last; ++i) m.add(i, sc.p[i], guarded_ln(sc.phi[i]) - i * phi_rate);
  return m;
}

// H, Phi, Sigma2 and Gamma from S, E, T and the moments; all need T > 0.
void entropy_rates(demography& d, real s, real e, real t, const moments& m) {
  d.h = ratio(s, t);
  d.phi = ratio(e, t);
  if (!d.h || !d.phi) return;
  d.sigma2 = m.b / t;
  d.gamma = 2 * *d.sigma2 + (m.c - 3 * m.c * m.a1 / t + 2 * m.b);
}

// The plus class of an extended Leslie matrix adds the ages n + 1, n + 2,
// ... to the variance sums, term by term until both changes are small.
void add_plus_class_tail(moments& m, int32_t n, real p_n, real u_n, real s, real lambda,
                         real phi_rate) {
  real q = p_n;
  for (int32_t j = 1; j <= 1001; ++j) {
    q = q * s / lambda;
    const real u = u_n + j * (guarded_ln(s) - phi_rate);
    const real old_b = m.b;
    const real old_c = m.c;
    m.add(n + j, q, u);
    if (std::max(std::fabs(m.b - old_b), std::fabs(m.c - old_c)) < 1e-5L) break;
  }
}

void leslie_max_progeny(demography& d, int32_t n, const age_schedule& sc) {
  for (int32_t i = 1; i <= n; ++i)
    if (sc.phi[i] > d.max_progeny) {
      d.max_age = i;
      d.max_progeny = sc.phi[i];
      d.max_value = sc.p[i];
    }
}

// The next-generation matrix N = I + Tr + Tr^2 + ... = (I - Tr)^-1 of the
// unmarked part Tr. The series converges exactly when every eigenvalue of
// Tr lies inside the unit circle (a class kept with probability 1, or an
// unmarked part that grows on its own, has one on or outside it); N is then
// found by Gauss-Jordan elimination with partial pivoting, to the
// precision of the arithmetic rather than to where a partial sum stops.
struct series_result {
  bool converged = false;
  std::unique_ptr<real_matrix> sum = new_matrix();
};

bool inside_unit_circle(engine& e, int32_t n, const real_matrix& tr) {
  eigen_list values;
  if (!analysis_eigenvalues(e, n, tr, values)) return false;
  for (int32_t k = 1; k <= values.n; ++k)
    if (!(modulus(values.values[k]) < 1)) return false;
  return true;
}

// x := (I - tr)^-1; false when a pivot vanishes.
bool invert_identity_minus(int32_t n, const real_matrix& tr, real_matrix& x) {
  const std::unique_ptr<real_matrix> m = new_matrix();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      (*m)[i][j] = (i == j ? 1 : 0) - tr[i][j];
      x[i][j] = i == j ? 1 : 0;
    }
  for (int32_t k = 1; k <= n; ++k) {
    int32_t p = k;
    for (int32_t i = k + 1; i <= n; ++i)
      if (std::fabs((*m)[i][k]) > std::fabs((*m)[p][k])) p = i;
    if ((*m)[p][k] == 0) return false;
    std::swap((*m)[p], (*m)[k]);
    std::swap(x[p], x[k]);
    const real pivot = (*m)[k][k];
    for (int32_t j = 1; j <= n; ++j) {
      (*m)[k][j] /= pivot;
      x[k][j] /= pivot;
    }
    for (int32_t i = 1; i <= n; ++i) {
      const real f = (*m)[i][k];
      if (i == k || f == 0) continue;
      for (int32_t j = 1; j <= n; ++j) {
        (*m)[i][j] -= f * (*m)[k][j];
        x[i][j] -= f * x[k][j];
      }
    }
  }
  return true;
}

series_result next_generation_series(engine& e, int32_t n, const real_matrix& tr) {
  series_result res;
  res.converged = inside_unit_circle(e, n, tr) && invert_identity_minus(n, tr, *res.sum);
  return res;
}

void general_r0(engine& e, demography& d, int32_t n, const real_matrix& a, real r,
                const std::vector<marked_entry>& marks) {
  const std::unique_ptr<real_matrix> f = new_matrix();
  const std::unique_ptr<real_matrix> tr = std::make_unique<real_matrix>(a);
  for (const marked_entry& k : marks) {
    const real part = reproduction_part(k, a);
    (*f)[k.row][k.col] = part;
    (*tr)[k.row][k.col] = a[k.row][k.col] - part;
  }
  const series_result series = next_generation_series(e, n, *tr);
  if (!series.converged) {
    d.r0_result = r0_outcome::no_convergence;
    return;
  }
  // F N, kept in f.
  matrix_product(n, *f, *series.sum, *f);
  eigen_list values;
  if (!analysis_eigenvalues(e, n, *f, values)) {
    d.r0_result = r0_outcome::eigen_failure;
    return;
  }
  if (values.values[1].im != 0) {
    d.r0_result = r0_outcome::complex_dominant;
    return;
  }
  const real r0 = values.values[1].re;
  if (r0 <= 0) {
    d.r0_result = r0_outcome::not_positive;
    return;
  }
  d.r0_result = r0_outcome::found;
  d.r0 = r0;
  d.t0 = generation_time(r0, r);
}

}  // namespace

markov_chain make_markov_chain(int32_t n, const real_matrix& a, real lambda, const real_vector& w) {
  markov_chain mc;
  mc.order = n;
  for (int32_t i = 1; i <= n; ++i)
    if (w[i] == 0) return mc;
  mc.p = new_matrix();
  real_matrix& p = *mc.p;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) p[i][j] = a[i][j] * w[j] / (lambda * w[i]);
  mc.pi = stationary_distribution(n, p);
  mc.built = true;
  return mc;
}

demography demography_leslie(int32_t n, const real_matrix& a, real lambda, real r) {
  demography d;
  d.kind = demography_kind::leslie;
  const age_schedule sc = make_schedule(n, a, lambda);
  real r0 = 0, age_sum = 0, t = 0, s = 0, e = 0;
  for (int32_t i = 1; i <= n; ++i) {
    r0 += sc.phi[i];
    age_sum += i * sc.phi[i];
    t += i * sc.p[i];
    s -= sc.p[i] * guarded_ln(sc.p[i]);
    e += sc.p[i] * guarded_ln(sc.phi[i]);
  }
  d.r0 = r0;
  d.t0 = generation_time(r0, r);
  d.tc = ratio(age_sum, r0);
  d.tbar = t;
  d.s = s;
  d.e = e;
  const real phi_rate = t > 0 ? e / t : 0;
  entropy_rates(d, s, e, t, schedule_moments(sc, n, phi_rate));
  leslie_max_progeny(d, n, sc);
  return d;
}

demography demography_extended_leslie(int32_t n, const real_matrix& a, real lambda, real r) {
  demography d;
  d.kind = demography_kind::extended_leslie;
  const age_schedule sc = make_schedule(n, a, lambda);
  const real sn = a[n][n];
  const real h = sn / lambda;
  real r0 = 0, age_sum = 0, t = 0, s = 0, e = 0;
  for (int32_t i = 1; i < n; ++i) {
    r0 += sc.phi[i];
    age_sum += i * sc.phi[i];
    t += i * sc.p[i];
    s -= sc.p[i] * guarded_ln(sc.p[i]);
    e += sc.p[i] * guarded_ln(sc.phi[i]);
  }
  const real phi_n = sc.phi[n];
  const real p_n = sc.p[n];
  r0 += phi_n / (1 - sn);
  age_sum += phi_n * (n - (n - 1) * sn) / ((1 - sn) * (1 - sn));
  // The tail of the stable birth flow converges only for h < 1; it is
  // absent when the plus class has no net maternity.
  bool tail_defined = true;
  if (p_n != 0) {
    if (h < 1) {
      const real g = 1 - h;
      t += p_n * (n - (n - 1) * h) / (g * g);
      s -= p_n * (guarded_ln(p_n) / g + h * guarded_ln(h) / (g * g));
      e += p_n * (guarded_ln(phi_n) / g + h * guarded_ln(sn) / (g * g));
    } else {
      tail_defined = false;
    }
  }
  d.r0 = r0;
  d.t0 = generation_time(r0, r);
  d.tc = ratio(age_sum, r0);
  if (!tail_defined) return d;
  d.tbar = t;
  d.s = s;
  d.e = e;
  if (t > 0) {
    const real phi_rate = e / t;
    moments m = schedule_moments(sc, n, phi_rate);
    add_plus_class_tail(m, n, p_n, guarded_ln(phi_n) - n * phi_rate, sn, lambda, phi_rate);
    entropy_rates(d, s, e, t, m);
  }
  return d;
}

demography demography_general(engine& e, int32_t n, const real_matrix& a, real lambda, real r,
                              const real_vector& w, const std::vector<marked_entry>& marks) {
  return demography_general(e, n, a, r, make_markov_chain(n, a, lambda, w), marks);
}

demography demography_general(engine& e, int32_t n, const real_matrix& a, real r, const markov_chain& mc,
                              const std::vector<marked_entry>& marks) {
  demography d;
  d.kind = demography_kind::general;
  d.has_marks = !marks.empty();
  if (!mc.built) {
    d.reducible = true;
    return d;
  }
  real h = 0;
  for (int32_t i = 1; i <= n; ++i) {
    real row = 0;
    for (int32_t j = 1; j <= n; ++j) row += (*mc.p)[i][j] * guarded_ln((*mc.p)[i][j]);
    h -= mc.pi[i] * row;
  }
  d.h = h;
  if (!d.has_marks) return d;
  general_r0(e, d, n, a, r, marks);
  real flow = 0;
  // The chain moves along an entry in proportion to it: the reproduction
  // part of a mixed entry carries its share of that flow.
  for (const marked_entry& k : marks) {
    const real entry = a[k.row][k.col];
    const real share = k.part && entry != 0 ? *k.part / entry : 1;
    flow += mc.pi[k.row] * (*mc.p)[k.row][k.col] * share;
  }
  d.tbar = flow > 0 ? 1 / flow : 0;
  return d;
}

std::vector<marked_entry> marked_entries(engine& e, int32_t m) {
  const matrix_record& mat = e.st.mats[m];
  std::vector<marked_entry> marks;
  for (int32_t k = 1; k <= mat.mark_count; ++k) {
    marked_entry mark{mat.mark_row[k], mat.mark_col[k], std::nullopt};
    if (mat.mark_part[k].tag != tag_undef) mark.part = evaluate(e, mat.mark_part[k]);
    marks.push_back(mark);
  }
  return marks;
}

}  // namespace kav
