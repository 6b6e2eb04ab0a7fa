/*
 * Builds calls of the built-in functions as terms, evaluates them in a fresh engine and compares
 * the value, the messages and the random numbers used. Stochastic functions are checked against
 * the draw routines run on a copy of the generator, so both sides must consume the same sequence.
 * The statistics tests bypass the model run: they store values step by step, record them, and then
 * read the counters directly or through functions. The last tests cover the check of variable
 * arguments, which inspects a term without evaluating it. Output is cleared before each
 * evaluation, so messages have to be read right after it.
 */
#include "jeval_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval.h"
#include "term_builder.h"

namespace kav {
namespace {

using testing::call;
using testing::capture_output;
using testing::define;
using testing::engine_test;
using testing::num;
using testing::op1;
using testing::op2;
using testing::var;

constexpr real inf = std::numeric_limits<real>::infinity();
constexpr real nan = std::numeric_limits<real>::quiet_NaN();

class functions_test : public engine_test {
 protected:
  // A fixed seed makes the draws repeat from run to run.
  void SetUp() override { reseed(e.rng, 1618); }

  real eval(term t) {
    // Clearing both the output and the error flag lets one test make many calls: messages() and
    // the flag then speak of the latest evaluation alone.
    out.clear();
    e.ev.error = false;
    return evaluate(e, t);
  }
  // f(a1, ..., an) with real constants as arguments.
  real eval_call(int32_t f, std::initializer_list<real> args) {
    std::vector<term> terms;
    for (real a : args) terms.push_back(num(e, a));
    int32_t link = 0;
    // Cells are made from the last argument back, because each needs the index of the one after
    // it. For f(2, 3) the cell of 3 comes first with link 0, then that of 2, then the function
    // cell in front.
    for (auto it = terms.rbegin(); it != terms.rend(); ++it) link = new_cell(e, it->value, it->tag, link);
    return eval(term{tag_list, new_cell(e, f, tag_fun, link)});
  }
  std::vector<std::string> messages() const { return out.lines; }
};

std::vector<std::string> one_error(const std::string& text) {
  // An empty text stands for no message at all, not for a line with an empty message.
  return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Error: Eval - " + text};
}

// ---- checks and messages ---------------------------------------------------------

struct refused_call {
  int32_t f;
  std::vector<real> args;
  const char* message;
};

TEST_F(functions_test, FailedChecksGiveZeroAndTheFunctionsMessage) {
  // Several cases sit just past a limit. 2147483647.5 exceeds the largest 32-bit integer though it
  // prints as 2.147e+09, with four digits. nbinom1f(2,1) has a variance of 1 below its mean of 2,
  // which no negative binomial has. beta1f(0.5,0.6) has a variance of 0.36, above the bound 0.5 *
  // 0.5 = 0.25. The text for gaussf and lognormf shows the first argument even when the second is
  // at fault.
  const refused_call cases[] = {
      {fun_gaussf, {10, -1}, "function argument: gaussf(10)"},
      {fun_gaussf, {10, nan}, "function argument: gaussf(10)"},
      {fun_lognormf, {-1, 1}, "function argument: lognorm(-1)"},
      {fun_lognormf, {1, 0}, "function argument: lognorm(1)"},
      {fun_binomf, {-1, 0.5L}, "function argument: binomf(-1,0.5)"},
      {fun_binomf, {2, 1.5L}, "function argument: binomf(2,1.5)"},
      {fun_binomf, {1e30L, 0.5L}, "function argument: binomf(1e+30,0.5)"},
      {fun_binomf, {inf, 0.5L}, "function argument: binomf(inf,0.5)"},
      {fun_binomf, {2147483647.5L, 0.5L}, "function argument: binomf(2.147e+09,0.5)"},
      {fun_poissonf, {-1, 2}, "function argument: poissonf(-1,2)"},
      {fun_poissonf, {3, -2}, "function argument: poissonf(3,-2)"},
      {fun_poissonf, {1e30L, 2}, "function argument: poissonf(1e+30,2)"},
      {fun_nbinomf, {0, 0.5L}, "function argument: nbinomf(0,0.5)"},
      {fun_nbinomf, {1, 0}, "function argument: nbinomf(1,0)"},
      {fun_nbinomf, {1, 1.5L}, "function argument: nbinomf(1,1.5)"},
      {fun_nbinom1f, {2, 1}, "function argument: nbinom1f(2,1)"},
      {fun_nbinom1f, {0, 1}, "function argument: nbinom1f(0,1)"},
      {fun_betaf, {0, 1}, "function argument: betaf(0,1)"},
      {fun_beta1f, {0.5L, 0.6L}, "function argument: beta1f(0.5,0.6)"},
      {fun_beta1f, {1, 0.1L}, "function argument: beta1f(1,0.1)"},
      {fun_bicof, {-1, 2}, "function argument: bicof(-1,2)"},
      {fun_bicof, {5, -2}, "function argument: bicof(5,-2)"},
      {fun_bicof, {1e30L, 2}, "function argument: bicof(1e+30,2)"},
      {fun_bdf, {-1, 1, 1, 1}, "function argument: bdf(-1,1,1,1)"},
      {fun_bdf, {3, 1, -1, 1}, "function argument: bdf(3,1,-1,1)"},
      {fun_bdf, {1e30L, 1, 1, 1}, "function argument: bdf(1e+30,1,1,1)"},
  };
  for (const refused_call& c : cases) {
    SCOPED_TRACE(c.message);
    // A copy, taken before the call, to show afterwards that a refused call leaves the generator
    // where it was.
    const generator_state before = e.rng;
    std::vector<term> terms;
    real value = 0;
    // An initializer list can't be made from a vector at run time, so the calls are spelled out
    // for the two lengths in the table; another length fails the test.
    switch (c.args.size()) {
      case 2: value = eval_call(c.f, {c.args[0], c.args[1]}); break;
      case 4: value = eval_call(c.f, {c.args[0], c.args[1], c.args[2], c.args[3]}); break;
      default: FAIL();
    }
    EXPECT_EQ(value, 0);
    EXPECT_EQ(messages(), one_error(c.message));
    EXPECT_TRUE(e.ev.error);
    EXPECT_EQ(e.rng.inext, before.inext);  // nothing drawn
  }
}

TEST_F(functions_test, ControlFunctionsEvaluateOnlyWhatTheyNeed) {
  // The logarithm of zero stands in the branch that must not be evaluated.
  const term ln0 = op1(e, op_ln, num(e, 0));
  EXPECT_EQ(eval(call(e, fun_if, {num(e, 1), num(e, 1), ln0})), 1);
  EXPECT_EQ(eval(call(e, fun_if, {num(e, 0), op1(e, op_ln, num(e, 0)), num(e, 5)})), 5);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(eval_call(fun_min, {3, 1, 2}), 1);
  EXPECT_EQ(eval_call(fun_max, {3, 1, 2}), 3);
  EXPECT_EQ(eval_call(fun_max, {-7}), -7);
  // Both ends of the step's interval belong to it: 2 and 3 give 1, while 3.5 gives 0.
  EXPECT_EQ(eval_call(fun_stepf, {2, 2, 3}), 1);
  EXPECT_EQ(eval_call(fun_stepf, {3, 2, 3}), 1);
  EXPECT_EQ(eval_call(fun_stepf, {3.5L, 2, 3}), 0);
  EXPECT_EQ(eval_call(fun_bicof, {5, 2}), 10);
  EXPECT_EQ(eval_call(fun_bicof, {2, 5}), 0);
  // With the arguments rounded to 4 and 2 the coefficient is 4 * 3 / 2 = 6.
  EXPECT_EQ(eval_call(fun_bicof, {4.5L, 1.5L}), 6);  // bicof(4, 2): halves to even
}

TEST_F(functions_test, StochasticFunctionsDrawTheirVariatesInOrder) {
  // From here g and the engine's generator run in parallel. Each line advances both by the same
  // draws, so the lines depend on those before them, and one extra draw upsets all that follow.
  generator_state g = e.rng;
  EXPECT_EQ(eval_call(fun_gaussf, {10, 2}), 10 + 2 * gauss_draw(g));
  EXPECT_EQ(eval_call(fun_lognormf, {2, 0.5L}), lognormal_draw(g, 2, 0.5L));
  // The count 2.5 is rounded to the even 2 before the draw.
  EXPECT_EQ(eval_call(fun_binomf, {2.5L, 0.3L}), binomial_draw(g, 2, 0.3L));
  EXPECT_EQ(eval_call(fun_binomf, {40, 0.7L}), binomial_draw(g, 40, 0.7L));
  // The first argument of poissonf is a number of draws and the second their mean; the result is
  // the sum of the three.
  real three_draws = 0;
  for (int k = 0; k < 3; ++k) three_draws += poisson_draw(g, 2.5L);
  EXPECT_EQ(eval_call(fun_poissonf, {3, 2.5L}), three_draws);
  EXPECT_EQ(eval_call(fun_nbinomf, {2, 0.4L}), negbin_draw(g, 2, 0.4L));
  EXPECT_EQ(eval_call(fun_nbinom1f, {2, 3}), negbin_mean_sd_draw(g, 2, 3));
  EXPECT_EQ(eval_call(fun_betaf, {2, 3}), beta_draw(g, 2, 3));
  EXPECT_EQ(eval_call(fun_beta1f, {0.4L, 0.1L}), beta_mean_sd_draw(g, 0.4L, 0.1L));
  EXPECT_EQ(eval_call(fun_bdf, {5, 0.5L, 0.3L, 1}), birth_death_draw(g, 5, 0.5L, 0.3L, 1));
  // Equal values so far could hide a difference in the numbers consumed. One more uniform from
  // each side shows that both generators ended in the same place.
  EXPECT_EQ(uniform(e.rng), uniform(g));
  EXPECT_TRUE(messages().empty());
}

TEST_F(functions_test, CountsBeyondTheIntegerRangeAreRefusedButHugeMeansAreNot) {
  // A Poisson variate of mean 1e41 has a standard deviation near 3e20, less than the spacing of
  // about 9e21 between 80-bit values there. The sum of two is therefore exactly 2e41.
  EXPECT_EQ(eval_call(fun_poissonf, {2, 1e41L}), 2e41L);
  EXPECT_EQ(eval_call(fun_binomf, {2147483647, 0}), 0);
  EXPECT_TRUE(messages().empty());
  // One more than the largest 32-bit integer, which was still accepted as a count just above.
  EXPECT_EQ(eval_call(fun_poissonf, {2147483648.0L, 1}), 0);
  EXPECT_EQ(messages(), one_error("function argument: poissonf(2.147e+09,1)"));
}

TEST_F(functions_test, TableDrawLeavesRefusedProbabilitiesOut) {
  generator_state g = e.rng;
  const real table[] = {0.5L, 0.5L};
  // Unlike the other checks, this one does not end the call: the 2 is reported and skipped, and
  // the draw is made from the two probabilities that remain.
  EXPECT_EQ(eval_call(fun_tabf, {0.5L, 2, 0.5L}), table_draw(g, table, 2));
  EXPECT_EQ(messages(), one_error("function argument: tabf 2"));
}

TEST_F(functions_test, TableDrawTakesThirtyProbabilitiesAndRefusesMore) {
  auto tabf_of = [&](int count) {
    int32_t link = 0;
    // The cells are linked from the end, as in eval_call, but the order has no effect here because
    // the probabilities are all equal.
    for (int k = 0; k < count; ++k) link = new_cell(e, new_real(e, 1.0L / 64), tag_real, link);
    return eval(term{tag_list, new_cell(e, fun_tabf, tag_fun, link)});
  };
  generator_state g = e.rng;
  real table[30];
  // Thirty times 1/64 is about 0.47, so the table stays below a total of 1 and only the number of
  // entries is tested.
  for (real& p : table) p = 1.0L / 64;
  EXPECT_EQ(tabf_of(30), table_draw(g, table, 30));
  EXPECT_TRUE(messages().empty());
  const generator_state before = e.rng;
  EXPECT_EQ(tabf_of(31), 0);
  EXPECT_EQ(messages(), one_error("function argument: tabf 31"));
  // The limit is checked before the draw, so the refused call consumes nothing.
  EXPECT_EQ(e.rng.inext, before.inext);
}

TEST_F(functions_test, StatisticFunctionsNeedAVariableName) {
  for (int32_t f : {fun_gratef, fun_textf, fun_meanf, fun_nzf, fun_immratef}) {
    // A number in place of a variable is refused with the name stored in the function table, which
    // is why the expected text is built from it.
    EXPECT_EQ(eval_call(f, {3}), 0);
    EXPECT_EQ(messages(), one_error("variable name expected in function " + name_text(e, st.funs[f].name)));
  }
  // prevf takes a second argument, so it can't share the loop; the fault is still in the first.
  EXPECT_EQ(eval_call(fun_prevf, {3, 0}), 0);
  EXPECT_EQ(messages(), one_error("variable name expected in function prevf"));
}

// ---- lambdaf checks ------------------------------------------------------------------

class lambdaf_test : public functions_test {
 protected:
  // Model 1: a matrix model of size 2; model 2: a relation model.
  void SetUp() override {
    // The base version seeds the generator and has to be called by hand, because this override
    // replaces it.
    functions_test::SetUp();
    const int32_t m = new_model(e, add_name(e, "pop"));
    st.models[m].size = 2;
    st.models[m].matrix = new_mat(e, add_name(e, "a"), 2);
    st.models[m].vector = new_vec(e, add_name(e, "w"), 2);
    const int32_t r = new_model(e, add_name(e, "rm"));
    st.models[r].size = 1;
    // Model 2 gets a relation in slot 1, counted from 1, and no matrix. That is what separates the
    // two kinds in the tests below.
    st.models[r].relations[1] = new_rel(e, add_name(e, "r1"));
  }
};

TEST_F(lambdaf_test, RefusesModelsAndRanksOutOfRange) {
  EXPECT_EQ(eval_call(fun_lambdaf, {3, 1}), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdaf 3"));
  // The model number is truncated, so 0.5 becomes 0, which is below the first model.
  EXPECT_EQ(eval_call(fun_lambdaf, {0.5L, 1}), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdaf 0.5"));
  EXPECT_EQ(eval_call(fun_lambdaf, {1e30L, 1}), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdaf 1e+30"));
  // Here the model is valid and the rank 3 exceeds its size 2. The message shows just the
  // offending value, so it reads the same as for model 3 above.
  EXPECT_EQ(eval_call(fun_lambdaf, {1, 3}), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdaf 3"));
  EXPECT_EQ(eval_call(fun_lambdaf, {1, -inf}), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdaf -inf"));
}

TEST_F(lambdaf_test, RefusesARelationModelWithoutEvaluatingTheRank) {
  // Evaluating this rank would add a message of its own; the single line expected below shows that
  // the model is checked first.
  const term bad_rank = op1(e, op_ln, num(e, 0));
  EXPECT_EQ(eval(call(e, fun_lambdaf, {num(e, 2), bad_rank})), 0);
  EXPECT_EQ(messages(), one_error("function argument: lambdafnon matrix-type model "));
}

TEST_F(lambdaf_test, GivesTheModulusOfTheRankedEigenvalueOfTheCurrentMatrix) {
  // A Leslie matrix with lambda^2 - lambda - 1 = 0: the golden ratio, then
  // the negative root.
  auto& a = st.mats[st.models[1].matrix].value;
  a[1][1] = 1;
  a[1][2] = 2;
  a[2][1] = 0.5L;
  a[2][2] = 0;
  const real golden = (1 + std::sqrt(5.0L)) / 2;
  // The roots are about 1.618 and -0.618, and rank 1 is the one with the larger modulus.
  EXPECT_NEAR(static_cast<double>(eval_call(fun_lambdaf, {1, 1})), static_cast<double>(golden), 1e-15);
  // Model 1.9 is truncated to 1; rounding would pick the relation model 2. The second root is
  // negative, so its modulus 0.618 is golden - 1.
  EXPECT_NEAR(static_cast<double>(eval_call(fun_lambdaf, {1.9L, 2})), static_cast<double>(golden - 1), 1e-15);
  // A rotation: the pair -i, +i, both of modulus 1.
  a[1][1] = 0;
  a[1][2] = -1;
  a[2][1] = 1;
  EXPECT_NEAR(static_cast<double>(eval_call(fun_lambdaf, {1, 2})), 1.0, 1e-15);
  EXPECT_TRUE(messages().empty());
}

TEST_F(lambdaf_test, AnEigenvalueFailureGivesZeroAndClearsTheMathFlag) {
  // Model 3, of 3 classes, whose matrix holds an undefined value.
  const int32_t m = new_model(e, add_name(e, "broken"));
  st.models[m].size = 3;
  st.models[m].matrix = new_mat(e, add_name(e, "b"), 3);
  auto& a = st.mats[st.models[m].matrix].value;
  // Fills the matrix with 1 to 9 by rows, and then the centre is replaced. The entries are set
  // directly, without evaluating the model.
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) a[i][j] = 3 * (i - 1) + j;
  a[2][2] = nan;
  EXPECT_EQ(eval_call(fun_lambdaf, {3, 1}), 0);
  // The line comes from the mathematics part and not from the evaluator, so one_error, which adds
  // the Eval prefix, can't be used.
  EXPECT_EQ(messages(), std::vector<std::string>{"Error: Math - mathqr: too many iterations"});
  // The flag has to be down again after the call, or the failure would still show in later
  // calculations.
  EXPECT_FALSE(e.math.error);
}

TEST(lambdaf_in_kav, SpellsTheRelationModelMessageWithASpace) {
  capture_output out;
  auto eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  // The engine is new, so the relation model is number 1 here and not 2 as in the fixture.
  const int32_t r = new_model(e, add_name(e, "rm"));
  e.st.models[r].size = 1;
  evaluate(e, call(e, fun_lambdaf, {num(e, 1), num(e, 1)}));
  EXPECT_EQ(out.lines, one_error("function argument: lambdaf non matrix-type model "));
}

// ---- history and time statistics -------------------------------------------------------

class statistics_test : public functions_test {
 protected:
  // Stores x as the value of the next step of each variable and records it.
  void record_step(engine& en, std::initializer_list<int32_t> vars, real x) {
    // The ring position of the step before is kept, because recording compares the new value with
    // the old one to count crossings of the threshold.
    const int32_t previous = en.ev.ring;
    ++en.ev.step;
    // The position wraps round at the end of the history. Step and position move once per call,
    // however many variables are recorded, so variables passed together share the same step.
    en.ev.ring = (en.ev.ring + 1) % history_size;
    for (int32_t v : vars) {
      en.st.vars[v].value = x;
      record_statistics(en, v, previous);
    }
  }
  void record_step(engine& en, int32_t v, real x) { record_step(en, {v}, x); }
  // A variable that starts at x0 at step 0: a constant, or derived.
  int32_t start(engine& en, bool derived, real x0) {
    const int32_t v = new_var(en, add_name(en, derived ? "d" : "c"));
    // The kind of definition decides how the variable is treated: a constant makes it a state
    // variable, a reference to another variable a derived one. The tests store the values
    // themselves, so the definition is not evaluated for them.
    en.st.vars[v].def = derived ? term{tag_var, 1} : term{tag_real, new_real(en, x0)};
    en.st.vars[v].initial = en.st.vars[v].value = x0;
    en.ev.step = 0;
    en.ev.ring = 0;
    // Comes last, because the restart counts the current value as the first one and needs the step
    // and ring position already at 0.
    reset_statistics(en, v);
    return v;
  }
};

TEST_F(statistics_test, CountsExtinctionsAndRecolonisations) {
  // 5, 0, 0, 3, 0 over steps 0..4, threshold 1: the same counts for a state
  // and a derived variable, in kavc and in kav.
  capture_output kav_out;
  auto kav_engine = make_engine(program_kind::kav, kav_out);
  for (engine* en : {&e, kav_engine.get()}) {
    for (bool derived : {false, true}) {
      SCOPED_TRACE(std::string(en == &e ? "kavc" : "kav") + (derived ? " derived" : " state"));
      const int32_t v = start(*en, derived, 5);
      for (real x : {0.0L, 0.0L, 3.0L, 0.0L}) record_step(*en, v, x);
      const time_statistics& s = en->st.vars[v].stats;
      // The series falls below 1 at steps 1 and 4, rises at step 3 and is first below at step 1.
      // Both steps from above the threshold lead down, which gives 1; of the two steps from below,
      // one leads up, which gives 0.5.
      EXPECT_EQ(s.zero_count, 3);
      EXPECT_EQ(s.down_cross, 2);
      EXPECT_EQ(s.up_cross, 1);
      EXPECT_EQ(s.ext_time, 1);
      const derived_statistics d = derive_statistics(s);
      EXPECT_EQ(d.extrate, 1);
      EXPECT_EQ(d.immrate, 0.5L);
      EXPECT_NEAR(static_cast<double>(d.mean), 1.6, 1e-15);
      EXPECT_NEAR(static_cast<double>(d.variance), 5.3, 1e-15);  // (34 - 1.6 * 8) / 4
      EXPECT_EQ(d.meanz, 4);                                      // (5 + 3) / 2
      EXPECT_EQ(d.variancez, 2);                                  // (34 - 64 / 2) / 1
    }
  }
}

// Right after a restart one value is counted: it is the mean (and the
// mean above the threshold when it lies above), with no spread and no rates.
TEST_F(statistics_test, RestartCountsTheCurrentValueAlone) {
  struct restart_case {
    real x0;
    real meanz;
  };
  // The threshold is 1, so 5 counts towards the mean above it and 0.5 does not, which leaves that
  // mean at 0.
  for (const restart_case c : {restart_case{5, 5}, {0.5L, 0}}) {
    const derived_statistics d = derive_statistics(e.st.vars[start(e, true, c.x0)].stats);
    EXPECT_EQ(d.mean, c.x0);
    EXPECT_EQ(d.meanz, c.meanz);
    for (real zero : {d.variance, d.variancez, d.skewness, d.extrate, d.immrate}) EXPECT_EQ(zero, 0) << c.x0;
  }
}

TEST_F(statistics_test, FunctionsReadTheRecord) {
  const int32_t v = start(e, false, 5);
  // The same series as in the counting test, so the functions must return the figures found there
  // in the record.
  for (real x : {0.0L, 0.0L, 3.0L, 0.0L}) record_step(e, v, x);
  const term x{tag_var, v};
  EXPECT_EQ(eval(call(e, fun_textf, {x})), 1);
  EXPECT_EQ(eval(call(e, fun_nzf, {x})), 3);
  EXPECT_EQ(eval(call(e, fun_nef, {x})), 2);
  EXPECT_EQ(eval(call(e, fun_nif, {x})), 1);
  EXPECT_EQ(eval(call(e, fun_extratef, {x})), 1);
  EXPECT_EQ(eval(call(e, fun_immratef, {x})), 0.5L);
  EXPECT_EQ(eval(call(e, fun_meanzf, {x})), 4);
  EXPECT_EQ(eval(call(e, fun_variancezf, {x})), 2);
  // The standard deviation over the mean, both taken above the threshold: the root of 2 over 4.
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_cvzf, {x}))), std::sqrt(2.0) / 4, 1e-15);
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_meanf, {x}))), 1.6, 1e-15);
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_variancef, {x}))), 5.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_cvf, {x}))), std::sqrt(5.3) / 1.6, 1e-15);
  EXPECT_EQ(eval(call(e, fun_skewnessf, {x})), 0);  // kept for derived variables only
  EXPECT_TRUE(messages().empty());
}

TEST_F(statistics_test, CvIsZeroForAZeroMean) {
  // A constant zero makes both means 0, and the ratio of deviation to mean would divide by zero;
  // the functions give 0 in its place.
  const int32_t v = start(e, false, 0);
  record_step(e, v, 0);
  EXPECT_EQ(eval(call(e, fun_cvf, {term{tag_var, v}})), 0);
  EXPECT_EQ(eval(call(e, fun_cvzf, {term{tag_var, v}})), 0);
}

TEST_F(statistics_test, KavcKeepsTheSkewnessOfDerivedVariables) {
  const std::vector<real> values = {5, 0, 0, 3, 0, 9, 8, 8.5L, 9};
  capture_output kav_out;
  auto kav_engine = make_engine(program_kind::kav, kav_out);
  const int32_t in_kavc = start(e, true, values[0]);
  const int32_t in_kav = start(*kav_engine, true, values[0]);
  for (size_t k = 1; k < values.size(); ++k) {
    // Both engines receive the same values, so a difference in the result can only come from the
    // kind of program.
    record_step(e, in_kavc, values[k]);
    record_step(*kav_engine, in_kav, values[k]);
  }
  // Sum of cubed deviations over (n * sd^3), with the variance's divisor n.
  real mean = 0;
  for (real x : values) mean += x;
  mean /= values.size();
  real squares = 0, cubes = 0;
  for (real x : values) {
    squares += (x - mean) * (x - mean);
    cubes += (x - mean) * (x - mean) * (x - mean);
  }
  // Nine values give n = 8, the number of steps after the first value.
  const real n = values.size() - 1;
  const real variance = squares / n;
  const real expected = cubes / (std::sqrt(variance * variance * variance) * n);
  // Makes sure that the series is skewed; with an expected value of 0 the two programs could not
  // be told apart.
  EXPECT_LT(expected, 0);  // a long lower tail
  EXPECT_NEAR(static_cast<double>(derive_statistics(e.st.vars[in_kavc].stats).skewness), static_cast<double>(expected), 1e-15);
  EXPECT_EQ(derive_statistics(kav_engine->st.vars[in_kav].stats).skewness, 0);
}

TEST_F(statistics_test, FirstStepsUpToTobsAreIgnoredByStateVariables) {
  // Set before the variables start, so that it is in force for every recorded step.
  e.settings.tobs = 2;
  const int32_t state = start(e, false, 5);
  const int32_t derived = start(e, true, 5);
  // The two variables are recorded in one call. Separate calls would advance the step twice and
  // put the restart at the wrong value.
  for (real x : {0.0L, 7.0L, 0.0L, 4.0L}) record_step(e, {state, derived}, x);
  // The state variable restarted at step 2 (value 7) and counts 2 steps.
  const time_statistics& s = e.st.vars[state].stats;
  EXPECT_EQ(s.s1, 11);
  // Times count from the restart: the zero falls at step 3, one step after step 2. The mean below
  // is (7 + 0 + 4) / 3, because the value at the restart is included.
  EXPECT_EQ(s.ext_time, 1);
  EXPECT_EQ(s.zero_count, 1);
  EXPECT_EQ(derive_statistics(s).mean, 11.0L / 3);
  // kavc counts the derived variable from initialisation: 4 steps.
  const time_statistics& d = e.st.vars[derived].stats;
  EXPECT_EQ(d.s1, 16);
  EXPECT_EQ(d.ext_time, 1);
  EXPECT_EQ(d.zero_count, 2);
  // The starting value and the four recorded ones: (5 + 0 + 7 + 0 + 4) / 5.
  EXPECT_EQ(derive_statistics(d).mean, 16.0L / 5);
}

TEST_F(statistics_test, PrevfLooksBackThroughTheHistoryRing) {
  const int32_t v = start(e, false, 100);
  const term x{tag_var, v};
  auto prevf = [&](real k) { return eval(call(e, fun_prevf, {x, num(e, k)})); };
  // Each value equals its step number, so a result tells directly which step was read; the initial
  // 100 stands out.
  for (int step = 1; step <= 3; ++step) record_step(e, v, step);
  EXPECT_EQ(prevf(0), 3);
  // The distance is truncated: 2.9 means 2 steps back from step 3, which is step 1. Rounding to 3
  // would give the initial 100.
  EXPECT_EQ(prevf(2.9L), 1);
  EXPECT_EQ(prevf(3), 100);
  EXPECT_EQ(prevf(5), 100);  // further back than step 0: the initial value
  for (int step = 4; step <= 250; ++step) record_step(e, v, step);
  EXPECT_EQ(prevf(0), 250);
  // After 250 steps the oldest reachable value is 100 steps back, at step 150. The next loop shows
  // that 101 is refused.
  EXPECT_EQ(prevf(100), 150);
  EXPECT_TRUE(messages().empty());
  // Too far, negative, beyond the integer range and undefined: each must be refused before it is
  // used as an index into the ring.
  for (real k : {101.0L, -1.0L, 1e30L, nan}) {
    EXPECT_EQ(prevf(k), 0);
    EXPECT_EQ(messages(), one_error("function argument: prevf " + message_number(k)));
  }
}

TEST_F(statistics_test, GrowthRateIsTheGeometricMeanFactorPerStep) {
  const int32_t v = start(e, false, 3);
  const term x{tag_var, v};
  // At step 0 no step has been made over which to average, and the result is 0.
  EXPECT_EQ(eval(call(e, fun_gratef, {x})), 0);
  for (real value : {6.0L, 12.0L, 24.0L}) record_step(e, v, value);
  // Three steps from 3 to 24 make a factor of 8, whose cube root is 2.
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_gratef, {x}))), 2.0, 1e-15);
  record_step(e, v, 0);  // ln0(0) is 0
  // With the logarithm of the last value taken as 0, the exponent is (0 - ln 3) / 4 and the result
  // about 0.76.
  EXPECT_NEAR(static_cast<double>(eval(call(e, fun_gratef, {x}))),
              std::exp(-std::log(3.0) / 4), 1e-15);
}

// ---- variable-argument check -------------------------------------------------------------

TEST_F(functions_test, CheckReportsTheFirstCallOfEachStatisticFunction) {
  const term x = var(e, "x");
  // meanf(x) + meanf(2) * prevf(3, 1) + cvf(x + 1) + nzf(4): meanf's first
  // call is fine; prevf and cvf are reported in the order checked; nzf is
  // not checked.
  const term t = op2(e, op_add,
                     op2(e, op_add,
                         op2(e, op_add, call(e, fun_meanf, {x}),
                             op2(e, op_mul, call(e, fun_meanf, {num(e, 2)}),
                                 call(e, fun_prevf, {num(e, 3), num(e, 1)}))),
                         call(e, fun_cvf, {op2(e, op_add, x, num(e, 1))})),
                     call(e, fun_nzf, {num(e, 4)}));
  // The check is called directly and not through eval, so the output has to be cleared here.
  out.clear();
  check_variable_arguments(e, t);
  // The first call of meanf names a variable, so meanf(2) passes unreported. For cvf the argument
  // x + 1 is an expression and not a name, and is reported.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Error: Eval - variable name expected in function prevf",
                            "Error: Eval - variable name expected in function cvf"}));
}

TEST_F(functions_test, CheckLooksAtTheFirstCallOnly) {
  const term x = var(e, "x");
  const term fine_first = op2(e, op_add, call(e, fun_textf, {x}), call(e, fun_textf, {num(e, 1)}));
  out.clear();
  // The second call, textf(1), is faulty but goes unreported because the first one is fine.
  check_variable_arguments(e, fine_first);
  EXPECT_TRUE(messages().empty());
  const term bad_first = op2(e, op_add, call(e, fun_textf, {num(e, 1)}), call(e, fun_textf, {x}));
  check_variable_arguments(e, bad_first);
  // With the order reversed the faulty call comes first and is reported once. The output was empty
  // just before, so it needed no clearing.
  EXPECT_EQ(messages(), one_error("variable name expected in function textf"));
}

}  // namespace
}  // namespace kav
