// The power spectrum against figures computed independently with numpy
// (tests/tools/spectrum_reference.py): the e = 2 case, a sine, an
// alternating series, the spectral exponent of a random walk and of an
// exact power law, and the break key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jspectrum.h"
#include "jsymb.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// Reference for the series 1, 2, 3, 4: one power for each of its four frequencies. log_power4
// holds the base-10 logarithms of the same numbers, for example log10(0.8333) = -0.0792.
const std::vector<long double> power4 = {0.83333333333333348L, 1.26164141349725L, 0.56666666666666654L, 0.2716919198360836L};
const std::vector<long double> log_power4 = {-0.079181246047624748L, 0.10093593631176147L, -0.24667233334138858L, -0.56592327738182546L};
// Fitted through indices 1 to 3 only, since the zero frequency has no logarithm. Natural or
// base-10 logarithms give the same slope, as the factor between them cancels.
const long double slope4 = -1.3715118413895231L;
const std::vector<long double> power_sine = {0.00026066310933569524L, 0.00052565532311234947L, 0.00053889999385026881L, 0.00056225068007952235L, 0.00059709968427113598L, 0.00064748280859625051L, 0.00071651727700353389L, 0.00081536067225127906L, 0.00095174109319128345L, 0.001159069392128405L, 0.0014634348050383706L, 0.0019937256641231528L, 0.0028916584881055773L, 0.0050242644455668331L, 0.010296958731410876L, 0.054056620974682557L, 0.091614490161001746L, 0.05040778660858701L, 0.0084585931688451136L, 0.0037861979226655349L, 0.0019475715430226483L, 0.0012237478582172944L, 0.00080495577703432457L, 0.00057811788006228266L, 0.00042491689071661159L, 0.00032835996520877512L, 0.00025741077254367998L, 0.00020849898476643411L, 0.00017059266622091086L, 0.00014285261046029758L, 0.00012054960016349971L, 0.00010351440345861642L, 8.9445438282648911e-05L, 7.8347203844194698e-05L, 6.8992636255973315e-05L, 6.1425238170989647e-05L, 5.4944641509902357e-05L, 4.9595625141223084e-05L, 4.4956957415769733e-05L, 4.1065283508915367e-05L, 3.765671172111939e-05L, 3.4758769550143859e-05L, 3.2200783147112159e-05L, 3.0002469605696135e-05L, 2.8050696644542713e-05L, 2.6359053975170141e-05L, 2.485116795152718e-05L, 2.3536003596987745e-05L, 2.236135957066136e-05L, 2.1332784722423057e-05L, 2.0414369422630339e-05L, 1.9609182947892927e-05L, 1.8892527859561205e-05L, 1.8265714102442003e-05L, 1.7711896922267011e-05L, 1.7231186787627606e-05L, 1.681231689334389e-05L, 1.6454645491211577e-05L, 1.6150908723376827e-05L, 1.5900086486607057e-05L, 1.5697802455159334e-05L, 1.5542991368242768e-05L, 1.5433354629419573e-05L, 1.5368103406189684e-05L};
const long double slope_sine = -1.6487466372678761L;
const std::vector<long double> power_alternating = {0.00066844919786096144L, 0.0011864577408389383L, 0.0013897942913055881L, 0.0012836564646246875L, 0.0015662738973981414L, 0.0015126290557527474L, 0.0019337736526359498L, 0.0019722787424689019L, 0.002673796791443851L, 0.0029388691475451634L, 0.0043313219369566182L, 0.0053699690170558529L, 0.0091289132683772586L, 0.014617662853676584L, 0.035125858782203451L, 0.17833772831493552L};
const long double slope_alternating = 1.3292777992452232L;
const long double slope_walk = -1.8523618131500414L;

// The tolerance is relative only above 1: an expected 1.26 with tol 1e-12 allows 1.26e-12, while
// an expected 0.0005 allows the full 1e-12. A size mismatch leaves this helper but not the calling
// test.
void expect_relative(const std::vector<real>& got, const std::vector<long double>& expected, long double tol) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], expected[k], tol * std::max(1.0L, std::fabs(expected[k]))) << "index " << k;
}

// One relation replaces x by `next` at each step, beginning from `start`, so the caller knows the
// whole series in advance.
std::string relation_model(const std::string& next, const std::string& start) {
  return "defmod pop(1)\nrel: r1\n\ndefrel r1\nx = " + next + "\n\ndefvar x = " + start + "\n";
}

int32_t variable(const engine& e, const char* name) { return resolve(e, name).index; }

// Computes the spectrum of given numbers without running a model. The length is taken before the
// series is moved away, and `completed` is set before the call because an uncompleted result keeps
// its powers at zero.
spectrum_result of_series(std::vector<real> series) {
  spectrum_result r;
  r.m = static_cast<int32_t>(series.size());
  r.series = std::move(series);
  r.completed = true;
  spectrum_of_series(r);
  return r;
}

class spectrum_test : public engine_test {};

TEST_F(spectrum_test, FourValuesGiveFourPointsAndAThreePointSlope) {
  load_model(e, relation_model("x + 1", "1"));
  // The starting value is the first point of the series, so four points need only three steps.
  const spectrum_result r = power_spectrum(e, variable(e, "x"), 4);
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(e.ev.step, 3);  // m - 1 steps, no re-initialisation
  EXPECT_EQ(r.series, (std::vector<real>{1, 2, 3, 4}));
  expect_relative(r.power, power4, 1e-12L);
  expect_relative(r.log_power, log_power4, 1e-12L);
  // Frequency k is k / (2m), here k / 8; the series stops one step short of 0.5.
  EXPECT_EQ(r.frequency, (std::vector<real>{0, 0.125L, 0.25L, 0.375L}));
  EXPECT_NEAR(r.exponent, slope4, 1e-12L);
}

TEST_F(spectrum_test, SineHasItsPeakAtItsFrequency) {
  std::vector<real> sine;
  // The period is 8 samples, which is 0.125 cycles per step. With m = 64 that falls exactly on
  // index 16, since 16 / 128 = 0.125.
  for (int t = 0; t < 64; ++t) sine.push_back(std::sin(2 * std::numbers::pi_v<real> * t / 8));
  const spectrum_result r = of_series(sine);
  expect_relative(r.power, power_sine, 1e-9L);
  const auto peak = std::max_element(r.power.begin(), r.power.end()) - r.power.begin();
  EXPECT_EQ(r.frequency[peak], 0.125L);
  EXPECT_NEAR(r.exponent, slope_sine, 1e-9L);
}

TEST_F(spectrum_test, AlternatingSeriesPeaksAtTheHighestFrequency) {
  load_model(e, relation_model("-x", "1"));
  const spectrum_result r = power_spectrum(e, variable(e, "x"), 16);
  expect_relative(r.power, power_alternating, 1e-12L);
  const auto peak = std::max_element(r.power.begin(), r.power.end()) - r.power.begin();
  // The series 1, -1, 1, ... has frequency 0.5, which lies just past the last point, 15 / 32 =
  // 0.46875. The power therefore rises towards the end and the exponent is positive.
  EXPECT_EQ(peak, 15);
  EXPECT_NEAR(r.frequency[peak], 0.46875L, 0);
  EXPECT_NEAR(r.exponent, slope_alternating, 1e-12L);
}

TEST_F(spectrum_test, ExponentOfARandomWalk) {
  std::vector<real> walk;
  uint64_t state = 12345;
  real level = 0;
  for (int k = 0; k < 1024; ++k) {
    // A fixed generator keeps the walk identical on every platform. The first state is 1406932606,
    // whose last three digits give a step of 0.606 - 0.5 = 0.106. The product stays below 2^62, so
    // 64 bits hold it.
    state = (1103515245 * state + 12345) % 2147483648;
    level += static_cast<real>(state % 1000) / 1000 - 0.5L;
    walk.push_back(level);
  }
  EXPECT_NEAR(of_series(walk).exponent, slope_walk, 1e-9L);
}

// The exponent is the slope of ln P against ln frequency: for P = k^-1.5
// exactly -1.5 (the zero frequency is left out).
TEST_F(spectrum_test, ExponentOfAnExactPowerLaw) {
  spectrum_result r;
  r.m = 256;
  r.completed = false;  // keep the powers set below
  r.series.assign(256, 0);
  // Still needed although nothing is computed: it gives r.power the 256 entries that the loop
  // below writes by index.
  spectrum_of_series(r);
  // The factor 3 only shifts ln P by a constant and must not change the slope. log_power is not
  // refreshed here, so the exponent has to come from r.power itself.
  for (int32_t k = 1; k < r.m; ++k) r.power[k] = 3 * std::pow(static_cast<real>(k), -1.5L);
  EXPECT_NEAR(spectral_exponent(r), -1.5L, 1e-15L);
}

TEST_F(spectrum_test, BreakKeyLeavesAFlatCurveAtZero) {
  load_model(e, relation_model("-x", "1"));
  testing::counting_stop stop;
  // Ends the run after 5 of the 63 steps that 64 points need.
  stop.stop_at = 5;
  const testing::scoped_stop on(e, stop);
  const spectrum_result r = power_spectrum(e, variable(e, "x"), 64);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(e.ev.step, 5);
  // The arrays keep their full length after a break, so a caller can still draw all 64 points. The
  // logarithms are set to 0 rather than the minus infinity that a zero power would give.
  ASSERT_EQ(r.log_power.size(), 64u);
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(r.power[k], 0);
    EXPECT_EQ(r.log_power[k], 0);
  }
  EXPECT_EQ(r.exponent, 0);
}

}  // namespace
}  // namespace kav
