/*
 * Turns typed text into numbers, giving nullopt instead of a partial or out-of-range value, and
 * widens grid columns to their texts.
 */
#include "ginput.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kav {

std::optional<int64_t> typed_integer(const QString& text) {
  const std::string s = text.trimmed().toLatin1().toStdString();
  // A sign counts only when something follows it; a lone "-" keeps start at 0 and fails the digit
  // test below.
  std::size_t start = s.size() > 1 && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Eighteen digits at most always fit an int64_t, so stoll cannot overflow.
  if (s.size() == start || s.size() - start > 18) return std::nullopt;
  for (std::size_t k = start; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::stoll(s);
}

std::optional<real> typed_real(const QString& text) {
  const std::string s = text.trimmed().toLatin1().toStdString();
  if (s.empty()) return std::nullopt;
  // Only decimal forms: strtold would also take hexadecimal, "inf", "nan".
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
          c == 'E'))
      return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const real value = std::strtold(s.c_str(), &end);
  // "1e" passes the character test, but strtold stops after the 1, so end falls short and the text
  // is refused.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

void fit_columns(QTableWidget& grid, int design_width) {
  grid.resizeColumnsToContents();
  for (int col = 0; col < grid.columnCount(); ++col)
    grid.setColumnWidth(col, std::max(design_width, grid.columnWidth(col)));
}

}  // namespace kav
