/*
 * Checks how a model is carried through time: in which order derived variables are worked out,
 * which values a step reads, what gets recorded and how a run is started again. A test defines
 * variables and models, from hand-built terms or by compiling text, then calls initialise, which
 * builds the order and the values of time 0, and after that advance_step. Definitions must be in
 * place before initialise. Tests on the fixture share its engine e, its store st and the captured
 * lines in out. For restarts the engine's state is flattened into snapshots that are compared
 * exactly.
 */
#include "jeval_step.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcompil.h"
#include "jeval.h"
#include "jeval_functions.h"
#include "term_builder.h"

namespace kav {
namespace {

using testing::add_free_relation;
using testing::add_matrix_model;
using testing::add_relation_model;
using testing::call;
using testing::capture_output;
using testing::declare_function;
using testing::define;
using testing::engine_test;
using testing::fatal_stop;
using testing::num;
using testing::op1;
using testing::op2;
using testing::set_body;
using testing::var;

class step_test : public engine_test {
 protected:
  // Goes by name, so it also serves compiled models, where the test holds no term. Pass a name the
  // model already has: var is also the call by which tests introduce a variable.
  real value(std::string_view name) { return st.vars[var(e, name).value].value; }
  std::vector<std::string> order_names() const {
    std::vector<std::string> names;
    // The order counts from 0 and holds variable indices, whereas the store's own tables are
    // numbered from 1.
    for (int32_t k = 0; k < e.ev.order_nb; ++k) names.push_back(name_text(e, st.vars[e.ev.order[k]].name));
    return names;
  }
  // Time is a variable the engine itself owns, so its term is made from the stored index instead
  // of being defined.
  term t() const { return {tag_var, st.time_var}; }
};

// Variables are created in the order the compiler creates them: a defvar
// line reads its expression before its names.

TEST_F(step_test, DerivedVariablesFollowTheirReferences) {
  // a = b + 1, b = 2 * c, c = t
  const term b = var(e, "b");
  // Variables come into being as b, a, c, so neither creation order nor its reverse gives the
  // expected c, b, a; only following the references does.
  define(e, "a", op2(e, op_add, b, num(e, 1)));
  const term c = var(e, "c");
  define(e, "b", op2(e, op_mul, num(e, 2), c));
  define(e, "c", t());
  initialise(e);
  EXPECT_EQ(order_names(), (std::vector<std::string>{"c", "b", "a"}));
  // At time 0, c = 0 and b = 2 * 0, which leaves a = 0 + 1. After one step t is 1, so c = 1, b = 2
  // and a = 3, which needs the three evaluated in exactly this order.
  EXPECT_EQ(value("a"), 1);
  advance_step(e);
  EXPECT_EQ(value("c"), 1);
  EXPECT_EQ(value("b"), 2);
  EXPECT_EQ(value("a"), 3);
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(step_test, LevelsKeepIndexOrderWithinALevel) {
  // u1 = u2 + 1, u2 = 2 * t, u3 = u1 + u2 + u4, u4 = 3 * u1
  const term u2 = var(e, "u2");
  const term u1 = define(e, "u1", op2(e, op_add, u2, num(e, 1)));
  define(e, "u2", op2(e, op_mul, num(e, 2), t()));
  const term u4 = var(e, "u4");
  define(e, "u3", op2(e, op_add, op2(e, op_add, u1, u2), u4));
  // Creation order is u2, u1, u4, u3. Here u2 needs t alone, u1 needs u2, u4 needs u1, and u3
  // needs the other three. With t = 1 this gives u2 = 2, u1 = 2 + 1, u4 = 3 * 3 and u3 = 3 + 2 + 9
  // = 14.
  define(e, "u4", op2(e, op_mul, num(e, 3), u1));
  initialise(e);
  EXPECT_EQ(order_names(), (std::vector<std::string>{"u2", "u1", "u4", "u3"}));
  advance_step(e);
  EXPECT_EQ(value("u2"), 2);
  EXPECT_EQ(value("u1"), 3);
  EXPECT_EQ(value("u4"), 9);
  EXPECT_EQ(value("u3"), 14);
}

TEST_F(step_test, CyclingDefinitionsAreReportedOnceAndLeaveNoOrder) {
  // a = b, b = a
  const term b = var(e, "b");
  const term a = define(e, "a", b);
  define(e, "b", a);
  define(e, "ok", op2(e, op_add, t(), num(e, 1)));
  initialise(e);
  // The whole output is compared, so a second line for b, the other member of the same cycle,
  // would fail the test.
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - cycling definition of variable a"});
  // The variable ok lies outside the cycle and could be evaluated, but the order is all or
  // nothing: one cycle empties it.
  EXPECT_EQ(e.ev.order_nb, 0);
  EXPECT_TRUE(e.ev.error);
}

TEST_F(step_test, ADefinitionReferringToItselfIsACycle) {
  const term x = var(e, "x");
  define(e, "x", op2(e, op_add, x, num(e, 1)));
  initialise(e);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - cycling definition of variable x"});
}

// A reference to y creates the variable without a definition. That empties the order, yet the
// constant k must still receive its value 4, so initialisation has to go on after the message.
TEST_F(step_test, AnUndefinedVariableStopsTheOrderButNotInitialisation) {
  const term y = var(e, "y");
  define(e, "x", op2(e, op_add, y, num(e, 1)));
  const term k = define(e, "k", num(e, 4));
  initialise(e);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - variable y not initialized"});
  EXPECT_EQ(e.ev.order_nb, 0);
  EXPECT_EQ(st.vars[k.value].value, 4);
}

TEST_F(step_test, AfterAnErrorTheOldOrderIsGone) {
  const term b = var(e, "b");
  define(e, "a", op2(e, op_add, b, num(e, 1)));
  define(e, "b", t());
  initialise(e);
  EXPECT_EQ(e.ev.order_nb, 2);
  // A self-reference turns a model that had a valid order of two into a cyclic one. The second
  // initialise must drop the earlier order; otherwise steps would go on using a list that no
  // longer fits the definitions.
  define(e, "c", var(e, "c"));
  initialise(e);
  EXPECT_EQ(e.ev.order_nb, 0);
}

// A definition mentioning n different variables v1..vn, each a constant.
term sum_of_new_variables(engine& e, int n) {
  // The sum starts from the constant 0, which adds no reference, so the finished term mentions
  // exactly n variables and its value is n(n + 1) / 2. The new variables get their indices before
  // the variable that will hold the sum.
  term sum = num(e, 0);
  for (int k = 1; k <= n; ++k) sum = op2(e, op_add, sum, define(e, "v" + std::to_string(k), num(e, k)));
  return sum;
}

TEST_F(step_test, AHundredReferencesAreAllowed) {
  define(e, "big", sum_of_new_variables(e, 100));
  initialise(e);
  EXPECT_TRUE(out.lines.empty());
  // 100 * 101 / 2 = 5050. A reference lost at the limit would leave one of the constants out of
  // the order's reckoning, and the missing message shows that 100 itself is still accepted.
  EXPECT_EQ(value("big"), 5050);
}

TEST_F(step_test, MoreThanAHundredReferencesEndKavc) {
  define(e, "big", sum_of_new_variables(e, 101));
  // With the fixture's engine the 101st reference makes initialise leave by an exception, so the
  // message must have been written before the throw.
  EXPECT_THROW(initialise(e), fatal_stop);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - graph of variables too large"});
}

TEST(update_order_in_kav, MoreThanAHundredReferencesLeaveNoOrder) {
  capture_output out;
  // This test makes its own engine because the program kind decides the outcome: for kav the same
  // excess must let initialise return normally, with an empty order.
  auto eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  define(e, "big", sum_of_new_variables(e, 101));
  define(e, "ok", num(e, 2));
  initialise(e);
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - graph of variables too large"});
  EXPECT_EQ(e.ev.order_nb, 0);
  // The variable ok was created last, so var_nb - 1 is big. Its count stops at the full list and
  // does not become 101.
  EXPECT_EQ(e.ev.dep_nb[e.st.var_nb - 1], max_dependencies);
}

TEST_F(step_test, SearchThroughRecursiveFunctionsEnds) {
  // f(x) = g(x) + y, g(x) = f(x) * w: z = f(1) depends on y and w.
  const auto f = declare_function(e, "f", 1);
  const auto g = declare_function(e, "g", 1);
  const term y = define(e, "y", num(e, 2));
  const term w = define(e, "w", num(e, 3));
  // Each body calls the other function, so a search that entered bodies without remembering where
  // it had been would go round for ever. It must end and list y and w once each.
  set_body(e, f, op2(e, op_add, call(e, g.index, {f.formals[0]}), y));
  set_body(e, g, op2(e, op_mul, call(e, f.index, {g.formals[0]}), w));
  const term z = define(e, "z", call(e, f.index, {num(e, 1)}));
  initialise(e);
  EXPECT_EQ(e.ev.dep_nb[z.value], 2);
  EXPECT_EQ(e.ev.dep[z.value][0], y.value);
  EXPECT_EQ(e.ev.dep[z.value][1], w.value);
  // y and w are constants and do not appear in the order, which leaves z alone.
  EXPECT_EQ(order_names(), std::vector<std::string>{"z"});
  // The dependency search accepts the recursion; this message comes from evaluating z at time 0,
  // since f and g have no case that ends them.
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - recursion too deep in function f"});
}

TEST_F(step_test, TheSearchFollowsFunctionBodiesButNotOtherDefinitions) {
  // h(x) = x * q; p = h(2); q = r + 1; r = t: p mentions q only.
  const auto h = declare_function(e, "h", 1);
  const term q = var(e, "q");
  set_body(e, h, op2(e, op_mul, h.formals[0], q));
  const term p = define(e, "p", call(e, h.index, {num(e, 2)}));
  const term r = var(e, "r");
  define(e, "q", op2(e, op_add, r, num(e, 1)));
  define(e, "r", t());
  initialise(e);
  // The body of h is searched because p calls it, and that yields q. The definition of q is not
  // entered, so r is missing here; it still comes first in the order, through q's own list. At t =
  // 1, r = 1, q = 2 and p = 2 * 2.
  EXPECT_EQ(e.ev.dep_nb[p.value], 1);
  EXPECT_EQ(e.ev.dep[p.value][0], q.value);
  EXPECT_EQ(order_names(), (std::vector<std::string>{"r", "q", "p"}));
  advance_step(e);
  EXPECT_EQ(value("p"), 4);
}

// ---- compiled models ----------------------------------------------------------------

class compiled_step_test : public step_test {
 protected:
  void compile_text(const char* text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A failed assertion returns from this helper alone: initialise is then skipped, but the
    // calling test goes on unless it checks for the failure. The compiler's messages are printed
    // with it.
    ASSERT_TRUE(compile(e, lines)) << ::testing::PrintToString(out.lines);
    initialise(e);
  }
};

// One class whose matrix entry is 1, so the model leaves its variable alone.
constexpr const char* one_class_model =
    "defmod pop(1)\nmat: m\nvec: w\n\ndefmat m(1)\n1\n\ndefvec w(1)\nn\n\ndefvar n = 1\n\n";

TEST_F(compiled_step_test, OrderOfTheFirstExample) {
  compile_text((std::string(one_class_model) +
                "defvar a = b + 1\n\ndefvar b = 2 * c\n\ndefvar c = t\n").c_str());
  // The order must be the same as for the hand-built terms. The variable n of the leading model is
  // moved by that model, so it has no place among the derived ones.
  EXPECT_EQ(order_names(), (std::vector<std::string>{"c", "b", "a"}));
  advance_step(e);
  EXPECT_EQ(value("c"), 1);
  EXPECT_EQ(value("b"), 2);
  EXPECT_EQ(value("a"), 3);
}

TEST_F(compiled_step_test, OrderOfTheSecondExample) {
  compile_text((std::string(one_class_model) +
                "defvar u1 = u2 + 1\n\ndefvar u2 = 2 * t\n\ndefvar u3 = u1 + u2 + u4\n\n"
                "defvar u4 = 3 * u1\n").c_str());
  EXPECT_EQ(order_names(), (std::vector<std::string>{"u2", "u1", "u4", "u3"}));
  advance_step(e);
  EXPECT_EQ(value("u2"), 2);
  EXPECT_EQ(value("u1"), 3);
  EXPECT_EQ(value("u4"), 9);
  EXPECT_EQ(value("u3"), 14);
}

TEST_F(compiled_step_test, MatrixEntriesSeeTheDerivedValuesOfThePreviousStep) {
  // j' = f * a, a' = j; f = 1 + t; the derived d = j + a uses the classes of
  // the same step.
  compile_text(
      "defmod pop(2)\nmat: m\nvec: w\n\ndefmat m(2)\n0, f#\n1, 0\n\ndefvec w(2)\nj, a\n\n"
      "defvar j = 1\n\ndefvar a = 1\n\ndefvar f = 1 + t\n\ndefvar d = j + a\n");
  EXPECT_EQ(value("d"), 2);
  advance_step(e);  // f was 1: j = 1, a = 1
  EXPECT_EQ(value("j"), 1);
  EXPECT_EQ(value("d"), 2);
  advance_step(e);  // f was 2: j = 2, a = 1
  // The product is formed from the old classes. With j = 1, a = 1 and f = 2, the new j is 2 while
  // a takes the old j, 1; updating j first would have made a 2.
  EXPECT_EQ(value("j"), 2);
  EXPECT_EQ(value("a"), 1);
  EXPECT_EQ(value("d"), 3);
}

// A Monte Carlo worker's copy of the engine takes only the used part of the
// step plans. Model 1 is a relation model, so the matrix model's plan is
// not the first; its matrix has an evaluated entry, a constant and zeros.
TEST_F(compiled_step_test, ACopyStepsAsTheOriginal) {
  compile_text(
      "defmod grow(1)\nrel: rx\n\ndefrel rx\nx = 1.5 * x\n\ndefvar x = 2\n\n"
      "defmod pop(3)\nmat: m\nvec: w\n\ndefmat m(3)\n0, 0, f\n0.5, 0, 0\n0, 0.25, 0.9\n\n"
      "defvec w(3)\nj, s, a\n\ndefvar j = 10\n\ndefvar s = 4\n\ndefvar a = 3\n\n"
      "defvar f = 2 + t\n");
  // Copying after initialise matters: the copy takes over the order, the step plans and the values
  // of time 0 without preparing them again.
  const auto copy = std::make_unique<engine>(e);
  // The engines move in turn, so a copy still tied to the original's state would drift from it. In
  // the first step f = 2, giving j = 2 * 3 = 6, s = 10 / 2 = 5 and a = 4 / 4 + 0.9 * 3 = 3.7; in
  // the second f = 3 and j = 11.1.
  for (int step = 1; step <= 6; ++step) {
    advance_step(e);
    advance_step(*copy);
    for (const char* name : {"x", "j", "s", "a"})
      EXPECT_EQ(copy->st.vars[var(*copy, name).value].value, value(name)) << name << " at " << step;
  }
  // f was 2..7: j = f a, s = j / 2, a = s / 4 + 0.9 a, worked out in fractions
  EXPECT_NEAR(value("j"), 52.39549L, 1e-15L);
}

// ---- the step ---------------------------------------------------------------------

TEST_F(step_test, MatrixModelMultipliesItsPopulation) {
  const term juv = define(e, "juv", num(e, 10));
  const term ad = define(e, "ad", num(e, 5));
  const term fec = define(e, "fec", num(e, 1.5L));
  // Entries are listed row by row and stored from index 1, so fec, the second one, becomes
  // value[1][2]. One step gives juv = 1.5 * 5 = 7.5 and ad = 0.5 * 10 + 0.8 * 5 = 9, a population
  // of 16.5.
  const int32_t m = add_matrix_model(e, "pop", 2, {num(e, 0), fec, num(e, 0.5L), num(e, 0.8L)}, {juv, ad});
  initialise(e);
  EXPECT_EQ(st.models[m].initial_pop, 15);
  EXPECT_EQ(st.mats[st.models[m].matrix].value[1][2], 1.5L);
  advance_step(e);
  EXPECT_EQ(value("juv"), 7.5L);
  EXPECT_EQ(value("ad"), 9);
  EXPECT_EQ(st.models[m].pop, 16.5L);
  EXPECT_EQ(value("t"), 1);
  EXPECT_EQ(e.ev.step, 1);
}

TEST_F(step_test, ModelsSeeTheDerivedValuesOfThePreviousStep) {
  // n' = n + d, d = 10 * t + n: at step k, d uses n of step k, and the
  // relation uses d of step k - 1.
  const term n = define(e, "n", num(e, 1));
  const term d = var(e, "d");
  add_relation_model(e, "m", {{n, op2(e, op_add, n, d)}});
  define(e, "d", op2(e, op_add, op2(e, op_mul, num(e, 10), t()), n));
  initialise(e);
  // 10 * 0 + 1. If the next step worked out d before the relation, with t already 1, d would be 11
  // and n would become 12 instead of 2.
  EXPECT_EQ(value("d"), 1);
  advance_step(e);  // n = 1 + 1 = 2; d = 10 + 2
  EXPECT_EQ(value("n"), 2);
  EXPECT_EQ(value("d"), 12);
  advance_step(e);  // n = 2 + 12; d = 20 + 14
  EXPECT_EQ(value("n"), 14);
  EXPECT_EQ(value("d"), 34);
}

TEST_F(step_test, ModelsAndFreeRelationsMoveSynchronously) {
  // Two models and a free relation reading each other's previous values.
  const term x = define(e, "x", num(e, 1));
  const term y = define(e, "y", num(e, 10));
  const term z = define(e, "z", num(e, 100));
  add_relation_model(e, "mx", {{x, op2(e, op_add, y, z)}});
  add_relation_model(e, "my", {{y, op2(e, op_add, x, z)}});
  add_free_relation(e, "rz", z, op2(e, op_add, x, y));
  initialise(e);
  advance_step(e);
  EXPECT_EQ(value("x"), 110);
  // y adds the old x to z: 1 + 100. Had the first model's result been stored at once, y would be
  // 110 + 100 = 210.
  EXPECT_EQ(value("y"), 101);
  EXPECT_EQ(value("z"), 11);
  EXPECT_EQ(st.models[1].pop, 110);
}

TEST_F(step_test, ErrorsInAStepAreReportedEachStepAndTheStepCompletes) {
  const term x = define(e, "x", num(e, 1));
  add_relation_model(e, "m", {{x, op2(e, op_div, x, num(e, 0))}});
  initialise(e);
  for (int k = 0; k < 3; ++k) advance_step(e);
  // Division by zero yields 0, so x is 0 from the first step on and 0 / 0 is reported again in the
  // next two. There are three lines for three steps, so initialise did not evaluate the relation.
  EXPECT_EQ(out.lines, std::vector<std::string>(3, "Error: Eval - divide by 0"));
  EXPECT_EQ(e.ev.step, 3);
  EXPECT_EQ(value("x"), 0);
}

TEST_F(step_test, StatisticsRecordStateVariablesThenDerivedOnes) {
  const term n = define(e, "n", num(e, 5));
  add_relation_model(e, "m", {{n, op2(e, op_mul, n, num(e, 2))}});
  define(e, "half", op2(e, op_div, n, num(e, 2)));
  initialise(e);
  for (int k = 0; k < 3; ++k) advance_step(e);
  // Time 0 is recorded by initialise, so three steps leave four values in the sum.
  EXPECT_EQ(st.vars[var(e, "n").value].stats.s1, 5 + 10 + 20 + 40);
  EXPECT_EQ(st.vars[var(e, "half").value].stats.s1, (5 + 10 + 20 + 40) / 2.0L);
  // The history is indexed by step: half runs 2.5, 5, 10, 20, and entry 3 belongs to the third
  // step.
  EXPECT_EQ(st.vars[var(e, "half").value].history[3], 20);
  EXPECT_EQ(st.vars[st.time_var].stats.s1, 0);  // t is never recorded
}

TEST_F(step_test, EvaluateDerivedRecordsNothing) {
  const term n = define(e, "n", num(e, 5));
  define(e, "twice", op2(e, op_mul, n, num(e, 2)));
  initialise(e);
  // Changing the value behind the engine's back makes the two effects separable: twice must follow
  // to 14, while its sum keeps the 2 * 5 recorded at time 0.
  st.vars[n.value].value = 7;
  evaluate_derived(e);
  EXPECT_EQ(value("twice"), 14);
  EXPECT_EQ(st.vars[var(e, "twice").value].stats.s1, 10);
}

TEST_F(step_test, HalfBuiltModelsDoNotBreakTheStep) {
  // What a failed compilation may leave: a matrix model without vector, a
  // relation model whose relations are missing, a relation without variable.
  const int32_t m1 = new_model(e, add_name(e, "m1"));
  st.models[m1].size = 2;
  st.models[m1].matrix = new_mat(e, add_name(e, "a"), 2);
  const int32_t m2 = new_model(e, add_name(e, "m2"));
  st.models[m2].size = 3;
  st.models[m2].relations[1] = new_rel(e, add_name(e, "r1"));
  initialise(e);
  advance_step(e);
  EXPECT_EQ(e.ev.step, 1);
  EXPECT_EQ(st.models[m2].pop, 0);
}

// ---- reinitialisation ------------------------------------------------------------------

// Everything a trajectory changes, for comparison.
struct snapshot {
  std::vector<real> values;
  std::vector<int32_t> counts;
  // Comparison is exact and covers the lengths too. A NaN in values would make a snapshot unequal
  // even to itself.
  bool operator==(const snapshot&) const = default;
};

// Values are written in a fixed sequence without labels, so two snapshots are comparable only for
// the same model. A field that a step changes and a restart must reset belongs here, or the
// restart tests will not notice it.
snapshot take_snapshot(const engine& e) {
  snapshot s;
  const store& st = e.st;
  for (int32_t v = 1; v <= st.var_nb; ++v) {
    const variable_record& r = st.vars[v];
    const time_statistics& x = r.stats;
    const derived_statistics d = derive_statistics(x);
    s.values.insert(s.values.end(), {r.initial, r.value, x.s1, x.s2, x.s3, x.z1, x.z2, d.mean,
                                     d.variance, d.skewness, d.meanz, d.variancez, d.extrate, d.immrate});
    s.values.insert(s.values.end(), r.history.begin(), r.history.end());
    s.counts.insert(s.counts.end(), {x.ext_time, x.zero_count, x.down_cross, x.up_cross, x.counted,
                                     x.last_below, x.third_moment});
  }
  for (int32_t k = 1; k <= st.rel_nb; ++k) s.values.insert(s.values.end(), {st.rels[k].initial, st.rels[k].value});
  for (int32_t k = 1; k <= st.vec_nb; ++k)
    for (int32_t i = 1; i <= st.vecs[k].size; ++i) s.values.insert(s.values.end(), {st.vecs[k].initial[i], st.vecs[k].value[i]});
  for (int32_t k = 1; k <= st.mat_nb; ++k)
    for (int32_t i = 1; i <= st.mats[k].size; ++i)
      for (int32_t j = 1; j <= st.mats[k].size; ++j)
        s.values.insert(s.values.end(), {st.mats[k].initial[i][j], st.mats[k].value[i][j]});
  for (int32_t k = 1; k <= st.model_nb; ++k) s.values.insert(s.values.end(), {st.models[k].initial_pop, st.models[k].pop});
  // The generator is part of the state: equal variables with a different generator would part at
  // the next draw.
  const generator_state& g = e.rng;
  s.counts.insert(s.counts.end(), g.ma.begin(), g.ma.end());
  s.counts.insert(s.counts.end(), {g.inext, g.inextp, g.gauss_cached, g.binom_n_old, e.ev.step, e.ev.ring});
  s.values.insert(s.values.end(), {g.poisson_m_old, g.binom_p_old});
  return s;
}

TEST_F(step_test, ReinitialiseReproducesTheInitialisedStateDrawsIncluded) {
  // A stochastic relation model, a stochastic matrix model and a stochastic
  // derived variable.
  const term n = define(e, "n", num(e, 20));
  add_relation_model(e, "pva", {{n, op2(e, op_add, call(e, fun_binomf, {n, num(e, 0.8L)}),
                                       call(e, fun_poissonf, {n, num(e, 0.3L)}))}});
  const term j = define(e, "j", num(e, 10));
  const term a = define(e, "a", num(e, 4));
  const term noise = var(e, "noise");
  add_matrix_model(e, "mat", 2,
                   {num(e, 0), call(e, fun_gaussf, {num(e, 1.2L), num(e, 0.1L)}), noise, num(e, 0.8L)},
                   {j, a});
  define(e, "noise", op2(e, op_mul, num(e, 0.5L), op1(e, op_rand, num(e, 1))));
  initialise(e);
  const snapshot initialised = take_snapshot(e);
  for (int k = 0; k < 3; ++k) advance_step(e);
  const snapshot after_three_steps = take_snapshot(e);
  // Guards the comparisons below: a snapshot that missed what steps change would make them pass
  // without proving anything.
  EXPECT_NE(after_three_steps, initialised);
  advance_step(e);
  const snapshot fourth = take_snapshot(e);

  reinitialise(e);
  EXPECT_EQ(take_snapshot(e), initialised);
  for (int k = 0; k < 3; ++k) advance_step(e);
  // Running on after the restart also tests what a snapshot leaves out, since a leftover value
  // would alter these steps or the fourth.
  EXPECT_EQ(take_snapshot(e), after_three_steps);
  advance_step(e);
  EXPECT_EQ(take_snapshot(e), fourth);
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(step_test, InitialiseRestartsTheDrawsFromTheCurrentSeed) {
  const term n = define(e, "n", num(e, 20));
  add_relation_model(e, "m", {{n, call(e, fun_poissonf, {num(e, 1), n})}});
  auto trajectory = [&] {
    initialise(e);
    std::vector<real> values;
    for (int k = 0; k < 5; ++k) {
      advance_step(e);
      values.push_back(value("n"));
    }
    return values;
  };
  const std::vector<real> first = trajectory();
  // The second run begins with a generator that five steps have already used, so equality requires
  // initialise to reseed it. A changed current_seed then has to take effect through the same path.
  EXPECT_EQ(trajectory(), first);
  e.rng.current_seed = 1619;
  EXPECT_NE(trajectory(), first);
}

TEST_F(step_test, StatisticFunctionsGivenNoVariableAreReportedButDoNotBlockInitialisation) {
  const term x = define(e, "x", num(e, 3));
  define(e, "m", op2(e, op_add, call(e, fun_meanf, {num(e, 2)}), x));
  initialise(e);
  // Once by the check, once by the evaluation of m at time 0.
  EXPECT_EQ(out.lines, std::vector<std::string>(2, "Error: Eval - variable name expected in function meanf"));
  // Unlike a cycle, the wrong argument keeps the order. The refused meanf counts as 0, so m = 0 +
  // 3.
  EXPECT_EQ(order_names(), std::vector<std::string>{"m"});
  EXPECT_EQ(value("m"), 3);
}

}  // namespace
}  // namespace kav
