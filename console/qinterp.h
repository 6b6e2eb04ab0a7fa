// The console program's commands: kavc's command table, and kavc_front,
// which gives the shared commands kavc's output forms (the text table of a
// run, the Monte Carlo tables and report, the listings) and holds kavc's
// own command state (the scatter list, the keyboard of the calculator).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "jcommand.h"
#include "jstop.h"

namespace kav {

// Where the calculator reads its lines: the source of the command lines
// (the command file, or the keyboard when there is none).
class line_source {
 public:
  virtual ~line_source() = default;
  // Writes the prompt (no line end) and reads one line; false at the end of
  // the input.
  virtual bool read_line(std::string_view prompt, std::string& line) = 0;
};

// kavc's stop check, and what its console does around a long command (a
// run, a Monte Carlo run, an analysis that simulates). The console sets it
// on the front and on the engine, whose long computations ask it between
// their steps whether the user asked to break the command off. A command
// calls steps_starting once it has written its header, before its first
// step: what it has written is flushed, so that its echo and header are
// never lost. By default nothing is flushed and nothing stops.
class command_control : public stop_check {
 public:
  virtual void steps_starting() {}
  bool stop_requested(const progress&) override { return false; }
};

inline constexpr int32_t kavc_text_capacity = 20;
inline constexpr int32_t max_scatter_ys = 3;
inline constexpr int32_t max_scatter_points = 100000;

// kavc's scatter list: an X variable and up to three Y variables whose
// points a run (one per sampled step) or a Monte Carlo run (one per
// trajectory, at its end) records; the end of the run writes the
// regression line of the last Y against X.
struct scatter_list {
  bool on = false;
  int32_t x = 0;
  int32_t y_count = 0;
  int32_t ys[max_scatter_ys + 1] = {};
  bool ready() const { return on && x != 0 && y_count > 0; }
};

class kavc_run_view;
class kavc_carlo_view;

class kavc_front final : public command_front {
 public:
  explicit kavc_front(line_source& keyboard);
  ~kavc_front() override;

  int32_t text_capacity() const override { return kavc_text_capacity; }
  void init_line(engine& e) override;
  void run_starting(engine& e, int32_t steps, bool typed) override;
  void run_finished(engine& e, bool parameter) override;
  run_observers run_views() override;
  void carlo_starting(engine& e, const carlo_request& request) override;
  void carlo_finished(engine& e, bool completed) override;
  carlo_observers carlo_views() override;
  void analysis_starting(engine& e, std::string_view status) override;
  void full_listing(engine& e) override;
  void memory_listing(engine& e) override;

  // An extra observer of Monte Carlo runs (kavc's progress indicator).
  void watch_carlo(carlo_observer* observer) { carlo_extra_ = observer; }

  scatter_list& scatter() { return scatter_; }
  line_source& keyboard() { return keyboard_; }
  // The console's control of long commands (by default none). The same
  // object is the engine's stop check: the console sets both.
  void set_control(command_control* control) { control_ = control != nullptr ? control : &no_control_; }
  command_control& control() { return *control_; }

 private:
  line_source& keyboard_;
  scatter_list scatter_;
  std::unique_ptr<kavc_run_view> run_view_;
  std::unique_ptr<kavc_carlo_view> carlo_view_;
  carlo_observer* carlo_extra_ = nullptr;
  command_control no_control_;
  command_control* control_ = &no_control_;
  run_observer* run_list_[1] = {};
  carlo_observer* carlo_list_[2] = {};
};

// What kavc's own commands work on: the shared session and kavc's front,
// whose scatter list and keyboard they use.
struct kavc_session : command_session {
  kavc_session(engine& engine, kavc_front& front) : command_session{engine, front}, kavc(front) {}
  kavc_front& kavc;
};

using kavc_command_entry = basic_command_entry<kavc_session>;

std::span<const kavc_command_entry> kavc_commands();

}  // namespace kav
