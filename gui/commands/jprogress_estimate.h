// How far a long computation has come, as kav's progress bar shows it: the
// share done and the time left, estimated from the rate since the bar first
// saw the computation. The estimate is fed the progress reports of the stop
// check at moments of the caller's choosing and says when the bar is due
// for an update: not before the computation has gone on a while (a short
// run shows no bar at all), then at most a few times a second, so that
// showing the progress costs a run nothing it would notice.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "jstop.h"

namespace kav {

// What the bar shows.
struct progress_view {
  int percent = -1;           // 0..100; -1 when the total is not known
  int64_t remaining_ms = -1;  // -1 until it can be estimated
};

class progress_estimate {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr clock::duration default_first_shown = std::chrono::milliseconds(500);
  static constexpr clock::duration default_period = std::chrono::milliseconds(250);

  // The bar first shows `first_shown` after the computation was first
  // reported, then updates every `period` at most.
  explicit progress_estimate(clock::duration first_shown = default_first_shown,
                             clock::duration period = default_period)
      : first_shown_(first_shown), period_(period) {}

  // A report at `now`: what the bar should show, when it is due for an
  // update. A report that goes back (fewer units done, another unit or
  // total) starts a new computation.
  std::optional<progress_view> report(const progress& where, clock::time_point now);
  // The computation has ended: the next report starts a new one.
  void forget() { started_ = false; }
  // Whether the bar was shown for the current computation.
  bool shown() const { return started_ && shown_; }

 private:
  bool continues(const progress& where) const;
  progress_view view_of(const progress& where, clock::time_point now) const;

  clock::duration first_shown_;
  clock::duration period_;
  bool started_ = false;
  bool shown_ = false;
  progress first_;  // the first report of the computation
  progress last_;   // the last report
  clock::time_point started_at_{};
  clock::time_point shown_at_{};
};

}  // namespace kav
