// The lagged covariance of two variables (or of one with its own past).
// From the current state the model runs T steps; the T + 1 values of each
// variable give c[j] = (1 / (T + 1)) sum over k of (a[k + j] - mean a)
// (b[k] - mean b) for the lags j = 0..L-1. The values are covariances, not
// correlations: they are not divided by the standard deviations.
//
// The model is not re-initialised: it stays T steps further on.
#pragma once

#include <cstdint>
#include <vector>

#include "jtypes.h"

namespace kav {

struct engine;

struct correlation_result {
  int32_t lags = 0;             // L
  int32_t steps = 0;            // T
  bool completed = false;       // false when the stop check ended the collection
  std::vector<real> first;      // a[0..T], values of x
  std::vector<real> second;     // b[0..T], values of y
  std::vector<real> lag;        // x_j = j
  std::vector<real> covariance; // c[0..L-1]; all 0 after a stop
};

// Needs 1 <= L <= T (the dialog and the command check L < T).
// The engine's stop check is asked after every step.
correlation_result cross_correlation_run(engine& e, int32_t x, int32_t y, int32_t lags, int32_t steps);

}  // namespace kav
