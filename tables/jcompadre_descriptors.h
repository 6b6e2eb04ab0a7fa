// The descriptors of every matrix of a published table, one row each, as
// the properties analysis gives them on the matrix's model file (the same
// procedures on the same values and marks, so that `prop` on an imported
// file shows the same figures), plus the life expectancy from the table's
// survival part U.
//
// A figure that cannot be given is left out, with the reason in the notes;
// the flags name each problem of the data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jcompadre.h"

namespace kav {

struct compadre_descriptors {
  std::string id;
  std::string species;
  int32_t dimension = 0;
  std::optional<long double> lambda, damping_ratio, period, r0, generation_time, t, life_expectancy;
  std::optional<bool> irreducible, primitive, ergodic;
  std::vector<std::string> flags;
  std::vector<std::string> notes;
};

struct engine;

// The descriptors of one matrix, with e's numerical state (its output
// should be silent; its store is not used).
compadre_descriptors describe_matrix(engine& e, const compadre_matrix& m);

// The descriptors of every matrix of a table, in an engine of their own.
std::vector<compadre_descriptors> describe_table(const compadre_table& table);

// Mean life expectancy from stage 1: the first column sum of (I - U)^-1;
// false with the reason when U is missing or I - U is singular.
bool life_expectancy(const square_matrix& u, long double& value, std::string& reason);

// The table as CSV (R's write.csv layout: a header, text in quotes,
// logical columns TRUE / FALSE, a figure not given an empty cell).
std::string descriptors_csv(const std::vector<compadre_descriptors>& rows);

}  // namespace kav
