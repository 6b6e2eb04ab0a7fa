/*
 * Keeps one terminal line up to date from the Monte Carlo callbacks: carlo_start resets the clock,
 * trajectory_end decides whether a redraw is due, and carlo_end erases the line.
 */
#include "kavc_progress.h"

#include <unistd.h>

namespace kav {

namespace {
constexpr auto refresh_period = std::chrono::milliseconds(200);
}  // namespace

std::FILE* carlo_progress::standard_error_terminal() {
  return isatty(fileno(stderr)) ? stderr : nullptr;
}

void carlo_progress::carlo_start(engine&, const carlo_result& result) {
  started_ = clock::now();
  total_ = result.request.trajectories;
  visible_ = false;
}

void carlo_progress::trajectory_end(engine&, const trajectory_state& trajectory) {
  if (terminal_ == nullptr) return;
  const clock::time_point now = clock::now();
  if (now - started_ < quiet_) return;
  // The refresh period counts only once the line is visible, so a time left from an earlier run
  // cannot delay the first display.
  if (visible_ && now - shown_ < refresh_period) return;
  std::fprintf(terminal_, "\rMonte Carlo: trajectory %d of %d", trajectory.number, total_);
  std::fflush(terminal_);
  shown_ = now;
  visible_ = true;
}

void carlo_progress::carlo_end(engine&, const carlo_result&) { erase(); }

void carlo_progress::erase() {
  if (!visible_ || terminal_ == nullptr) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  visible_ = false;
}

}  // namespace kav
