// A matrix of a published table as a model file of this program: the
// projection matrix A with its reproduction entries marked, the stage
// names, species, source and the table's own notes as comments, and a
// population vector of ones.
//
// Reproduction entries are those where F + C is not 0, marked '#'. An
// entry that holds survival and reproduction together (U and F + C both
// non-zero) is written a#r, r = F + C being its reproduction part, so that
// the demography counts only r as reproduction and the rest as survival;
// the comments name it.
#pragma once

#include <string>
#include <vector>

#include "jcompadre.h"
#include "jmatrix_demog.h"

namespace kav {

// The shortest plain decimal text (no exponent: the model language has
// none) that reads back to x.
std::string plain_decimal(long double x);

// The problems of the data that a user should know of, in a fixed order:
// "NA entries", "column survival above 1", "A not equal to U + F + C",
// "all-zero reproduction", "mixed entries", "indivisible split".
// (Reducibility and imprimitivity come from the analysis.)
std::vector<std::string> data_flags(const compadre_matrix& m);

// The entries (row, column), 1-based, where U and F + C are both non-zero.
std::vector<std::pair<int32_t, int32_t>> mixed_entries(const compadre_matrix& m);

// The entries (row, column), 1-based, that the model file marks: non-zero
// in A with F + C not zero, when the split is known; a mixed entry with
// F + C as its reproduction part, the others whole.
std::vector<marked_entry> marked_reproduction(const compadre_matrix& m);

// Why a matrix has no model file (its A has an NA entry): "row N: NA
// entries in matA, no model file" (after its "Import - " prefix).
std::string no_model_text(const compadre_matrix& m);

// The model file's text; empty when A has an NA entry (no model can be
// written for it).
std::string compadre_model_text(const compadre_matrix& m);

}  // namespace kav
