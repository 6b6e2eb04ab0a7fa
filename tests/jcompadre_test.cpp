// The flags, notes and model files of published matrices, on small tables
// made for each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jcompadre.h"
#include "jcompadre_descriptors.h"
#include "jcompadre_model.h"
#include "jengine.h"

namespace kav {
namespace {

// Entries are given row by row, so {0, 2, 0.5, 0.3} puts 2 in row 1, column 2. The side is the
// rounded square root of the count (4 gives 2, 9 gives 3), which must be a perfect square since
// nothing checks it. It is worked out before the move empties the parameter.
square_matrix square(std::vector<long double> entries) {
  square_matrix m;
  m.n = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(entries.size()))));
  m.entries = std::move(entries);
  return m;
}

// A two-stage matrix, juveniles and adults, fertility 2 from adults.
compadre_matrix clean() {
  compadre_matrix m;
  m.row = 1;
  m.id = "1";
  m.species = "Testus cleanus";
  m.dimension = 2;
  m.split = "Divided";
  // A must stay equal to U + F entry by entry (2 = 0 + 2, 0.5 = 0.5 + 0). A case that changes one
  // of the three has to change the others to match, or it also raises the sum flag.
  m.a = square({0, 2, 0.5L, 0.3L});
  m.u = square({0, 0, 0.5L, 0.3L});
  m.f = square({0, 2, 0, 0});
  return m;
}

// Matches the whole string. Tests use it where other flags or notes may be present too; comparing
// the full list shows that nothing else was reported.
bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class compadre_test : public ::testing::Test {
 protected:
  // Declared before the engine because members are initialised in order and make_engine is given
  // it.
  testing::capture_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  compadre_descriptors describe(const compadre_matrix& m) { return describe_matrix(*e, m); }
};

TEST_F(compadre_test, CleanMatrixHasNoFlagsAndEveryFigure) {
  const compadre_descriptors d = describe(clean());
  EXPECT_TRUE(d.flags.empty());
  EXPECT_TRUE(d.notes.empty());
  // lambda^2 - 0.3 lambda - 1 = 0; R0 = 2 x 0.5 / (1 - 0.3); life
  // expectancy 1 + 0.5 / 0.7.
  const long double lambda = (0.3L + std::sqrt(0.09L + 4)) / 2;
  // Stops the test if one of these is missing, since the checks below dereference them.
  ASSERT_TRUE(d.lambda && d.r0 && d.life_expectancy && d.generation_time);
  EXPECT_NEAR(*d.lambda, lambda, 1e-15L);
  EXPECT_NEAR(*d.r0, 1 / 0.7L, 1e-15L);
  EXPECT_NEAR(*d.life_expectancy, 1 + 0.5L / 0.7L, 1e-15L);
  // The time taken to grow by a factor R0 at rate lambda: ln 1.4286 / ln 1.1612, about 0.357 /
  // 0.149 = 2.39.
  EXPECT_NEAR(*d.generation_time, std::log(1 / 0.7L) / std::log(lambda), 1e-14L);
  // Stage 1 reaches 2 and 2 reaches 1, so it is irreducible; the stasis of 0.3 adds a loop of
  // length 1 to that of length 2, so it is primitive.
  EXPECT_TRUE(*d.irreducible && *d.primitive && *d.ergodic);
}

TEST_F(compadre_test, EachDataFlagOnAMatrixThatHasIt) {
  compadre_matrix na = clean();
  na.a.entries[1] = std::numeric_limits<long double>::quiet_NaN();
  const compadre_descriptors d = describe(na);
  EXPECT_TRUE(has(d.flags, "NA entries"));
  EXPECT_EQ(d.notes, std::vector<std::string>{"NA entries"});
  EXPECT_FALSE(d.lambda.has_value());

  compadre_matrix survival = clean();
  survival.u = square({0.5L, 0, 0.8L, 0.3L});  // column 1 sums to 1.3
  // A changes along with U, so the sum still holds and survival is the one flag raised.
  survival.a = square({0.5L, 2, 0.8L, 0.3L});
  EXPECT_EQ(data_flags(survival), std::vector<std::string>{"column survival above 1"});

  compadre_matrix sum = clean();
  sum.a.entries[3] = 0.31L;
  EXPECT_EQ(data_flags(sum), std::vector<std::string>{"A not equal to U + F + C"});

  compadre_matrix barren = clean();
  barren.a = square({0, 0, 0.5L, 0.3L});
  barren.f = square({0, 0, 0, 0});
  // This matrix is also reducible, as adults lead nowhere but to themselves, yet data_flags does
  // not say so: that flag comes from describe_matrix.
  barren.u = barren.a;
  EXPECT_EQ(data_flags(barren), std::vector<std::string>{"all-zero reproduction"});

  compadre_matrix mixed = clean();
  mixed.a = square({0.1L, 2, 0.5L, 0.3L});
  mixed.u = square({0.1L, 0, 0.5L, 0.3L});
  mixed.f = square({0.1L, 2, 0, 0});
  // Survival 0.1 plus reproduction 0.1. Left at 0.1, the entry would raise the sum flag as well.
  mixed.a.entries[0] = 0.2L;
  EXPECT_EQ(data_flags(mixed), std::vector<std::string>{"mixed entries"});
  EXPECT_EQ(mixed_entries(mixed), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));

  compadre_matrix indivisible = clean();
  indivisible.split = "Indivisible";
  indivisible.f = square({0, 0, 0, 0});
  // U now holds the fertility, so its column 2 sums to 2.3 and F is all zero. Other flags can
  // therefore come with this one, hence the looser check.
  indivisible.u = indivisible.a;
  EXPECT_TRUE(has(data_flags(indivisible), "indivisible split"));
}

TEST_F(compadre_test, ReducibleAndImprimitiveFromTheAnalysis) {
  compadre_matrix reducible = clean();
  // Stage 1 feeds stage 2 at 0.2, but the zero in row 1, column 2 leaves no way back.
  reducible.a = square({0.5L, 0, 0.2L, 0.9L});
  reducible.u = reducible.a;
  reducible.f = square({0, 0, 0, 0});
  const compadre_descriptors r = describe(reducible);
  EXPECT_TRUE(has(r.flags, "reducible"));
  EXPECT_FALSE(has(r.flags, "imprimitive"));
  compadre_matrix imprimitive = clean();
  // Without adult stasis the one loop is 1 to 2 to 1, of length 2. The eigenvalues are 1 and -1,
  // equal in size, so the stage structure swings instead of settling.
  imprimitive.a = square({0, 2, 0.5L, 0});
  imprimitive.u = square({0, 0, 0.5L, 0});
  const compadre_descriptors i = describe(imprimitive);
  EXPECT_TRUE(has(i.flags, "imprimitive"));
  EXPECT_FALSE(has(i.flags, "reducible"));
  const compadre_descriptors c = describe(clean());
  EXPECT_FALSE(has(c.flags, "reducible") || has(c.flags, "imprimitive"));
}

TEST_F(compadre_test, NotesSayWhyAFigureIsMissing) {
  compadre_matrix indivisible = clean();
  indivisible.split = "Indivisible";
  // Stasis in stage 2: no Leslie form, so the general demography, which
  // has no marks here.
  indivisible.a = square({0, 0, 2, 0.5L, 0.2L, 0, 0, 0.4L, 0.3L});
  indivisible.f = square({0, 0, 0, 0, 0, 0, 0, 0, 0});
  indivisible.u = indivisible.a;
  const compadre_descriptors d = describe(indivisible);
  EXPECT_FALSE(d.r0.has_value());
  EXPECT_FALSE(d.life_expectancy.has_value());
  EXPECT_TRUE(has(d.notes, "R0: indivisible split"));
  EXPECT_TRUE(has(d.notes, "life expectancy: indivisible split"));

  compadre_matrix kept = clean();  // adults survive for ever: I - U singular
  // I - U is {0.9, 0, -0.5, 0}, with determinant 0. Column 2 sums to exactly 1, which is not above
  // 1.
  kept.u = square({0.1L, 0, 0.5L, 1});
  kept.a = square({0.1L, 2, 0.5L, 1});
  const compadre_descriptors k = describe(kept);
  EXPECT_FALSE(k.life_expectancy.has_value());
  EXPECT_FALSE(k.r0.has_value());
  EXPECT_TRUE(has(k.notes, "life expectancy: singular I - U"));
  EXPECT_TRUE(has(k.notes, "R0: singular I - U (the survival part does not shrink)"));

  compadre_matrix nilpotent = clean();
  // The single entry leads from stage 1 to stage 2 and nothing follows, so the square of A is zero
  // and no growth rate exists.
  nilpotent.a = square({0, 0, 0.5L, 0});
  nilpotent.u = nilpotent.a;
  nilpotent.f = square({0, 0, 0, 0});
  const compadre_descriptors n = describe(nilpotent);
  EXPECT_FALSE(n.lambda.has_value());
  EXPECT_TRUE(has(n.notes, "nilpotent (lambda = 0)"));
}

TEST(compadre_model, PlainDecimalsReadBackExactly) {
  EXPECT_EQ(plain_decimal(2.5e-05L), "0.000025");
  EXPECT_EQ(plain_decimal(168.412032309179L), "168.412032309179");
  EXPECT_EQ(plain_decimal(1e6L), "1000000");
  EXPECT_EQ(plain_decimal(-0.5L), "-0.5");
  EXPECT_EQ(plain_decimal(0), "0");
  // Compares exactly, not within a tolerance: 1/3 has no finite decimal, so enough digits must be
  // written to select the same long double again.
  for (const long double x : {0.1L, 1.0L / 3, 2.5e-05L, 12345.678L, 7e-12L})
    EXPECT_EQ(std::strtold(plain_decimal(x).c_str(), nullptr), x);
}

TEST(compadre_model, ModelTextMarksReproductionAndNamesMixedEntries) {
  compadre_matrix m = clean();
  m.stages = {"juvenile", "adult"};
  m.authors = "O'Connor";
  m.year = "1993";
  m.a = square({0.1L, 2, 0.5L, 0.3L});
  m.u = square({0.05L, 0, 0.5L, 0.3L});
  m.f = square({0.05L, 2, 0, 0});
  const std::string text = compadre_model_text(m);
  // Entry (1, 1) is half survival: only its reproduction part is marked.
  EXPECT_NE(text.find("0.1#0.05, 2#\n0.5, 0.3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("{ Stage 2: adult\n"), std::string::npos);
  EXPECT_NE(text.find("{ Source: O'Connor 1993\n"), std::string::npos);
  EXPECT_NE(text.find("{ Entry (1, 1) holds survival 0.05 and reproduction 0.05\n"), std::string::npos);
  // A missing entry cannot be written as a number, so the whole text comes back empty instead of a
  // partial model.
  m.a.entries[0] = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_EQ(compadre_model_text(m), "");
}

}  // namespace
}  // namespace kav
