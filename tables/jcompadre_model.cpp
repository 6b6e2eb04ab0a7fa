/*
 * Writes a table matrix as the text of a model file and finds the problems in its data.
 * compadre_model_text puts comment lines first, then the matrix with its reproduction marks, then
 * the vector and its variables. data_flags, mixed_entries and marked_reproduction share
 * reproduction_at, so they agree on what counts as reproduction: F + C, with an unknown part taken
 * as zero. Numbers pass through plain_decimal, so that the file reads back to the same values.
 */
#include "jcompadre_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kav {

namespace {

// The digits and decimal exponent of x written with `digits` significant
// digits in exponent form, as plain decimal text.
std::string expand_exponent_form(const std::string& text) {
  // "2.5e-03" has digits 25 and point = -2, giving "0." + "00" + "25" = 0.0025. "1.2e+03" has
  // digits 12 and point = 4, giving 1200. "1.25e+01" has digits 125 and point = 2, giving 12.5.
  const size_t e_at = text.find('e');
  std::string mantissa = text.substr(0, e_at);
  const int exponent = std::atoi(text.c_str() + e_at + 1);
  std::string sign;
  if (mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits += c;
  // digits d1 d2 ... with the point after d1, times 10^exponent.
  const int point = 1 + exponent;  // digits before the point
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  // Trailing zeros go only when there is a point; in a whole number such as 1200 they are part of
  // the value.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return sign + out;
}

// An unknown entry does not count as nonzero, so it never makes an entry mixed or marked.
bool nonzero(long double x) { return x != 0 && !std::isnan(x); }

long double reproduction_at(const compadre_matrix& m, int32_t i, int32_t j) {
  long double r = 0;
  if (!m.f.empty() && !std::isnan(m.f.at(i, j))) r += m.f.at(i, j);
  if (!m.c.empty() && !std::isnan(m.c.at(i, j))) r += m.c.at(i, j);
  return r;
}

bool has_na(const square_matrix& s) {
  for (const long double x : s.entries)
    if (std::isnan(x)) return true;
  return false;
}

bool is_indivisible(const compadre_matrix& m) { return m.split == "Indivisible"; }

// The comment lines of a text that may hold line ends.
void comment(std::ostringstream& out, const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) out << "{ " << line << "\n";
}

std::string source_text(const compadre_matrix& m) {
  std::string s = m.authors.empty() ? "unknown authors" : m.authors;
  if (!m.journal.empty()) s += ", " + m.journal;
  if (!m.year.empty()) s += " " + m.year;
  if (!m.doi.empty()) s += ", " + m.doi;
  return s;
}

}  // namespace

// Tries 1, 2, ... significant digits and stops at the first text that strtold reads back as
// exactly x; 21 digits are enough for any 80-bit value. x must be finite, as NaN has no exponent
// form to expand; callers here leave unknown entries out beforehand.
std::string plain_decimal(long double x) {
  if (x == 0) return "0";
  char buffer[64];
  for (int digits = 1; digits <= 21; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, x);
    if (std::strtold(buffer, nullptr) == x) break;
  }
  return expand_exponent_form(buffer);
}

// Entries, counted from 1 and row by row, where both survival and reproduction are present.
// Without U, or without both F and C, nothing can be told apart and the list is empty.
std::vector<std::pair<int32_t, int32_t>> mixed_entries(const compadre_matrix& m) {
  std::vector<std::pair<int32_t, int32_t>> out;
  if (m.u.empty() || (m.f.empty() && m.c.empty())) return out;
  for (int32_t i = 1; i <= m.a.n; ++i)
    for (int32_t j = 1; j <= m.a.n; ++j)
      if (nonzero(m.u.at(i, j)) && reproduction_at(m, i, j) != 0) out.emplace_back(i, j);
  return out;
}

std::vector<std::string> data_flags(const compadre_matrix& m) {
  std::vector<std::string> flags;
  const int32_t n = m.a.n;
  const bool na = has_na(m.a) || has_na(m.u) || has_na(m.f) || has_na(m.c);
  if (na) flags.emplace_back("NA entries");
  if (!m.u.empty()) {
    for (int32_t j = 1; j <= n; ++j) {
      long double column = 0;
      for (int32_t i = 1; i <= n; ++i) column += m.u.at(i, j);
      // An NA in the column makes the sum NaN and this comparison false, so such a column is not
      // flagged. One flag serves the whole matrix, hence the break.
      if (column > 1) {
        flags.emplace_back("column survival above 1");
        break;
      }
    }
    bool differs = false;
    for (int32_t i = 1; i <= n && !differs; ++i)
      for (int32_t j = 1; j <= n && !differs; ++j) {
        const long double sum = m.u.at(i, j) + reproduction_at(m, i, j);
        const long double a = m.a.at(i, j);
        // The tolerance is 1e-9 up to |a| = 1 and grows with a beyond that: 2e-7 for a = 200.
        // Entries where A or the sum is unknown are not compared.
        differs = !std::isnan(a) && !std::isnan(sum) && std::fabs(a - sum) > 1e-9L * std::max(1.0L, std::fabs(a));
      }
    if (differs) flags.emplace_back("A not equal to U + F + C");
  }
  bool reproduction = false;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) reproduction = reproduction || reproduction_at(m, i, j) != 0;
  // Also raised when the table has neither matF nor matC, as reproduction_at then gives 0
  // everywhere.
  if (!reproduction) flags.emplace_back("all-zero reproduction");
  if (!mixed_entries(m).empty()) flags.emplace_back("mixed entries");
  if (is_indivisible(m)) flags.emplace_back("indivisible split");
  return flags;
}

// A part is given only where survival shares the entry: a = 1.7 with u = 0.5 and f = 1.2 gets the
// part 1.2, while a = 1.2 from f alone is marked whole. The analyses and the model file both use
// this list, which keeps their figures alike.
std::vector<marked_entry> marked_reproduction(const compadre_matrix& m) {
  std::vector<marked_entry> out;
  if (is_indivisible(m)) return out;
  for (int32_t i = 1; i <= m.a.n; ++i)
    for (int32_t j = 1; j <= m.a.n; ++j) {
      const long double r = reproduction_at(m, i, j);
      if (!nonzero(m.a.at(i, j)) || r == 0) continue;
      const bool mixed = !m.u.empty() && nonzero(m.u.at(i, j));
      out.push_back({i, j, mixed ? std::optional<real>(r) : std::nullopt});
    }
  return out;
}

std::string no_model_text(const compadre_matrix& m) {
  return "row " + std::to_string(m.row) + ": NA entries in matA, no model file";
}

std::string compadre_model_text(const compadre_matrix& m) {
  // The empty text tells the caller there is no file to write; no_model_text gives the message for
  // it. Past this point every entry of A is finite, as plain_decimal needs.
  if (has_na(m.a)) return "";
  const int32_t n = m.a.n;
  std::ostringstream out;
  comment(out, (m.species.empty() ? std::string("Unnamed species") : m.species) + ", matrix " + m.id +
                   " of the table (row " + std::to_string(m.row) + ")");
  comment(out, "Source: " + source_text(m));
  if (!m.population.empty() || !m.country.empty())
    comment(out, "Population: " + m.population + (m.country.empty() ? "" : " (" + m.country + ")"));
  if (!m.composite.empty() || !m.split.empty())
    comment(out, "Matrix: " + m.composite + (m.split.empty() ? "" : ", " + m.split));
  for (int32_t i = 1; i <= n; ++i)
    if (static_cast<size_t>(i) <= m.stages.size()) comment(out, "Stage " + std::to_string(i) + ": " + m.stages[i - 1]);
  const std::vector<std::string> flags = data_flags(m);
  std::string flag_text;
  for (const std::string& f : flags) flag_text += (flag_text.empty() ? "" : "; ") + f;
  if (!flag_text.empty()) comment(out, "Flags: " + flag_text);
  out << "{ Entries marked # are reproduction (F + C of the table); in a#r only r of a is,\n"
         "{ the rest survival.\n";
  for (const auto& [i, j] : mixed_entries(m))
    comment(out, "Entry (" + std::to_string(i) + ", " + std::to_string(j) + ") holds survival " +
                     plain_decimal(m.u.at(i, j)) + " and reproduction " + plain_decimal(reproduction_at(m, i, j)));
  out << "\ndefmod pop(" << n << ")\nmat: a\nvec: n\n\ndefmat a(" << n << ")\n";
  // The mark of each entry: "" (none), "#" (whole) or "#r".
  std::vector<std::string> marks(static_cast<size_t>(n * n));
  // Stored at the same row-major index the loop below reads, so each mark lands right behind its
  // number: "1.7#1.2" for a mixed entry, "1.2#" for a whole one.
  for (const marked_entry& k : marked_reproduction(m))
    marks[static_cast<size_t>((k.row - 1) * n + (k.col - 1))] = k.part ? "#" + plain_decimal(*k.part) : "#";
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (j > 1) out << ", ";
      out << plain_decimal(m.a.at(i, j)) << marks[static_cast<size_t>((i - 1) * n + (j - 1))];
    }
    out << "\n";
  }
  out << "\ndefvec n(" << n << ")\n";
  // For n = 3 this writes "n1, n2, n3" and then "defvar n1 n2 n3 = 1"; the names must be the same
  // in both.
  for (int32_t i = 1; i <= n; ++i) out << (i > 1 ? ", " : "") << "n" << i;
  out << "\n\ndefvar";
  for (int32_t i = 1; i <= n; ++i) out << " n" << i;
  out << " = 1\n";
  return out.str();
}

}  // namespace kav
