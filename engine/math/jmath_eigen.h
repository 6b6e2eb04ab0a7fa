// Eigen-analysis of real matrices of order 1..100 in extended precision:
// all eigenvalues (balancing, reduction to Hessenberg form, double-shift QR)
// sorted with the dominant one first, and right and left eigenvectors of a
// given eigenvalue by inverse iteration with a moving shift.
//
// Failures set the math error flag and write one "Math - " message; every
// caller tests the flag and clears it. The eigenvector routines draw their
// start vectors from a generator of their own, so an analysis never disturbs
// a model's random sequence. The routines copy the caller's matrix into
// working arrays held by the engine and allocate nothing.
#pragma once

#include <array>
#include <cstdint>

#include "jmath_matrix.h"
#include "jpaged_array.h"
#include "jtypes.h"

namespace kav {

struct engine;

inline constexpr uint32_t default_start_vector_seed = 1618;
inline constexpr int32_t max_system_order = 2 * maxmat;  // complex eigenvectors

struct complex_real {
  real re = 0;
  real im = 0;
};

// Eigenvalues 1..n of a matrix of order n, in the sorted order: larger keys
// first, the key of a real eigenvalue its signed value and of a complex one
// its modulus; a real eigenvalue goes before a complex one whose key is less
// than 0.0001 above its own; a complex pair has its negative imaginary part
// first.
struct eigen_list {
  int32_t n = 0;
  std::array<complex_real, maxmat + 1> values{};  // 1-based, index 0 unused
};

// Components 1..n of an eigenvector (im = 0 for a real eigenvalue).
using complex_vector = std::array<complex_real, maxmat + 1>;

// Working arrays of the eigen routines; their contents live for one call.
struct eigen_workspace {
  real_matrix hessenberg;  // eigenvalues: the balanced, reduced copy
  real_matrix scaled;      // inverse iteration: a matrix brought into range (see scale_exponent)
  // Inverse iteration: the shifted system of order n (real eigenvalue) or 2n
  // (complex eigenvalue, real and imaginary parts stacked), then its LU
  // factors; 1-based.
  std::array<std::array<real, max_system_order + 1>, max_system_order + 1> system;
  std::array<int32_t, max_system_order + 1> pivots;  // row swapped into place at each step
  std::array<real, max_system_order + 1> row_scale;  // 1 / largest entry of each row
};

// The numerical library's process-long state, held by the engine.
struct math_state {
  bool error = false;  // set by math_error; tested and cleared by callers
  uint32_t start_vector = default_start_vector_seed;  // start-vector generator state
  work_space<eigen_workspace> work;
};

// Sets the math error flag and writes "Math - " + message.
void math_error(engine& e, const char* message);

// Puts the start-vector generator back to 1618.
void reset_start_generator(engine& e);
// Next start-vector draw in [0, 1): r = r * 134775813 + 1 (mod 2^32), r / 2^32.
real start_vector_draw(engine& e);

// All eigenvalues of the n x n matrix a (1 <= n <= maxmat; a is not
// changed). False, with the flag set and "mathqr: too many iterations"
// written, when the QR iteration needs more than 30 iterations for one
// eigenvalue; the list is then not usable. (n > maxmat sets the flag
// without a message; n < 1 gives an empty list.)
bool eigenvalues(engine& e, int32_t n, const real_matrix& a, eigen_list& result);

// x with a x = lambda x, Euclidean norm 1; for a scalar matrix a = lambda I
// the vector of ones. lambda is an eigenvalue as eigenvalues gives it.
// False, with the flag set and the message written, when a shifted matrix
// has a zero row, when inverse iteration does not converge (6 random starts
// of at most 10 solves; a start whose shift moved off to another
// eigenvalue does not count as converged), or when the system would exceed
// 200 unknowns.
bool right_eigenvector(engine& e, int32_t n, const real_matrix& a, complex_real lambda,
                       complex_vector& x);
// y with y^H a = lambda y^H (y^H the conjugate transpose), as above.
bool left_eigenvector(engine& e, int32_t n, const real_matrix& a, complex_real lambda,
                      complex_vector& y);

// sqrt(re^2 + im^2).
real modulus(complex_real z);
// The polar angle in [0, 2 pi): 0 for 0 and positive reals, pi for negative
// reals, pi/2 and 3 pi/2 on the imaginary axis.
real argument(complex_real z);

}  // namespace kav
