// The life table of a stage model against figures computed independently by
// tests/tools/lifetable_reference.py (mpmath at 40 digits, series over ages
// instead of the fundamental matrix) and against the closed forms of
// constant survival. Ages are counted from 0: l(0) = 1, and the life
// expectancy counts the step at age 0 (constant survival p: 1 / (1 - p)).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_lifetable.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

std::string stage_model(const std::vector<std::string>& rows) {
  const size_t n = rows.size();
  std::string text = "defmod pop(" + std::to_string(n) + ")\nmat: a\nvec: x\n\n";
  text += "defmat a(" + std::to_string(n) + ")\n";
  for (const std::string& row : rows) text += row + "\n";
  text += "\ndefvec x(" + std::to_string(n) + ")\n";
  for (size_t i = 1; i <= n; ++i) text += (i > 1 ? ", x" : "x") + std::to_string(i);
  text += "\n\n";
  for (size_t i = 1; i <= n; ++i) text += "defvar x" + std::to_string(i) + " = 1\n\n";
  return text;
}

struct recorded : life_table_sink {
  std::optional<life_table> result;
  void table(const life_table& t) override { result = t; }
};

class life_table_test : public engine_test {
 protected:
  recorded sink;
  analysis_status analyse(const std::vector<std::string>& rows, life_table_request request = {}) {
    load_model(e, stage_model(rows));
    return drive_life_table(e, first_model_matrix(e), request, sink);
  }
};

constexpr real tight = 1e-15L;

TEST_F(life_table_test, ConstantSurvivalMeetsTheClosedForms) {
  ASSERT_TRUE(analyse({"0, 2#", "0.8, 0.8"}).ok);
  ASSERT_TRUE(sink.result);
  const life_table& t = *sink.result;
  // The first age with 0.8^x < 0.01 is 21 (ln 0.01 / ln 0.8 = 20.6).
  ASSERT_EQ(t.longevity, 21);
  ASSERT_EQ(t.l.size(), 22u);
  for (size_t x = 0; x < t.l.size(); ++x) {
    EXPECT_NEAR(t.l[x], std::pow(0.8L, static_cast<real>(x)), tight) << "age " << x;
    EXPECT_NEAR(t.m[x], x == 0 ? 0 : 2, tight) << "age " << x;
  }
  EXPECT_NEAR(t.life_expectancy, 5, tight);   // 1 / (1 - p)
  EXPECT_NEAR(t.life_variance, 20, 1e-13L);   // p / (1 - p)^2
  EXPECT_NEAR(t.reproduction_probability, 0.8L, tight);
  ASSERT_TRUE(t.first_reproduction_age);
  EXPECT_NEAR(*t.first_reproduction_age, 1, tight);
}

// Setaria incrassata (O'Connor 1993), the first matrix of the COMPADRE
// sample, with its published split: the marked entries are its F.
const std::vector<std::string> setaria = {"0.61, 0.38#, 0.3#, 1.16#", "0.23, 0.5, 0.31, 0.32#",
                                          "0, 0.18, 0.54, 0.41", "0, 0.05, 0.08, 0.5"};

TEST_F(life_table_test, PublishedStageMatrixFromTheSmallestStage) {
  ASSERT_TRUE(analyse(setaria).ok);
  const life_table& t = *sink.result;
  const std::vector<real> l = {1, 0.84L, 0.6803L, 0.5479L, 0.44346877L, 0.3618281462L};
  const std::vector<real> m = {0, 0.1040476190476190476190476L, 0.1858797589298838747611348L,
                               0.2557344770943602847234897L, 0.3148873400938695187036508L,
                               0.3635162700065260981623436L};
  for (size_t x = 0; x < l.size(); ++x) {
    EXPECT_NEAR(t.l[x], l[x], tight) << "age " << x;
    EXPECT_NEAR(t.m[x], m[x], tight) << "age " << x;
  }
  EXPECT_EQ(t.longevity, 26);
  ASSERT_EQ(t.l.size(), 27u);
  EXPECT_NEAR(t.l.back(), 0.009978425331568082626435589L, tight);
  EXPECT_NEAR(t.life_expectancy, 5.727060258103851234630627L, 1e-14L);
  EXPECT_NEAR(t.life_variance, 30.12112307501378531440328L, 1e-12L);
  EXPECT_NEAR(t.reproduction_probability, 0.5897435897435897435897436L, tight);
  EXPECT_NEAR(*t.first_reproduction_age, 2.564102564102564102564103L, 1e-14L);
}

TEST_F(life_table_test, StartingInAReproductiveStage) {
  ASSERT_TRUE(analyse(setaria, {.stage = 3}).ok);
  const life_table& t = *sink.result;
  EXPECT_NEAR(t.m[0], 0.3L, tight);
  EXPECT_NEAR(t.m[1], 0.428172043010752688172043L, tight);
  EXPECT_EQ(t.longevity, 29);
  EXPECT_NEAR(t.life_expectancy, 7.156733234905587069702386L, 1e-14L);
  EXPECT_NEAR(t.life_variance, 36.64950516227586859318014L, 1e-12L);
  EXPECT_NEAR(t.reproduction_probability, 1, tight);
  EXPECT_NEAR(*t.first_reproduction_age, 0, tight);
}

TEST_F(life_table_test, ThresholdMovesTheLongevity) {
  // 0.8^x < 0.5 from x = 4 (0.8^3 = 0.512).
  ASSERT_TRUE(analyse({"0, 2#", "0.8, 0.8"}, {.stage = 1, .threshold = 0.5L}).ok);
  EXPECT_EQ(sink.result->longevity, 4);
}

TEST_F(life_table_test, NoMarkedEntriesIsRefused) {
  const analysis_status status = analyse({"0, 2", "0.8, 0.8"});
  EXPECT_EQ(status.message, "no reproduction entries marked with #");
  EXPECT_FALSE(sink.result);
}

TEST_F(life_table_test, ImmortalSurvivalIsRefused) {
  // Adults survive with probability 1: I - U is singular.
  EXPECT_EQ(analyse({"0, 2#", "0.5, 1"}).message, "I - U is singular");
  EXPECT_FALSE(sink.result);
  // Survival above 1: I - U is invertible, but its inverse is negative.
  EXPECT_EQ(analyse({"0, 2#", "0.5, 1.2"}).message, "survival part lets individuals live forever");
}

TEST_F(life_table_test, BadStageAndThresholdAreRefused) {
  EXPECT_EQ(analyse(setaria, {.stage = 5}).message, "stage out of range");
  EXPECT_EQ(analyse(setaria, {.stage = 1, .threshold = 1}).message, "threshold must lie between 0 and 1");
  EXPECT_FALSE(sink.result);
}

}  // namespace
}  // namespace kav
