// Builds stored terms by hand, cell by cell, as the expression reader
// would: for tests that need shapes the reader never makes (bad codes,
// absurd nesting) or that must not depend on the reader.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "jengine.h"

namespace kav::testing {

inline term num(engine& e, real x) { return {tag_real, new_real(e, x)}; }

// The variable of that name, created undefined when it does not exist.
inline term var(engine& e, std::string_view name) {
  const int32_t found = find_name(e, name);
  const int32_t v = found != 0 ? find_var(e, found) : 0;
  return {tag_var, v != 0 ? v : new_var(e, found != 0 ? found : add_name(e, name))};
}

// A list whose first cell is (head, tag) followed by one cell per item.
inline term list_of(engine& e, int32_t head, int32_t tag, std::initializer_list<term> items) {
  const std::vector<term> v(items);
  int32_t link = 0;
  for (auto it = v.rbegin(); it != v.rend(); ++it) link = new_cell(e, it->value, it->tag, link);
  return {tag_list, new_cell(e, head, tag, link)};
}

inline term op1(engine& e, int32_t code, term x) { return list_of(e, code, tag_op1, {x}); }
inline term op2(engine& e, int32_t code, term a, term b) { return list_of(e, code, tag_op2, {a, b}); }
inline term call(engine& e, int32_t f, std::initializer_list<term> args) {
  return list_of(e, f, tag_fun, args);
}

// Defines variable `name` by t and returns the variable's term.
inline term define(engine& e, std::string_view name, term t) {
  const term v = var(e, name);
  set_var_def(e, v.value, t.value, t.tag);
  return v;
}

// A user function f(formals...) = body, where the body refers to the
// formals through the argument terms returned in `formal_terms`.
struct user_function {
  int32_t index = 0;
  std::vector<term> formals;
};

inline user_function declare_function(engine& e, std::string_view name, int32_t formal_count) {
  user_function f;
  f.index = new_fun(e, add_name(e, name));
  std::vector<int32_t> indices;
  for (int32_t k = 0; k < formal_count; ++k) {
    const int32_t a = new_arg(e, 0);
    indices.push_back(a);
    f.formals.push_back({tag_arg, a});
  }
  set_fun_args(e, f.index, formal_count, indices.data());
  return f;
}

inline void set_body(engine& e, const user_function& f, term body) { e.st.funs[f.index].body = body; }

}  // namespace kav::testing

namespace kav::testing {

// A relation model: each pair is (relation-variable, right-hand side).
inline int32_t add_relation_model(engine& e, std::string_view name,
                                  std::initializer_list<std::pair<term, term>> relations) {
  const int32_t m = new_model(e, add_name(e, name));
  int32_t k = 0;
  for (const auto& [variable, rhs] : relations) {
    const int32_t r = new_rel(e, add_name(e, std::string(name) + "_r" + std::to_string(k + 1)));
    set_rel_def(e, r, rhs.value, rhs.tag, variable.value);
    e.st.rels[r].model = m;
    e.st.vars[variable.value].relation = r;
    e.st.models[m].relations[++k] = r;
  }
  e.st.models[m].size = k;
  return m;
}

// A relation that belongs to no model.
inline int32_t add_free_relation(engine& e, std::string_view name, term variable, term rhs) {
  const int32_t r = new_rel(e, add_name(e, name));
  set_rel_def(e, r, rhs.value, rhs.tag, variable.value);
  e.st.vars[variable.value].relation = r;
  return r;
}

// A matrix model of n classes: entries row by row, and the class variables.
inline int32_t add_matrix_model(engine& e, std::string_view name, int32_t n,
                                std::initializer_list<term> entries,
                                std::initializer_list<term> classes) {
  const int32_t m = new_model(e, add_name(e, name));
  const int32_t a = new_mat(e, add_name(e, std::string(name) + "_a"), n);
  const int32_t w = new_vec(e, add_name(e, std::string(name) + "_w"), n);
  store& s = e.st;
  s.models[m].size = n;
  s.models[m].matrix = a;
  s.models[m].vector = w;
  s.mats[a].model = m;
  s.vecs[w].model = m;
  int32_t k = 0;
  for (const term& t : entries) {
    s.mats[a].entries[k / n + 1][k % n + 1] = t;
    ++k;
  }
  k = 0;
  for (const term& t : classes) {
    s.vecs[w].entries[++k] = t;
    s.vars[t.value].vector = w;
  }
  return m;
}

}  // namespace kav::testing
