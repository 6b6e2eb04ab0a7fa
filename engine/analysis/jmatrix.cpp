#include "jmatrix.h"
#include "jmatrix_values.h"

#include <array>
#include <vector>

#include "jengine.h"
#include "jsymb.h"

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

constexpr int32_t random_operators[] = {op_gauss, op_rand, op_ber, op_gamm, op_poisson, op_geom, op_expo};
constexpr int32_t random_functions[] = {fun_gaussf, fun_lognormf, fun_binomf, fun_nbinomf,
                                        fun_nbinom1f, fun_betaf, fun_beta1f, fun_tabf};

// What the entries of one matrix reach, found in one walk over all entries
// with one set of marks (instead of one walk, with its own marks, per entry
// and per question): a variable is reached when an entry, a definition
// reached or a function body reached mentions it; an operator likewise.
// Functions count as called only outside function bodies, so that walk does
// not enter bodies and keeps its own marks. Each definition and body is
// entered at most once, so cycles and recursion end the walk.
class entry_reach {
 public:
  entry_reach(const store& s, bool enter_bodies)
      : s_(s), enter_bodies_(enter_bodies), var_seen_(s.var_nb + 1, 0), fun_seen_(s.fun_nb + 1, 0) {}

  void walk_matrix(const matrix_record& mat) {
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j) item(mat.entries[i][j].tag, mat.entries[i][j].value);
  }
  bool reached_var(int32_t v) const { return v >= 0 && v <= s_.var_nb && var_seen_[v] != 0; }
  bool used_operator(int32_t code) const { return code >= 0 && code < op_limit && op_used_[code]; }
  bool called(int32_t f) const { return f >= 0 && f <= s_.fun_nb && fun_seen_[f] != 0; }

 private:
  static constexpr int32_t op_limit = 256;
  const store& s_;
  bool enter_bodies_;
  std::vector<char> var_seen_;  // mentioned (a definition is entered on the first mention)
  std::vector<char> fun_seen_;  // called (its body entered on the first call, when bodies are)
  std::array<bool, op_limit> op_used_{};

  void item(int32_t tag, int32_t value) {
    switch (tag) {
      case tag_list:
        for (int32_t c = value; c != 0; c = s_.cells[c].link) item(s_.cells[c].tag, s_.cells[c].head);
        break;
      case tag_var:
        if (value < 1 || value > s_.var_nb || var_seen_[value] != 0) break;
        var_seen_[value] = 1;
        item(s_.vars[value].def.tag, s_.vars[value].def.value);
        break;
      case tag_fun:
        if (value < 1 || value > s_.fun_nb || fun_seen_[value] != 0) break;
        fun_seen_[value] = 1;
        if (enter_bodies_) item(s_.funs[value].body.tag, s_.funs[value].body.value);
        break;
      case tag_op1:
        if (value >= 0 && value < op_limit) op_used_[value] = true;
        break;
      default: break;
    }
  }
};

// The three dependence answers from the two walks.
struct dependence {
  bool time = false;
  bool vector = false;
  bool random = false;
};

dependence dependence_of(const engine& e, int32_t m, int32_t vec) {
  const store& s = e.st;
  const matrix_record& mat = s.mats[m];
  entry_reach reach(s, true);
  reach.walk_matrix(mat);
  dependence d;
  d.time = reach.reached_var(s.time_var);
  if (vec != 0) {
    const vector_record& v = s.vecs[vec];
    for (int32_t k = 1; k <= v.size && !d.vector; ++k)
      d.vector = v.entries[k].tag == tag_var && reach.reached_var(v.entries[k].value);
  }
  for (int32_t code : random_operators) d.random = d.random || reach.used_operator(code);
  if (!d.random) {
    entry_reach calls(s, false);
    calls.walk_matrix(mat);
    for (int32_t f : random_functions) d.random = d.random || calls.called(f);
  }
  return d;
}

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

bool is_time_dependent(const engine& e, int32_t m) { return dependence_of(e, m, 0).time; }

bool is_vector_dependent(const engine& e, int32_t m, int32_t vec) {
  if (vec == 0) return false;
  return dependence_of(e, m, vec).vector;
}

bool is_random(const engine& e, int32_t m) { return dependence_of(e, m, 0).random; }

int32_t model_vector_of(const engine& e, int32_t m) {
  const int32_t model = e.st.mats[m].model;
  return model == 0 ? 0 : e.st.models[model].vector;
}

classification classify(const engine& e, int32_t m) {
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const real_matrix& a = mat.value;
  classification c;
  const dependence d = dependence_of(e, m, model_vector_of(e, m));
  c.time_dependent = d.time;
  c.vector_dependent = d.vector;
  c.random = d.random;
  classify_values(n, a, c);
  return c;
}

void classify_values(int32_t n, const real_matrix& a, classification& c) {
  c.nonnegative = is_nonnegative(n, a);
  if (!c.nonnegative) return;
  c.positive = is_positive(n, a);
  c.primitive = is_primitive(n, a);
  c.irreducible = is_irreducible(n, a);
  c.leslie = is_leslie(n, a);
  c.extended_leslie = is_extended_leslie(n, a);
  c.size_classified = is_size_classified(n, a);
  const site_search sites = find_sites(n, a);
  c.multisite = sites.found;
  c.sites = sites.sites;
}

int32_t first_model_matrix(const engine& e) {
  for (int32_t k = 1; k <= e.st.model_nb; ++k)
    if (e.st.models[k].matrix != 0) return e.st.models[k].matrix;
  return 0;
}

}  // namespace kav
