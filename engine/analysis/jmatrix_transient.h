// Transient dynamics of a projection matrix A, standardised by its dominant
// eigenvalue lambda (B = A / lambda, so that the asymptotic growth is
// removed and only the short-term amplification or attenuation is left).
// Population sizes are 1-norms and the starting vector n0 is scaled to
// ||n0|| = 1, so every index is relative to the starting size:
//   first time step        ||B n0||; bounds over all n0: the largest column
//                          sum of B (reactivity) and the smallest
//                          (first-timestep attenuation);
//   maximal amplification  max over t >= 1 of ||B^t n0|| when it exceeds 1,
//                          with the first t that reaches it; bound: the
//                          largest column sum of B^t over t;
//   maximal attenuation    min over t >= 1 of ||B^t n0|| when below 1; bound:
//                          the smallest column sum of B^t over t;
//   inertia                the limit of ||B^t n0||, v.n0 ||w|| / v.w; bounds:
//                          max and min of v(j) ||w|| / v.w;
//   Kreiss bound           sup over r > 1 of (r - 1) ||(r I - B)^-1||, a lower
//                          bound of the maximal amplification (for n0: with
//                          (r I - B)^-1 n0).
// The trajectories are followed until they settle (a relative change below
// 1e-14 from one step to the next) or for at most 10000 steps. The indices
// need a non-negative primitive matrix: for a reducible one the asymptotic
// behaviour depends on where the population starts, for an imprimitive one
// the trajectories never settle.
#pragma once

#include <cstdint>

#include "janalysis.h"
#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The most a trajectory grows or shrinks, and the step at which it first
// does; `found` false when it never amplifies (resp. attenuates). Time 0:
// the extreme is the asymptote (the inertia), approached as t grows, which
// the trajectory does not pass by more than rounding.
struct transient_extreme {
  bool found = false;
  real value = 0;
  int32_t time = 0;
};

// The bounds over all starting vectors.
struct transient_bounds {
  real reactivity = 0;
  real first_step_attenuation = 0;
  transient_extreme amplification;
  transient_extreme attenuation;
  real inertia_upper = 0;
  real inertia_lower = 0;
  real kreiss = 0;
  int32_t steps = 0;       // the steps followed
  bool settled = false;    // false: 10000 steps without settling
};

// The indices of one starting vector.
struct transient_case {
  real first_step = 0;
  transient_extreme amplification;
  transient_extreme attenuation;
  real inertia = 0;
  real kreiss = 0;
  int32_t steps = 0;
  bool settled = false;
};

// b = A / lambda; w and v its right and left eigenvectors of eigenvalue 1
// (positive, any scale).
transient_bounds transient_bounds_of(int32_t n, const real_matrix& b, const real_vector& w, const real_vector& v);
// n0 non-negative with a positive sum (scaled here).
transient_case transient_case_of(int32_t n, const real_matrix& b, const real_vector& w, const real_vector& v,
                                 const real_vector& n0);

// What the transient analysis hands over, in this order.
class transient_sink : public analysis_sink {
 public:
  virtual void lambda_found(real) {}
  virtual void bounds(const transient_bounds&) {}
  // The indices of the population vector of the matrix's model (not called
  // for a matrix of no model).
  virtual void population_case(const transient_case&) {}
};

// The transient analysis of matrix m at its current value, with the current
// value of its model's population vector. Fails, before any result, for a
// matrix with a negative or non-finite entry, a reducible or imprimitive
// matrix, or when the eigen-analysis does; after the bounds, for a
// population vector with a negative entry or a zero sum.
analysis_status drive_transient(engine& e, int32_t m, transient_sink& sink);

}  // namespace kav
