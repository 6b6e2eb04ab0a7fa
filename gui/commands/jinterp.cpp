#include "jinterp.h"

#include <chrono>
#include <string>
#include <thread>

#include "jcommand.h"
#include "jhelp.h"
#include "jinterp_analysis.h"
#include "jinterp_dynamics.h"
#include "jinterp_graph.h"
#include "jinterp_series.h"
#include "jinterp_viability.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

void help_command(kav_session& session, std::string_view args) {
  write_help(session.e, kav_commands(), args);
}

// «notext»: the transcript switch, toggled without a message.
void notext_command(kav_session& session, std::string_view) {
  session.window.set_transcript_on(!session.window.transcript_on());
}

// «tempo n»: a pause of n seconds, during which no window event is handled.
void tempo_command(kav_session& session, std::string_view args) {
  if (args.empty()) return;
  int32_t seconds = 0;
  if (!read_integer(args, seconds)) return interp_error(session, "integer expected");
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// «§ n»: n smiley lines.
void smiley_command(kav_session& session, std::string_view args) {
  if (args.empty()) return;
  int32_t count = 0;
  if (!read_integer(args, count)) return interp_error(session, "integer expected");
  for (int32_t k = 0; k < count; ++k) session.e.out->write_line(":-) ");
}

// The analyses that draw in graph window 1 (spectrum, correl) come with
// their dialogs; their words are known and do nothing until then. kav's own
// commands take its session; the shared ones enter through shared_command.
constexpr kav_command_entry commands[] = {
    {'h', {"help", "h", "?"}, help_command},
    {'a', {"param", "parameter", "a"}, shared_command<param_command>},
    {'b', {"border", "b"}, border_command},
    {'c', {"change", "changevar", "c"}, shared_command<change_command>},
    {'e', {"clear", "e"}, clear_command},
    {'f', {"file", "f"}, shared_command<file_command>},
    {'g', {"graph", "g"}, graph_command},
    {'i', {"init", "i"}, shared_command<init_command>},
    {'j', {"scatter", "j"}, scatter_graph_command},
    {'l', {"line", "l"}, line_command},
    {'m', {"montecarlo", "m"}, shared_command<montecarlo_command>},
    {'p', {"prop", "property", "p"}, kav_property_command},
    {'q', {"lyap", "lyapunov", "q"}, kav_lyapunov_command},
    {'T', {"transient", "trans"}, kav_transient_command},
    {'L', {"lifetable", "life"}, kav_lifetable_command},
    {'R', {"ltre", "response"}, kav_ltre_command},
    {'N', {"noise", "smallnoise"}, kav_small_noise_command},
    {'n', {"new", "newvar", "n"}, shared_command<newvar_command>},
    {'r', {"run", "r"}, shared_command<run_command>},
    {'s', {"sens", "sensitivity", "s"}, kav_sensitivity_command},
    {'t', {"text", "t"}, shared_command<text_command>},
    {'u', {"distribution", "distrib", "u"}, distrib_command},
    {'v', {"view", "v"}, shared_command<view_command>},
    {'w', {"window", "w"}, window_command},
    {'x', {"xscale", "x"}, xscale_command},
    {'y', {"yscale", "y"}, yscale_command},
    {'X', {"xlog", "logx"}, xlog_command},
    {'Y', {"ylog", "logy"}, ylog_command},
    {'D', {"light", "theme"}, light_command},
    {'k', {"spectrum", "spec", "k"}, kav_spectrum_command},
    {'o', {"correlation", "correl", "o"}, kav_correlation_command},
    {'+', {"add", "addgraph", "+"}, addgraph_command},
    {'!', {"save", "savegraph", "!"}, save_command},
    {'>', {"skip", ">"}, skip_command},
    {'_', {"_"}, shared_command<memory_command>},
    {'{', {"{"}, shared_command<echo_command>},
    {'(', {"notext", "("}, notext_command},
    {'&', {"tempo", "&"}, tempo_command},
    // The section sign, one byte in the program's character set (Latin-1).
    {'\xa7', {"\xa7"}, smiley_command},
    {';', {";"}, shared_command<tobs_command>},
    {'%', {"viability", "viab", "%"}, kav_viability_command},
};

}  // namespace

std::span<const kav_command_entry> kav_commands() { return commands; }

}  // namespace kav
