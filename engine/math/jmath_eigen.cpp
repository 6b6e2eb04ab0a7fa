// Eigenvalues and eigenvectors of real matrices.
//
// Eigenvalues: the matrix is balanced (rows and columns scaled by powers of
// 2 so that their norms are alike), reduced to upper Hessenberg form by
// stabilised elementary similarity transformations, and the Hessenberg
// matrix is deflated by the Francis double-shift QR iteration, one real
// eigenvalue or one 2 x 2 block at a time.
//
// Eigenvectors: inverse iteration with a shift that moves towards the
// eigenvalue by a Rayleigh-quotient correction at every solve. A complex
// eigenvalue mu + i nu is handled as the real system of order 2n
//   [A - mu I    nu I ] [u]   [xr]
//   [ -nu I   A - mu I] [v] = [xi],
// which is (A - lambda I)(u + i v) = xr + i xi written in real arithmetic.
#include "jmath_eigen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "jengine.h"

namespace kav {

namespace {

constexpr real pi = std::numbers::pi_v<real>;
constexpr int32_t max_qr_iterations = 30;  // per eigenvalue
constexpr int32_t max_balance_passes = 1000;  // never reached by ordinary matrices

using system_matrix = decltype(eigen_workspace::system);
using system_vector = std::array<real, max_system_order + 1>;

// ---- range ----

// The QR iteration and the inverse iteration square entries and multiply
// them together; a matrix whose entries all lie far below 1 (1e-4000 is a
// valid extended real) or far above would underflow to 0 or overflow
// there. Such a matrix is first scaled by a power of 2, which is exact:
// its eigenvalues scale with it and its eigenvectors stay the same. A
// matrix whose largest entry lies within 2^+-range_exponent is left alone,
// so ordinary matrices give exactly the results they always gave.
constexpr int range_exponent = 4096;

// k such that the largest |entry| lies in [2^k, 2^(k+1)) when it lies out
// of range, else 0.
int scale_exponent(int32_t n, const real_matrix& a) {
  real largest = 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) largest = std::max(largest, std::fabs(a[i][j]));
  if (largest == 0 || !std::isfinite(largest)) return 0;
  const int exponent = std::ilogb(largest);
  return std::abs(exponent) > range_exponent ? exponent : 0;
}

void scale_matrix(int32_t n, real_matrix& a, int exponent) {
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) a[i][j] = std::ldexp(a[i][j], exponent);
}

// ---- balancing ----

// Scales row i by 1/f and column i by f (f a power of 2, so exactly) when
// that brings the row and column norms nearer; true when it did.
bool balance_row(int32_t n, real_matrix& a, int32_t i) {
  real c = 0, r = 0;
  for (int32_t j = 1; j <= n; ++j) {
    if (j == i) continue;
    c += std::fabs(a[j][i]);
    r += std::fabs(a[i][j]);
  }
  // A zero row or column has nothing to balance; an infinite or undefined
  // norm would keep the scaling loops below going for ever.
  if (c == 0 || r == 0 || !std::isfinite(c) || !std::isfinite(r)) return false;
  real f = 1;
  const real s = c + r;
  while (c < r / 2) {
    f *= 2;
    c *= 4;
  }
  while (c > 2 * r) {
    f /= 2;
    c /= 4;
  }
  if (!((c + r) / f < 0.95L * s)) return false;
  const real g = 1 / f;
  for (int32_t j = 1; j <= n; ++j) a[i][j] *= g;
  for (int32_t j = 1; j <= n; ++j) a[j][i] *= f;
  return true;
}

// Radix-2 balancing without permutations: passes over every row until one
// changes nothing.
void balance(int32_t n, real_matrix& a) {
  for (int32_t pass = 0; pass < max_balance_passes; ++pass) {
    bool changed = false;
    for (int32_t i = 1; i <= n; ++i) changed = balance_row(n, a, i) || changed;
    if (!changed) return;
  }
}

// ---- isolated eigenvalues ----

// Whether row (or column) i has no non-zero entry off the diagonal among
// the indices still coupled.
bool stands_alone(int32_t n, const real_matrix& a, const std::array<bool, maxmat + 1>& isolated,
                  int32_t i, bool by_column) {
  for (int32_t j = 1; j <= n; ++j) {
    if (j == i || isolated[j]) continue;
    if ((by_column ? a[j][i] : a[i][j]) != 0) return false;
  }
  return true;
}

// Takes off, as LAPACK's balancing permutation does, every index whose row
// or column has no off-diagonal entry among the indices left: its diagonal
// entry is an eigenvalue (the matrix is block triangular under a
// permutation), repeated until none is left. Such rows and columns (stages
// that nothing enters or that lead nowhere, common in published matrices)
// otherwise give the QR iteration chains of zero eigenvalues that it
// cannot split. Fills `coupled` (1..m) with the indices left, in order,
// marks the others in `isolated`, and returns m.
int32_t isolate_eigenvalues(int32_t n, const real_matrix& a, std::array<int32_t, maxmat + 1>& coupled,
                            std::array<bool, maxmat + 1>& isolated) {
  for (bool found = true; found;) {
    found = false;
    for (int32_t i = 1; i <= n; ++i) {
      if (isolated[i]) continue;
      if (stands_alone(n, a, isolated, i, false) || stands_alone(n, a, isolated, i, true)) {
        isolated[i] = true;
        found = true;
      }
    }
  }
  int32_t m = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (!isolated[i]) coupled[++m] = i;
  return m;
}

// ---- reduction to Hessenberg form ----

// Moves the row with the largest entry of column m - 1 (from row m down, the
// first of equal ones) into row m, by a row and column exchange. Returns
// the pivot.
real pivot_column(int32_t n, real_matrix& a, int32_t m) {
  real x = 0;
  int32_t pivot = m;
  for (int32_t j = m; j <= n; ++j)
    if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
      x = a[j][m - 1];
      pivot = j;
    }
  if (pivot != m) {
    for (int32_t j = m - 1; j <= n; ++j) std::swap(a[pivot][j], a[m][j]);
    for (int32_t j = 1; j <= n; ++j) std::swap(a[j][pivot], a[j][m]);
  }
  return x;
}

// Gaussian elimination with partial pivoting, column by column, each step a
// similarity transformation: for each row i below m with a non-zero entry
// in column m - 1, in order, row i -= y_i row m (columns m..n, y_i that
// entry over the pivot, kept in its place) and then column m += y_i
// column i (every row). The multipliers stay below the subdiagonal; the QR
// iteration never reads them.
//
// The loops run row by row instead of operation by operation: each row
// receives exactly the operations, in the order and with the operands,
// that the sequence above gives it, so the result is the same to the last
// bit, but column m is summed in a register and the rows are read
// contiguously (storing an extended real is what costs most).
void reduce_hessenberg(int32_t n, real_matrix& a) {
  std::array<real, maxmat + 1> y{};       // multiplier of each row of this step
  std::array<bool, maxmat + 1> active{};  // the row's entry in column m - 1 was not 0
  std::array<real, maxmat + 1> corner{};  // a[m][m] after the column updates of rows m+1..i
  for (int32_t m = 2; m < n; ++m) {
    const real x = pivot_column(n, a, m);
    if (x == 0) continue;
    for (int32_t i = m + 1; i <= n; ++i) {
      active[i] = a[i][m - 1] != 0;
      if (!active[i]) continue;
      y[i] = a[i][m - 1] / x;
      a[i][m - 1] = y[i];
    }
    // Rows above m: the column updates only.
    for (int32_t j = 1; j < m; ++j) {
      real t = a[j][m];
      for (int32_t i = m + 1; i <= n; ++i)
        if (active[i]) t += y[i] * a[j][i];
      a[j][m] = t;
    }
    // Row m: the column updates, whose partial sums the row updates read.
    real t = a[m][m];
    corner[m] = t;
    for (int32_t i = m + 1; i <= n; ++i) {
      if (active[i]) t += y[i] * a[m][i];
      corner[i] = t;
    }
    a[m][m] = t;
    // Rows below m: the column updates of the rows before j read row j as
    // it was, its own row update follows, and the later column updates
    // read it updated.
    for (int32_t j = m + 1; j <= n; ++j) {
      real* row = &a[j][0];
      const real* pivot_row = &a[m][0];
      real s = row[m];
      if (!active[j]) {
        for (int32_t i = m + 1; i <= n; ++i)
          if (active[i]) s += y[i] * row[i];
        row[m] = s;
        continue;
      }
      const real yj = y[j];
      for (int32_t i = m + 1; i < j; ++i) {
        const real before = row[i];
        if (active[i]) s += y[i] * before;
        row[i] = before - yj * pivot_row[i];
      }
      s -= yj * corner[j - 1];
      for (int32_t i = j; i <= n; ++i) {
        const real after = row[i] - yj * pivot_row[i];
        row[i] = after;
        if (active[i]) s += y[i] * after;
      }
      row[m] = s;
    }
  }
}

// ---- QR iteration ----

struct eigen_parts {
  std::array<real, maxmat + 1> re{}, im{};
};

// The state of the QR iteration on the active block l..nn of the
// Hessenberg matrix h.
struct qr_state {
  real_matrix& h;
  eigen_parts& roots;
  real anorm = 0;  // norm used for the splitting test when a diagonal pair is 0
  real t = 0;      // sum of the exceptional shifts taken so far
  int32_t nn = 0;  // the active block ends at row nn
};

// The largest l <= nn whose subdiagonal entry is negligible against its
// diagonal neighbours (1 when none is).
int32_t small_subdiagonal(const qr_state& q) {
  const real_matrix& h = q.h;
  for (int32_t l = q.nn; l >= 2; --l) {
    real s = std::fabs(h[l - 1][l - 1]) + std::fabs(h[l][l]);
    if (s == 0) s = q.anorm;
    if (std::fabs(h[l][l - 1]) + s == s) return l;
  }
  return 1;
}

// The two eigenvalues of the trailing 2 x 2 block of the active block.
void split_two_by_two(qr_state& q) {
  const real_matrix& h = q.h;
  const int32_t nn = q.nn;
  real x = h[nn][nn];
  const real y = h[nn - 1][nn - 1];
  const real w = h[nn][nn - 1] * h[nn - 1][nn];
  const real p = (y - x) / 2;
  const real disc = p * p + w;
  real z = std::sqrt(std::fabs(disc));
  x += q.t;
  if (disc >= 0) {  // two real roots
    z = p + (p >= 0 ? std::fabs(z) : -std::fabs(z));
    q.roots.re[nn - 1] = q.roots.re[nn] = x + z;
    if (z != 0) q.roots.re[nn] = x - w / z;
    q.roots.im[nn - 1] = q.roots.im[nn] = 0;
  } else {  // a complex pair, negative imaginary part first
    q.roots.re[nn - 1] = q.roots.re[nn] = x + p;
    q.roots.im[nn - 1] = -z;
    q.roots.im[nn] = z;
  }
}

// The shifts of one double step: x and y the trailing diagonal entries, w
// the product of the trailing off-diagonal pair; changed by an exceptional
// shift after 10 and 20 fruitless iterations.
struct shifts {
  real x, y, w;
};

void exceptional_shift(qr_state& q, shifts& sh) {
  real_matrix& h = q.h;
  const int32_t nn = q.nn;
  q.t += sh.x;
  for (int32_t i = 1; i <= nn; ++i) h[i][i] -= sh.x;
  const real s = std::fabs(h[nn][nn - 1]) + std::fabs(h[nn - 1][nn - 2]);
  sh.x = sh.y = 0.75L * s;
  sh.w = -0.4375L * s * s;
}

// First column of the double-shift polynomial at row m, scaled.
struct householder_start {
  real p, q, r;
};

householder_start first_column(const real_matrix& h, int32_t m, const shifts& sh) {
  const real z = h[m][m];
  const real r = sh.x - z;
  const real s = sh.y - z;
  real p = (r * s - sh.w) / h[m + 1][m] + h[m][m + 1];
  real q = h[m + 1][m + 1] - z - r - s;
  real rr = h[m + 2][m + 1];
  const real scale = std::fabs(p) + std::fabs(q) + std::fabs(rr);
  p /= scale;
  q /= scale;
  rr /= scale;
  return {p, q, rr};
}

// Looks for two consecutive small subdiagonal elements from nn - 2 down to
// l, so that the double step may start at row m instead of l.
int32_t double_step_start(const qr_state& q, int32_t l, const shifts& sh, householder_start& v) {
  const real_matrix& h = q.h;
  int32_t m = q.nn - 2;
  for (;; --m) {
    v = first_column(h, m, sh);
    if (m == l) break;
    const real u = std::fabs(h[m][m - 1]) * (std::fabs(v.q) + std::fabs(v.r));
    const real t = std::fabs(v.p) *
                   (std::fabs(h[m - 1][m - 1]) + std::fabs(h[m][m]) + std::fabs(h[m + 1][m + 1]));
    if (u + t == t) break;
  }
  return m;
}

// One Householder reflection of the double step, acting on rows (from the
// left) and columns (from the right) k, k+1 and, unless it is the last of
// the chain, k+2.
struct reflector {
  int32_t k = 0;
  bool last = false;  // k = nn - 1: acts on two rows and columns only
  real qq = 0, r = 0, vx = 0, vy = 0, vz = 0;
};

// Builds the reflection at k from p, q, r (scaled by x, the scale being 0
// for the first one) and writes the entry it leaves below the subdiagonal
// band. False when the vector is 0: the reflection is then skipped.
bool make_reflector(real_matrix& h, int32_t l, int32_t m, int32_t nn, int32_t k, real p, real qq, real r,
                    real x, reflector& f) {
  const real norm = std::sqrt(p * p + qq * qq + r * r);
  const real s = p >= 0 ? norm : -norm;
  if (s == 0) return false;
  if (k == m) {
    if (l != m) h[k][k - 1] = -h[k][k - 1];
  } else {
    h[k][k - 1] = -s * x;
  }
  p += s;
  f.k = k;
  f.last = k == nn - 1;
  f.vx = p / s;
  f.vy = qq / s;
  f.vz = r / s;
  f.qq = qq / p;
  f.r = r / p;
  return true;
}

// The reflection at k after the first: its vector is the bulge in column
// k - 1, scaled by the sum of the moduli of its entries.
bool next_reflector(real_matrix& h, int32_t l, int32_t m, int32_t nn, int32_t k, reflector& f) {
  real p = h[k][k - 1];
  real qq = h[k + 1][k - 1];
  real r = k == nn - 1 ? 0 : h[k + 2][k - 1];
  const real x = std::fabs(p) + std::fabs(qq) + std::fabs(r);
  if (x != 0) {
    p /= x;
    qq /= x;
    r /= x;
  }
  return make_reflector(h, l, m, nn, k, p, qq, r, x, f);
}

// The reflection from the left on rows k.. of columns first..last.
void reflect_rows(real_matrix& h, const reflector& f, int32_t first, int32_t last) {
  const int32_t k = f.k;
  real* row0 = &h[k][0];
  real* row1 = &h[k + 1][0];
  if (f.last) {
    for (int32_t j = first; j <= last; ++j) {
      const real a0 = row0[j], a1 = row1[j];
      const real t = a0 + f.qq * a1;
      row1[j] = a1 - t * f.vy;
      row0[j] = a0 - t * f.vx;
    }
    return;
  }
  real* row2 = &h[k + 2][0];
  for (int32_t j = first; j <= last; ++j) {
    const real a0 = row0[j], a1 = row1[j], a2 = row2[j];
    const real t = a0 + f.qq * a1 + f.r * a2;
    row2[j] = a2 - t * f.vz;
    row1[j] = a1 - t * f.vy;
    row0[j] = a0 - t * f.vx;
  }
}

// The reflection from the right on columns k.. of rows first..last.
void reflect_columns(real_matrix& h, const reflector& f, int32_t first, int32_t last) {
  const int32_t k = f.k;
  for (int32_t i = first; i <= last; ++i) {
    real* hi = &h[i][k];
    if (f.last) {
      const real a0 = hi[0], a1 = hi[1];
      const real t = f.vx * a0 + f.vy * a1;
      hi[1] = a1 - t * f.qq;
      hi[0] = a0 - t;
    } else {
      const real a0 = hi[0], a1 = hi[1], a2 = hi[2];
      const real t = f.vx * a0 + f.vy * a1 + f.vz * a2;
      hi[2] = a2 - t * f.r;
      hi[1] = a1 - t * f.qq;
      hi[0] = a0 - t;
    }
  }
}

// Reflections a (at k, not the last) and then b (at k + 1) from the left on
// rows k..k+3 of columns first..last, each entry loaded and stored once.
void reflect_rows_pair(real_matrix& h, const reflector& a, const reflector& b, int32_t first, int32_t last) {
  if (first > last) return;  // (row k+3 may then lie beyond the matrix)
  const int32_t k = a.k;
  real* row0 = &h[k][0];
  real* row1 = &h[k + 1][0];
  real* row2 = &h[k + 2][0];
  real* row3 = &h[k + 3][0];
  for (int32_t j = first; j <= last; ++j) {
    real a0 = row0[j], a1 = row1[j], a2 = row2[j];
    const real t = a0 + a.qq * a1 + a.r * a2;
    row0[j] = a0 - t * a.vx;
    a1 -= t * a.vy;
    a2 -= t * a.vz;
    const real a3 = row3[j];
    const real u = a1 + b.qq * a2 + b.r * a3;
    row3[j] = a3 - u * b.vz;
    row2[j] = a2 - u * b.vy;
    row1[j] = a1 - u * b.vx;
  }
}

// Reflections a (at k, not the last) and then b (at k + 1) from the right
// on columns k..k+3 of rows first..last.
void reflect_columns_pair(real_matrix& h, const reflector& a, const reflector& b, int32_t first,
                          int32_t last) {
  const int32_t k = a.k;
  for (int32_t i = first; i <= last; ++i) {
    real* hi = &h[i][k];
    const real a0 = hi[0];
    real a1 = hi[1], a2 = hi[2];
    const real t = a.vx * a0 + a.vy * a1 + a.vz * a2;
    hi[0] = a0 - t;
    a1 -= t * a.qq;
    a2 -= t * a.r;
    if (b.last) {
      const real u = b.vx * a1 + b.vy * a2;
      hi[2] = a2 - u * b.qq;
      hi[1] = a1 - u;
    } else {
      const real a3 = hi[3];
      const real u = b.vx * a1 + b.vy * a2 + b.vz * a3;
      hi[3] = a3 - u * b.r;
      hi[2] = a2 - u * b.qq;
      hi[1] = a1 - u;
    }
  }
}

// One Francis double step on rows and columns l..nn, starting at row m:
// a chain of 3 x 3 Householder reflections k = m..nn-1 that chases the
// bulge down. Each reflection acts on rows k.. over columns k..nn and on
// columns k.. over rows l..min(nn, k+3), and the next one is built from
// column k of the result.
//
// The reflections are applied two at a time where they can be: the second
// of a pair needs only the entries near the diagonal after the first, so
// the first is applied there at once, and the far columns (right of k+3)
// and far rows (above k) receive both reflections in one pass. Every entry
// still receives the same operations in the same order as one reflection
// after the other would give it, so the result is the same to the last
// bit, with a third fewer loads and stores of extended reals.
void francis_double_step(qr_state& q, int32_t l, int32_t m, householder_start v) {
  real_matrix& h = q.h;
  const int32_t nn = q.nn;
  for (int32_t i = m + 2; i <= nn; ++i) {
    h[i][i - 2] = 0;
    if (i != m + 2) h[i][i - 3] = 0;
  }
  int32_t k = m;
  while (k <= nn - 1) {
    reflector a;
    const bool made = k == m ? make_reflector(h, l, m, nn, k, v.p, v.q, v.r, 0, a)
                             : next_reflector(h, l, m, nn, k, a);
    if (!made) {
      ++k;
      continue;
    }
    if (a.last) {  // the chain ends with a single reflection
      reflect_rows(h, a, k, nn);
      reflect_columns(h, a, l, std::min(nn, k + 3));
      break;
    }
    // The first of a pair near the diagonal only.
    const int32_t near_end = std::min(nn, k + 3);
    reflect_rows(h, a, k, near_end);
    reflect_columns(h, a, k, near_end);
    reflector b;
    if (!next_reflector(h, l, m, nn, k + 1, b)) {  // no partner: finish the first alone
      reflect_rows(h, a, near_end + 1, nn);
      reflect_columns(h, a, l, k - 1);
      k += 2;
      continue;
    }
    reflect_rows(h, b, k + 1, near_end);
    reflect_columns(h, b, k, std::min(nn, k + 4));
    reflect_rows_pair(h, a, b, near_end + 1, nn);
    reflect_columns_pair(h, a, b, l, k - 1);
    k += 2;
  }
}

// All eigenvalues of the upper Hessenberg matrix h, in the order found
// (from the bottom up). False after 30 iterations without a split.
bool hessenberg_qr(int32_t n, real_matrix& h, eigen_parts& roots) {
  qr_state q{h, roots};
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = std::max(i - 1, 1); j <= n; ++j) q.anorm += std::fabs(h[i][j]);
  q.nn = n;
  while (q.nn >= 1) {
    int32_t its = 0;
    for (;;) {
      const int32_t l = small_subdiagonal(q);
      const int32_t nn = q.nn;
      if (l == nn) {  // one real root
        roots.re[nn] = h[nn][nn] + q.t;
        roots.im[nn] = 0;
        q.nn -= 1;
        break;
      }
      if (l == nn - 1) {  // a 2 x 2 block
        split_two_by_two(q);
        q.nn -= 2;
        break;
      }
      if (its == max_qr_iterations) return false;
      shifts sh{h[nn][nn], h[nn - 1][nn - 1], h[nn][nn - 1] * h[nn - 1][nn]};
      if (its == 10 || its == 20) exceptional_shift(q, sh);
      ++its;
      householder_start v;
      const int32_t m = double_step_start(q, l, sh, v);
      francis_double_step(q, l, m, v);
    }
  }
  return true;
}

// ---- sorting ----

bool is_complex(const complex_real& z) { return z.im != 0; }
real sort_key(const complex_real& z) { return is_complex(z) ? modulus(z) : z.re; }

// Whether the element at e belongs before the one at d (d before e now):
// a larger key goes first, except that a real eigenvalue and a complex one
// whose keys differ by less than 0.0001 are taken in the order real first,
// whichever key is the larger. (The Perron root of an imprimitive matrix
// shares its modulus with complex eigenvalues whose computed moduli may
// exceed it by a rounding error; it must stay first.)
bool goes_before(const complex_real& at_e, const complex_real& at_d) {
  const real key_e = sort_key(at_e), key_d = sort_key(at_d);
  if (is_complex(at_e) != is_complex(at_d) && std::fabs(key_e - key_d) < 0.0001L)
    return !is_complex(at_e);
  return key_e > key_d;
}

// Shell sort, larger keys first, gaps n/2, n/4, ..., 1.
void sort_eigenvalues(eigen_list& list) {
  const int32_t n = list.n;
  auto& v = list.values;
  const int32_t passes = static_cast<int32_t>(std::log(static_cast<real>(n)) * 1.442695022L + 0.00001L);
  int32_t gap = n;
  for (int32_t pass = 0; pass < passes; ++pass) {
    gap /= 2;
    for (int32_t i = 1; i <= n - gap; ++i) {
      for (int32_t d = i; d >= 1 && goes_before(v[d + gap], v[d]); d -= gap) std::swap(v[d], v[d + gap]);
    }
  }
}

// ---- linear systems ----

// Crout's LU decomposition with implicit scaling and partial pivoting of the
// workspace's system of order n, in place. A zero pivot is replaced by a
// tiny number (1e-20, times the largest entry when that is below 1). False,
// with the message, when every entry is 0.
bool lu_decompose(engine& e, int32_t n) {
  eigen_workspace& w = *e.math.work;
  system_matrix& a = w.system;
  real norm = 0;  // largest entry of the system
  for (int32_t i = 1; i <= n; ++i) {
    real big = 0;
    for (int32_t j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
    w.row_scale[i] = big;
    norm = std::max(norm, big);
  }
  if (norm == 0 || !std::isfinite(norm)) {
    math_error(e, "singular matrix in eigenvector computation");
    return false;
  }
  // A zero row is the shift landing exactly on an eigenvalue that stands
  // alone on its row (a stage that only stays): the system is singular,
  // which is what inverse iteration wants. Its row is sized against the
  // whole matrix and its zero pivot replaced below, as EISPACK does.
  for (int32_t i = 1; i <= n; ++i) w.row_scale[i] = 1 / (w.row_scale[i] != 0 ? w.row_scale[i] : norm);
  for (int32_t j = 1; j <= n; ++j) {
    for (int32_t i = 1; i < j; ++i) {
      real sum = a[i][j];
      for (int32_t k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    real big = 0;
    int32_t pivot = j;
    for (int32_t i = j; i <= n; ++i) {
      real sum = a[i][j];
      for (int32_t k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const real size = w.row_scale[i] * std::fabs(sum);
      if (size >= big) {  // the last of equal sizes wins
        big = size;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap(a[pivot], a[j]);
      w.row_scale[pivot] = w.row_scale[j];
    }
    w.pivots[j] = pivot;
    if (a[j][j] == 0) a[j][j] = norm < 1 ? 1e-20L * norm : 1e-20L;
    for (int32_t i = j + 1; i <= n; ++i) a[i][j] /= a[j][j];
  }
  return true;
}

// Solves the decomposed system for b (1..n), in place: the recorded row
// swaps with forward substitution (skipping leading zeros of b), then back
// substitution.
void lu_solve(const eigen_workspace& w, int32_t n, system_vector& b) {
  const system_matrix& a = w.system;
  int32_t first = 0;  // first non-zero entry of b met so far
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t ip = w.pivots[i];
    real sum = b[ip];
    b[ip] = b[i];
    if (first != 0) {
      for (int32_t j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int32_t i = n; i >= 1; --i) {
    real sum = b[i];
    for (int32_t j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

// ---- inverse iteration ----

struct iteration_problem {
  int32_t n = 0;
  const real_matrix* a = nullptr;
  bool transpose = false;  // left vectors: work on the transpose of a
  real nu = 0;             // imaginary part of the eigenvalue (0: real)
  const char* failure = "";
};

int32_t system_order(const iteration_problem& p) { return p.nu == 0 ? p.n : 2 * p.n; }

// The workspace's system B = A - mu I, or its complex form of order 2n
// (off-diagonal blocks exchanged for the transpose, whose eigenvalue is the
// conjugate).
void build_shifted_system(eigen_workspace& w, const iteration_problem& p, real mu) {
  const int32_t n = p.n;
  const real_matrix& a = *p.a;
  auto entry = [&](int32_t i, int32_t j) { return p.transpose ? a[j][i] : a[i][j]; };
  system_matrix& b = w.system;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) b[i][j] = entry(i, j);
    b[i][i] -= mu;
  }
  if (p.nu == 0) return;
  const real upper = p.transpose ? -p.nu : p.nu;
  for (int32_t i = 1; i <= n; ++i) {
    std::fill_n(&b[i][n + 1], n, real{0});
    std::fill_n(&b[n + i][1], n, real{0});
    std::copy_n(&b[i][1], n, &b[n + i][n + 1]);
    b[i][n + i] = upper;
    b[n + i][i] = -upper;
  }
}

// Unknowns 1..n of a system vector.
std::span<real> unknowns(system_vector& v, int32_t n) { return {v.data() + 1, static_cast<size_t>(n)}; }

// |x - z|. The sign is not normalised: while the shift lies above a
// positive eigenvalue the iterates alternate in sign, and the attempt then
// ends through the shift test, after more solves and with a more accurate
// vector than a sign-blind comparison would give.
real vector_change(const system_vector& x, const system_vector& z, int32_t n) {
  real sum = 0;
  for (int32_t i = 1; i <= n; ++i) sum += (x[i] - z[i]) * (x[i] - z[i]);
  return std::sqrt(sum);
}

enum class attempt_result { converged, no_convergence, failed };

// One attempt: a fresh random start, then at most 10 solves, each after
// moving the shift mu: first by first_step, then by the correction
// |xp|^2 / (xp . z) (xp the right-hand side of the last solve, z its
// solution), which estimates the distance from mu to the eigenvalue.
// mu ends as the last shift used.
attempt_result iterate_once(engine& e, const iteration_problem& p, real& mu, real first_step,
                            system_vector& x) {
  const int32_t order = system_order(p);
  for (int32_t i = 1; i <= order; ++i) x[i] = start_vector_draw(e);
  system_vector previous{}, solution{};
  for (int32_t k = 0; k < 10; ++k) {
    const real delta = k == 0 ? first_step
                              : dot_product(unknowns(previous, order), unknowns(previous, order)) /
                                    dot_product(unknowns(previous, order), unknowns(solution, order));
    mu += delta;
    build_shifted_system(*e.math.work, p, mu);
    if (!lu_decompose(e, order)) return attempt_result::failed;
    previous = x;
    solution = x;
    lu_solve(*e.math.work, order, solution);
    system_vector z = solution;
    scale_to_norm_one(unknowns(z, order));
    const real change = vector_change(x, z, order);
    x = z;
    if (change < 0.0001L || std::fabs(delta) < 0.000001L) return attempt_result::converged;
  }
  return attempt_result::no_convergence;
}

// Whether x (unit norm) is an eigenvector of lambda = mu + i nu to within
// 1e-6 of the size of the matrix: |(M - lambda I) x| <= 1e-6 (|M| + |lambda|),
// M = a or its transpose, in the real form of the system.
bool is_eigenvector_of(const iteration_problem& p, real mu, const system_vector& x) {
  const int32_t n = p.n;
  const real_matrix& a = *p.a;
  const real nu = p.transpose ? -p.nu : p.nu;
  real residual = 0, norm = 0;
  for (int32_t i = 1; i <= n; ++i) {
    real re = -mu * x[i], im = 0;
    if (p.nu != 0) {
      re += nu * x[n + i];
      im = -mu * x[n + i] - nu * x[i];
    }
    for (int32_t j = 1; j <= n; ++j) {
      const real entry = p.transpose ? a[j][i] : a[i][j];
      norm += entry * entry;
      re += entry * x[j];
      if (p.nu != 0) im += entry * x[n + j];
    }
    residual += re * re + im * im;
  }
  const real size = std::sqrt(norm) + std::sqrt(mu * mu + p.nu * p.nu);
  return std::sqrt(residual) <= 1e-6L * size;
}

void copy_out(const iteration_problem& p, const system_vector& x, complex_vector& out) {
  for (int32_t i = 1; i <= p.n; ++i) out[i] = {x[i], p.nu == 0 ? 0 : x[p.n + i]};
}

// Inverse iteration with the shift held on the eigenvalue itself, as
// EISPACK's does (the system is then singular or nearly so, and a zero
// pivot is replaced by a tiny number), from the vector of ones: true with
// x when within 5 solves x fits lambda.
bool fixed_shift_vector(engine& e, const iteration_problem& p, real mu, system_vector& x) {
  const int32_t order = system_order(p);
  for (int32_t i = 1; i <= order; ++i) x[i] = 1;
  build_shifted_system(*e.math.work, p, mu);
  if (!lu_decompose(e, order)) return false;
  for (int32_t k = 0; k < 5; ++k) {
    lu_solve(*e.math.work, order, x);
    scale_to_norm_one(unknowns(x, order));
    if (is_eigenvector_of(p, mu, x)) return true;
  }
  return false;
}

bool is_scalar_matrix(int32_t n, const real_matrix& a, real lambda) {
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (a[i][j] != (i == j ? lambda : 0)) return false;
  return true;
}

bool eigenvector(engine& e, iteration_problem p, complex_real lambda, complex_vector& out) {
  const int32_t n = p.n;
  if (n < 1) return true;
  p.nu = lambda.im;
  if (n > maxmat || system_order(p) > max_system_order) {
    math_error(e, "size too big in eigenvector computation");
    return false;
  }
  if (const int k = scale_exponent(n, *p.a); k != 0) {
    real_matrix& scaled = e.math.work->scaled;
    for (int32_t i = 1; i <= n; ++i) std::copy_n(&(*p.a)[i][1], n, &scaled[i][1]);
    scale_matrix(n, scaled, -k);
    p.a = &scaled;
    lambda = {std::ldexp(lambda.re, -k), std::ldexp(lambda.im, -k)};
    p.nu = lambda.im;
  }
  if (p.nu == 0 && is_scalar_matrix(n, *p.a, lambda.re)) {
    for (int32_t i = 1; i <= n; ++i) out[i] = {1, 0};
    return true;
  }
  real first_step = p.nu == 0 ? lambda.re / 100 : modulus(lambda) / 100;
  if (first_step == 0) first_step = 0.1L;
  system_vector x{};
  for (int32_t attempt = 0; attempt < 6; ++attempt) {
    real shift = lambda.re;
    switch (iterate_once(e, p, shift, first_step, x)) {
      case attempt_result::failed:
        return false;
      case attempt_result::no_convergence:
        continue;
      case attempt_result::converged:
        // The moving shift may have been drawn to another eigenvalue (the
        // first correction is estimated from the random start): a vector
        // that does not fit lambda, found with a shift that went away from
        // lambda instead of towards it, belongs to that other eigenvalue,
        // and a fresh start is tried. (A shift that stayed near lambda
        // with a poor fit is a defective eigenvalue's vector, kept.)
        if (is_eigenvector_of(p, lambda.re, x)) {
          copy_out(p, x, out);
          return true;
        }
        if (std::fabs(shift - lambda.re) > 2 * std::fabs(first_step)) continue;
        // Near eigenvalues (stages that only stay, with nearly equal
        // stasis) draw the moving shift to a neighbour just as well: the
        // shift held on lambda itself decides between the two.
        if (system_vector held{}; fixed_shift_vector(e, p, lambda.re, held)) x = held;
        if (e.math.error) return false;
        for (int32_t i = 1; i <= n; ++i) out[i] = {x[i], p.nu == 0 ? 0 : x[n + i]};
        return true;
    }
  }
  math_error(e, p.failure);
  return false;
}

// All eigenvalues, sorted, of the n x n matrix a, with or without first
// taking off the eigenvalues that stand alone on a row or column; false
// when the QR iteration does not split the (rest of the) matrix.
bool spectrum(engine& e, int32_t n, const real_matrix& a, bool isolate, eigen_list& result) {
  real_matrix& h = e.math.work->hessenberg;
  const int k = scale_exponent(n, a);
  std::array<int32_t, maxmat + 1> coupled{};
  std::array<bool, maxmat + 1> isolated{};
  int32_t m = n;
  if (isolate) {
    m = isolate_eigenvalues(n, a, coupled, isolated);
  } else {
    for (int32_t i = 1; i <= n; ++i) coupled[i] = i;
  }
  for (int32_t i = 1; i <= m; ++i)
    for (int32_t j = 1; j <= m; ++j) h[i][j] = a[coupled[i]][coupled[j]];
  if (k != 0) scale_matrix(m, h, -k);
  balance(m, h);
  reduce_hessenberg(m, h);
  eigen_parts roots;
  if (!hessenberg_qr(m, h, roots)) return false;
  result.n = n;
  for (int32_t i = 1; i <= m; ++i) result.values[i] = {roots.re[i], roots.im[i]};
  int32_t next = m;
  for (int32_t i = 1; i <= n; ++i)
    if (isolated[i]) result.values[++next] = {std::ldexp(a[i][i], -k), 0};
  // Sorted as the matrix in range (the sort's tolerance is absolute), then
  // scaled back.
  sort_eigenvalues(result);
  for (int32_t i = 1; i <= n; ++i)
    result.values[i] = {std::ldexp(result.values[i].re, k), std::ldexp(result.values[i].im, k)};
  return true;
}

}  // namespace

void math_error(engine& e, const char* message) {
  e.math.error = true;
  report_error(e, prefix_math, message);
}

void reset_start_generator(engine& e) { e.math.start_vector = default_start_vector_seed; }

real start_vector_draw(engine& e) {
  e.math.start_vector = e.math.start_vector * 134775813u + 1u;  // wraps modulo 2^32
  return e.math.start_vector / 4294967296.0L;
}

bool eigenvalues(engine& e, int32_t n, const real_matrix& a, eigen_list& result) {
  result.n = 0;
  if (n < 1) return true;
  if (n > maxmat) {
    e.math.error = true;
    return false;
  }
  // The isolation of lone eigenvalues is the second try only, so that every
  // matrix the plain iteration splits keeps its eigenvalues, and their
  // order, to the last bit.
  if (!spectrum(e, n, a, false, result) && !spectrum(e, n, a, true, result)) {
    math_error(e, "mathqr: too many iterations");
    return false;
  }
  return true;
}

bool right_eigenvector(engine& e, int32_t n, const real_matrix& a, complex_real lambda,
                       complex_vector& x) {
  return eigenvector(e, {n, &a, false, 0, "too many iterations to find right eigenvector"}, lambda, x);
}

bool left_eigenvector(engine& e, int32_t n, const real_matrix& a, complex_real lambda,
                      complex_vector& y) {
  return eigenvector(e, {n, &a, true, 0, "too many iterations to find left eigenvector"}, lambda, y);
}

real modulus(complex_real z) { return std::sqrt(z.re * z.re + z.im * z.im); }

real argument(complex_real z) {
  if (z.im == 0) return z.re < 0 ? pi : 0;
  if (z.re == 0) return z.im > 0 ? pi / 2 : 3 * pi / 2;
  const real angle = std::atan(z.im / z.re);  // in (-pi/2, pi/2)
  if (z.re < 0) return angle + pi;
  if (z.im > 0) return angle;
  // Fourth quadrant; an angle within rounding of 0 must not become 2 pi.
  return std::min(angle + 2 * pi, std::nextafter(2 * pi, real{0}));
}

}  // namespace kav
