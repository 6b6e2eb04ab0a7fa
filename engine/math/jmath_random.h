// The model random generator (a subtractive generator with a table of 55
// integers), the random variates built on it and the special functions they
// use. All randomness of a model flows from one generator_state, which
// initialisation reseeds, so a run repeated after init repeats draw for draw.
// The routines do not check their parameters: the evaluator does. One
// guard stays here: gamma_draw and poisson_draw return a shape or mean above
// 1e40 (infinity and NaN included) as it is, without a draw; their spread is
// below the spacing of reals there and their rejection loops would not end.
#pragma once

#include <array>
#include <cstdint>

#include "jpaged_array.h"
#include "jtypes.h"

namespace kav {

inline constexpr int32_t default_seed = 1618;
inline constexpr int32_t max_table_draw = 30;  // probabilities a table draw accepts

struct generator_state {
  // Fast variates: the same laws drawn with fewer draws (poissonf as one
  // Poisson draw, binomials in constant time), so other numbers than the
  // exact mode's. A setting of the program: no reset or reseed changes it.
  bool fast = false;
  int32_t base_seed = default_seed;     // set by init n
  int32_t current_seed = default_seed;  // changed per Monte Carlo trajectory

  std::array<int32_t, 56> ma{};  // subtractive table, entries 1..55
  int32_t inext = 0;
  int32_t inextp = 0;

  bool gauss_cached = false;  // a second normal value is available
  real gauss_value = 0;

  real poisson_m_old = -1;  // Poisson cache: last mean and derived values
  real poisson_g = 0, poisson_sq = 0, poisson_alxm = 0;

  int32_t binom_n_old = -1;  // binomial cache: last trial count ...
  real binom_en = 0, binom_oldg = 0;
  real binom_p_old = -1;  // ... and last probability
  real binom_pc = 0, binom_plog = 0, binom_pclog = 0;

  std::array<real, 100> ln_factorial_cache{};  // -1 until computed
  // Binomial coefficients of n < 51, 0 until computed (one of k <= n is at
  // least 1). Its own zeroed pages: a copy of the generator (a Monte Carlo
  // worker's) starts it empty and computes again what it needs.
  work_space<std::array<std::array<real, 51>, 51>> bico_cache;
};

struct engine;

// Seeds back to 1618, empties the special-function caches and seeds the
// table from 1618 (so that a draw before the first initialisation is
// well defined).
void reset_generator(generator_state& g);
// All the numerical library's generators back to their start: the model
// generator as above, the eigenvector start-vector generator to 1618, and
// the math error flag cleared. Called at program start (make_engine does
// it) and when the windowed program starts afresh with a new model.
void reset_generator(engine& e);
// Restarts the table from the seed and clears the variate caches.
void reseed(generator_state& g, int32_t seed);
real uniform(generator_state& g);

real bernoulli_draw(generator_state& g, real p);
real gauss_draw(generator_state& g);
real lognormal_draw(generator_state& g, real m, real s);
real exponential_draw(generator_state& g, real a);
real geometric_draw(generator_state& g, real p);
real gamma_draw(generator_state& g, real a);
real beta_draw(generator_state& g, real a, real b);
real beta_mean_sd_draw(generator_state& g, real m, real s);
// In fast mode these two draw by the routines of jmath_fast.
real poisson_draw(generator_state& g, real f);
real binomial_draw(generator_state& g, int32_t n, real p);
real negbin_draw(generator_state& g, real r, real p);
real negbin_mean_sd_draw(generator_state& g, real m, real s);
// p[0..count-1]; result 0..count. The evaluator refuses more than
// max_table_draw probabilities; the routine itself reads the caller's array
// in place, so any count is safe.
real table_draw(generator_state& g, const real* p, int32_t count);
real birth_death_draw(generator_state& g, int32_t n, real b, real d, real delta);

real ln_gamma(real x);
real ln_factorial(generator_state& g, int32_t n);
real factorial(generator_state& g, int32_t n);
real binomial_coefficient(generator_state& g, int32_t n, int32_t k);

}  // namespace kav
