/*
 * Searches stored expressions for a variable, a unary operator or a function call, and builds
 * symbolic derivatives as new lists in the store. A search recurses through lists and variable
 * definitions, and stops at the first hit. Differentiation descends by term tag, then by operator,
 * and follows variables into their definitions, using the dependence search to cut those that
 * never reach v. Partial results stay on the engine's root stack until the step that made them
 * returns. Derivatives refer to the operands' lists instead of copying them, so input and result
 * share cells.
 */
#include "jeval_diff.h"

#include <cmath>
#include <string>
#include <vector>

#include "jengine.h"
#include "jeval.h"

namespace kav {

namespace {

// ---- inspections -----------------------------------------------------------

enum class inspection { depends, operator_use, function_call };

// One query: what is looked for, and which definitions were entered already
// (each at most once, so the walk ends on cycles and on recursion).
struct inspection_walk {
  const store& s;
  inspection kind;
  // Read according to kind: a variable index, a unary operator code or a function index.
  int32_t target;
  // Indexed from 1 like the store's tables, hence the extra element in both vectors.
  std::vector<char> var_seen;
  std::vector<char> fun_seen;

  inspection_walk(const store& st, inspection k, int32_t t)
      : s(st), kind(k), target(t), var_seen(st.var_nb + 1, 0), fun_seen(st.fun_nb + 1, 0) {}

  bool item(int32_t tag, int32_t value);

  bool list(int32_t c) {
    // The first cell holds the operator or function and the linked ones its operands, so one loop
    // tests both.
    for (; c != 0; c = s.cells[c].link)
      if (item(s.cells[c].tag, s.cells[c].head)) return true;
    return false;
  }

  bool variable(int32_t v) {
    // The target is tested before its definition is entered, so v counts as depending on itself.
    if (kind == inspection::depends && v == target) return true;
    // A definition seen before adds nothing: had it held the target, the walk would have ended
    // there.
    if (v < 1 || v > s.var_nb || var_seen[v]) return false;
    var_seen[v] = 1;
    return item(s.vars[v].def.tag, s.vars[v].def.value);
  }

  bool function(int32_t f) {
    if (kind == inspection::function_call && f == target) return true;
    if (kind == inspection::function_call) return false;  // bodies are not entered
    if (f < 1 || f > s.fun_nb || fun_seen[f]) return false;
    fun_seen[f] = 1;
    return item(s.funs[f].body.tag, s.funs[f].body.value);
  }
};

bool inspection_walk::item(int32_t tag, int32_t value) {
  switch (tag) {
    case tag_list: return list(value);
    case tag_var: return variable(value);
    case tag_fun: return function(value);
    // Only unary codes are compared; a binary operator falls to the default and is never reported.
    case tag_op1: return kind == inspection::operator_use && value == target;
    default: return false;
  }
}

// ---- building derivatives --------------------------------------------------

const term zero_term{tag_real, real_zero};
const term one_term{tag_real, real_one};
const term two_term{tag_real, real_two};
// Stands for a derivative that could not be built; evaluating it reports "empty list" and yields
// 0.
const term empty_list{tag_list, 0};

// Root-stack entries pushed by one step of the differentiation, popped
// together when the step returns (steps nest, so the stack stays LIFO).
class root_frame {
 public:
  explicit root_frame(engine& e) : e_(e) {}
  // A copy would pop the same roots a second time.
  root_frame(const root_frame&) = delete;
  root_frame& operator=(const root_frame&) = delete;
  ~root_frame() {
    for (; pushed_ > 0; --pushed_) pop_root(e_);
  }
  // Keeps a partial result alive while further cells are made.
  term keep(term t) {
    // Only non-empty lists are pushed and counted; other terms pass through unchanged.
    if (t.tag == tag_list && t.value != 0) {
      push_root(e_, t.value);
      ++pushed_;
    }
    return t;
  }

 private:
  engine& e_;
  int32_t pushed_ = 0;
};

// The list (code operand). The operand is protected by being the head of
// the first cell made.
term unary(engine& e, int32_t code, term operand) {
  const int32_t arg = new_cell(e, operand.value, operand.tag, 0);
  return {tag_list, new_cell(e, code, tag_op1, arg)};
}

// The list (code left right). Both operands stay protected while the cells
// are made.
term binary(engine& e, int32_t code, term left, term right) {
  root_frame frame(e);
  frame.keep(left);
  frame.keep(right);
  // Cells are made back to front because each needs the index of its successor: u * w becomes the
  // chain (*), u, w.
  const int32_t second = new_cell(e, right.value, right.tag, 0);
  const int32_t first = new_cell(e, left.value, left.tag, second);
  return {tag_list, new_cell(e, code, tag_op2, first)};
}

struct differentiator {
  engine& e;
  int32_t v;
  // Marks only the current path, unlike the seen vectors of a walk, and is cleared on the way
  // back.
  std::vector<char> in_progress;  // variables whose definitions are being differentiated

  differentiator(engine& eng, int32_t var) : e(eng), v(var), in_progress(eng.st.var_nb + 1, 0) {}

  term of(term t);
  term of_variable(int32_t w);
  term of_list(int32_t first);
  term of_unary(int32_t code, term u);
  term of_binary(int32_t code, term u, term w);
  term of_power(term u, term w, term du, term dw);

  term operand(int32_t c) const { return {e.st.cells[c].tag, e.st.cells[c].head}; }
  term fail(const char* message) {
    eval_error(e, message);
    return empty_list;
  }
};

term differentiator::of(term t) {
  switch (t.tag) {
    case tag_real: return zero_term;
    case tag_var: return of_variable(t.value);
    case tag_list: return t.value == 0 ? empty_list : of_list(t.value);
    default:
      e.out->write_line("deriv? ");
      return empty_list;
  }
}

// Chain rule through definitions: w's derivative is its definition's.
term differentiator::of_variable(int32_t w) {
  // Tested first, so v is the independent variable even when it has a definition of its own.
  if (w == v) return one_term;
  const term def = e.st.vars[w].def;
  // Comes before the cycle check, so a cyclic definition that never reaches v gives zero without
  // an error. The same holds for a definition calling functions that do not involve v.
  if (!depends_on(e, def, v)) return zero_term;
  if (in_progress[w]) {
    eval_error(e, "cycling definition of variable " + name_text(e, e.st.vars[w].name));
    return empty_list;
  }
  in_progress[w] = 1;
  const term d = of(def);
  // Cleared so that a second use of w, as in w * w, is differentiated again and not taken for a
  // cycle.
  in_progress[w] = 0;
  return d;
}

term differentiator::of_list(int32_t first) {
  const cell& head = e.st.cells[first];
  switch (head.tag) {
    case tag_op1: return of_unary(head.head, operand(head.link));
    case tag_op2: {
      const int32_t left = head.link;
      return of_binary(head.head, operand(left), operand(e.st.cells[left].link));
    }
    // Fails even when neither the arguments nor the body involve v.
    case tag_fun: return fail("differentiation of functions not implemented");
    default:
      e.out->write_line("deriv? ");
      return empty_list;
  }
}

term differentiator::of_unary(int32_t code, term u) {
  root_frame frame(e);
  const term du = frame.keep(of(u));
  // Returns before the operator is looked at, so abs(3) gives zero while abs(x) ends in the error
  // below.
  if (is_shared_zero(du)) return zero_term;
  switch (code) {
    case op_neg: return unary(e, op_neg, du);
    case op_cos: {
      const term minus_sin = unary(e, op_neg, unary(e, op_sin, u));
      return is_shared_one(du) ? minus_sin : binary(e, op_mul, minus_sin, du);
    }
    case op_sin: {
      const term cos_u = unary(e, op_cos, u);
      return is_shared_one(du) ? cos_u : binary(e, op_mul, cos_u, du);
    }
    case op_tan: {
      // One list serves as both factors of the square, and is kept because the product is built
      // before the division.
      const term cos_u = frame.keep(unary(e, op_cos, u));
      return binary(e, op_div, du, binary(e, op_mul, cos_u, cos_u));
    }
    case op_atan: return binary(e, op_div, du, binary(e, op_add, one_term, binary(e, op_mul, u, u)));
    case op_ln: return binary(e, op_div, du, u);
    case op_log: {
      // The evaluator computes log as ln(u) / ln(10), hence (du / u) / ln(10).
      const term quotient = frame.keep(binary(e, op_div, du, u));
      const term ln10{tag_real, new_real(e, std::log(10.0L))};
      return binary(e, op_div, quotient, ln10);
    }
    case op_exp: return binary(e, op_mul, du, unary(e, op_exp, u));
    case op_sqrt: return binary(e, op_div, du, binary(e, op_mul, two_term, unary(e, op_sqrt, u)));
    default: return fail("unary operator unknown for differentiation");
  }
}

term differentiator::of_binary(int32_t code, term u, term w) {
  root_frame frame(e);
  // Both operands are differentiated before the operator is examined, so their errors are written
  // first.
  const term du = frame.keep(of(u));
  const term dw = frame.keep(of(w));
  const bool du_zero = is_shared_zero(du);
  const bool dw_zero = is_shared_zero(dw);
  switch (code) {
    case op_add:
      if (du_zero) return dw;
      if (dw_zero) return du;
      return binary(e, op_add, du, dw);
    case op_sub:
      if (du_zero) return unary(e, op_neg, dw);
      if (dw_zero) return du;
      return binary(e, op_sub, du, dw);
    case op_mul: {
      if (du_zero) return binary(e, op_mul, u, dw);
      if (dw_zero) return binary(e, op_mul, w, du);
      // Kept while the second product is made; that one needs no keep, since binary pushes its
      // operands before making a cell. For x * x the result is (x * 1) + (x * 1).
      const term u_dw = frame.keep(binary(e, op_mul, u, dw));
      return binary(e, op_add, u_dw, binary(e, op_mul, w, du));
    }
    case op_div: {
      if (du_zero) {
        // With a constant numerator only -(u dw) / (w w) remains: 1 / x gives -(1 * 1) / (x * x).
        const term w_squared = frame.keep(binary(e, op_mul, w, w));
        return binary(e, op_div, unary(e, op_neg, binary(e, op_mul, u, dw)), w_squared);
      }
      if (dw_zero) return binary(e, op_div, du, w);
      const term w_squared = frame.keep(binary(e, op_mul, w, w));
      const term w_du = frame.keep(binary(e, op_mul, w, du));
      const term numerator = binary(e, op_sub, w_du, binary(e, op_mul, u, dw));
      return binary(e, op_div, numerator, w_squared);
    }
    case op_pow: return of_power(u, w, du, dw);
    default:
      // Comparisons, remainders and sums of samples have no rule; off the
      // path to v (both operands constant in v) they are constants.
      if (du_zero && dw_zero) return zero_term;
      return fail("binary operator unknown for differentiation");
  }
}

// d(u ^ w) = w du u^(w-1) + dw ln(u) u^w, with the vanishing half left out
// (the first half alone when dw is zero, whatever du).
term differentiator::of_power(term u, term w, term du, term dw) {
  root_frame frame(e);
  if (is_shared_zero(dw)) {
    // A literal exponent is lowered at once: x ^ 3 becomes (3 * 1) * (x ^ 2). Any other exponent
    // stays as w - 1, so that a variable in it is read at each evaluation.
    const term exponent = frame.keep(w.tag == tag_real ? term{tag_real, new_real(e, real_value(e, w.value) - 1)}
                                                       : binary(e, op_sub, w, one_term));
    const term w_du = frame.keep(binary(e, op_mul, w, du));
    return binary(e, op_mul, w_du, binary(e, op_pow, u, exponent));
  }
  // Evaluating this half needs u > 0, because ln reports an error otherwise. For 2 ^ x it is the
  // whole result, (1 * ln(2)) * (2 ^ x).
  const term dw_ln = frame.keep(binary(e, op_mul, dw, unary(e, op_ln, u)));
  const term exponent_part = frame.keep(binary(e, op_mul, dw_ln, binary(e, op_pow, u, w)));
  if (is_shared_zero(du)) return exponent_part;
  const term w_minus_one = frame.keep(binary(e, op_sub, w, one_term));
  const term w_du = frame.keep(binary(e, op_mul, w, du));
  const term base_part = binary(e, op_mul, w_du, binary(e, op_pow, u, w_minus_one));
  return binary(e, op_add, base_part, exponent_part);
}

}  // namespace

// Neither t nor the returned term is left on the root stack, so the caller has to keep both
// reachable while cells are made. Rule failures set the evaluation error flag, which is not
// cleared here.
term differentiate(engine& e, term t, int32_t v) {
  differentiator d(e, v);
  return d.of(t);
}

// Function bodies are searched as well as definitions, so v may be reached through a call.
bool depends_on(const engine& e, term t, int32_t v) {
  inspection_walk walk(e.st, inspection::depends, v);
  return walk.item(t.tag, t.value);
}

bool uses_operator(const engine& e, term t, int32_t code) {
  inspection_walk walk(e.st, inspection::operator_use, code);
  return walk.item(t.tag, t.value);
}

// Finds calls in t and in the definitions of its variables, but not those made inside function
// bodies.
bool calls_function(const engine& e, term t, int32_t f) {
  inspection_walk walk(e.st, inspection::function_call, f);
  return walk.item(t.tag, t.value);
}

}  // namespace kav
