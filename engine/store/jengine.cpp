/*
 * Makes an engine tied to its program's output, with generator and store reset before the caller
 * sees it, and sends errors out through that output.
 */
#include "jengine.h"

#include <cstdlib>

namespace kav {

std::unique_ptr<engine> make_engine(program_kind program, text_output& out) {
  auto e = std::make_unique<engine>();
  e->program = program;
  // Only the address is kept, so out must outlive the engine.
  e->out = &out;
  reset_generator(*e);
  reset_store(*e);
  return e;
}

void reset_errors(engine& e) {
  e.reader.syntax_error = false;
  e.ev.error = false;
  e.math.error = false;
}

void report_error(engine& e, std::string_view prefix, std::string_view message) {
  e.out->module_error(prefix, message);
}

void fatal_error(engine& e, std::string_view prefix, std::string_view message) {
  e.out->fatal(prefix, message);
  std::abort();  // an output that returns from fatal breaks its contract
}

}  // namespace kav
