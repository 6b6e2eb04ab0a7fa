// A grid of cells as CSV text: what every window of kav writes for "Copy
// as CSV" and "Save as CSV...", so that R's read.csv and pandas.read_csv
// read it as it stands.
//
// - One header row; every row padded with empty cells to the header's
//   width (a shorter row never shifts the columns of the next one).
// - Text fields (the header's too) in double quotes, a quote doubled, as
//   R's write.csv writes them; commas, quotes and line ends inside a field
//   stay in it (RFC 4180). The text is UTF-8, without a byte order mark
//   (read.csv would keep one in the first column's name).
// - Numbers unquoted, written "%.21Lg": the model's values are 80-bit
//   long doubles, and 21 significant digits are the fewest that tell any
//   two of them apart, so strtold (or numpy.longdouble) reads back the
//   very value; a reader that keeps doubles rounds the text once, to the
//   double nearest the value. 17 digits would round away 11 bits of the
//   64-bit significand before the file is even read.
// - NaN and the infinities as "NaN", "Inf" and "-Inf", which both readers
//   take for those values; a missing value (a result that is undefined,
//   an empty cell) is an empty field ("" when it is a row's only field:
//   both readers skip a blank line).
// - Records end with CR LF, RFC 4180's line end, which both readers take.
//
// No Qt: the windows turn their grids into calls of csv_writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jtypes.h"

namespace kav {

// A number as a CSV field ("%.21Lg", "NaN", "Inf", "-Inf").
std::string csv_number_text(real x);

// Builds the CSV text record by record: the header first, then each row's
// fields in order, each row closed by end_row.
class csv_writer {
 public:
  explicit csv_writer(const std::vector<std::string>& header);

  void number(real x);
  void text(std::string_view field);
  void missing();
  // Ends the row, first padding it with empty fields to the header's
  // width; fields beyond the header's width are not written.
  void end_row();

  std::size_t columns() const { return columns_; }
  // The whole text; the row being written, if any, is ended first.
  std::string take();

 private:
  // The separator before the next field, or false when the row is full.
  bool start_field();

  std::string out_;
  std::size_t columns_;
  std::size_t fields_in_row_ = 0;
};

// One cell of a grid handed over whole.
struct csv_cell {
  enum class kind { missing, text, number };
  kind what = kind::missing;
  std::string text;
  real value = 0;

  static csv_cell of_text(std::string t) { return {kind::text, std::move(t), 0}; }
  static csv_cell of_number(real x) { return {kind::number, {}, x}; }
};

struct csv_grid {
  std::vector<std::string> header;
  std::vector<std::vector<csv_cell>> rows;
};

// The grid as CSV text.
std::string csv_text(const csv_grid& grid);

}  // namespace kav
