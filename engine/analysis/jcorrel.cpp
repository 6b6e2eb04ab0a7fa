/*
 * Steps the model on from its current state, recording two variables as it goes, then turns the
 * two series into lagged covariances if the run was completed.
 */
#include "jcorrel.h"

#include "jengine.h"
#include "jeval_step.h"
#include "jmath_matrix.h"

namespace kav {

correlation_result cross_correlation_run(engine& e, int32_t x, int32_t y, int32_t lags, int32_t steps) {
  correlation_result r;
  r.lags = lags;
  r.steps = steps;
  const auto values = static_cast<size_t>(steps) + 1;
  r.first.assign(values, 0);
  r.second.assign(values, 0);
  r.first[0] = e.st.vars[x].value;
  r.second[0] = e.st.vars[y].value;
  r.completed = true;
  for (int32_t i = 1; i <= steps; ++i) {
    advance_step(e);
    r.first[i] = e.st.vars[x].value;
    r.second[i] = e.st.vars[y].value;
    // Asked once the step's values are stored, so a stop at i = 3 leaves entries 0 to 3 filled and
    // the later ones 0.
    if (stop_requested(e, {progress_unit::time_steps, i, steps})) {
      r.completed = false;
      break;
    }
  }
  r.covariance.assign(static_cast<size_t>(lags), 0);
  r.lag.resize(static_cast<size_t>(lags));
  for (int32_t j = 0; j < lags; ++j) r.lag[j] = j;
  // After a stop every covariance stays 0: the picture is a flat line.
  if (r.completed) cross_covariance(r.first, r.second, r.covariance);
  return r;
}

}  // namespace kav
