#include "jlyap.h"

#include <cmath>
#include <memory>

#include "jengine.h"
#include "jeval.h"
#include "jeval_step.h"
#include "jmath_matrix.h"
#include "jmatrix.h"

namespace kav {

namespace {

constexpr real d0 = 0.00001L;

// The class variables of a model, in class order, and the companion state.
struct classes {
  int32_t n = 0;
  std::array<int32_t, maxmat + 1> var{};
};

classes class_variables(const engine& e, int32_t model) {
  const model_record& mod = e.st.models[model];
  classes c;
  c.n = mod.size;
  for (int32_t i = 1; i <= c.n; ++i) {
    if (mod.matrix != 0) c.var[i] = e.st.vecs[mod.vector].entries[i].value;
    else c.var[i] = e.st.rels[mod.relations[i]].variable;
  }
  return c;
}

// The class values the companion starts from: the vector's or the
// relations' current values.
real_vector class_values(const engine& e, int32_t model) {
  const model_record& mod = e.st.models[model];
  real_vector x{};
  for (int32_t i = 1; i <= mod.size; ++i)
    x[i] = mod.matrix != 0 ? e.st.vecs[mod.vector].value[i] : e.st.rels[mod.relations[i]].value;
  return x;
}

void set_classes(engine& e, const classes& c, const real_vector& values) {
  for (int32_t i = 1; i <= c.n; ++i) e.st.vars[c.var[i]].value = values[i];
  evaluate_derived(e);
}

// The companion state one step later, from the state the class variables
// hold now; b is the working matrix of a matrix model.
real_vector map_companion(engine& e, int32_t model, const real_vector& y, real_matrix& b) {
  const model_record& mod = e.st.models[model];
  real_vector next{};
  if (mod.matrix == 0) {
    for (int32_t i = 1; i <= mod.size; ++i) next[i] = evaluate(e, e.st.rels[mod.relations[i]].def);
    return next;
  }
  const matrix_record& mat = e.st.mats[mod.matrix];
  for (int32_t i = 1; i <= mat.size; ++i)
    for (int32_t j = 1; j <= mat.size; ++j) b[i][j] = evaluate(e, mat.entries[i][j]);
  matrix_vector(mat.size, b, y, next);
  return next;
}

// ln0: ln x for x > 0, else 0, so that terms with a zero factor add 0.
real guarded_ln(real x) { return x > 0 ? std::log(x) : 0; }

}  // namespace

void lyapunov_estimate(engine& e, int32_t model, int32_t steps, int32_t lag, lyapunov_observer& obs) {
  const classes c = class_variables(e, model);
  real_vector y = class_values(e, model);
  for (int32_t i = 1; i <= c.n; ++i) y[i] += d0 / c.n;
  real sum = 0;
  const std::unique_ptr<real_matrix> b = new_matrix();
  for (int32_t k = 1; k <= steps; ++k) {
    advance_step(e);
    real_vector xs{};
    for (int32_t i = 1; i <= c.n; ++i) xs[i] = e.st.vars[c.var[i]].value;
    set_classes(e, c, y);
    const real_vector next = map_companion(e, model, y, *b);
    real_vector d{};
    for (int32_t i = 1; i <= c.n; ++i) d[i] = xs[i] - next[i];
    real dist = euclidean_norm(c.n, d);
    if (dist == 0) dist = d0;
    for (int32_t i = 1; i <= c.n; ++i) y[i] = xs[i] + d0 * d[i] / dist;
    sum += guarded_ln(dist / d0);
    set_classes(e, c, xs);
    if (e.ev.step % lag == 0) obs.report(e.ev.step, sum / k);
    if (obs.stop_requested()) break;
  }
}

}  // namespace kav
