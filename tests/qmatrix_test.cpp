// kavc's reports of the matrix analyses: number forms and the edge cases of
// the properties report (the full reports are golden cases).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "model_loader.h"
#include "qmatrix.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;
using lines = std::vector<std::string>;

// The width is a minimum, so a long number overruns it uncut and width 0 means no padding. The
// sign is settled after rounding: -0.00004 becomes a plain zero at four decimals, while
// -0.00005001 lies just past the half and keeps its minus. NaN and infinity give a word, padded
// like a number.
TEST(FixedText, WidthsDecimalsAndNoNegativeZero) {
  struct number_case {
    real x;
    int width, decimals;
    const char* text;
  };
  const number_case cases[] = {
      {1.5L, 10, 6, "  1.500000"},
      {-0.1909830056L, 10, 4, "   -0.1910"},
      {180, 10, 1, "     180.0"},
      {2.375L, 0, 4, "2.3750"},
      {-0.0L, 10, 4, "    0.0000"},
      {-1e-20L, 0, 4, "0.0000"},
      {-0.00004L, 8, 4, "  0.0000"},
      {-0.00005001L, 8, 4, " -0.0001"},
      {12345678.25L, 4, 2, "12345678.25"},
      {std::numeric_limits<real>::quiet_NaN(), 10, 4, " undefined"},
      {std::numeric_limits<real>::infinity(), 0, 4, "undefined"},
  };
  for (const number_case& c : cases) EXPECT_EQ(fixed_text(c.x, c.width, c.decimals), c.text);
}

// The size is spliced in as text and also parsed to name the vector's variables: "2" gives x1 and
// x2, each starting at 1. The rows are inserted unchecked, so the caller must supply as many as
// the size says.
std::string one_matrix_model(const std::string& size, const std::string& rows) {
  std::string vec = "x1";
  std::string vars = "defvar x1 = 1\n";
  for (int k = 2; k <= std::stoi(size); ++k) {
    vec += ", x" + std::to_string(k);
    vars += "\ndefvar x" + std::to_string(k) + " = 1\n";
  }
  return "defmod pop(" + size + ")\nmat: a\nvec: w\n\ndefmat a(" + size + ")\n" + rows + "\n\ndefvec w(" +
         size + ")\n" + vec + "\n\n" + vars;
}

class report_test : public engine_test {
 protected:
  // Clearing after the load leaves only the report's own lines, so tests can index from "Matrix a"
  // at 0. Matrix 1 is the only one in the model.
  lines properties(const std::string& size, const std::string& rows) {
    load_model(e, one_matrix_model(size, rows));
    out.clear();
    report_properties(e, 1);
    return out.lines;
  }
};

// Every figure follows from lambda = 1.25: r is ln 1.25 = 0.2231, R0 equals lambda, and T = ln R0
// / r = 1. With no second eigenvalue to compare, the damping ratio prints as 0. A single class has
// no choice of path, so the entropies vanish and Phi equals r.
TEST_F(report_test, OneClassMatrix) {
  EXPECT_EQ(properties("1", "1.25"),
            (lines{"Matrix a", "Time dependent -> NO", "Vector dependent -> NO", "Random -> NO",
                   "Non negative -> YES", "Positive -> YES", "Primitive -> YES", "Irreducible -> YES",
                   "Leslie -> YES", "Extended Leslie -> NO", "Size classified -> YES", "Multisite -> NO",
                   "Eigenvalues:", "     Modulus     Re        Im           Arg",
                   "  1  1.250000    1.2500    0.0000       0.0", "Growth rate lambda = 1.250000",
                   "Intrinsic rate of increase r = 0.2231", "Damping ratio rho = 0.0000",
                   "Period P = 0.0000 (Rad)", "       Reproductive value  Stable age distribution",
                   "  1    1.0000              1.0000", "Net reproductive rate R0 = 1.2500",
                   "Generation time T = 1.0000", "Cohort generation time Tc = 1.0000",
                   "Mean generation length Tbar = 1.0000", "Demographic entropy S = 0.0000",
                   "Demographic uncertainty E = 0.2231", "Entropy rate H = 0.0000",
                   "Reproductive potential Phi = 0.2231", "Entropic variance Sigma2 = 0.0000",
                   "Correlation index Gamma = 0.0000", "Computation of return times:",
                   "      1      1 ->    1   Ta1 = 1.0000    1/Ta1 = 1.0000",
                   "Return time TZ to set of transitions Z is given by 1/TZ = 1/Ta + 1/Tb + ... with a, b, "
                   "... in Z"}));
}

// Index 0 is the matrix name and 1 to 3 are the dependence lines. After the "NO" at 4 the
// remaining classes are skipped and the eigenvalues follow directly.
TEST_F(report_test, NegativeMatrixGetsFiveClassificationLines) {
  const lines got = properties("2", "0.5, -0.1\n0.2, 0.9");
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[4], "Non negative -> NO");
  EXPECT_EQ(got[5], "Eigenvalues:");
}

// The eigenvalues are i and -i, both of modulus 1. The negative entry leaves five opening lines,
// so a total of six shows that the error comes before any eigenvalue table.
TEST_F(report_test, ComplexDominantEigenvalueStops) {
  const lines got = properties("2", "0, 1\n-1, 0");
  EXPECT_EQ(got.back(), "Error: Matrix - No real dominant eigenvalue found");
  EXPECT_EQ(got.size(), 6u);
}

// Both eigenvalues are 0 because the matrix is strictly lower triangular, and the growth rate
// would have no logarithm.
TEST_F(report_test, ZeroDominantEigenvalueStops) {
  const lines got = properties("2", "0, 0\n0.5, 0");
  EXPECT_EQ(got.back(), "Error: Matrix - Dominant eigenvalue <= 0");
}

// With a first row of zeros, R0 is 0 while lambda is 0.4 from the last class. T needs ln R0 and
// the cohort time divides by R0, so neither exists.
TEST_F(report_test, ExtendedLeslieWithoutFertilityShowsUndefinedQuantities) {
  const lines got = properties("2", "0, 0\n0.5, 0.4");
  const auto first = std::find(got.begin(), got.end(), "Net reproductive rate R0 = 0.0000");
  ASSERT_LE(first + 10, got.end());
  // The ten lines are compared as one block, which fixes their order and shows that nothing is
  // printed between them.
  EXPECT_EQ(lines(first, first + 10), (lines{"Net reproductive rate R0 = 0.0000", "Generation time T = undefined",
                         "Cohort generation time Tc = undefined", "Mean generation length Tbar = 0.0000",
                         "Demographic entropy S = 0.0000", "Demographic uncertainty E = 0.0000",
                         "Entropy rate H = undefined", "Reproductive potential Phi = undefined",
                         "Entropic variance Sigma2 = undefined", "Correlation index Gamma = undefined"}));
  EXPECT_EQ(got.back(), "Return times - matrix is reducible");
  for (const std::string& line : got) EXPECT_EQ(line.find("nan"), std::string::npos) << line;
}

TEST_F(report_test, ClassNeverReachedMakesGeneralMatrixReducible) {
  // Class 2 feeds class 1 but nothing reaches class 2: w(2) = 0, which the
  // eigenvector routine leaves as a tiny residue.
  const lines got = properties("2", "1.2, 0.5#\n0, 0.3");
  ASSERT_GE(got.size(), 2u);
  // Both refusals are expected, one after the other: the first does not keep the return times from
  // being tried.
  EXPECT_EQ(got[got.size() - 2], "Entropy rate - matrix is reducible");
  EXPECT_EQ(got.back(), "Return times - matrix is reducible");
}

TEST_F(report_test, PostReproductiveClassHasZeroReproductiveValue) {
  // Killer whale: the last class no longer reproduces; its value prints as 0.
  const lines got = properties("4", "0, 0.0043, 0.1132, 0\n0.9775, 0.9111, 0, 0\n0, 0.0736, 0.9534, 0\n"
                                    "0, 0, 0.0452, 0.9804");
  EXPECT_NE(std::find(got.begin(), got.end(), "  4    0.0000              0.3240"), got.end());
}

}  // namespace
}  // namespace kav
