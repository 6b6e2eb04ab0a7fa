/*
 * Turns a stream of progress reports into occasional percentages and times left. Each report is
 * matched against the previous one to decide whether it belongs to the same computation; two time
 * gates then decide whether a view is due, and only then is one computed.
 */
#include "jprogress_estimate.h"

#include <algorithm>

namespace kav {

bool progress_estimate::continues(const progress& where) const {
  return started_ && where.unit == last_.unit && where.total == last_.total && where.done >= last_.done;
}

std::optional<progress_view> progress_estimate::report(const progress& where, clock::time_point now) {
  if (!continues(where)) {
    started_ = true;
    shown_ = false;
    first_ = where;
    started_at_ = now;
  }
  last_ = where;
  if (now - started_at_ < first_shown_) return std::nullopt;
  if (shown_ && now - shown_at_ < period_) return std::nullopt;
  shown_ = true;
  shown_at_ = now;
  return view_of(where, now);
}

progress_view progress_estimate::view_of(const progress& where, clock::time_point now) const {
  progress_view view;
  if (where.total <= 0) return view;
  const int64_t done = std::clamp<int64_t>(where.done, 0, where.total);
  view.percent = static_cast<int>(done * 100 / where.total);
  // The rate since the first report, which may have come late in the
  // computation: the units done before it took time not measured.
  const int64_t done_since = done - first_.done;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_at_).count();
  if (done_since <= 0 || elapsed <= 0) return view;
  const long double per_unit = static_cast<long double>(elapsed) / static_cast<long double>(done_since);
  // Example: 20 units done in 4000 ms make 200 ms per unit, so 30 units left give 6000 ms; the
  // added 0.5 rounds to the nearest millisecond.
  view.remaining_ms = static_cast<int64_t>(per_unit * static_cast<long double>(where.total - done) + 0.5L);
  return view;
}

}  // namespace kav
