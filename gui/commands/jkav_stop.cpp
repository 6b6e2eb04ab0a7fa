#include "jkav_stop.h"

#include "jrun.h"

namespace kav {

namespace {
// The time panel follows a computation every this many steps.
constexpr int32_t time_panel_steps = 100;
}  // namespace

bool kav_stop_check::stop_requested(const progress& where) {
  window_.procproc();
  window_.status_progress(where);
  if (window_.take_break()) {
    stopped_ = true;
    where_ = where;
    return true;
  }
  if (where.unit == progress_unit::time_steps && current_time(e_) % time_panel_steps == 0)
    window_.status_time();
  return false;
}

}  // namespace kav
