#include "jmatrix_prop.h"

#include <algorithm>
#include <cmath>

#include "jengine.h"
#include "jmatrix_values.h"

namespace kav {

namespace {

// Whether the marks, when the matrix has any, say that its first row is not
// all reproduction: a non-zero unmarked entry there (survival or stasis in
// a seed bank, say), an entry marked only in part (entry#part), or a marked
// entry below it. The age formulas read the whole first row as fertilities;
// such a matrix gets the general demography, which reads the marks,
// instead. Without marks, or with whole marks on exactly the first row's
// non-zero entries, nothing changes.
bool marks_deny_first_row(int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks) {
  if (marks.empty()) return false;
  for (const marked_entry& k : marks)
    if (k.row != 1 || reproduction_part(k, a) != a[k.row][k.col]) return true;
  for (int32_t j = 1; j <= n; ++j) {
    if (a[1][j] == 0) continue;
    bool marked = false;
    for (const marked_entry& k : marks) marked = marked || k.col == j;
    if (!marked) return true;
  }
  return false;
}

}  // namespace

bool age_formulas_apply(int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks,
                        const classification& c) {
  return (c.leslie || c.extended_leslie) && !marks_deny_first_row(n, a, marks);
}

bool age_formulas_apply(engine& e, int32_t m, const classification& c) {
  const matrix_record& mat = e.st.mats[m];
  return age_formulas_apply(mat.size, mat.value, marked_entries(e, m), c);
}

demography analyse_demography(engine& e, int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks,
                              const classification& c, real lambda, real r, const markov_chain& mc) {
  const bool age = age_formulas_apply(n, a, marks, c);
  if (age && c.leslie) return demography_leslie(n, a, lambda, r);
  if (age) return demography_extended_leslie(n, a, lambda, r);
  return demography_general(e, n, a, r, mc, marks);
}

demography analyse_demography(engine& e, int32_t m, const classification& c, real lambda, real r,
                              const real_vector& w) {
  const matrix_record& mat = e.st.mats[m];
  const bool age = age_formulas_apply(e, m, c);
  if (age && c.leslie) return demography_leslie(mat.size, mat.value, lambda, r);
  if (age) return demography_extended_leslie(mat.size, mat.value, lambda, r);
  return demography_general(e, mat.size, mat.value, lambda, r, w, marked_entries(e, m));
}

demography analyse_demography(engine& e, int32_t m, const classification& c, real lambda, real r,
                              const markov_chain& mc) {
  const matrix_record& mat = e.st.mats[m];
  return analyse_demography(e, mat.size, mat.value, marked_entries(e, m), c, lambda, r, mc);
}

real_vector settled_distribution(int32_t n, const real_vector& w, bool irreducible) {
  real_vector settled = w;
  if (irreducible) return settled;
  real largest = 0;
  for (int32_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(w[i]));
  for (int32_t i = 1; i <= n; ++i)
    if (std::fabs(w[i]) < 1e-8L * largest) settled[i] = 0;
  return settled;
}

return_times analyse_return_times(int32_t n, const real_matrix& a, real lambda, const real_vector& w) {
  return analyse_return_times(make_markov_chain(n, a, lambda, w));
}

return_times analyse_return_times(const markov_chain& mc) {
  return_times rt;
  if (!mc.built) return rt;
  rt.built = true;
  const int32_t n = mc.order;
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const real p = (*mc.p)[i][j];
      if (!(p > 0)) continue;
      rt.transitions.push_back({++count, j, i, p * mc.pi[i], mc.pi[i]});
    }
  return rt;
}

analysis_status drive_properties(engine& e, int32_t m, properties_sink& sink) {
  if (m == 0) return analysis_status::failed("No matrix-type model");
  reset_errors(e);  // a driver starts clean: no earlier flag counts
  const sink_messages messages(e, sink);
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const classification c = classify(e, m);
  sink.classified(c);
  const dominant_eigen d = analyse_eigenvalues(e, n, mat.value);
  if (d.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(d.status));
  sink.eigenvalues(d);
  const stable_vectors sv = analyse_vectors(e, n, mat.value, d.lambda);
  sink.vectors(sv);
  // Leslie and extended Leslie quantities come from the age schedule alone;
  // the general ones and the return times need the stable distribution.
  if (!age_formulas_apply(e, m, c) && !sv.w_ok) return {};
  const real_vector w = settled_distribution(n, sv.w, c.irreducible);
  // The general demography and the return times read the same chain.
  const markov_chain mc = sv.w_ok ? make_markov_chain(n, mat.value, d.lambda, w) : markov_chain{};
  sink.demography_found(analyse_demography(e, m, c, d.lambda, d.r, mc));
  if (sv.w_ok) sink.return_times_found(analyse_return_times(mc));
  return {};
}

}  // namespace kav
