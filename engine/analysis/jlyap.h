// The largest Lyapunov exponent of one model, estimated along the model's
// own trajectory: a companion state is kept at distance d = 1e-5 x max(1,
// |x|) from the reference state x, mapped one step with the model's
// relations (or matrix) alongside every reference step, at the reference's
// time and with the reference's random draws, and pulled back to distance d
// along the line through the two points. The running mean of
// ln0(separation / d) is the estimate; it is reported whenever the engine's
// step count is a multiple of the lag.
//
// The model is not re-initialised: the estimate continues from the current
// class values (the derived variables are evaluated afresh at the start),
// and the reference trajectory advances as in a run.
#pragma once

#include <cstdint>

#include "jtypes.h"

namespace kav {

struct engine;

// Receives the running estimate at the reporting steps.
class lyapunov_observer {
 public:
  virtual ~lyapunov_observer() = default;
  virtual void report(int32_t step, real lambda) = 0;
  // Asked after every step; true ends the estimate early (kav's break key).
  virtual bool stop_requested() { return false; }
};

void lyapunov_estimate(engine& e, int32_t model, int32_t steps, int32_t lag, lyapunov_observer& obs);

}  // namespace kav
