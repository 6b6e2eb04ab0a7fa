// Builds small models directly in the store, as the compiler would leave
// them, so that the run and command tests do not depend on model files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "jengine.h"
#include "jsymb.h"
#include "jsyntax.h"

namespace kav::testing {

// A variable defined by an expression over existing names.
inline int32_t define_var(engine& e, std::string_view name, std::string_view expression) {
  const term def = read_expr(e, expression);
  EXPECT_FALSE(e.reader.syntax_error) << expression;
  if (def.tag == tag_list) push_root(e, def.value);
  const int32_t v = new_var(e, add_name(e, name));
  set_var_def(e, v, def.value, def.tag);
  if (def.tag == tag_list) pop_root(e);
  return v;
}

// A matrix model name(n) with matrix mat and vector vec; entries and class
// variables are expressions and names given row by row.
inline int32_t define_matrix_model(engine& e, std::string_view name, std::string_view mat,
                                   std::string_view vec, const std::vector<std::string>& entries,
                                   const std::vector<int32_t>& classes) {
  store& s = e.st;
  const int32_t n = static_cast<int32_t>(classes.size());
  const int32_t m = new_model(e, add_name(e, name));
  const int32_t a = new_mat(e, add_name(e, mat), n);
  const int32_t v = new_vec(e, add_name(e, vec), n);
  s.models[m].size = n;
  s.models[m].matrix = a;
  s.models[m].vector = v;
  s.mats[a].model = m;
  s.vecs[v].model = m;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      const term t = read_expr(e, entries[(i - 1) * n + (j - 1)]);
      s.mats[a].entries[i][j] = t;
    }
    s.vecs[v].entries[i] = {tag_var, classes[i - 1]};
    s.vars[classes[i - 1]].vector = v;
  }
  return m;
}

// A relation model name(k) of relations r1.. computing the given variables.
inline int32_t define_relation_model(engine& e, std::string_view name,
                                     const std::vector<std::string>& relation_names,
                                     const std::vector<int32_t>& variables,
                                     const std::vector<std::string>& expressions) {
  store& s = e.st;
  const int32_t m = new_model(e, add_name(e, name));
  s.models[m].size = static_cast<int32_t>(variables.size());
  for (size_t k = 0; k < variables.size(); ++k) {
    const int32_t r = new_rel(e, add_name(e, relation_names[k]));
    const term def = read_expr(e, expressions[k]);
    set_rel_def(e, r, def.value, def.tag, variables[k]);
    s.rels[r].model = m;
    s.models[m].relations[k + 1] = r;
    s.vars[variables[k]].relation = r;
  }
  return m;
}

// The deterministic Leslie model used by several tests:
//   birds(2): a = [0, f#; s0, s1], n = (juv, ad), f 1.5, s0 0.5, s1 0.8,
//   juv 10, ad 20; ratio = juv / (juv + ad).
inline void define_birds(engine& e) {
  define_var(e, "f", "1.5");
  define_var(e, "s0", "0.5");
  define_var(e, "s1", "0.8");
  const int32_t juv = define_var(e, "juv", "10");
  const int32_t ad = define_var(e, "ad", "20");
  define_var(e, "ratio", "juv/(juv+ad)");
  const int32_t m = define_matrix_model(e, "birds", "a", "n", {"0", "f", "s0", "s1"}, {juv, ad});
  matrix_record& a = e.st.mats[e.st.models[m].matrix];
  a.mark_count = 1;
  a.mark_row[1] = 1;
  a.mark_col[1] = 2;
}

// A stochastic relation model: pop(1), n = min(binomf(n,0.6)+binomf(n,0.5),20),
// n starting at 4.
inline void define_survivors(engine& e) {
  const int32_t n = define_var(e, "n", "4");
  define_relation_model(e, "pop", {"r"}, {n}, {"min(binomf(n,0.6)+binomf(n,0.5),20)"});
}

}  // namespace kav::testing
