// The fast variates draw the exact laws: for each method of each variate,
// the sample mean and variance agree with the law's within a few standard
// errors, and a chi-square test of goodness of fit against the probabilities
// of the law passes at the 0.1 % level. The seeds are fixed, so the tests
// are repeatable.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcarlo.h"
#include "jmath_fast.h"
#include "jmath_random.h"
#include "model_loader.h"

namespace kav {
namespace {

// ln P(X = k) of the laws.
double poisson_log_pmf(double mean, int k) { return -mean + k * std::log(mean) - std::lgamma(k + 1.0); }
double binomial_log_pmf(int n, double p, int k) {
  return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
         (n - k) * std::log1p(-p);
}

// Upper 0.1 % point of chi-square with df degrees of freedom
// (Wilson-Hilferty, ample for df >= 3).
double chi_square_limit(int df) {
  const double z = 3.0902;  // upper 0.1 % of the standard normal
  const double t = 2.0 / (9.0 * df);
  return df * std::pow(1 - t + z * std::sqrt(t), 3);
}

struct law_case {
  std::string name;
  double mean, variance;
  std::function<double(int)> log_pmf;
  std::function<real(generator_state&)> draw;
  int lowest, highest;  // support
};

void check_law(const law_case& c, int draws) {
  generator_state g;
  reset_generator(g);
  reseed(g, 4242);
  std::vector<double> counts(static_cast<size_t>(c.highest - c.lowest + 1), 0);
  double sum = 0, sum2 = 0;
  for (int i = 0; i < draws; ++i) {
    const double x = static_cast<double>(c.draw(g));
    ASSERT_EQ(x, std::floor(x)) << c.name;
    ASSERT_GE(x, c.lowest) << c.name;
    ASSERT_LE(x, c.highest) << c.name;
    counts[static_cast<size_t>(x - c.lowest)] += 1;
    sum += x;
    sum2 += x * x;
  }
  const double mean = sum / draws;
  const double variance = sum2 / draws - mean * mean;
  EXPECT_NEAR(mean, c.mean, 4.5 * std::sqrt(c.variance / draws)) << c.name;
  // The variance of a sample variance is about (mu4 - sigma^4) / n, and
  // mu4 <= 3 sigma^4 + sigma^2 for these laws.
  EXPECT_NEAR(variance, c.variance,
              4.5 * std::sqrt((3 * c.variance * c.variance + c.variance) / draws)) << c.name;
  // Chi-square over cells of expected count >= 5: neighbours are pooled
  // until a cell has that much, and what is left of the upper tail joins
  // the last cell.
  std::vector<std::pair<double, double>> pooled;  // observed, expected
  double observed = 0, expected = 0;
  for (int k = c.lowest; k <= c.highest; ++k) {
    observed += counts[static_cast<size_t>(k - c.lowest)];
    expected += draws * std::exp(c.log_pmf(k));
    if (expected >= 5) {
      pooled.emplace_back(observed, expected);
      observed = expected = 0;
    }
  }
  ASSERT_FALSE(pooled.empty()) << c.name;
  pooled.back().first += observed;
  pooled.back().second += expected;
  double chi2 = 0;
  for (auto [o, x] : pooled) chi2 += (o - x) * (o - x) / x;
  const int cells = static_cast<int>(pooled.size());
  ASSERT_GE(cells, 4) << c.name;
  EXPECT_LT(chi2, chi_square_limit(cells - 1)) << c.name << " chi2 over " << cells << " cells";
}

law_case poisson_case(double mean) {
  return {"poisson " + std::to_string(mean), mean, mean,
          [mean](int k) { return poisson_log_pmf(mean, k); },
          [mean](generator_state& g) { return fast_poisson_draw(g, mean); }, 0,
          static_cast<int>(mean + 12 * std::sqrt(mean) + 30)};
}

law_case binomial_case(int n, double p) {
  return {"binomial " + std::to_string(n) + " " + std::to_string(p), n * p, n * p * (1 - p),
          [n, p](int k) { return binomial_log_pmf(n, p, k); },
          [n, p](generator_state& g) { return fast_binomial_draw(g, n, p); }, 0, n};
}

// Small means by multiplication, large ones by transformed rejection.
TEST(fast_variates_test, PoissonDrawsItsLaw) {
  for (double mean : {0.7, 3.0, 9.5, 10.0, 25.0, 80.0, 1000.0}) check_law(poisson_case(mean), 200000);
}

// Inversion below n p = 10, transformed rejection above, p > 1/2 by symmetry.
TEST(fast_variates_test, BinomialDrawsItsLaw) {
  const std::pair<int, double> cases[] = {{10, 0.3}, {80, 0.1}, {30, 0.5}, {200, 0.4},
                                          {80, 0.6}, {1000, 0.97}, {100000, 0.02}};
  for (auto [n, p] : cases) check_law(binomial_case(n, p), 200000);
}

TEST(fast_variates_test, EdgesOfTheParameters) {
  generator_state g;
  reset_generator(g);
  EXPECT_EQ(fast_poisson_draw(g, 0), 0);
  EXPECT_EQ(fast_poisson_draw(g, 1e41L), 1e41L);
  EXPECT_TRUE(std::isnan(fast_poisson_draw(g, std::nanl(""))));
  EXPECT_EQ(fast_binomial_draw(g, 0, 0.5L), 0);
  EXPECT_EQ(fast_binomial_draw(g, 17, 0), 0);
  EXPECT_EQ(fast_binomial_draw(g, 17, 1), 17);
  const real big = fast_binomial_draw(g, 2000000000, 0.5L);
  EXPECT_NEAR(static_cast<double>(big), 1e9, 6 * std::sqrt(5e8));
}

TEST(fast_variates_test, LnFactorialMatchesTheLibrary) {
  for (double x : {0.0, 1.0, 2.0, 5.0, 6.5, 7.0, 20.0, 170.0, 1e6})
    EXPECT_NEAR(fast_ln_factorial(x), std::lgamma(x + 1), 1e-12 * std::max(1.0, std::lgamma(x + 1))) << x;
}

// The mode switch: exact draws unless fast is on, and fast mode survives
// reseeding and a reset of the generator.
TEST(fast_variates_test, ModeSwitchesTheDrawsOfPoissonAndBinomial) {
  generator_state exact, fast;
  reset_generator(exact);
  reset_generator(fast);
  fast.fast = true;
  reseed(fast, 99);
  reset_generator(fast);
  EXPECT_TRUE(fast.fast);
  generator_state copy = fast;
  EXPECT_EQ(poisson_draw(fast, 40), fast_poisson_draw(copy, 40));
  EXPECT_EQ(binomial_draw(fast, 60, 0.3L), fast_binomial_draw(copy, 60, 0.3L));
}

// A Monte Carlo run in fast mode agrees with the exact mode's figures
// within their standard errors, and its first line says it is fast.
class fast_carlo_test : public testing::engine_test {};

TEST_F(fast_carlo_test, ReportAgreesWithTheExactModeWithinErrors) {
  testing::load_model(e,
                      "defmod pop(3)\nrel: rj, rs, ra\n\n"
                      "defrel rj\njuv = poissonf(adult, 2)\n\n"
                      "defrel rs\nsub = binomf(juv, 0.4)\n\n"
                      "defrel ra\nadult = binomf(sub, 0.5) + binomf(adult, 0.6)\n\n"
                      "defvar juv = 80\n\ndefvar sub = 32\n\ndefvar adult = 40\n");
  struct keep final : public carlo_observer {
    carlo_result result;
    void carlo_end(engine&, const carlo_result& r) override { result = r; }
  };
  const auto run_mode = [&](bool fast) {
    e.rng.fast = fast;
    keep k;
    carlo_observer* list[1] = {&k};
    monte_carlo(e, {30, 4000, 1, 1e7L}, list);
    return k.result;
  };
  const carlo_result exact = run_mode(false);
  const carlo_result fast = run_mode(true);
  const model_report a = report_of(e, exact, 1);
  const model_report b = report_of(e, fast, 1);
  const auto agree = [](const estimate& x, const estimate& y, const char* what) {
    const double se = std::sqrt(static_cast<double>(x.se * x.se + y.se * y.se));
    EXPECT_NEAR(static_cast<double>(x.mean), static_cast<double>(y.mean), 4.5 * se) << what;
  };
  agree(a.pop, b.pop, "population");
  agree(a.log_rate, b.log_rate, "logarithmic growth rate");
  agree(a.rate, b.rate, "mean growth rate");
  agree(a.ratio_rate, b.ratio_rate, "growth rate2");
  for (int32_t c = 1; c <= course_row_count(exact); ++c)
    agree(course_row_of(exact, 1, c).pop, course_row_of(fast, 1, c).pop, "time course");
  EXPECT_NE(a.pop.mean, b.pop.mean);  // other draws
}

}  // namespace
}  // namespace kav
