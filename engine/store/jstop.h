// The one question every long computation asks between two of its steps:
// should it go on? Runs and parameter runs ask after every time step, Monte
// Carlo runs after every step of every trajectory (and, on several threads,
// while the calling thread waits for the next trajectory), the analyses that
// step a model (stochastic sensitivities, Lyapunov exponent, spectrum,
// correlation) after every step, the fitness landscape after every value of
// its X axis. The question carries how far the computation has come, so the
// same call is the progress report: kav refreshes its status panels and
// handles its window events in it, kavc draws its progress line.
//
// Each program has one stop check (kavc: SIGINT; kav: the break key), tests
// and the fuzz target their own; the engine holds the program's in
// engine::stop. One polarity everywhere: true means stop.
#pragma once

#include <cstdint>
#include <string>

namespace kav {

// What a computation counts when it reports its progress.
enum class progress_unit : uint8_t {
  time_steps,    // of a run, a parameter run or an analysis that steps a model
  trajectories,  // of a Monte Carlo run (asked within a trajectory too)
  values,        // of a sweep over a variable's values (the fitness landscape)
};

struct progress {
  progress_unit unit = progress_unit::time_steps;
  int64_t done = 0;   // units completed, 1.. (a Monte Carlo run: trajectories started)
  int64_t total = 0;  // units the computation will take; 0 when not known
};

class stop_check {
 public:
  virtual ~stop_check() = default;
  // True ends the computation after the unit it has just completed, as a
  // user's break does: what it has computed so far is kept or reported as
  // the computation documents.
  virtual bool stop_requested(const progress& where) = 0;
};

// The line a program writes when a computation was stopped by a signal, so
// that an output cut short never looks complete: "Stopped at time step 12
// of 100", "Stopped at trajectory 3 of 1000", "Stopped at value 4 of 20"
// (without " of N" when the total is not known).
std::string stopped_text(const progress& where);

// The same for a program stopped while it waited for line n of its
// command file: "Stopped at line 7 of the command file".
std::string stopped_at_line_text(int64_t line);

}  // namespace kav
