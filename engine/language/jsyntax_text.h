// Text helpers shared by the compiler and the command interpreter. They work
// on plain strings; only the space character counts as a blank (a tab does
// not). Positions are 1-based, 0 meaning "not found". Also the rules for
// names, reserved words and numbers of the model language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "joutcome.h"
#include "jtypes.h"

namespace kav {

struct engine;

// kavc cuts a list into at most this many pieces.
inline constexpr int32_t max_split_pieces = 100;

// Maps 'A'..'Z' to 'a'..'z'; every other character is unchanged.
std::string lower_text(std::string_view s);

// Position of the first c in s, 0 if none.
int char_pos(std::string_view s, char c);

// s with every space removed.
std::string strip_spaces(std::string_view s);

// s without leading and trailing spaces.
std::string trim_text(std::string_view s);

// s without the UTF-8 byte-order mark that some editors put at the start of
// a file (EF BB BF); any other text unchanged.
std::string_view skip_byte_order_mark(std::string_view s);

// The text before position p and the text after it; the character at p
// belongs to neither.
std::pair<std::string, std::string> split_at(std::string_view s, int p);

// Trims s, then cuts it at every c into pieces, left to right. Two c in a row
// give an empty piece; a text without c gives one piece. kav leaves the pieces
// untrimmed; kavc trims each and takes at most 100: cutting a 101st reports
// the rest of the text as a syntax error and returns the first 100.
std::vector<std::string> split_by(engine& e, std::string_view s, char c);

// split_by for a command's arguments: the pieces, or !ok after the syntax
// report of a 101st piece (kavc). The syntax-error flag is clear before and
// after.
outcome<std::vector<std::string>> split_pieces(engine& e, std::string_view s, char c);

// A name: a lower-case letter, then lower-case letters, digits or _ ! $ % &;
// at most 255 characters.
bool is_name(std::string_view s);

// One of the reserved words (operator and predefined function names, t, -).
bool is_reserved(std::string_view s);

// True when s is one or more digits whose value fits a signed 32-bit integer.
bool read_integer(std::string_view s, int32_t& out);

// True when s is an unsigned decimal (digits, at most one '.', no exponent;
// "5.", ".5" and "." are numbers), optionally after one '-', and its value is
// a finite real.
bool read_number(std::string_view s, real& out);

// The index of the variable named by s (lowered and trimmed), 0 if none.
int32_t find_var_text(const engine& e, std::string_view s);

}  // namespace kav
