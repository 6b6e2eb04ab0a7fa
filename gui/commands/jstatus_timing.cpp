/*
 * Announces a computation in the window when the object is built and shows its elapsed time when
 * it is destroyed, so the object's scope sets what is timed.
 */
#include "jstatus_timing.h"

#include "jkav_window.h"

namespace kav {

status_timing::status_timing(kav_window* window, std::string_view status) : window_(window) {
  if (window_ != nullptr) window_->status_run(status);
}

void show_elapsed(kav_window& window, std::chrono::steady_clock::time_point started) {
  const auto elapsed = std::chrono::steady_clock::now() - started;
  window.status_t_exec(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

status_timing::~status_timing() {
  if (window_ != nullptr) show_elapsed(*window_, started_);
}

}  // namespace kav
