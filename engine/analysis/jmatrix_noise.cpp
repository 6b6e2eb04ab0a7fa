/*
 * Estimates one growth rate in two ways, by a formula and by simulation, and hands each result to
 * the sink when it is ready. The formula takes two passes over the same draws: the first gives the
 * mean matrix and from it the sensitivities, the second the variance of the entries weighted by
 * them. All passes work on the engine's own state, so each begins with initialise; without it the
 * second pass would measure different draws from those behind the mean.
 */
#include "jmatrix_noise.h"

#include <cmath>
#include <memory>

#include "jengine.h"
#include "jeval_step.h"
#include "jlyap.h"
#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jmatrix_eigen.h"
#include "jsymb.h"

namespace kav {

namespace {

// One draw of the matrix, as a time step would draw it.
bool draw_matrix(engine& e, int32_t m) {
  // Derived variables come first, so that the entries are evaluated from this draw's values and
  // not from the previous one's.
  evaluate_derived(e);
  evaluate_matrix(e, m);
  const matrix_record& mat = e.st.mats[m];
  return is_finite_matrix(mat.size, mat.value);
}

bool mean_matrix(engine& e, int32_t m, int32_t draws, real_matrix& mean) {
  const int32_t n = e.st.mats[m].size;
  initialise(e);
  mean = real_matrix{};
  for (int32_t k = 0; k < draws; ++k) {
    // A non-finite draw ends the pass at once and leaves a bare partial sum in mean, so callers
    // must not use it after false.
    if (!draw_matrix(e, m)) return false;
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) mean[i][j] += e.st.mats[m].value[i][j];
  }
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) mean[i][j] /= draws;
  return true;
}

// The sample variance of sum S(i, j) a(i, j) over the draws (the same
// draws as the mean's: initialise reseeds the generator).
bool combination_variance(engine& e, int32_t m, int32_t draws, const real_matrix& s, real& variance) {
  const int32_t n = e.st.mats[m].size;
  initialise(e);
  real mean = 0;
  real squares = 0;  // Welford's running sum of squared deviations
  for (int32_t k = 1; k <= draws; ++k) {
    if (!draw_matrix(e, m)) return false;
    real x = 0;
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) x += s[i][j] * e.st.mats[m].value[i][j];
    // Draws of 1 and 3 give delta 1, mean 1, squares 0, then delta 2, mean 2, squares 2 * 1 = 2,
    // hence a variance of 2 / 1 = 2.
    const real delta = x - mean;
    mean += delta / k;
    squares += delta * (x - mean);
  }
  variance = squares / (draws - 1);
  return true;
}

// Adapts the outer sink to the Lyapunov run: messages pass through, while each estimate overwrites
// the last. The value stays 0 if no estimate arrives.
class last_estimate final : public lyapunov_sink {
 public:
  explicit last_estimate(analysis_sink& outer) : outer_(outer) {}
  void engine_message(text_output& out, std::string_view prefix, std::string_view message) override {
    outer_.engine_message(out, prefix, message);
  }
  void estimate(int32_t, real lambda) override { value = lambda; }
  real value = 0;

 private:
  analysis_sink& outer_;
};

analysis_status gate(const engine& e, int32_t m, const small_noise_request& q) {
  if (e.st.mats[m].model == 0) return analysis_status::failed("matrix of no model");
  if (is_time_dependent(e, m)) return analysis_status::failed("matrix is time-dependent");
  if (is_vector_dependent(e, m, model_vector_of(e, m))) return analysis_status::failed("matrix is vector-dependent");
  // The sample variance divides by draws - 1, so a single draw would divide by zero.
  if (q.draws < 2) return analysis_status::failed("at least 2 draws needed");
  if (q.steps < 1) return analysis_status::failed("at least 1 time step needed");
  return {};
}

analysis_status approximate(engine& e, int32_t m, const small_noise_request& q, small_noise_result& r) {
  const int32_t n = e.st.mats[m].size;
  auto mean = std::make_unique<real_matrix>();
  if (!mean_matrix(e, m, q.draws, *mean)) return analysis_status::failed("matrix entry is not finite");
  const dominant_eigen d = analyse_eigenvalues(e, n, *mean);
  if (d.status != eigen_status::ok) return analysis_status::failed(eigen_status_message(d.status));
  const stable_vectors sv = analyse_vectors(e, n, *mean, d.lambda);
  const real vw = sv.ok() ? dot_product(n, sv.v, sv.w) : 0;
  // Zero stands both for failed eigenvectors and for a zero product, and either would spoil the
  // division below.
  if (vw == 0) return analysis_status::failed("eigenvectors not found");
  auto s = std::make_unique<real_matrix>();
  // Dividing by vw cancels whatever scale the two eigenvectors came with.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) (*s)[i][j] = sv.v[i] * sv.w[j] / vw;
  if (!combination_variance(e, m, q.draws, *s, r.tau2)) return analysis_status::failed("matrix entry is not finite");
  r.lambda_mean = d.lambda;
  // With lambda 1 and tau2 0.02 this is 0 - 0.02 / 2 = -0.01: variation lowers the rate.
  r.approximation = std::log(d.lambda) - r.tau2 / (2 * d.lambda * d.lambda);
  return {};
}

}  // namespace

analysis_status drive_small_noise(engine& e, int32_t m, const small_noise_request& request, small_noise_sink& sink) {
  reset_errors(e);
  const sink_messages messages(e, sink);
  if (analysis_status g = gate(e, m, request); !g.ok) return g;
  small_noise_result r;
  r.draws = request.draws;
  r.steps = request.steps;
  analysis_status status = approximate(e, m, request, r);
  if (status.ok) {
    // Handed over before the simulation, so the approximation is delivered even if the simulation
    // then fails.
    sink.approximated(r);
    initialise(e);
    last_estimate simulation(sink);
    status = drive_lyapunov(e, e.st.mats[m].model, request.steps, request.steps, simulation);
    r.simulated = simulation.value;
    if (status.ok) sink.simulated(r);
  }
  // Reached after success and after a failed draw or simulation alike; a request refused by the
  // gate returns earlier, before the model has been touched by any draw.
  initialise(e);
  return status;
}

}  // namespace kav
