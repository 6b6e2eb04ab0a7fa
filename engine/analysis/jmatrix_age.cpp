#include "jmatrix_age.h"

#include "jengine.h"
#include "jmatrix.h"

namespace kav {

namespace {

using maybe = std::optional<real>;

maybe add(const maybe& a, const maybe& b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

// The stage parameters: p(i), g(i), x(i) = 1 / (1 - p(i)) and
// y(i) = 1 / (1 - p(i) / lambda), undefined where the stay never ends.
struct stages {
  int32_t n = 0;
  std::vector<real> p, g;
  std::vector<maybe> x, y;
};

stages read_stages(int32_t n, const real_matrix& a, real lambda) {
  stages s;
  s.n = n;
  s.p.assign(n + 1, 0);
  s.g.assign(n + 1, 1);
  s.x.assign(n + 1, std::nullopt);
  s.y.assign(n + 1, std::nullopt);
  for (int32_t i = 1; i <= n; ++i) {
    s.p[i] = a[i][i];
    if (i < n) s.g[i] = a[i + 1][i];
    if (s.p[i] < 1) s.x[i] = 1 / (1 - s.p[i]);
    if (s.p[i] < lambda) s.y[i] = 1 / (1 - s.p[i] / lambda);
  }
  return s;
}

// t(i, k): the expected time spent in stage k by an individual entering
// stage i, the chances g(l) x(l) of passing each stage l = i..k-1 times
// x(k).
maybe time_in(const stages& s, int32_t i, int32_t k) {
  real t = 1;
  for (int32_t l = i; l < k; ++l) {
    if (!s.x[l]) return std::nullopt;
    t *= s.g[l] * *s.x[l];
  }
  if (!s.x[k]) return std::nullopt;
  return t * *s.x[k];
}

// Mean and variance of the remaining life span of an individual entering
// stage i.
std::pair<maybe, maybe> remaining_life(const stages& s, int32_t i) {
  maybe mean = 0;
  maybe variance = 0;
  for (int32_t k = i; k <= s.n; ++k) {
    const maybe t = time_in(s, i, k);
    mean = add(mean, t);
    if (t) variance = add(variance, *t * (1 + s.p[k]) / (1 - s.p[k]) - *t * *t);
    else variance = std::nullopt;
  }
  return {mean, variance};
}

}  // namespace

const char* age_message(age_status status) {
  switch (status) {
    case age_status::eigen_failed: return "Error in eigenvalues computation";
    case age_status::complex_dominant: return "No real dominant eigenvalue found";
    case age_status::not_finite: return "matrix entry is not finite";
    case age_status::not_size_classified: return "Matrix is not size classified";
    case age_status::ok:
    case age_status::not_positive: break;
  }
  return "";
}

std::vector<age_row> age_table(int32_t n, const real_matrix& a, real lambda) {
  const stages s = read_stages(n, a, lambda);
  std::vector<age_row> rows(n + 1);
  maybe age_mean = 0, age_var = 0;        // sums over k <= i of x(k) and x(k)^2 p(k)
  maybe stable_mean = 0, stable_var = 0;  // the same with y(k) and p(k) / lambda
  maybe before_mean = 0, before_var = 0;  // the same over k <= i - 1
  for (int32_t i = 1; i <= n; ++i) {
    const maybe& x = s.x[i];
    const maybe& y = s.y[i];
    const maybe x_var = x ? maybe(*x * *x * s.p[i]) : std::nullopt;
    const maybe y_var = y ? maybe(*y * *y * s.p[i] / lambda) : std::nullopt;
    age_mean = add(age_mean, x);
    age_var = add(age_var, x_var);
    stable_mean = add(stable_mean, y);
    stable_var = add(stable_var, y_var);
    const maybe entry_mean = add(before_mean, maybe(1));
    const maybe entry_var = before_var;
    const auto [life_mean, life_var] = remaining_life(s, i);
    rows[i] = {x, x_var, age_mean, age_var, stable_mean, stable_var, entry_mean, entry_var,
               life_mean, life_var, add(life_mean, entry_mean), add(life_var, entry_var)};
    before_mean = add(before_mean, x);
    before_var = add(before_var, x_var);
  }
  return rows;
}

age_result age_properties(engine& e, int32_t m) {
  const matrix_record& mat = e.st.mats[m];
  age_result res;
  res.n = mat.size;
  const dominant_eigen d = analyse_eigenvalues(e, res.n, mat.value);
  switch (d.status) {
    case eigen_status::failed: res.status = age_status::eigen_failed; return res;
    case eigen_status::complex_dominant: res.status = age_status::complex_dominant; return res;
    case eigen_status::not_positive: res.status = age_status::not_positive; return res;
    case eigen_status::not_finite: res.status = age_status::not_finite; return res;
    case eigen_status::ok: break;
  }
  res.lambda = d.lambda;
  if (!is_leslie(res.n, mat.value) && !is_extended_leslie(res.n, mat.value) &&
      !is_size_classified(res.n, mat.value)) {
    res.status = age_status::not_size_classified;
    return res;
  }
  res.rows = age_table(res.n, mat.value, d.lambda);
  res.status = age_status::ok;
  return res;
}

}  // namespace kav
