// Eigenvalues and eigenvectors of real matrices.
#include "jmath_eigen.h"

#include "jengine.h"

namespace kav {

void math_error(engine& e, const char* message) {
  e.math.error = true;
  report_error(e, prefix_math, message);
}

void reset_start_generator(engine& e) { e.math.start_vector = default_start_vector_seed; }

real start_vector_draw(engine& e) {
  e.math.start_vector = e.math.start_vector * 134775813u + 1u;  // wraps modulo 2^32
  return e.math.start_vector / 4294967296.0L;
}

}  // namespace kav
