// Classification of projection matrices. Every matrix analysis starts from
// the current numeric matrix of a matrix model (the values of the last
// initialisation or of the last step taken) and most first ask what kind of
// matrix it is: this module answers with eleven tests and a classification
// record.
//
// The numeric tests take the order n and an n x n matrix (1-based, the
// shape of the matrix records) and compare entries exactly. Entry (i, j) is
// the contribution of class j at time t to class i at time t + 1; row 1
// holds the fertilities, the subdiagonal the survivals. The dependence tests
// inspect the stored expressions of the entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

// A fixed 101 x 101 matrix is large (about 160 KB): analyses keep their
// working matrices on the heap, and their n x n results as rows 1..n of
// vectors.
inline std::unique_ptr<real_matrix> new_matrix() { return std::make_unique<real_matrix>(); }
using result_matrix = std::vector<real_vector>;
inline result_matrix new_result_matrix(int32_t n) { return result_matrix(n + 1, real_vector{}); }

// The result of classifying one matrix. positive .. multisite are only
// evaluated for a non-negative matrix; for any other matrix they are false.
struct classification {
  bool time_dependent = false;
  bool vector_dependent = false;
  bool random = false;
  bool nonnegative = false;
  bool positive = false;
  bool primitive = false;
  bool irreducible = false;
  bool leslie = false;
  bool extended_leslie = false;
  bool size_classified = false;
  bool multisite = false;
  int32_t sites = 0;  // when multisite: the smallest number of sites, 2 <= sites <= n / 2
};

bool is_leslie(int32_t n, const real_matrix& a);
bool is_extended_leslie(int32_t n, const real_matrix& a);
bool is_size_classified(int32_t n, const real_matrix& a);
bool is_multisite(int32_t n, const real_matrix& a, int32_t sites);

struct site_search {
  bool found = false;
  int32_t sites = 0;
};
site_search find_sites(int32_t n, const real_matrix& a);

// Dependence tests on matrix m of the matrix table.
bool is_time_dependent(const engine& e, int32_t m);
bool is_vector_dependent(const engine& e, int32_t m, int32_t vec);
bool is_random(const engine& e, int32_t m);

// The population vector of m's model, 0 when m belongs to no model.
int32_t model_vector_of(const engine& e, int32_t m);

// All tests, in the order of the classification report.
classification classify(const engine& e, int32_t m);

// Whether an analysis of a single matrix misses the matrix's changes from
// step to step (random, time dependent or dependent on its model's vector).
inline bool is_changing(const classification& c) {
  return c.random || c.time_dependent || c.vector_dependent;
}

// The matrix of the first model in model-table order that has one, or 0.
int32_t first_model_matrix(const engine& e);

}  // namespace kav
