/*
 * Computes the descriptors of table matrices and writes them as CSV. describe_table makes one
 * silent engine and passes every matrix through describe_matrix, which runs the matrix analyses,
 * adds flags and solves for the life expectancy from U. Figures are optional values: an analysis
 * that fails leaves its figure unset, mostly with a note, and the CSV cell stays empty. The engine
 * carries numerical state from one matrix to the next, so the random start is reset for each one.
 */
#include "jcompadre_descriptors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "jcompadre_model.h"
#include "jcsv.h"
#include "jengine.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_eigen.h"
#include "jmatrix_prop.h"
#include "jmatrix_values.h"

namespace kav {

namespace {

// The engine's messages are not the table's: they are dropped, and the
// outcome read from the analyses' statuses instead.
class silent_output final : public text_output {
 public:
  void write_line(std::string_view) override {}
  void write_block(const std::vector<std::string>&) override {}
  void module_error(std::string_view, std::string_view) override {}
  // The one message that is not dropped: it goes to stderr and the whole process ends with status
  // 2, so the caller never gets control back.
  void fatal(std::string_view prefix, std::string_view message) override {
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                 static_cast<int>(message.size()), message.data());
    std::exit(2);
  }
};

// Meant for a status other than ok. A leading eigenvalue whose real part is within 1e-12 of zero
// is reported as nilpotent; this test must come before the general "<= 0" case, which has the same
// status.
std::string eigen_note(const dominant_eigen& d) {
  if (d.status == eigen_status::not_positive && std::fabs(d.values.values[1].re) <= 1e-12L)
    return "nilpotent (lambda = 0)";
  if (d.status == eigen_status::not_positive) return "dominant eigenvalue <= 0";
  if (d.status == eigen_status::complex_dominant) return "no real dominant eigenvalue";
  return "eigenvalues not found";
}

void describe_eigen(compadre_descriptors& out, const dominant_eigen& d) {
  out.lambda = d.lambda;
  // Zero stands for "not given" in both rho and period. A missing damping ratio is noted; a
  // missing period just leaves its cell empty.
  if (d.rho != 0) out.damping_ratio = d.rho;
  else out.notes.emplace_back("no subdominant eigenvalue (damping ratio)");
  if (d.period != 0) out.period = d.period;
}

const char* r0_reason(r0_outcome outcome) {
  switch (outcome) {
    case r0_outcome::no_convergence: return "singular I - U (the survival part does not shrink)";
    case r0_outcome::not_positive: return "R0 <= 0";
    case r0_outcome::eigen_failure: return "eigenvalues of F N not found";
    case r0_outcome::complex_dominant: return "no real dominant eigenvalue of F N";
    case r0_outcome::found:
    case r0_outcome::not_computed: break;
  }
  return "not computed";
}

// When R0 is missing, the first cause that applies is noted. The split is tested before the marks
// because marked_reproduction gives none for an indivisible matrix, which would otherwise read as
// "no reproduction". Needs out.lambda, so describe_eigen has to run first.
void describe_demography(compadre_descriptors& out, const demography& dem, const compadre_matrix& m) {
  if (dem.r0) out.r0 = *dem.r0;
  else if (m.split == "Indivisible") out.notes.emplace_back("R0: indivisible split");
  else if (dem.reducible) out.notes.emplace_back("R0: reducible (a stage absent from the stable distribution)");
  else if (!dem.has_marks) out.notes.emplace_back("R0: no reproduction");
  else out.notes.push_back(std::string("R0: ") + r0_reason(dem.r0_result));
  if (dem.tbar) out.t = *dem.tbar;
  // The time in which growth by lambda per step reaches R0: R0 = 4 and lambda = 2 give log 4 / log
  // 2 = 2 steps. Both logarithms need positive arguments, and lambda = 1 would divide by zero.
  if (out.r0 && out.lambda && *out.r0 > 0 && *out.lambda > 0 && *out.lambda != 1)
    out.generation_time = std::log(*out.r0) / std::log(*out.lambda);
  else if (out.r0)
    out.notes.emplace_back("generation time: lambda = 1 or R0 <= 0");
}

// Positive is judged against the largest absolute entry: with a largest entry of 2, each entry
// must exceed 2e-12, so rounding noise does not count as positive. The negated comparison also
// refuses NaN, and an all-zero vector gives false. Vectors here are indexed from 1.
bool all_positive(int32_t n, const real_vector& v) {
  real largest = 0;
  for (int32_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(v[i]));
  for (int32_t i = 1; i <= n; ++i)
    if (!(v[i] > 1e-12L * largest)) return false;
  return largest > 0;
}

// The analyses of `prop` on the matrix as its model file holds it (the
// same values: plain_decimal reads back exactly; the same marks), without
// compiling the file: a store reset per matrix would cost more than all
// the analyses.
void describe_values(engine& e, compadre_descriptors& out, const compadre_matrix& m) {
  // The eigenvector iteration's random start as a fresh initialisation
  // leaves it: a row's figures are those of `prop` on its own file, not
  // dependent on the rows before it.
  reset_start_generator(e);
  const int32_t n = m.a.n;
  const std::unique_ptr<real_matrix> a = new_matrix();
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*a)[i][j] = m.a.at(i, j);
  const std::vector<marked_entry> marks = marked_reproduction(m);
  classification c;
  classify_values(n, *a, c);
  // Set before the eigenvalues are tried, so both answers survive the early return when no usable
  // dominant eigenvalue is found.
  out.irreducible = c.irreducible;
  out.primitive = c.primitive;
  const dominant_eigen d = analyse_eigenvalues(e, n, *a);
  if (d.status != eigen_status::ok) {
    out.notes.push_back(eigen_note(d));
    return;
  }
  describe_eigen(out, d);
  const stable_vectors sv = analyse_vectors(e, n, *a, d.lambda);
  e.math.error = false;
  if (d.repeated) out.notes.emplace_back("dominant eigenvalue repeated");
  // Here a failure gives false and not an unset value: without a usable v, or with a repeated
  // dominant eigenvalue, the matrix is reported as not ergodic.
  out.ergodic = sv.v_ok && !d.repeated && all_positive(n, sv.v);
  if (!sv.w_ok) out.notes.emplace_back("no stable distribution");
  // Without a stable distribution the demography goes on only where the age formulas apply; the
  // Markov chain handed over below is then an empty one.
  if (!age_formulas_apply(n, *a, marks, c) && !sv.w_ok) return;
  const real_vector w = settled_distribution(n, sv.w, c.irreducible);
  const markov_chain mc = sv.w_ok ? make_markov_chain(n, *a, d.lambda, w) : markov_chain{};
  describe_demography(out, analyse_demography(e, n, *a, marks, c, d.lambda, d.r, mc), m);
  reset_errors(e);
}

// Each test asks first whether the value is set, then what it is, so a matrix that was not
// classified gets no flag. "imprimitive" is given only to irreducible matrices; a reducible one
// gets just "reducible".
void add_analysis_flags(compadre_descriptors& out) {
  if (out.irreducible && !*out.irreducible) out.flags.emplace_back("reducible");
  if (out.irreducible && *out.irreducible && out.primitive && !*out.primitive) out.flags.emplace_back("imprimitive");
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : "; ") + p;
  return s;
}

std::string number_cell(const std::optional<long double>& x) {
  if (!x) return "";
  char buffer[64];
  // At most 17 significant digits, trailing zeros dropped; an unset figure has already returned as
  // an empty cell.
  std::snprintf(buffer, sizeof buffer, "%.17Lg", *x);
  return buffer;
}

std::string logical_cell(const std::optional<bool>& x) { return !x ? "" : *x ? "TRUE" : "FALSE"; }

}  // namespace

// For U with rows (0, 0) and (0.5, 0), I - U has rows (1, 0) and (-0.5, 1). Elimination turns b =
// (1, 0) into (1, 0.5), and the sum 1.5 is the expectancy: one step in stage 1 and half a step in
// stage 2. value is written only on success, reason only on failure.
bool life_expectancy(const square_matrix& u, long double& value, std::string& reason) {
  if (u.empty()) {
    reason = "no survival part U";
    return false;
  }
  const int32_t n = u.n;
  // Solve (I - U) x = e1 by elimination with partial pivoting; the mean
  // life expectancy from stage 1 is the sum of x (column 1 of N).
  std::vector<long double> a(static_cast<size_t>(n * n));
  std::vector<long double> b(static_cast<size_t>(n), 0);
  b[0] = 1;
  // Counts from 0, unlike square_matrix::at, which counts from 1; hence the i + 1, j + 1 in the
  // loop below.
  auto at = [&](int32_t i, int32_t j) -> long double& { return a[static_cast<size_t>(i * n + j)]; };
  long double norm = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      at(i, j) = (i == j ? 1 : 0) - u.at(i + 1, j + 1);
      norm = std::max(norm, std::fabs(at(i, j)));
    }
  for (int32_t k = 0; k < n; ++k) {
    int32_t p = k;
    for (int32_t i = k + 1; i < n; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    // The limit is relative to the largest entry of I - U. The "<=" matters when that is zero: a
    // single stage with survival 1 gives I - U = 0, and the test 0 <= 0 still catches it before
    // the division.
    if (std::fabs(at(p, k)) <= 1e-15L * norm) {
      reason = "singular I - U";
      return false;
    }
    if (p != k) {
      for (int32_t j = 0; j < n; ++j) std::swap(at(p, j), at(k, j));
      std::swap(b[static_cast<size_t>(p)], b[static_cast<size_t>(k)]);
    }
    for (int32_t i = k + 1; i < n; ++i) {
      const long double f = at(i, k) / at(k, k);
      if (f == 0) continue;
      for (int32_t j = k; j < n; ++j) at(i, j) -= f * at(k, j);
      b[static_cast<size_t>(i)] -= f * b[static_cast<size_t>(k)];
    }
  }
  long double sum = 0;
  // Back substitution from the last row up. b is overwritten with x as it goes, so b[j] for j > i
  // already holds solved values.
  for (int32_t i = n - 1; i >= 0; --i) {
    long double s = b[static_cast<size_t>(i)];
    for (int32_t j = i + 1; j < n; ++j) s -= at(i, j) * b[static_cast<size_t>(j)];
    b[static_cast<size_t>(i)] = s / at(i, i);
    sum += b[static_cast<size_t>(i)];
  }
  value = sum;
  return true;
}

compadre_descriptors describe_matrix(engine& e, const compadre_matrix& m) {
  compadre_descriptors out;
  out.id = m.id;
  out.species = m.species;
  out.dimension = m.dimension;
  out.flags = data_flags(m);
  for (const long double x : m.a.entries)
    if (std::isnan(x)) {
      // One NaN would spread through every figure, so the row keeps only its identity, flags and
      // this note, even if U is complete.
      out.notes.emplace_back("NA entries");
      return out;
    }
  describe_values(e, out, m);
  // Must follow describe_values, which sets the two answers it reads.
  add_analysis_flags(out);
  // An indivisible split gets no life expectancy, even when the table has a matU for it.
  if (m.split == "Indivisible") {
    out.notes.emplace_back("life expectancy: indivisible split");
  } else {
    long double le = 0;
    std::string reason;
    if (life_expectancy(m.u, le, reason)) out.life_expectancy = le;
    else out.notes.push_back("life expectancy: " + reason);
  }
  return out;
}

std::vector<compadre_descriptors> describe_table(const compadre_table& table) {
  // Declared before the engine that is given it, so it is destroyed after the engine.
  silent_output quiet;
  const std::unique_ptr<engine> e = make_engine(program_kind::kavc, quiet);
  std::vector<compadre_descriptors> rows;
  rows.reserve(table.matrices.size());
  for (const compadre_matrix& m : table.matrices) rows.push_back(describe_matrix(*e, m));
  return rows;
}

// The header and the cells below are two separate lists of 15 columns: a column added to or moved
// in one must be changed in the other too. Texts go through csv_quoted; flags and notes each share
// one cell, joined by "; ".
std::string descriptors_csv(const std::vector<compadre_descriptors>& rows) {
  std::string out =
      "\"MatrixID\",\"SpeciesAccepted\",\"MatrixDimension\",\"lambda\",\"damping_ratio\",\"period\",\"R0\","
      "\"generation_time\",\"T\",\"life_expectancy\",\"irreducible\",\"primitive\",\"ergodic\",\"flags\",\"notes\"\n";
  for (const compadre_descriptors& r : rows) {
    out += csv_quoted(r.id) + "," + csv_quoted(r.species) + "," + std::to_string(r.dimension) + "," +
           number_cell(r.lambda) + "," + number_cell(r.damping_ratio) + "," + number_cell(r.period) + "," +
           number_cell(r.r0) + "," + number_cell(r.generation_time) + "," + number_cell(r.t) + "," +
           number_cell(r.life_expectancy) + "," + logical_cell(r.irreducible) + "," + logical_cell(r.primitive) +
           "," + logical_cell(r.ergodic) + "," + csv_quoted(joined(r.flags)) + "," + csv_quoted(joined(r.notes)) +
           "\n";
  }
  return out;
}

}  // namespace kav
