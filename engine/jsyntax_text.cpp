/*
 * Builds fresh strings and leaves the input untouched; the position char_pos returns is the one
 * split_at cuts at.
 */
#include "jsyntax_text.h"

namespace kav {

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
  // Empty or all-blank text ends here, since substr would throw with first at npos.
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::pair<std::string, std::string> split_at(std::string_view s, int p) {
  // A separator that was not found (0) leaves the first part empty and the whole text in the
  // second.
  if (p <= 0) return {std::string(), std::string(s)};
  const size_t k = static_cast<size_t>(p);
  if (k > s.size()) return {std::string(s), std::string()};
  // For "mat: m" and p = 4 this gives "mat" and " m"; p equal to the size gives an empty second
  // part.
  return {std::string(s.substr(0, k - 1)), std::string(s.substr(k))};
}

}  // namespace kav
