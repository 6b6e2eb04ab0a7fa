// The eigen-analysis as the matrix analyses use it: the eigenvalues of the
// current numeric matrix with the dominant eigenvalue, growth rate, damping
// ratio and period, and the stable distribution and reproductive values.
//
// Each step reports failure through its status after the numerical routine
// has written its own "Math - " message; the math error flag is cleared
// here, so callers only read the status.
//
// Damping ratio and period come from the subdominant eigenvalue: the one of
// largest modulus after the dominant one (the first such in sorted order on
// ties; the sort itself keys real eigenvalues by their signed value). The
// period uses the member of a complex pair with non-negative imaginary part,
// whose argument lies in (0, pi], so that P >= 2 as for any discrete-time
// oscillation.
#pragma once

#include <cstdint>

#include "jmath_eigen.h"
#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

// Eigenvalues of a, dominant first; false (flag cleared) after a failure.
bool analysis_eigenvalues(engine& e, int32_t n, const real_matrix& a, eigen_list& values);

enum class eigen_status {
  ok,
  failed,            // "Error in eigenvalues computation"
  complex_dominant,  // "No real dominant eigenvalue found"
  not_positive,      // "Dominant eigenvalue <= 0"
  not_finite,        // "matrix entry is not finite" (no eigenvalue computed)
};

// The message of a status other than ok.
const char* eigen_status_message(eigen_status status);

struct dominant_eigen {
  eigen_status status = eigen_status::failed;
  eigen_list values;  // all n, sorted (1-based), when computed
  real lambda = 0;  // real part of the first eigenvalue
  real r = 0;       // ln0(lambda)
  real rho = 0;     // damping ratio lambda / |mu|, 0 when |mu| = 0 or n = 1
  real period = 0;  // 2 pi / arg(mu), 0 when the argument is 0 or n = 1
  // The second eigenvalue equals lambda (to 1e-8 of it): the stable vectors
  // are then not unique and the sensitivities of lambda undefined.
  bool repeated = false;
};

dominant_eigen analyse_eigenvalues(engine& e, int32_t n, const real_matrix& a);

// w (right eigenvector) and v (left eigenvector) of lambda: real parts,
// each scaled to sum 1. w is computed first; a failure of either ends the
// step (the later vector is then not computed).
struct stable_vectors {
  bool w_ok = false;
  bool v_ok = false;
  real_vector w{};
  real_vector v{};
  bool ok() const { return w_ok && v_ok; }
};

stable_vectors analyse_vectors(engine& e, int32_t n, const real_matrix& a, real lambda);

// False, with "Math - dominant eigenvalue is repeated: sensitivities
// undefined" written (the flag cleared), when d.repeated.
bool sensitivities_defined(engine& e, const dominant_eigen& d);

// Argument in degrees, as the eigenvalue table shows it.
real argument_degrees(complex_real z);

}  // namespace kav
