#include "jinterp.h"

#include "jhelp.h"

namespace kav {

namespace {

void help_command(command_session& session, std::string_view args) {
  write_help(session.e, kav_commands(), args);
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
    {'&', {"tempo", "&"}, nullptr},
    // The section sign, one byte in the program's character set (Latin-1).
    {'\xa7', {"\xa7"}, nullptr},
    {';', {";"}, nullptr},
};

}  // namespace

std::span<const command_entry> kav_commands() { return commands; }

}  // namespace kav
