#include "jmatrix_lifetable.h"

#include <cmath>
#include <memory>

#include "jengine.h"
#include "jmath_solve.h"
#include "jmatrix_demog.h"
#include "jsymb.h"

namespace kav {

namespace {

constexpr int32_t max_ages = 10000;

real sum_of(int32_t n, const real_vector& x) {
  real s = 0;
  for (int32_t i = 1; i <= n; ++i) s += x[i];
  return s;
}

real_vector unit_vector(int32_t k) {
  real_vector x{};
  x[k] = 1;
  return x;
}

// I - u, factored.
bool factor_complement(int32_t n, const real_matrix& u, lu_factors& f) {
  auto complement = std::make_unique<real_matrix>();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*complement)[i][j] = (i == j ? 1 : 0) - u[i][j];
  return lu_factor(n, *complement, false, f);
}

// Whether every column of (I - U)^-1 is non-negative, which for a
// non-negative U holds exactly when its spectral radius is below 1: every
// individual dies some day.
bool inverse_nonnegative(int32_t n, const lu_factors& f) {
  for (int32_t j = 1; j <= n; ++j) {
    real_vector column = unit_vector(j);
    lu_solve(f, column);
    for (int32_t i = 1; i <= n; ++i)
      if (column[i] < -1e-12L) return false;
  }
  return true;
}

// The stages that reproduce: a positive entry in their column of F.
std::vector<bool> reproductive_stages(int32_t n, const real_matrix& f) {
  std::vector<bool> reproductive(n + 1, false);
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i)
      if (f[i][j] > 0) reproductive[j] = true;
  return reproductive;
}

void fill_schedule(const stage_split& split, const life_table_request& request, life_table& table) {
  const int32_t n = split.n;
  real_vector alive = unit_vector(request.stage);
  real_vector next{};
  for (int32_t x = 0; x < max_ages; ++x) {
    const real l = sum_of(n, alive);
    if (!(l > 0)) return;
    matrix_vector(n, split.f, alive, next);
    table.l.push_back(l);
    table.m.push_back(sum_of(n, next) / l);
    if (l < request.threshold) {
      table.longevity = x;
      return;
    }
    matrix_vector(n, split.u, alive, next);
    alive = next;
  }
}

void fill_life_expectancy(int32_t n, const lu_factors& f, int32_t stage, life_table& table) {
  real_vector visits = unit_vector(stage);  // N e_s
  lu_solve(f, visits);
  real_vector squared = visits;  // N^2 e_s
  lu_solve(f, squared);
  table.life_expectancy = sum_of(n, visits);
  table.life_variance = 2 * sum_of(n, squared) - table.life_expectancy - table.life_expectancy * table.life_expectancy;
}

// The chain stopped on its first visit to a reproductive stage: U with
// those columns zero. Visits y = (I - U~)^-1 e_s; a stopping stage is
// visited at most once, so its visits are the probability of reaching it.
// The first age there is the step count: sum over x of x 1_R' U~^x e_s =
// 1_R' U~ (I - U~)^-2 e_s.
void fill_first_reproduction(const stage_split& split, int32_t stage, life_table& table) {
  const int32_t n = split.n;
  const std::vector<bool> reproductive = reproductive_stages(n, split.f);
  auto stopped = std::make_unique<real_matrix>(split.u);
  for (int32_t j = 1; j <= n; ++j)
    if (reproductive[j])
      for (int32_t i = 1; i <= n; ++i) (*stopped)[i][j] = 0;
  lu_factors f;
  if (!factor_complement(n, *stopped, f)) return;
  real_vector visits = unit_vector(stage);
  lu_solve(f, visits);
  real_vector twice = visits;
  lu_solve(f, twice);
  real_vector after{};
  matrix_vector(n, *stopped, twice, after);
  real probability = 0;
  real weighted_age = 0;
  for (int32_t j = 1; j <= n; ++j)
    if (reproductive[j]) probability += visits[j], weighted_age += after[j];
  table.reproduction_probability = probability;
  if (probability > 0) table.first_reproduction_age = weighted_age / probability;
}

}  // namespace

bool split_marked(engine& e, int32_t m, stage_split& split) {
  const matrix_record& mat = e.st.mats[m];
  if (mat.mark_count == 0) return false;
  split.n = mat.size;
  split.u = mat.value;
  split.f = real_matrix{};
  for (const marked_entry& k : marked_entries(e, m)) {
    const real part = reproduction_part(k, mat.value);
    split.f[k.row][k.col] = part;
    split.u[k.row][k.col] = mat.value[k.row][k.col] - part;
  }
  return true;
}

analysis_status life_table_of(const stage_split& split, const life_table_request& request, life_table& table) {
  const int32_t n = split.n;
  if (!is_nonnegative(n, split.u) || !is_nonnegative(n, split.f))
    return analysis_status::failed("matrix is negative");
  lu_factors f;
  if (!factor_complement(n, split.u, f)) return analysis_status::failed("I - U is singular");
  if (!inverse_nonnegative(n, f)) return analysis_status::failed("survival part lets individuals live forever");
  table = life_table{};
  table.stage = request.stage;
  table.threshold = request.threshold;
  fill_schedule(split, request, table);
  fill_life_expectancy(n, f, request.stage, table);
  fill_first_reproduction(split, request.stage, table);
  return {};
}

analysis_status drive_life_table(engine& e, int32_t m, const life_table_request& request, life_table_sink& sink) {
  sink_messages messages(e, sink);
  const matrix_record& mat = e.st.mats[m];
  if (!is_finite_matrix(mat.size, mat.value)) return analysis_status::failed("matrix entry is not finite");
  if (request.stage < 1 || request.stage > mat.size) return analysis_status::failed("stage out of range");
  if (!(request.threshold > 0 && request.threshold < 1))
    return analysis_status::failed("threshold must lie between 0 and 1");
  auto split = std::make_unique<stage_split>();
  if (!split_marked(e, m, *split)) return analysis_status::failed("no reproduction entries marked with #");
  life_table table;
  if (analysis_status status = life_table_of(*split, request, table); !status.ok) return status;
  sink.table(table);
  return {};
}

}  // namespace kav
