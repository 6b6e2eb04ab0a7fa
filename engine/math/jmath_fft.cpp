#include "jmath_fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace kav {

namespace {

bool power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// w[k] = exp(2 pi i sign k / n) for k = 0..n/2-1, as (re, im) pairs. The
// powers of 2 are computed directly and every other root as the product of
// the largest power of 2 below k and an earlier root, so each entry is at
// most log2(n) products away from an exact value.
std::vector<real> roots_of_unity(size_t n, int sign) {
  const size_t half = n / 2;
  std::vector<real> w(2 * std::max<size_t>(half, 1), 0);
  w[0] = 1;
  for (size_t p = 1; p < half; p *= 2) {
    const real angle = 2 * std::numbers::pi_v<real> * sign * static_cast<real>(p) / static_cast<real>(n);
    const real pr = std::cos(angle), pi = std::sin(angle);
    w[2 * p] = pr;
    w[2 * p + 1] = pi;
    for (size_t k = p + 1; k < 2 * p && k < half; ++k) {
      const real qr = w[2 * (k - p)], qi = w[2 * (k - p) + 1];
      w[2 * k] = pr * qr - pi * qi;
      w[2 * k + 1] = pr * qi + pi * qr;
    }
  }
  return w;
}

void bit_reverse(std::span<real> data, size_t m) {
  for (size_t i = 0, j = 0; i < m; ++i) {
    if (j > i) {
      std::swap(data[2 * j], data[2 * i]);
      std::swap(data[2 * j + 1], data[2 * i + 1]);
    }
    size_t bit = m >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

// Combines pairs of one-point transforms, where every root is 1.
void radix2_first_stage(real* data, size_t m) {
  for (size_t i = 0; i < m; i += 2) {
    real* a = data + 2 * i;
    const real br = a[2], bi = a[3];
    a[2] = a[0] - br;
    a[3] = a[1] - bi;
    a[0] += br;
    a[1] += bi;
  }
}

// Combines four transforms of q points into one of 4q points. In
// bit-reversed order the four blocks hold the values whose indices are 0, 2,
// 1 and 3 modulo 4; with t_p = w^(p k) y_p[k] (w the root of order 4q),
// X[k + l q] = sum over p of (sign i)^(l p) t_p. Two stages at once halve
// the loads and stores, which dominate in extended precision.
void radix4_stage(real* data, size_t m, size_t q, const real* w, size_t step, int sign) {
  for (size_t start = 0; start < m; start += 4 * q) {
    real* y0 = data + 2 * start;
    real* y2 = y0 + 2 * q;
    real* y1 = y2 + 2 * q;
    real* y3 = y1 + 2 * q;
    for (size_t k = 0; k < q; ++k) {
      const real w1r = w[2 * k * step], w1i = w[2 * k * step + 1];
      const real w2r = w[4 * k * step], w2i = w[4 * k * step + 1];
      const real w3r = w1r * w2r - w1i * w2i, w3i = w1r * w2i + w1i * w2r;
      const real t1r = w1r * y1[2 * k] - w1i * y1[2 * k + 1], t1i = w1r * y1[2 * k + 1] + w1i * y1[2 * k];
      const real t2r = w2r * y2[2 * k] - w2i * y2[2 * k + 1], t2i = w2r * y2[2 * k + 1] + w2i * y2[2 * k];
      const real t3r = w3r * y3[2 * k] - w3i * y3[2 * k + 1], t3i = w3r * y3[2 * k + 1] + w3i * y3[2 * k];
      const real t0r = y0[2 * k], t0i = y0[2 * k + 1];
      const real ar = t0r + t2r, ai = t0i + t2i;  // t0 + t2
      const real br = t0r - t2r, bi = t0i - t2i;  // t0 - t2
      const real cr = t1r + t3r, ci = t1i + t3i;  // t1 + t3
      // sign i (t1 - t3)
      const real dr = -sign * (t1i - t3i), di = sign * (t1r - t3r);
      y0[2 * k] = ar + cr;
      y0[2 * k + 1] = ai + ci;
      y2[2 * k] = br + dr;
      y2[2 * k + 1] = bi + di;
      y1[2 * k] = ar - cr;
      y1[2 * k + 1] = ai - ci;
      y3[2 * k] = br - dr;
      y3[2 * k + 1] = bi - di;
    }
  }
}

// The butterflies over m pairs already in bit-reversed order; w holds the
// roots of unity of order m * stride, so the roots of order m are every
// stride-th entry. Blocks are walked in memory order, which keeps a large
// transform within the caches.
void butterflies(real* data, size_t m, const real* w, size_t stride, int sign) {
  size_t q = 1;
  if (std::countr_zero(m) % 2 != 0) {
    radix2_first_stage(data, m);
    q = 2;
  }
  for (; 4 * q <= m; q *= 4) radix4_stage(data, m, q, w, stride * (m / (4 * q)), sign);
}

}  // namespace

void fft(std::span<real> data, int sign) {
  const size_t m = data.size() / 2;
  if (data.size() % 2 != 0 || !power_of_two(m)) return;
  const std::vector<real> w = roots_of_unity(m, sign);
  bit_reverse(data, m);
  butterflies(data.data(), m, w.data(), 1, sign);
}

std::vector<real> real_fft(std::span<const real> x, size_t n, int sign) {
  std::vector<real> out(n + 2, 0);
  if (n < 2 || !power_of_two(n) || x.size() > n) return out;
  // z[j] = x[2j] + i x[2j + 1], transformed with n/2 points: Z = E + i O,
  // E and O the transforms of the even and the odd values.
  const size_t m = n / 2;
  std::vector<real> z(n, 0);
  std::copy(x.begin(), x.end(), z.begin());
  const std::vector<real> w = roots_of_unity(n, sign);
  bit_reverse(z, m);
  butterflies(z.data(), m, w.data(), 2, sign);
  // E[k] = (Z[k] + conj Z[m - k]) / 2, O[k] = (Z[k] - conj Z[m - k]) / 2i
  // and X[k] = E[k] + w^k O[k].
  out[0] = z[0] + z[1];
  out[2 * m] = z[0] - z[1];
  for (size_t k = 1; k < m; ++k) {
    const real zr = z[2 * k], zi = z[2 * k + 1];
    const real cr = z[2 * (m - k)], ci = -z[2 * (m - k) + 1];
    const real er = (zr + cr) / 2, ei = (zi + ci) / 2;
    const real or_ = (zi - ci) / 2, oi = -(zr - cr) / 2;
    const real wr = w[2 * k], wi = w[2 * k + 1];
    out[2 * k] = er + wr * or_ - wi * oi;
    out[2 * k + 1] = ei + wr * oi + wi * or_;
  }
  return out;
}

}  // namespace kav
