// Both transforms against the defining sum, evaluated term by term in
// extended precision, on series of several lengths and both signs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "jmath_fft.h"

namespace kav {
namespace {

using cplx = std::complex<long double>;

// X[k] = sum over j of x[j] exp(2 pi i sign j k / n), x padded with zeros.
std::vector<cplx> naive_dft(const std::vector<cplx>& x, size_t n, int sign) {
  std::vector<cplx> out(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < x.size(); ++j)
      out[k] += x[j] * std::polar(1.0L, 2 * std::numbers::pi_v<long double> * sign * ((j * k) % n) / n);
  return out;
}

real test_value(size_t i) { return std::sin(0.7L * static_cast<real>(i * i) + 1) + 0.1L * static_cast<real>(i); }

// Both sums carry rounding errors of a few units in the last place of the
// sum of the magnitudes; a wrong root or index gives errors of order one.
real tolerance_for(const std::vector<cplx>& x) {
  real sum = 0;
  for (const cplx& v : x) sum += std::abs(v);
  return 1e-17L * (sum + 1);
}

// Compares in extended precision (EXPECT_NEAR would round to double).
#define EXPECT_CLOSE(got, expected, tolerance) EXPECT_LE(std::fabs((got) - (expected)), (tolerance))

TEST(fourier_transform, ComplexTransformMatchesTheDefiningSum) {
  for (int sign : {1, -1}) {
    for (size_t m : {1u, 2u, 8u, 64u, 1024u}) {
      std::vector<real> data(2 * m);
      std::vector<cplx> x(m);
      for (size_t j = 0; j < m; ++j) {
        data[2 * j] = test_value(2 * j);
        data[2 * j + 1] = test_value(2 * j + 1);
        x[j] = {data[2 * j], data[2 * j + 1]};
      }
      const auto expected = naive_dft(x, m, sign);
      fft(data, sign);
      const real tolerance = tolerance_for(x);
      for (size_t k = 0; k < m; ++k) {
        EXPECT_CLOSE(data[2 * k], expected[k].real(), tolerance) << "m " << m << " k " << k;
        EXPECT_CLOSE(data[2 * k + 1], expected[k].imag(), tolerance) << "m " << m << " k " << k;
      }
    }
  }
}

TEST(fourier_transform, ComplexTransformLeavesOtherLengthsAsTheyAre) {
  std::vector<real> odd = {1, 2, 3, 4, 5, 6};  // 3 pairs: not a power of 2
  fft(odd, 1);
  EXPECT_EQ(odd, (std::vector<real>{1, 2, 3, 4, 5, 6}));
}

// Series shorter than the transform are padded with zeros, as the power
// spectrum pads its series to twice its length.
TEST(fourier_transform, RealTransformMatchesTheDefiningSum) {
  struct series_case {
    size_t values, n;
  };
  for (int sign : {1, -1}) {
    for (series_case c : {series_case{2, 2}, {1, 2}, {3, 4}, {4, 4}, {8, 16}, {37, 64}, {512, 1024}, {1024, 1024}}) {
      std::vector<real> x(c.values);
      std::vector<cplx> xc(c.values);
      for (size_t j = 0; j < c.values; ++j) xc[j] = x[j] = test_value(j);
      const auto expected = naive_dft(xc, c.n, sign);
      const std::vector<real> got = real_fft(x, c.n, sign);
      ASSERT_EQ(got.size(), c.n + 2);
      const real tolerance = tolerance_for(xc);
      for (size_t k = 0; k <= c.n / 2; ++k) {
        EXPECT_CLOSE(got[2 * k], expected[k].real(), tolerance) << c.values << " in " << c.n << ", k " << k;
        EXPECT_CLOSE(got[2 * k + 1], expected[k].imag(), tolerance) << c.values << " in " << c.n << ", k " << k;
      }
    }
  }
}

TEST(fourier_transform, RealTransformOfAnUnsuitableLengthIsZero) {
  const std::vector<real> x = {1, 2, 3};
  for (size_t n : {0u, 1u, 2u, 6u}) EXPECT_EQ(real_fft(x, n, 1), std::vector<real>(n + 2, 0)) << "n " << n;
}

}  // namespace
}  // namespace kav
