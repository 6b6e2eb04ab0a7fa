// Symbolic differentiation and the term inspections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval.h"
#include "jeval_diff.h"
#include "jsyntax.h"
#include "model_loader.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

// The definitions form chains to follow: k reaches m through s, viaf reaches x only through the
// body of h, and viar reaches gaussf only through the body of r. The function g calls itself with
// no case that ends it.
const char* const model_text =
    "defmod pop(1)\nmat: mm\nvec: w\n\n"
    "defmat mm(1)\nk\n\n"
    "defvec w(1)\nn1\n\n"
    "defvar k = s*f\n\n"
    "defvar s = exp(-m)\n\n"
    "defvar m = 0.4\n\ndefvar f = 2.5\n\ndefvar x = 2\n\ndefvar a = 3\n\ndefvar p = 0.7\n\n"
    "defvar ten = 10\n\ndefvar n1 = 1\n\n"
    "defvar big = a*a+a*a+a*a+a*a\n\n"
    "defvar viaf = h(p)\n\n"
    "defvar viag = g(a)\n\n"
    "deffun h(y) = y*x\n\n"
    "deffun g(y) = y*g(y-1)+gauss(1)\n\n"
    "deffun r(y) = gaussf(y, 1)\n\n"
    "defvar viar = r(a)\n\n"
    "defvar onlyr = h(gaussf(0, 1))\n";

class diff_test : public engine_test {
 protected:
  void SetUp() override {
    load_model(e, model_text);
    // viag calls the recursive g, whose evaluation at initialisation fails.
    e.ev.error = false;
    // Drops the messages of loading, so that the tests can require silence or look at the first
    // line.
    out.clear();
  }
  int32_t var(const char* name) { return resolve(e, name).index; }
  term expr(const char* text) {
    const term t = read_expr(e, text);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_FALSE(e.reader.syntax_error) << text;
    return t;
  }
  // The value of d(text)/d(v) at the current state.
  real derivative_value(const char* text, const char* v) {
    const term t = expr(text);
    // Differentiating allocates cells and may start a collection, so the source list is rooted
    // first. Other terms hold no list and need no root; the same test guards the pops.
    if (t.tag == tag_list) push_root(e, t.value);
    const term d = differentiate(e, t, var(v));
    // The derivative may be a shared constant and not a list, for example for "x+a", so it is
    // tested separately from the source term.
    if (d.tag == tag_list) push_root(e, d.value);
    const real value = evaluate(e, d);
    // Roots come off in the reverse order of the pushes: the derivative first, then the source
    // term.
    if (d.tag == tag_list) pop_root(e);
    if (t.tag == tag_list) pop_root(e);
    return value;
  }
};

struct value_case {
  const char* text;
  const char* v;
  real expected;
};

TEST_F(diff_test, EveryRuleGivesTheDerivativeValue) {
  const real x = 2, a = 3;
  // Expected values are taken at the model's starting state, with x = 2 and a = 3. For example,
  // x/(x+a) by x gives 3/25 = 0.12. log is the base 10 logarithm, hence the factor ln 10. In the
  // last two cases t does not depend on the variable, so abs and < are passed over although they
  // have no rule.
  const value_case cases[] = {
      {"a*x", "x", a},
      {"x*a", "x", a},
      {"x*x", "x", 2 * x},
      {"x^3", "x", 3 * x * x},
      {"2^x", "x", std::log(2.0L) * std::pow(2.0L, x)},
      {"x^x", "x", std::pow(x, x) * (std::log(x) + 1)},
      {"log(x)", "x", 1 / (x * std::log(10.0L))},
      {"log(ten)", "ten", 1 / (10 * std::log(10.0L))},
      {"sqrt(x)", "x", 1 / (2 * std::sqrt(x))},
      {"-x", "x", -1},
      {"cos(x)", "x", -std::sin(x)},
      {"cos(x*x)", "x", -std::sin(x * x) * 2 * x},
      {"sin(x)", "x", std::cos(x)},
      {"sin(a*x)", "x", std::cos(a * x) * a},
      {"tan(x)", "x", 1 / (std::cos(x) * std::cos(x))},
      {"atan(x)", "x", 1 / (1 + x * x)},
      {"ln(x)", "x", 1 / x},
      {"exp(x)", "x", std::exp(x)},
      {"x+a", "x", 1},
      {"a+x", "x", 1},
      {"x+x", "x", 2},
      {"x-a", "x", 1},
      {"a-x", "x", -1},
      {"x-x*x", "x", 1 - 2 * x},
      {"x/a", "x", 1 / a},
      {"a/x", "x", -a / (x * x)},
      {"x/(x+a)", "x", a / ((x + a) * (x + a))},
      {"s*f", "m", -2.5L * std::exp(-0.4L)},
      {"k", "m", -2.5L * std::exp(-0.4L)},
      {"k", "f", std::exp(-0.4L)},
      {"abs(t)", "p", 0},
      {"a*(t<5)", "a", 1},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " by " + c.v);
    // The tolerance is relative for large results and absolute near zero: for x^3 the derivative
    // is 12 and the margin 1.3e-14.
    EXPECT_NEAR(derivative_value(c.text, c.v), c.expected, 1e-15L * (1 + std::fabs(c.expected)));
    EXPECT_FALSE(e.ev.error);
  }
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(diff_test, ConstantsAndUnrelatedVariablesGiveTheSharedZero) {
  for (const char* text : {"3", "a", "t", "sin(a)", "abs(t)", "exp(-a)", "m"}) {
    SCOPED_TRACE(text);
    // Independence from x is settled before a rule is looked up: abs(t) gives zero here, while
    // abs(x) is an error. The test is for the shared constant itself, not for a list that
    // evaluates to zero.
    EXPECT_TRUE(is_shared_zero(differentiate(e, expr(text), var("x"))));
  }
  EXPECT_TRUE(is_shared_one(differentiate(e, expr("x"), var("x"))));
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(diff_test, ProductWithConstantFactorIsUTimesOne) {
  // d(a*x)/dx is the list a * 1 (u * dw with du zero).
  const term d = differentiate(e, expr("a*x"), var("x"));
  // A list term's value is the index of its operator cell. The link of that cell leads to the
  // first operand, and the operand's link to the second.
  ASSERT_EQ(d.tag, tag_list);
  const cell& op = st.cells[d.value];
  EXPECT_EQ(op.tag, tag_op2);
  EXPECT_EQ(op.head, op_mul);
  EXPECT_EQ(st.cells[op.link].tag, tag_var);
  EXPECT_EQ(st.cells[op.link].head, var("a"));
  EXPECT_EQ(st.cells[st.cells[op.link].link].tag, tag_real);
  EXPECT_EQ(st.cells[st.cells[op.link].link].head, real_one);
}

// Whether some cell of the list (or of its sub-lists) holds the list `target`.
bool holds_list(const store& s, int32_t c, int32_t target) {
  // Index 0 ends a list. The search goes down into sub-lists and compares indices, so an equal
  // copy at another index does not count as found.
  for (; c != 0; c = s.cells[c].link)
    if (s.cells[c].tag == tag_list && (s.cells[c].head == target || holds_list(s, s.cells[c].head, target)))
      return true;
  return false;
}

TEST_F(diff_test, DerivativeSharesTheOperandsOfDefinitions) {
  // s = exp(-m): d(s*f)/dm = f * (-(1) * exp(-m)), whose exp(-m) points at
  // the list -m of s's definition instead of copying it.
  const term s_def = st.vars[var("s")].def;
  // From the exp cell the link leads to its operand, whose head is the index of the list -m.
  const int32_t minus_m = st.cells[st.cells[s_def.value].link].head;
  const term d = differentiate(e, expr("s*f"), var("m"));
  ASSERT_EQ(d.tag, tag_list);
  EXPECT_TRUE(holds_list(st, d.value, minus_m));
  EXPECT_EQ(st.cells[st.cells[d.value].link].head, var("f"));
}

TEST_F(diff_test, PowerOfConstantExponentUsesNewConstant) {
  // x^3: (3 * 1) * (x ^ c) with c the constant 2.
  const term d = differentiate(e, expr("x^3"), var("x"));
  ASSERT_EQ(d.tag, tag_list);
  // The first link reaches the operand (3 * 1), the second the power x ^ c.
  const int32_t second = st.cells[st.cells[d.value].link].link;
  ASSERT_EQ(st.cells[second].tag, tag_list);
  const int32_t pow_list = st.cells[second].head;
  EXPECT_EQ(st.cells[pow_list].head, op_pow);
  const cell& exponent = st.cells[st.cells[st.cells[pow_list].link].link];
  ASSERT_EQ(exponent.tag, tag_real);
  // The head of a real cell is an index into the table of constants, so the exponent is read
  // through real_value: 3 - 1 = 2.
  EXPECT_EQ(real_value(e, exponent.head), 2);
}

struct error_case {
  const char* text;
  const char* v;
  const char* message;
};

TEST_F(diff_test, MissingRulesAreEvaluationErrors) {
  // Function calls are refused even where the variable does not occur: a*max(a,1) holds no x.
  // Operators are refused only when the operand depends on the variable. viaf shows that the call
  // is also met through a definition.
  const error_case cases[] = {
      {"if(x>1,x,0)", "x", "Error: Eval - differentiation of functions not implemented"},
      {"a*max(a,1)", "x", "Error: Eval - differentiation of functions not implemented"},
      {"viaf", "x", "Error: Eval - differentiation of functions not implemented"},
      {"abs(x)", "x", "Error: Eval - unary operator unknown for differentiation"},
      {"abs(p)", "p", "Error: Eval - unary operator unknown for differentiation"},
      {"fact(x)", "x", "Error: Eval - unary operator unknown for differentiation"},
      {"x<a", "x", "Error: Eval - binary operator unknown for differentiation"},
      {"a>x", "x", "Error: Eval - binary operator unknown for differentiation"},
      {"x\\a", "x", "Error: Eval - binary operator unknown for differentiation"},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.text);
    out.clear();
    e.ev.error = false;
    const term d = differentiate(e, expr(c.text), var(c.v));
    EXPECT_TRUE(e.ev.error);
    ASSERT_FALSE(out.lines.empty());
    // Just the first line is compared, so messages that follow from the same failure don't matter.
    EXPECT_EQ(out.lines.front(), c.message);
    (void)d;
  }
  e.ev.error = false;
}

TEST_F(diff_test, CyclicDefinitionsEndWithAMessage) {
  // Definitions changed after initialisation may form a cycle.
  st.vars[var("a")].def = expr("p+x");
  // Now a needs p and p needs a. The walk must notice its return to a and stop with a single
  // message, or it would recurse without end.
  st.vars[var("p")].def = expr("a*2");
  out.clear();
  differentiate(e, expr("a"), var("x"));
  EXPECT_TRUE(e.ev.error);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Error: Eval - cycling definition of variable a"}));
  e.ev.error = false;
}

TEST_F(diff_test, PartialResultsSurviveCollectionsAtEveryAllocation) {
  // A collection is forced at every cell that the derivative allocates in
  // turn: the free list is left with exactly `spare` cells, the rest taken by
  // garbage that only a collection can give back.
  const term t = expr("x/(x+a)+cos(x*x)*log(x)^3-sqrt(a*x)/tan(x)");
  // The source term is used in all 120 rounds, and its cells would be given back by the first
  // collection without this root.
  push_root(e, t.value);
  const real expected = derivative_value("x/(x+a)+cos(x*x)*log(x)^3-sqrt(a*x)/tan(x)", "x");
  for (int32_t spare = 0; spare < 120; ++spare) {
    SCOPED_TRACE(spare);
    // Free cells are of two kinds: those above cell_top that were never used, and those on the
    // free list. Both have to be counted to know how many allocations remain before a collection.
    int32_t free_cells = max_cells - st.cell_top;  // never handed out
    for (int32_t c = st.free_cell; c != 0; c = st.cells[c].link) ++free_cells;
    // No root reaches these cells, so a collection can take them back. With spare = 5, five
    // allocations succeed and the sixth forces a collection in the middle of the derivative.
    for (; free_cells > spare; --free_cells) new_cell(e, 'g', tag_char, 0);
    const term d = differentiate(e, t, var("x"));
    ASSERT_EQ(d.tag, tag_list);
    // Evaluation may allocate too, so the result is rooted before it is evaluated.
    push_root(e, d.value);
    EXPECT_NEAR(evaluate(e, d), expected, 1e-15L * std::fabs(expected));
    pop_root(e);
  }
  pop_root(e);
  EXPECT_FALSE(e.ev.error);
}

// ---- inspections ---------------------------------------------------------------

TEST_F(diff_test, DependsOnFollowsDefinitionsAndFunctionBodies) {
  const term k = st.vars[var("k")].def;
  // k is s*f and s is exp(-m), so m is found two definitions down, while x occurs in neither.
  EXPECT_TRUE(depends_on(e, k, var("m")));
  EXPECT_TRUE(depends_on(e, k, var("f")));
  EXPECT_FALSE(depends_on(e, k, var("x")));
  EXPECT_TRUE(depends_on(e, expr("viaf"), var("x")));  // through the body of h
  EXPECT_TRUE(depends_on(e, expr("viaf"), var("p")));
  EXPECT_FALSE(depends_on(e, expr("3"), var("x")));
  EXPECT_FALSE(depends_on(e, expr("a"), st.time_var));
}

TEST_F(diff_test, InspectionsEndOnRecursiveFunctions) {
  // g calls itself.
  EXPECT_TRUE(depends_on(e, expr("viag"), var("a")));
  // A negative answer needs the whole body of g to be searched, the call to g itself included, so
  // it would never come if the walk entered g again each time.
  EXPECT_FALSE(depends_on(e, expr("viag"), var("x")));
  EXPECT_TRUE(uses_operator(e, expr("viag"), op_gauss));
  EXPECT_FALSE(uses_operator(e, expr("viag"), op_rand));
}

TEST_F(diff_test, UsesOperatorAndCallsFunction) {
  EXPECT_TRUE(uses_operator(e, st.vars[var("s")].def, op_exp));
  EXPECT_TRUE(uses_operator(e, expr("k"), op_exp));  // through k's and s's definitions
  EXPECT_FALSE(uses_operator(e, expr("k"), op_ln));
  const int32_t gaussf = fun_gaussf;
  // Unlike the other two inspections, calls_function does not enter function bodies. It follows
  // variable definitions and looks at the arguments of calls.
  EXPECT_TRUE(calls_function(e, expr("onlyr"), gaussf));  // an argument of h
  EXPECT_FALSE(calls_function(e, expr("viar"), gaussf));  // only inside r's body
  EXPECT_TRUE(calls_function(e, expr("viar"), resolve(e, "r").index));
}

}  // namespace
}  // namespace kav
