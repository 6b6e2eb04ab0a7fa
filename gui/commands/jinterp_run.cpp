// kav's forms around runs and Monte Carlo runs: the status lines, the
// elapsed time, the text interp block (the window events between steps are
// kav_stop_check's).
#include <cstdio>

#include "jengine.h"
#include "jnumber.h"
#include "jinterp.h"
#include "jsymb.h"

namespace kav {

namespace {
// The seed shown to the user is the base seed minus this.
constexpr int32_t seed_offset = 1617;

std::string value_text(real x) { return fixed_number_text(x, 4, 1); }
}  // namespace

void kav_run_view::append_state(const engine& e) {
  buffer_.push_back("t = " + std::to_string(current_time(e)));
  for (int32_t k = 1; k <= e.text.count; ++k) {
    const variable_record& var = e.st.vars[e.text.vars[k]];
    buffer_.push_back("  " + name_text(e, var.name) + " = " + value_text(var.value));
  }
}

void kav_run_view::run_start(engine&, const run_record&) { buffer_.clear(); }

void kav_run_view::run_step(engine& e, const run_record& r, int32_t i) {
  if (!r.parameter && e.text.on && i % r.interval == 0) append_state(e);
}

void kav_run_view::run_end(engine& e, const run_record& r) {
  // A parameter run writes the final state of each value, whatever the
  // text switch; a plain run its buffered block, or the final state alone
  // when the text switch is off.
  if (r.parameter || !e.text.on) append_state(e);
  e.out->write_block(buffer_);
  buffer_.clear();
}

void kav_carlo_view::trajectory_start(engine&, const trajectory_state& trajectory) {
  if (trajectory.number % 100 == 0) window_.status_traj(trajectory.number);
}

void kav_carlo_view::carlo_end(engine& e, const carlo_result& result) {
  for (const std::string& line : carlo_mean_lines(e, result)) e.out->write_line(line);
  const graph_window* current = window_.graph(window_.current_graph());
  const graph_data* regression =
      current != nullptr && current->data().regression ? &current->data() : nullptr;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    for (const std::string& line : carlo_report_lines(e, result, m, regression))
      e.out->write_line(line);
    e.out->write_block(carlo_course_lines(result, m));
  }
}

void write_init_line(kav_window& window, const engine& e) {
  window.status_run("Init " + std::to_string(e.rng.base_seed - seed_offset));
  window.status_time();
}

void kav_front::init_line(engine& e) { write_init_line(window_, e); }

void kav_front::start_timing(std::string_view status) {
  window_.status_run(status);
  started_ = std::chrono::steady_clock::now();
}

void kav_front::run_starting(engine&, int32_t steps, bool) { start_timing("Run " + std::to_string(steps)); }

void kav_front::finish_timing() {
  window_.status_time();
  show_elapsed(window_, started_);
}

// The analyses' elapsed time comes without the time panel.
void kav_front::analysis_starting(engine&, std::string_view status) { start_timing(status); }

void kav_front::analysis_finished(engine&) { show_elapsed(window_, started_); }

void kav_front::run_finished(engine&, bool parameter) {
  // A parameter run ends with the models initialised.
  if (parameter) window_.status_run("Init");
  finish_timing();
}

void kav_front::carlo_starting(engine&, const carlo_request& request) {
  start_timing("Montecarlo " + std::to_string(request.steps) + " " + std::to_string(request.trajectories));
}

void kav_front::carlo_finished(engine&, bool) {
  // Finished or broken off, the models are back at time 0 with the base seed.
  window_.status_run("Init");
  finish_timing();
}

}  // namespace kav
