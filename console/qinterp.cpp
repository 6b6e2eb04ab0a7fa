/*
 * Turns typed commands into calls and gives the shared commands their console wording. A row of
 * the command table holds either a handler that takes a kavc_session directly or a shared command
 * wrapped by shared_command. While a command runs it asks kavc_front for its start and end lines,
 * its listings and its observers. The front owns the two views, and these reach back to it for the
 * scatter list and for the control that is told when steps begin. So a change made by the scatter
 * command is seen by the next run without being passed on.
 */
#include "qinterp.h"

#include <algorithm>
#include <string>
#include <vector>

#include "jcalc.h"
#include "jcommand_viability.h"
#include "jhelp.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"
#include "qinterp_analysis.h"
#include "qinterp_dynamics.h"
#include "qinterp_views.h"

namespace kav {

namespace {

// The table is fetched through kavc_commands because it is defined further down and itself names
// this function; the accessor, declared in the header, breaks that circle.
void help_command(kavc_session& session, std::string_view args) {
  write_help(session.e, kavc_commands(), args);
}

// Raises a flag and returns; the loop that reads the commands has to look at session.quit to end.
void quit_command(kavc_session& session, std::string_view) { session.quit = true; }

// «scatter x y1 ... yn»: the scatter list; scatter is on after any list,
// accepted or not. «scatter» alone switches it off.
void scatter_command(kavc_session& session, std::string_view args) {
  // A reference to the front's own list, which both views also hold, so each assignment below
  // takes effect at once.
  scatter_list& scatter = session.kavc.scatter();
  if (args.empty()) {
    scatter.on = false;
    return;
  }
  std::vector<std::string> items;
  const bool read = command_items(session, args, items);
  // Set before the checks, so a rejected list leaves the previous x and ys in force and switched
  // on. With no earlier list x is still 0 and ready() stays false.
  scatter.on = true;
  if (!read) return;
  // Has to come before the loop below: vars has 1 + 3 = 4 slots, and a fifth name would be written
  // past its end.
  if (items.size() > 1 + static_cast<size_t>(max_scatter_ys))
    return interp_error(session, "too many variables for scatter");
  if (items.size() < 2) return interp_error(session, "Y-variables missing");
  // The names are resolved into a local array first, so an unknown third name leaves the old list
  // whole instead of half replaced.
  int32_t vars[1 + max_scatter_ys] = {};
  for (size_t k = 0; k < items.size(); ++k) {
    vars[k] = variable_named(session.e, items[k]);
    // Number 0 means that no variable has this name, which is also why ready() can take x = 0 as
    // no list.
    if (vars[k] == 0) return interp_error(session, "unknown variable name");
  }
  // X sits at index 0 of vars and the Ys from 1, the same index they get in ys, whose slot 0 is
  // unused. «scatter n a b» gives x = n, y_count = 2, ys[1] = a and ys[2] = b, and the regression
  // then takes b.
  scatter.x = vars[0];
  scatter.y_count = static_cast<int32_t>(items.size()) - 1;
  for (int32_t k = 1; k <= scatter.y_count; ++k) scatter.ys[k] = vars[k];
}

// The desk calculator: expressions read where the command lines come from
// (the command file or the keyboard), evaluated with the current values,
// until exit, quit or the end of the input.
void calculator_command(kavc_session& session, std::string_view) {
  engine& e = session.e;
  e.out->write_line("Type exit or quit to return to main program");
  std::string line;
  // The end of the input leaves the calculator just as exit does, so a command file may end inside
  // it.
  while (session.kavc.keyboard().read_line("< calc > ? ", line)) {
    const std::string text = calculator_text(line);
    if (text.empty()) continue;
    if (text == "exit" || text == "quit") return;
    // A failed expression prints no value here and the loop goes on with the next line.
    const outcome<real> result = calculate(e, text);
    if (result.ok) e.out->write_line(" -> " + format_real(e, result.value));
  }
}

// kavc's own commands take its session; the shared ones enter through
// shared_command.
constexpr kavc_command_entry commands[] = {
    {'h', {"help", "h", "?"}, help_command},
    {'a', {"param", "parameter", "a"}, shared_command<param_command>},
    {'c', {"change", "changevar", "c"}, shared_command<change_command>},
    {'f', {"file", "f"}, shared_command<file_command>},
    {'i', {"init", "i"}, shared_command<init_command>},
    {'j', {"scatter", "j"}, scatter_command},
    {'m', {"montecarlo", "m"}, shared_command<montecarlo_command>},
    {'n', {"new", "newvar", "n"}, shared_command<newvar_command>},
    {'p', {"prop", "property", "p"}, shared_command<property_command>},
    {'r', {"run", "r"}, shared_command<run_command>},
    {'s', {"sens", "sensitivity", "s"}, shared_command<sensitivity_command>},
    {'t', {"text", "t"}, shared_command<text_command>},
    {'v', {"view", "v"}, shared_command<view_command>},
    {'w', {"lyap", "lyapunov", "w"}, shared_command<lyapunov_command>},
    {'T', {"transient", "trans"}, shared_command<transient_command>},
    {'L', {"lifetable", "life"}, shared_command<lifetable_command>},
    {'R', {"ltre", "response"}, shared_command<ltre_command>},
    {'N', {"noise", "smallnoise"}, shared_command<small_noise_command>},
    {'z', {"calc", "calculator", "z"}, calculator_command},
    {'q', {"quit", "exit", "q"}, quit_command},
    {'_', {"_"}, shared_command<memory_command>},
    {'{', {"{"}, shared_command<echo_command>},
    {';', {";"}, shared_command<tobs_command>},
    {'%', {"viability", "viab", "%"}, shared_command<viability_command>},
};

// "lis_nb    =    123 300000     3600012": a count, and for a table its
// capacity (in 6 characters, or with one blank before a wider one) and the
// bytes it reserves.
void memory_line(engine& e, std::string_view label, int64_t count) {
  e.out->write_line(std::string(label) + right_int(count, 6));
}
void memory_line(engine& e, std::string_view label, int64_t count, int64_t capacity, size_t bytes) {
  const std::string capacity_text = std::to_string(capacity);
  // A capacity of up to five digits fits in 6 characters with a blank to spare. 300000 has six, so
  // the width becomes 7 and the number can't run into the count before it.
  const int capacity_width = std::max(6, static_cast<int>(capacity_text.size()) + 1);
  e.out->write_line(std::string(label) + right_int(count, 6) + right_text(capacity_text, capacity_width) +
                    right_int(static_cast<int64_t>(bytes), 12));
}

}  // namespace

// The views are built while the front is still under construction. This works because their
// constructors merely store the front and its scatter list, and scatter_ is declared before them;
// they must not call control() there, as control_ is set later.
kavc_front::kavc_front(line_source& keyboard)
    : keyboard_(keyboard),
      run_view_(std::make_unique<kavc_run_view>(*this)),
      carlo_view_(std::make_unique<kavc_carlo_view>(*this)) {}

// Defined here, where qinterp_views.h makes both view classes complete; the header only declares
// them, and unique_ptr can't delete an incomplete type.
kavc_front::~kavc_front() = default;

void kavc_front::init_line(engine& e) { e.out->write_line("Init"); }

void kavc_front::run_starting(engine& e, int32_t steps, bool typed) {
  if (!typed) e.out->write_line("Run " + std::to_string(steps));
}

void kavc_front::run_finished(engine& e, bool parameter) {
  if (parameter) init_line(e);
}

// The array is a member, so it outlives the call; the view in it belongs to the front.
run_observers kavc_front::run_views() {
  run_list_[0] = run_view_.get();
  return run_list_;
}

void kavc_front::carlo_starting(engine& e, const carlo_request& request) {
  e.out->write_line("Montecarlo " + std::to_string(request.steps) + " " +
                    std::to_string(request.trajectories));
}

void kavc_front::carlo_finished(engine& e, bool) { init_line(e); }

carlo_observers kavc_front::carlo_views() {
  // The extra observer comes first: a progress line on the terminal is
  // erased before the report is written.
  size_t n = 0;
  // With an extra observer n ends at 2, without one at 1. Passing n keeps a pointer left in the
  // second slot by an earlier run out of the list.
  if (carlo_extra_ != nullptr) carlo_list_[n++] = carlo_extra_;
  carlo_list_[n++] = carlo_view_.get();
  return carlo_observers(carlo_list_, n);
}

// An analysis that steps a model writes its lines as it goes: what came
// before is flushed first, as for a run.
void kavc_front::analysis_starting(engine&, std::string_view) { control().steps_starting(); }

void kavc_front::full_listing(engine& e) {
  write_lines(e, model_listing(e));
  write_lines(e, free_relation_listing(e));
  // The count includes the predefined functions, so the heading appears only when there are others
  // besides them.
  if (e.st.fun_nb > e.st.fun_nb_predef) {
    e.out->write_line("Functions:");
    write_lines(e, function_listing(e));
  }
  e.out->write_line("Variables :");
  write_lines(e, variable_listing(e));
}

void kavc_front::memory_listing(engine& e) {
  const store& s = e.st;
  memory_line(e, "dic_nb    = ", s.dic_nb);
  memory_line(e, "char_nb   = ", s.char_nb);
  memory_line(e, "lis_nb    = ", s.lis_nb, max_cells, sizeof s.cells);
  memory_line(e, "ree_nb    = ", s.ree_nb, max_reals, sizeof s.reals);
  memory_line(e, "var_nb    = ", s.var_nb, max_vars, sizeof s.vars);
  memory_line(e, "fun_nb    = ", s.fun_nb, max_funs, sizeof s.funs);
  memory_line(e, "  fun_nb_predef = ", s.fun_nb_predef);
  memory_line(e, "arg_nb    = ", s.arg_nb, max_args, sizeof s.args);
  memory_line(e, "vec_nb    = ", s.vec_nb, max_vecs, sizeof s.vecs);
  memory_line(e, "mat_nb    = ", s.mat_nb, max_mats, sizeof s.mats);
  memory_line(e, "model_nb  = ", s.model_nb, max_models, sizeof s.models);
  memory_line(e, "  mod_rel_nb_max = ", mod_rel_nb_max);
  memory_line(e, "rel_nb    = ", s.rel_nb, max_rels, sizeof s.rels);
  memory_line(e, "maxmat    = ", maxmat);
  memory_line(e, "fic_nb    = ", s.fic_nb, max_files, sizeof s.files);
}

// The table is a constant with static storage, so the span stays valid for as long as the program
// runs.
std::span<const kavc_command_entry> kavc_commands() { return commands; }

}  // namespace kav
