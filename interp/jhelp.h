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
// for «help» alone. commands is the program's command table. The views
// point into fixed texts that live as long as the program.
std::vector<std::string_view> help_lines(program_kind program,
                                         std::span<const command_entry> commands,
                                         std::string_view topic);

// The help command: writes the lines of help_lines for the engine's program
// with write_line, one by one.
void write_help(engine& e, std::span<const command_entry> commands, std::string_view topic);

}  // namespace kav
