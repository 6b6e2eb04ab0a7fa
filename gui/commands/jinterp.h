// The command table of the desktop program kav and what kav puts around the
// shared commands: the shared commands with kav's keys (q is the Lyapunov
// exponent, w selects a graph window), kav's own small commands (notext,
// tempo, the smiley lines), and kav_front, which gives the shared commands
// kav's forms: the Init line and the run lines in the status bar and the
// transcript, the text interp block buffered through a run, the Monte Carlo
// mean values, report and time-course table, and the listings.
//
// The window itself (status bar, event handling, the break key, the
// transcript switch, the graph windows) is reached through kav_window
// (jkav_window.h), which the main window implements; nothing here knows Qt.
// kav's own commands take kav_session, which carries that window.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jcarlo.h"
#include "jcommand.h"
#include "jgraph.h"
#include "jgraph_view.h"
#include "jkav_window.h"
#include "jrun.h"
#include "jstatus_timing.h"

namespace kav {

// The text interp list of kav holds at most this many variables.
inline constexpr int32_t kav_text_capacity = 10;

// The Init line of kav after the models were initialised: the seed in the
// run panel and the transcript, the time panel.
void write_init_line(kav_window& window, const engine& e);

// kav's run view: the text interp block, buffered through the run and
// written at its end as one block. The time panel, the window events and
// the break key between steps are the engine's stop check's (kav_stop_check).
class kav_run_view final : public run_observer {
 public:
  void run_start(engine& e, const run_record& r) override;
  void run_step(engine& e, const run_record& r, int32_t i) override;
  void run_end(engine& e, const run_record& r) override;

 private:
  void append_state(const engine& e);
  std::vector<std::string> buffer_;
};

// kav's Monte Carlo view: the trajectory panel every 100 trajectories, and at
// the end the mean values of the text interp list, then each model's report
// and time course.
class kav_carlo_view final : public carlo_observer {
 public:
  explicit kav_carlo_view(kav_window& window) : window_(window) {}
  void trajectory_start(engine& e, const trajectory_state& trajectory) override;
  void carlo_end(engine& e, const carlo_result& result) override;

 private:
  kav_window& window_;
};

// The lines of kav's Monte Carlo results, from the engine's figures.
std::vector<std::string> carlo_mean_lines(const engine& e, const carlo_result& result);
// With `regression`, the line of the regression that graph window kept
// from its last scatter plot.
std::vector<std::string> carlo_report_lines(const engine& e, const carlo_result& result,
                                            int32_t model, const graph_data* regression = nullptr);
std::vector<std::string> carlo_course_lines(const carlo_result& result, int32_t model);

// The listings of view and «_» in kav's forms.
std::vector<std::string> kav_full_listing(const engine& e);
std::vector<std::string> kav_memory_listing(const engine& e);

class kav_front final : public command_front {
 public:
  explicit kav_front(kav_window& window)
      : window_(window),
        graph_run_view_(window),
        graph_carlo_view_(window),
        carlo_view_(window) {}

  kav_window& window() { return window_; }

  // Windows that follow every run and Monte Carlo run, after kav's own
  // views, in the order they were added. They stay attached for the life
  // of the front; each decides at the start of a run whether it takes part.
  void add_run_view(run_observer& view) { run_list_.push_back(&view); }
  void add_carlo_view(carlo_observer& view) { carlo_list_.push_back(&view); }

  int32_t text_capacity() const override { return kav_text_capacity; }
  void init_line(engine& e) override;
  void run_starting(engine& e, int32_t steps, bool typed) override;
  void run_finished(engine& e, bool parameter) override;
  run_observers run_views() override { return run_list_; }
  void carlo_starting(engine& e, const carlo_request& request) override;
  void carlo_finished(engine& e, bool completed) override;
  carlo_observers carlo_views() override { return carlo_list_; }
  void analysis_starting(engine& e, std::string_view status) override;
  void analysis_finished(engine& e) override;
  void full_listing(engine& e) override;
  void memory_listing(engine& e) override;

 private:
  void start_timing(std::string_view status);
  void finish_timing();

  kav_window& window_;
  // The graph windows draw before the transcript gets the run's text and
  // the Monte Carlo report, which quotes the current window's regression.
  graph_run_view graph_run_view_;
  graph_carlo_view graph_carlo_view_;
  kav_run_view run_view_;
  kav_carlo_view carlo_view_;
  std::vector<run_observer*> run_list_{&graph_run_view_, &run_view_};
  std::vector<carlo_observer*> carlo_list_{&graph_carlo_view_, &carlo_view_};
  // The start of the run, Monte Carlo run or analysis in progress.
  std::chrono::steady_clock::time_point started_{};
};

// What kav's own commands work on: the shared session and the window they
// write to and draw in.
struct kav_session : command_session {
  kav_session(engine& engine, kav_front& front) : command_session{engine, front}, window(front.window()) {}
  kav_window& window;
};

using kav_command_entry = basic_command_entry<kav_session>;

std::span<const kav_command_entry> kav_commands();

}  // namespace kav
