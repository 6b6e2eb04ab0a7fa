#include "jmatrix_multi.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "jengine.h"
#include "jmath_eigen.h"
#include "jmatrix_eigen.h"

namespace kav {

namespace {

// A k x k matrix of the age-by-site life cycle, 1-based like the store's
// matrices, k <= max_sites.
using block = std::array<std::array<real, max_sites + 1>, max_sites + 1>;

block identity(int32_t k) {
  block b{};
  for (int32_t i = 1; i <= k; ++i) b[i][i] = 1;
  return b;
}

block product(int32_t k, const block& a, const block& b) {
  block c{};
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) {
      real sum = 0;
      for (int32_t l = 1; l <= k; ++l) sum += a[i][l] * b[l][j];
      c[i][j] = sum;
    }
  return c;
}

// a + factor b
block plus(int32_t k, const block& a, real factor, const block& b) {
  block c{};
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) c[i][j] = a[i][j] + factor * b[i][j];
  return c;
}

block scaled(int32_t k, real factor, const block& a) { return plus(k, block{}, factor, a); }

real largest_entry(int32_t k, const block& a) {
  real m = 0;
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) m = std::max(m, std::fabs(a[i][j]));
  return m;
}

bool all_finite(int32_t k, const block& a) {
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j)
      if (!std::isfinite(a[i][j])) return false;
  return true;
}

// The plus-class series in the ratio X (S(r), or S(r) / lambda):
// sum = sum over m >= 0 of X^m, weighted = sum over m >= 0 of m X^m, and
// sum_long, the sum with one term more when the fixed count is kept (the
// stable distribution sums one term more than the renewal matrix).
struct plus_series {
  block sum{};
  block weighted{};
  block sum_long{};
  bool converged = false;
};

// Relative size of the next terms at which a sum counts as converged.
constexpr real series_tolerance = 1e-15L;
// Doublings tried before a series counts as not converging (2^64 terms).
constexpr int32_t max_doublings = 64;
// Terms kept when a series does not converge.
constexpr int32_t fixed_terms = 100;

bool negligible(int32_t k, const block& step, const block& total) {
  return largest_entry(k, step) <= series_tolerance * largest_entry(k, total);
}

// Sums by doubling the number of terms: with G_N = sum of the first N
// terms, H_N the weighted sum and P = X^N,
//   G_2N = G_N + P G_N,   H_2N = H_N + P (H_N + N G_N),
// until the N new terms fall below series_tolerance of the sum.
bool sum_by_doubling(int32_t k, const block& x, plus_series& s) {
  block g = identity(k);
  block h{};
  block power = x;
  real count = 1;
  for (int32_t round = 0; round < max_doublings; ++round) {
    const block step_g = product(k, power, g);
    const block step_h = product(k, power, plus(k, h, count, g));
    g = plus(k, g, 1, step_g);
    h = plus(k, h, 1, step_h);
    if (!all_finite(k, g) || !all_finite(k, h)) return false;
    if (negligible(k, step_g, g) && negligible(k, step_h, h)) {
      s.sum = g;
      s.weighted = h;
      s.sum_long = g;
      return true;
    }
    power = product(k, power, power);
    count *= 2;
  }
  return false;
}

// The first fixed_terms terms, term by term (and one more for sum_long).
void sum_fixed_terms(int32_t k, const block& x, plus_series& s) {
  block power = identity(k);
  s.sum = block{};
  s.weighted = block{};
  for (int32_t m = 0; m < fixed_terms; ++m) {
    s.sum = plus(k, s.sum, 1, power);
    s.weighted = plus(k, s.weighted, m, power);
    power = product(k, power, x);
  }
  s.sum_long = plus(k, s.sum, 1, power);
}

plus_series sum_plus_series(int32_t k, const block& x) {
  plus_series s;
  s.converged = sum_by_doubling(k, x, s);
  if (!s.converged) sum_fixed_terms(k, x, s);
  return s;
}

// The blocks of the age-by-site life cycle, ages 1..r (index 0 unused).
struct life_cycle {
  int32_t k = 0;
  int32_t r = 0;
  std::vector<block> f;    // F(a): births into age 1
  std::vector<block> s;    // S(a): survival and movement to age a + 1; S(r) the plus class
  std::vector<block> phi;  // Phi(a) = F(a) L(a), L(1) = I, L(a) = S(a - 1) L(a - 1)
  block last_survival{};   // L(r)
};

// The births of the plus class: F(r) X L(r), X a sum of powers of S(r).
// The ages r + m survive as S(r)^m L(r) before they give birth through
// F(r), so the powers stand between F(r) and L(r).
block plus_births(const life_cycle& c, const block& x) {
  return product(c.k, c.f[c.r], product(c.k, x, c.last_survival));
}

life_cycle build_life_cycle(const real_matrix& a, int32_t k, int32_t r) {
  life_cycle c;
  c.k = k;
  c.r = r;
  c.f.assign(r + 1, block{});
  c.s.assign(r + 1, block{});
  c.phi.assign(r + 1, block{});
  for (int32_t age = 1; age <= r; ++age)
    for (int32_t i = 1; i <= k; ++i)
      for (int32_t j = 1; j <= k; ++j) {
        c.f[age][i][j] = a[(i - 1) * r + 1][(j - 1) * r + age];
        const int32_t to = age < r ? age + 1 : r;
        c.s[age][i][j] = a[(i - 1) * r + to][(j - 1) * r + age];
      }
  block l = identity(k);
  for (int32_t age = 1; age <= r; ++age) {
    if (age > 1) l = product(k, c.s[age - 1], l);
    c.phi[age] = product(k, c.f[age], l);
  }
  c.last_survival = l;
  return c;
}

result_matrix to_result(int32_t k, const block& b) {
  result_matrix m = new_result_matrix(k);
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) m[i][j] = b[i][j];
  return m;
}

real quadratic_form(int32_t k, const real_vector& v, const block& b, const real_vector& w) {
  real sum = 0;
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) sum += v[i] * b[i][j] * w[j];
  return sum;
}

// lambda^(-a) for a = 0..r, by repeated division.
std::vector<real> inverse_powers(real lambda, int32_t r) {
  std::vector<real> p(r + 1, 1);
  for (int32_t a = 1; a <= r; ++a) p[a] = p[a - 1] / lambda;
  return p;
}

// The state of one run between its steps.
struct multisite_run {
  const life_cycle& c;
  multisite_result& res;
  std::vector<real> inv;   // lambda^(-a)
  plus_series at_lambda;   // ratio S(r) / lambda
  block renewal{};
};

void renewal_matrix(multisite_run& run) {
  const life_cycle& c = run.c;
  block r{};
  for (int32_t a = 1; a < c.r; ++a) r = plus(c.k, r, run.inv[a], c.phi[a]);
  r = plus(c.k, r, run.inv[c.r], plus_births(c, run.at_lambda.sum));
  run.renewal = r;
  run.res.renewal = to_result(c.k, r);
}

// The newborns' vectors from R's dominant eigenvalue; false with the
// status set when a step fails.
bool newborn_vectors(engine& e, multisite_run& run) {
  const int32_t k = run.c.k;
  multisite_result& res = run.res;
  const std::unique_ptr<real_matrix> r = new_matrix();
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) (*r)[i][j] = run.renewal[i][j];
  eigen_list values;
  if (!analysis_eigenvalues(e, k, *r, values)) {
    res.status = multisite_status::renewal_failed;
    return false;
  }
  if (values.values[1].im != 0) {
    res.status = multisite_status::renewal_complex;
    return false;
  }
  const real rho = values.values[1].re;
  if (std::fabs(rho - 1) > 1e-6L) {
    res.status = multisite_status::renewal_not_one;
    return false;
  }
  const stable_vectors sv = analyse_vectors(e, k, *r, rho);
  if (!sv.ok()) {
    res.status = multisite_status::renewal_vectors;
    return false;
  }
  const real d = dot_product(k, sv.v, sv.w);
  if (!(d > 0)) {
    res.status = multisite_status::newborn_product;
    return false;
  }
  res.w0 = sv.w;
  for (int32_t i = 1; i <= k; ++i) res.v0[i] = sv.v[i] / d;
  return true;
}

void reproductive_rates(multisite_run& run) {
  const life_cycle& c = run.c;
  multisite_result& res = run.res;
  const int32_t k = c.k;
  res.longterm = new_result_matrix(k);
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t j = 1; j <= k; ++j) res.longterm[i][j] = res.w0[i] * res.v0[j];

  const plus_series at_one = sum_plus_series(k, c.s[c.r]);
  res.series_converged = res.series_converged && at_one.converged;
  block r0{};
  for (int32_t a = 1; a < c.r; ++a) r0 = plus(k, r0, 1, c.phi[a]);
  r0 = plus(k, r0, 1, plus_births(c, at_one.sum));
  res.r0mat = to_result(k, r0);
  res.r0 = quadratic_form(k, res.v0, r0, res.w0);
  res.t_r0 = res.lambda != 1 && res.r0 > 0 ? std::log(res.r0) / std::log(res.lambda) : 0;

  // Ages r, r + 1, ... of the plus class: (r + m) lambda^(-(r + m)) F(r) S(r)^m L(r).
  block t{};
  for (int32_t a = 1; a < c.r; ++a) t = plus(k, t, a * run.inv[a], c.phi[a]);
  const block ages = plus(k, run.at_lambda.weighted, c.r, run.at_lambda.sum);
  t = plus(k, t, run.inv[c.r], plus_births(c, ages));
  res.tmat = to_result(k, t);
  res.tbar = quadratic_form(k, res.v0, t, res.w0);
}

void by_age_and_site(multisite_run& run) {
  const life_cycle& c = run.c;
  multisite_result& res = run.res;
  const int32_t k = c.k;
  const real inv = run.inv[1];
  const block p = scaled(k, inv, run.at_lambda.sum_long);

  // Stable distribution: Q(1) = I, Q(a) = S(a - 1) Q(a - 1) / lambda, and
  // the plus class Q(r) = P S(r - 1) Q(r - 1).
  std::vector<block> q(c.r + 1, block{});
  q[1] = identity(k);
  for (int32_t a = 2; a < c.r; ++a) q[a] = scaled(k, inv, product(k, c.s[a - 1], q[a - 1]));
  q[c.r] = product(k, p, product(k, c.s[c.r - 1], q[c.r - 1]));

  // Reproductive values: V(1) = I, V(r) = F(r) P,
  // V(a) = (F(a) + V(a + 1) S(a)) / lambda for a = r - 1 down to 2.
  std::vector<block> v(c.r + 1, block{});
  v[1] = identity(k);
  v[c.r] = product(k, c.f[c.r], p);
  for (int32_t a = c.r - 1; a >= 2; --a)
    v[a] = scaled(k, inv, plus(k, c.f[a], 1, product(k, v[a + 1], c.s[a])));

  res.ws = new_result_matrix(c.r);
  res.vs = new_result_matrix(c.r);
  for (int32_t a = 1; a <= c.r; ++a)
    for (int32_t s = 1; s <= k; ++s) {
      real w = 0;
      real rv = 0;
      for (int32_t j = 1; j <= k; ++j) w += q[a][s][j] * res.w0[j];
      for (int32_t i = 1; i <= k; ++i) rv += res.v0[i] * v[a][i][s];
      res.ws[a][s] = w;
      res.vs[a][s] = rv;
    }
}

multisite_status eigen_to_multisite(eigen_status status) {
  switch (status) {
    case eigen_status::failed: return multisite_status::eigen_failed;
    case eigen_status::complex_dominant: return multisite_status::complex_dominant;
    case eigen_status::not_positive: return multisite_status::not_positive;
    case eigen_status::not_finite: return multisite_status::not_finite;
    case eigen_status::ok: break;
  }
  return multisite_status::ok;
}

}  // namespace

std::string multisite_message(multisite_status status, int32_t sites) {
  switch (status) {
    case multisite_status::bad_sites:
      return "Number of sites: 1 to " + std::to_string(max_sites) + " sites of at least 2 ages expected";
    case multisite_status::not_multisite:
      return "Matrix is not multisite for " + std::to_string(sites) + " sites";
    case multisite_status::eigen_failed: return "Error in eigenvalues computation";
    case multisite_status::complex_dominant: return "No real dominant eigenvalue found";
    case multisite_status::not_finite: return "matrix entry is not finite";
    case multisite_status::renewal_complex: return "Renewal matrix: no real dominant eigenvalue found";
    case multisite_status::renewal_not_one: return "Renewal matrix: dominant eigenvalue <> 1";
    case multisite_status::renewal_vectors: return "Error in renewal matrix eigenvector computation";
    case multisite_status::ok:
    case multisite_status::not_positive:
    case multisite_status::renewal_failed:
    case multisite_status::newborn_product: break;
  }
  return "";
}

multisite_result multisite_properties(engine& e, int32_t m, int32_t sites) {
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  multisite_result res;
  res.sites = sites;
  if (sites < 1 || sites > max_sites || n / sites < 2) {
    res.status = multisite_status::bad_sites;
    return res;
  }
  if (n % sites != 0 || !is_multisite(n, mat.value, sites)) {
    res.status = multisite_status::not_multisite;
    return res;
  }
  res.ages = n / sites;
  const life_cycle c = build_life_cycle(mat.value, sites, res.ages);

  const dominant_eigen d = analyse_eigenvalues(e, n, mat.value);
  res.status = eigen_to_multisite(d.status);
  if (d.status != eigen_status::ok) return res;
  res.lambda = d.lambda;
  res.reached = multisite_stage::lambda;

  multisite_run run{c, res, inverse_powers(d.lambda, c.r), {}, {}};
  run.at_lambda = sum_plus_series(sites, scaled(sites, run.inv[1], c.s[c.r]));
  res.series_converged = run.at_lambda.converged;
  renewal_matrix(run);
  res.reached = multisite_stage::renewal;
  if (!newborn_vectors(e, run)) return res;

  reproductive_rates(run);
  by_age_and_site(run);
  res.status = multisite_status::ok;
  res.reached = multisite_stage::complete;
  return res;
}

}  // namespace kav
