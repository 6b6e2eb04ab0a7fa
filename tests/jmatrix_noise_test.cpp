// The small-noise approximation of log lambda_s against figures computed
// independently by tests/tools/small_noise_reference.py: the approximation
// with the exact covariances of the noise (mpmath), and log lambda_s from a
// simulation of 10^6 steps with numpy's own generator.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine_fixture.h"
#include "jmatrix.h"
#include "jmatrix_noise.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// Fecundity and adult survival move together with one noise e per step.
std::string noisy_model(const std::string& noise) {
  return "defmod pop(2)\nmat: a\nvec: x\n\n"
         "defmat a(2)\n0.3, 1.6 + e\n0.4, 0.6 + 0.25 * e\n\n"
         "defvec x(2)\nx1, x2\n\n"
         "defvar x1 = 1\n\ndefvar x2 = 1\n\n"
         "defvar e = " + noise + "\n";
}

struct recorded : small_noise_sink {
  std::optional<small_noise_result> approximation;
  std::optional<small_noise_result> result;
  void approximated(const small_noise_result& r) override { approximation = r; }
  void simulated(const small_noise_result& r) override { result = r; }
};

class small_noise_test : public engine_test {
 protected:
  recorded sink;
  analysis_status analyse(const std::string& noise, small_noise_request request) {
    load_model(e, noisy_model(noise));
    return drive_small_noise(e, first_model_matrix(e), request, sink);
  }
};

TEST_F(small_noise_test, SmallNoiseAgreesWithTheSimulation) {
  // e uniform on [-0.2, 0.2): variance 0.04 / 3.
  ASSERT_TRUE(analyse("rand(0.4) - 0.2", {.draws = 20000, .steps = 20000}).ok);
  ASSERT_TRUE(sink.result);
  const small_noise_result& r = *sink.result;
  EXPECT_NEAR(r.lambda_mean, 1.263941029804985319367651L, 2e-3L);
  // tau2 from 20000 draws: about 1% sampling error.
  EXPECT_NEAR(r.tau2, 0.002067230693181587615656219L, 1e-4L);
  EXPECT_NEAR(r.approximation, 0.2335876394455851682554956L, 2e-3L);
  // A simulation of 20000 steps: standard error about 0.044 / sqrt(20000) = 3e-4.
  EXPECT_NEAR(r.simulated, 0.23356287179758975L, 1.5e-3L);
  EXPECT_NEAR(r.approximation, r.simulated, 2e-3L);
}

TEST_F(small_noise_test, LargeNoiseIsVisiblyApart) {
  // e = +-1.6 with probability 1/2: variance 2.56.
  ASSERT_TRUE(analyse("3.2 * ber(0.5) - 1.6", {.draws = 20000, .steps = 20000}).ok);
  ASSERT_TRUE(sink.result);
  const small_noise_result& r = *sink.result;
  EXPECT_NEAR(r.approximation, 0.1100103423509308303119945L, 5e-3L);
  // Standard error of the simulation about 0.86 / sqrt(20000) = 6e-3.
  EXPECT_NEAR(r.simulated, 0.014987503861622432L, 0.025L);
  EXPECT_GT(r.approximation - r.simulated, 0.05L);
}

TEST_F(small_noise_test, ApproximationComesBeforeTheSimulation) {
  ASSERT_TRUE(analyse("rand(0.4) - 0.2", {.draws = 100, .steps = 10}).ok);
  ASSERT_TRUE(sink.approximation && sink.result);
  EXPECT_EQ(sink.approximation->approximation, sink.result->approximation);
  EXPECT_EQ(sink.result->steps, 10);
}

TEST_F(small_noise_test, BadRequestsAreRefused) {
  EXPECT_EQ(analyse("rand(0.4) - 0.2", {.draws = 1, .steps = 10}).message, "at least 2 draws needed");
  EXPECT_EQ(analyse("rand(0.4) - 0.2", {.draws = 10, .steps = 0}).message, "at least 1 time step needed");
  EXPECT_EQ(analyse("x1 / 100", {.draws = 10, .steps = 10}).message, "matrix is vector-dependent");
  EXPECT_FALSE(sink.approximation);
}

}  // namespace
}  // namespace kav
