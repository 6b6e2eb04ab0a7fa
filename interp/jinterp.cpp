/*
 * Binds the command words of kav to one-character keys and, for some, to a handler that takes the
 * session and the argument text. kav_commands gives the table out, and help reads that same table,
 * so a help topic is matched by the words that name the command. Handlers that need a number stop
 * at integer_expected when the text does not read as one.
 */
#include "jinterp.h"

#include <chrono>
#include <thread>

#include "jhelp.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// Goes through kav_commands, declared in the header, because the array below names this function
// and so has to follow it.
void help_command(command_session& session, std::string_view args) {
  write_help(session.e, kav_commands(), args);
}

// Returns nothing, so that a void handler can report and leave in one return statement.
void integer_expected(command_session& session) {
  report_error(session.e, prefix_interp, "integer expected");
}

// «tempo n»: a pause of n seconds, during which no window event is handled.
void tempo_command(command_session& session, std::string_view args) {
  // A missing argument is no error: the command then does nothing.
  if (args.empty()) return;
  int32_t seconds = 0;
  if (!read_integer(args, seconds)) return integer_expected(session);
  // Blocks the calling thread; zero or a negative number returns at once.
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// «§ n»: n smiley lines.
void smiley_command(command_session& session, std::string_view args) {
  if (args.empty()) return;
  int32_t count = 0;
  if (!read_integer(args, count)) return integer_expected(session);
  // Zero or a negative count writes no line.
  for (int32_t k = 0; k < count; ++k) session.e.out->write_line(":-) ");
}

// Commands without a handler are recognised but do nothing yet.
constexpr command_entry commands[] = {
    {'h', {"help", "h", "?"}, help_command},
    {'a', {"param", "parameter", "a"}, nullptr},
    {'b', {"border", "b"}, nullptr},
    {'c', {"change", "changevar", "c"}, nullptr},
    {'e', {"clear", "e"}, nullptr},
    {'f', {"file", "f"}, nullptr},
    {'g', {"graph", "g"}, nullptr},
    {'i', {"init", "i"}, nullptr},
    {'j', {"scatter", "j"}, nullptr},
    {'l', {"line", "l"}, nullptr},
    {'m', {"montecarlo", "m"}, nullptr},
    {'p', {"prop", "property", "p"}, nullptr},
    {'q', {"lyap", "lyapunov", "q"}, nullptr},
    {'n', {"new", "newvar", "n"}, nullptr},
    {'r', {"run", "r"}, nullptr},
    {'s', {"sens", "sensitivity", "s"}, nullptr},
    {'t', {"text", "t"}, nullptr},
    {'u', {"distribution", "distrib", "u"}, nullptr},
    {'v', {"view", "v"}, nullptr},
    {'w', {"window", "w"}, nullptr},
    {'x', {"xscale", "x"}, nullptr},
    {'y', {"yscale", "y"}, nullptr},
    {'k', {"spectrum", "spec", "k"}, nullptr},
    {'o', {"correlation", "correl", "o"}, nullptr},
    {'+', {"add", "addgraph", "+"}, nullptr},
    {'!', {"save", "savegraph", "!"}, nullptr},
    {'>', {"skip", ">"}, nullptr},
    {'_', {"_"}, nullptr},
    {'{', {"{"}, nullptr},
    {'(', {"notext", "("}, nullptr},
    {'&', {"tempo", "&"}, tempo_command},
    // The section sign, one byte in the program's character set (Latin-1).
    {'\xa7', {"\xa7"}, smiley_command},
    {';', {";"}, nullptr},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const command_entry> kav_commands() { return commands; }

}  // namespace kav
