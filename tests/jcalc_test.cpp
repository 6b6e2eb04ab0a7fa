// The engine's entry points for what a command or a window types: each
// starts with its error flag clear, leaves it clear, and says in its
// outcome whether it went well and what it wrote first when not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcalc.h"
#include "jeval.h"
#include "jeval_step.h"
#include "jsyntax.h"
#include "jsyntax_text.h"
#include "model_builder.h"

namespace kav {
namespace {

using testing::engine_test;
using lines = std::vector<std::string>;

class entry_point_test : public engine_test {
 protected:
  void SetUp() override {
    testing::define_var(e, "f", "1.5");
    initialise(e);
  }
};

TEST_F(entry_point_test, ReadExpressionGivesTheTermOrTheFirstSyntaxReport) {
  const outcome<term> good = read_expression(e, "f*2");
  EXPECT_TRUE(good.ok);
  EXPECT_TRUE(good.message.empty());
  EXPECT_EQ(good.value.tag, tag_list);

  const outcome<term> bad = read_expression(e, "1+");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.message, "Syntax - 1+");
  EXPECT_EQ(out.lines, lines{"Error: Syntax - 1+"});  // written once, as before
  EXPECT_FALSE(e.reader.syntax_error);
}

TEST_F(entry_point_test, AFailedReadDoesNotPoisonTheNextOne) {
  EXPECT_FALSE(read_expression(e, "(1").ok);
  EXPECT_TRUE(read_expression(e, "f").ok);
  // Nor does a flag some other code left raised.
  e.reader.syntax_error = true;
  EXPECT_TRUE(read_expression(e, "f").ok);
  EXPECT_FALSE(e.reader.syntax_error);
}

TEST_F(entry_point_test, SplitPiecesFailsOnlyOnAHundredAndFirstPiece) {
  const outcome<std::vector<std::string>> few = split_pieces(e, "a b  c", ' ');
  EXPECT_TRUE(few.ok);
  EXPECT_EQ(few.value, (lines{"a", "b", "", "c"}));

  std::string many = "p1";
  for (int k = 2; k <= 101; ++k) many += " p" + std::to_string(k);
  const outcome<std::vector<std::string>> cut = split_pieces(e, many, ' ');
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.value.size(), 100u);
  EXPECT_EQ(cut.message, "Syntax - p101");
  EXPECT_FALSE(e.reader.syntax_error);
  EXPECT_TRUE(split_pieces(e, "a b", ' ').ok);
}

TEST_F(entry_point_test, EvaluateExpressionGivesTheValueOrTheFirstEvaluationError) {
  const outcome<real> good = evaluate_expression(e, read_expression(e, "f*2").value);
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.value, 3.0L);

  const outcome<real> bad = evaluate_expression(e, read_expression(e, "sqrt(-1)+ln(0)").value);
  EXPECT_FALSE(bad.ok);
  ASSERT_EQ(out.lines.size(), 2u);  // both errors written, in order
  EXPECT_EQ("Error: " + bad.message, out.lines[0]);
  EXPECT_FALSE(e.ev.error);
}

TEST_F(entry_point_test, AFailedEvaluationDoesNotPoisonTheNextOne) {
  EXPECT_FALSE(evaluate_expression(e, read_expression(e, "1/0").value).ok);
  EXPECT_TRUE(evaluate_expression(e, read_expression(e, "f").value).ok);
  // A run or an initialisation may leave the flag raised after its own
  // errors; the next evaluation a user asks for is not hit by them.
  e.ev.error = true;
  const outcome<real> after = evaluate_expression(e, read_expression(e, "f").value);
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.value, 1.5L);
  EXPECT_FALSE(e.ev.error);
}

TEST_F(entry_point_test, CalculatorTextIsLoweredWithoutBlanks) {
  EXPECT_EQ(calculator_text("  F * 2 "), "f*2");
  EXPECT_EQ(calculator_text("   "), "");
}

TEST_F(entry_point_test, CalculateReadsThenEvaluates) {
  const outcome<real> value = calculate(e, "f*2");
  EXPECT_TRUE(value.ok);
  EXPECT_EQ(value.value, 3.0L);
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(entry_point_test, CalculateStopsAtASyntaxErrorWithoutEvaluating) {
  const outcome<real> bad = calculate(e, "1/0+");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.message, "Syntax - 1/0+");
  EXPECT_EQ(out.lines, lines{"Error: Syntax - 1/0+"});  // no "Eval - " line
}

TEST_F(entry_point_test, CalculateAfterAnyFailureStartsClean) {
  EXPECT_FALSE(calculate(e, "1+").ok);
  EXPECT_FALSE(calculate(e, "1/0").ok);
  e.ev.error = true;
  e.reader.syntax_error = true;
  const outcome<real> next = calculate(e, "f+1");
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.value, 2.5L);
  EXPECT_FALSE(e.ev.error);
  EXPECT_FALSE(e.reader.syntax_error);
}

TEST_F(entry_point_test, TheProgramsOutputIsBackAfterAnEntryPoint) {
  text_output* const program_out = e.out;
  calculate(e, "1/0");
  calculate(e, "f");
  EXPECT_EQ(e.out, program_out);
}

TEST_F(entry_point_test, ResetErrorsClearsEveryFlag) {
  e.reader.syntax_error = e.ev.error = e.math.error = true;
  reset_errors(e);
  EXPECT_FALSE(e.reader.syntax_error);
  EXPECT_FALSE(e.ev.error);
  EXPECT_FALSE(e.math.error);
}

}  // namespace
}  // namespace kav
