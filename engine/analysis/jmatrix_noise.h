// The small-noise approximation of the stochastic growth rate (Tuljapurkar
// 1982) for a matrix whose random entries are drawn afresh at every time
// step, independently from step to step:
//   log lambda_s ~ log lambda1 - tau^2 / (2 lambda1^2),
//   tau^2 = sum over ij, kl of S(i, j) S(k, l) Cov(a(i, j), a(k, l)),
// with lambda1 and S the dominant eigenvalue and sensitivities of the mean
// matrix. Mean and covariances are estimated from a number of draws of the
// matrix at time 0 (derived variables, then entries, drawn as a time step
// draws them). The quadratic form in the covariances is the variance of the
// single combination sum S(i, j) a(i, j) over the same draws, which is how
// it is computed: no n^2 x n^2 covariance table is kept.
//
// Beside it, the simulated rate: the model's largest Lyapunov exponent
// (jlyap) over a number of time steps from time 0, which for a linear
// model is log lambda_s.
#pragma once

#include <cstdint>

#include "janalysis.h"
#include "jtypes.h"

namespace kav {

struct engine;

struct small_noise_request {
  int32_t draws = 10000;  // of the matrix, for the mean and covariances
  int32_t steps = 10000;  // of the simulation
};

struct small_noise_result {
  int32_t draws = 0;
  int32_t steps = 0;
  real lambda_mean = 0;    // lambda1, of the mean matrix
  real tau2 = 0;           // S' C S
  real approximation = 0;  // log lambda_s by the small-noise formula
  real simulated = 0;      // log lambda_s by simulation
};

class small_noise_sink : public analysis_sink {
 public:
  // The approximation, before the simulation starts.
  virtual void approximated(const small_noise_result&) {}
  // Everything, once the simulation has run.
  virtual void simulated(const small_noise_result&) {}
};

// Matrix m of a matrix model. Fails for a matrix of no model, a matrix that
// depends on time or on its model's vector, fewer than 2 draws or no step,
// a mean matrix without a real positive dominant eigenvalue or without
// eigenvectors, a draw with a non-finite entry. The model is initialised
// before the draws, before the simulation and at the end; the engine's stop
// check may end the simulation early (its estimate so far stands).
analysis_status drive_small_noise(engine& e, int32_t m, const small_noise_request& request, small_noise_sink& sink);

}  // namespace kav
