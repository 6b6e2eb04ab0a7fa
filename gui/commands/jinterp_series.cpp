/*
 * Runs the spectrum, correlation and landscape computations and passes their results to the window
 * when there is one. The commands check their arguments and turn names into variable indices, then
 * call the run functions, which take those indices as given. Each run function keeps a
 * status_timing object alive around its computation and drawing, and returns the result to its
 * caller.
 */
#include "jinterp_series.h"

#include <cstdio>
#include <string>
#include <vector>

#include "jengine.h"
#include "jinterp.h"
#include "jnumber.h"
#include "jstatus_timing.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

constexpr int32_t command_spectrum_values = 1024;
constexpr int32_t command_correlation_lags = 100;
constexpr int32_t command_correlation_steps = 400;

std::string exponent_text(real slope) { return general_number_text(slope, 6, 10); }

// Returns 0 for a name that resolves to anything but a variable; callers test for 0 before using
// the index.
int32_t variable_named(const engine& e, const std::string& name) {
  const resolved r = resolve(e, name);
  return r.kind == tag_var ? r.index : 0;
}

}  // namespace

spectrum_result kav_run_spectrum(engine& e, kav_window* window, int32_t v, int32_t m) {
  const status_timing timing(window, "Spectrum " + std::to_string(m));
  spectrum_result r = power_spectrum(e, v, m);
  if (window != nullptr) window->draw_spectrum(e, v, r);
  e.out->write_line("Spectral exponent = " + exponent_text(r.exponent));
  return r;
}

correlation_result kav_run_correlation(engine& e, kav_window* window, int32_t x, int32_t y, int32_t lags,
                                       int32_t steps) {
  const status_timing timing(window, "Correlation " + std::to_string(lags));
  correlation_result r = cross_correlation_run(e, x, y, lags, steps);
  if (window != nullptr) window->draw_correlation(e, x, y, r);
  return r;
}

landscape_result kav_run_landscape(engine& e, kav_window* window, const landscape_request& q) {
  if (window != nullptr) window->landscape_starting(e, q.x_var, q.y_var);
  // Declared outside the block so that it outlives timing, which is destroyed at the inner brace,
  // after any Init line and before the return.
  landscape_result r;
  {
    const status_timing timing(window, "Fitness landscape");
    r = fitness_landscape(e, q);
    if (window != nullptr && r.drawn()) window->draw_landscape(e, q, r);
    // With no_start_lambda the Init line is left out; any other status writes it, even when
    // nothing was drawn.
    if (window != nullptr && r.status != landscape_status::no_start_lambda) write_init_line(*window, e);
  }
  return r;
}

// For example 4 gives 2 to 6. Zero needs its own case, since halving it would leave a range of no
// width.
value_range landscape_range(real v) {
  if (v == 0) return {0, 1};
  return {v / 2, 3 * v / 2};
}

// Reads vars[x] and vars[y] unchecked, so both must already be valid variable indices.
void kav_report_landscape(engine& e, kav_window* window, int32_t m, int32_t x, int32_t y) {
  landscape_request q;
  q.matrix = m;
  q.x_var = x;
  q.y_var = y;
  const value_range xr = landscape_range(e.st.vars[x].value);
  const value_range yr = landscape_range(e.st.vars[y].value);
  q.x_min = xr.min;
  q.x_max = xr.max;
  q.y_min = yr.min;
  q.y_max = yr.max;
  kav_run_landscape(e, window, q);
}

void kav_spectrum_command(kav_session& session, std::string_view args) {
  engine& e = session.e;
  const std::string name = trim_text(args);
  if (name.empty()) return interp_error(session, "variable name expected");
  const int32_t v = variable_named(e, name);
  if (v == 0) return interp_error(session, "unknown variable name");
  kav_run_spectrum(e, &session.window, v, command_spectrum_values);
}

void kav_correlation_command(kav_session& session, std::string_view args) {
  engine& e = session.e;
  std::vector<std::string> items;
  if (trim_text(args).empty()) return interp_error(session, "variable name expected");
  if (!command_items(session, args, items) || items.empty()) return;
  const int32_t x = variable_named(e, items[0]);
  // A single name is paired with itself, so x is correlated with x. Names after the second are
  // ignored.
  const int32_t y = items.size() >= 2 ? variable_named(e, items[1]) : x;
  if (x == 0 || y == 0) return interp_error(session, "not a variable name");
  kav_run_correlation(e, &session.window, x, y, command_correlation_lags, command_correlation_steps);
}

}  // namespace kav
