/*
 * Checks the evaluator on terms built by hand: operators with their domain errors, random draws,
 * sample sums, user functions, recursion limits, and the conversions to integers and message text.
 * Most tests go through eval, which clears the captured lines and the error flag and then
 * evaluates one term, so that value, messages and flag can be judged together. Random results are
 * checked against a copy of the generator that makes the same draws in the same order. Argument
 * bindings live in the engine's store, so tests of user functions also look at what a call leaves
 * there.
 */
#include "jeval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "term_builder.h"

namespace kav {
namespace {

using testing::call;
using testing::declare_function;
using testing::define;
using testing::engine_test;
using testing::num;
using testing::op1;
using testing::op2;
using testing::set_body;

constexpr real inf = std::numeric_limits<real>::infinity();
// NaN equals nothing, itself included, so results are tested with isnan and not by comparison.
constexpr real nan = std::numeric_limits<real>::quiet_NaN();

class evaluator_test : public engine_test {
 protected:
  // A fixed seed makes the draws of each test the same from run to run.
  void SetUp() override { reseed(e.rng, 1618); }

  // Evaluates t and returns the value; the lines written go to out.lines.
  real eval(term t) {
    // Several tests evaluate many terms in a row. Without this reset, an earlier message or a flag
    // already set would be counted against the next term.
    out.clear();
    e.ev.error = false;
    return evaluate(e, t);
  }
  std::vector<std::string> messages() const { return out.lines; }
};

// Values agree to 1e-15, relative to the larger of 1 and the expected value.
void expect_value(real expected, real actual) {
  // NaN and infinity are handled first because the tolerance below fails for them: infinity minus
  // infinity is NaN, and nothing is near NaN.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual));
  } else if (std::isinf(expected)) {
    EXPECT_EQ(expected, actual);
  } else {
    // An expected 8 allows a difference of 8e-15, and an expected 0 allows 1e-15. The comparison
    // is made in double, so finite values beyond the range of double must be scaled down by the
    // caller.
    const real tolerance = 1e-15L * std::max(1.0L, std::fabs(expected));
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(actual), static_cast<double>(tolerance));
  }
}

struct binary_case {
  real a;
  int32_t code;
  real b;
  real expected;
  const char* message;  // "" when none
};

TEST_F(evaluator_test, BinaryOperatorsGiveTheirValuesAndDomainErrors) {
  // The rows for op_idiv show a remainder with the sign of the left operand: 7.4 / 2 truncates to
  // 3, leaving 7.4 - 6 = 1.4, and -7.4 leaves -1.4. Zero to the power 0 or -1 is 0 without a
  // message. A negative base is accepted when the exponent is whole, with its parity giving the
  // sign: -2 cubed is -8, while 1e30 counts as even and the result is plus infinity. An exponent
  // of 0.5 is refused.
  const binary_case cases[] = {
      {2, op_add, 3, 5, ""},
      {2, op_mul, 3, 6, ""},
      {2, op_sub, 3, -1, ""},
      {6, op_div, 4, 1.5, ""},
      {1, op_div, 0, 0, "Error: Eval - divide by 0"},
      {7.4L, op_idiv, 2, 1.4L, ""},
      {-7.4L, op_idiv, 2, -1.4L, ""},
      {5, op_idiv, 0, 0, "Error: Eval - divide by 0"},
      {1e30L, op_idiv, 7, 1e30L - 7 * std::trunc(1e30L / 7), ""},
      {0, op_pow, 0, 0, ""},
      {0, op_pow, -1, 0, ""},
      {-2, op_pow, 3, -8, ""},
      {-2, op_pow, 2, 4, ""},
      {-2, op_pow, 0.5L, 0, "Error: Eval - power of a negative number: -2"},
      {4, op_pow, 0.5L, 2, ""},
      {-2, op_pow, 1e30L, std::exp(1e30L * std::log(2.0L)), ""},
      {2, op_lt, 2, 0, ""},
      {1, op_lt, 2, 1, ""},
      {3, op_gt, 2, 1, ""},
      {2, op_gt, 3, 0, ""},
  };
  for (const binary_case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.a)) + " op " + std::to_string(c.code) + " " +
                 std::to_string(static_cast<double>(c.b)));
    const real v = eval(op2(e, c.code, num(e, c.a), num(e, c.b)));
    expect_value(c.expected, v);
    const std::vector<std::string> expected_lines =
        *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(messages(), expected_lines);
    // Flag and message must agree: a row with a message sets the flag, and a row without one
    // leaves it clear.
    EXPECT_EQ(e.ev.error, *c.message != '\0');
  }
}

TEST_F(evaluator_test, ComparisonsGroupAsTheReaderReadsThem) {
  // 2 < 2 + 3 is (2 < 2) + 3; 2 < (2 + 3) is 1.
  EXPECT_EQ(eval(op2(e, op_add, op2(e, op_lt, num(e, 2), num(e, 2)), num(e, 3))), 3);
  EXPECT_EQ(eval(op2(e, op_lt, num(e, 2), op2(e, op_add, num(e, 2), num(e, 3)))), 1);
}

struct unary_case {
  int32_t code;
  real x;
  real expected;
  const char* message;
};

TEST_F(evaluator_test, UnaryOperatorsGiveTheirValuesAndDomainErrors) {
  const real pi = std::acos(-1.0L);
  // An argument outside the domain gives 0 and a message, but a few cases return quietly: cos and
  // sin of 1e19 are 0 where tan reports, and op_ln0 gives 0 where op_ln reports. op_round takes
  // halves to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. acos refuses NaN, whereas
  // poisson hands it back. The accepted rows of the random operators use arguments whose result is
  // fixed, such as ber(1) = 1 and gauss(0) = 0, so no generator copy is needed.
  const unary_case cases[] = {
      {op_neg, 3, -3, ""},
      {op_cos, 0, 1, ""},
      {op_cos, 1e19L, 0, ""},  // beyond the range of the processor's cosine
      {op_sin, 1e19L, 0, ""},
      {op_sin, pi / 2, 1, ""},
      {op_tan, 0, 0, ""},
      {op_tan, 1, std::tan(1.0L), ""},
      {op_tan, 1e19L, 0, "Error: Eval - operator argument: tan(1e+19)"},
      {op_acos, 1, 0, ""},
      {op_acos, -1, pi, ""},
      {op_acos, 2, 0, "Error: Eval - operator argument: acos(2)"},
      {op_acos, nan, 0, "Error: Eval - operator argument: acos(nan)"},
      {op_asin, 1, pi / 2, ""},
      {op_asin, -1.5L, 0, "Error: Eval - operator argument: asin(-1.5)"},
      {op_atan, 1, pi / 4, ""},
      {op_ln, 0, 0, "Error: Eval - operator argument: ln(0)"},
      {op_ln, -2, 0, "Error: Eval - operator argument: ln(-2)"},
      {op_ln, 1, 0, ""},
      {op_log, 1000, 3, ""},
      {op_log, -0.5L, 0, "Error: Eval - operator argument: log(-0.5)"},
      {op_exp, 0, 1, ""},
      {op_fact, -3, 1, ""},
      {op_fact, 0, 1, ""},
      {op_fact, 1e30L, inf, ""},
      {op_fact, inf, inf, ""},
      {op_sqrt, 2.25L, 1.5L, ""},
      {op_sqrt, -1, 0, "Error: Eval - operator argument: sqrt(-1)"},
      {op_abs, -2, 2, ""},
      {op_trunc, -1.9L, -1, ""},
      {op_trunc, 1.9L, 1, ""},
      {op_trunc, 1e30L, 1e30L, ""},
      {op_trunc, -inf, -inf, ""},
      {op_round, -1.9L, -2, ""},
      {op_round, 2.5L, 2, ""},
      {op_round, 3.5L, 4, ""},
      {op_round, -2.5L, -2, ""},
      {op_round, 1e30L, 1e30L, ""},
      {op_round, inf, inf, ""},
      {op_ln0, 0, 0, ""},
      {op_ln0, -1, 0, ""},
      {op_ln0, 1, 0, ""},
      {op_gauss, -1, 0, "Error: Eval - operator argument: gauss(-1)"},
      {op_gauss, 0, 0, ""},
      {op_ber, 1.5L, 0, "Error: Eval - operator argument: ber(1.5)"},
      {op_ber, 1, 1, ""},
      {op_ber, 0, 0, ""},
      {op_gamm, -1, 0, "Error: Eval - operator argument: gamm(-1)"},
      {op_gamm, inf, inf, ""},  // the variate gives so large a shape back
      {op_poisson, -0.5L, 0, "Error: Eval - operator argument: poisson(-0.5)"},
      {op_poisson, 1e41L, 1e41L, ""},
      {op_poisson, nan, nan, ""},
      {op_geom, 2, 0, "Error: Eval - operator argument: geom(2)"},
      {op_geom, 1, 0, ""},
      {op_expo, 0, 0, "Error: Eval - operator argument: expo(0)"},
  };
  for (const unary_case& c : cases) {
    SCOPED_TRACE("op " + std::to_string(c.code) + " of " + std::to_string(static_cast<double>(c.x)));
    expect_value(c.expected, eval(op1(e, c.code, num(e, c.x))));
    const std::vector<std::string> expected_lines =
        *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(messages(), expected_lines);
    EXPECT_EQ(e.ev.error, *c.message != '\0');
  }
}

TEST_F(evaluator_test, FactorialRoundsHalvesToEven) {
  EXPECT_NEAR(6.0, static_cast<double>(eval(op1(e, op_fact, num(e, 2.6L)))), 1e-7);
  // 2.5 rounds to 2 and gives 2! = 2; rounding up would give 6, as 2.6 does. The wide tolerance
  // admits a factorial that is not exact.
  EXPECT_NEAR(2.0, static_cast<double>(eval(op1(e, op_fact, num(e, 2.5L)))), 1e-7);
  EXPECT_NEAR(120.0, static_cast<double>(eval(op1(e, op_fact, num(e, 5)))), 1e-7);
}

TEST_F(evaluator_test, StochasticOperatorsDrawTheirVariates) {
  // This copy is advanced by direct calls in step with the engine's generator. Each eval must be
  // matched by its draw in the same sequence; a draw added on one side shifts the later
  // comparisons.
  generator_state expected = e.rng;
  const real gauss = eval(op1(e, op_gauss, num(e, 2)));
  EXPECT_EQ(gauss, 2 * gauss_draw(expected));
  const real r = eval(op1(e, op_rand, num(e, -4)));
  // The sign of the argument is dropped: rand(-4) is 4 times a uniform draw and lies from 0 up to
  // but not including 4.
  EXPECT_EQ(r, 4 * uniform(expected));
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 4);
  EXPECT_EQ(eval(op1(e, op_ber, num(e, 0.3L))), bernoulli_draw(expected, 0.3L));
  EXPECT_EQ(eval(op1(e, op_gamm, num(e, 2.5L))), gamma_draw(expected, 2.5L));
  EXPECT_EQ(eval(op1(e, op_poisson, num(e, 3))), poisson_draw(expected, 3));
  EXPECT_EQ(eval(op1(e, op_geom, num(e, 0.4L))), geometric_draw(expected, 0.4L));
  EXPECT_EQ(eval(op1(e, op_expo, num(e, 2))), exponential_draw(expected, 2));
  EXPECT_EQ(uniform(e.rng), uniform(expected));  // same number of draws consumed
  EXPECT_TRUE(messages().empty());
}

// Terms that the evaluator does not recognise give 0 and a bare text without the usual "Error:
// Eval" prefix. They count as internal trouble, not as errors in the model, hence the clear flag
// at the end.
TEST_F(evaluator_test, UnknownCodesAndTagsGiveInternalMessagesWithoutTheFlag) {
  EXPECT_EQ(eval(op1(e, 117, num(e, 1))), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"eval_op1?"});
  EXPECT_EQ(eval(op2(e, 9, num(e, 1), num(e, 2))), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"eval_op2?"});
  EXPECT_EQ(eval(term{tag_vec, 1}), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"eval?"});
  EXPECT_EQ(eval(term{tag_undef, 0}), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"eval?"});
  EXPECT_EQ(eval(testing::list_of(e, 1, tag_var, {num(e, 1)})), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"eval_lis?"});
  EXPECT_FALSE(e.ev.error);
}

TEST_F(evaluator_test, EmptyListIsAnEvaluationError) {
  EXPECT_EQ(eval(term{tag_list, 0}), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - empty list"});
  // Unlike an unknown tag, an empty list is treated as an error of the model and raises the flag.
  EXPECT_TRUE(e.ev.error);
}

TEST_F(evaluator_test, VariablesReadTheirCurrentValueAndArgumentsTheirBinding) {
  const term x = define(e, "x", num(e, 3));
  e.st.vars[x.value].initial = 1;
  // Definition, initial and current value are 3, 1 and 2, so the result shows which of them was
  // read.
  e.st.vars[x.value].value = 2;
  EXPECT_EQ(eval(x), 2);
  const int32_t a = new_arg(e, 0);
  e.st.args[a].value = 9;
  EXPECT_EQ(eval(term{tag_arg, a}), 9);
}

// ---- the sample sum ---------------------------------------------------------------

TEST_F(evaluator_test, SampleSumOfZeroDrawsNothing) {
  const generator_state before = e.rng;
  EXPECT_EQ(eval(op2(e, op_at, op1(e, op_poisson, num(e, 3)), num(e, 0))), 0);
  // With a count of 0 the left operand must not be evaluated even once, since a single poisson
  // draw would use up random numbers and alter the results that follow.
  EXPECT_EQ(e.rng.inext, before.inext);
  EXPECT_TRUE(messages().empty());
}

TEST_F(evaluator_test, SampleSumRefusesCountsBeyondTheIntegerRange) {
  // Each count here exceeds 2147483647. It is refused with a message before any sampling; trying
  // to loop that often would hang the program.
  for (real n : {1e10L, 1e30L, inf}) {
    EXPECT_EQ(eval(op2(e, op_at, op1(e, op_rand, num(e, 1)), num(e, n))), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - second operand too big in operator @"});
  }
  // A count that is not a number, or minus infinity, is no count at all.
  for (real n : {nan, -inf, -3.0L}) {
    EXPECT_EQ(eval(op2(e, op_at, op1(e, op_rand, num(e, 1)), num(e, n))), 0);
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(evaluator_test, SampleSumRedrawsAVariableThroughItsDefinition) {
  const term x = define(e, "x", op1(e, op_rand, num(e, 1)));
  e.st.vars[x.value].value = 42;
  generator_state expected = e.rng;
  // The operand is a plain variable, yet its definition is evaluated three times. The sum is
  // truncated once, at the end: three draws below 1 add up to less than 3, so the result is 0, 1
  // or 2, whereas truncating each draw would always give 0.
  const real sum = eval(op2(e, op_at, x, num(e, 3)));
  real draws = 0;
  for (int k = 0; k < 3; ++k) draws += uniform(expected);
  EXPECT_EQ(sum, std::trunc(draws));
  EXPECT_TRUE(sum == 0 || sum == 1 || sum == 2);
  EXPECT_EQ(e.st.vars[x.value].value, 42);  // neither used nor changed
}

TEST_F(evaluator_test, SampleSumOfAnExpressionEvaluatesItAgainEachTime) {
  generator_state expected = e.rng;
  // The count is truncated, so 10.9 means ten evaluations, and ten fresh draws.
  const real sum = eval(op2(e, op_at, op1(e, op_ber, num(e, 0.5L)), num(e, 10.9L)));
  real draws = 0;
  for (int k = 0; k < 10; ++k) draws += bernoulli_draw(expected, 0.5L);
  EXPECT_EQ(sum, draws);
}

// ---- user functions ----------------------------------------------------------------

TEST_F(evaluator_test, UserFunctionBindsItsFormalsAndRestoresThem) {
  const auto f = declare_function(e, "f", 2);
  set_body(e, f, op2(e, op_add, op2(e, op_mul, f.formals[0], num(e, 10)), f.formals[1]));
  // The formals hold 7 and 8 beforehand, so putting them back can be told from resetting them to
  // 0. In between, f(2, 3) is 2 * 10 + 3 = 23.
  e.st.args[f.formals[0].value].value = 7;
  e.st.args[f.formals[1].value].value = 8;
  EXPECT_EQ(eval(call(e, f.index, {num(e, 2), num(e, 3)})), 23);
  EXPECT_EQ(e.st.args[f.formals[0].value].value, 7);
  EXPECT_EQ(e.st.args[f.formals[1].value].value, 8);
  EXPECT_TRUE(messages().empty());
}

TEST_F(evaluator_test, LaterActualArgumentSeesTheFreshBindingOfAnEarlierFormal) {
  // f(x, y) = if(x > 0, f(x - 1, x), y): the second actual x of the inner
  // call reads the x just bound to x - 1, so f(2, 100) is 0 (it would be 1
  // if the actuals were all evaluated before binding).
  const auto f = declare_function(e, "f", 2);
  const term x = f.formals[0], y = f.formals[1];
  set_body(e, f,
           call(e, fun_if, {op2(e, op_gt, x, num(e, 0)),
                            call(e, f.index, {op2(e, op_sub, x, num(e, 1)), x}), y}));
  // The bindings run x = 2, y = 100, then x = 1, y = 1, then x = 0, y = 0, where the condition
  // fails and y is returned. With the actuals evaluated first, y would trail x by one and end at
  // 1.
  EXPECT_EQ(eval(call(e, f.index, {num(e, 2), num(e, 100)})), 0);
}

TEST_F(evaluator_test, WrongArgumentCountsOfAUserFunctionAreErrors) {
  const auto f = declare_function(e, "f", 2);
  set_body(e, f, op2(e, op_add, f.formals[0], f.formals[1]));
  // A recognisable value in the formal shows that a refused call, with too few or too many
  // arguments, leaves the binding as it found it.
  e.st.args[f.formals[0].value].value = 5;
  EXPECT_EQ(eval(call(e, f.index, {num(e, 1)})), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - missing arguments in function f"});
  EXPECT_EQ(e.st.args[f.formals[0].value].value, 5);
  EXPECT_EQ(eval(call(e, f.index, {num(e, 1), num(e, 2), num(e, 3)})), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - too many arguments in function f"});
  EXPECT_EQ(e.st.args[f.formals[0].value].value, 5);
  EXPECT_TRUE(e.ev.error);
}

TEST_F(evaluator_test, EndlessRecursionGivesOneErrorAndZero) {
  const auto r = declare_function(e, "r", 1);
  set_body(e, r, call(e, r.index, {op2(e, op_add, r.formals[0], num(e, 1))}));
  // The result is 0 and not 1 + 0: the error voids the whole evaluation, including the addition
  // around the failed call.
  EXPECT_EQ(eval(op2(e, op_add, num(e, 1), call(e, r.index, {num(e, 0)}))), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - recursion too deep in function r"});
  EXPECT_TRUE(e.ev.error);
  EXPECT_EQ(e.st.args[r.formals[0].value].value, 0);  // every binding restored
  // The next evaluation is unaffected.
  EXPECT_EQ(eval(op2(e, op_add, num(e, 1), num(e, 1))), 2);
  EXPECT_TRUE(messages().empty());
}

TEST_F(evaluator_test, EndlessRecursionThroughPredefinedFunctionsGivesOneError) {
  // w(x) = if(1, min(w(x + 1), 2), 0)
  const auto w = declare_function(e, "w", 1);
  const term again = call(e, w.index, {op2(e, op_add, w.formals[0], num(e, 1))});
  // Each level passes through if and min before it reaches w again, so the stop has to travel back
  // out through predefined functions without their adding messages of their own.
  set_body(e, w, call(e, fun_if, {num(e, 1), call(e, fun_min, {again, num(e, 2)}), num(e, 0)}));
  EXPECT_EQ(eval(call(e, w.index, {num(e, 0)})), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - recursion too deep in function w"});
}

TEST_F(evaluator_test, BranchingRecursionStopsAtTheFirstTooDeepCall) {
  // b(x) = 1 / b(x) + b(x): without the stop this would call itself 2^2000
  // times and divide by the zeros it gets back.
  const auto b = declare_function(e, "b", 1);
  const term inner = call(e, b.index, {b.formals[0]});
  set_body(e, b, op2(e, op_add, op2(e, op_div, num(e, 1), inner), call(e, b.index, {b.formals[0]})));
  EXPECT_EQ(eval(call(e, b.index, {num(e, 1)})), 0);
  // A single line proves that the division was not carried out on the way back: 1 / 0 would have
  // added a divide by 0 message.
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - recursion too deep in function b"});
}

TEST_F(evaluator_test, RecursionWithABaseCaseWorks) {
  // fac(n) = if(n < 1, 1, n * fac(n - 1))
  const auto fac = declare_function(e, "fac", 1);
  const term n = fac.formals[0];
  // This relies on if evaluating the chosen branch alone. Were both evaluated, fac would call
  // itself beyond n = 0 and run into the depth limit.
  set_body(e, fac,
           call(e, fun_if, {op2(e, op_lt, n, num(e, 1)), num(e, 1),
                            op2(e, op_mul, n, call(e, fac.index, {op2(e, op_sub, n, num(e, 1))}))}));
  EXPECT_EQ(eval(call(e, fac.index, {num(e, 10)})), 3628800);
  // 300 nested calls are within the limit. 300! is about 3e614, too large for the double that
  // expect_value converts to, so both sides are first divided by 1e600.
  expect_value(std::tgamma(301.0L) / 1e600L, eval(call(e, fac.index, {num(e, 300)})) / 1e600L);
  EXPECT_TRUE(messages().empty());
}

TEST_F(evaluator_test, AbsurdlyDeepNestingGivesOneErrorInsteadOfAStackOverflow) {
  term t = num(e, 1);
  // An even number of negations would give 1, so the 0 below comes from the refusal and not from
  // arithmetic.
  for (int k = 0; k < 20000; ++k) t = op1(e, op_neg, t);
  EXPECT_EQ(eval(t), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Eval - expression nested too deeply"});
  term shallow = num(e, 1);
  // 1001 negations are still allowed, and being odd in number they turn 1 into -1.
  for (int k = 0; k < 1001; ++k) shallow = op1(e, op_neg, shallow);
  EXPECT_EQ(eval(shallow), -1);
  EXPECT_TRUE(messages().empty());
}

// ---- integer views -----------------------------------------------------------------

TEST(integer_views, RefuseWhatDoesNotFitInsteadOfOverflowing) {
  int32_t k = 99;
  EXPECT_TRUE(truncated_int(-1.9L, k));
  EXPECT_EQ(k, -1);
  // The check applies to the truncated value: 2147483647.9 exceeds the largest int32_t but
  // truncates to it and so is accepted. In the same way -2147483648.4 is accepted after rounding.
  EXPECT_TRUE(truncated_int(2147483647.9L, k));
  EXPECT_EQ(k, 2147483647);
  EXPECT_TRUE(rounded_int(-2147483648.4L, k));
  EXPECT_EQ(k, -2147483647 - 1);
  // The marker is set again after the successful calls, so the last line can show that a refused
  // conversion leaves its output untouched.
  k = 99;
  EXPECT_FALSE(rounded_int(2147483647.5L, k));  // rounds to 2^31
  EXPECT_FALSE(truncated_int(1e30L, k));
  EXPECT_FALSE(truncated_int(inf, k));
  EXPECT_FALSE(truncated_int(-inf, k));
  EXPECT_FALSE(rounded_int(nan, k));
  EXPECT_EQ(k, 99);
}

TEST(message_numbers, UseFourSignificantDigits) {
  EXPECT_EQ(message_number(2), "2");
  EXPECT_EQ(message_number(-1.5L), "-1.5");
  // The fourth digit is rounded, not cut: 1.23456 becomes 1.235. Shorter numbers carry no trailing
  // zeros, as the 2 and -1.5 above show.
  EXPECT_EQ(message_number(1.23456L), "1.235");
  EXPECT_EQ(message_number(1e30L), "1e+30");
  EXPECT_EQ(message_number(inf), "inf");
}

}  // namespace
}  // namespace kav
