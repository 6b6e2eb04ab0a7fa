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

// The companion's distance from a reference state x: d0 times the state's
// magnitude, at least d0. A fixed distance would be lost in rounding once
// the state exceeds about 1e14 (the estimate then decays towards 0); a
// relative one keeps about 14 significant digits in the difference at any
// magnitude, and is d0 itself for states of norm up to 1.
real spacing_at(int32_t n, const real_vector& x) {
  const real magnitude = euclidean_norm(n, x);
  return d0 * (magnitude > 1 ? magnitude : 1);
}

// The derived variables' current values, kept aside while the companion
// borrows the class variables.
struct derived_values {
  std::array<real, max_vars> value{};
};

void save_derived(const engine& e, derived_values& saved) {
  for (int32_t k = 0; k < e.ev.order_nb; ++k) saved.value[k] = e.st.vars[e.ev.order[k]].value;
}

void restore_derived(engine& e, const derived_values& saved) {
  for (int32_t k = 0; k < e.ev.order_nb; ++k) e.st.vars[e.ev.order[k]].value = saved.value[k];
}

}  // namespace

// Each step maps the companion with the map the reference is about to take:
// at the reference's time, with the random numbers the reference uses. Its
// derived variables are drawn from the generator state the reference's were
// drawn from, and its relations (or matrix entries) from the state the
// reference's step starts from; so a stochastic model's estimate measures
// the divergence of the dynamics, not the noise of independent draws. The
// generator, the class variables and the derived values are then put back,
// so the reference trajectory is the one a run would follow.
analysis_status drive_lyapunov(engine& e, int32_t model, int32_t steps, int32_t lag, lyapunov_sink& sink) {
  reset_errors(e);  // a driver starts clean: no earlier flag counts
  const sink_messages messages(e, sink);
  const classes c = class_variables(e, model);
  real_vector x = class_values(e, model);
  real spacing = spacing_at(c.n, x);
  real_vector y = x;
  for (int32_t i = 1; i <= c.n; ++i) y[i] += spacing / c.n;
  // The generator state the reference's derived values come from: they are
  // drawn afresh here so that it is known.
  generator_state derived_draws = e.rng;
  evaluate_derived(e);
  real sum = 0;
  const std::unique_ptr<real_matrix> b = new_matrix();
  const std::unique_ptr<derived_values> saved = std::make_unique<derived_values>();
  for (int64_t k = 1; k <= steps; ++k) {
    for (int32_t i = 1; i <= c.n; ++i) x[i] = e.st.vars[c.var[i]].value;
    save_derived(e, *saved);
    const generator_state step_draws = e.rng;
    e.rng = derived_draws;
    set_classes(e, c, y);
    e.rng = step_draws;
    const real_vector next = map_companion(e, model, y, *b);
    // The reference's derived values of the next step are drawn from where
    // its relations leave the generator, as the companion's left it.
    derived_draws = e.rng;
    e.rng = step_draws;
    for (int32_t i = 1; i <= c.n; ++i) e.st.vars[c.var[i]].value = x[i];
    restore_derived(e, *saved);

    advance_step(e);
    real_vector xs{};
    for (int32_t i = 1; i <= c.n; ++i) xs[i] = e.st.vars[c.var[i]].value;
    real_vector d{};
    for (int32_t i = 1; i <= c.n; ++i) d[i] = xs[i] - next[i];
    real dist = euclidean_norm(c.n, d);
    if (dist == 0) dist = spacing;
    sum += guarded_ln(dist / spacing);
    spacing = spacing_at(c.n, xs);
    for (int32_t i = 1; i <= c.n; ++i) y[i] = xs[i] + spacing * d[i] / dist;
    if (e.ev.step % lag == 0) sink.estimate(e.ev.step, sum / k);
    if (stop_requested(e, {progress_unit::time_steps, k, steps})) break;
  }
  return {};
}

}  // namespace kav
