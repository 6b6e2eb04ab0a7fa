// The desk calculator both programs offer (kavc's calc command, kav's
// calculator window): a line the user typed, read as an expression and
// evaluated with the current values of the variables. The programs only
// show the value (each in its own number form) or nothing: the errors have
// been written by the reader or the evaluator.
#pragma once

#include <string>
#include <string_view>

#include "joutcome.h"
#include "jtypes.h"

namespace kav {

struct engine;

// A typed line as the calculator reads it: lower case, every blank removed.
std::string calculator_text(std::string_view line);

// The value of one calculator text (as calculator_text gives it, not empty),
// or !ok after a syntax or evaluation error (the first one in the outcome);
// nothing is evaluated after a syntax error. Every error flag it touches is
// clear before and after, whatever happened to the line before.
outcome<real> calculate(engine& e, std::string_view text);

}  // namespace kav
