// The 31 predefined functions (control, stochastic, combinatorial, the
// eigenvalue probe lambdaf, and the family that reads a variable's recorded
// history and time statistics), the recording and reset of those
// statistics, and the check at initialisation that the statistic functions
// are given variable names.
//
// Statistics are running sums, updated in constant time per variable and
// step; the threshold and the number of ignored first steps (tobs) come
// from the run settings. kavc keeps the sum of cubes and the skewness, and
// counts a derived variable's statistics from initialisation; kav keeps the
// skewness at 0.
#pragma once

#include <cstdint>

#include "jtypes.h"

namespace kav {

struct engine;
struct time_statistics;

// A call of predefined function f (1..31) with its actual arguments from
// cell first_arg on.
real call_predefined(engine& e, int32_t f, int32_t first_arg);

// Records the value just stored for variable v at the current ring
// position; previous_ring is the slot of the step before.
void record_statistics(engine& e, int32_t v, int32_t previous_ring);

// Restarts v's history and statistics from its current value.
void reset_statistics(engine& e, int32_t v);

// The statistics formed from a variable's sums and counts as they stood at
// its last recorded value.
struct derived_statistics {
  real mean = 0, variance = 0, skewness = 0;
  real meanz = 0, variancez = 0;
  real extrate = 0, immrate = 0;
};
derived_statistics derive_statistics(const time_statistics& st);

// Reports each statistic function whose first call in the definition is not
// given a variable name ("variable name expected in function ...").
void check_variable_arguments(engine& e, const term& definition);

}  // namespace kav
