// The commands that start work or set run settings: init, run, montecarlo,
// param and tobs. Each checks its arguments in a fixed order and stops at
// the first failure with its message, changing nothing.
#include <limits>
#include <string>
#include <vector>

#include "jcommand.h"
#include "jeval_step.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// The seed shown to the user is the base seed minus this.
constexpr int32_t seed_offset = 1617;

// The items from `first` on, joined again: what a last argument holds when
// more items were typed than a command takes.
std::string rest_of(const std::vector<std::string>& items, size_t first) {
  std::string text;
  for (size_t k = first; k < items.size(); ++k) {
    if (k > first) text.push_back(' ');
    text += items[k];
  }
  return text;
}

// The settings of «montecarlo T M [Ext [Esc]]»; false after a message.
bool read_carlo_args(command_session& session, const std::vector<std::string>& items,
                     carlo_request& request) {
  int32_t steps = 0;
  if (!read_integer(items[0], steps)) return refuse(session, "number of time steps expected");
  if (steps < 1) return refuse(session, "number of time steps < 1");
  int32_t trajectories = 0;
  if (!read_integer(items[1], trajectories))
    return refuse(session, "number of trajectories expected");
  if (trajectories < 1) return refuse(session, "number of trajectories < 1");
  request.steps = steps;
  request.trajectories = trajectories;
  if (items.size() == 2) return true;
  real extinction = 0;
  if (!read_number(items[2], extinction))
    return refuse(session, "extinction threshold expected");
  real escape = 1e7L;
  if (items.size() >= 4 && !read_number(rest_of(items, 3), escape))
    return refuse(session, "divergence threshold expected");
  if (extinction < 0) return refuse(session, "extinction threshold < 0");
  if (items.size() >= 4) {
    if (escape <= 0) return refuse(session, "divergence threshold <= 0");
    if (extinction >= escape)
      return refuse(session, "extinction threshold >= divergence threshold");
  }
  request.extinction = extinction;
  request.escape = escape;
  return true;
}

// Min, Max and Step of «param x Min Max Step»; false after a message.
bool read_param_range(command_session& session, std::string_view rest, real range[3]) {
  std::vector<std::string> items;
  if (rest.empty()) return refuse(session, "Min,Max and Step values expected");
  if (!command_items(session, rest, items)) return false;
  if (items.size() < 3) return refuse(session, "Min,Max and Step values expected");
  const std::string texts[3] = {items[0], items[1], rest_of(items, 2)};
  for (int k = 0; k < 3; ++k)
    if (!read_number(texts[k], range[k])) return refuse(session, "real value expected");
  if (range[0] >= range[1]) return refuse(session, "Min >= Max");
  if (range[2] <= 0) return refuse(session, "step <= 0");
  return true;
}

// A run in fast-variate mode says so first, so that its figures are never
// taken for the reproducible ones of the exact mode.
void write_variates_line(engine& e) {
  if (e.rng.fast) e.out->write_line(std::string(fast_variates_line));
}

}  // namespace

void init_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  int32_t n = 0;
  // A seed whose base would leave the integer range counts as no integer.
  if (read_integer(args, n) && n <= std::numeric_limits<int32_t>::max() - seed_offset) {
    e.rng.base_seed = n <= 0 ? default_seed : n + seed_offset;
    e.rng.current_seed = e.rng.base_seed;
    e.out->write_line("random generator seed -> " + std::to_string(e.rng.base_seed - seed_offset));
  }
  initialise(e);
  session.front.init_line(e);
}

void run_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  run_settings& rs = e.settings;
  if (!args.empty()) {
    auto [first, rest] = first_word(args);
    int32_t steps = 0;
    int32_t interval = rs.sample_interval;
    if (rest.empty()) {
      if (!read_integer(first, steps)) return interp_error(session, "integer expected");
    } else {
      if (!read_integer(first, steps) || !read_integer(rest, interval))
        return interp_error(session, "2 integer values expected");
      // Rows and file lines come every S steps: S = 0 would never come.
      if (interval < 1) return interp_error(session, "sampling interval < 1");
    }
    rs.run_steps = steps;
    rs.sample_interval = interval;
  }
  write_variates_line(e);
  session.front.run_starting(e, rs.run_steps, !args.empty());
  const bool parameter = rs.param_mode;
  if (parameter) parameter_run(e, rs.run_steps, session.front.run_views());
  else run(e, rs.run_steps, rs.sample_interval, session.front.run_views());
  session.front.run_finished(e, parameter);
}

void montecarlo_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  run_settings& rs = e.settings;
  carlo_request request{rs.carlo_steps, rs.carlo_trajectories, rs.ext_threshold, rs.esc_threshold};
  std::vector<std::string> items;
  if (!args.empty()) {
    if (!command_items(session, args, items)) return;
    // A single argument is ignored: the stored settings are used.
    if (items.size() >= 2 && !read_carlo_args(session, items, request)) return;
  }
  rs.carlo_steps = request.steps;
  rs.carlo_trajectories = request.trajectories;
  rs.ext_threshold = request.extinction;
  rs.esc_threshold = request.escape;
  write_variates_line(e);
  session.front.carlo_starting(e, request);
  const bool completed = monte_carlo(e, request, session.front.carlo_views());
  session.front.carlo_finished(e, completed);
}

void param_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  if (args.empty()) {
    end_parameter_mode(e);
    e.out->write_line("Parameter OFF");
    return;
  }
  auto [name, rest] = first_word(args);
  const int32_t var = variable_named(e, name);
  if (var == 0) return interp_error(session, "unknown variable name");
  if (var == e.st.time_var) return interp_error(session, "time cannot be changed");
  real range[3] = {0, 0, 0};
  if (!read_param_range(session, rest, range)) return;
  start_parameter_mode(e, var, range[0], range[1], range[2]);
  e.out->write_line("Parameter ON");
}

void tobs_command(command_session& session, std::string_view args) {
  if (args.empty()) return;
  int32_t n = 0;
  if (!read_integer(args, n)) return interp_error(session, "tobs: integer expected");
  session.e.settings.tobs = n;
  session.e.out->write_line("tobs = " + std::to_string(n));
}

}  // namespace kav
