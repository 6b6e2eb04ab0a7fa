// kav's main window as the command tests need it: every panel ignored, no
// window events, no break key, the transcript on. A test overrides what it
// watches.
#pragma once

#include <cstdint>
#include <string_view>

#include "jkav_window.h"

namespace kav::testing {

class quiet_window : public kav_window {
 public:
  void status_run(std::string_view) override {}
  void status_t_exec(int64_t) override {}
  void status_time() override {}
  void status_traj(int32_t) override {}
  void procproc() override {}
  bool take_break() override { return false; }
  bool transcript_on() const override { return true; }
  void set_transcript_on(bool) override {}
};

}  // namespace kav::testing
