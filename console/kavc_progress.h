// kavc's progress indicator: while a Monte Carlo run has lasted more than
// about a second, a line on standard error counts the trajectories done,
// rewritten in place a few times a second and erased at the end. Only when
// standard error is a terminal; standard output is never touched.
#pragma once

#include <chrono>
#include <cstdio>

#include "jcarlo.h"

namespace kav {

class carlo_progress final : public carlo_observer {
 public:
  // Shows the indicator on `terminal` (nothing when it is null) once a run
  // has lasted `quiet`.
  explicit carlo_progress(std::FILE* terminal,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(1000))
      : terminal_(terminal), quiet_(quiet) {}

  // The indicator for standard error when it is a terminal.
  static std::FILE* standard_error_terminal();

  void carlo_start(engine& e, const carlo_result& result) override;
  void trajectory_end(engine& e, const trajectory_state& trajectory) override;
  void carlo_end(engine& e, const carlo_result& result) override;
  // Erases the indicator (also after a run that was broken off).
  void erase();

 private:
  using clock = std::chrono::steady_clock;
  std::FILE* terminal_;
  std::chrono::milliseconds quiet_;
  clock::time_point started_{};
  clock::time_point shown_{};
  int32_t total_ = 0;
  bool visible_ = false;
};

}  // namespace kav
