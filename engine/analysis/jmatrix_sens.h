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
#include "janalysis.h"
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

// What the sensitivity analysis hands over, in this order.
class sensitivity_sink : public analysis_sink {
 public:
  // Lambda, the eigenvectors and <v, w> are found (also when the analysis
  // then stops silently), before any derivative is formed: a report writes
  // its lambda line here, so that a derivative's error message follows it.
  virtual void lambda_found(const sensitivity_result&) {}
  // The end; `computed` false when the analysis stopped silently after
  // lambda (its routine has written why).
  virtual void sensitivities(const sensitivity_result&) {}
};

// x = 0: sensitivities to the entries of matrix m; else to variable x.
// Fails when the eigenvalues do (eigen_status_message of the status).
analysis_status drive_sensitivities(engine& e, int32_t m, int32_t x, sensitivity_sink& sink);

// The same, as one result (its status says whether lambda was found).
sensitivity_result analyse_sensitivities(engine& e, int32_t m, int32_t x);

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

// Advances the model by `steps` time steps, asking the engine's stop check
// after every one; fewer when a step fails or the stop check ends the run,
// which counts as a failure at the step reached (ok false).
stochastic_result run_stochastic_sensitivities(engine& e, int32_t m, int32_t x, int32_t steps);

class stochastic_sink : public analysis_sink {
 public:
  // The means over the steps, when the run went through.
  virtual void stochastic(const stochastic_result&) {}
};

// The stochastic sensitivities of matrix m over `steps` steps. A run that
// failed or was stopped clears the evaluation and math error flags and
// fails with "Stochastic Sensitivities - Error at t = " + the time reached,
// which every program writes as a line.
analysis_status drive_stochastic(engine& e, int32_t m, int32_t x, int32_t steps, stochastic_sink& sink);

}  // namespace kav
