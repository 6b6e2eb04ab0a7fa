// The status of a long computation in kav's window: its name in the run
// panel (and the transcript) when it starts, the elapsed time in the
// elapsed-time panel (and the batch output file) when it ends. Runs, Monte
// Carlo runs, the analyses and their dialogs all time themselves with it.
#pragma once

#include <chrono>
#include <string_view>

namespace kav {

class kav_window;

// The elapsed-time panel: the milliseconds since `started`.
void show_elapsed(kav_window& window, std::chrono::steady_clock::time_point started);

class status_timing {
 public:
  // No window: nothing is shown.
  status_timing(kav_window* window, std::string_view status);
  ~status_timing();
  status_timing(const status_timing&) = delete;
  status_timing& operator=(const status_timing&) = delete;

 private:
  kav_window* window_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace kav
