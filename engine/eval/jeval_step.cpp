// Initialisation, the update order and the time step.
#include "jeval_step.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "jengine.h"
#include "jeval.h"
#include "jeval_functions.h"

namespace kav {

namespace {

std::string variable_name(const engine& e, int32_t v) { return name_text(e, e.st.vars[v].name); }

bool is_variable_term(const store& s, const term& t) {
  return t.tag == tag_var && t.value >= 1 && t.value <= s.var_nb;
}

// ---- the step plan -----------------------------------------------------------

// An entry whose value cannot change after initialisation: a constant of
// the real pool (the parameter-run and landscape slots change, so they do
// not count).
bool is_constant_entry(const term& t) {
  return t.tag == tag_real && t.value != real_param && t.value != real_landscape;
}

// Which entries of a matrix model a step evaluates, and which it multiplies.
void build_matrix_plan(const store& s, const step_model& model, matrix_step_plan& plan) {
  const matrix_record& mat = s.mats[model.matrix];
  plan.size = model.size;
  plan.evaluated_nb = 0;
  int32_t column_nb = 0;
  for (int32_t i = 1; i <= mat.size; ++i) {
    for (int32_t j = 1; j <= mat.size; ++j)
      if (!is_constant_entry(mat.entries[i][j]))
        plan.evaluated[plan.evaluated_nb++] = static_cast<uint16_t>(i * (maxmat + 1) + j);
  }
  for (int32_t i = 1; i <= model.size; ++i) {
    plan.row_start[i] = column_nb;
    for (int32_t j = 1; j <= model.size; ++j) {
      const term& t = mat.entries[i][j];
      if (!is_constant_entry(t) || s.reals[t.value].value != 0)
        plan.columns[column_nb++] = static_cast<uint8_t>(j);
    }
  }
  plan.row_start[model.size + 1] = column_nb;
}

// Checks every model, relation and variable link once, so that the step
// follows plain lists. A model left half-built by a failed compilation
// updates what it can.
void build_step_plan(engine& e) {
  const store& s = e.st;
  eval_state& ev = e.ev;
  ev.model_nb = 0;
  for (int32_t m = 1; m <= s.model_nb; ++m) {
    const model_record& md = s.models[m];
    step_model& plan = ev.models[ev.model_nb];
    plan = {m, 0, 0, 0};
    if (md.matrix != 0) {
      if (md.vector == 0) continue;
      plan.matrix = md.matrix;
      plan.vector = md.vector;
      plan.size = std::min({md.size, s.mats[md.matrix].size, s.vecs[md.vector].size});
      build_matrix_plan(s, plan, ev.matrix_plans[ev.model_nb]);
    } else {
      for (int32_t k = 1; k <= std::min(md.size, mod_rel_nb_max); ++k) {
        const int32_t r = md.relations[k];
        if (r >= 1 && r <= s.rel_nb) ev.model_rels[ev.model_nb][plan.size++] = r;
      }
    }
    ++ev.model_nb;
  }
  ev.free_rel_nb = 0;
  for (int32_t r = 1; r <= s.rel_nb; ++r)
    if (s.rels[r].model == 0) ev.free_rels[ev.free_rel_nb++] = r;
  ev.state_var_nb = 0;
  for (int32_t v = 1; v <= s.var_nb; ++v)
    if (s.vars[v].relation != 0 || s.vars[v].vector != 0) ev.state_vars[ev.state_var_nb++] = v;
  ev.matrix_plans.extend(static_cast<size_t>(ev.model_nb));
  ev.state_vars.extend(static_cast<size_t>(ev.state_var_nb));
}

// Initial and current values of relations, vectors and models from the
// initial values of their variables.
void initialise_classes(engine& e) {
  store& s = e.st;
  for (int32_t r = 1; r <= s.rel_nb; ++r) {
    relation_record& rel = s.rels[r];
    rel.initial = rel.variable >= 1 && rel.variable <= s.var_nb ? s.vars[rel.variable].initial : 0;
    rel.value = rel.initial;
  }
  for (int32_t k = 1; k <= s.vec_nb; ++k) {
    vector_record& vec = s.vecs[k];
    for (int32_t i = 1; i <= vec.size; ++i) {
      vec.initial[i] = is_variable_term(s, vec.entries[i]) ? s.vars[vec.entries[i].value].initial : 0;
      vec.value[i] = vec.initial[i];
    }
  }
  for (int32_t m = 1; m <= s.model_nb; ++m) {
    model_record& md = s.models[m];
    real pop = 0;
    if (md.matrix != 0) {
      if (md.vector != 0)
        for (int32_t i = 1; i <= s.vecs[md.vector].size; ++i) pop += s.vecs[md.vector].initial[i];
    } else {
      for (int32_t k = 1; k <= std::min(md.size, mod_rel_nb_max); ++k)
        if (md.relations[k] >= 1 && md.relations[k] <= s.rel_nb) pop += s.rels[md.relations[k]].initial;
    }
    md.initial_pop = pop;
    md.pop = pop;
  }
}

// ---- the dependency table ------------------------------------------------------

// Collects into ev.found the variables that a definition mentions: its
// variable terms, and those of the bodies of the user functions it calls
// (each body searched once, so recursive functions end the search).
int32_t collect_mentions(engine& e, const term& definition) {
  const store& s = e.st;
  eval_state& ev = e.ev;
  int32_t found_nb = 0;
  auto mention = [&](int32_t v) {
    if (v < 1 || v > s.var_nb || ev.mark[v] != 0) return;
    ev.mark[v] = 1;
    ev.found[found_nb++] = v;
  };
  std::fill_n(ev.fun_seen.begin(), s.fun_nb + 1, 0);
  int32_t* stack = ev.walk.data();
  const int32_t capacity = static_cast<int32_t>(ev.walk.size());
  int32_t top = 0;
  auto push_term = [&](const term& t) {
    if (t.tag == tag_var) mention(t.value);
    else if (t.tag == tag_list && t.value != 0 && top < capacity) stack[top++] = t.value;
  };
  push_term(definition);
  while (top > 0) {
    for (int32_t i = stack[--top]; i != 0; i = s.cells[i].link) {
      const cell& c = s.cells[i];
      if (c.tag == tag_var) {
        mention(c.head);
      } else if (c.tag == tag_list) {
        if (c.head != 0 && top < capacity) stack[top++] = c.head;
      } else if (c.tag == tag_fun && c.head > s.fun_nb_predef && c.head <= s.fun_nb &&
                 ev.fun_seen[c.head] == 0) {
        ev.fun_seen[c.head] = 1;
        push_term(s.funs[c.head].body);
      }
    }
  }
  for (int32_t k = 0; k < found_nb; ++k) ev.mark[ev.found[k]] = 0;
  std::sort(ev.found.begin(), ev.found.begin() + found_nb);
  return found_nb;
}

// Step 1: for each variable, the variables its definition mentions, in
// index order. More than max_dependencies is an error; kavc ends there.
void build_dependencies(engine& e) {
  const store& s = e.st;
  eval_state& ev = e.ev;
  for (int32_t a = 1; a <= s.var_nb; ++a) {
    int32_t count = collect_mentions(e, s.vars[a].def);
    if (count > max_dependencies) {
      if (e.program == program_kind::kavc) fatal_error(e, prefix_eval, "graph of variables too large");
      eval_error(e, "graph of variables too large");
      count = max_dependencies;
    }
    std::copy_n(ev.found.begin(), count, ev.dep[a].begin());
    ev.dep_nb[a] = count;
  }
  ev.dep.extend(static_cast<size_t>(s.var_nb) + 1);
  ev.dep_nb.extend(static_cast<size_t>(s.var_nb) + 1);
}

// ---- cycle check, levels and order ---------------------------------------------

// Depth-first visit; false after reporting a cycle.
bool visit(engine& e, int32_t a) {
  eval_state& ev = e.ev;
  if (ev.mark[a] != 0) return true;
  ev.mark[a] = 1;
  ev.on_path[a] = 1;
  for (int32_t k = 0; k < ev.dep_nb[a]; ++k) {
    const int32_t b = ev.dep[a][k];
    if (ev.on_path[b] != 0) {
      eval_error(e, "cycling definition of variable " + variable_name(e, a));
      return false;
    }
    if (!visit(e, b)) return false;
  }
  ev.on_path[a] = 0;
  return true;
}

// Step 2: false when a cycle was found or an error is pending.
bool check_cycles(engine& e) {
  const int32_t n = e.st.var_nb;
  eval_state& ev = e.ev;
  std::fill_n(ev.mark.begin(), n + 1, 0);
  std::fill_n(ev.on_path.begin(), n + 1, 0);
  bool acyclic = true;
  for (int32_t a = 1; a <= n; ++a) {
    if (acyclic) acyclic = visit(e, a);
    if (ev.error) break;
  }
  std::fill_n(ev.mark.begin(), n + 1, 0);
  std::fill_n(ev.on_path.begin(), n + 1, 0);
  return acyclic && !ev.error;
}

// Gives a the level `depth + 1` and pushes every variable its definition
// mentions above it. Terminates because the graph has no cycle.
void lift(eval_state& ev, int32_t a, int32_t& depth, int32_t& max_level) {
  ++depth;
  max_level = std::max(max_level, depth);
  ev.level[a] = depth;
  for (int32_t k = 0; k < ev.dep_nb[a]; ++k) {
    const int32_t b = ev.dep[a][k];
    if (ev.level[b] <= depth) lift(ev, b, depth, max_level);
  }
  --depth;
}

// Steps 3 and 4: levels, then the derived variables from the highest level
// down, index order within a level.
void order_by_levels(engine& e) {
  const store& s = e.st;
  eval_state& ev = e.ev;
  const int32_t n = s.var_nb;
  std::fill_n(ev.level.begin(), n + 1, 0);
  int32_t max_level = 0;
  for (int32_t a = 1; a <= n; ++a) {
    int32_t depth = ev.level[a];
    lift(ev, a, depth, max_level);
  }
  ev.order_nb = 0;
  for (int32_t v = 1; v <= n; ++v)
    if (s.vars[v].def.tag != tag_real) ev.order[ev.order_nb++] = v;
  const auto higher_first = [&ev](int32_t a, int32_t b) {
    return ev.level[a] != ev.level[b] ? ev.level[a] > ev.level[b] : a < b;
  };
  std::sort(ev.order.begin(), ev.order.begin() + ev.order_nb, higher_first);
  ev.order.extend(static_cast<size_t>(ev.order_nb));
}

// ---- one step ---------------------------------------------------------------------

// Whether every class value is finite: then a term 0 x v_j of the product
// is a zero and leaving it out changes no sum (a sum that starts at +0 never
// becomes -0). An infinite or NaN class makes 0 x v_j a NaN: the whole
// product is then taken.
bool finite_classes(const vector_record& vec, int32_t n) {
  for (int32_t j = 1; j <= n; ++j)
    if (!std::isfinite(vec.value[j])) return false;
  return true;
}

// Step 1 of a matrix model: the entries that can change, then the product
// with the population.
void project_matrix_model(engine& e, const step_model& model, const matrix_step_plan& plan) {
  store& s = e.st;
  matrix_record& mat = s.mats[model.matrix];
  for (int32_t k = 0; k < plan.evaluated_nb; ++k) {
    const int32_t i = plan.evaluated[k] / (maxmat + 1);
    const int32_t j = plan.evaluated[k] % (maxmat + 1);
    mat.value[i][j] = evaluate(e, mat.entries[i][j]);
  }
  vector_record& vec = s.vecs[model.vector];
  real next[maxmat + 1];
  if (finite_classes(vec, model.size)) {
    for (int32_t i = 1; i <= model.size; ++i) {
      real sum = 0;
      for (int32_t k = plan.row_start[i]; k < plan.row_start[i + 1]; ++k) {
        const int32_t j = plan.columns[k];
        sum += mat.value[i][j] * vec.value[j];
      }
      next[i] = sum;
    }
  } else {
    for (int32_t i = 1; i <= model.size; ++i) {
      real sum = 0;
      for (int32_t j = 1; j <= model.size; ++j) sum += mat.value[i][j] * vec.value[j];
      next[i] = sum;
    }
  }
  for (int32_t i = 1; i <= model.size; ++i) vec.value[i] = next[i];
}

// Step 3: class values into the variables, and the population.
void publish_classes(engine& e, int32_t k) {
  store& s = e.st;
  const step_model& plan = e.ev.models[k];
  real pop = 0;
  if (plan.matrix != 0) {
    const vector_record& vec = s.vecs[plan.vector];
    for (int32_t i = 1; i <= plan.size; ++i) {
      const real x = vec.value[i];
      if (is_variable_term(s, vec.entries[i])) s.vars[vec.entries[i].value].value = x;
      pop += x;
    }
  } else {
    for (int32_t i = 0; i < plan.size; ++i) {
      const relation_record& rel = s.rels[e.ev.model_rels[k][i]];
      if (rel.variable >= 1 && rel.variable <= s.var_nb) s.vars[rel.variable].value = rel.value;
      pop += rel.value;
    }
  }
  s.models[plan.model].pop = pop;
}

// The entries of every matrix at time 0. reinitialise evaluates them as
// initialise does, so that it leaves the model generator where initialise
// left it: a trajectory started by either draws the same numbers.
void evaluate_initial_matrices(engine& e) {
  store& s = e.st;
  for (int32_t m = 1; m <= s.mat_nb; ++m) {
    matrix_record& mat = s.mats[m];
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j)
        mat.initial[i][j] = mat.value[i][j] = evaluate(e, mat.entries[i][j]);
  }
}

// Time 0 of the derived variables, in update order, and of the matrix
// entries: shared by initialise and reinitialise so both draw alike.
void evaluate_initial_derived(engine& e) {
  store& s = e.st;
  const eval_state& ev = e.ev;
  for (int32_t k = 0; k < ev.order_nb; ++k) {
    const int32_t v = ev.order[k];
    variable_record& var = s.vars[v];
    var.initial = var.value = evaluate(e, var.def);
    reset_statistics(e, v);
  }
  evaluate_initial_matrices(e);
}

}  // namespace

void copy_used_part(matrix_step_plan& to, const matrix_step_plan& from) {
  const int32_t size = std::clamp(from.size, 0, maxmat);
  const int32_t evaluated_nb = std::clamp(from.evaluated_nb, 0, maxmat * maxmat);
  const int32_t column_nb = std::clamp(from.row_start[size + 1], 0, maxmat * maxmat);
  copy_into_zeroed(to.size, from.size);
  copy_into_zeroed(to.evaluated_nb, from.evaluated_nb);
  std::copy_n(from.evaluated.begin(), evaluated_nb, to.evaluated.begin());
  if (size > 0) std::copy_n(from.row_start.begin(), size + 2, to.row_start.begin());
  std::copy_n(from.columns.begin(), column_nb, to.columns.begin());
}

void build_update_order(engine& e) {
  e.ev.order_nb = 0;
  build_dependencies(e);
  if (!check_cycles(e)) return;
  order_by_levels(e);
}

bool definitions_acyclic(engine& e) {
  e.ev.error = false;
  build_dependencies(e);
  // A graph too large has been reported; it is no cycle.
  const bool acyclic = e.ev.error || check_cycles(e);
  e.ev.error = false;
  return acyclic;
}

void evaluate_matrix(engine& e, int32_t m) {
  matrix_record& mat = e.st.mats[m];
  for (int32_t i = 1; i <= mat.size; ++i)
    for (int32_t j = 1; j <= mat.size; ++j) mat.value[i][j] = evaluate(e, mat.entries[i][j]);
}

void evaluate_derived(engine& e) {
  store& s = e.st;
  for (int32_t k = 0; k < e.ev.order_nb; ++k) {
    variable_record& var = s.vars[e.ev.order[k]];
    var.value = evaluate(e, var.def);
  }
}



void initialise(engine& e) {
  store& s = e.st;
  eval_state& ev = e.ev;
  reseed(e.rng, e.rng.current_seed);

  ev.error = false;
  for (int32_t v = 1; v <= s.var_nb; ++v)
    if (s.vars[v].def.tag == tag_list) check_variable_arguments(e, s.vars[v].def);
  for (int32_t r = 1; r <= s.rel_nb; ++r)
    if (s.rels[r].def.tag == tag_list) check_variable_arguments(e, s.rels[r].def);
  ev.error = false;

  s.vars[s.time_var].value = 0;
  ev.step = 0;
  ev.ring = 0;
  for (int32_t v = 1; v <= s.var_nb; ++v) {
    variable_record& var = s.vars[v];
    if (var.def.tag == tag_undef) {
      eval_error(e, "variable " + variable_name(e, v) + " not initialized");
    } else if (var.def.tag == tag_real) {
      var.initial = var.value = evaluate(e, var.def);
      reset_statistics(e, v);
    }
  }
  initialise_classes(e);
  build_step_plan(e);
  build_update_order(e);

  evaluate_initial_derived(e);
}

void reinitialise(engine& e) {
  store& s = e.st;
  eval_state& ev = e.ev;
  reseed(e.rng, e.rng.current_seed);
  s.vars[s.time_var].value = 0;
  ev.step = 0;
  ev.ring = 0;
  for (int32_t r = 1; r <= s.rel_nb; ++r) s.rels[r].value = s.rels[r].initial;
  for (int32_t k = 1; k <= s.vec_nb; ++k) {
    vector_record& vec = s.vecs[k];
    std::copy_n(vec.initial.begin() + 1, vec.size, vec.value.begin() + 1);
  }
  for (int32_t m = 1; m <= s.model_nb; ++m) s.models[m].pop = s.models[m].initial_pop;
  for (int32_t v = 1; v <= s.var_nb; ++v) {
    if (s.vars[v].def.tag != tag_real) continue;
    s.vars[v].value = s.vars[v].initial;
    reset_statistics(e, v);
  }
  evaluate_initial_derived(e);
}

void advance_step(engine& e) {
  store& s = e.st;
  eval_state& ev = e.ev;
  // Models and free relations from the previous state: every product and
  // relation is computed before any class value is replaced.
  for (int32_t k = 0; k < ev.model_nb; ++k) {
    const step_model& plan = ev.models[k];
    if (plan.matrix != 0) {
      project_matrix_model(e, plan, ev.matrix_plans[k]);
    } else {
      for (int32_t i = 0; i < plan.size; ++i) {
        relation_record& rel = s.rels[ev.model_rels[k][i]];
        rel.value = evaluate(e, rel.def);
      }
    }
  }
  for (int32_t k = 0; k < ev.free_rel_nb; ++k) {
    relation_record& rel = s.rels[ev.free_rels[k]];
    rel.value = evaluate(e, rel.def);
  }
  for (int32_t k = 0; k < ev.model_nb; ++k) publish_classes(e, k);
  for (int32_t k = 0; k < ev.free_rel_nb; ++k) {
    const relation_record& rel = s.rels[ev.free_rels[k]];
    if (rel.variable >= 1 && rel.variable <= s.var_nb) s.vars[rel.variable].value = rel.value;
  }

  ++ev.step;
  s.vars[s.time_var].value += 1;
  const int32_t previous_ring = ev.ring;
  ev.ring = (ev.ring + 1) % history_size;

  for (int32_t k = 0; k < ev.state_var_nb; ++k) record_statistics(e, ev.state_vars[k], previous_ring);
  for (int32_t k = 0; k < ev.order_nb; ++k) {
    const int32_t v = ev.order[k];
    variable_record& var = s.vars[v];
    var.value = evaluate(e, var.def);
    record_statistics(e, v, previous_ring);
  }
}

}  // namespace kav
