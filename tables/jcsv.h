// Reading a comma-separated table as R's write.csv writes it: fields in
// double quotes may hold commas, line ends and doubled quotes; a UTF-8 byte
// order mark and CR LF line ends are taken as they come. The first record
// is the header. A record that cannot be read (a wrong number of fields, a
// quoted field left open at the end of the file, text after a closing
// quote, bytes that are not UTF-8) is set aside with its row number and
// the reason, and the others are read on.
//
// Plain data in and out, no engine: the table code and any binding read
// the same structure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

struct csv_field {
  std::string text;
  bool quoted = false;  // an unquoted NA is R's missing value, a quoted "NA" is text
};

struct csv_record {
  int64_t row = 0;   // 1-based number of the data row (the header is row 0)
  int64_t line = 0;  // line of the file where the record starts
  std::vector<csv_field> fields;
};

struct csv_row_error {
  int64_t row = 0;
  int64_t line = 0;
  std::string reason;
};

struct csv_table {
  std::vector<std::string> header;
  std::vector<csv_record> records;  // the rows read, in order
  std::vector<csv_row_error> errors;  // the rows set aside, in order
  // The column of a header name, or -1.
  int32_t column(std::string_view name) const;
};

// The table in text (the whole file's content).
csv_table read_csv(std::string_view text);

// The table in the file at path; false with `error` set when the file
// cannot be read at all.
bool read_csv_file(const std::string& path, csv_table& table, std::string& error);

// Whether a field is R's missing value: an unquoted NA or an empty field.
bool is_missing(const csv_field& field);

// The field as R's write.csv writes text: in double quotes, a quote doubled.
std::string csv_quoted(std::string_view text);

}  // namespace kav
