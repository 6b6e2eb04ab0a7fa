#include "jnumber.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kav {

namespace {

// One printf conversion, taken apart so that it can be written again with
// its '*' fields filled in and, for a real, with another conversion letter.
struct conversion {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  std::string length;  // hh, h, l, ll, L, z, j, t
  char letter = 0;
};

std::string spec_text(const conversion& c, const char* length) {
  std::string spec = "%" + c.flags;
  if (c.width >= 0) spec += std::to_string(c.width);
  if (c.precision >= 0) spec += "." + std::to_string(c.precision);
  return spec + length + c.letter;
}

template <typename T>
std::string c_format(const std::string& spec, T value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string padded(std::string text, const conversion& c) {
  if (c.width <= static_cast<int>(text.size())) return text;
  const std::string fill(static_cast<std::size_t>(c.width) - text.size(), ' ');
  return c.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

bool is_fixed_letter(char letter) { return letter == 'f' || letter == 'F'; }

// Whether x's fixed-point text by c, without its padding, runs over
// max_fixed_length characters. A value of 1e40 or more has more digits
// than that before the point alone; it is not written out to be measured,
// since writing the thousands of digits of a large long double costs
// milliseconds.
bool fixed_text_too_long(conversion c, real x) {
  const real magnitude = std::fabs(x);
  if (magnitude >= 1e40L) return true;
  // Below 1e19 at most 20 digits (after rounding) and the sign come before
  // the point: with up to 8 decimals the text fits, and the common case is
  // written only once.
  const int decimals = c.precision < 0 ? 6 : c.precision;
  if (magnitude < 1e19L && decimals <= 8) return false;
  c.width = -1;
  return c_format(spec_text(c, "L"), x).size() > static_cast<std::size_t>(max_fixed_length);
}

// The text of x by conversion c (a floating one), under the two rules.
std::string real_text(conversion c, real x) {
  if (std::isnan(x)) return padded(c.letter >= 'a' ? "nan" : "NAN", c);
  if (is_fixed_letter(c.letter) && std::isfinite(x) && fixed_text_too_long(c, x))
    c.letter = c.letter == 'f' ? 'e' : 'E';
  return c_format(spec_text(c, "L"), x);
}

bool is_flag(char ch) { return ch == '-' || ch == '+' || ch == ' ' || ch == '#' || ch == '0'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

int read_count(const char*& p) {
  int value = 0;
  while (is_digit(*p)) value = value * 10 + (*p++ - '0');
  return value;
}

std::string read_length(const char*& p) {
  std::string length;
  while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't') length += *p++;
  return length;
}

// x by %<width>.<precision>L<letter>, no width for 0 or below, a negative
// precision taken as 0.
std::string number_text(real x, int precision, int width, char letter) {
  conversion c;
  c.width = width > 0 ? width : -1;
  c.precision = precision < 0 ? 0 : precision;
  c.letter = letter;
  return real_text(c, x);
}

}  // namespace

std::string fixed_number_text(real x, int decimals, int width) {
  return number_text(x, decimals, width, 'f');
}

std::string general_number_text(real x, int precision, int width) {
  return number_text(x, precision, width, 'g');
}

std::string printf_text(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  std::string text = vprintf_text(pattern, args);
  va_end(args);
  return text;
}

// Copies the pattern, writing each conversion by itself from its argument:
// the reals through real_text, every other kind by printf.
std::string vprintf_text(const char* pattern, va_list args) {
  std::string text;
  const char* p = pattern;
  while (*p != '\0') {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    ++p;
    if (*p == '%') {
      text += *p++;
      continue;
    }
    conversion c;
    while (is_flag(*p)) c.flags += *p++;
    if (*p == '*') {
      ++p;
      c.width = va_arg(args, int);
      if (c.width < 0) {
        c.flags += '-';
        c.width = -c.width;
      }
    } else if (is_digit(*p)) {
      c.width = read_count(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        c.precision = va_arg(args, int);  // a negative precision is taken as none
      } else {
        c.precision = read_count(p);
      }
    }
    c.length = read_length(p);
    c.letter = *p;
    if (*p == '\0') break;
    ++p;
    const std::string& l = c.length;
    switch (c.letter) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        text += real_text(c, l == "L" ? va_arg(args, long double) : static_cast<real>(va_arg(args, double)));
        break;
      case 'a': case 'A':
        if (l == "L") text += c_format(spec_text(c, "L"), va_arg(args, long double));
        else text += c_format(spec_text(c, ""), va_arg(args, double));
        break;
      case 'd': case 'i':
        if (l == "l") text += c_format(spec_text(c, "l"), va_arg(args, long));
        else if (l == "ll") text += c_format(spec_text(c, "ll"), va_arg(args, long long));
        else if (l == "z" || l == "t") text += c_format(spec_text(c, "t"), va_arg(args, std::ptrdiff_t));
        else if (l == "j") text += c_format(spec_text(c, "j"), va_arg(args, std::intmax_t));
        else text += c_format(spec_text(c, l.c_str()), va_arg(args, int));
        break;
      case 'u': case 'x': case 'X': case 'o':
        if (l == "l") text += c_format(spec_text(c, "l"), va_arg(args, unsigned long));
        else if (l == "ll") text += c_format(spec_text(c, "ll"), va_arg(args, unsigned long long));
        else if (l == "z" || l == "t") text += c_format(spec_text(c, "z"), va_arg(args, std::size_t));
        else if (l == "j") text += c_format(spec_text(c, "j"), va_arg(args, std::uintmax_t));
        else text += c_format(spec_text(c, l.c_str()), va_arg(args, unsigned));
        break;
      case 'c': text += c_format(spec_text(c, ""), va_arg(args, int)); break;
      case 's': text += c_format(spec_text(c, ""), va_arg(args, const char*)); break;
      case 'p': text += c_format(spec_text(c, ""), va_arg(args, void*)); break;
      default: text += '%' + c.flags + c.length + c.letter; break;  // not a conversion: kept as written
    }
  }
  return text;
}

}  // namespace kav
