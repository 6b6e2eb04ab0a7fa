// Symbolic differentiation of stored expressions and three inspections of a
// term that the matrix classification uses.
//
// differentiate builds the derivative of a term with respect to a variable
// as a new stored term. It sees through variable definitions (chain rule):
// the derivative of a variable w that is not v is the derivative of w's
// definition when that definition depends on v. New lists are made of new
// cells that point at the operand terms of the definition, so operand
// sub-expressions are shared, never copied. A zero (one) derivative is the
// shared pool constant 0.0 (1.0) itself, recognised by its pool index.
//
// Errors (function calls, operators without a rule, a cyclic definition met
// on the way) are evaluation errors: eval_error writes them and sets the
// evaluation error flag, which the caller tests and clears.
//
// Protection: differentiate keeps every partial result on the root stack
// while it makes further cells and leaves the stack as it found it. The
// caller must protect the result (push_root of its list) for as long as it
// evaluates it.
//
// The inspections follow variable definitions (and, for depends_on and
// uses_operator, user-function bodies). Each definition and each body is
// entered at most once per query, so they end on cyclic definitions and on
// recursive user functions.
#pragma once

#include <cstdint>

#include "jsymb.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The derivative of term with respect to variable v.
term differentiate(engine& e, term t, int32_t v);

// Whether the value of the term depends on variable v, following variable
// definitions and user-function bodies.
bool depends_on(const engine& e, term t, int32_t v);

// Whether a unary operator with that code occurs in the term, following
// variable definitions and user-function bodies.
bool uses_operator(const engine& e, term t, int32_t code);

// Whether a call of function f occurs in the term, following variable
// definitions but not user-function bodies.
bool calls_function(const engine& e, term t, int32_t f);

// The derivative is the shared constant 0.0 (or 1.0).
inline bool is_shared_zero(term t) { return t.tag == tag_real && t.value == real_zero; }
inline bool is_shared_one(term t) { return t.tag == tag_real && t.value == real_one; }

}  // namespace kav
