// The fixed-design LTRE against figures computed independently by
// tests/tools/ltre_reference.py (mpmath at 40 digits; sensitivities and
// parameter derivatives by central finite differences of lambda, not from
// eigenvectors or symbolic derivatives).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_ltre.h"
#include "jsymb.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

struct recorded : ltre_sink {
  std::optional<ltre_entries> entry;
  std::optional<ltre_parameters> parameter;
  void entries(const ltre_entries& r) override { entry = r; }
  void parameters(const ltre_parameters& r) override { parameter = r; }
};

// Setaria incrassata (the first matrix of the COMPADRE sample) as a, and b
// the same plant with the smallest tufts growing more (0.28 for 0.23) and
// the largest surviving less (0.4 for 0.5).
const char* setaria_pair =
    "defmod pop(4)\nmat: a\nvec: x\n\n"
    "defmat a(4)\n0.61, 0.38, 0.3, 1.16\n0.23, 0.5, 0.31, 0.32\n0, 0.18, 0.54, 0.41\n0, 0.05, 0.08, 0.5\n\n"
    "defvec x(4)\nx1, x2, x3, x4\n\n"
    "defvar x1 = 1\n\ndefvar x2 = 1\n\ndefvar x3 = 1\n\ndefvar x4 = 1\n\n"
    "defmod pop2(4)\nmat: b\nvec: y\n\n"
    "defmat b(4)\n0.61, 0.38, 0.3, 1.16\n0.28, 0.5, 0.31, 0.32\n0, 0.18, 0.54, 0.41\n0, 0.05, 0.08, 0.4\n\n"
    "defvec y(4)\ny1, y2, y3, y4\n\n"
    "defvar y1 = 1\n\ndefvar y2 = 1\n\ndefvar y3 = 1\n\ndefvar y4 = 1\n";

// Three stages whose entries are formulas of fecundity f and adult
// survival sa (fa a derived variable).
const char* stage3_model =
    "defmod pop(3)\nmat: a\nvec: x\n\n"
    "defmat a(3)\n0, fa#, f#\nsj, sa * (1 - g), 0\n0, sa * g, sa\n\n"
    "defvec x(3)\nx1, x2, x3\n\n"
    "defvar x1 = 1\n\ndefvar x2 = 1\n\ndefvar x3 = 1\n\n"
    "defvar f = 2\n\ndefvar sa = 0.7\n\ndefvar sj = 0.3\n\ndefvar g = 0.4\n\n"
    "defvar fa = f * sa / 2\n";

class ltre_test : public engine_test {
 protected:
  recorded sink;
  int32_t matrix(const char* name) { return resolve(e, name).index; }
  int32_t variable(const char* name) { return resolve(e, name).index; }
};

constexpr real tight = 1e-15L;
// The contributions rest on the eigenvectors of the mean matrix, which the
// eigen-analysis's inverse iteration gives to about 1e-11.
constexpr real vectors = 1e-10L;

TEST_F(ltre_test, EntryContributionsOfTwoPublishedMatrices) {
  load_model(e, setaria_pair);
  ASSERT_TRUE(drive_ltre(e, matrix("a"), matrix("b"), sink).ok);
  ASSERT_TRUE(sink.entry);
  const ltre_entries& r = *sink.entry;
  EXPECT_NEAR(r.lambda_reference, 1.058028604513293310126523L, tight);
  EXPECT_NEAR(r.lambda_treatment, 1.07264559263279535251548L, tight);
  EXPECT_NEAR(r.lambda_mean, 1.065062439290850600825267L, tight);
  EXPECT_NEAR(r.contributions[2][1], 0.02704761613427253147574708L, vectors);
  EXPECT_NEAR(r.contributions[4][4], -0.01236334310442348090414084L, vectors);
  EXPECT_EQ(r.contributions[1][1], 0);
  EXPECT_NEAR(r.sum, 0.01468427302984905057160624L, vectors);
  EXPECT_NEAR(r.difference, 0.01461698811950204238895742L, tight);
  // First order: the sum misses the difference by a second-order amount.
  EXPECT_LT(std::fabs(r.sum - r.difference), 0.01L * std::fabs(r.difference));
  EXPECT_FALSE(sink.parameter);
}

TEST_F(ltre_test, ParameterContributionsAgreeWithFiniteDifferences) {
  load_model(e, stage3_model);
  const std::vector<ltre_parameter> parameters = {{variable("f"), 2, 2.5L}, {variable("sa"), 0.7L, 0.6L}};
  ASSERT_TRUE(drive_ltre(e, first_model_matrix(e), parameters, sink).ok);
  ASSERT_TRUE(sink.entry && sink.parameter);
  const ltre_entries& entries = *sink.entry;
  EXPECT_NEAR(entries.lambda_reference, 1.059421798871918273151671L, tight);
  EXPECT_NEAR(entries.lambda_treatment, 1.012759834936802136316684L, tight);
  EXPECT_NEAR(entries.contributions[1][2], 0.00525258919403124148761665L, vectors);
  EXPECT_NEAR(entries.contributions[1][3], 0.03528713654087338021036174L, vectors);
  EXPECT_NEAR(entries.contributions[2][2], -0.02178810321528970182718819L, vectors);
  EXPECT_NEAR(entries.contributions[3][2], -0.02442955606675849399178887L, vectors);
  EXPECT_NEAR(entries.contributions[3][3], -0.04102972118684888844384266L, vectors);
  EXPECT_NEAR(entries.sum, -0.04670765473399246256484134L, vectors);
  const ltre_parameters& p = *sink.parameter;
  EXPECT_NEAR(p.lambda_midpoint, 1.037674167766046070829983L, tight);
  ASSERT_EQ(p.contributions.size(), 2u);
  EXPECT_NEAR(p.sensitivities[0], 0.1046938029144219959515931L, vectors);
  EXPECT_NEAR(p.sensitivities[1], 0.989911720938600365901737L, vectors);
  EXPECT_NEAR(p.contributions[0], 0.05234690145721099797579653L, vectors);
  EXPECT_NEAR(p.contributions[1], -0.0989911720938600365901737L, vectors);
  EXPECT_NEAR(p.sum, -0.04664427063664903861437717L, vectors);
  EXPECT_NEAR(p.difference, -0.04666196393511613683498733L, tight);
  EXPECT_LT(std::fabs(p.sum - p.difference), 0.01L * std::fabs(p.difference));
  // The parameters have their own values again.
  EXPECT_EQ(e.st.vars[variable("f")].value, 2);
  EXPECT_EQ(e.st.vars[variable("sa")].value, 0.7L);
}

TEST_F(ltre_test, DerivedVariableIsNoParameter) {
  load_model(e, stage3_model);
  const analysis_status status = drive_ltre(e, first_model_matrix(e), {{variable("fa"), 1, 2}}, sink);
  EXPECT_EQ(status.message, "variable fa is not a constant");
  EXPECT_FALSE(sink.entry);
}

TEST_F(ltre_test, RandomMatrixHasNoParameterForm) {
  std::string model = stage3_model;
  model.replace(model.find("defvar sj = 0.3"), 15, "defvar sj = 0.2 + rand(0.2)");
  load_model(e, model);
  EXPECT_EQ(drive_ltre(e, first_model_matrix(e), {{variable("f"), 2, 2.5L}}, sink).message, "matrix is random");
  EXPECT_FALSE(sink.entry);
}

TEST_F(ltre_test, MatricesOfDifferentSizesAreRefused) {
  load_model(e, std::string(stage3_model) +
                    "\ndefmod two(2)\nmat: b\nvec: y\n\ndefmat b(2)\n1, 2\n0.5, 0\n\ndefvec y(2)\ny1, y2\n\n"
                    "defvar y1 = 1\n\ndefvar y2 = 1\n");
  EXPECT_EQ(drive_ltre(e, matrix("a"), matrix("b"), sink).message, "matrices of different sizes");
  EXPECT_FALSE(sink.entry);
}

}  // namespace
}  // namespace kav
