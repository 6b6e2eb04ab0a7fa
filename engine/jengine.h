// The engine object: all state that lives for the whole life of a program.
// Each program creates one with make_engine and hands it to every engine
// procedure as the first parameter; there are no globals. A Monte Carlo
// worker may work on its own copy.
#pragma once

#include <memory>
#include <string_view>

#include "jmath_eigen.h"
#include "jmath_random.h"
#include "joutput.h"
#include "jsymb.h"
#include "jsyntax.h"
#include "jtypes.h"

namespace kav {

struct engine {
  program_kind program = program_kind::kavc;
  text_output* out = nullptr;  // where messages and lines go; never null
  store st;                    // cell heap, dictionary, real pool, tables
  generator_state rng;         // the model random generator and its caches
  math_state math;             // math error flag, start-vector generator
  reader_state reader;         // expression reader: syntax-error flag, creation flags
};

// The engine is several megabytes (variable histories, matrix blocks):
// it is allocated once on the heap, never on the stack.
std::unique_ptr<engine> make_engine(program_kind program, text_output& out);

inline real real_value(const engine& e, int32_t entry) { return e.st.reals[entry].value; }

// Reports an error of a module (prefix_* text); the program goes on.
void report_error(engine& e, std::string_view prefix, std::string_view message);

// Reports exhaustion of the store and ends the program; never returns.
[[noreturn]] void fatal_error(engine& e, std::string_view prefix, std::string_view message);

}  // namespace kav
