// The matrices of a COMPADRE or COMADRE flat table: one row per matrix,
// metadata columns, then matA, matU, matF, matC as row-major "[a b c d]"
// strings (NA for an unknown entry) and the stage names as "[x||y]".
// A row whose matrices cannot be read is set aside with its row number and
// the reason; the others are read on.
//
// Plain data in and out (no engine), so that any front end or binding can
// call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jcsv.h"

namespace kav {

// A square matrix, row-major; NaN for an NA entry.
struct square_matrix {
  int32_t n = 0;
  std::vector<long double> entries;
  long double at(int32_t i, int32_t j) const { return entries[static_cast<size_t>((i - 1) * n + (j - 1))]; }
  bool empty() const { return n == 0; }
};

struct compadre_matrix {
  int64_t row = 0;     // data row of the table
  std::string id;      // MatrixID, or the row number when the table has none
  std::string species;
  int32_t dimension = 0;
  square_matrix a, u, f, c;  // c empty (all zero) when the table has no matC
  std::vector<std::string> stages;  // MatrixClassAuthor, one per stage (may be empty)
  std::string authors, journal, year, doi, split, composite, survival_issue, population, country;
};

struct compadre_table {
  std::vector<compadre_matrix> matrices;
  std::vector<csv_row_error> errors;  // rows set aside by the CSV reader or here
};

// The matrices of a table already read.
compadre_table compadre_from_csv(const csv_table& csv);

// "[a b c d]" as a square matrix; false with the reason when the text is
// not a bracketed list of numbers and NA whose count is a square.
bool parse_matrix_text(std::string_view text, square_matrix& m, std::string& reason);

// The report of a row set aside, as every front end writes it:
// "row N (line L): reason" (after its "Import - " prefix).
std::string row_error_text(const csv_row_error& bad);

// "N of M rows read from FILE".
std::string rows_read_text(const compadre_table& t, const std::string& file);

// "[x||y]" as its names; an empty list for an empty or NA field.
std::vector<std::string> parse_stage_names(std::string_view text);

}  // namespace kav
