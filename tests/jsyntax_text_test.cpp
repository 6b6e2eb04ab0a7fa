/*
 * Checks the small text rules under the reader: cutting a line into pieces, telling names and
 * reserved words apart, turning digits into integers and reals, and looking up a variable by typed
 * text. The splitting tests compare the fixture's engine, which behaves as kavc, with a kav engine
 * made on the spot, because the two differ in trimming and in the number of pieces. The rules for
 * names and numbers need no engine and run as plain tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jsyntax_text.h"

namespace kav {
namespace {

using testing::capture_output;
using testing::engine_test;

using pieces = std::vector<std::string>;

class text_test : public engine_test {};

TEST_F(text_test, SplitByCutsAtEverySeparatorAfterTrimming) {
  EXPECT_EQ(split_by(e, "  a, b ,c  ", ','), (pieces{"a", "b", "c"}));  // kavc trims pieces
  EXPECT_EQ(split_by(e, "a,,b", ','), (pieces{"a", "", "b"}));
  EXPECT_EQ(split_by(e, "abc", ','), (pieces{"abc"}));
  EXPECT_EQ(split_by(e, "", ','), (pieces{""}));
  // The ends are trimmed before cutting but inner blanks are not merged, so two blanks in a row
  // enclose an empty piece.
  EXPECT_EQ(split_by(e, "a  b", ' '), (pieces{"a", "", "b"}));
  EXPECT_EQ(split_by(e, "a,", ','), (pieces{"a", ""}));
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(text_test, KavLeavesPiecesUntrimmed) {
  // Declared before the engine that writes to it, so it is destroyed after that engine.
  capture_output kav_out;
  auto kav_engine = make_engine(program_kind::kav, kav_out);
  EXPECT_EQ(split_by(*kav_engine, "  a, b ,c  ", ','), (pieces{"a", " b ", "c"}));
}

TEST_F(text_test, KavcTakesAtMostAHundredPieces) {
  std::string hundred = "p1";
  for (int k = 2; k <= 100; ++k) hundred += ", p" + std::to_string(k);
  EXPECT_EQ(split_by(e, hundred, ',').size(), 100u);
  EXPECT_FALSE(e.reader.syntax_error);

  // The first hundred pieces are kept and the flag is set. The report quotes everything after the
  // hundredth comma as it stood, hence the two blanks after the dash.
  const pieces cut = split_by(e, hundred + ", p101 , p102", ',');
  ASSERT_EQ(cut.size(), 100u);
  EXPECT_EQ(cut.back(), "p100");
  EXPECT_TRUE(e.reader.syntax_error);
  EXPECT_EQ(out.lines, (pieces{"Error: Syntax -  p101 , p102"}));
}

TEST_F(text_test, KavHasNoPieceLimit) {
  capture_output kav_out;
  auto kav_engine = make_engine(program_kind::kav, kav_out);
  std::string many = "x";
  for (int k = 0; k < 150; ++k) many += ",x";
  // 150 commas make 151 pieces, well past the limit kavc has.
  EXPECT_EQ(split_by(*kav_engine, many, ',').size(), 151u);
  EXPECT_FALSE(kav_engine->reader.syntax_error);
}

TEST(text_rules_test, Names) {
  for (const char* good : {"a", "x1", "n_juv", "a!b$c%d&e", "z9_", "t"})
    EXPECT_TRUE(is_name(good)) << good;
  for (const char* bad : {"", "1a", "_a", "A", "aB", "a b", "a-b", "a.b", "a#", "a\t"})
    EXPECT_FALSE(is_name(bad)) << bad;
  EXPECT_TRUE(is_name(std::string(255, 'a')));
  EXPECT_FALSE(is_name(std::string(256, 'a')));  // never cut into a shorter name
}

// Reserved is a separate question from well formed: t passes as a name and is reserved, while "-"
// is reserved without being a name. Case counts, and bicof is left out although the reader knows
// it as a function.
TEST(text_rules_test, ReservedWords) {
  for (const char* word : {"t", "-", "cos", "ln0", "expo", "if", "min", "max", "tabf", "beta1f",
                           "lambdaf", "textf", "immratef"})
    EXPECT_TRUE(is_reserved(word)) << word;
  for (const char* word : {"bicof", "x", "sinh", "", "Cos"}) EXPECT_FALSE(is_reserved(word)) << word;
}

TEST(text_rules_test, Integers) {
  int32_t value = -1;
  EXPECT_TRUE(read_integer("0", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(read_integer("0042", value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(read_integer("2147483647", value));
  EXPECT_EQ(value, 2147483647);
  // A marker value: a refused text must leave the caller's variable as it was. 2147483648 is one
  // above the largest int32_t and has to be refused, not wrapped.
  value = 7;
  for (const char* bad : {"", "-1", "+1", "1.0", "12a", " 1", "2147483648", "99999999999999999999"}) {
    EXPECT_FALSE(read_integer(bad, value)) << bad;
    EXPECT_EQ(value, 7) << bad;
  }
}

TEST(text_rules_test, Numbers) {
  struct number_case {
    const char* text;
    real value;
  };
  const number_case good[] = {
      {"5", 5},     {"5.", 5},   {".5", 0.5L},  {".", 0},       {"12.25", 12.25L},
      {"-3", -3},   {"-.5", -0.5L}, {"007", 7}, {"0.000", 0},    {"-0", 0},
  };
  for (const number_case& c : good) {
    // Starts away from any expected result, so that the rows giving 0 prove the value was written.
    real value = -99;
    EXPECT_TRUE(read_number(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  for (const char* bad : {"", "-", "--1", "1..2", "1.2.3", "1e5", "+1", "1-", "a", " 1", "0x10"}) {
    real value = 0;
    EXPECT_FALSE(read_number(bad, value)) << bad;
  }
}

TEST(text_rules_test, NumbersFollowTheDigitByDigitRule) {
  // The fraction is an integer divided by ten once per digit.
  real value = 0;
  ASSERT_TRUE(read_number("0.1", value));
  EXPECT_EQ(value, 1.0L / 10);
  ASSERT_TRUE(read_number("123.456", value));
  // Compared for exact equality: 456 is divided by ten three times, and these roundings may end in
  // a different last bit than the literal 0.456L.
  EXPECT_EQ(value, 123.0L + 456.0L / 10 / 10 / 10);
}

TEST(text_rules_test, DigitStringsBeyondTheRealRangeAreRefused) {
  real value = 0;
  EXPECT_FALSE(read_number(std::string(5000, '9'), value));
  // The value is about a third, but its digits are first gathered into an integer, and 5000 of
  // them overflow. In the next case the leading zeros keep that integer at 1, so nothing overflows
  // and the divisions merely bring it down to 0.
  EXPECT_FALSE(read_number("0." + std::string(5000, '3'), value));
  EXPECT_TRUE(read_number("0." + std::string(5000, '0') + "1", value));  // underflows to 0
  EXPECT_EQ(value, 0);
}

TEST_F(text_test, FindVarTextLowersAndTrims) {
  const int32_t v = new_var(e, add_name(e, "juv"));
  // Typed text is trimmed and lowered before the lookup; 0 means there is no such variable.
  EXPECT_EQ(find_var_text(e, "  JUV "), v);
  EXPECT_EQ(find_var_text(e, "t"), 1);
  EXPECT_EQ(find_var_text(e, "if"), 0);  // a function, not a variable
  EXPECT_EQ(find_var_text(e, "nothing"), 0);
  EXPECT_EQ(find_var_text(e, ""), 0);
}

}  // namespace
}  // namespace kav
