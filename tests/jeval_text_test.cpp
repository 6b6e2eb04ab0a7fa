// The evaluator on expressions as users write them: each text is read by the
// expression reader and evaluated once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval.h"
#include "jsyntax.h"
#include "jsyntax_text.h"

namespace kav {
namespace {

using testing::engine_test;

class expression_test : public engine_test {
 protected:
  void SetUp() override {
    // A fixed seed lets a test copy e.rng and work out the same draws that eval will make.
    reseed(e.rng, 1618);
    e.reader.create_vars = true;
    e.reader.create_funs = true;
  }
  // EXPECT is used because ASSERT returns without a value, which gtest allows only in void
  // functions.
  term read(std::string_view text) {
    const term t = read_expr(e, strip_spaces(text));
    EXPECT_FALSE(e.reader.syntax_error) << text;
    return t;
  }
  // Clearing comes after the read, so out then holds only what the evaluation printed. The
  // generator is not reseeded between calls.
  real eval(std::string_view text) {
    const term t = read(text);
    out.clear();
    e.ev.error = false;
    return evaluate(e, t);
  }
};

struct text_case {
  const char* text;
  real expected;
  const char* message;  // after "Error: Eval - ", "" when none
  double tolerance = 1e-15;  // relative to the larger of 1 and the value
};

// Some rows fix the grammar: 2 ^ 3 ^ 2 groups from the left, (2 ^ 3) ^ 2 = 64, and 2 < 2 + 3 is (2
// < 2) + 3 = 3. Rows with a message expect the value 0 too. The if rows expect no message although
// ln(0) stands in the branch not chosen, so that branch must stay unevaluated.
TEST_F(expression_test, WrittenExpressionsGiveTheirValuesAndMessages) {
  const text_case cases[] = {
      {"7.4 \\ 2", 1.4L, ""},
      {"-7.4 \\ 2", -1.4L, ""},
      {"5 \\ 0", 0, "divide by 0"},
      {"0 ^ 0", 0, ""},
      {"0 ^ (-1)", 0, ""},
      {"(-2) ^ 3", -8, ""},
      {"(-2) ^ 2", 4, ""},
      {"(-2) ^ 0.5", 0, "power of a negative number: -2"},
      {"2 ^ 3 ^ 2", 64, ""},
      {"2 < 2 + 3", 3, ""},
      {"2 < (2 + 3)", 1, ""},
      {"trunc(-1.9)", -1, ""},
      {"round(-1.9)", -2, ""},
      {"round(2.5)", 2, ""},
      {"trunc(1000000000000000000000000000000)", 1e30L, ""},
      {"round(1000000000000000000000000000000.5)", 1e30L, ""},
      {"fact(2.6)", 6, "", 1e-7},  // exp of a log-gamma: 3! only nearly
      {"fact(-3)", 1, ""},
      {"ln(0)", 0, "operator argument: ln(0)"},
      {"ln0(0)", 0, ""},
      {"acos(2)", 0, "operator argument: acos(2)"},
      {"asin(1) * 2 - acos(-1)", 0, ""},
      {"ber(1.5)", 0, "operator argument: ber(1.5)"},
      {"poisson(3) @ 0", 0, ""},
      {"rand(1) @ 10000000000", 0, "second operand too big in operator @"},
      {"if(1, 1, ln(0))", 1, ""},
      {"if(0, ln(0), 5)", 5, ""},
      {"stepf(2, 2, 3) + stepf(3, 2, 3) + stepf(3.5, 2, 3)", 2, ""},
      {"min(3, 1, 2) + max(3, 1, 2)", 4, ""},
      {"gaussf(10, -1)", 0, "function argument: gaussf(10)"},
      {"binomf(1000000000000000000000000000000, 0.5)", 0, "function argument: binomf(1e+30,0.5)"},
      {"bicof(5, 2)", 10, ""},
      {"bicof(2, 5)", 0, ""},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    const real v = eval(c.text);
    // An expected 0 gets an absolute margin of 1e-15, while 1e30 gets 1e15.
    EXPECT_NEAR(static_cast<double>(c.expected), static_cast<double>(v),
                c.tolerance * std::max(1.0, std::fabs(static_cast<double>(c.expected))));
    // An empty message demands an empty list, so an unexpected line also fails the row.
    const std::vector<std::string> expected_lines =
        *c.message ? std::vector<std::string>{"Error: Eval - " + std::string(c.message)}
                   : std::vector<std::string>{};
    EXPECT_EQ(out.lines, expected_lines);
  }
}

TEST_F(expression_test, SampleSumOfARandomVariableRedrawsIt) {
  const term x = read("x");
  const term def = read("rand(1)");
  e.st.vars[x.value].def = def;
  // Copied before eval, which advances e.rng. The sum takes three separate draws, not one draw
  // times 3, and is truncated after adding.
  generator_state g = e.rng;
  const real v = eval("x @ 3");
  const real expected = std::trunc(uniform(g) + uniform(g) + uniform(g));
  EXPECT_EQ(v, expected);
}

TEST_F(expression_test, TableDrawReportsAndLeavesOutABadProbability) {
  generator_state g = e.rng;
  const real table[] = {0.5L, 0.5L};
  // The 2 is dropped, leaving 0.5 and 0.5; the result must equal a draw from that shorter table
  // with the same generator state.
  EXPECT_EQ(eval("tabf(0.5, 2, 0.5)"), table_draw(g, table, 2));
  EXPECT_EQ(out.lines, std::vector<std::string>{"Error: Eval - function argument: tabf 2"});
}

}  // namespace
}  // namespace kav
