/*
 * Builds the message texts for a computation, or a wait for the command file, that was stopped.
 */
#include "jstop.h"

namespace kav {

namespace {
const char* unit_name(progress_unit unit) {
  switch (unit) {
    case progress_unit::time_steps: return "time step";
    case progress_unit::trajectories: return "trajectory";
    case progress_unit::values: break;
  }
  // Reached for values and for a number outside the enum, so the caller has a text in either case.
  return "value";
}
}  // namespace

std::string stopped_text(const progress& where) {
  std::string text = "Stopped at ";
  text.append(unit_name(where.unit)).append(" ").append(std::to_string(where.done));
  if (where.total > 0) text.append(" of ").append(std::to_string(where.total));
  return text;
}

std::string stopped_at_line_text(int64_t line) {
  return "Stopped at line " + std::to_string(line) + " of the command file";
}

}  // namespace kav
