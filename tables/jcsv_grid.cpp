/*
 * Builds CSV text in one growing string, from single calls or from a whole grid. The number, text
 * and missing calls go through start_field, which writes the comma and counts the field, so that
 * surplus fields are dropped and end_row knows how much to pad. csv_text drives a csv_writer cell
 * by cell and takes its string.
 */
#include "jcsv_grid.h"

#include <cmath>
#include <cstdio>

namespace kav {

namespace {
constexpr std::string_view record_end = "\r\n";

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
}  // namespace

std::string csv_number_text(real x) {
  // printf would write nan and inf, so the three special values are spelled out before it.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
  return buffer;
}

csv_writer::csv_writer(const std::vector<std::string>& header) : columns_(header.size()) {
  for (const std::string& name : header) {
    start_field();
    append_quoted(out_, name);
  }
  out_ += record_end;
  fields_in_row_ = 0;
}

bool csv_writer::start_field() {
  if (fields_in_row_ >= columns_) return false;
  if (fields_in_row_ > 0) out_ += ',';
  ++fields_in_row_;
  return true;
}

void csv_writer::number(real x) {
  if (start_field()) out_ += csv_number_text(x);
}

void csv_writer::text(std::string_view field) {
  if (start_field()) append_quoted(out_, field);
}

void csv_writer::missing() {
  if (start_field() && columns_ == 1) out_ += "\"\"";
}

void csv_writer::end_row() {
  // A blank line is skipped by both readers: a row of one missing field
  // is written as an empty quoted field, which they read as missing.
  if (columns_ == 1 && fields_in_row_ == 0) out_ += "\"\"";
  // Each pass adds one comma: with three columns and one field written, two passes give two empty
  // fields.
  while (start_field()) {
  }
  out_ += record_end;
  fields_in_row_ = 0;
}

std::string csv_writer::take() {
  // A row already closed has a count of 0, so no extra record is added.
  if (fields_in_row_ > 0) end_row();
  return std::move(out_);
}

std::string csv_text(const csv_grid& grid) {
  csv_writer writer(grid.header);
  for (const std::vector<csv_cell>& row : grid.rows) {
    for (const csv_cell& cell : row) {
      switch (cell.what) {
        case csv_cell::kind::missing: writer.missing(); break;
        case csv_cell::kind::text: writer.text(cell.text); break;
        case csv_cell::kind::number: writer.number(cell.value); break;
      }
    }
    writer.end_row();
  }
  return writer.take();
}

}  // namespace kav
