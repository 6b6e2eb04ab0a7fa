// The expression evaluator: turns a stored term into a real. Operands are
// evaluated left to right, each once, before their operator is applied
// (except `@` and the predefined functions that skip arguments); that order
// fixes the order of random draws and is part of the behaviour.
//
// An evaluation never stops its caller: a domain error writes one "Eval - "
// message, sets the evaluation error flag (e.ev.error) and yields 0, and the
// enclosing expression goes on with that 0. Code outside the engine
// evaluates through evaluate_expression, which starts and ends with the flag
// clear and says whether the value is one. Internal messages ("eval?", ...)
// mark terms the reader never makes; they yield 0 without setting the flag.
//
// Evaluation works on the stored cells directly and allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "joutcome.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The value of a term (tag, value).
real evaluate(engine& e, int32_t value, int32_t tag);
inline real evaluate(engine& e, const term& t) { return evaluate(e, t.value, t.tag); }

// The value of an expression a command or a window asked for, or !ok after
// the evaluation errors written (the first one in the outcome). The
// evaluation error flag is clear before and after.
outcome<real> evaluate_expression(engine& e, const term& t);

// The value of the expression list starting at cell `first` (0: empty list).
real evaluate_list(engine& e, int32_t first);

// The operator tables; a is the left operand, b the right one.
real apply_unary(engine& e, int32_t code, real x);
real apply_binary(engine& e, int32_t code, real a, real b);

// x @ n: the sum of n fresh samples of the operand, truncated.
real sum_samples(engine& e, const term& operand, const term& count);

// A call of function f with its actual arguments from cell first_arg on.
real call_function(engine& e, int32_t f, int32_t first_arg);

// Writes "Eval - " + text and sets the evaluation error flag.
void eval_error(engine& e, std::string_view text);

// A number as evaluation messages show it ("%1.4g").
std::string message_number(real x);

// Integer views of reals that never overflow. They return false, leaving
// `out` alone, when x (truncated or rounded) is outside the int32 range or
// not a number.
bool truncated_int(real x, int32_t& out);
bool rounded_int(real x, int32_t& out);

// x rounded to the nearest integer, halves to even, whatever its size.
real round_half_even(real x);

}  // namespace kav
