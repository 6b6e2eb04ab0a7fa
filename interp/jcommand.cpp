/*
 * Splits typed lines and argument texts into words and items, reports command errors, and looks up
 * variable names for the command handlers.
 */
#include "jcommand.h"

#include <string>
#include <utility>

#include "jsyntax_text.h"

namespace kav {

std::pair<std::string, std::string> command_words(std::string_view line) {
  // Folding comes before the split, so names in the arguments are lower-cased too: "Sens A X"
  // becomes "sens a x", then the pair "sens" and "a x".
  const std::string text = trim_text(lower_text(line));
  if (text.empty()) return {};
  return first_word(text);
}

void interp_error(command_session& session, std::string_view message) {
  report_error(session.e, prefix_interp, message);
}

bool command_items(command_session& session, std::string_view args, std::vector<std::string>& items) {
  outcome<std::vector<std::string>> pieces = split_pieces(session.e, args, ' ');
  items = std::move(pieces.value);
  for (std::string& item : items) item = trim_text(item);
  // Too many items: the reader has reported the rest of the text, and the
  // command stops there.
  return pieces.ok;
}

std::pair<std::string, std::string> first_word(std::string_view args) {
  const int blank = char_pos(args, ' ');
  // Position 0 means that no blank was found: the whole text is the word and the rest is empty.
  if (blank == 0) return {std::string(args), std::string()};
  auto [before, after] = split_at(args, blank);
  return {std::move(before), trim_text(after)};
}

int32_t variable_named(const engine& e, std::string_view name) {
  const int32_t n = find_name(e, name);
  return n == 0 ? 0 : find_var(e, n);
}

void echo_command(command_session& session, std::string_view args) {
  session.e.out->write_line(args);
}

}  // namespace kav
