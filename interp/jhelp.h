// The help command of both programs: their built-in documentation, held as
// fixed texts. «help» alone gives the program's summary of commands,
// operators and functions; «help word» gives the topic of the command the
// word selects in the program's command table (so «help r» and «help run»
// agree), or else the operator or function topic the word names. A word
// that matches nothing gives no line at all.
//
// The two programs have their own summaries. The command topics both give
// alike are written once; each program has its own topics for its own
// commands and for the few whose words or texts differ. They share the
// operator and function topics, except two that kavc words differently.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "jcommand.h"
#include "jengine.h"
#include "jtypes.h"

namespace kav {

// The lines that «help» followed by topic writes in the program, in order;
// an empty string is an empty line. topic is the argument text as the
// command reader hands it over: folded to lower case and trimmed; empty
// for «help» alone. command_key is the key that topic selects in the
// program's command table (no_command_key when none). The views point
// into fixed texts that live as long as the program.
std::vector<std::string_view> help_lines_of_key(program_kind program, char command_key, std::string_view topic);

// help_lines_of_key with the key looked up in the program's command table.
template <class Session>
std::vector<std::string_view> help_lines(program_kind program,
                                         std::span<const basic_command_entry<Session>> commands,
                                         std::string_view topic) {
  return help_lines_of_key(program, command_key_of(commands, topic), topic);
}

// Writes the lines of help_lines_of_key for the engine's program with
// write_line, one by one.
void write_help_of_key(engine& e, char command_key, std::string_view topic);

// The help command.
template <class Session>
void write_help(engine& e, std::span<const basic_command_entry<Session>> commands, std::string_view topic) {
  write_help_of_key(e, command_key_of(commands, topic), topic);
}

}  // namespace kav
