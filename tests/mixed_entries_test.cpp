// Entries that hold survival and reproduction together: "a#p" marks p of
// the entry a as reproduction and leaves a - p as survival. The figures of
// a small model are checked against closed forms, the old whole marks
// against their old figures, and the model writer of published matrices
// against the same mark.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcompadre.h"
#include "jcompadre_descriptors.h"
#include "jcompadre_model.h"
#include "jcompil.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_eigen.h"
#include "jmatrix_lifetable.h"
#include "jmatrix_prop.h"
#include "jsyntax_print.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// A = [[0.4, 1.5], [0.5, 0.8]]: entry (1, 1) is 0.1 survival and 0.3
// reproduction, entry (1, 2) all reproduction.
// U = [[0.1, 0], [0.5, 0.8]], F = [[0.3, 1.5], [0, 0]].
std::string mixed_model(const std::string& first_entry) {
  return "defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n" + first_entry +
         ", 1.5#\n0.5, 0.8\n\ndefvec n(2)\nn1, n2\n\ndefvar n1 n2 = 1\n\ndefvar fa = 0.3\n";
}

// lambda^2 - 1.2 lambda - 0.43 = 0.
const long double lambda = (1.2L + std::sqrt(3.16L)) / 2;

struct figures {
  demography dem;
  bool age_formulas = false;
};

class mixed_entry_test : public engine_test {
 protected:
  figures analyse() {
    const classification c = classify(e, 1);
    const real_matrix& a = e.st.mats[1].value;
    const dominant_eigen d = analyse_eigenvalues(e, 2, a);
    const stable_vectors sv = analyse_vectors(e, 2, a, d.lambda);
    EXPECT_TRUE(sv.ok());
    EXPECT_NEAR(d.lambda, lambda, 1e-15L);
    return {analyse_demography(e, 1, c, d.lambda, d.r, sv.w), age_formulas_apply(e, 1, c)};
  }
};

// R0 is the dominant eigenvalue of F N, N = (I - U)^-1 =
// [[1/0.9, 0], [0.5/(0.9 x 0.2), 1/0.2]]: only row 1 of F N is non-zero,
// R0 = 0.3/0.9 + 1.5 x 0.5/0.18 = 4.5. T is the mean generation length
// 1 / (reproduction flow of the chain) = lambda (v.w) / (v' F w), with
// w = (1.5, lambda - 0.4) and v = (0.5, lambda - 0.4).
TEST_F(mixed_entry_test, PartOfAnEntryCountsAsReproduction) {
  for (const char* entry : {"0.4#0.3", "0.4#(0.3)", "0.4 # fa", "0.4#fa"}) {
    SCOPED_TRACE(entry);
    load_model(e, mixed_model(entry));
    const figures f = analyse();
    EXPECT_FALSE(f.age_formulas);
    ASSERT_TRUE(f.dem.r0.has_value());
    EXPECT_NEAR(*f.dem.r0, 4.5L, 1e-15L);
    ASSERT_TRUE(f.dem.t0.has_value());
    EXPECT_NEAR(*f.dem.t0, std::log(4.5L) / std::log(lambda), 1e-14L);
    const long double g = lambda - 0.4L;
    // w and v come from inverse iteration, good to about 1e-10.
    ASSERT_TRUE(f.dem.tbar.has_value());
    EXPECT_NEAR(*f.dem.tbar, lambda * (0.75L + g * g) / (0.5L * (0.45L + 1.5L * g)), 1e-8L);
  }
}

// A changed part is read when the analysis runs.
TEST_F(mixed_entry_test, APartGivenByAVariableFollowsIt) {
  load_model(e, mixed_model("0.4#fa"));
  e.st.vars[find_var(e, find_name(e, "fa"))].value = 0.4L;
  const figures f = analyse();
  // All of entry (1, 1) reproduction: N = [[1, 0], [2.5, 5]], R0 = 0.4 + 1.5 x 2.5.
  ASSERT_TRUE(f.dem.r0.has_value());
  EXPECT_NEAR(*f.dem.r0, 4.15L, 1e-15L);
}

// The whole mark keeps its meaning: the first row all marked is a Leslie
// reading, with R0 = 0.4 + 1.5 x 0.5 / (1 - 0.8) = 4.15 (extended Leslie).
TEST_F(mixed_entry_test, WholeMarksKeepTheirFigures) {
  load_model(e, mixed_model("0.4#"));
  const figures f = analyse();
  EXPECT_TRUE(f.age_formulas);
  ASSERT_TRUE(f.dem.r0.has_value());
  EXPECT_NEAR(*f.dem.r0, 4.15L, 1e-14L);
}

TEST_F(mixed_entry_test, TheLifeTableSplitsTheEntry) {
  load_model(e, mixed_model("0.4#0.3"));
  stage_split split;
  ASSERT_TRUE(split_marked(e, 1, split));
  EXPECT_NEAR(split.u[1][1], 0.1L, 1e-18L);
  EXPECT_EQ(split.f[1][1], 0.3L);
  EXPECT_EQ(split.u[1][2], 0);
  EXPECT_EQ(split.f[1][2], 1.5L);
  EXPECT_EQ(split.u[2][1], 0.5L);
  EXPECT_EQ(split.f[2][1], 0);
}

TEST_F(mixed_entry_test, TheDefinitionsShowThePart) {
  load_model(e, mixed_model("0.4#fa"));
  const std::vector<std::string> lines = object_lines(e, 1, tag_mat);
  ASSERT_GE(lines.size(), 3U);
  EXPECT_EQ(lines[1], "0.4#fa ,1.5#");
  EXPECT_EQ(lines[2], "0.5,0.8");
}

TEST_F(mixed_entry_test, AMarkWithoutItsEntryOrWithTwoPartsIsRefused) {
  for (const char* entry : {"#0.3", "0.4#0.3#", "0.4#0.3 +"}) {
    SCOPED_TRACE(entry);
    std::vector<std::string> lines;
    std::istringstream in(mixed_model(entry));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    reset_store(e);
    EXPECT_FALSE(compile(e, lines));
  }
}

// A published matrix whose entry (1, 1) is 0.1 survival + 0.3 fecundity:
// its model file writes 0.4#0.3, and the descriptors read the same split.
TEST_F(mixed_entry_test, PublishedMixedEntriesAreWrittenWithTheirPart) {
  compadre_matrix m;
  m.row = 1;
  m.id = "1";
  m.dimension = 2;
  m.a = {2, {0.4L, 1.5L, 0.5L, 0.8L}};
  m.u = {2, {0.1L, 0, 0.5L, 0.8L}};
  m.f = {2, {0.3L, 1.5L, 0, 0}};
  m.split = "Divided";
  const std::string text = compadre_model_text(m);
  EXPECT_NE(text.find("\n0.4#0.3, 1.5#\n0.5, 0.8\n"), std::string::npos) << text;
  load_model(e, text);
  const figures f = analyse();
  ASSERT_TRUE(f.dem.r0.has_value());
  EXPECT_NEAR(*f.dem.r0, 4.5L, 1e-15L);
  const compadre_descriptors d = describe_matrix(e, m);
  ASSERT_TRUE(d.r0.has_value());
  EXPECT_EQ(*d.r0, *f.dem.r0);
  ASSERT_TRUE(d.t.has_value());
  EXPECT_EQ(*d.t, *f.dem.tbar);
}

}  // namespace
}  // namespace kav
