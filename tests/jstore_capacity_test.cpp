// Models at the language's size limits compile: five matrix models of the
// largest size whose entries are all distinct numbers (or products of a
// distinct number and a variable), with the variable table filled by
// variables of distinct constant values.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "jeval_step.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// The number written in entry (i, j) of matrix m: distinct for every entry.
std::string entry_number(int32_t m, int32_t i, int32_t j) {
  return std::to_string(m) + "." + std::to_string(100000 + 100 * (i - 1) + j).substr(1);
}

real entry_value(int32_t m, int32_t i, int32_t j) { return std::stold(entry_number(m, i, j)); }

// Five models of maxmat classes; entry (i, j) of matrix m is its number,
// times the variable s when `times_variable` is set. The variables that
// remain after the vector entries, t and s get distinct constant values.
std::string largest_model(bool times_variable, int32_t predefined_vars) {
  std::string text;
  for (int32_t m = 1; m <= max_models; ++m) {
    const std::string k = std::to_string(m);
    text += "defmod pop" + k + "(" + std::to_string(maxmat) + ")\nmat: a" + k + "\nvec: w" + k + "\n\n";
  }
  int32_t vars = predefined_vars + 1;  // s
  for (int32_t m = 1; m <= max_models; ++m) {
    const std::string k = std::to_string(m);
    text += "defmat a" + k + "(" + std::to_string(maxmat) + ")\n";
    for (int32_t i = 1; i <= maxmat; ++i) {
      for (int32_t j = 1; j <= maxmat; ++j) {
        text += entry_number(m, i, j) + (times_variable ? "*s" : "");
        text += j < maxmat ? ", " : "\n";
      }
    }
    text += "\ndefvec w" + k + "(" + std::to_string(maxmat) + ")\n";
    for (int32_t i = 1; i <= maxmat; ++i) text += "n" + k + "_" + std::to_string(i) + (i < maxmat ? ", " : "\n\n");
    for (int32_t i = 1; i <= maxmat; ++i) text += "defvar n" + k + "_" + std::to_string(i) + " = 1\n\n";
    vars += maxmat;
  }
  text += "defvar s = 0.5\n\n";
  for (int32_t v = 1; vars < max_vars; ++v, ++vars) text += "defvar c" + std::to_string(v) + " = " + std::to_string(v) + ".25\n\n";
  return text;
}

class capacity_test : public engine_test {
 protected:
  int32_t predefined_vars() {
    reset_store(e);
    return st.var_nb;
  }
};

TEST_F(capacity_test, FiveLargestMatricesOfDistinctNumbersCompile) {
  load_model(e, largest_model(false, predefined_vars()));
  EXPECT_EQ(st.var_nb, max_vars);
  for (int32_t m = 1; m <= max_models; ++m) {
    EXPECT_EQ(st.mats[m].value[1][1], entry_value(m, 1, 1));
    EXPECT_EQ(st.mats[m].value[maxmat][maxmat], entry_value(m, maxmat, maxmat));
    EXPECT_EQ(st.mats[m].value[37][64], entry_value(m, 37, 64));
  }
  EXPECT_EQ(st.vars[st.var_nb].value, std::stold(std::to_string(max_vars - st.var_nb_predef - 5 * maxmat - 1) + ".25"));
}

TEST_F(capacity_test, FiveLargestMatricesOfProductsCompile) {
  load_model(e, largest_model(true, predefined_vars()));
  for (int32_t m = 1; m <= max_models; ++m) {
    EXPECT_EQ(st.mats[m].value[1][1], entry_value(m, 1, 1) * 0.5L);
    EXPECT_EQ(st.mats[m].value[maxmat][maxmat], entry_value(m, maxmat, maxmat) * 0.5L);
  }
  // A run step projects every model with the whole matrix.
  advance_step(e);
  real row_sum = 0;
  for (int32_t j = 1; j <= maxmat; ++j) row_sum += entry_value(1, 2, j) * 0.5L;
  EXPECT_NEAR(st.vecs[1].value[2], row_sum, 1e-12L);
}

}  // namespace
}  // namespace kav
