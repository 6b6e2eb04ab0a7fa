// The fitness landscape: how the dominant eigenvalue lambda of a projection
// matrix varies over a rectangle of values of two model variables X and Y,
// as contour lines of constant lambda. Every evaluation of lambda(x, y)
// gives X and Y constant definitions with those values, initialises the
// model, re-evaluates the matrix entries and computes the eigenvalues, so a
// level may cost up to 101 x 32 full initialisations.
//
// The levels are spaced like the ticks of an axis over [lambda min, lambda
// max] (calcul_echelle), plus level 0 through the current point. For each
// level and each of 101 x values the search bisects on y between the two
// edges of the rectangle when the level lies strictly between the edge
// values, in either order, so that a landscape falling in Y has its
// contours as well as a rising one.
//
// Whatever happens after the first eigenvalue computation, X and Y get
// their definitions back and the model is initialised at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "jtypes.h"

namespace kav {

struct engine;

struct landscape_request {
  int32_t matrix = 0;
  int32_t x_var = 0;
  int32_t y_var = 0;
  real x_min = 0, x_max = 1;
  real y_min = 0, y_max = 1;
};

enum class landscape_status {
  done,
  // The eigenvalues of the current matrix failed or the first is complex:
  // nothing was changed, nothing is drawn, the model is not initialised.
  no_start_lambda,
  corner_failed,  // a corner's lambda failed: no levels, nothing drawn
  stopped,        // the stop check ended the search: nothing drawn
};

struct landscape_level {
  real value = 0;
  int32_t points = 0;  // its points, following those of the previous levels
};

struct landscape_result {
  landscape_status status = landscape_status::no_start_lambda;
  real x0 = 0, y0 = 0;  // the values of X and Y at the start: the current point
  real lambda0 = 0;     // lambda at the start
  real lambda_min = 0;  // smallest and largest lambda at the four corners
  real lambda_max = 0;
  int32_t first_level = 1;  // 0 when the contour through the current point is drawn
  int32_t last_level = 0;
  std::vector<landscape_level> levels;  // levels first_level..last_level, in that order
  std::vector<real> x, y;               // the points of all levels, level by level, x rising
  int64_t evaluations = 0;              // lambda(x, y) computed, failures included
  bool drawn() const { return status == landscape_status::done; }
};

// The engine's stop check is asked after every x value of every level.
landscape_result fitness_landscape(engine& e, const landscape_request& request);

// The contour search's constants.
inline constexpr int32_t landscape_x_steps = 100;     // 101 x values
inline constexpr int32_t landscape_bisections = 30;
inline constexpr real landscape_tolerance = 5e-5L;

}  // namespace kav
