#include "jcommand.h"

#include <string>

#include "jsyntax_text.h"

namespace kav {

namespace {
const command_entry* find_entry(std::span<const command_entry> table, std::string_view word) {
  for (const command_entry& entry : table)
    for (std::string_view w : entry.words)
      if (!w.empty() && w == word) return &entry;
  return nullptr;
}
}  // namespace

char command_key_of(std::span<const command_entry> table, std::string_view word) {
  const command_entry* entry = find_entry(table, word);
  return entry != nullptr ? entry->key : no_command_key;
}

void execute_command(command_session& session, std::span<const command_entry> table,
                     std::string_view line) {
  const std::string text = trim_text(lower_text(line));
  if (text.empty()) return;
  const int blank = char_pos(text, ' ');
  std::string word = text;
  std::string args;
  if (blank > 0) {
    auto [before, after] = split_at(text, blank);
    word = std::move(before);
    args = trim_text(after);
  }
  const command_entry* entry = find_entry(table, word);
  if (entry != nullptr && entry->handler != nullptr) entry->handler(session, args);
}

}  // namespace kav
