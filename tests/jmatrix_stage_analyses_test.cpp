// The multisite, age-from-stage and confidence-interval analyses, against
// figures computed independently by tests/tools/stage_analyses_reference.py
// (mpmath at 40 digits, by other routes than the engine's: series summed age
// by age, eigenvectors from null spaces, the fundamental matrix of the stage
// chain) and against a finite-difference estimate of d lambda / dx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval_step.h"
#include "jmatrix.h"
#include "jmatrix_age.h"
#include "jmatrix_confint.h"
#include "jmatrix_demog.h"
#include "jmatrix_multi.h"
#include "jmatrix_prop.h"
#include "jsymb.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;
using rows = std::vector<std::vector<std::string>>;

// A matrix model "pop" with matrix "a" of the given entries (texts, so that
// entries may be expressions) and population variables x1..xn, plus extra
// definition blocks.
std::string matrix_model(const rows& a, const std::string& extra = "") {
  // The number of rows alone sets the order n written in the headers, so the rows must be square:
  // a row with more or fewer entries would give a text that contradicts its own header.
  const size_t n = a.size();
  std::string text = "defmod pop(" + std::to_string(n) + ")\nmat: a\nvec: x\n\n";
  text += "defmat a(" + std::to_string(n) + ")\n";
  for (const auto& row : a) {
    // Entries are copied verbatim, which lets a cell such as "f" reach the loader as an
    // expression. The comma goes before an entry, not after it, so the row ends without a stray
    // separator.
    for (size_t j = 0; j < row.size(); ++j) text += (j > 0 ? ", " : "") + row[j];
    text += "\n";
  }
  text += "\ndefvec x(" + std::to_string(n) + ")\n";
  for (size_t i = 1; i <= n; ++i) text += (i > 1 ? ", x" : "x") + std::to_string(i);
  text += "\n\n";
  // The population vector starts as ones. The blank line after the last variable closes its block,
  // so the text in extra can begin directly with a defvar of its own.
  for (size_t i = 1; i <= n; ++i) text += "defvar x" + std::to_string(i) + " = 1\n\n";
  return text + extra;
}

class stage_test : public engine_test {
 protected:
  // The returned index is the one used with st.mats and passed to the analyses. It belongs to the
  // model just loaded, so a test that loads a second matrix takes a new index.
  int32_t load(const rows& a, const std::string& extra = "") {
    load_model(e, matrix_model(a, extra));
    return first_model_matrix(e);
  }
};

// ---- multisite ---------------------------------------------------------------

class multisite_test : public stage_test {};

// The expected lists count from 0 and the result from 1, hence the + 1. The expected block decides
// how much is compared: cells of m outside it go unchecked.
void expect_block(const result_matrix& m, const std::vector<std::vector<real>>& expected, real tolerance) {
  for (size_t i = 0; i < expected.size(); ++i)
    for (size_t j = 0; j < expected[i].size(); ++j)
      EXPECT_NEAR(m[i + 1][j + 1], expected[i][j], tolerance) << "entry " << i + 1 << ", " << j + 1;
}

// With one site the renewal matrix is 1 x 1 and its eigenvalue at lambda is 1, so renewal, w0, v0
// and longterm must come out as 1. What is left is the ordinary demography of three ages with a
// plus class of survival 0.6.
TEST_F(multisite_test, OneSiteIsTheScalarLifeCycle) {
  const rows birds = {{"0", "0.6", "1.1"}, {"0.35", "0", "0"}, {"0", "0.55", "0.6"}};
  const int32_t m = load(birds);
  const multisite_result r = multisite_properties(e, m, 1);
  ASSERT_EQ(r.status, multisite_status::ok);
  EXPECT_EQ(r.reached, multisite_stage::complete);
  EXPECT_EQ(r.ages, 3);
  EXPECT_NEAR(r.lambda, 0.9265372284210682206167L, 1e-15L);
  EXPECT_NEAR(r.renewal[1][1], 1, 1e-15L);
  EXPECT_NEAR(r.w0[1], 1, 1e-15L);
  EXPECT_NEAR(r.v0[1], 1, 1e-15L);
  EXPECT_NEAR(r.longterm[1][1], 1, 1e-15L);
  // By hand: age 2 gives 0.35 * 0.6 = 0.21, and the plus class gives 0.35 * 0.55 * 1.1 / (1 - 0.6)
  // = 0.529375, together 0.739375.
  EXPECT_NEAR(r.r0, 0.739375L, 1e-15L);
  // The time in which the population grows by R0: ln 0.739375 / ln 0.926537 = 3.957. Both
  // logarithms are negative here, so the quotient is still positive.
  EXPECT_NEAR(r.t_r0, 3.957350982968760131296L, 1e-13L);
  EXPECT_NEAR(r.tbar, 4.143360093710940390513L, 1e-13L);
  // Age structure relative to age 1: 0.35 / 0.926537 = 0.37775, then 0.55 * 0.37775 / (0.926537 -
  // 0.6) = 0.63626, where the denominator sums the plus class.
  expect_block(r.ws, {{1}, {0.3777506065206278190427L}, {0.6362607859169922992646L}}, 1e-14L);
  // Reproductive values scaled to 1 at age 1: age 2 has lambda / 0.35 = 2.64725, and the plus
  // class 1.1 / (0.926537 - 0.6) = 3.36868.
  expect_block(r.vs, {{1}, {2.647249224060194916048L}, {3.36868174363737531447L}}, 1e-14L);
  EXPECT_TRUE(r.series_converged);

  // The same R0 and mean generation length as the extended Leslie
  // demography of the properties analysis.
  const matrix_record& mat = st.mats[m];
  const demography d = demography_extended_leslie(3, mat.value, r.lambda, std::log(r.lambda));
  EXPECT_NEAR(r.r0, *d.r0, 1e-15L);
  EXPECT_NEAR(r.tbar, *d.tbar, 1e-13L);
}

// Two uncoupled copies of one life cycle make the dominant eigenvalue double, so w0 and v0 are not
// unique. The test therefore leaves them out and compares figures that hold for whichever pair is
// returned.
TEST_F(multisite_test, IdenticalLeslieSitesWithoutMigration) {
  const int32_t m = load({{"0.2", "1.5", "0", "0"}, {"0.6", "0", "0", "0"},
                          {"0", "0", "0.2", "1.5"}, {"0", "0", "0.6", "0"}});
  const multisite_result r = multisite_properties(e, m, 2);
  ASSERT_EQ(r.status, multisite_status::ok);
  // The larger root of lambda^2 = 0.2 lambda + 0.9, where 0.9 = 0.6 * 1.5.
  EXPECT_NEAR(r.lambda, 1.053939201416945649153L, 1e-15L);
  // R = I: the eigenvalue 1 twice; whichever eigenvector is taken, the
  // figures that do not depend on it hold.
  expect_block(r.renewal, {{1, 0}, {0, 1}}, 1e-15L);
  expect_block(r.r0mat, {{1.1L, 0}, {0, 1.1L}}, 1e-15L);
  expect_block(r.tmat, {{1.810235733018456522411L, 0}, {0, 1.810235733018456522411L}}, 1e-14L);
  // R0 weights R0mat with v0 and w0. As R0mat is 1.1 times the identity, the result is 1.1 times
  // the product of v0 and w0, which is scaled to 1.
  EXPECT_NEAR(r.r0, 1.1L, 1e-14L);
  EXPECT_NEAR(r.t_r0, 1.81423063727093537591L, 1e-12L);
  EXPECT_NEAR(r.tbar, 1.810235733018456522411L, 1e-13L);
  // The trace of longterm is w0[1] v0[1] + w0[2] v0[2], which the scaling sets to 1 for whichever
  // eigenvectors were taken.
  EXPECT_NEAR(r.longterm[1][1] + r.longterm[2][2], 1, 1e-15L);
}

// Classes are ordered by site, then by age: 1 to 3 are site 1 and 4 to 6 are site 2. Cells outside
// the two diagonal blocks are migration; for example entry (2, 4) = 0.1 takes age 1 of site 2 to
// age 2 of site 1.
TEST_F(multisite_test, TwoSitesWithMigrationMatchTheDirectSums) {
  const int32_t m = load({{"0", "0.8", "1.2", "0", "0.1", "0.2"},
                          {"0.5", "0", "0", "0.1", "0", "0"},
                          {"0", "0.4", "0.6", "0", "0.05", "0.1"},
                          {"0", "0.2", "0.3", "0", "0.5", "2"},
                          {"0.05", "0", "0", "0.3", "0", "0"},
                          {"0", "0.1", "0.05", "0", "0.6", "0.5"}});
  EXPECT_EQ(find_sites(6, st.mats[m].value).sites, 2);
  const multisite_result r = multisite_properties(e, m, 2);
  ASSERT_EQ(r.status, multisite_status::ok);
  EXPECT_NEAR(r.lambda, 1.147825863171395005696L, 1e-15L);
  expect_block(r.renewal, {{0.693117589823636936126L, 0.2720507111137225104754L},
                           {0.4195207920716560753818L, 0.6280955635596841472696L}}, 1e-14L);
  // w0 is scaled to sum to 1, and v0 so that its product with w0 is 1: 0.46992 * 1.16594 + 0.53008
  // * 0.85289 = 1.
  EXPECT_NEAR(r.w0[1], 0.4699173377876341430576L, 1e-12L);
  EXPECT_NEAR(r.w0[2], 0.5300826622123658569424L, 1e-12L);
  EXPECT_NEAR(r.v0[1], 1.165940725658907162423L, 1e-12L);
  EXPECT_NEAR(r.v0[2], 0.8528938416760714954779L, 1e-12L);
  // The long-term matrix is the outer product of the two vectors: row i, column j holds w0[i] *
  // v0[j]. Swapping the indices would give the transpose, which differs here because the sites are
  // unlike.
  expect_block(r.longterm, {{0.4699173377876341430576L * 1.165940725658907162423L,
                             0.4699173377876341430576L * 0.8528938416760714954779L},
                            {0.5300826622123658569424L * 1.165940725658907162423L,
                             0.5300826622123658569424L * 0.8528938416760714954779L}}, 1e-11L);
  expect_block(r.r0mat, {{1.120512820512820512821L, 0.4769230769230769230769L},
                         {0.7251282051282051282051L, 1.049230769230769230769L}}, 1e-14L);
  // R0 is v0 * R0mat * w0, not the dominant eigenvalue of R0mat. R0mat * w0 = (0.77936, 0.89693),
  // and weighting with v0 gives 1.67367, whereas the eigenvalue is about 1.67402. The tolerance
  // tells the two apart.
  EXPECT_NEAR(r.r0, 1.673669654669996970008L, 1e-12L);
  EXPECT_NEAR(r.t_r0, 3.735548782729663521392L, 1e-11L);
  expect_block(r.tmat, {{2.254252708059378403135L, 1.024738846212869726524L},
                        {1.562748265574065403919L, 2.226421112335474958837L}}, 1e-13L);
  // Built like R0, with tmat in place of R0mat: tmat * w0 = (1.60251, 1.91455), and weighting with
  // v0 gives 3.50134.
  EXPECT_NEAR(r.tbar, 3.50133786655274477434L, 1e-12L);
  // Rows are ages and columns are sites. The first row repeats w0, and in the block after it the
  // first row repeats v0, so the later ages carry the same scaling.
  expect_block(r.ws, {{0.4699173377876341430576L, 0.5300826622123658569424L},
                      {0.250880333293251487808L, 0.1590142472036607319681L},
                      {0.2349586688938170715288L, 0.2041358991887370324607L}}, 1e-12L);
  expect_block(r.vs, {{1.165940725658907162423L, 0.8528938416760714954779L},
                      {2.43131307206941474909L, 2.452807676028208002298L},
                      {3.341277006734986225652L, 3.508818740316375788202L}}, 1e-12L);
}

TEST_F(multisite_test, SlowlyDecayingPlusClassIsSummedToConvergence) {
  // Plus-class survivals 0.97 and 0.98 at lambda near 1: after 100 terms
  // about 13 % of each series is still missing.
  const int32_t m = load({{"0", "0.03", "0", "0.01"},
                          {"0.5", "0.97", "0", "0.01"},
                          {"0", "0.01", "0", "0.02"},
                          {"0", "0.01", "0.5", "0.98"}});
  // The assertion prints the engine's message, so a series cut short shows up as a named status
  // and not just as wrong figures further down.
  const multisite_result r = multisite_properties(e, m, 2);
  ASSERT_EQ(r.status, multisite_status::ok) << multisite_message(r.status, 2);
  EXPECT_TRUE(r.series_converged);
  EXPECT_NEAR(r.lambda, 1.002661723972717640095L, 1e-15L);
  expect_block(r.renewal, {{0.6074794954802601574742L, 0.4881147470549991454493L},
                           {0.3323211569305014583813L, 0.5867455187987540732287L}}, 1e-14L);
  // Summed in closed form: I - S(2) = {{0.03, -0.01}, {-0.01, 0.02}} has the inverse {{40, 20},
  // {20, 60}}. Fertilities times this inverse give {{1.4, 1.2}, {0.8, 1.4}}, and the survival 0.5
  // from age 1 halves it to the figures below.
  expect_block(r.r0mat, {{0.7L, 0.6L}, {0.4L, 0.7L}}, 1e-14L);
  EXPECT_NEAR(r.r0, 1.189762774935472267296L, 1e-12L);
  // The tolerance is wider because ln lambda is only about 0.00266: dividing by it magnifies a
  // rounding error in lambda several hundred times.
  EXPECT_NEAR(r.t_r0, 65.36556017996006402017L, 1e-9L);
  expect_block(r.tmat, {{29.81423187542446085343L, 34.97275936274870966629L},
                        {21.31747823314477000348L, 35.80731590148757017556L}}, 1e-11L);
  EXPECT_NEAR(r.tbar, 60.07078258210534708421L, 1e-10L);
  expect_block(r.ws, {{0.5542757301415762577151L, 0.4457242698584237422849L},
                      {13.291829068945027079L, 15.69961870716388523116L}}, 1e-10L);
  expect_block(r.vs, {{0.9252901260823161093492L, 1.092904678328739961693L},
                      {1.855505985985256675753L, 2.191627377821885659925L}}, 1e-12L);
}

// A diverging R0mat series is reported through series_converged and leaves the status at ok. With
// both sites alike lambda solves lambda^2 = lambda + 1, so it is 1.618, and the discounted terms
// shrink by 1 / 1.618 = 0.618 per step.
TEST_F(multisite_test, DivergingPlusClassKeepsTheHundredTermSum) {
  // The plus classes exchange everyone (S(r) has spectral radius 1): the
  // series of R0mat does not converge and keeps its first 100 terms; the
  // series divided by lambda > 1 converges.
  const int32_t m = load({{"0", "2", "0", "0"}, {"0.5", "0.5", "0", "0.5"},
                          {"0", "0", "0", "2"}, {"0", "0.5", "0.5", "0.5"}});
  const multisite_result r = multisite_properties(e, m, 2);
  ASSERT_EQ(r.status, multisite_status::ok) << multisite_message(r.status, 2);
  EXPECT_FALSE(r.series_converged);
  // Phi(2) = F(2) S(1) = I; S(2)^m = S(2) for m >= 1 (S(2) = 0.5 ones).
  // R0mat = sum of the first 100 terms = I + 99 S(2).
  expect_block(r.r0mat, {{1 + 99 * 0.5L, 99 * 0.5L}, {99 * 0.5L, 1 + 99 * 0.5L}}, 1e-12L);
}

// Checks the example file by properties, not by stored figures: the number of sites, convergence
// and R w0 = w0. Its rates can be edited without new reference values as long as it keeps six
// classes in two coupled sites.
TEST_F(multisite_test, TheExampleModelIsMultisite) {
  std::ifstream file(std::string(KAV_EXAMPLES_DIR) + "/multisite.kav");
  // Without this check a missing file would hand the loader an empty text, and the failure would
  // appear far from its cause.
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  load_model(e, text.str());
  const int32_t m = first_model_matrix(e);
  const site_search found = find_sites(6, st.mats[m].value);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.sites, 2);
  const multisite_result r = multisite_properties(e, m, 2);
  ASSERT_EQ(r.status, multisite_status::ok) << multisite_message(r.status, 2);
  EXPECT_TRUE(r.series_converged);
  // The renewal matrix at lambda has the eigenvalue 1 (R w0 = w0).
  for (int32_t i = 1; i <= 2; ++i)
    EXPECT_NEAR(r.renewal[i][1] * r.w0[1] + r.renewal[i][2] * r.w0[2], r.w0[i], 1e-12L);
}

// Four classes allow 1 or 2 sites. 0 and 11 lie outside the range 1 to 10, while 3 and 4 leave one
// age per site (4 / 3 = 1 in integers), below the two required.
TEST_F(multisite_test, RefusedNumbersOfSites) {
  const int32_t m = load({{"0", "2", "0", "0"}, {"0.5", "0", "0", "0"},
                          {"0", "0", "0", "2"}, {"0", "0", "0.5", "0"}});
  for (int32_t sites : {0, 3, 4, 11}) {
    const multisite_result r = multisite_properties(e, m, sites);
    EXPECT_EQ(r.status, multisite_status::bad_sites) << sites;
    EXPECT_EQ(r.reached, multisite_stage::none);
  }
  EXPECT_EQ(multisite_message(multisite_status::bad_sites, 3),
            "Number of sites: 1 to 10 sites of at least 2 ages expected");
  EXPECT_EQ(multisite_message(multisite_status::not_multisite, 3), "Matrix is not multisite for 3 sites");
  EXPECT_EQ(multisite_message(multisite_status::renewal_not_one, 2), "Renewal matrix: dominant eigenvalue <> 1");
  // An empty message marks a status at which the analysis stops without telling the user anything.
  EXPECT_EQ(multisite_message(multisite_status::not_positive, 2), "");
}

// Five classes leave 5 / 2 = 2 ages per site, so the number of sites passes the range check. The
// leftover class is then caught by the structure check, which has a different status.
TEST_F(multisite_test, SitesThatDoNotDivideTheClassesAreNotMultisite) {
  const int32_t m = load({{"0", "2", "0", "0", "0"}, {"0.5", "0", "0", "0", "0"},
                          {"0", "0", "0", "2", "0"}, {"0", "0", "0.5", "0", "0"},
                          {"0", "0", "0", "0", "0"}});
  EXPECT_EQ(multisite_properties(e, m, 2).status, multisite_status::not_multisite);
}

// The eigenvalues here are +i and -i, yet the answer is not_multisite: the structure is checked
// before the eigenvalues. The age analysis gives complex_dominant for the same matrix.
TEST_F(multisite_test, NegativeEntriesAreNotMultisite) {
  const int32_t m = load({{"0", "-1"}, {"1", "0"}});
  EXPECT_EQ(multisite_properties(e, m, 1).status, multisite_status::not_multisite);
}

// Nothing returns to class 1, so both eigenvalues are 0. The structure is accepted and the
// analysis stops at lambda, before a stage is reached.
TEST_F(multisite_test, NoFertilityStopsSilentlyAtLambda) {
  const multisite_result r = multisite_properties(e, load({{"0", "0"}, {"0.5", "0"}}), 1);
  EXPECT_EQ(r.status, multisite_status::not_positive);
  EXPECT_EQ(r.reached, multisite_stage::none);
}

TEST_F(multisite_test, RenewalEigenvalueAwayFromOneIsReported) {
  // Before the plus class was summed to convergence, this life cycle
  // (plus-class survival 0.98 at lambda = 1) stopped here; now a renewal
  // matrix is only off when the series diverges. A plus class whose series
  // diverges at lambda cannot occur (lambda is at least its spectral
  // radius), so the check holds its ground on exactness alone.
  const multisite_result r = multisite_properties(e, load({{"0", "0.04"}, {"0.5", "0.98"}}), 1);
  ASSERT_EQ(r.status, multisite_status::ok);
  EXPECT_NEAR(r.lambda, 1, 1e-15L);
  EXPECT_NEAR(r.renewal[1][1], 1, 1e-15L);
  // 0.5 * 0.04 / (1 - 0.98) = 1, in agreement with lambda = 1.
  EXPECT_NEAR(r.r0, 1, 1e-14L);
  EXPECT_EQ(r.t_r0, 0);  // lambda = 1 (to rounding): ln R0 / ln lambda is 0 / 0 at most
  // Age k + 2 contributes 0.02 * 0.98^k at lambda = 1, so the mean age is 2 + 0.98 / 0.02 = 51.
  EXPECT_NEAR(r.tbar, 51, 1e-11L);
}

// ---- age from stage ------------------------------------------------------------

class age_test : public stage_test {
 protected:
  // Columns follow the order of the figures in a row, counted from 0 in the code and from 1 in the
  // messages. An expected row needs age_figures values, since the inner loop runs to that number
  // whatever the list holds.
  void expect_table(const age_result& r, const std::vector<std::vector<real>>& expected) {
    ASSERT_EQ(r.status, age_status::ok);
    for (size_t i = 0; i < expected.size(); ++i)
      for (int32_t c = 0; c < age_figures; ++c) {
        const auto& cell = r.rows[i + 1][static_cast<size_t>(c)];
        // An empty cell must stop the helper here, because the next statement dereferences it. The
        // assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(cell.has_value()) << "stage " << i + 1 << ", column " << c + 1;
        // The tolerance grows with the figure: near 0 it is 1e-15, and for 100.39 about 1e-13.
        EXPECT_NEAR(*cell, expected[i][static_cast<size_t>(c)], 1e-15L * (1 + std::fabs(*cell)))
            << "stage " << i + 1 << ", column " << c + 1;
      }
  }
};

// Stage 1 keeps half of its members per step, so the stay is 1 / (1 - 0.5) = 2 with variance 0.5 /
// 0.25 = 2. In the stable population p is divided by lambda first: 1 / (1 - 0.5 / 1.32051) =
// 1.60938. Stage 2 is entered at age 1 + 2 = 3, has 1 + 0.4 * 1 = 1.4 steps left, and so a total
// of 4.4.
TEST_F(age_test, LeslieWithStasisInTheFirstStage) {
  const age_result r = age_properties(e, load({{"0.5", "1.2", "2"}, {"0.6", "0", "0"}, {"0", "0.4", "0"}}));
  EXPECT_NEAR(r.lambda, 1.320511763831666912767L, 1e-15L);
  expect_table(r, {{2.0L, 2.0L, 2.0L, 2.0L, 1.6093757847725119358L, 0.9807146318396267254L, 1, 0, 3.68L,
                    2.0096L, 4.68L, 2.0096L},
                   {1.0L, 0.0L, 3.0L, 2.0L, 2.6093757847725119358L, 0.9807146318396267254L, 3.0L, 2.0L,
                    1.4L, 0.24L, 4.4L, 2.24L},
                   {1.0L, 0.0L, 4.0L, 2.0L, 3.6093757847725119358L, 0.9807146318396267254L, 4.0L, 2.0L,
                    1.0L, 0.0L, 5.0L, 2.0L}});
}

// Without stasis a stay lasts exactly one step with variance 0, so the three ways of measuring age
// agree: stage i has age i in columns 3, 5 and 7.
TEST_F(age_test, LeslieWithoutStasis) {
  const age_result r = age_properties(e, load({{"0", "1.2", "2"}, {"0.6", "0", "0"}, {"0", "0.4", "0"}}));
  expect_table(r, {{1, 0, 1, 0, 1, 0, 1, 0, 1.84L, 0.4224L, 2.84L, 0.4224L},
                   {1, 0, 2, 0, 2, 0, 2, 0, 1.4L, 0.24L, 3.4L, 0.24L},
                   {1, 0, 3, 0, 3, 0, 3, 0, 1, 0, 4, 0}});
}

// Stasis in all four stages, so the stays add up: 1 / 0.7 = 1.42857, then 2, 3.33333 and 10.
// Arrival in stage 3 is at 1 + 1.42857 + 2 = 4.42857. Remaining life is worked out from the last
// stage back: stage 3 has 3.33333 + 0.2 / 0.3 * 10 = 10.
TEST_F(age_test, SizeClassifiedMatrix) {
  const age_result r = age_properties(e, load({{"0.3", "0.8", "3", "5"}, {"0.4", "0.5", "0", "0"},
                                               {"0", "0.3", "0.7", "0"}, {"0", "0", "0.2", "0.9"}}));
  EXPECT_NEAR(r.lambda, 1.449565051067714936927L, 1e-15L);
  expect_table(
      r, {{1.4285714285714285714L, 0.61224489795918367347L, 1.4285714285714285714L, 0.61224489795918367347L,
           1.2609682677125233431L, 0.32907270446539859665L, 1, 0, 6.0L, 46.108843537414965986L, 7.0L,
           46.108843537414965986L},
          {2.0L, 2.0L, 3.4285714285714285714L, 2.6122448979591836735L, 2.7875251364997511018L,
           1.132891709319636146L, 2.4285714285714285714L, 0.61224489795918367347L, 8.0L,
           69.333333333333333333L, 10.428571428571428571L, 69.945578231292517007L},
          {3.3333333333333333333L, 7.7777777777777777778L, 6.7619047619047619048L, 10.390022675736961451L,
           4.7214000536972482392L, 2.9388889874877654181L, 4.4285714285714285714L, 2.6122448979591836735L,
           10.0L, 90.0L, 14.428571428571428571L, 92.612244897959183673L},
          {10.0L, 90.0L, 16.761904761904761905L, 100.39002267573696145L, 7.3590587771758379336L,
           7.2584738055518790175L, 7.7619047619047619048L, 10.390022675736961451L, 10.0L, 90.0L,
           17.761904761904761905L, 100.39002267573696145L}});
}

TEST_F(age_test, StasisEqualToLambdaLeavesTheStableAgesUndefined) {
  // 1 x 1: lambda = p(1), so y(1) = 1 / (1 - p / lambda) has no value.
  const age_result r = age_properties(e, load({{"0.5"}}));
  ASSERT_EQ(r.status, age_status::ok);
  const age_row& row = r.rows[1];
  EXPECT_NEAR(*row[0], 2, 1e-18L);
  // Indices 4 and 5 are the mean and variance of age in the stable population, the two figures
  // that divide by 1 - p / lambda. The stay at index 0 uses p alone, 1 / (1 - 0.5) = 2, and keeps
  // its value.
  EXPECT_FALSE(row[4].has_value());
  EXPECT_FALSE(row[5].has_value());
  EXPECT_TRUE(row[8].has_value());
}

TEST_F(age_test, StasisOfOneOrMoreLeavesTheStayUndefined) {
  // p(1) = 1.5: the stay in stage 1 never ends; every figure built on it
  // is undefined, the others hold.
  const age_result r = age_properties(e, load({{"1.5", "1"}, {"0.5", "0"}}));
  // Undefined figures are marked cell by cell; the status stays ok, so a caller has to test the
  // cells themselves.
  ASSERT_EQ(r.status, age_status::ok);
  EXPECT_FALSE(r.rows[1][0].has_value());
  EXPECT_FALSE(r.rows[2][2].has_value());  // age in stage 2 adds x(1)
  EXPECT_FALSE(r.rows[2][6].has_value());  // age from first stage
  // Stage 2 has no stasis and nothing after it, so its stay and its remaining life are both one
  // step, untouched by stage 1.
  EXPECT_NEAR(*r.rows[2][0], 1, 1e-18L);
  EXPECT_NEAR(*r.rows[2][8], 1, 1e-18L);   // remaining life span from stage 2
}

// The matrices show the order of the checks. The first has eigenvalues +i and -i and stops there,
// before its negative entry counts. The second has lambda of about 1.59, passes, and then fails on
// the entry -0.1, with lambda already filled in. The third has both eigenvalues 0.
TEST_F(age_test, StatusesOfTheChecks) {
  EXPECT_EQ(age_properties(e, load({{"0", "-1"}, {"1", "0"}})).status, age_status::complex_dominant);
  const age_result negative = age_properties(e, load({{"1", "2"}, {"0.5", "-0.1"}}));
  EXPECT_EQ(negative.status, age_status::not_size_classified);
  EXPECT_GT(negative.lambda, 0);
  EXPECT_EQ(age_properties(e, load({{"0", "2"}, {"0", "0"}})).status, age_status::not_positive);
  EXPECT_STREQ(age_message(age_status::not_size_classified), "Matrix is not size classified");
  EXPECT_STREQ(age_message(age_status::not_positive), "");
}

// ---- confidence intervals ------------------------------------------------------

class confint_test : public stage_test {
 protected:
  // f stands directly in the matrix, while base acts through s = base / 2, which is defined before
  // base itself. The values give {{0.2, 1.2}, {0.5, 0.8}}, so lambda = (1 + sqrt(2.76)) / 2 =
  // 1.33066. The matrix does not use other.
  const rows stage2 = {{"0.2", "f"}, {"s", "0.8"}};
  const std::string vars = "defvar f = 1.2\n\ndefvar s = base / 2\n\ndefvar base = 1\n\ndefvar other = 3\n";
  static constexpr real lambda = 1.330662386291807485258L;

  // Copies a 2 x 2 list into the one-based matrix that confint_entries takes.
  result_matrix sigmas(const std::vector<std::vector<real>>& values) {
    result_matrix s = new_result_matrix(2);
    for (size_t i = 0; i < 2; ++i)
      for (size_t j = 0; j < 2; ++j) s[i + 1][j + 1] = values[i][j];
    return s;
  }

  // lambda after setting variable x to a value and re-evaluating.
  real lambda_at(int32_t m, int32_t x, real value) {
    // The old value is kept because the engine state is shared: the test goes on to analyse the
    // same model after these calls.
    const real kept = st.vars[x].value;
    st.vars[x].value = value;
    // Order matters: the matrix reads s, which is recomputed from base here. Evaluating the matrix
    // first would use the old s, and lambda would not react to base.
    evaluate_derived(e);
    evaluate_matrix(e, m);
    const real l = analyse_eigenvalues(e, 2, st.mats[m].value).lambda;
    // Putting the value back is not enough. The derived variables and the matrix are evaluated
    // again, otherwise they would keep the shifted figures for the next caller.
    st.vars[x].value = kept;
    evaluate_derived(e);
    evaluate_matrix(e, m);
    return l;
  }
};

// sigma_lambda is the root of the summed squares of sensitivity times sigma. The sensitivities are
// {{0.31942, 0.30097}, {0.72232, 0.68058}}, so the products are 0.01597, 0.09029, 0.01445 and
// 0.06806, and the root is 0.1151.
TEST_F(confint_test, EntrySigmasAgainstReference) {
  const int32_t m = load(stage2, vars);
  const confint_result r = confint_entries(e, m, sigmas({{0.05L, 0.3L}, {0.02L, 0.1L}}), 1.96L);
  ASSERT_EQ(r.status, eigen_status::ok);
  ASSERT_TRUE(r.computed);
  EXPECT_NEAR(r.lambda, lambda, 1e-15L);
  EXPECT_NEAR(r.sigma_lambda, 0.1150991707532442160903L, 1e-15L);
  EXPECT_NEAR(r.upper, lambda + 1.96L * 0.1150991707532442160903L, 1e-14L);
  EXPECT_NEAR(r.lower, lambda - 1.96L * 0.1150991707532442160903L, 1e-14L);
  EXPECT_NEAR(r.confidence, 0.9500042097L, 1e-10L);
}

// The default is the fixed value 0.1, not a tenth of the entry: 0.3 and 2 get the same sigma, and
// zero entries get 0. Row and column 0 of the expected table are padding for the one-based
// indices.
TEST_F(confint_test, DefaultSigmasAreATenthOnPositiveEntries) {
  const int32_t m = load({{"0", "1.5", "2"}, {"0.5", "0", "0"}, {"0", "0.3", "0"}});
  const result_matrix s = default_entry_sigmas(e, m);
  const real expected[4][4] = {{}, {0, 0, 0.1L, 0.1L}, {0, 0.1L, 0, 0}, {0, 0, 0.1L, 0}};
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(s[i][j], expected[i][j]) << i << ", " << j;
}

// Exact comparisons are intended: adding or subtracting a product with 0 leaves lambda unchanged
// to the last bit. With z = 0 sigma_lambda is still computed, and the confidence 2 * 0.5 - 1 is 0.
TEST_F(confint_test, ZeroSigmasOrZeroZGiveLambdaForBothBounds) {
  const int32_t m = load(stage2, vars);
  const confint_result zero = confint_entries(e, m, sigmas({{0, 0}, {0, 0}}), 1);
  ASSERT_TRUE(zero.computed);
  EXPECT_EQ(zero.sigma_lambda, 0);
  EXPECT_EQ(zero.upper, zero.lambda);
  EXPECT_EQ(zero.lower, zero.lambda);
  const confint_result z0 = confint_entries(e, m, sigmas({{0.1L, 0.1L}, {0.1L, 0.1L}}), 0);
  EXPECT_NEAR(z0.sigma_lambda, 0.1085143415353038932596L, 1e-15L);
  EXPECT_EQ(z0.upper, z0.lambda);
  EXPECT_EQ(z0.lower, z0.lambda);
  EXPECT_EQ(z0.confidence, 0);
}

TEST_F(confint_test, ConfidenceTexts) {
  struct row {
    real z;
    const char* text;
  };
  // The text rounds by size: 0.6827 becomes 68, while 0.9973 keeps two decimals. A negative z
  // gives a negative percentage, and at z = 10 the rest is too small to show.
  for (const row& c : {row{0, "---> with 0% confidence"}, row{1, "---> with 68% confidence"},
                       row{1.96L, "---> with 95% confidence"}, row{3, "---> with 99.73% confidence"},
                       row{-1, "---> with -68% confidence"}, row{10, "---> with 100% confidence"}}) {
    EXPECT_EQ(confidence_text(2 * normal_cdf(c.z) - 1), c.text) << static_cast<double>(c.z);
  }
}

// Checks the chain rule through s = base / 2. The slopes are 0.30097 for f and 0.72232 / 2 =
// 0.36116 for base, so sigma_lambda is the root of 0.06019^2 + 0.03612^2, which is 0.0702.
TEST_F(confint_test, ParameterSigmasMatchFiniteDifferences) {
  const int32_t m = load(stage2, vars);
  const int32_t f = resolve(e, "f").index;
  const int32_t base = resolve(e, "base").index;
  const real h = 1e-6L;
  // Central differences have an error of order h^2 = 1e-12, far below the 1e-8 allowed for the
  // comparison. The tighter check after it uses the reference figure instead.
  const real df = (lambda_at(m, f, 1.2L + h) - lambda_at(m, f, 1.2L - h)) / (2 * h);
  const real dbase = (lambda_at(m, base, 1 + h) - lambda_at(m, base, 1 - h)) / (2 * h);
  const confint_result r = confint_parameters(e, m, {{f, 0.2L}, {base, 0.1L}}, 1);
  ASSERT_TRUE(r.computed);
  const real expected = std::sqrt(0.2L * df * 0.2L * df + 0.1L * dbase * 0.1L * dbase);
  EXPECT_NEAR(r.sigma_lambda, expected, 1e-8L);
  EXPECT_NEAR(r.sigma_lambda, 0.07019641181630338839306L, 1e-15L);
  EXPECT_NEAR(r.lambda, lambda, 1e-15L);
}

// The slope for other is 0, so even a sigma of 5 adds nothing. A zero sigma_lambda and an empty
// list of parameters both count as computed.
TEST_F(confint_test, AParameterNothingDependsOnContributesNothing) {
  const int32_t m = load(stage2, vars);
  const int32_t f = resolve(e, "f").index;
  const int32_t other = resolve(e, "other").index;
  const confint_result alone = confint_parameters(e, m, {{f, 0.2L}}, 1);
  const confint_result with_other = confint_parameters(e, m, {{f, 0.2L}, {other, 5}}, 1);
  EXPECT_NEAR(with_other.sigma_lambda, alone.sigma_lambda, 1e-18L);
  const confint_result only_other = confint_parameters(e, m, {{other, 5}}, 1);
  ASSERT_TRUE(only_other.computed);
  EXPECT_EQ(only_other.sigma_lambda, 0);
  EXPECT_TRUE(confint_parameters(e, m, {}, 1).computed);
}

// The first matrix has eigenvalues +i and -i, the second -1 and -2. Both calls end at the
// eigenvalue check, so the caller must look at computed or status before using the bounds.
TEST_F(confint_test, EigenvalueStatusesStop) {
  const int32_t m = load({{"0", "-1"}, {"1", "0"}});
  const confint_result r = confint_entries(e, m, sigmas({{0, 0}, {0, 0}}), 1);
  EXPECT_EQ(r.status, eigen_status::complex_dominant);
  EXPECT_FALSE(r.computed);
  const int32_t m2 = load({{"-1", "0"}, {"0", "-2"}});
  EXPECT_EQ(confint_parameters(e, m2, {}, 1).status, eigen_status::not_positive);
}

}  // namespace
}  // namespace kav
