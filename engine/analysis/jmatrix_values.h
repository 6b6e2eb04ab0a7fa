// The steps of the properties analysis on a matrix given by its values and
// its marked entries, outside the model store: what a table of published
// matrices needs to give, row by row, the figures `prop` gives on each
// matrix's model file, without compiling the files.
#pragma once

#include <cstdint>
#include <vector>

#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jtypes.h"

namespace kav {

struct engine;

// The part of the classification that reads the values alone (sign
// pattern and forms), into c.
void classify_values(int32_t n, const real_matrix& a, classification& c);

// Whether the age formulas give the demography (age_formulas_apply) for a
// matrix a of order n with the given marks.
bool age_formulas_apply(int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks,
                        const classification& c);

// The demography of a matrix a of order n with the given marks (the chain
// built from its stable distribution).
demography analyse_demography(engine& e, int32_t n, const real_matrix& a, const std::vector<marked_entry>& marks,
                              const classification& c, real lambda, real r, const markov_chain& mc);

}  // namespace kav
