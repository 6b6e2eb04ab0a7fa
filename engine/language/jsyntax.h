// The expression reader: turns the text of an expression (all spaces already
// removed) into a stored term. It does not tokenise; it splits the whole text
// at the right-most operator of the loosest binding level, so operators of one
// level associate to the left:
//
//   level 4 (loosest): + -      level 3: < > @
//   level 2:           * / \    level 1 (tightest): ^
//
// A leading minus is unary minus and applies to everything after it; a minus
// in front of a constant is folded into a negative constant. An atom is a
// parenthesised expression, a unary operator or function call name(...), a
// name (function argument or variable) or an unsigned number.
//
// Errors are reported as "Syntax - " + the offending text and raise the
// syntax-error flag; reading goes on, so one error may give several reports,
// innermost first. Code outside the reader's own callers in the engine reads
// through read_expression, which starts and ends with the flag clear and
// says whether the text was an expression.
//
// Collection safety: while a finished sub-expression waits in the reader's
// locals for the rest of the text, it is held on the root stack (a real
// constant as a one-cell list), so that a collection of cells or of reals
// triggered by a new name or constant keeps it. Each nesting level holds at
// most one root, and nesting is bounded by max_read_depth, so the root stack
// cannot overflow while reading, and no term read is deeper than that bound.
#pragma once

#include <cstdint>
#include <string_view>

#include "joutcome.h"
#include "jtypes.h"

namespace kav {

struct engine;

// Expressions nested deeper than this are refused with a syntax error. Depth
// counts parentheses, operators and function arguments, and a chain of n
// operators of one level counts n, since it becomes a term n lists deep: the
// reader, the printer, the evaluator and the collector all recurse along it.
inline constexpr int32_t max_read_depth = 256;
// Expression texts longer than this are refused with a syntax error.
inline constexpr size_t max_expr_length = 100000;

// State of the reader, held by the engine.
struct reader_state {
  bool syntax_error = false;  // set by every syntax report; cleared by the engine code that reads
  int32_t current_fun = 0;    // function whose body is being read, else 0
  bool create_vars = false;   // unknown names become new variables
  bool create_funs = false;   // unknown called names become new functions
  int32_t depth = 0;          // nesting of the expression being read
};

// Reads an expression (spaces removed). An empty text gives the empty
// expression (tag_list, 0). After a syntax error the term is meaningless.
term read_expr(engine& e, std::string_view s);

// Reads an expression a command or a window typed (spaces removed): its term,
// or !ok after the syntax reports the reader has written (the first one in
// the outcome). The syntax-error flag is clear before and after.
outcome<term> read_expression(engine& e, std::string_view text);

// Reads an atom: (expr), op(expr), f(args), a name or a number.
term read_atom(engine& e, std::string_view s);

// Reads the comma-separated arguments of a call of function f, n of them
// still expected (0: any number, at least one). Returns the first cell of
// the argument list, each cell holding one argument's term.
int32_t read_args(engine& e, std::string_view s, int32_t f, int32_t n);

// Keeps one finished term reachable from the root stack while more cells and
// constants are made: a list through its first cell, a real constant through
// a one-cell list holding it. Names need no protection. Holds are released
// in the reverse order of taking them (scopes nest).
class term_hold {
 public:
  explicit term_hold(engine& e) : e_(e) {}
  ~term_hold() { release(); }
  term_hold(const term_hold&) = delete;
  term_hold& operator=(const term_hold&) = delete;

  void hold(term t);  // releases what was held before
  void release();

 private:
  engine& e_;
  bool held_ = false;
};

// Reports a syntax error ("Syntax - " + text) and raises the flag.
void report_syntax(engine& e, std::string_view text);

// Name and code of a unary operator (tag_op1 head); 0 / nullptr if none.
int32_t unary_code(std::string_view name);
const char* unary_name(int32_t code);

// Code and binding level (1 tightest .. 4 loosest) of a binary operator.
int32_t binary_code(char c);
int32_t binary_level(int32_t code);

}  // namespace kav
