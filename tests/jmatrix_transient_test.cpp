// The transient indices against figures computed independently by
// tests/tools/transient_reference.py (mpmath at 40 digits: closed forms for
// the 2x2 Leslie matrix, explicit matrix powers, the Kreiss bound by
// scipy's bounded search over the resolvent from mpmath's inverse).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_transient.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// A matrix model "pop" with matrix "a" of the given rows and population
// vector x of the given start values.
std::string transient_model(const std::vector<std::string>& rows, const std::vector<std::string>& start) {
  const size_t n = rows.size();
  std::string text = "defmod pop(" + std::to_string(n) + ")\nmat: a\nvec: x\n\n";
  text += "defmat a(" + std::to_string(n) + ")\n";
  for (const std::string& row : rows) text += row + "\n";
  text += "\ndefvec x(" + std::to_string(n) + ")\n";
  for (size_t i = 1; i <= n; ++i) text += (i > 1 ? ", x" : "x") + std::to_string(i);
  text += "\n\n";
  for (size_t i = 1; i <= n; ++i) text += "defvar x" + std::to_string(i) + " = " + start[i - 1] + "\n\n";
  return text;
}

struct recorded : transient_sink {
  std::optional<real> lambda;
  std::optional<transient_bounds> bound;
  std::optional<transient_case> start;
  void lambda_found(real l) override { lambda = l; }
  void bounds(const transient_bounds& b) override { bound = b; }
  void population_case(const transient_case& c) override { start = c; }
};

class transient_test : public engine_test {
 protected:
  recorded sink;
  analysis_status analyse(const std::vector<std::string>& rows, const std::vector<std::string>& start) {
    load_model(e, transient_model(rows, start));
    return drive_transient(e, first_model_matrix(e), sink);
  }
};

constexpr real tight = 1e-15L;
// The Kreiss bound's search ends on a flat maximum: its value is good to
// far better than the place of the maximum.
constexpr real search = 1e-10L;

void expect_extreme(const transient_extreme& x, real value, int32_t time) {
  EXPECT_TRUE(x.found);
  EXPECT_NEAR(x.value, value, tight * value);
  EXPECT_EQ(x.time, time);
}

TEST_F(transient_test, LeslieTwoByTwoMeetsItsClosedForms) {
  ASSERT_TRUE(analyse({"0.5, 1.2", "0.6, 0"}, {"0", "1"}).ok);
  ASSERT_TRUE(sink.bound && sink.start);
  EXPECT_NEAR(*sink.lambda, 1.134590300647706627339502L, tight);
  const transient_bounds& b = *sink.bound;
  EXPECT_NEAR(b.reactivity, 1.057650501079511045565836L, tight);
  EXPECT_NEAR(b.first_step_attenuation, 0.9695129593228851251020166L, tight);
  EXPECT_NEAR(b.inertia_upper, 1.036971747997010412761998L, tight);
  EXPECT_NEAR(b.inertia_lower, 0.9804484061025882640502086L, tight);
  expect_extreme(b.amplification, 1.057650501079511045565836L, 1);
  expect_extreme(b.attenuation, 0.9695129593228851251020166L, 1);
  EXPECT_NEAR(b.kreiss, 1.0369717479970104128L, search);
  EXPECT_TRUE(b.settled);
  // All in the adult stage: one step up, then down towards the inertia,
  // never below 1.
  const transient_case& c = *sink.start;
  EXPECT_NEAR(c.first_step, 1.057650501079511045565836L, tight);
  expect_extreme(c.amplification, 1.057650501079511045565836L, 1);
  EXPECT_FALSE(c.attenuation.found);
  EXPECT_NEAR(c.inertia, 1.036971747997010412761998L, tight);
  EXPECT_NEAR(c.kreiss, 1.0369717479970104128L, search);
}

// Setaria incrassata (O'Connor 1993), the first matrix of the COMPADRE
// sample.
const std::vector<std::string> setaria = {"0.61, 0.38, 0.3, 1.16", "0.23, 0.5, 0.31, 0.32", "0, 0.18, 0.54, 0.41",
                                          "0, 0.05, 0.08, 0.5"};

TEST_F(transient_test, PublishedStageMatrix) {
  ASSERT_TRUE(analyse(setaria, {"1", "2", "3", "4"}).ok);
  ASSERT_TRUE(sink.bound && sink.start);
  EXPECT_NEAR(*sink.lambda, 1.058028604513293310126523L, tight);
  const transient_bounds& b = *sink.bound;
  EXPECT_NEAR(b.reactivity, 2.258918133030468081930955L, tight);
  EXPECT_NEAR(b.first_step_attenuation, 0.7939293856676122128962352L, tight);
  expect_extreme(b.amplification, 2.936752804699488645855254L, 8);
  // The smallest column sum falls towards its limit without passing it.
  expect_extreme(b.attenuation, 0.5813714242002439273762045L, 0);
  EXPECT_NEAR(b.inertia_upper, 2.936425104776091579510807L, tight);
  EXPECT_NEAR(b.inertia_lower, 0.5813714242002439273762045L, tight);
  EXPECT_NEAR(b.kreiss, 2.9364251047760915795L, search);
  const transient_case& c = *sink.start;
  EXPECT_NEAR(c.first_step, 1.541546223837947046706857L, tight);
  expect_extreme(c.amplification, 1.899562665847778726618748L, 21);
  EXPECT_FALSE(c.attenuation.found);
  EXPECT_NEAR(c.inertia, 1.899562665310524012416524L, tight);
  EXPECT_NEAR(c.kreiss, 1.8995626653105240124L, search);
}

// Adults with many offspring of low survival: a large first step, a long
// fall, and a Kreiss bound whose supremum lies inside (1, infinity).
TEST_F(transient_test, KreissBoundInsideTheRange) {
  ASSERT_TRUE(analyse({"0.1, 6, 0.5", "0.05, 0.1, 0", "0, 0.05, 0.8"}, {"0", "1", "0"}).ok);
  ASSERT_TRUE(sink.bound && sink.start);
  EXPECT_NEAR(*sink.lambda, 0.8062864443572638389833126L, tight);
  const transient_bounds& b = *sink.bound;
  EXPECT_NEAR(b.reactivity, 7.627562193362323041506327L, tight);
  EXPECT_NEAR(b.first_step_attenuation, 0.1860381022771298302806421L, tight);
  expect_extreme(b.amplification, 7.627562193362323041506327L, 1);
  expect_extreme(b.attenuation, 0.03492360684782062948465126L, 0);
  EXPECT_NEAR(b.inertia_upper, 2.777691558461598489510854L, tight);
  EXPECT_NEAR(b.kreiss, 3.1990972219064697L, search);
  // The Kreiss bound lies between the inertia and the amplification.
  EXPECT_LT(b.kreiss, b.amplification.value);
  const transient_case& c = *sink.start;
  expect_extreme(c.amplification, 7.627562193362323041506327L, 1);
  expect_extreme(c.attenuation, 0.4933214020935644680430438L, 0);
  EXPECT_NEAR(c.inertia, 0.4933214020935644680430438L, tight);
  EXPECT_NEAR(c.kreiss, 3.1990972219064697L, search);
}

TEST_F(transient_test, ReducibleMatrixIsRefusedBeforeAnyResult) {
  const analysis_status status = analyse({"0.5, 0", "0.3, 0.8"}, {"1", "1"});
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message, "matrix is reducible");
  EXPECT_FALSE(sink.lambda || sink.bound || sink.start);
}

TEST_F(transient_test, ImprimitiveMatrixIsRefused) {
  const analysis_status status = analyse({"0, 2", "0.5, 0"}, {"1", "1"});
  EXPECT_EQ(status.message, "matrix is imprimitive");
  EXPECT_FALSE(sink.bound);
}

TEST_F(transient_test, NegativeMatrixIsRefused) {
  EXPECT_EQ(analyse({"0.5, -1", "0.3, 0.8"}, {"1", "1"}).message, "matrix is negative");
}

TEST_F(transient_test, EmptyPopulationGivesTheBoundsOnly) {
  const analysis_status status = analyse(setaria, {"0", "0", "0", "0"});
  EXPECT_EQ(status.message, "population vector is negative or zero");
  EXPECT_TRUE(sink.bound);
  EXPECT_FALSE(sink.start);
}

}  // namespace
}  // namespace kav
