// What a long analysis (the power spectrum, the correlation, the fitness
// landscape) tells the program that runs it: it asks after every time step
// of a series, or after every x value of a landscape, whether to go on, so
// that kav can handle its window events, refresh its status and see the
// break key. A program that has none of these passes the default observer.
#pragma once

namespace kav {

struct engine;

class analysis_observer {
 public:
  virtual ~analysis_observer() = default;
  // True ends the analysis early (kav's break key).
  virtual bool stop_requested(engine& /*e*/) { return false; }
};

}  // namespace kav
