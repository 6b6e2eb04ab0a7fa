// Eigen-analysis of real matrices of order 1..100 in extended precision:
// all eigenvalues (balancing, reduction to Hessenberg form, double-shift QR)
// sorted with the dominant one first, and right and left eigenvectors of a
// given eigenvalue by inverse iteration with a moving shift.
//
// Failures set the math error flag and write one "Math - " message; every
// caller tests the flag and clears it. The eigenvector routines draw their
// start vectors from a generator of their own, so an analysis never disturbs
// a model's random sequence.
#pragma once

#include <cstdint>

#include "jtypes.h"

namespace kav {

struct engine;

inline constexpr uint32_t default_start_vector_seed = 1618;

// The numerical library's process-long state, held by the engine.
struct math_state {
  bool error = false;  // set by math_error; tested and cleared by callers
  uint32_t start_vector = default_start_vector_seed;  // start-vector generator state
};

// Sets the math error flag and writes "Math - " + message.
void math_error(engine& e, const char* message);

// Puts the start-vector generator back to 1618.
void reset_start_generator(engine& e);
// Next start-vector draw in [0, 1): r = r * 134775813 + 1 (mod 2^32), r / 2^32.
real start_vector_draw(engine& e);

}  // namespace kav
