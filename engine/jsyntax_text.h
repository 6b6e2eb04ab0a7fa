// Text helpers shared by the compiler and the command interpreter. They work
// on plain strings; only the space character counts as a blank (a tab does
// not). Positions are 1-based, 0 meaning "not found".
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kav {

// Maps 'A'..'Z' to 'a'..'z'; every other character is unchanged.
std::string lower_text(std::string_view s);

// Position of the first c in s, 0 if none.
int char_pos(std::string_view s, char c);

// s with every space removed.
std::string strip_spaces(std::string_view s);

// s without leading and trailing spaces.
std::string trim_text(std::string_view s);

// The text before position p and the text after it; the character at p
// belongs to neither.
std::pair<std::string, std::string> split_at(std::string_view s, int p);

}  // namespace kav
