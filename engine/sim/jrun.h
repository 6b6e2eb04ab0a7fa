// Runs and parameter runs: every model advances T steps from the current
// state; the output files receive one line at the start and every S steps;
// the end of a run writes each model's population and mean growth rate.
//
// What a program shows around a run (kavc's text table and scatter list,
// kav's text and graph windows) attaches as run_observer objects: the loop
// calls them at the start, after every step and at the end, and never knows
// who watches. After every step the loop asks the engine's stop check
// (progress: step i of T), which may end the run there. Everything a run
// works on is the engine object it is given.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "jsymb.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The largest text interp list of either program (kavc's).
inline constexpr int32_t max_text_vars = 20;

// The variables a run writes as text. Invariant: 0 <= count <= max_text_vars
// and vars[1..count] are variable indices of the current store.
struct text_list {
  bool on = false;
  int32_t count = 0;
  std::array<int32_t, max_text_vars + 1> vars{};
};

// The first variables of the models, in model order (a matrix model's
// vector entries, a relation model's relation-variables), at most capacity
// of them; text output on. Compilation sets this list.
void set_default_text_list(engine& e, int32_t capacity);
// The same list, without setting it (the graph windows' default Y variables).
text_list default_text_list(const engine& e, int32_t capacity);

// What a run remembers from its start to its end.
// Loop counters of runs, trajectories and parameter runs: 64 bits, so that
// a count of 2147483647 (the most a command accepts) ends without overflow
// and a parameter run may take more than 2^31 values.
using loop_count = int64_t;

struct run_record {
  int32_t steps = 0;           // T
  int32_t interval = 1;        // S, at least 1
  int32_t t0 = 0;              // the time when the run began
  bool parameter = false;      // one value of a parameter run
  std::array<real, max_models + 1> start_pop{};  // each model's population at t0
};

// What a program shows around a run. Every method does nothing by default.
class run_observer {
 public:
  virtual ~run_observer() = default;
  // The start state is current; the files have not been written yet.
  virtual void run_start(engine&, const run_record&) {}
  // After step i (1..T) of the run, before the files are written.
  virtual void run_step(engine&, const run_record&, int32_t) {}
  // After the last step, before the files are flushed and the rates written.
  virtual void run_end(engine&, const run_record&) {}
  // The steps whose run_step this observer needs, asked after run_start:
  // the multiples of the answer, or none for 0. An observer that keeps
  // only every k-th step is then not called at the others.
  virtual int32_t step_interval(const run_record&) { return 1; }
};

using run_observers = std::span<run_observer* const>;

// Parameter mode on for variable var: its own definition is kept aside
// (safe from collection) and replaced by the constant min; a variable
// already in parameter mode gets its own definition back first.
void start_parameter_mode(engine& e, int32_t var, real min, real max, real step);
// Parameter mode off; the parameter variable gets its own definition back.
void end_parameter_mode(engine& e);

// A run of `steps` steps with sampling interval `interval` (< 1 counts as 1).
void run(engine& e, int32_t steps, int32_t interval, run_observers observers);

// The parameter run: `steps` steps for each value Min + k Step <= Max of the
// parameter variable, then parameter mode off, its definition back and the
// models initialised. Needs parameter mode on.
void parameter_run(engine& e, int32_t steps, run_observers observers);

// "Model x -> pop = ..." and the growth-rate lines of every model.
void write_growth_rates(engine& e, const run_record& record);

// One line to every open output file: the time t (a run) or the trajectory
// number j (a Monte Carlo run) and the file's variables.
void write_file_lines(engine& e, int32_t index, bool trajectory);
// The lines write_file_lines would write, with the index of their file.
std::vector<std::pair<int32_t, std::string>> file_lines_of(const engine& e, int32_t index, bool trajectory);

// The time t: steps since the last initialisation.
int32_t current_time(const engine& e);

// The value in fixed-point notation with `decimals` decimals, narrowest.
std::string fixed_text(real x, int32_t decimals);

}  // namespace kav
