// The largest Lyapunov exponent of one model, estimated along the model's
// own trajectory: a companion state is kept at distance d0 = 1e-5 from the
// reference state, mapped one step with the model's relations (or matrix)
// after every reference step, and pulled back to distance d0 along the line
// through the two points. The running mean of ln0(distance / d0) is the
// estimate; it is reported whenever the engine's step count is a multiple
// of the lag.
//
// The model is not re-initialised: the estimate continues from the current
// state, and the reference trajectory advances as in a run.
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
