// The engine object: all state that lives for the whole life of a program.
// Each program creates one with make_engine and hands it to every engine
// procedure as the first parameter; there are no globals. A Monte Carlo
// worker works on its own copy, which holds only the entries the model
// uses.
#pragma once

#include <memory>
#include <string_view>

#include "jeval_state.h"
#include "jfiles.h"
#include "jmath_eigen.h"
#include "jmath_random.h"
#include "jrun.h"
#include "joutput.h"
#include "jstop.h"
#include "jsymb.h"
#include "jsyntax.h"
#include "jtypes.h"

namespace kav {

struct viability_records;
struct carlo_split;

// The run settings: set to these defaults at start, changed by commands
// (and kav's run-settings dialog), never reset by a compilation. The seeds
// live with the model generator (engine::rng).
struct run_settings {
  int32_t run_steps = 50;           // T: time steps of a run
  int32_t sample_interval = 10;     // S: text and file output every S steps
  int32_t carlo_steps = 50;         // time steps of a Monte Carlo run
  int32_t carlo_trajectories = 100; // M: trajectories of a Monte Carlo run
  real ext_threshold = 1;           // extinction threshold; also the "zero" of the time statistics
  real esc_threshold = 1e7L;        // escape (divergence) threshold
  int32_t tobs = 0;                 // first time steps the time statistics ignore
  bool param_mode = false;          // the next run is a parameter run
  int32_t param_var = 0;            // variable of the parameter run, 0 for none
  term param_saved;                 // its definition before the parameter run
  real param_min = 0, param_max = 0, param_step = 0;
  int32_t carlo_threads = 0;        // threads of a Monte Carlo run; 0: one per core
};

struct engine {
  program_kind program = program_kind::kavc;
  text_output* out = nullptr;  // where messages and lines go; never null
  store st;                    // cell heap, dictionary, real pool, tables
  generator_state rng;         // the model random generator and its caches
  math_state math;             // math error flag, start-vector generator
  reader_state reader;         // expression reader: syntax-error flag, creation flags
  run_settings settings;       // T, S, thresholds, tobs, parameter run
  eval_state ev;               // evaluation error flag, time, update order
  text_list text;              // the variables runs write as text
  file_state files;            // the program's own files; output lost or not
  // Asked between the steps of every long computation; null: never stop.
  // A Monte Carlo worker's copy has none (only the calling thread asks).
  stop_check* stop = nullptr;
  // The per-trajectory records of the last completed Monte Carlo run
  // (jviability_records.h); null before one. Shared, so that a worker's
  // copy of the engine does not copy them.
  std::shared_ptr<const viability_records> last_carlo;
  // Set for a whole session that computes one part of every Monte Carlo
  // run, or that merges parts (jcarlo_parts.h); null for whole runs.
  std::shared_ptr<carlo_split> split;
};

// The engine's stop check, asked; false when it has none.
inline bool stop_requested(engine& e, const progress& where) {
  return e.stop != nullptr && e.stop->stop_requested(where);
}

// The engine holds its tables on the heap (jpaged_array.h); it is made
// once per program, or per Monte Carlo worker as a copy.
std::unique_ptr<engine> make_engine(program_kind program, text_output& out);

inline real real_value(const engine& e, int32_t entry) { return e.st.reals[entry].value; }

// Clears the syntax, evaluation and math error flags, as make_engine leaves
// them: for a caller that starts the engine over (a fuzz input, a test) and
// for the analysis drivers, which start clean.
// The engine's entry points keep them clear on their own.
void reset_errors(engine& e);

// Reports an error of a module (prefix_* text); the program goes on.
void report_error(engine& e, std::string_view prefix, std::string_view message);

// Reports an error that ends the program (exhaustion of the store; in kavc
// also a graph of variables too large to order); never returns.
[[noreturn]] void fatal_error(engine& e, std::string_view prefix, std::string_view message);

}  // namespace kav
