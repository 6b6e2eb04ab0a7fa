// Sensitivities and elasticities of the dominant eigenvalue lambda of a
// projection matrix, at the current state of its model: to every entry
// (S(i, j) = v(i) w(j) / <v, w>, E(i, j) = a(i, j) S(i, j) / lambda, with
// the variance and coefficient-of-variation factors), or to one variable x,
// whose effect reaches lambda through the derivative of every entry with
// respect to x (chain rule through the variables' definitions).
//
// The stochastic sensitivities run the model forward step by step and
// average the sensitivities of each step's matrix.
#pragma once

#include <cstdint>
#include <functional>

#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jmatrix_eigen.h"
#include "jtypes.h"

namespace kav {

struct engine;

struct sensitivity_result {
  eigen_status status = eigen_status::failed;  // the common start; ok: lambda holds
  real lambda = 0;
  // False when the analysis stopped silently after lambda: an eigenvector
  // failure (the routine wrote its message), <v, w> = 0, or an error while
  // forming or evaluating a derivative (the evaluator wrote it).
  bool computed = false;
  int32_t n = 0;
  result_matrix s;   // S, or S_x with a variable
  result_matrix el;  // E, or E_x with a variable
  // Entries only.
  real var_factor_positive = 0;  // sum of S^2 over the entries a(i, j) > 0
  real var_factor_all = 0;       // sum of S^2 over all entries
  real cv_factor = 0;            // sqrt of the sum of E^2
  // A variable only.
  real total = 0;             // d lambda / dx
  real total_elasticity = 0;  // x (d lambda / dx) / lambda
};

// The value at the current state of the derivative of an entry expression
// with respect to variable x. False after an evaluation error while forming
// or evaluating it (the evaluator has written its message; the flag is
// cleared).
bool entry_derivative(engine& e, term entry, int32_t x, real& value);

// x = 0: sensitivities to the entries of matrix m; else to variable x.
// `after_start`, when given, is called once lambda, the eigenvectors and
// <v, w> have been found (also when the analysis then stops silently) and
// before any derivative is formed: a report writes its lambda line there,
// so that a derivative's error message follows it.
sensitivity_result analyse_sensitivities(
    engine& e, int32_t m, int32_t x,
    const std::function<void(const sensitivity_result&)>& after_start = {});

struct stochastic_result {
  bool ok = false;  // false: the run stopped; the model stands at that step
  int32_t steps = 0;
  int32_t n = 0;
  result_matrix s;   // mean sensitivities over the steps
  result_matrix el;  // mean elasticities
  real total = 0;             // with a variable: mean total sensitivity
  real total_elasticity = 0;  // and mean total elasticity
  real mean_lambda = 0;       // mean dominant eigenvalue over the T + 1 matrices
};

// What watches a stochastic run: asked after every step whether the run
// should stop there (a program handles its window events and its break key
// in it). Stopping counts as a failure at the step reached.
class stochastic_observer {
 public:
  virtual ~stochastic_observer() = default;
  virtual bool stop_requested() = 0;
};

// Advances the model by `steps` time steps (fewer when a step fails or the
// observer stops the run).
stochastic_result run_stochastic_sensitivities(engine& e, int32_t m, int32_t x, int32_t steps,
                                               stochastic_observer* observer = nullptr);

}  // namespace kav
