// Dense linear systems for the analyses that need a resolvent or a
// fundamental matrix: LU factors with partial pivoting of an n x n matrix in
// the store's 1-based layout, and solves with them. Working storage is
// allocated per factorisation (these analyses run once per command, never
// inside a time step).
#pragma once

#include <cstdint>
#include <vector>

#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

struct lu_factors {
  int32_t n = 0;
  std::vector<real> lu;       // row-major n x n, 0-based: L below the diagonal (unit), U on and above
  std::vector<int32_t> pivot;  // the row swapped with row k at step k
};

// Factors a (or its transpose when `transposed`). False when a pivot is
// zero or smaller than n * epsilon times the largest entry: the matrix is
// singular for this purpose.
bool lu_factor(int32_t n, const real_matrix& a, bool transposed, lu_factors& f);

// Overwrites b (entries 1..n) with the solution x of M x = b, M the matrix
// factored.
void lu_solve(const lu_factors& f, real_vector& b);

// The vector x with sum 1 that spans the null space of m (or of its
// transpose) when m has rank n - 1 and every row takes part in the one
// dependency among them, as for A - lambda I with A irreducible and lambda
// its dominant eigenvalue: the last equation is replaced by sum x = 1.
// Direct, so accurate to rounding, unlike an iteration with a tolerance.
// False when that system is singular.
bool null_vector(int32_t n, const real_matrix& m, bool transposed, real_vector& x);

}  // namespace kav
