#include "jcsv.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kav {

namespace {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t code = 0;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { extra = 1; code = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { extra = 2; code = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { extra = 3; code = c & 0x07; }
    else return false;
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

// The reader's position in the text and the record it is building.
struct csv_reader {
  std::string_view text;
  size_t at = 0;
  int64_t line = 1;

  bool at_end() const { return at >= text.size(); }
  char peek() const { return text[at]; }
  // A line end: LF, CR LF or a lone CR; consumed, true when there was one.
  bool take_line_end() {
    if (at_end()) return false;
    if (peek() == '\n') { ++at; ++line; return true; }
    if (peek() == '\r') {
      ++at;
      if (!at_end() && peek() == '\n') ++at;
      ++line;
      return true;
    }
    return false;
  }
};

// One quoted field, the opening quote already taken. The reason is set when
// the field is left open at the end of the text.
void quoted_field(csv_reader& r, csv_field& field, std::string& reason) {
  field.quoted = true;
  for (;;) {
    if (r.at_end()) {
      reason = "quoted field not closed at the end of the file";
      return;
    }
    const char c = r.peek();
    if (c == '"') {
      ++r.at;
      if (!r.at_end() && r.peek() == '"') {
        field.text += '"';
        ++r.at;
        continue;
      }
      return;
    }
    if (c == '\r' || c == '\n') {  // a line end inside the field is kept as LF
      r.take_line_end();
      field.text += '\n';
      continue;
    }
    field.text += c;
    ++r.at;
  }
}

// One record from the reader's position to its line end (or the end of the
// text); the reason is set when it cannot be read, and the rest of its
// line is then skipped.
std::vector<csv_field> next_record(csv_reader& r, std::string& reason) {
  std::vector<csv_field> fields(1);
  for (;;) {
    if (r.at_end() || r.take_line_end()) return fields;
    const char c = r.peek();
    if (c == ',') {
      ++r.at;
      fields.emplace_back();
      continue;
    }
    csv_field& field = fields.back();
    if (c == '"' && field.text.empty() && !field.quoted) {
      ++r.at;
      quoted_field(r, field, reason);
      if (!reason.empty()) return fields;
      if (!r.at_end() && r.peek() != ',' && r.peek() != '\r' && r.peek() != '\n') {
        reason = "text after a closing quote";
        while (!r.at_end() && !r.take_line_end()) ++r.at;
        return fields;
      }
      continue;
    }
    field.text += c;
    ++r.at;
  }
}

std::string count_reason(size_t got, size_t expected) {
  return std::to_string(got) + (got == 1 ? " field, " : " fields, ") + std::to_string(expected) + " expected";
}

bool fields_are_utf8(const std::vector<csv_field>& fields) {
  for (const csv_field& f : fields)
    if (!is_utf8(f.text)) return false;
  return true;
}

}  // namespace

int32_t csv_table::column(std::string_view name) const {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int32_t>(i);
  return -1;
}

csv_table read_csv(std::string_view text) {
  csv_table table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  csv_reader r{text};
  bool have_header = false;
  int64_t row = 0;
  while (!r.at_end()) {
    const int64_t line = r.line;
    std::string reason;
    std::vector<csv_field> fields = next_record(r, reason);
    if (reason.empty() && fields.size() == 1 && fields[0].text.empty() && !fields[0].quoted) continue;  // blank line
    if (!have_header) {
      have_header = true;
      for (csv_field& f : fields) table.header.push_back(std::move(f.text));
      continue;
    }
    ++row;
    if (reason.empty() && fields.size() != table.header.size())
      reason = count_reason(fields.size(), table.header.size());
    if (reason.empty() && !fields_are_utf8(fields)) reason = "text that is not UTF-8";
    if (!reason.empty()) {
      table.errors.push_back({row, line, reason});
      continue;
    }
    table.records.push_back({row, line, std::move(fields)});
  }
  return table;
}

bool read_csv_file(const std::string& path, csv_table& table, std::string& error) {
  // A directory opens as a stream that reads nothing: it is no empty table.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read " + path;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  table = read_csv(content.str());
  return true;
}

bool is_missing(const csv_field& field) {
  return !field.quoted && (field.text.empty() || field.text == "NA");
}

std::string csv_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace kav
