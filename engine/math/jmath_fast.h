// The fast variates: Poisson and binomial draws of the same laws as the
// exact routines of jmath_random, with far fewer uniforms and in double
// precision. Poisson: multiplication of uniforms below mean 10, else
// transformed rejection with squeeze (PTRS); binomial: inversion while
// n min(p, 1 - p) < 10, else transformed rejection (BTRS). Both take
// expected constant time in the parameters. They draw other numbers than the
// exact routines, so they serve only the opt-in fast mode.
#pragma once

#include <cstdint>

#include "jmath_random.h"
#include "jtypes.h"

namespace kav {

// Poisson of mean f >= 0; as poisson_draw, a mean above 1e40 (or not a
// number) is returned as it is.
real fast_poisson_draw(generator_state& g, real f);

// Binomial of n >= 0 trials of probability p in [0, 1].
real fast_binomial_draw(generator_state& g, int32_t n, real p);

// ln(x!) for x >= 0 in double precision (Stirling's series, shifted up
// for small x); exposed for its tests.
double fast_ln_factorial(double x);

}  // namespace kav
