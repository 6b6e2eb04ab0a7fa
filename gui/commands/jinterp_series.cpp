#include "jinterp_series.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "jengine.h"
#include "jnumber.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

constexpr int32_t command_spectrum_values = 1024;
constexpr int32_t command_correlation_lags = 100;
constexpr int32_t command_correlation_steps = 400;
// The time panel follows a series every this many steps.
constexpr int32_t time_panel_steps = 100;

// The status line at the start, the elapsed time at the end.
class timed_status {
 public:
  timed_status(kav_window* window, const std::string& status) : window_(window) {
    if (window_ != nullptr) window_->status_run(status);
  }
  ~timed_status() {
    if (window_ == nullptr) return;
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    window_->status_t_exec(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
  timed_status(const timed_status&) = delete;
  timed_status& operator=(const timed_status&) = delete;

 private:
  kav_window* window_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Between the steps of a series: the window events, the break key, and the
// time panel every 100 steps.
class series_events final : public analysis_observer {
 public:
  explicit series_events(kav_window* window) : window_(window) {}
  bool stop_requested(engine& e) override {
    if (window_ == nullptr) return false;
    window_->procproc();
    if (window_->take_break()) return true;
    if (current_time(e) % time_panel_steps == 0) window_->status_time();
    return false;
  }

 private:
  kav_window* window_;
};

// After every x value of a landscape: the window events and the break key.
class landscape_events final : public analysis_observer {
 public:
  explicit landscape_events(kav_window* window) : window_(window) {}
  bool stop_requested(engine&) override {
    if (window_ == nullptr) return false;
    window_->procproc();
    return window_->take_break();
  }

 private:
  kav_window* window_;
};

std::string exponent_text(real slope) { return general_number_text(slope, 6, 10); }

kav_window* window_of(command_session& session) {
  auto* front = dynamic_cast<kav_front*>(&session.front);
  return front != nullptr ? &front->window() : nullptr;
}

int32_t variable_named(const engine& e, const std::string& name) {
  const resolved r = resolve(e, name);
  return r.kind == tag_var ? r.index : 0;
}

}  // namespace

spectrum_result kav_run_spectrum(engine& e, kav_window* window, int32_t v, int32_t m) {
  const timed_status status(window, "Spectrum " + std::to_string(m));
  series_events events(window);
  spectrum_result r = power_spectrum(e, v, m, events);
  if (window != nullptr) window->draw_spectrum(e, v, r);
  e.out->write_line("Spectral exponent = " + exponent_text(r.exponent));
  return r;
}

correlation_result kav_run_correlation(engine& e, kav_window* window, int32_t x, int32_t y, int32_t lags,
                                       int32_t steps) {
  const timed_status status(window, "Correlation " + std::to_string(lags));
  series_events events(window);
  correlation_result r = cross_correlation_run(e, x, y, lags, steps, events);
  if (window != nullptr) window->draw_correlation(e, x, y, r);
  return r;
}

landscape_result kav_run_landscape(engine& e, kav_window* window, const landscape_request& q) {
  if (window != nullptr) window->landscape_starting(e, q.x_var, q.y_var);
  landscape_result r;
  {
    const timed_status status(window, "Fitness landscape");
    landscape_events events(window);
    r = fitness_landscape(e, q, events);
    if (window != nullptr && r.drawn()) window->draw_landscape(e, q, r);
    if (window != nullptr && r.status != landscape_status::no_start_lambda) write_init_line(*window, e);
  }
  return r;
}

value_range landscape_range(real v) {
  if (v == 0) return {0, 1};
  return {v / 2, 3 * v / 2};
}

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

void kav_spectrum_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  const std::string name = trim_text(args);
  if (name.empty()) return interp_error(session, "variable name expected");
  const int32_t v = variable_named(e, name);
  if (v == 0) return interp_error(session, "unknown variable name");
  kav_run_spectrum(e, window_of(session), v, command_spectrum_values);
}

void kav_correlation_command(command_session& session, std::string_view args) {
  engine& e = session.e;
  std::vector<std::string> items;
  if (trim_text(args).empty()) return interp_error(session, "variable name expected");
  if (!command_items(session, args, items) || items.empty()) return;
  const int32_t x = variable_named(e, items[0]);
  const int32_t y = items.size() >= 2 ? variable_named(e, items[1]) : x;
  if (x == 0 || y == 0) return interp_error(session, "not a variable name");
  kav_run_correlation(e, window_of(session), x, y, command_correlation_lags, command_correlation_steps);
}

}  // namespace kav
