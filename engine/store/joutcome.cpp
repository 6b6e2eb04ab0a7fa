/*
 * Places a tap between the engine and its output by swapping the engine's out pointer for the
 * tap's lifetime. Calls pass through to the output found at construction, and the capturing tap
 * copies the first module error on the way.
 */
#include "joutcome.h"

#include "jengine.h"

namespace kav {

// Taps can nest, each forwarding to the one before, so they must end in reverse order.
output_tap::output_tap(engine& e) : e_(e), program_out_(*e.out) { e_.out = this; }

output_tap::~output_tap() { e_.out = &program_out_; }

void output_tap::write_line(std::string_view line) { program_out_.write_line(line); }

void output_tap::write_block(const std::vector<std::string>& lines) { program_out_.write_block(lines); }

void output_tap::module_error(std::string_view prefix, std::string_view message) {
  program_out_.module_error(prefix, message);
}

void output_tap::compile_error(std::string_view text, std::string_view message, int line) {
  program_out_.compile_error(text, message, line);
}

void output_tap::fatal(std::string_view prefix, std::string_view message) {
  e_.out = &program_out_;  // the program ends (or a test's output throws) from here
  program_out_.fatal(prefix, message);
}

void first_error_capture::module_error(std::string_view prefix, std::string_view message) {
  // A flag, not an empty text, marks the first error.
  if (!seen_) {
    first_error_.assign(prefix).append(message);
    seen_ = true;
  }
  output_tap::module_error(prefix, message);
}

}  // namespace kav
