#include "jmatrix.h"

#include "jengine.h"
#include "jeval_diff.h"

namespace kav {

namespace {

bool in_closed_unit(real x) { return x >= 0 && x <= 1; }
bool in_half_open_unit(real x) { return x > 0 && x <= 1; }  // (0, 1]
bool in_open_unit(real x) { return x > 0 && x < 1; }

bool first_row_nonnegative(int32_t n, const real_matrix& a) {
  for (int32_t j = 1; j <= n; ++j)
    if (a[1][j] < 0) return false;
  return true;
}

// Every entry below the subdiagonal is exactly 0.
bool zero_below_subdiagonal(int32_t n, const real_matrix& a) {
  for (int32_t i = 3; i <= n; ++i)
    for (int32_t j = 1; j <= i - 2; ++j)
      if (a[i][j] != 0) return false;
  return true;
}

// In rows 2..last, every entry from column i + offset onwards is 0
// (offset 0: the diagonal and to its right; offset 1: right of the diagonal).
bool zero_upper_part(int32_t n, const real_matrix& a, int32_t last, int32_t offset) {
  for (int32_t i = 2; i <= last; ++i)
    for (int32_t j = i + offset; j <= n; ++j)
      if (a[i][j] != 0) return false;
  return true;
}

// The diagonal block of site s (1-based) of a matrix of sites of r classes.
void site_block(const real_matrix& a, int32_t s, int32_t r, real_matrix& b) {
  const int32_t base = (s - 1) * r;
  for (int32_t i = 1; i <= r; ++i)
    for (int32_t j = 1; j <= r; ++j) b[i][j] = a[base + i][base + j];
}

// Every entry is a term whose walk answers true for the test.
template <typename Test>
bool some_entry(const engine& e, int32_t m, Test test) {
  const matrix_record& mat = e.st.mats[m];
  for (int32_t i = 1; i <= mat.size; ++i)
    for (int32_t j = 1; j <= mat.size; ++j)
      if (test(mat.entries[i][j])) return true;
  return false;
}

constexpr int32_t random_operators[] = {op_gauss, op_rand, op_ber, op_gamm, op_poisson, op_geom, op_expo};
constexpr int32_t random_functions[] = {fun_gaussf, fun_lognormf, fun_binomf, fun_nbinomf,
                                        fun_nbinom1f, fun_betaf, fun_beta1f, fun_tabf};

}  // namespace

bool is_leslie(int32_t n, const real_matrix& a) {
  if (!first_row_nonnegative(n, a)) return false;
  for (int32_t i = 2; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      if (j == i - 1) {
        if (!in_closed_unit(a[i][j])) return false;
      } else if (a[i][j] != 0) {
        return false;
      }
    }
  return true;
}

bool is_extended_leslie(int32_t n, const real_matrix& a) {
  if (!first_row_nonnegative(n, a)) return false;
  for (int32_t i = 2; i <= n; ++i)
    if (!in_half_open_unit(a[i][i - 1])) return false;
  return zero_upper_part(n, a, n - 1, 0) && zero_below_subdiagonal(n, a) && in_open_unit(a[n][n]);
}

bool is_size_classified(int32_t n, const real_matrix& a) {
  if (!first_row_nonnegative(n, a)) return false;
  for (int32_t i = 2; i <= n; ++i)
    if (!in_open_unit(a[i][i]) || !in_half_open_unit(a[i][i - 1])) return false;
  return zero_upper_part(n, a, n - 1, 1) && zero_below_subdiagonal(n, a);
}

bool is_multisite(int32_t n, const real_matrix& a, int32_t sites) {
  const int32_t r = n / sites;
  bool all_leslie = true;
  bool all_extended = true;
  const std::unique_ptr<real_matrix> block = new_matrix();
  for (int32_t s = 1; s <= sites; ++s) {
    site_block(a, s, r, *block);
    all_leslie = all_leslie && is_leslie(r, *block);
    all_extended = all_extended && is_extended_leslie(r, *block);
  }
  if (!all_leslie && !all_extended) return false;
  for (int32_t s = 1; s <= sites; ++s)
    for (int32_t i = (s - 1) * r + 1; i <= s * r; ++i)
      for (int32_t j = s * r + 1; j <= n; ++j)
        if (!in_closed_unit(a[i][j]) || !in_closed_unit(a[j][i])) return false;
  return true;
}

site_search find_sites(int32_t n, const real_matrix& a) {
  for (int32_t k = 2; n / k >= 2; ++k)
    if (n % k == 0 && is_multisite(n, a, k)) return {true, k};
  return {};
}

bool is_time_dependent(const engine& e, int32_t m) {
  return some_entry(e, m, [&](term t) { return depends_on(e, t, e.st.time_var); });
}

bool is_vector_dependent(const engine& e, int32_t m, int32_t vec) {
  if (vec == 0) return false;
  const vector_record& v = e.st.vecs[vec];
  return some_entry(e, m, [&](term t) {
    for (int32_t k = 1; k <= v.size; ++k)
      if (v.entries[k].tag == tag_var && depends_on(e, t, v.entries[k].value)) return true;
    return false;
  });
}

bool is_random(const engine& e, int32_t m) {
  return some_entry(e, m, [&](term t) {
    for (int32_t code : random_operators)
      if (uses_operator(e, t, code)) return true;
    for (int32_t f : random_functions)
      if (calls_function(e, t, f)) return true;
    return false;
  });
}

int32_t model_vector_of(const engine& e, int32_t m) {
  const int32_t model = e.st.mats[m].model;
  return model == 0 ? 0 : e.st.models[model].vector;
}

classification classify(const engine& e, int32_t m) {
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const real_matrix& a = mat.value;
  classification c;
  c.time_dependent = is_time_dependent(e, m);
  c.vector_dependent = is_vector_dependent(e, m, model_vector_of(e, m));
  c.random = is_random(e, m);
  c.nonnegative = is_nonnegative(n, a);
  if (!c.nonnegative) return c;
  c.positive = is_positive(n, a);
  c.primitive = is_primitive(n, a);
  c.irreducible = is_irreducible(n, a);
  c.leslie = is_leslie(n, a);
  c.extended_leslie = is_extended_leslie(n, a);
  c.size_classified = is_size_classified(n, a);
  const site_search sites = find_sites(n, a);
  c.multisite = sites.found;
  c.sites = sites.sites;
  return c;
}

int32_t first_model_matrix(const engine& e) {
  for (int32_t k = 1; k <= e.st.model_nb; ++k)
    if (e.st.models[k].matrix != 0) return e.st.models[k].matrix;
  return 0;
}

}  // namespace kav
