// Life table response experiment, fixed design (first order): how much
// each entry, or each parameter, of a projection matrix contributes to the
// difference in lambda between a reference and a treatment.
//   Entries:    C(i, j) = (a2(i, j) - a1(i, j)) S(i, j), S the sensitivities
//               v w' / <v, w> of the mean matrix (a1 + a2) / 2.
//   Parameters: C(k) = (p2(k) - p1(k)) d lambda / d p(k), the derivative
//               taken symbolically through the entries' definitions, with
//               every parameter at its midpoint (p1 + p2) / 2.
// The contributions sum to the first-order approximation of
// lambda(treatment) - lambda(reference); both are reported, so the size of
// the approximation's error shows.
#pragma once

#include <cstdint>
#include <vector>

#include "janalysis.h"
#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

struct ltre_entries {
  int32_t n = 0;
  real lambda_reference = 0;
  real lambda_treatment = 0;
  real lambda_mean = 0;         // of the mean matrix
  result_matrix contributions;  // C(i, j), 1-based
  real sum = 0;                 // of the contributions
  real difference = 0;          // lambda_treatment - lambda_reference
};

// A parameter of the model: a variable defined by a number, and its values
// in the reference and in the treatment.
struct ltre_parameter {
  int32_t var = 0;
  real reference = 0;
  real treatment = 0;
};

struct ltre_parameters {
  real lambda_midpoint = 0;         // of the matrix with every parameter at its midpoint
  std::vector<real> sensitivities;  // d lambda / d p(k) there, k = 0..K-1
  std::vector<real> contributions;  // C(k)
  real sum = 0;
  real difference = 0;
};

// The entry contributions for two n x n matrices; failed (message) when a
// dominant eigenvalue is not real and positive or the mean matrix has no
// eigenvectors.
analysis_status ltre_of_matrices(engine& e, int32_t n, const real_matrix& reference, const real_matrix& treatment,
                                 ltre_entries& result);

class ltre_sink : public analysis_sink {
 public:
  virtual void entries(const ltre_entries&) {}
  // After the entries, for the parameter form only.
  virtual void parameters(const ltre_parameters&) {}
};

// Matrices m1 (reference) and m2 (treatment), of the same size, at their
// current values.
analysis_status drive_ltre(engine& e, int32_t m1, int32_t m2, ltre_sink& sink);

// Matrix m with its parameters at the reference values, then at the
// treatment values: the entry contributions of the two matrices, then the
// parameter contributions. The matrix may not be random, every parameter
// must be a variable defined by a number; the model is initialised at the end (the parameters back to their
// own values).
analysis_status drive_ltre(engine& e, int32_t m, const std::vector<ltre_parameter>& parameters, ltre_sink& sink);

}  // namespace kav
