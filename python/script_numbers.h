// Numbers between the engine and Python: reals as numpy arrays of the
// engine's own 80-bit type (Python chooses the dtype it hands on), and reals
// as model text that the model reader reads back to the same value.
#pragma once

#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

using real_array = pybind11::array_t<real>;

// A 0-dimensional array: a scalar that keeps all its bits.
real_array real_scalar(real x);
real_array real_array_of(const std::vector<real>& values);
// Components 1..n of a 1-based vector.
real_array real_array_of(const real_vector& v, int32_t n);
// Rows and columns 1..n of a 1-based matrix (result_matrix or real_matrix).
template <class Matrix>
real_array real_square_of(const Matrix& a, int32_t n) {
  real_array out({n, n});
  auto view = out.mutable_unchecked<2>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) view(i - 1, j - 1) = a[i][j];
  return out;
}

// The shortest plain decimal ("-0.35", "12", no exponent) that the model
// reader reads back to exactly x; the closest one found when none does
// (the reader's rounding skips some values). x must be finite.
std::string nearest_decimal(real x);
// Model text whose value is exactly x: that decimal, or when it is not
// exact, the decimal plus or minus its remainder ("(0.3333+0.00...)").
std::string exact_text(real x);

}  // namespace kav
