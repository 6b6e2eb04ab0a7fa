// Fast Poisson and binomial variates (transformed rejection after Hormann).
#include "jmath_fast.h"

#include <cmath>
#include <numbers>

namespace kav {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
constexpr real spread_limit = 1e40L;  // as the exact routines: no draw beyond

// A uniform in (0, 1): the generator's [0, 1) without its 0, which the
// logarithms below cannot take.
double open_uniform(generator_state& g) {
  for (;;) {
    const double u = static_cast<double>(uniform(g));
    if (u > 0) return u;
  }
}

double poisson_multiplication(generator_state& g, double mean) {
  const double limit = std::exp(-mean);
  double product = static_cast<double>(uniform(g));
  double k = 0;
  while (product > limit) {
    product *= static_cast<double>(uniform(g));
    ++k;
  }
  return k;
}

// PTRS: Hormann, "The transformed rejection method for generating Poisson
// random variables" (1993), for mean >= 10. Most candidates pass the
// squeeze; the logarithms of the exact test are taken only when one does not.
double poisson_ptrs(generator_state& g, double mean) {
  const double b = 0.931 + 2.53 * std::sqrt(mean);
  const double a = -0.059 + 0.02483 * b;
  const double v_r = 0.9277 - 3.6224 / (b - 2);
  double log_mean = 0, log_inv_alpha = 0;
  bool logs_known = false;
  for (;;) {
    const double u = static_cast<double>(uniform(g)) - 0.5;
    const double v = open_uniform(g);
    const double us = 0.5 - std::fabs(u);
    if (us <= 0) continue;
    const double k = std::floor((2 * a / us + b) * u + mean + 0.43);
    if (us >= 0.07 && v <= v_r) return k;
    if (k < 0 || (us < 0.013 && v > us)) continue;
    if (!logs_known) {
      log_mean = std::log(mean);
      log_inv_alpha = std::log(1.1239 + 1.1328 / (b - 3.4));
      logs_known = true;
    }
    if (std::log(v) + log_inv_alpha - std::log(a / (us * us) + b) <=
        -mean + k * log_mean - fast_ln_factorial(k))
      return k;
  }
}

// q^n by repeated squaring: a few products where the library's pow takes
// a logarithm and an exponential.
double integer_power(double q, int32_t n) {
  double result = 1;
  for (; n > 0; n >>= 1) {
    if (n & 1) result *= q;
    q *= q;
  }
  return result;
}

// Inversion for n p < 10 (p <= 1/2): walks the distribution from 0 with
// the ratio of successive probabilities.
double binomial_inversion(generator_state& g, int32_t n, double p) {
  const double q = 1 - p;
  const double ratio = p / q;
  const double a = (n + 1) * ratio;
  const double none = integer_power(q, n);  // the chance of no success
  for (;;) {
    double probability = none;
    double u = static_cast<double>(uniform(g));
    int32_t k = 0;
    while (u > probability) {
      u -= probability;
      ++k;
      if (k > n) break;  // rounding left u above the whole mass: draw again
      probability *= a / k - ratio;
    }
    if (k <= n) return k;
  }
}

// BTRS: Hormann, "The generation of binomial random variates" (1993), for
// n p >= 10 (p <= 1/2). As above, the logarithms of the exact test wait for
// a candidate that the squeeze does not settle.
double binomial_btrs(generator_state& g, int32_t n, double p) {
  const double q = 1 - p;
  const double spq = std::sqrt(n * p * q);
  const double b = 1.15 + 2.53 * spq;
  const double a = -0.0873 + 0.0248 * b + 0.01 * p;
  const double c = n * p + 0.5;
  const double v_r = 0.92 - 4.2 / b;
  double alpha = 0, log_ratio = 0, mode = 0, h = 0;
  bool logs_known = false;
  for (;;) {
    const double u = static_cast<double>(uniform(g)) - 0.5;
    double v = open_uniform(g);
    const double us = 0.5 - std::fabs(u);
    if (us <= 0) continue;
    const double k = std::floor((2 * a / us + b) * u + c);
    if (k < 0 || k > n) continue;
    if (us >= 0.07 && v <= v_r) return k;
    if (!logs_known) {
      alpha = (2.83 + 5.1 / b) * spq;
      log_ratio = std::log(p / q);
      mode = std::floor((n + 1) * p);
      h = fast_ln_factorial(mode) + fast_ln_factorial(n - mode);
      logs_known = true;
    }
    v = std::log(v * alpha / (a / (us * us) + b));
    if (v <= h - fast_ln_factorial(k) - fast_ln_factorial(n - k) + (k - mode) * log_ratio) return k;
  }
}

}  // namespace

double fast_ln_factorial(double x) {
  // ln Gamma(z) for z = x + 1, z moved up to at least 7 for the series.
  double z = x + 1;
  double shift = 0;
  while (z < 7) {
    shift += std::log(z);
    z += 1;
  }
  const double z2 = 1 / (z * z);
  const double series =
      (1.0 / 12 + z2 * (-1.0 / 360 + z2 * (1.0 / 1260 + z2 * (-1.0 / 1680 + z2 * (1.0 / 1188))))) / z;
  return (z - 0.5) * std::log(z) - z + 0.5 * std::log(two_pi) + series - shift;
}

real fast_poisson_draw(generator_state& g, real f) {
  if (!(f <= spread_limit)) return f;
  const double mean = static_cast<double>(f);
  if (mean <= 0) return 0;
  return mean < 10 ? poisson_multiplication(g, mean) : poisson_ptrs(g, mean);
}

real fast_binomial_draw(generator_state& g, int32_t n, real p) {
  if (n <= 0 || p <= 0) return 0;
  if (p >= 1) return n;
  const double low = p <= 0.5L ? static_cast<double>(p) : static_cast<double>(1 - p);
  const double count = n * low < 10 ? binomial_inversion(g, n, low) : binomial_btrs(g, n, low);
  return p <= 0.5L ? count : n - count;
}

}  // namespace kav
