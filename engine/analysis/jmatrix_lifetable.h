// A life table from a stage-classified matrix A = U + F, where F holds the
// entries marked as reproduction and U the rest (survival and growth). For
// an individual that starts in a chosen stage s at age 0:
//   l(x)   = 1' U^x e_s, the probability of being alive at age x (l(0) = 1);
//   m(x)   = 1' F U^x e_s / l(x), the offspring per survivor at age x;
//   life expectancy: the mean number of time steps lived, counting age 0,
//            1' N e_s with N = (I - U)^-1 (= the sum of l(x) over x >= 0:
//            constant survival p gives 1 / (1 - p)); its variance
//            1' (2 N^2 - N) e_s - (1' N e_s)^2;
//   longevity: the first age x with l(x) < a threshold (0.01 by default);
//   the probability of reproducing before death: of ever standing in a
//            reproductive stage (a stage whose column of F has a positive
//            entry), from the chain whose reproductive stages stop it;
//   the mean age at first reproduction, given that it happens: the mean
//            first age at which the individual stands in a reproductive
//            stage (0 when s is one).
// The table needs marked entries, a non-negative U and a survival part that
// lets every individual die: I - U invertible with a non-negative inverse
// (U's spectral radius below 1).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "janalysis.h"
#include "jmath_matrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

struct life_table_request {
  int32_t stage = 1;       // the starting stage, 1..n
  real threshold = 0.01L;  // the longevity's threshold, in (0, 1)
};

struct life_table {
  int32_t stage = 1;
  real threshold = 0;
  // Ages 0, 1, ... up to the longevity (or 10000 ages when l never falls
  // below the threshold); an age where l is 0 ends them.
  std::vector<real> l;
  std::vector<real> m;
  real life_expectancy = 0;
  real life_variance = 0;
  std::optional<int32_t> longevity;
  real reproduction_probability = 0;
  std::optional<real> first_reproduction_age;  // none when the probability is 0
};

// The reproductive part F (the marked entries of the n x n matrix a, or
// the parts given after their '#') and the survival part U = a - F.
struct stage_split {
  int32_t n = 0;
  real_matrix u{};
  real_matrix f{};
};

// From the matrix record: false when no entry is marked.
bool split_marked(engine& e, int32_t m, stage_split& split);

// The life table of a split; failed (message) when U is negative or does
// not let individuals die.
analysis_status life_table_of(const stage_split& split, const life_table_request& request, life_table& table);

class life_table_sink : public analysis_sink {
 public:
  virtual void table(const life_table&) {}
};

// The life table of matrix m at its current value. Fails without a result
// for a matrix without marked entries, with a non-finite entry, a stage out
// of range, a threshold outside (0, 1), or as life_table_of does.
analysis_status drive_life_table(engine& e, int32_t m, const life_table_request& request, life_table_sink& sink);

}  // namespace kav
