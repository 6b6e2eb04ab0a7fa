/*
 * Turns the records of a CSV table into matrices with their metadata, and collects the rows that
 * cannot be used. compadre_from_csv hands each record to read_row, which parses the four matrices,
 * checks that their orders agree and copies the text columns. A failure travels back as false with
 * a reason, and becomes an error entry beside those the CSV reader had already found. One bad row
 * therefore never stops the others.
 */
#include "jcompadre.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kav {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The text between the brackets, or false.
bool bracketed(std::string_view text, std::string_view& inside) {
  text = trimmed(text);
  // The size test keeps a lone "[" or "]" from the substr below, where size() - 2 would wrap
  // round.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  inside = text.substr(1, text.size() - 2);
  return true;
}

// NA becomes NaN, and that is the only way a NaN gets into a matrix: a literal "nan" or "inf"
// fails the isfinite test at the end.
bool parse_number(std::string_view token, long double& value) {
  if (token == "NA") {
    value = std::numeric_limits<long double>::quiet_NaN();
    return true;
  }
  // strtold needs a terminated string, which a view into a longer text does not give.
  const std::string s(token);
  char* end = nullptr;
  errno = 0;
  value = std::strtold(s.c_str(), &end);
  // The whole token must be consumed, so "1.5x" is refused; a value out of range is refused
  // through errno, which is why it is cleared before the call.
  return end == s.c_str() + s.size() && errno == 0 && std::isfinite(value);
}

// The field of a column by name, or an empty text.
std::string field_text(const csv_table& csv, const csv_record& r, std::string_view name) {
  const int32_t k = csv.column(name);
  // An absent column and an NA field look the same to the caller: both give an empty text.
  if (k < 0 || is_missing(r.fields[static_cast<size_t>(k)])) return "";
  return r.fields[static_cast<size_t>(k)].text;
}

// Matrix column `name` of the record into m; an absent or NA column leaves
// m empty when `required` is false. False with the reason otherwise.
bool matrix_field(const csv_table& csv, const csv_record& r, std::string_view name, bool required,
                  square_matrix& m, std::string& reason) {
  const std::string text = field_text(csv, r, name);
  if (text.empty()) {
    if (!required) return true;
    reason = std::string(name) + " missing";
    return false;
  }
  if (!parse_matrix_text(text, m, reason)) {
    reason = std::string(name) + ": " + reason;
    return false;
  }
  return true;
}

bool read_row(const csv_table& csv, const csv_record& r, compadre_matrix& m, std::string& reason) {
  m.row = r.row;
  m.id = field_text(csv, r, "MatrixID");
  if (m.id.empty()) m.id = std::to_string(r.row);
  m.species = field_text(csv, r, "SpeciesAccepted");
  // Evaluation stops at the first matrix that fails, so reason names that one. Only matA is
  // required; the other three may stay empty.
  if (!matrix_field(csv, r, "matA", true, m.a, reason) || !matrix_field(csv, r, "matU", false, m.u, reason) ||
      !matrix_field(csv, r, "matF", false, m.f, reason) || !matrix_field(csv, r, "matC", false, m.c, reason))
    return false;
  m.dimension = m.a.n;
  // Later code indexes U, F and C with the order of A, so a part that is present must have exactly
  // that order. Empty parts are passed over, and users test for them with empty().
  for (const square_matrix* part : {&m.u, &m.f, &m.c})
    if (!part->empty() && part->n != m.a.n) {
      reason = "matrices of different orders";
      return false;
    }
  const std::string declared = field_text(csv, r, "MatrixDimension");
  // Compared as text: for a matrix of order 3 the column must read "3". A table without the
  // column, or with NA in it, passes.
  if (!declared.empty() && declared != std::to_string(m.a.n)) {
    reason = "matA has order " + std::to_string(m.a.n) + ", MatrixDimension " + declared;
    return false;
  }
  m.stages = parse_stage_names(field_text(csv, r, "MatrixClassAuthor"));
  // Names that do not match the stages one to one are dropped without rejecting the row, so stages
  // is either empty or has one name per stage.
  if (!m.stages.empty() && static_cast<int32_t>(m.stages.size()) != m.a.n) m.stages.clear();
  m.authors = field_text(csv, r, "Authors");
  m.journal = field_text(csv, r, "Journal");
  m.year = field_text(csv, r, "YearPublication");
  m.doi = field_text(csv, r, "DOI_ISBN");
  m.split = field_text(csv, r, "MatrixSplit");
  m.composite = field_text(csv, r, "MatrixComposite");
  m.survival_issue = field_text(csv, r, "SurvivalIssue");
  m.population = field_text(csv, r, "MatrixPopulation");
  m.country = field_text(csv, r, "Country");
  return true;
}

}  // namespace

// Splits the bracketed text at blanks, tabs and line ends, then takes the order from the number of
// entries. m is written only at the very end, so a failed parse leaves it as it was.
bool parse_matrix_text(std::string_view text, square_matrix& m, std::string& reason) {
  std::string_view inside;
  if (!bracketed(text, inside)) {
    reason = "not a bracketed list";
    return false;
  }
  std::vector<long double> values;
  size_t at = 0;
  while (at < inside.size()) {
    while (at < inside.size() && (inside[at] == ' ' || inside[at] == '\n' || inside[at] == '\t')) ++at;
    if (at >= inside.size()) break;
    size_t end = at;
    while (end < inside.size() && inside[end] != ' ' && inside[end] != '\n' && inside[end] != '\t') ++end;
    long double v = 0;
    if (!parse_number(inside.substr(at, end - at), v)) {
      reason = "'" + std::string(inside.substr(at, end - at)) + "' is not a number";
      return false;
    }
    values.push_back(v);
    at = end;
  }
  // The rounded root is squared again to test the count: 9 entries give 3 and 3 * 3 = 9, while 8
  // entries also round to 3 and are refused because 9 is not 8.
  const auto n = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(values.size()))));
  if (values.empty() || static_cast<size_t>(n) * static_cast<size_t>(n) != values.size()) {
    reason = std::to_string(values.size()) + " entries, not a square matrix";
    return false;
  }
  m.n = n;
  m.entries = std::move(values);
  return true;
}

// Text without brackets gives no names. Otherwise there is one name more than there are "||"
// separators, blanks trimmed and empty names kept, so "[x||]" gives "x" and "".
std::vector<std::string> parse_stage_names(std::string_view text) {
  std::vector<std::string> names;
  std::string_view inside;
  if (!bracketed(text, inside)) return names;
  for (;;) {
    const size_t bar = inside.find("||");
    // At the last name bar is npos, and substr then takes all that remains.
    names.emplace_back(trimmed(inside.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    inside.remove_prefix(bar + 2);
  }
  return names;
}

std::string row_error_text(const csv_row_error& bad) {
  return "row " + std::to_string(bad.row) + " (line " + std::to_string(bad.line) + "): " + bad.reason;
}

std::string rows_read_text(const compadre_table& t, const std::string& file) {
  // The total is matrices plus errors: 8 matrices and 2 errors read "8 of 10 rows".
  return std::to_string(t.matrices.size()) + " of " + std::to_string(t.matrices.size() + t.errors.size()) +
         " rows read from " + file;
}

compadre_table compadre_from_csv(const csv_table& csv) {
  compadre_table t;
  t.errors = csv.errors;
  for (const csv_record& r : csv.records) {
    compadre_matrix m;
    std::string reason;
    // A row that fails may have filled part of m; that m is discarded and only its row, line and
    // reason are kept.
    if (read_row(csv, r, m, reason)) t.matrices.push_back(std::move(m));
    else t.errors.push_back({r.row, r.line, reason});
  }
  // Errors in row order, whichever reader found them.
  std::stable_sort(t.errors.begin(), t.errors.end(),
                   [](const csv_row_error& x, const csv_row_error& y) { return x.row < y.row; });
  return t;
}

}  // namespace kav
