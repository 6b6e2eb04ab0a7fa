/*
 * Checks the random variates and special functions of jmath_random.h at three levels: exact first
 * draws from fixed seeds, the uniforms consumed at the edges of the parameters, and mean and
 * variance over long runs. The fixtures hold a generator seeded with 1618, and a twin copied from
 * it replays the same uniforms so that a test can predict a draw. Exact draws depend on the number
 * and order of uniforms taken, so a change to either alters the expected lists even where the law
 * stays right.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine_fixture.h"
#include "jmath_random.h"

namespace kav {
namespace {

// The integers behind uniform() and the first draws of several variates
// after reseeding, computed independently from the algorithm by
// tests/tools/generator_reference.py.
constexpr std::array<int32_t, 12> integers_after_1618 = {
    757579373, 843018700, 146221981, 260638066, 838143903, 406570814,
    817432683, 638067706, 103618068, 904662165, 497895269, 911217378};
// These follow 200 earlier draws, where a mistake in updating the table would have had time to
// spread.
constexpr std::array<int32_t, 6> integers_201_to_206_after_1618 = {
    493185697, 689508338, 795125870, 840040260, 38631197, 971405096};

struct seed_case {
  int32_t seed;
  std::array<int32_t, 4> first;
};
// A small, a negative and a large seed; the last is one below the first of the seeds tested
// further down as outside the classic range.
constexpr seed_case other_seeds[] = {
    {1, {715119168, 33021107, 874393600, 534194424}},
    {-7, {578236248, 977684075, 553320856, 382795816}},
    {161803398, {771029073, 127708320, 332307521, 293628346}},
};

// Gives each test its own freshly seeded generator, since the framework builds a new fixture
// object for every test, so no test depends on the draws of another.
class generator_test : public ::testing::Test {
 protected:
  generator_test() {
    // The reset comes first because it also sets the seeds and empties the tables of factorials
    // and binomial coefficients; reseeding then fixes the sequence explicitly.
    reset_generator(g);
    reseed(g, 1618);
  }
  generator_state g;
};

TEST_F(generator_test, FirstDrawsAfterReseedFollowTheSubtractiveTable) {
  // The comparison is exact, so uniform() must form the same extended-precision product; dividing
  // by 1e9 could round differently in the last place.
  for (int32_t expected : integers_after_1618) EXPECT_EQ(uniform(g), expected * 1e-9L);
  // Twelve draws are used up above, so these 188 bring the count to 200.
  for (int i = 12; i < 200; ++i) uniform(g);
  for (int32_t expected : integers_201_to_206_after_1618) EXPECT_EQ(uniform(g), expected * 1e-9L);
}

TEST_F(generator_test, OtherSeedsStartTheirOwnSequences) {
  for (const seed_case& c : other_seeds) {
    // The generator has already been used by the previous seed, so this also shows that nothing of
    // the old sequence survives.
    reseed(g, c.seed);
    for (int32_t expected : c.first) EXPECT_EQ(uniform(g), expected * 1e-9L) << "seed " << c.seed;
  }
}

TEST_F(generator_test, ReseedRepeatsTheSequenceAndClearsTheVariateCaches) {
  // The three draws are repeated below in this same order, because each variate starts at the
  // uniform where the one before it stopped.
  const real first_gauss = gauss_draw(g);
  const real first_poisson = poisson_draw(g, 40);
  const real first_binomial = binomial_draw(g, 1000, 0.3L);
  // Leave a cached normal value and other cached parameters behind.
  reseed(g, 5);
  gauss_draw(g);
  poisson_draw(g, 20);
  binomial_draw(g, 500, 0.2L);
  reseed(g, 1618);
  // A normal value still cached from seed 5 would be returned here and would also shift the
  // uniforms of the two draws that follow.
  EXPECT_EQ(gauss_draw(g), first_gauss);
  EXPECT_EQ(poisson_draw(g, 40), first_poisson);
  EXPECT_EQ(binomial_draw(g, 1000, 0.3L), first_binomial);
}

TEST_F(generator_test, SeedsOutsideTheClassicRangeStillGiveUniformsInTheUnitInterval) {
  // The smallest int32_t has no positive counterpart in its type, so taking its absolute value in
  // 32 bits would overflow.
  const int32_t seeds[] = {161803399, 2000000000, std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::min(), -2000000000};
  for (int32_t seed : seeds) {
    reseed(g, seed);
    for (int i = 0; i < 5000; ++i) {
      const real u = uniform(g);
      // Zero is a permitted value and one is not, so code that takes the logarithm of a uniform
      // has to allow for 0.
      ASSERT_GE(u, 0) << "seed " << seed;
      ASSERT_LT(u, 1) << "seed " << seed;
    }
  }
}

TEST(generator_reset, SetsTheSeedsEmptiesTheCachesAndSeedsTheTable) {
  generator_state g;
  reset_generator(g);
  g.base_seed = g.current_seed = 1700;
  // Fills one entry in each cache, so that the checks below see them emptied and not merely never
  // used.
  ln_factorial(g, 10);
  binomial_coefficient(g, 10, 3);
  reset_generator(g);
  EXPECT_EQ(g.base_seed, 1618);
  EXPECT_EQ(g.current_seed, 1618);
  // The empty mark is -1 here because ln 0! and ln 1! are 0, a genuine value. For the coefficients
  // 0 can serve, since those with 0 <= k <= n are at least 1.
  EXPECT_EQ(g.ln_factorial_cache[10], -1);
  EXPECT_EQ((*g.bico_cache)[10][3], 0);
  // A draw before any initialisation comes from the default sequence.
  EXPECT_EQ(uniform(g), integers_after_1618[0] * 1e-9L);
}

class engine_generator_test : public testing::engine_test {};

// Start vectors have to repeat after a reset: the two draws move their sequence on, and the draw
// after the reset must equal the first one again.
TEST_F(engine_generator_test, ResetOfTheEngineAlsoResetsTheStartVectorsAndTheMathFlag) {
  const real first = start_vector_draw(e);
  start_vector_draw(e);
  e.math.error = true;
  e.rng.current_seed = 1700;
  reset_generator(e);
  EXPECT_FALSE(e.math.error);
  EXPECT_EQ(e.rng.current_seed, 1618);
  EXPECT_EQ(start_vector_draw(e), first);
}

// ---- first draws of the variates ----------------------------------------------

struct real_draws_case {
  const char* name;
  std::function<real(generator_state&)> draw;
  std::array<real, 8> expected;
};

TEST_F(generator_test, RealVariatesDrawInTheDocumentedOrder) {
  const real_draws_case cases[] = {
      {"gauss", [](generator_state& s) { return gauss_draw(s); },
       {0.6260541010037713L, 0.4701161271984008L, -0.44476223111381413L, -0.6573605853697077L,
        -0.31706892953190047L, 1.1475528145128955L, 0.48372497114412183L, 1.1121363559439172L}},
      {"gamma 2.5", [](generator_state& s) { return gamma_draw(s, 2.5L); },
       {4.1634019331975L, 1.4895975893866926L, 1.5809596805478745L, 0.7060507386880461L,
        4.781343607203641L, 2.852714271580611L, 7.933634944692501L, 0.6369709783328968L}},
      {"gamma 0.5", [](generator_state& s) { return gamma_draw(s, 0.5L); },
       {0.71068052854969L, 0.7024852021360736L, 0.40713039744010254L, 0.6276805423295557L,
        0.005559866002411079L, 0.018195529543329633L, 0.2783063331034009L, 0.06780491441323785L}},
  };
  for (const real_draws_case& c : cases) {
    // Each case starts from the same seed, so its list does not depend on its place in the table.
    reseed(g, 1618);
    // The expected values carry about 16 digits, fewer than extended precision holds, hence a
    // tolerance that grows with the value instead of equality.
    for (real expected : c.expected)
      EXPECT_NEAR(c.draw(g), expected, 1e-12L * (1 + std::fabs(expected))) << c.name;
  }
}

struct count_draws_case {
  const char* name;
  std::function<real(generator_state&)> draw;
  std::array<int, 8> expected;
};

TEST_F(generator_test, CountVariatesDrawInTheDocumentedOrder) {
  // The lists for 1000 trials at 0.3 and 0.7 add up to 1000 entry by entry, as in 310 + 690,
  // because a probability above one half is drawn through its complement.
  const count_draws_case cases[] = {
      {"poisson 3", [](generator_state& s) { return poisson_draw(s, 3); }, {3, 4, 6, 2, 2, 5, 4, 2}},
      {"poisson 40", [](generator_state& s) { return poisson_draw(s, 40); },
       {44, 35, 34, 50, 42, 31, 43, 30}},
      {"binomial 10 0.8", [](generator_state& s) { return binomial_draw(s, 10, 0.8L); },
       {8, 8, 9, 7, 7, 8, 7, 7}},
      {"binomial 100 0.005", [](generator_state& s) { return binomial_draw(s, 100, 0.005L); },
       {2, 0, 1, 1, 0, 1, 1, 1}},
      {"binomial 1000 0.3", [](generator_state& s) { return binomial_draw(s, 1000, 0.3L); },
       {310, 288, 294, 284, 309, 307, 277, 330}},
      {"binomial 1000 0.7", [](generator_state& s) { return binomial_draw(s, 1000, 0.7L); },
       {690, 712, 706, 716, 691, 693, 723, 670}},
      {"table 0.1 0.2 0.3",
       [](generator_state& s) {
         // The cumulated limits are 0.1, 0.3 and 0.6. The first uniform, 0.757, lies beyond them
         // and gives 3, the number of entries; the third, 0.146, falls in the second cell and
         // gives index 1.
         const real p[] = {0.1L, 0.2L, 0.3L};
         return table_draw(s, p, 3);
       },
       {3, 3, 1, 1, 3, 2, 3, 3}},
  };
  for (const count_draws_case& c : cases) {
    reseed(g, 1618);
    for (int expected : c.expected) EXPECT_EQ(c.draw(g), expected) << c.name;
  }
}

// ---- edge cases ---------------------------------------------------------------

// A second generator at the same point of the same sequence: it replays the
// uniforms that a variate consumes.
class twin_test : public generator_test {
 protected:
  // The base constructor has already seeded g, so the copy starts at the same point. From here the
  // two advance separately, and a test must draw from the twin whatever g consumes.
  twin_test() { twin = g; }
  generator_state twin;
};

TEST_F(twin_test, BernoulliOfZeroAndOneIsCertain) {
  // Uniforms may be 0 but not 1, so a comparison u < p gives the certain answer at both ends,
  // whereas u <= p could succeed at p = 0.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(bernoulli_draw(g, 0), 0);
    EXPECT_EQ(bernoulli_draw(g, 1), 1);
  }
}

TEST_F(twin_test, GeometricOfZeroOrOneIsZeroWithoutADraw) {
  EXPECT_EQ(geometric_draw(g, 0), 0);
  EXPECT_EQ(geometric_draw(g, 1), 0);
  // Equal next uniforms prove that g has not moved; one consumed draw would put it ahead of the
  // twin.
  EXPECT_EQ(uniform(g), uniform(twin));
}

TEST_F(twin_test, PoissonOfZeroIsZeroAfterOneDraw) {
  EXPECT_EQ(poisson_draw(g, 0), 0);
  // Skips the single uniform that the draw of mean zero takes, unlike the geometric edge cases,
  // which take none.
  uniform(twin);
  EXPECT_EQ(uniform(g), uniform(twin));
}

TEST_F(twin_test, GammaOfShapeZeroIsZero) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(gamma_draw(g, 0), 0);
}

TEST_F(twin_test, BinomialAboveOneHalfCountsTheDrawsBelowTheComplement) {
  for (int round = 0; round < 50; ++round) {
    int below = 0;
    // With seed 1618 the first ten uniforms hold two below 0.2, namely 0.146 and 0.104, so the
    // first draw is 10 - 2 = 8.
    for (int i = 0; i < 10; ++i)
      if (uniform(twin) < 0.2L) ++below;
    EXPECT_EQ(binomial_draw(g, 10, 0.8L), 10 - below);
  }
}

TEST_F(twin_test, TableDrawWalksTheCumulatedProbabilities) {
  const real zero_one[] = {0, 1};
  const real two_fifths[] = {0.2L, 0.2L};
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(table_draw(g, zero_one, 2), 1);
    // Discards the uniform spent on the draw above; without this the twin would lag behind and
    // predict from the wrong value.
    uniform(twin);
    // Doubling 0.2L is exact in binary, so the cumulated limit inside the draw equals 0.4L to the
    // last bit.
    const bool beyond = uniform(twin) > 0.4L;
    const real k = table_draw(g, two_fifths, 2);
    if (beyond) EXPECT_EQ(k, 2);
    else EXPECT_LT(k, 2);
  }
}

TEST_F(twin_test, TableDrawReadsAnyNumberOfProbabilitiesInPlace) {
  std::vector<real> p(40, 0.02L);  // sums to 0.8: a fifth of the draws run off the end
  int ran_off = 0;
  for (int i = 0; i < 500; ++i) {
    const real u = uniform(twin);
    int expected = 40;
    // The sum is built one entry at a time, as in the draw, so both carry the same rounding;
    // multiplying 0.02 by the index could differ at a cell's edge.
    real cum = 0;
    for (int j = 0; j < 40; ++j) {
      cum += p[j];
      if (u <= cum) {
        expected = j;
        break;
      }
    }
    if (expected == 40) ++ran_off;
    EXPECT_EQ(table_draw(g, p.data(), 40), expected);
  }
  // About 100 of the 500 draws should run off the end, so 50 is a loose floor that still shows the
  // case is exercised.
  EXPECT_GT(ran_off, 50);
  EXPECT_EQ(table_draw(g, p.data(), 0), 0);
}

TEST_F(twin_test, PureDeathKeepsEachSurvivorAsOne) {
  const real d = 0.5L, delta = 1;
  const real survival = std::exp(-d * delta);
  for (int round = 0; round < 50; ++round) {
    int survivors = 0;
    // One uniform is spent on each individual. Survival is exp(-0.5) = 0.607, so a uniform below
    // 0.393 means death: 0.146 kills and 0.757 spares.
    for (int i = 0; i < 20; ++i)
      if (!(1 - survival > uniform(twin))) ++survivors;
    EXPECT_EQ(birth_death_draw(g, 20, 0, d, delta), survivors);
  }
}

TEST_F(generator_test, HugeOrUndefinedShapesAndMeansAreReturnedWithoutADraw) {
  const real inf = std::numeric_limits<real>::infinity();
  const real huge = std::numeric_limits<real>::max();
  // Copied before the first call, so that it marks where the sequence stood.
  generator_state twin = g;
  EXPECT_EQ(poisson_draw(g, inf), inf);
  EXPECT_EQ(poisson_draw(g, huge), huge);
  EXPECT_EQ(gamma_draw(g, inf), inf);
  EXPECT_EQ(gamma_draw(g, 1e300L), 1e300L);
  EXPECT_TRUE(std::isnan(poisson_draw(g, std::numeric_limits<real>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(gamma_draw(g, std::numeric_limits<real>::quiet_NaN())));
  // None of the calls above may have moved the generator. The negative binomial comes after this
  // check, so only its value is tested and not its use of uniforms.
  EXPECT_EQ(uniform(g), uniform(twin));
  EXPECT_EQ(negbin_draw(g, inf, 0.5L), inf);
}

// ---- special functions --------------------------------------------------------

TEST_F(generator_test, SpecialFunctions) {
  EXPECT_EQ(binomial_coefficient(g, 5, 2), 10);
  EXPECT_EQ((*g.bico_cache)[5][2], 10);
  EXPECT_EQ(binomial_coefficient(g, 5, 2), 10);  // from the cache
  generator_state copy = g;  // a Monte Carlo worker's: computes its own
  EXPECT_EQ((*copy.bico_cache)[5][2], 0);
  EXPECT_EQ(binomial_coefficient(copy, 5, 2), 10);
  // Choosing more than there are gives 0, which is also the empty mark of the cache.
  EXPECT_EQ(binomial_coefficient(g, 2, 5), 0);
  EXPECT_EQ(binomial_coefficient(g, 30, 15), 155117520);
  // 80*79*78 / 6 = 82160, which must come out as a whole number although it is not read from the
  // table.
  EXPECT_EQ(binomial_coefficient(g, 80, 3), 82160);  // beyond the cache
  const real large = binomial_coefficient(g, 60, 30);  // beyond the integer range: not rounded
  EXPECT_NEAR(large, 118264581564861424.0L, 1e-8L * large);
  EXPECT_NEAR(factorial(g, 5), 120, 1e-7);
  // Relies on the factorial just taken: the entry was -1 until that call stored the logarithm.
  EXPECT_GE(g.ln_factorial_cache[5], 0);  // kept by the first use
  EXPECT_EQ(factorial(g, 0), 1);
  EXPECT_EQ(factorial(g, -3), 1);
  EXPECT_NEAR(ln_factorial(g, 150), std::lgamma(151.0L), 1e-9L * std::lgamma(151.0L));
  EXPECT_NEAR(ln_gamma(0.5L), std::log(std::sqrt(std::numbers::pi_v<real>)), 1e-9L);
}

TEST_F(generator_test, ExtremeCombinatorialArgumentsDoNotOverflow) {
  const int32_t top = std::numeric_limits<int32_t>::max();
  // Forming n + 1 in 32 bits would overflow here, which is undefined for signed integers, so the
  // arithmetic must be done in a wider type.
  EXPECT_NEAR(binomial_coefficient(g, top, 1), top, 1e3);
  (void)binomial_coefficient(g, top, -1);  // refused by the callers; must stay defined
  (void)ln_factorial(g, -5);
}

// ---- laws ---------------------------------------------------------------------

struct law_case {
  const char* name;
  std::function<real(generator_state&)> draw;
  // The variance must be positive, because both tolerances are scaled by it.
  real mean, variance;
};

// Mean within five standard errors, variance within 3 %.
void expect_law(generator_state& g, const law_case& c, int draws = 100000) {
  real s1 = 0, s2 = 0;
  for (int i = 0; i < draws; ++i) {
    const real x = c.draw(g);
    s1 += x;
    s2 += x * x;
  }
  const real mean = s1 / draws;
  // This is the sum of squared deviations written with the running sums, and the divisor draws - 1
  // makes the estimate unbiased.
  const real variance = (s2 - s1 * mean) / (draws - 1);
  // For a Poisson mean of 40 the tolerance is 5*sqrt(40/100000) = 0.1.
  EXPECT_NEAR(mean, c.mean, 5 * std::sqrt(c.variance / draws)) << c.name;
  EXPECT_NEAR(variance, c.variance, 0.03L * c.variance) << c.name;
}

TEST_F(generator_test, VariatesFollowTheirLaws) {
  using gs = generator_state;
  // Expected growth over a time of 2 is exp((birth - death)*2). The variance carries the factor
  // (birth + death)/(birth - death), which is 2 when growing and -2 when declining; in the latter
  // case growth - 1 is negative too, so the product stays positive. With equal rates the formula
  // becomes 2*5*0.2*2 = 4.
  const real growth = std::exp(0.4L), decline = std::exp(-0.4L);
  const law_case cases[] = {
      {"uniform", [](gs& s) { return uniform(s); }, 0.5L, 1 / 12.0L},
      {"gauss", [](gs& s) { return gauss_draw(s); }, 0, 1},
      {"lognormal 2 0.5", [](gs& s) { return lognormal_draw(s, 2, 0.5L); }, 2, 0.25L},
      {"exponential 2", [](gs& s) { return exponential_draw(s, 2); }, 0.5L, 0.25L},
      {"geometric 0.3", [](gs& s) { return geometric_draw(s, 0.3L); }, 0.7L / 0.3L, 0.7L / 0.09L},
      {"gamma 2.5", [](gs& s) { return gamma_draw(s, 2.5L); }, 2.5L, 2.5L},
      {"gamma 1", [](gs& s) { return gamma_draw(s, 1); }, 1, 1},
      {"gamma 0.5", [](gs& s) { return gamma_draw(s, 0.5L); }, 0.5L, 0.5L},
      {"beta 2 3", [](gs& s) { return beta_draw(s, 2, 3); }, 0.4L, 0.04L},
      {"beta mean 0.3 sd 0.1", [](gs& s) { return beta_mean_sd_draw(s, 0.3L, 0.1L); }, 0.3L, 0.01L},
      {"poisson 0.5", [](gs& s) { return poisson_draw(s, 0.5L); }, 0.5L, 0.5L},
      {"poisson 3", [](gs& s) { return poisson_draw(s, 3); }, 3, 3},
      {"poisson 12", [](gs& s) { return poisson_draw(s, 12); }, 12, 12},
      {"poisson 40", [](gs& s) { return poisson_draw(s, 40); }, 40, 40},
      {"binomial 20 0.3", [](gs& s) { return binomial_draw(s, 20, 0.3L); }, 6, 4.2L},
      {"binomial 100 0.005", [](gs& s) { return binomial_draw(s, 100, 0.005L); }, 0.5L, 0.4975L},
      {"binomial 1000 0.3", [](gs& s) { return binomial_draw(s, 1000, 0.3L); }, 300, 210},
      {"binomial 1000 0.7", [](gs& s) { return binomial_draw(s, 1000, 0.7L); }, 700, 210},
      {"binomial 60 0.5", [](gs& s) { return binomial_draw(s, 60, 0.5L); }, 30, 15},
      {"negbin 2.5 0.4", [](gs& s) { return negbin_draw(s, 2.5L, 0.4L); }, 3.75L, 9.375L},
      {"negbin mean 5 sd 3", [](gs& s) { return negbin_mean_sd_draw(s, 5, 3); }, 5, 9},
      {"table 0.2 0.5 0.3",
       [](gs& s) {
         // The draw returns the index, so the mean is 0.5 + 2*0.3 = 1.1 and the variance 0.5 +
         // 4*0.3 - 1.21 = 0.49.
         const real p[] = {0.2L, 0.5L, 0.3L};
         return table_draw(s, p, 3);
       },
       1.1L, 0.49L},
      {"birth-death growing", [](gs& s) { return birth_death_draw(s, 5, 0.3L, 0.1L, 2); },
       5 * growth, 5 * 2 * growth * (growth - 1)},
      {"birth-death balanced", [](gs& s) { return birth_death_draw(s, 5, 0.2L, 0.2L, 2); }, 5, 4},
      {"birth-death declining", [](gs& s) { return birth_death_draw(s, 5, 0.1L, 0.3L, 2); },
       5 * decline, 5 * -2 * decline * (decline - 1)},
  };
  // The cases share one running generator, so adding or reordering them changes the sample that
  // each later case sees.
  for (const law_case& c : cases) expect_law(g, c);
}

TEST_F(generator_test, TableDrawOfTwoEntriesIsABernoulliDraw) {
  const real p[] = {0.4L, 0.6L};
  expect_law(g, {"table 0.4 0.6", [&p](generator_state& s) { return table_draw(s, p, 2); }, 0.6L,
                 0.24L});
}

TEST_F(generator_test, AlternatingParametersKeepEachLaw) {
  // Each call changes the cached set-up values of the Poisson and binomial
  // draws; the laws must not suffer.
  expect_law(g, {"poisson 3 between 40s", [](generator_state& s) {
                   // The result is dropped; the call is there to replace the set-up values kept
                   // for mean 3 before the draw that counts.
                   poisson_draw(s, 40);
                   return poisson_draw(s, 3);
                 }, 3, 3});
  expect_law(g, {"poisson 40 between 3s", [](generator_state& s) {
                   poisson_draw(s, 3);
                   return poisson_draw(s, 40);
                 }, 40, 40});
  expect_law(g, {"binomial 1000 0.3 between others", [](generator_state& s) {
                   // Differs in both the number of trials and the probability, and lies above one
                   // half, so the set-up for 1000 and 0.3 must be made anew each time.
                   binomial_draw(s, 500, 0.6L);
                   return binomial_draw(s, 1000, 0.3L);
                 }, 300, 210});
}

}  // namespace
}  // namespace kav
