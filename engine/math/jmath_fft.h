// Fast Fourier transforms in extended precision: the complex transform of a
// power-of-2 number of points, and the transform of a real series, which
// costs about half as much by packing pairs of reals into one complex
// transform of half the length. Both use one table of roots of unity per
// call, built by products of exactly computed powers so that its error stays
// a few units in the last place whatever the length.
#pragma once

#include <span>
#include <vector>

#include "jtypes.h"

namespace kav {

// In-place discrete Fourier transform of m complex numbers held as (re, im)
// pairs in data (2m reals, m a power of 2; any other length is left as it
// is): X[k] = sum over j of x[j] exp(2 pi i sign j k / m), unnormalised.
void fft(std::span<real> data, int sign);

// The transform of n real values (n a power of 2, at least 2), the series x
// padded with zeros up to n (x.size() <= n): the coefficients X[0..n/2] of
// X[k] = sum over j of x[j] exp(2 pi i sign j k / n), as n/2 + 1 (re, im)
// pairs. The others follow from X[n - k] = conj X[k].
std::vector<real> real_fft(std::span<const real> x, size_t n, int sign);

}  // namespace kav
