/*
 * Cuts, cleans and classifies text before it becomes terms or commands. Most helpers work on the
 * given characters alone and return copies; only split_by and its wrapper report errors, and
 * find_var_text consults the engine's names. Positions found by char_pos go straight to split_at,
 * which shares its 1-based convention. Names and reserved words are compared in lower case, so
 * text must go through lower_text first, as find_var_text does itself.
 */
#include "jsyntax_text.h"

#include <array>
#include <cmath>
#include <limits>

#include "jengine.h"
#include "jsyntax.h"

namespace kav {

namespace {

// The size must match the number of words: missing ones would become empty views, and is_reserved
// would then accept an empty text.
constexpr std::array<std::string_view, 54> reserved_words = {
    "t",        "-",        "cos",       "sin",       "tan",      "acos",     "asin",
    "atan",     "ln",       "ln0",       "log",       "exp",      "sqrt",     "fact",
    "abs",      "trunc",    "round",     "gauss",     "rand",     "ber",      "gamm",
    "poisson",  "geom",     "expo",      "if",        "min",      "max",      "stepf",
    "gaussf",   "lognormf", "binomf",    "poissonf",  "nbinomf",  "nbinom1f", "tabf",
    "beta1f",   "betaf",    "gratef",    "bdf",       "lambdaf",  "prevf",    "textf",
    "meanf",    "variancef", "skewnessf", "cvf",      "meanzf",   "variancezf", "cvzf",
    "nzf",      "nef",      "nif",       "extratef",  "immratef",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Capital letters fail here, and so do bytes outside ASCII, whatever the locale.
bool is_name_char(char c) {
  return is_lower(c) || is_digit(c) || c == '_' || c == '!' || c == '$' || c == '%' || c == '&';
}

}  // namespace

std::string lower_text(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int char_pos(std::string_view s, char c) {
  const size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string strip_spaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string trim_text(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string_view skip_byte_order_mark(std::string_view s) {
  // The text returned is still a view of the caller's characters, which must outlive it. A text
  // shorter than the mark is simply compared and left alone.
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (s.substr(0, mark.size()) == mark) s.remove_prefix(mark.size());
  return s;
}

std::pair<std::string, std::string> split_at(std::string_view s, int p) {
  // Position 0, meaning not found, puts the whole text in the second part; a position past the end
  // puts it all in the first. For "a=b" and position 2 the parts are "a" and "b".
  if (p <= 0) return {std::string(), std::string(s)};
  const size_t k = static_cast<size_t>(p);
  if (k > s.size()) return {std::string(s), std::string()};
  return {std::string(s.substr(0, k - 1)), std::string(s.substr(k))};
}

std::vector<std::string> split_by(engine& e, std::string_view s, char c) {
  const std::string text = trim_text(s);
  const std::string_view t = text;
  const bool kavc = e.program == program_kind::kavc;
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    // Tested before a cut, so exactly 100 pieces pass: the 100th finds no further c and leaves the
    // loop below.
    if (kavc && pieces.size() == static_cast<size_t>(max_split_pieces)) {
      report_syntax(e, t.substr(start));
      break;
    }
    const size_t k = t.find(c, start);
    const std::string_view piece = t.substr(start, k == std::string_view::npos ? k : k - start);
    pieces.push_back(kavc ? trim_text(piece) : std::string(piece));
    if (k == std::string_view::npos) break;
    // After a trailing c, start equals the length, which substr accepts, so "a," gives "a" and an
    // empty piece.
    start = k + 1;
  }
  return pieces;
}

outcome<std::vector<std::string>> split_pieces(engine& e, std::string_view s, char c) {
  return flagged_outcome<std::vector<std::string>>(e, e.reader.syntax_error, [&] { return split_by(e, s, c); });
}

bool is_name(std::string_view s) {
  // Reserved words pass this test, "cos" for one; a caller that must refuse them also needs
  // is_reserved.
  if (s.empty() || s.size() > static_cast<size_t>(max_name_length) || !is_lower(s[0]))
    return false;
  for (char c : s)
    if (!is_name_char(c)) return false;
  return true;
}

bool is_reserved(std::string_view s) {
  for (std::string_view word : reserved_words)
    if (word == s) return true;
  return false;
}

bool read_integer(std::string_view s, int32_t& out) {
  if (s.empty()) return false;
  int64_t value = 0;
  for (char c : s) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps the 64-bit sum from overflowing however long the text is.
    // 2147483647 passes, 2147483648 does not, and out is left unchanged on failure.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

bool read_number(std::string_view s, real& out) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // Integer part digit by digit; the fraction as an integer divided by 10
  // once per fraction digit; the two added.
  real whole = 0;
  real fraction = 0;
  int32_t fraction_digits = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (!is_digit(c)) {
      return false;
    } else if (point) {
      // For "1.25" whole is 1, fraction 25 and fraction_digits 2, so two divisions give 0.25.
      fraction = fraction * 10 + (c - '0');
      ++fraction_digits;
    } else {
      whole = whole * 10 + (c - '0');
    }
  }
  // A digit string too long for an extended real is refused rather than
  // read as infinity.
  if (!std::isfinite(whole) || !std::isfinite(fraction)) return false;
  for (int32_t k = 0; k < fraction_digits; ++k) fraction /= 10;
  const real value = whole + fraction;
  out = negative ? -value : value;
  return true;
}

int32_t find_var_text(const engine& e, std::string_view s) {
  // The lookup only searches: the engine is const here, so an unknown name is not added.
  const int32_t name = find_name(e, trim_text(lower_text(s)));
  return name == 0 ? 0 : find_var(e, name);
}

}  // namespace kav
