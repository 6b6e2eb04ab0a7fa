// State of evaluation and of the time step, held by the engine: the
// evaluation error flag and the guards against runaway recursion, the step
// count and history ring position, and the tables built by initialise (the
// dependency table, the update order and the step plan that advance_step
// follows). Every table has a fixed capacity, taken once with the engine
// (jpaged_array.h): nothing here allocates while a model runs. The work
// space of initialise and of evaluation is not in use between them, so a
// copy of the engine does not take it.
#pragma once

#include <array>
#include <cstdint>

#include "jmath_eigen.h"
#include "jsymb.h"

namespace kav {

// A definition may mention at most this many different variables.
inline constexpr int32_t max_dependencies = 100;

// Evaluation recurses once per nested list (an operator, a call, a function
// body). Beyond this depth it gives up with one message and the value 0, so
// that a function calling itself without end, or an absurdly deep
// expression, never exhausts the machine stack.
inline constexpr int32_t max_eval_depth = 2000;

// One model as advance_step updates it, checked once at initialisation.
// A matrix model has matrix and vector set; a relation model lists its
// relations in relations[0..size-1] (only those that exist).
struct step_model {
  int32_t model = 0;
  int32_t matrix = 0;
  int32_t vector = 0;
  int32_t size = 0;  // classes of a matrix model; relations of a relation model
};

// The matrix part of the step plan of one matrix model. Entries that are
// constants keep the value initialisation gave them and are not evaluated
// again; entries that are the constant 0 are left out of the product (the
// remaining terms are added in the same order, so the sums are the same).
struct matrix_step_plan {
  int32_t size = 0;  // classes
  int32_t evaluated_nb = 0;
  std::array<uint16_t, maxmat * maxmat> evaluated{};  // i * (maxmat + 1) + j, row by row
  std::array<int32_t, maxmat + 2> row_start{};        // row i: columns[row_start[i] .. row_start[i + 1] - 1]
  std::array<uint8_t, maxmat * maxmat> columns{};     // j of the entries that are not the constant 0
};

// A copy of the step plans takes what a plan lists, not its capacity.
void copy_used_part(matrix_step_plan& to, const matrix_step_plan& from);

struct eval_state {
  // Evaluation.
  bool error = false;      // set by every evaluation error; cleared by the engine code that evaluates
  int32_t depth = 0;       // lists being evaluated, outermost first
  int32_t calling = 0;     // the innermost user function being evaluated
  // Values the formals of the user functions being called held before the
  // call, put back when it returns; a call takes at least one depth level.
  paged_array<real, (max_eval_depth + 1) * max_fun_args> saved;
  int32_t saved_nb = 0;
  bool unwinding = false;  // depth limit hit: every list yields 0 until the
                           // outermost evaluation returns

  // The eigenvalues lambdaf computes; kept here, off the machine stack of
  // the recursive evaluation.
  eigen_list lambda_values;

  // Time.
  int32_t step = 0;  // s: steps since initialisation
  int32_t ring = 0;  // p: history slot of the current step (s mod 101)

  // Dependency table: dep[v][0..dep_nb[v]-1] are the variables that the
  // definition of v mentions, in increasing index order.
  paged_array<int32_t, max_vars + 1> dep_nb;
  paged_array<std::array<int32_t, max_dependencies>, max_vars + 1> dep;

  // Update order: the derived variables, each after every derived variable
  // its definition refers to. Empty until the first initialise and after an
  // initialise that met an error.
  paged_array<int32_t, max_vars> order;
  int32_t order_nb = 0;

  // Step plan, rebuilt by initialise: the models in table order, the
  // relations of the relation models, the free relations, and the state
  // variables (those a relation or a vector updates) in table order.
  std::array<step_model, max_models> models{};
  paged_array<matrix_step_plan, max_models> matrix_plans;  // of models[k] when a matrix model
  int32_t model_nb = 0;
  std::array<std::array<int32_t, mod_rel_nb_max>, max_models> model_rels{};
  std::array<int32_t, max_rels> free_rels{};
  int32_t free_rel_nb = 0;
  paged_array<int32_t, max_vars> state_vars;
  int32_t state_var_nb = 0;

  // Work space of initialise: marks, levels and the explicit stack of the
  // walks through definitions (a walk never holds more entries than cells).
  paged_array<int32_t, max_vars + 1> level;
  paged_array<int32_t, max_vars> found;
  paged_array<uint8_t, max_vars + 1> mark;
  paged_array<uint8_t, max_vars + 1> on_path;
  std::array<uint8_t, max_funs + 1> fun_seen{};
  paged_array<int32_t, max_cells + max_funs + 1> walk;
};

}  // namespace kav
