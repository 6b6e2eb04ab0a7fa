// Expression evaluator: terms, lists, operators, `@` and user functions.
#include "jeval.h"

#include <cmath>
#include <cstdio>

#include "jengine.h"
#include "jnumber.h"
#include "jeval_functions.h"

namespace kav {

namespace {

// The processor's sine and cosine accept arguments below 2^63 only.
constexpr real trig_limit = 9223372036854775808.0L;

term cell_term(const store& s, int32_t c) { return {s.cells[c].tag, s.cells[c].head}; }

real bounded_cos(real x) { return std::fabs(x) >= trig_limit ? 0 : std::cos(x); }
real bounded_sin(real x) { return std::fabs(x) >= trig_limit ? 0 : std::sin(x); }

void internal_message(engine& e, std::string_view text) { e.out->write_line(text); }

// "operator argument: name(x)" and the value 0.
real operator_error(engine& e, std::string_view name, real x) {
  std::string text = "operator argument: ";
  text.append(name).append("(").append(message_number(x)).append(")");
  eval_error(e, text);
  return 0;
}


// The depth limit was hit on entering list `first`: one message, naming the
// user function called there or else the innermost one being evaluated;
// then every list yields 0 until the outermost evaluation returns.
void give_up_too_deep(engine& e, int32_t first) {
  const store& s = e.st;
  const cell& c = s.cells[first];
  const bool user_call = c.tag == tag_fun && c.head > s.fun_nb_predef && c.head <= s.fun_nb;
  const int32_t f = user_call ? c.head : e.ev.calling;
  if (f != 0)
    eval_error(e, "recursion too deep in function " + name_text(e, s.funs[f].name));
  else
    eval_error(e, "expression nested too deeply");
  e.ev.unwinding = true;
}

real evaluate_operator_list(engine& e, const cell& first) {
  const store& s = e.st;
  switch (first.tag) {
    case tag_op1: {
      const real x = evaluate(e, cell_term(s, first.link));
      if (e.ev.unwinding) return 0;
      return apply_unary(e, first.head, x);
    }
    case tag_op2: {
      const int32_t left = first.link;
      const int32_t right = s.cells[left].link;
      if (first.head == op_at) return sum_samples(e, cell_term(s, left), cell_term(s, right));
      const real a = evaluate(e, cell_term(s, left));
      const real b = evaluate(e, cell_term(s, right));
      if (e.ev.unwinding) return 0;
      return apply_binary(e, first.head, a, b);
    }
    case tag_fun:
      return call_function(e, first.head, first.link);
    default:
      internal_message(e, "eval_lis?");
      return 0;
  }
}

// Puts back the values that formals 1..count of f held before the call,
// and pops them off the saved stack.
void restore_formals(engine& e, const function_record& f, int32_t count) {
  eval_state& ev = e.ev;
  for (int32_t i = count; i >= 1; --i) e.st.args[f.args[i]].value = ev.saved[--ev.saved_nb];
}

}  // namespace

// ---- numbers ---------------------------------------------------------------

std::string message_number(real x) { return general_number_text(x, 4, 1); }

real round_half_even(real x) {
  real r = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5L && std::fmod(r, 2.0L) != 0) r -= std::copysign(1.0L, x);
  return r;
}

namespace {
bool fits_int32(real x) { return x >= -2147483648.0L && x <= 2147483647.0L; }  // false for NaN
}  // namespace

bool truncated_int(real x, int32_t& out) {
  const real t = std::trunc(x);
  if (!fits_int32(t)) return false;
  out = static_cast<int32_t>(t);
  return true;
}

bool rounded_int(real x, int32_t& out) {
  // Most arguments are whole already (counts of individuals): take them
  // without the rounding's library calls.
  if (fits_int32(x)) {
    const auto whole = static_cast<int32_t>(x);
    if (static_cast<real>(whole) == x) {
      out = whole;
      return true;
    }
  }
  const real r = round_half_even(x);
  if (!fits_int32(r)) return false;
  out = static_cast<int32_t>(r);
  return true;
}

// ---- errors ----------------------------------------------------------------

void eval_error(engine& e, std::string_view text) {
  e.ev.error = true;
  // While a too deep evaluation unwinds, its one message has been written.
  if (!e.ev.unwinding) report_error(e, prefix_eval, text);
}

// ---- terms and lists ---------------------------------------------------------

outcome<real> evaluate_expression(engine& e, const term& t) {
  return flagged_outcome<real>(e, e.ev.error, [&] { return evaluate(e, t); });
}

real evaluate(engine& e, int32_t value, int32_t tag) {
  const store& s = e.st;
  switch (tag) {
    case tag_list:
      return evaluate_list(e, value);
    case tag_real:
      if (value >= 1 && value <= max_reals) return s.reals[value].value;
      break;
    case tag_var:
      if (value >= 1 && value <= s.var_nb) return s.vars[value].value;
      break;
    case tag_arg:
      if (value >= 1 && value <= s.arg_nb) return s.args[value].value;
      break;
    default:
      break;
  }
  internal_message(e, "eval?");
  return 0;
}

real evaluate_list(engine& e, int32_t first) {
  eval_state& ev = e.ev;
  if (ev.unwinding) return 0;
  if (first == 0) {
    eval_error(e, "empty list");
    return 0;
  }
  if (first < 0 || first > max_cells) {
    internal_message(e, "eval_lis?");
    return 0;
  }
  if (ev.depth >= max_eval_depth) {
    give_up_too_deep(e, first);
    return 0;
  }
  ++ev.depth;
  const real result = evaluate_operator_list(e, e.st.cells[first]);
  --ev.depth;
  if (ev.unwinding) {
    // The whole evaluation that went too deep yields 0.
    if (ev.depth == 0) ev.unwinding = false;
    return 0;
  }
  return result;
}

// ---- operators ---------------------------------------------------------------

real apply_binary(engine& e, int32_t code, real a, real b) {
  switch (code) {
    case op_add: return a + b;
    case op_mul: return a * b;
    case op_sub: return a - b;
    case op_div:
      if (b == 0) {
        eval_error(e, "divide by 0");
        return 0;
      }
      return a / b;
    case op_pow: {
      if (a == 0) return 0;
      const real k = std::trunc(b);
      if (b == k) {  // integral exponent: a negative base keeps the sign of odd powers
        if (a > 0) return std::exp(b * std::log(a));
        const real r = std::exp(b * std::log(-a));
        return std::fmod(k, 2.0L) != 0 ? -r : r;
      }
      if (a > 0) return std::exp(b * std::log(a));
      eval_error(e, "power of a negative number: " + message_number(a));
      return 0;
    }
    case op_lt: return a < b ? 1 : 0;
    case op_gt: return a > b ? 1 : 0;
    case op_idiv:
      if (b == 0) {
        eval_error(e, "divide by 0");
        return 0;
      }
      return a - b * std::trunc(a / b);
    default:
      internal_message(e, "eval_op2?");
      return 0;
  }
}

real apply_unary(engine& e, int32_t code, real x) {
  generator_state& g = e.rng;
  switch (code) {
    case op_neg: return -x;
    case op_cos: return bounded_cos(x);
    case op_sin: return bounded_sin(x);
    case op_tan: {
      const real c = bounded_cos(x);
      if (c == 0) return operator_error(e, "tan", x);
      return bounded_sin(x) / c;
    }
    case op_acos:
      if (!(x >= -1 && x <= 1)) return operator_error(e, "acos", x);
      return std::acos(x);
    case op_asin:
      if (!(x >= -1 && x <= 1)) return operator_error(e, "asin", x);
      return std::asin(x);
    case op_atan: return std::atan(x);
    case op_ln:
      if (x <= 0) return operator_error(e, "ln", x);
      return std::log(x);
    case op_log:
      if (x <= 0) return operator_error(e, "log", x);
      return std::log(x) / std::log(10.0L);
    case op_exp: return std::exp(x);
    case op_fact: {
      if (std::isnan(x)) return x;
      const real n = round_half_even(x);
      if (n <= 0) return 1;
      // Beyond the int32 range the factorial is infinite anyway.
      const int32_t k = n > 2147483647.0L ? 2147483647 : static_cast<int32_t>(n);
      return factorial(g, k);
    }
    case op_sqrt:
      if (x < 0) return operator_error(e, "sqrt", x);
      return std::sqrt(x);
    case op_abs: return std::fabs(x);
    case op_trunc: return std::trunc(x);
    case op_round: return round_half_even(x);
    case op_ln0: return x > 0 ? std::log(x) : 0;
    case op_gauss:
      if (x < 0) return operator_error(e, "gauss", x);
      return x * gauss_draw(g);
    case op_rand: return std::fabs(x) * uniform(g);
    case op_ber:
      if (x < 0 || x > 1) return operator_error(e, "ber", x);
      return bernoulli_draw(g, x);
    case op_gamm:
      if (x < 0) return operator_error(e, "gamm", x);
      return gamma_draw(g, x);
    case op_poisson:
      if (x < 0) return operator_error(e, "poisson", x);
      return poisson_draw(g, x);
    case op_geom:
      if (x < 0 || x > 1) return operator_error(e, "geom", x);
      return geometric_draw(g, x);
    case op_expo:
      if (x <= 0) return operator_error(e, "expo", x);
      return exponential_draw(g, x);
    default:
      internal_message(e, "eval_op1?");
      return 0;
  }
}

real sum_samples(engine& e, const term& operand, const term& count) {
  const real n = evaluate(e, count);
  if (n > 2147483647.0L) {
    eval_error(e, "second operand too big in operator @");
    return 0;
  }
  const int32_t samples = n >= 1 ? static_cast<int32_t>(std::trunc(n)) : 0;
  // A variable is sampled through its definition, so a random definition is
  // redrawn every time; the variable's own value is neither used nor changed.
  const bool redraw_variable = operand.tag == tag_var && operand.value >= 1 &&
                               operand.value <= e.st.var_nb;
  const term sampled = redraw_variable ? e.st.vars[operand.value].def : operand;
  real sum = 0;
  for (int32_t i = 0; i < samples && !e.ev.unwinding; ++i) sum += evaluate(e, sampled);
  return std::trunc(sum);
}

// ---- function calls ----------------------------------------------------------

real call_function(engine& e, int32_t f, int32_t first_arg) {
  store& s = e.st;
  if (f >= 1 && f <= s.fun_nb_predef) return call_predefined(e, f, first_arg);
  if (f < 1 || f > s.fun_nb) {
    internal_message(e, "eval_lis?");
    return 0;
  }
  const function_record& fn = s.funs[f];
  const int32_t formals = fn.arg_count < max_fun_args ? fn.arg_count : max_fun_args;
  eval_state& ev = e.ev;
  // Every call being evaluated lies one list deeper than the one that
  // called it, so the saved values fit; a caller from outside a list may
  // add one call more.
  if (ev.saved_nb + formals > static_cast<int32_t>(ev.saved.size())) {
    give_up_too_deep(e, 0);
    if (ev.depth == 0) ev.unwinding = false;  // no enclosing list to end the unwinding
    return 0;
  }
  int32_t c = first_arg;
  for (int32_t i = 1; i <= formals; ++i) {
    argument_record& formal = s.args[fn.args[i]];
    if (c == 0) {
      restore_formals(e, fn, i - 1);
      eval_error(e, "missing arguments in function " + name_text(e, fn.name));
      return 0;
    }
    ev.saved[ev.saved_nb++] = formal.value;
    // Bound at once: a later actual argument of this call sees it.
    formal.value = evaluate(e, cell_term(s, c));
    c = s.cells[c].link;
  }
  if (c != 0) {
    restore_formals(e, fn, formals);
    eval_error(e, "too many arguments in function " + name_text(e, fn.name));
    return 0;
  }
  real result = 0;
  if (!ev.unwinding) {
    const int32_t outer = ev.calling;
    ev.calling = f;
    result = evaluate(e, fn.body);
    ev.calling = outer;
  }
  restore_formals(e, fn, formals);
  return result;
}

}  // namespace kav
