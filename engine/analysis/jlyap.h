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

#include "janalysis.h"
#include "jtypes.h"

namespace kav {

struct engine;

class lyapunov_sink : public analysis_sink {
 public:
  // The running estimate at a reporting step.
  virtual void estimate(int32_t step, real lambda) = 0;
};

// The estimate over `steps` steps, handed over at every multiple of `lag`;
// the engine's stop check is asked after every step and may end it early
// (the estimates handed over stand).
analysis_status drive_lyapunov(engine& e, int32_t model, int32_t steps, int32_t lag, lyapunov_sink& sink);

}  // namespace kav
