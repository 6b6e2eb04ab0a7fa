// The properties analysis of one projection matrix at the current state of
// its model: classification (jmatrix), eigenvalues and the stable vectors
// (jmatrix_eigen), the demographic quantities (jmatrix_demog), and the
// return times of the transitions of the associated Markov chain.
// drive_properties runs these steps in order and hands each result to a
// properties_sink (janalysis.h); the steps below are its parts.
#pragma once

#include <cstdint>
#include <vector>

#include "janalysis.h"
#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_eigen.h"
#include "jtypes.h"

namespace kav {

struct engine;

// Whether the Leslie or extended Leslie formulas give the demography: the
// classification says the matrix has that form and its marks, if any, do
// not say that the first row holds more than reproduction.
bool age_formulas_apply(engine& e, int32_t m, const classification& c);

// The demographic computation the classification selects: Leslie, else
// extended Leslie, else general (which needs w, or the Markov chain built
// from it: the report that shows the return times too builds it once).
demography analyse_demography(engine& e, int32_t m, const classification& c, real lambda, real r,
                              const real_vector& w);
demography analyse_demography(engine& e, int32_t m, const classification& c, real lambda, real r,
                              const markov_chain& mc);

// The stable distribution as the Markov chain reads it. Inverse iteration
// leaves a class that the dominant eigenvalue never reaches with a tiny
// residue instead of an exact 0 (its convergence test is 1e-4 on
// successive vectors), which would make the chain's transition
// probabilities and return times meaningless. For a reducible matrix such
// components (below 1e-8 of the largest) are set to 0; an irreducible
// matrix has a positive stable distribution and keeps it as it is.
real_vector settled_distribution(int32_t n, const real_vector& w, bool irreducible);

// One transition a = 1, 2, ... of the Markov chain (an entry with
// P(i, j) > 0, in row order): from class j to class i, with long-run
// frequency x = P(i, j) pi(i). When x = 0 the line shows pi(i) instead.
struct return_time {
  int32_t index = 0;
  int32_t from = 0;  // j
  int32_t to = 0;    // i
  real frequency = 0;   // x; the return time is 1 / x
  real stationary = 0;  // pi(i)
};

// No chain (a zero component of w): built is false and there are no lines.
struct return_times {
  bool built = false;
  std::vector<return_time> transitions;
};

return_times analyse_return_times(int32_t n, const real_matrix& a, real lambda, const real_vector& w);
return_times analyse_return_times(const markov_chain& mc);

// What the properties analysis hands over, in this order. The eigenvalues
// come only when the dominant eigenvalue is real and positive; the vectors
// then always (sv.ok() false when an eigenvector failed: its routine wrote
// why). The demography and the return times follow unless neither the age
// schedule (Leslie, extended Leslie) nor a stable distribution is there to
// work on; the return times need the stable distribution.
class properties_sink : public analysis_sink {
 public:
  virtual void classified(const classification&) {}
  virtual void eigenvalues(const dominant_eigen&) {}
  virtual void vectors(const stable_vectors&) {}
  virtual void demography_found(const demography&) {}
  virtual void return_times_found(const return_times&) {}
};

// The properties of matrix m (0: failed, "No matrix-type model"). Fails
// after the classification when the eigenvalues do (the status message of
// eigen_status_message); every later gap is a result, not a failure.
analysis_status drive_properties(engine& e, int32_t m, properties_sink& sink);

}  // namespace kav
