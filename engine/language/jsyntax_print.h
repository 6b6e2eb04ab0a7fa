// The printer: stored terms back into model-language text, and the lines
// that show each kind of object (variable, function, vector, matrix,
// relation, model) in the layout of the program the engine serves.
//
// Term text reads back to the same term: a binary operator's left operand is
// parenthesised when it is a list and the operator binds at level 3 or
// tighter (all but + and -), its right operand whenever it is a list; a
// negative constant is parenthesised where a list would be, since "-3" in
// those places would read as unary minus or as a misplaced minus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jtypes.h"

namespace kav {

struct engine;

// The shortest general text of x, up to 15 significant digits ("%.15Lg").
std::string shortest_real_text(real x);

// A real as listings and messages show it: kav uses "%1.4g" when the
// shortest text is longer than 10 characters; kavc always the shortest text.
std::string format_real(const engine& e, real x);

// The model-language text of a term.
std::string term_text(const engine& e, int32_t value, int32_t tag);
inline std::string term_text(const engine& e, term t) { return term_text(e, t.value, t.tag); }

// The name of an object of a kind (tag_var, tag_fun, tag_arg, tag_rel,
// tag_vec, tag_mat, tag_mod); an argument's name without its "_".
// Empty for an index outside the table.
std::string name_of(const engine& e, int32_t kind, int32_t index);

// The lines of one object of kind 5, 6, 8, 9, 10 or 11; none for others.
std::vector<std::string> object_lines(const engine& e, int32_t index, int32_t kind);

// Writes lines to the output: kav as one block, kavc line by line.
void write_lines(engine& e, const std::vector<std::string>& lines);

// Writes the lines of one object.
void print_object(engine& e, int32_t index, int32_t kind);

// Listings used by view: every variable; every user function; the relations
// that belong to no model; every model with its matrix and vector or its
// relations.
std::vector<std::string> variable_listing(const engine& e);
std::vector<std::string> function_listing(const engine& e);
std::vector<std::string> free_relation_listing(const engine& e);
std::vector<std::string> model_listing(const engine& e);

// The line of the variable a parameter run varies: name -> value.
std::string param_value_line(const engine& e, int32_t var);

}  // namespace kav
