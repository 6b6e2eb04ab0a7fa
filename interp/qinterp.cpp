/*
 * Holds kavc's command table, in which each entry ties a character and its accepted words to a
 * handler, and the two handlers defined here. Help is printed from the same table, so a word added
 * to an entry needs no second list for it.
 */
#include "qinterp.h"

#include "jhelp.h"

namespace kav {

namespace {

void help_command(command_session& session, std::string_view args) {
  write_help(session.e, kavc_commands(), args);
}

// Only sets a flag and returns normally; ending the session is left to the code that reads it.
void quit_command(command_session& session, std::string_view) { session.quit = true; }

// Commands without a handler are recognised but do nothing yet.
constexpr command_entry commands[] = {
    {'h', {"help", "h", "?"}, help_command},
    {'a', {"param", "parameter", "a"}, nullptr},
    {'c', {"change", "changevar", "c"}, nullptr},
    {'f', {"file", "f"}, nullptr},
    {'i', {"init", "i"}, nullptr},
    {'j', {"scatter", "j"}, nullptr},
    {'m', {"montecarlo", "m"}, nullptr},
    {'n', {"new", "newvar", "n"}, nullptr},
    {'p', {"prop", "property", "p"}, nullptr},
    {'r', {"run", "r"}, nullptr},
    {'s', {"sens", "sensitivity", "s"}, nullptr},
    {'t', {"text", "t"}, nullptr},
    {'v', {"view", "v"}, nullptr},
    {'w', {"lyap", "lyapunov", "w"}, nullptr},
    {'z', {"calc", "calculator", "z"}, nullptr},
    {'q', {"quit", "exit", "q"}, quit_command},
    {'_', {"_"}, nullptr},
    {'{', {"{"}, nullptr},
    {';', {";"}, nullptr},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const command_entry> kavc_commands() { return commands; }

}  // namespace kav
