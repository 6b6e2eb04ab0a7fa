/*
 * Turns a typed line into a term and evaluates it, handing back 0 and the reader's message when
 * reading fails.
 */
#include "jcalc.h"

#include "jeval.h"
#include "jsyntax.h"
#include "jsyntax_text.h"

namespace kav {

std::string calculator_text(std::string_view line) { return strip_spaces(lower_text(line)); }

outcome<real> calculate(engine& e, std::string_view text) {
  const outcome<term> read = read_expression(e, text);
  if (!read.ok) return {0, false, read.message};
  return evaluate_expression(e, read.value);
}

}  // namespace kav
