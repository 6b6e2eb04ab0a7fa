// The command core shared by both programs: a command table maps words to
// one-character keys and handlers; execute_command folds a line, splits off
// the command word and runs the command with the rest of the line.
// Each program supplies its own table (qinterp for kavc, jinterp for kav).
#pragma once

#include <span>
#include <string_view>

#include "jengine.h"

namespace kav {

// What a command works on: the engine and the flags a command may raise
// for the program that runs it.
struct command_session {
  engine& e;
  bool quit = false;  // set by the quit command; the program's loop ends
};

using command_handler = void (*)(command_session& session, std::string_view args);

// One row of a command table: the key, the words that select it (at most
// four), and the handler (null while the command does nothing).
struct command_entry {
  char key;
  std::string_view words[4];
  command_handler handler;
};

// The key of a word that is no command.
inline constexpr char no_command_key = '=';

// The key of the word in the table, or no_command_key.
char command_key_of(std::span<const command_entry> table, std::string_view word);

// Runs one command line. A word that is no command does nothing, silently.
void execute_command(command_session& session, std::span<const command_entry> table,
                     std::string_view line);

}  // namespace kav
