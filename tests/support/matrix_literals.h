// Matrices and vectors in the store's 1-based layout, written in tests as
// rows of literals.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "jmath_matrix.h"

namespace kav::testing {

// On the heap: a real_matrix is too large for comfortable stack use.
inline std::unique_ptr<real_matrix> make_matrix(std::initializer_list<std::initializer_list<real>> rows) {
  auto m = std::make_unique<real_matrix>();
  int32_t i = 1;
  for (const auto& row : rows) {
    int32_t j = 1;
    for (real v : row) (*m)[i][j++] = v;
    ++i;
  }
  return m;
}

inline real_vector make_vector(std::initializer_list<real> values) {
  real_vector v{};
  int32_t i = 1;
  for (real x : values) v[i++] = x;
  return v;
}

}  // namespace kav::testing
