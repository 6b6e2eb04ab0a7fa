// kav's stop check, the one the main window sets on the engine: between two
// steps of a long computation (a run, a parameter run, a Monte Carlo run,
// an analysis that steps the model) the window handles its pending events,
// so that it repaints and sees the break key; the break key stops the
// computation; a computation that counts time steps shows the time in
// the time panel whenever it is a multiple of 100; and the progress goes
// to the window's progress bar.
#pragma once

#include <cstdint>

#include "jkav_window.h"
#include "jstop.h"

namespace kav {

class kav_stop_check final : public stop_check {
 public:
  kav_stop_check(kav_window& window, const engine& e) : window_(window), e_(e) {}
  bool stop_requested(const progress& where) override;

  // Where the last computation this check stopped was when it stopped;
  // forget() before a command, so that stopped() tells whether it was
  // this command.
  bool stopped() const { return stopped_; }
  const progress& stopped_at() const { return where_; }
  void forget() { stopped_ = false; }

 private:
  kav_window& window_;
  const engine& e_;
  bool stopped_ = false;
  progress where_;
};

}  // namespace kav
