// The model generator, its variates and the special functions they use.
#include "jmath_random.h"

#include <cmath>
#include <numbers>

#include "jengine.h"
#include "jmath_fast.h"

namespace kav {

namespace {

constexpr int32_t table_modulus = 1000000000;
constexpr int32_t seed_offset = 161803398;
constexpr real pi = std::numbers::pi_v<real>;

// Below this exponent a rejection test's exponential counts as 0, so that an
// unlikely candidate is rejected instead of underflowing.
constexpr real exponent_floor = -500;

// A candidate of a rejection method is accepted with probability
// weight * exp(z), read as 0 when z is at or below the floor.
real acceptance(real weight, real z) { return z > exponent_floor ? weight * std::exp(z) : 0; }

// Gamma and Poisson variates of a shape or mean this large have a standard
// deviation (its square root) below the spacing of reals near it: they are
// the shape or mean itself. Their rejection loops lose all accuracy there
// and, near the top of the range or for infinity and NaN, never accept a
// candidate, so such a parameter is returned as it is, without a draw.
constexpr real spread_limit = 1e40L;
bool beyond_spread(real x) { return !(x <= spread_limit); }

// A pair of coordinates drawn uniformly in [-1, 1) x [-1, 1).
struct point {
  real x1, x2;
};

point square_point(generator_state& g) {
  const real x1 = 2 * uniform(g) - 1;
  const real x2 = 2 * uniform(g) - 1;
  return {x1, x2};
}

// gamma_draw for a > 1: rejection from a Cauchy-like envelope around a - 1.
real gamma_large_shape(generator_state& g, real a) {
  const real am = a - 1;
  const real s = std::sqrt(2 * am + 1);
  for (;;) {
    point p;
    do p = square_point(g);
    while (p.x1 * p.x1 + p.x2 * p.x2 > 1);
    const real y = p.x2 / p.x1;
    const real x = s * y + am;
    if (x <= 0) continue;
    const real w = am * std::log(x / am) - s * y;
    if (uniform(g) <= acceptance(1 + y * y, w)) return x;
  }
}

// gamma_draw for a <= 1: a mixture of a power law on (0, 1) and a shifted
// exponential on (1, infinity), each accepted by its own test.
real gamma_small_shape(generator_state& g, real a) {
  const real e = std::exp(real{1});
  const real q = e / (a + e);
  for (;;) {
    const real u1 = uniform(g);
    const real u2 = uniform(g);
    real x, c;
    if (q > u1) {
      x = std::exp(std::log(u2) / a);
      c = std::exp(-x);
    } else {
      x = 1 - std::log(u2);
      c = std::exp((a - 1) * std::log(x));
    }
    if (c > uniform(g)) return x;
  }
}

// poisson_draw for f < 12: counts uniforms until their product falls to
// exp(-f).
real poisson_small_mean(generator_state& g, real f) {
  if (f != g.poisson_m_old) {
    g.poisson_m_old = f;
    g.poisson_g = std::exp(-f);
  }
  real t = 1;
  int32_t k = -1;
  do {
    t *= uniform(g);
    ++k;
  } while (t > g.poisson_g);
  return k;
}

// poisson_draw for f >= 12: rejection from a Lorentzian centred on f.
real poisson_large_mean(generator_state& g, real f) {
  if (f != g.poisson_m_old) {
    g.poisson_m_old = f;
    g.poisson_sq = std::sqrt(2 * f);
    g.poisson_alxm = std::log(f);
    g.poisson_g = f * g.poisson_alxm - ln_gamma(f + 1);
  }
  for (;;) {
    real y, em;
    do {
      const real angle = pi * uniform(g);
      y = std::sin(angle) / std::cos(angle);
      em = g.poisson_sq * y + f;
    } while (em < 0);
    em = std::trunc(em);
    const real z = em * g.poisson_alxm - ln_gamma(em + 1) - g.poisson_g;
    if (uniform(g) <= acceptance(0.9L * (1 + y * y), z)) return em;
  }
}

// binomial_draw for n >= 25 and n p >= 1 (p <= 0.5): rejection from a
// Lorentzian centred on n p.
real binomial_rejection(generator_state& g, int32_t n, real p) {
  if (n != g.binom_n_old) {
    g.binom_n_old = n;
    g.binom_en = n;
    g.binom_oldg = ln_gamma(g.binom_en + 1);
  }
  if (p != g.binom_p_old) {
    g.binom_p_old = p;
    g.binom_pc = 1 - p;
    g.binom_plog = std::log(p);
    g.binom_pclog = std::log(g.binom_pc);
  }
  const real en = g.binom_en;
  const real am = n * p;
  const real sq = std::sqrt(2 * am * g.binom_pc);
  for (;;) {
    const real angle = pi * uniform(g);
    const real y = angle == pi / 2 ? 1 : std::sin(angle) / std::cos(angle);
    real em = sq * y + am;
    if (em < 0 || em >= en + 1) continue;
    em = std::trunc(em);
    const real z = g.binom_oldg - ln_gamma(em + 1) - ln_gamma(en - em + 1) + em * g.binom_plog +
                   (en - em) * g.binom_pclog;
    if (uniform(g) <= acceptance(1.2L * sq * (1 + y * y), z)) return em;
  }
}

// binomial_draw with p <= 0.5.
real binomial_low_probability(generator_state& g, int32_t n, real p) {
  if (n < 25) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
      if (uniform(g) < p) ++count;
    return count;
  }
  const real am = n * p;
  if (am >= 1) return binomial_rejection(g, n, p);
  const real limit = std::exp(-am);
  real t = 1;
  int32_t j = -1;
  do {
    t *= uniform(g);
    ++j;
  } while (!(t < limit || j == n));
  return j;
}

}  // namespace

// ---- generator ---------------------------------------------------------------

void reset_generator(generator_state& g) {
  g.base_seed = default_seed;
  g.current_seed = default_seed;
  g.ln_factorial_cache.fill(-1);
  g.bico_cache.clear();
  // Seeding at once means a draw made before the first initialisation comes
  // from the default sequence; an unseeded (all-zero) table would return 0
  // for ever, and the loops of gauss_draw and exponential_draw never end.
  reseed(g, default_seed);
}

void reset_generator(engine& e) {
  reset_generator(e.rng);
  reset_start_generator(e);
  e.math.error = false;
}

void reseed(generator_state& g, int32_t seed) {
  g.gauss_cached = false;
  g.poisson_m_old = -1;
  g.binom_n_old = -1;
  g.binom_p_old = -1;

  // idum = -seed. Worked in 64 bits, and the first remainder is taken into
  // [0, 10^9): for seeds above 161803398 a negative start would leave
  // negative entries in the table, which then give uniforms outside [0, 1)
  // and finally overflow. Seeds below that give the classic table exactly.
  const int64_t idum = -static_cast<int64_t>(seed);
  int32_t mj = static_cast<int32_t>((idum + seed_offset) % table_modulus);
  if (mj < 0) mj += table_modulus;
  g.ma[55] = mj;
  int32_t mk = 1;
  for (int32_t i = 1; i <= 54; ++i) {
    const int32_t ii = (21 * i) % 55;
    g.ma[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += table_modulus;
    mj = g.ma[ii];
  }
  for (int32_t round = 0; round < 4; ++round) {
    for (int32_t i = 1; i <= 55; ++i) {
      g.ma[i] -= g.ma[1 + (i + 30) % 55];
      if (g.ma[i] < 0) g.ma[i] += table_modulus;
    }
  }
  g.inext = 0;
  g.inextp = 31;
  uniform(g);  // the first draw after seeding is thrown away
}

real uniform(generator_state& g) {
  g.inext = g.inext == 55 ? 1 : g.inext + 1;
  g.inextp = g.inextp == 55 ? 1 : g.inextp + 1;
  int32_t mj = g.ma[g.inext] - g.ma[g.inextp];
  if (mj < 0) mj += table_modulus;
  g.ma[g.inext] = mj;
  return mj * 1e-9L;
}

// ---- variates ----------------------------------------------------------------

real bernoulli_draw(generator_state& g, real p) { return p > uniform(g) ? 1 : 0; }

real gauss_draw(generator_state& g) {
  if (g.gauss_cached) {
    g.gauss_cached = false;
    return g.gauss_value;
  }
  point p;
  real r;
  // A pair at the exact centre (two uniforms of exactly 0.5) has no
  // direction and would give 0 * infinity: it is drawn again like a pair
  // outside the unit disc.
  do {
    p = square_point(g);
    r = p.x1 * p.x1 + p.x2 * p.x2;
  } while (r >= 1 || r == 0);
  const real fac = std::sqrt(-2 * std::log(r) / r);
  g.gauss_value = p.x1 * fac;
  g.gauss_cached = true;
  return p.x2 * fac;
}

real lognormal_draw(generator_state& g, real m, real s) {
  const real ratio = s / m;
  const real c = std::log(ratio * ratio + 1);
  return std::exp(std::log(m) - c / 2 + std::sqrt(c) * gauss_draw(g));
}

real exponential_draw(generator_state& g, real a) {
  real u;
  do u = uniform(g);
  while (u == 0);
  return -std::log(u) / a;
}

real geometric_draw(generator_state& g, real p) {
  if (p == 0 || p == 1) return 0;
  real u;
  do u = uniform(g);
  while (u == 0);
  return std::trunc(std::log(u) / std::log(1 - p));
}

real gamma_draw(generator_state& g, real a) {
  if (beyond_spread(a)) return a;
  return a > 1 ? gamma_large_shape(g, a) : gamma_small_shape(g, a);
}

real beta_draw(generator_state& g, real a, real b) {
  const real x = gamma_draw(g, a);
  const real y = gamma_draw(g, b);
  return x / (x + y);
}

real beta_mean_sd_draw(generator_state& g, real m, real s) {
  const real c = m * m * (1 - m) / (s * s) - m;
  return beta_draw(g, c, c / m - c);
}

real poisson_draw(generator_state& g, real f) {
  if (g.fast) return fast_poisson_draw(g, f);
  if (beyond_spread(f)) return f;
  return f < 12 ? poisson_small_mean(g, f) : poisson_large_mean(g, f);
}

real binomial_draw(generator_state& g, int32_t n, real p) {
  if (g.fast) return fast_binomial_draw(g, n, p);
  const real low = p <= 0.5L ? p : 1 - p;
  const real count = binomial_low_probability(g, n, low);
  return low == p ? count : n - count;
}

real negbin_draw(generator_state& g, real r, real p) {
  return poisson_draw(g, gamma_draw(g, r) * (1 - p) / p);
}

real negbin_mean_sd_draw(generator_state& g, real m, real s) {
  const real p = m / (s * s);
  const real r = m * p / (1 - p);
  return negbin_draw(g, r, p);
}

// Walks the table's own array; nothing is copied, so any count is safe.
real table_draw(generator_state& g, const real* p, int32_t count) {
  const real u = uniform(g);
  real cum = 0;
  for (int32_t i = 0; i < count; ++i) {
    cum += p[i];
    if ((p[i] != 0 && u <= cum) || cum > 1) return i;
  }
  return count < 0 ? 0 : count;
}

real birth_death_draw(generator_state& g, int32_t n, real b, real d, real delta) {
  // Per line of descent: P0 the probability of extinction by time delta, q
  // the parameter of the geometric size (1, 2, ...) of a surviving line.
  const real r = b - d;
  real p0, q;
  if (r < 0) {
    const real f = std::exp(r * delta);
    const real den = d - b * f;
    p0 = d * (1 - f) / den;
    q = -r / den;
  } else if (r == 0) {
    const real den = b * delta + 1;
    p0 = b * delta / den;
    q = 1 / den;
  } else {
    const real f = std::exp(-r * delta);
    const real den = b - d * f;
    p0 = d * (1 - f) / den;
    q = r * f / den;
  }
  real sum = 0;
  for (int32_t i = 0; i < n; ++i)
    if (bernoulli_draw(g, p0) == 0) sum += geometric_draw(g, q) + 1;
  return sum;
}

// ---- special functions -------------------------------------------------------

real ln_gamma(real x) {
  const real y = x - 1;
  const real tmp = y + 5.5L;
  const real ser = 1 + 76.18009173L / (y + 1) - 86.50532033L / (y + 2) + 24.01409822L / (y + 3) -
                   1.231739516L / (y + 4) + 0.00120858003L / (y + 5) - 0.00000536382L / (y + 6);
  return (y + 0.5L) * std::log(tmp) - tmp + std::log(2.50662827465L * ser);
}

real ln_factorial(generator_state& g, int32_t n) {
  const bool cacheable = n >= 0 && n < static_cast<int32_t>(g.ln_factorial_cache.size());
  if (cacheable && g.ln_factorial_cache[n] >= 0) return g.ln_factorial_cache[n];
  const real v = ln_gamma(static_cast<real>(n) + 1);
  if (cacheable) g.ln_factorial_cache[n] = v;
  return v;
}

real factorial(generator_state& g, int32_t n) { return n <= 0 ? 1 : std::exp(ln_factorial(g, n)); }

real binomial_coefficient(generator_state& g, int32_t n, int32_t k) {
  if (n < k) return 0;
  auto& cache = *g.bico_cache;
  const bool cacheable = k >= 0 && n < static_cast<int32_t>(cache.size());  // k <= n here
  if (cacheable && cache[n][k] != 0) return cache[n][k];
  // n - k is computed in 64 bits: n near the top of the range and k very
  // negative must not overflow (such a call is refused by the callers).
  const int64_t rest = static_cast<int64_t>(n) - k;
  const real ln_rest = rest <= INT32_MAX ? ln_factorial(g, static_cast<int32_t>(rest))
                                         : ln_gamma(static_cast<real>(rest) + 1);
  real v = std::exp(ln_factorial(g, n) - ln_factorial(g, k) - ln_rest);
  if (v < 2147483647) v = std::nearbyint(v);
  if (cacheable) cache[n][k] = v;
  return v;
}

}  // namespace kav
