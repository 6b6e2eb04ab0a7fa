// Predefined functions, time statistics and the variable-argument check.
#include "jeval_functions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "jengine.h"
#include "jeval.h"

namespace kav {

namespace {

// Reads the actual arguments of a call one by one, left to right.
struct arguments {
  engine& e;
  int32_t cell;  // the next argument's cell, 0 when none is left

  // Moves on to the next cell before the term is used, so the caller may evaluate it at once.
  // Needs a cell left: callers either test cell against 0 or rely on the call having its full
  // number of arguments. The type is written struct cell because the member of that name hides it.
  term next_term() {
    const struct cell& c = e.st.cells[cell];
    cell = c.link;
    return {c.tag, c.head};
  }
  real next() { return evaluate(e, next_term()); }
  // Passes over an argument without evaluating it, so it makes no random draw and reports no
  // error.
  void skip() { cell = e.st.cells[cell].link; }
};

std::string function_name(const engine& e, int32_t f) { return name_text(e, e.st.funs[f].name); }

// "function argument: name(a,b,...)" and the value 0.
real argument_error(engine& e, std::string_view name, std::initializer_list<real> values) {
  std::string text = "function argument: ";
  text.append(name).append("(");
  bool first = true;
  for (real v : values) {
    if (!first) text.append(",");
    text.append(message_number(v));
    first = false;
  }
  text.append(")");
  eval_error(e, text);
  return 0;
}

// "function argument: name " followed by x, and the value 0.
real argument_error_after_space(engine& e, std::string_view name, real x) {
  eval_error(e, "function argument: " + std::string(name) + " " + message_number(x));
  return 0;
}

bool is_probability(real p) { return p >= 0 && p <= 1; }  // false for NaN
// The test also sends NaN to 0, so a zero, negative or NaN size counts as a logarithm of 0.
real ln0(real x) { return x > 0 ? std::log(x) : 0; }

// The variable that the first argument of statistic function f names, or 0
// after "variable name expected in function f". The argument is not
// evaluated: the function reads the variable's record.
int32_t named_variable(engine& e, int32_t f, arguments& args) {
  // The argument is consumed even when it is refused; for prevf the next call of next() then reads
  // the second argument.
  const term t = args.next_term();
  if (t.tag == tag_var && t.value >= 1 && t.value <= e.st.var_nb) return t.value;
  eval_error(e, "variable name expected in function " + function_name(e, f));
  return 0;
}

// Evaluates the condition and then just one branch. A recursive user function can end because the
// branch not taken is never entered. Zero selects the third argument; every other value, NaN
// included, selects the second.
real if_function(arguments& args) {
  const real condition = args.next();
  if (args.e.ev.unwinding) return 0;
  if (condition == 0) args.skip();
  return args.next();
}

// Keeps the best value so far, starting from a bound at the far end of the range. A NaN compares
// false and is passed over; with no usable argument the starting bound itself is returned.
real fold_min_max(arguments& args, bool want_min) {
  real best = want_min ? 1e4932L : -1e4932L;
  while (args.cell != 0 && !args.e.ev.unwinding) {
    const real v = args.next();
    if (want_min ? v < best : v > best) best = v;
  }
  return best;
}

real binomf(engine& e, real n, real p) {
  int32_t trials = 0;
  // The conditions are written as a negated conjunction so that a NaN, which fails every
  // comparison, takes the error path. The other draw functions below test their arguments the same
  // way.
  if (!(n >= 0 && is_probability(p)) || !rounded_int(n, trials))
    return argument_error(e, "binomf", {n, p});
  return binomial_draw(e.rng, trials, p);
}

real poissonf(engine& e, real n, real f) {
  int32_t draws = 0;
  if (!(n >= 0 && f >= 0) || !rounded_int(n, draws))
    return argument_error(e, "poissonf", {n, f});
  // A sum of n Poisson(f) draws is one Poisson(n f) draw in law.
  if (e.rng.fast) return poisson_draw(e.rng, draws * f);
  // One draw per unit of n, so the time grows with n. The fast mode above makes a single draw, so
  // the two modes need not give the same numbers from one seed.
  real sum = 0;
  for (int32_t i = 0; i < draws; ++i) sum += poisson_draw(e.rng, f);
  return sum;
}

real nbinomf(engine& e, real r, real p) {
  if (!(r > 0 && p > 0 && p <= 1))
    return argument_error(e, "nbinomf", {r, p});
  return negbin_draw(e.rng, r, p);
}

real nbinom1f(engine& e, real m, real s) {
  // A negative binomial has a variance above its mean: m = 4 with s = 3 passes (4 < 9), with s = 2
  // it is refused (4 < 4 fails).
  if (!(m > 0 && m < s * s))
    return argument_error(e, "nbinom1f", {m, s});
  return negbin_mean_sd_draw(e.rng, m, s);
}

real betaf(engine& e, real a, real b) {
  if (!(a > 0 && b > 0))
    return argument_error(e, "betaf", {a, b});
  return beta_draw(e.rng, a, b);
}

real beta1f(engine& e, real m, real s) {
  // A beta variable of mean m has a variance below m(1 - m): for m = 0.5 the bound is 0.25, so s =
  // 0.4 passes (0.16) and s = 0.5 does not.
  if (!(m > 0 && s > 0 && m < 1 && m * (1 - m) > s * s)) return argument_error(e, "beta1f", {m, s});
  return beta_mean_sd_draw(e.rng, m, s);
}

real tabf(engine& e, arguments& args) {
  int32_t count = 0;
  for (int32_t c = args.cell; c != 0; c = e.st.cells[c].link) ++count;
  // Counted before any argument is evaluated, because the table below has a fixed size and the
  // loop that fills it has no bound of its own.
  if (count > max_table_draw) return argument_error_after_space(e, "tabf", count);
  real table[max_table_draw];
  int32_t accepted = 0;
  while (args.cell != 0) {
    const real p = args.next();
    // A value outside 0..1 is reported and left out, and later ones move down: tabf(0.2, 1.5, 0.3)
    // draws from {0.2, 0.3}.
    if (is_probability(p)) table[accepted++] = p;
    else argument_error_after_space(e, "tabf", p);
  }
  if (e.ev.unwinding) return 0;
  return table_draw(e.rng, table, accepted);
}

real bicof(engine& e, real n, real k) {
  int32_t ni = 0, ki = 0;
  if (!(n >= 0 && k >= 0) || !rounded_int(n, ni) || !rounded_int(k, ki))
    return argument_error(e, "bicof", {n, k});
  return binomial_coefficient(e.rng, ni, ki);
}

real bdf(engine& e, real n, real b, real d, real delta) {
  int32_t individuals = 0;
  if (!(n >= 0 && b >= 0 && d >= 0 && delta >= 0) || !rounded_int(n, individuals))
    return argument_error(e, "bdf", {n, b, d, delta});
  return birth_death_draw(e.rng, individuals, b, d, delta);
}

// The mean growth factor per step since time 0, (value / initial)^(1 / s), formed through
// logarithms. From 100 to 121 in 2 steps it is 1.1. At step 0 there is no step to divide by, and
// the result is 0.
real gratef(engine& e, int32_t v) {
  const int32_t s = e.ev.step;
  if (s == 0) return 0;
  const variable_record& var = e.st.vars[v];
  return std::exp((ln0(var.value) - ln0(var.initial)) / s);
}

// The value k steps back, with back truncated towards zero, so 2.7 reads 2 steps back. During a
// step, relations and matrix entries are evaluated before the ring moves, so they count back from
// the previous state; derived variables count from the new one.
real prevf(engine& e, int32_t v, real back) {
  int32_t k = 0;
  if (!truncated_int(back, k) || k < 0 || k > history_size - 1)
    return argument_error_after_space(e, "prevf", std::trunc(back));
  const variable_record& var = e.st.vars[v];
  if (k > e.ev.step) return var.initial;
  // Adding history_size keeps the left side of % from going negative: with 101 slots, ring 2 and k
  // = 5 give slot 98.
  return var.history[(e.ev.ring - k + history_size) % history_size];
}

real lambdaf(engine& e, arguments& args) {
  const real first = args.next();
  if (e.ev.unwinding) return 0;
  int32_t i = 0;
  if (!truncated_int(first, i) || i <= 0 || i > e.st.model_nb)
    return argument_error_after_space(e, "lambdaf", first);
  const model_record& model = e.st.models[i];
  if (model.matrix == 0) {
    eval_error(e, e.program == program_kind::kavc
                      ? "function argument: lambdafnon matrix-type model "
                      : "function argument: lambdaf non matrix-type model ");
    return 0;
  }
  // Evaluated after the model is accepted, since the valid range of j depends on that model's
  // size.
  const real second = args.next();
  if (e.ev.unwinding) return 0;
  int32_t j = 0;
  if (!truncated_int(second, j) || j <= 0 || j > model.size)
    return argument_error_after_space(e, "lambdaf", second);
  // The matrix as last evaluated; a failure has written its "Math - "
  // message, and its flag must not leak into a later analysis.
  eigen_list& values = e.ev.lambda_values;
  if (!eigenvalues(e, model.size, e.st.mats[model.matrix].value, values)) {
    e.math.error = false;
    return 0;
  }
  return modulus(values.values[j]);
}

// The variance is clamped at 0 where it is formed, so rounding cannot give the root a negative
// argument.
real sd_ratio(real variance, real mean) { return mean == 0 ? 0 : std::sqrt(variance) / mean; }

// The functions that read a variable's record: textf .. immratef.
real statistic(engine& e, int32_t f, int32_t v) {
  const time_statistics& st = e.st.vars[v].stats;
  // These four are plain counters and are answered before the derived statistics are formed.
  switch (f) {
    case fun_textf: return st.ext_time;
    case fun_nzf: return st.zero_count;
    case fun_nef: return st.down_cross;
    case fun_nif: return st.up_cross;
    default: break;
  }
  const derived_statistics d = derive_statistics(st);
  switch (f) {
    case fun_meanf: return d.mean;
    case fun_variancef: return d.variance;
    case fun_skewnessf: return d.skewness;
    case fun_cvf: return sd_ratio(d.variance, d.mean);
    case fun_meanzf: return d.meanz;
    case fun_variancezf: return d.variancez;
    case fun_cvzf: return sd_ratio(d.variancez, d.meanz);
    case fun_extratef: return d.extrate;
    case fun_immratef: return d.immrate;
    default: return 0;
  }
}

// Evaluates the n arguments of a fixed-count function into x[0..n-1];
// false when a too deep evaluation is unwinding.
template <size_t n>
bool evaluate_all(arguments& args, real (&x)[n]) {
  // Left to right, as an argument may itself draw random numbers and the order decides which draw
  // it gets.
  for (real& v : x) v = args.next();
  return !args.e.ev.unwinding;
}

}  // namespace

// Functions that choose, count or name their arguments receive the reader itself and are handled
// first. The rest have all their arguments evaluated before their ranges are tested. While a too
// deep evaluation unwinds, the value returned here is of no use, and 0 stands for it.
real call_predefined(engine& e, int32_t f, int32_t first_arg) {
  arguments args{e, first_arg};
  generator_state& g = e.rng;
  real x2[2];
  switch (f) {
    case fun_if: return if_function(args);
    case fun_min: return fold_min_max(args, true);
    case fun_max: return fold_min_max(args, false);
    case fun_stepf: {
      real x[3];
      if (!evaluate_all(args, x)) return 0;
      // Both bounds belong to the interval: stepf(3, 1, 3) is 1. A NaN gives 0.
      return x[1] <= x[0] && x[0] <= x[2] ? 1 : 0;
    }
    case fun_tabf: return tabf(e, args);
    case fun_bdf: {
      real x[4];
      if (!evaluate_all(args, x)) return 0;
      return bdf(e, x[0], x[1], x[2], x[3]);
    }
    case fun_lambdaf: return lambdaf(e, args);
    case fun_gratef: {
      const int32_t v = named_variable(e, f, args);
      return v == 0 ? 0 : gratef(e, v);
    }
    case fun_prevf: {
      const int32_t v = named_variable(e, f, args);
      if (v == 0) return 0;
      const real back = args.next();
      return e.ev.unwinding ? 0 : prevf(e, v, back);
    }
    default: break;
  }
  // Relies on the numbering: the codes from fun_textf up are the functions that take a variable
  // name and nothing else. gratef and prevf also take a name but have returned above.
  if (f >= fun_textf) {
    const int32_t v = named_variable(e, f, args);
    return v == 0 ? 0 : statistic(e, f, v);
  }
  // The stochastic and combinatorial functions of two arguments.
  if (!evaluate_all(args, x2)) return 0;
  const real a = x2[0], b = x2[1];
  switch (f) {
    case fun_gaussf:
      // A zero deviation is allowed and gives the mean a.
      if (!(b >= 0)) return argument_error(e, "gaussf", {a});
      return a + b * gauss_draw(g);
    case fun_lognormf:
      if (!(a > 0 && b > 0)) return argument_error(e, "lognorm", {a});
      return lognormal_draw(g, a, b);
    case fun_binomf: return binomf(e, a, b);
    case fun_poissonf: return poissonf(e, a, b);
    case fun_nbinomf: return nbinomf(e, a, b);
    case fun_nbinom1f: return nbinom1f(e, a, b);
    case fun_betaf: return betaf(e, a, b);
    case fun_beta1f: return beta1f(e, a, b);
    case fun_bicof: return bicof(e, a, b);
    default: return 0;
  }
}

// ---- time statistics -------------------------------------------------------

void reset_statistics(engine& e, int32_t v) {
  variable_record& var = e.st.vars[v];
  const real x = var.value;
  // Every slot gets the current value, so the next recorded step finds it as its previous value
  // whichever slot it looks in.
  var.history.fill(x);
  time_statistics& st = var.stats;
  // The count of steps goes back to 0, while the sums set below already hold the current value as
  // the first one. This is why derive_statistics divides by counted + 1.
  st = {};
  st.s1 = x;
  st.s2 = x * x;
  if (e.program == program_kind::kavc) st.s3 = x * x * x;
  st.last_below = x < e.settings.ext_threshold;
  if (st.last_below) {
    st.zero_count = 1;
  } else {
    st.z1 = x;
    st.z2 = x * x;
  }
}

void record_statistics(engine& e, int32_t v, int32_t previous_ring) {
  variable_record& var = e.st.vars[v];
  const real x = var.value;
  var.history[e.ev.ring] = x;
  // kavc counts a derived variable's statistics from initialisation and
  // keeps its third moment.
  const bool derived_rule = e.program == program_kind::kavc && var.def.tag != tag_real;
  const int32_t s = e.ev.step;
  const int32_t tobs = e.settings.tobs;
  // Each step up to tobs restarts the statistics, so the value at step tobs becomes the first one
  // counted: with tobs = 10, step 11 is recorded with n = 1.
  if (!derived_rule && s <= tobs) {
    reset_statistics(e, v);
    return;
  }
  const real theta = e.settings.ext_threshold;
  const real xp = var.history[previous_ring];
  time_statistics& st = var.stats;
  const int32_t n = derived_rule ? s : s - tobs;  // steps counted
  const bool below = x < theta;

  // Here 0 means not yet below the threshold, which works because counted steps start at 1. Later
  // falls leave the first time in place.
  if (st.ext_time == 0 && below) st.ext_time = n;
  if (below) {
    ++st.zero_count;
  } else {
    st.z1 += x;
    st.z2 += x * x;
  }
  st.s1 += x;
  st.s2 += x * x;
  if (derived_rule) st.s3 += x * x * x;
  st.counted = n;
  st.last_below = below;
  // Sums of cubes are kept up for kavc's derived variables alone. The flag stops derive_statistics
  // from using the s3 of another variable, which a reset may have set but no step has updated.
  st.third_moment = derived_rule;
  // A crossing needs the two successive values on different sides, and a value equal to the
  // threshold counts as above. With threshold 1, the values 5, 0.5, 0.2, 3 give one crossing down
  // and one up.
  if (below && xp >= theta) ++st.down_cross;
  if (!below && xp < theta) ++st.up_cross;
}

derived_statistics derive_statistics(const time_statistics& st) {
  derived_statistics d;
  const int32_t n = st.counted;
  const real m = static_cast<real>(n) + 1;  // values counted, the first included
  const int32_t z = st.zero_count;
  d.mean = st.s1 / m;
  // m - z is the number of values not below the threshold; with none of them the mean is 0.
  d.meanz = m > z ? st.z1 / (m - z) : 0;
  if (n == 0) return d;  // just restarted: one value, no spread, no rates
  // The divisor n is one less than the number of values, as for a sample variance: 1, 2, 3 give
  // (14 - 2 * 6) / 2 = 1. The maximum removes a small negative difference left by rounding.
  d.variance = std::max(st.s2 - d.mean * st.s1, 0.0L) / n;
  d.variancez = n > z ? std::max(st.z2 - st.z1 * st.z1 / (m - z), 0.0L) / (n - z) : 0;
  // The opportunities are the earlier values on the right side of the threshold.
  if (st.last_below) {
    d.extrate = m > z ? st.down_cross / (m - z) : 0;
    d.immrate = z > 1 ? static_cast<real>(st.up_cross) / (z - 1) : 0;
  } else {
    // The last value has had no chance to cross yet, so it is left out of the divisor. For 5, 0.5,
    // 0.2, 3 with threshold 1, n = 3 and z = 2: one earlier value was above, so extrate is 1 / 1,
    // and two were below, so immrate is 1 / 2.
    d.extrate = n > z ? static_cast<real>(st.down_cross) / (n - z) : 0;
    d.immrate = z > 0 ? static_cast<real>(st.up_cross) / z : 0;
  }
  if (st.third_moment) {
    // The numerator below is the sum of cubed deviations from the mean, expanded in the running
    // sums. For 1, 1, 4 it is 66 - (54 - 24) * 2 = 6, which equals -1 - 1 + 8.
    const real v3 = d.variance * d.variance * d.variance;
    d.skewness = d.variance > 0
                     ? (st.s3 - (3 * st.s2 - 2 * d.mean * st.s1) * d.mean) / (std::sqrt(v3) * n)
                     : 0;
  }
  return d;
}

// ---- variable-argument check -------------------------------------------------

namespace {

// The statistic functions whose first argument must name a variable, in
// the order they are checked.
constexpr int32_t checked_functions[] = {
    fun_gratef, fun_prevf, fun_textf, fun_meanf, fun_variancef, fun_skewnessf,
    fun_cvf, fun_meanzf, fun_variancezf, fun_cvzf, fun_extratef, fun_immratef};

}  // namespace

void check_variable_arguments(engine& e, const term& definition) {
  if (definition.tag != tag_list) return;
  const store& s = e.st;
  // First call of each function in a depth-first walk of the lists (not
  // entering user-function bodies): 0 none met yet, 1 met with a variable,
  // 2 met with something else.
  uint8_t first_call[fun_immratef + 1] = {};
  // The walk borrows the work space that collect_mentions also uses, so neither may run inside the
  // other.
  int32_t* stack = e.ev.walk.data();
  const int32_t stack_capacity = static_cast<int32_t>(e.ev.walk.size());
  int32_t top = 0;
  int32_t i = definition.value;
  bool list_start = true;
  for (;;) {
    while (i != 0) {
      const cell& c = s.cells[i];
      // A function cell counts as a call at the head of a list only.
      if (list_start && c.tag == tag_fun && c.head >= 1 && c.head <= fun_immratef &&
          first_call[c.head] == 0) {
        const int32_t arg = c.link;
        first_call[c.head] = arg != 0 && s.cells[arg].tag == tag_var ? 1 : 2;
      }
      if (c.tag == tag_list && c.head != 0 && top < stack_capacity) {
        // The rest of this list waits on the stack while the nested list is read, which makes the
        // first call met the first in reading order. An empty rest is not pushed, so each popped
        // entry is a real cell.
        if (c.link != 0) stack[top++] = c.link;
        i = c.head;
        list_start = true;
        continue;
      }
      i = c.link;
      list_start = false;
    }
    if (top == 0) break;
    i = stack[--top];
    // A popped cell continues a list already begun, so it cannot be the head of a call.
    list_start = false;
  }
  // Reported after the walk, at most once per function. In meanf(x) + meanf(3) the first call is
  // in order, so nothing is reported here; named_variable refuses the second when it is evaluated.
  for (int32_t f : checked_functions)
    if (first_call[f] == 2) eval_error(e, "variable name expected in function " + function_name(e, f));
}

}  // namespace kav
