/*
 * Feeds text to read_expr and checks the term it builds, mostly by printing it back with
 * term_text, so that the parentheses in the printed form show how the text was grouped. The
 * fixture's read_text serves accepted input and reports serves refused input; both empty the
 * captured output and clear the error flag first, so one fixture can read many texts in a row.
 * Both also check that the root stack is empty afterwards. The last fixture rebuilds the store and
 * fills it with garbage, which moves a collection to a chosen allocation in the middle of a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jsyntax.h"
#include "jsyntax_print.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::fatal_stop;

using lines = std::vector<std::string>;

// The reader as the compiler uses it: unknown names create variables and
// functions.
class reader_test : public engine_test {
 protected:
  // A test that wants unknown names refused has to turn these flags off itself, after reading
  // whatever names it needs to exist.
  reader_test() {
    e.reader.create_vars = true;
    e.reader.create_funs = true;
  }
  // Reads s and returns the printed text of the term, or the reports.
  std::string read_text(const std::string& s) {
    out.clear();
    e.reader.syntax_error = false;
    const term t = read_expr(e, s);
    // The reader parks unfinished terms on the root stack. An entry left behind would keep its
    // cells held and take room from later reads.
    EXPECT_EQ(st.root_top, 0) << s;
    EXPECT_EQ(e.reader.depth, 0) << s;
    // A fixed string stands for failure, so callers that care just for acceptance compare against
    // it with EXPECT_NE. The reports themselves stay in out.
    if (e.reader.syntax_error) return "syntax error";
    EXPECT_TRUE(out.lines.empty()) << s;
    return term_text(e, t);
  }
  // Returns all captured lines in the order they were written, so an expected list also fixes how
  // many reports there are. Text that is accepted fails here on the flag, before the caller
  // compares anything.
  lines reports(const std::string& s) {
    out.clear();
    e.reader.syntax_error = false;
    read_expr(e, s);
    EXPECT_TRUE(e.reader.syntax_error) << s;
    EXPECT_EQ(st.root_top, 0) << s;
    return out.lines;
  }
};

struct text_case {
  const char* input;
  const char* printed;
};

// The printed form shows the grouping. Powers group from the left, so 2^3^2 is (2^3)^2 = 64 and
// not 2^9 = 512. A chain of + and - prints without parentheses when it groups from the left, while
// a - (b - c) keeps them: with 5, 3 and 1 it gives 3, where a - b - c gives 1.
TEST_F(reader_test, PrecedenceAssociativityAndParentheses) {
  const text_case cases[] = {
      {"2*3+4", "2 * 3 + 4"},
      {"2+3*4", "2 + (3 * 4)"},
      {"2^3^2", "(2^3)^2"},
      {"a-b-c", "a - b - c"},
      {"a-(b-c)", "a - (b - c)"},
      {"a/b/c", "(a / b) / c"},
      {"a*(b+c)", "a * (b + c)"},
      {"(a+b)*c", "(a + b) * c"},
      {"a<b+c", "a < b + c"},   // (a<b)+c: comparisons bind tighter than +
      {"a+b>c", "a + (b > c)"},
      {"a\\b@c", "(a \\ b) @ c"},
      {"a@b<c>d", "((a @ b) < c) > d"},
      {"((x))", "x"},
      {"(((a+b)))*2", "(a + b) * 2"},
      {"a+b-c+d", "a + b - c + d"},
      {"a*b^c/d", "(a * (b^c)) / d"},
  };
  for (const text_case& c : cases) EXPECT_EQ(read_text(c.input), c.printed) << c.input;
}

// A leading minus covers the whole product or power after it but stops at the next + or -. So -3^2
// is -(3^2) = -9 while (-3)^2 is 9, and -3+a is the constant -3 plus a. A negative constant on the
// right of an operator keeps its parentheses in print.
TEST_F(reader_test, UnaryMinus) {
  const text_case cases[] = {
      {"-3", "-3"},
      {"-x", "-(x)"},
      {"-a^2", "-(a^2)"},
      {"-a*b", "-(a * b)"},
      {"-3^2", "-(3^2)"},
      {"-3+a", "-3 + a"},
      {"-3-2", "-3 - 2"},
      {"a*(-3)", "a * (-3)"},
      {"(-3)^2", "(-3)^2"},
      {"a-(-3)", "a - (-3)"},
      {"-(x)", "-(x)"},
      {"-(-x)", "-(-(x))"},
      {"-0", "0"},
      {"-(2+3)", "-(2 + 3)"},
  };
  for (const text_case& c : cases) EXPECT_EQ(read_text(c.input), c.printed) << c.input;
}

// Minus before a plain number yields one constant, with no operator cell. Minus before a variable
// yields a list whose first cell is the unary operator.
TEST_F(reader_test, NegatedConstantIsFolded) {
  const term t = read_expr(e, "-3");
  EXPECT_EQ(t.tag, tag_real);
  EXPECT_EQ(real_value(e, t.value), -3);
  const term x = read_expr(e, "-x");
  // An assertion and not an expectation, because x.value is used as a cell index right below.
  ASSERT_EQ(x.tag, tag_list);
  EXPECT_EQ(st.cells[x.value].tag, tag_op1);
  EXPECT_EQ(st.cells[x.value].head, op_neg);
}

// Digits may be absent on either side of the point, so a lone point reads as 0. The unknown names
// newf and g become functions because the fixture allows creation, and parentheses around a whole
// argument vanish in print.
TEST_F(reader_test, AtomsAndCalls) {
  const text_case cases[] = {
      {"5.", "5"},
      {".5", "0.5"},
      {".", "0"},
      {"12.125", "12.125"},
      {"sin(x)", "sin(x)"},
      {"expo(2*a)", "expo(2 * a)"},
      {"max(a,min(b,c))", "max(a,min(b,c))"},
      {"if(a>b,1,2)", "if(a > b,1,2)"},
      {"stepf(1,2,3)", "stepf(1,2,3)"},
      {"bdf(1,2,3,4)", "bdf(1,2,3,4)"},
      {"tabf(1)", "tabf(1)"},
      {"tabf(x,1,2,3,4,5)", "tabf(x,1,2,3,4,5)"},
      {"bicof(5,2)", "bicof(5,2)"},
      {"newf(a,b,c)", "newf(a,b,c)"},
      {"g((a+b),c)", "g(a + b,c)"},
      {"t", "t"},
      {"x_1!$%&", "x_1!$%&"},
  };
  for (const text_case& c : cases) EXPECT_EQ(read_text(c.input), c.printed) << c.input;
}

TEST_F(reader_test, TermsHaveTheirTags) {
  // Empty text gives the empty list, which is cell number 0.
  EXPECT_EQ(read_expr(e, ""), (term{tag_list, 0}));
  EXPECT_EQ(read_expr(e, "t"), (term{tag_var, 1}));
  const term v = read_expr(e, "fresh");
  EXPECT_EQ(v.tag, tag_var);
  EXPECT_EQ(st.vars[v.value].def.tag, tag_undef);
  EXPECT_EQ(read_expr(e, "fresh"), v);  // found again, not created twice
  const term call = read_expr(e, "later(1,2)");
  ASSERT_EQ(call.tag, tag_list);
  const int32_t f = st.cells[call.value].head;
  EXPECT_EQ(st.cells[call.value].tag, tag_fun);
  // Predefined functions come first in the numbering, so the first function created gets the next
  // number. Creating another one earlier in this test would shift it.
  EXPECT_EQ(f, predefined_fun_count + 1);
  EXPECT_EQ(st.funs[f].arg_count, 0);  // until its definition is read
  EXPECT_EQ(st.funs[f].body.tag, tag_undef);
}

TEST_F(reader_test, ArgumentsOfTheFunctionBeingDefinedComeFirst) {
  // f(x) = x + t
  const int32_t f = new_fun(e, add_name(e, "f"));
  // The argument is stored as _x although the text says x. A typed name cannot begin with an
  // underscore, so an argument cannot collide with a variable of the same spelling; printing drops
  // the underscore again.
  const int32_t x = new_arg(e, add_name(e, "_x"));
  set_fun_args(e, f, 1, &x);
  // This is what makes x resolve to the argument. It has to be set after the argument list and
  // before the body is read.
  e.reader.current_fun = f;
  const term body = read_expr(e, "x+t");
  ASSERT_EQ(body.tag, tag_list);
  // The list starts with the operator cell; its link leads to the left operand, and the left
  // operand's link to the right one.
  const cell& left = st.cells[st.cells[body.value].link];
  const cell& right = st.cells[left.link];
  EXPECT_EQ(left.tag, tag_arg);
  EXPECT_EQ(left.head, x);
  EXPECT_EQ(right.tag, tag_var);
  EXPECT_EQ(right.head, 1);
  EXPECT_EQ(term_text(e, body), "x + t");
  // Outside the body, x is an ordinary variable.
  e.reader.current_fun = 0;
  EXPECT_EQ(read_expr(e, "x").tag, tag_var);
}

struct error_case {
  const char* input;
  lines reported;
};

// The report quotes the innermost piece that could not be read. A minus after another operator
// counts as a binary minus, so a*-b splits into a* and b, and a* is what gets reported; a*(-3) is
// the accepted spelling. The outer pair in (a)(b) is stripped as if it matched, which leaves a)(b.
TEST_F(reader_test, SyntaxErrorsReportTheOffendingText) {
  const error_case cases[] = {
      {"(a+b", {"Error: Syntax - (a+b"}},
      {"a)", {"Error: Syntax - a)"}},
      {"+5", {"Error: Syntax - +5"}},
      {"-", {"Error: Syntax - -"}},
      {"a+", {"Error: Syntax - a+"}},
      {"*a", {"Error: Syntax - *a"}},
      {"a*-b", {"Error: Syntax - a*"}},
      {"a^-1", {"Error: Syntax - a^"}},
      {"a--b", {"Error: Syntax - a-"}},
      {"a+-b", {"Error: Syntax - a+"}},
      {"2*(3", {"Error: Syntax - 2*(3"}},
      {"3a", {"Error: Syntax - 3a"}},
      {"a.b", {"Error: Syntax - a.b"}},
      {"5..2", {"Error: Syntax - 5..2"}},
      {"A", {"Error: Syntax - A"}},
      {"a#", {"Error: Syntax - a#"}},
      {"sin(x,y)", {"Error: Syntax - x,y"}},
      {"t(1)", {"Error: Syntax - t(1)"}},
      {"if", {"Error: Syntax - if"}},
      {"3(x)", {"Error: Syntax - 3(x)"}},
      {"()", {"Error: Syntax - ()"}},
      {"sin()", {"Error: Syntax - sin()"}},
      {"a+()", {"Error: Syntax - ()"}},
      {"(a)(b)", {"Error: Syntax - a)(b"}},
      {"f(a,)", {"Error: Syntax - a,"}},
      {"f(,a)", {"Error: Syntax - ,a"}},
      {"a)+(b", {"Error: Syntax - a)+(b"}},
  };
  for (const error_case& c : cases) EXPECT_EQ(reports(c.input), c.reported) << c.input;
}

// For these functions the report names the function instead of quoting the text, unlike sin(x,y)
// and sin(), whose reports quote what was read.
TEST_F(reader_test, ArgumentCounts) {
  const error_case cases[] = {
      {"if(a,b)", {"Error: Syntax - missing arguments in function if"}},
      {"if(a,b,c,d)", {"Error: Syntax - too many arguments in function if"}},
      {"gratef(a,b)", {"Error: Syntax - too many arguments in function gratef"}},
      {"min()", {"Error: Syntax - missing arguments in function min"}},
      {"bdf(1,2,3)", {"Error: Syntax - missing arguments in function bdf"}},
      {"gaussf(1)", {"Error: Syntax - missing arguments in function gaussf"}},
  };
  for (const error_case& c : cases) EXPECT_EQ(reports(c.input), c.reported) << c.input;
}

// The first line comes from the name, the second from the piece of text that held it. The rest of
// the expression adds nothing: 2*gauss+1 is not quoted as a whole.
TEST_F(reader_test, ReservedWordsAreReportedTwice) {
  EXPECT_EQ(reports("cos"), (lines{"Error: Syntax - cos reserved word", "Error: Syntax - cos"}));
  EXPECT_EQ(reports("2*gauss+1"),
            (lines{"Error: Syntax - gauss reserved word", "Error: Syntax - gauss"}));
  // The count of 1 is the variable t, which a fresh store already holds.
  EXPECT_EQ(st.var_nb, 1);  // nothing created
}

TEST_F(reader_test, ReadingGoesOnAfterAnErrorInnermostFirst) {
  // Both operands are read even though the first fails, giving one report a side and none for the
  // product around them.
  EXPECT_EQ(reports("(a+)*(b+)"), (lines{"Error: Syntax - a+", "Error: Syntax - b+"}));
  EXPECT_EQ(reports("sin(cos)"), (lines{"Error: Syntax - cos reserved word", "Error: Syntax - cos"}));
  EXPECT_EQ(reports("max(a+,b*)"), (lines{"Error: Syntax - a+", "Error: Syntax - b*"}));
}

TEST_F(reader_test, WithoutCreationOnlyExistingNamesAreFound) {
  // Has to run while creation is still on; the reads below then find this name.
  read_expr(e, "known");
  e.reader.create_vars = false;
  e.reader.create_funs = false;
  EXPECT_EQ(read_text("known+1"), "known + 1");
  EXPECT_EQ(reports("foo+1"), (lines{"Error: Syntax - foo"}));
  EXPECT_EQ(reports("foo(1)"), (lines{"Error: Syntax - foo(1)"}));
  // A refused name must not stay behind in the name table either; 0 means not found.
  EXPECT_EQ(find_name(e, "foo"), 0);
}

// Two limits are at work. The innermost x takes a level too, so max_read_depth - 1 parentheses
// pass and one more is refused. 1000 pairs make 2001 characters and still reach the depth check,
// while 100000 pairs make 200001 and are stopped by the length limit.
TEST_F(reader_test, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  auto nested = [](int depth) { return std::string(depth, '(') + "x" + std::string(depth, ')'); };
  EXPECT_EQ(read_text(nested(max_read_depth - 1)), "x");
  EXPECT_EQ(reports(nested(max_read_depth)), (lines{"Error: Syntax - expression nested too deeply"}));
  EXPECT_EQ(reports(nested(1000)), (lines{"Error: Syntax - expression nested too deeply"}));
  EXPECT_EQ(reports(nested(100000)), (lines{"Error: Syntax - expression too long"}));
  // One character above the limit. The text is unbalanced as well, yet the length is what gets
  // reported, so that check comes first.
  EXPECT_EQ(reports(std::string(max_expr_length + 1, '(')), (lines{"Error: Syntax - expression too long"}));
}

TEST_F(reader_test, NestingThatHoldsConstantsStaysWithinTheRootStack) {
  // Each level holds its left constant or its argument list on the root
  // stack while the inner text is read.
  std::string sums = "1";
  // A round adds a sum and a pair of parentheses, so dividing by three keeps the nesting under the
  // depth limit while many left constants are held at once.
  for (int k = 1; k < max_read_depth / 3; ++k) sums = "0.5+(" + sums + ")";
  std::string calls = "1";
  // A call costs one level, so this goes right up to the limit, with an argument list open at each
  // level.
  for (int k = 1; k < max_read_depth; ++k) calls = "tabf(0.5," + calls + ")";
  EXPECT_NE(read_text(sums), "syntax error");
  EXPECT_NE(read_text(calls), "syntax error");
}

TEST_F(reader_test, LongChainsCountAsDeepAsTheTermTheyMake) {
  // a+b-a+b... is a left-deep term: its length is its depth.
  auto chain = [](int operators) {
    std::string text = "a";
    for (int k = 0; k < operators; ++k) text += k % 2 == 0 ? "+b" : "-a";
    return text;
  };
  const std::string text = read_text(chain(max_read_depth - 2));
  // An operator and its operand print as four characters, such as " + b", after the first a. The
  // size thus also proves that no parentheses were printed.
  EXPECT_EQ(text.size(), 1 + (max_read_depth - 2) * 4u);
  EXPECT_EQ(text.substr(0, 13), "a + b - a + b");
  // The report names the limit a flat chain hit.
  const lines chain_report{
      "Error: Syntax - expression nested too deeply: at most 255 levels, each operator of a "
      "chain (a + b + ...) counting as one"};
  // One operator more than the chain accepted above.
  EXPECT_EQ(reports(chain(max_read_depth - 1)), chain_report);
  EXPECT_EQ(reports(chain(20000)), chain_report);
  // The report comes once and unchanged from inside parentheses; the product around the chain adds
  // no line of its own.
  EXPECT_EQ(reports("(" + chain(20000) + ")*2"), chain_report);
}

TEST_F(reader_test, TheDeepestTermAllowedPrints) {
  // Chains, unary operators, calls and parentheses mixed up to the bound.
  std::string text = "x";
  // A round wraps the text in a call, a sum and a product, so a fifth of the limit leaves room for
  // the levels these take.
  for (int k = 0; k < max_read_depth / 5; ++k) text = "sin(1+" + text + "*2)";
  EXPECT_NE(read_text(text), "syntax error");
}

// Runs read_expr with a collection forced at the k-th allocation of cells
// (or of reals) and checks that nothing the reader holds is reclaimed: the
// term must print the same, also after every free cell and constant has been
// reused.
class reader_collection_test : public reader_test {
 protected:
  // Mixes sums, powers, nested calls, new names and both kinds of minus, so that a collection can
  // strike while different sorts of unfinished terms are held.
  static constexpr const char* text =
      "alpha*(beta+0.25)^2.5-max(gamma,0.75,-delta/3.5,sin(0.125*eps))+newf(zeta,1.5)-(-6.5)";
  static constexpr const char* printed =
      "alpha * ((beta + 0.25)^2.5) - (max(gamma,0.75,-(delta / 3.5),sin(0.125 * eps))) + "
      "(newf(zeta,1.5)) - (-6.5)";

  // Each round needs the same fresh store, or the allocation counts measured beforehand would not
  // fit. Assigning a new reader replaces the creation flags too, so they are set again.
  void restart() {
    reset_store(e);
    e.reader = {};
    e.reader.create_vars = true;
    e.reader.create_funs = true;
  }
  // Free constants sit in two places: the slots above real_top and the list chained from
  // free_real, where 0 marks the end.
  int32_t free_reals() {
    int32_t n = max_reals - st.real_top;  // never handed out
    for (int32_t i = st.free_real; i != 0; i = st.reals[i].link) ++n;
    return n;
  }
  // Reads the text, keeps the term as a variable's definition, then uses up
  // every free cell and constant and prints the term again.
  void read_and_check(const std::string& label) {
    const term t = read_expr(e, text);
    ASSERT_FALSE(e.reader.syntax_error) << label;
    EXPECT_EQ(st.root_top, 0) << label;
    EXPECT_EQ(term_text(e, t), printed) << label;
    // Variable 1 is t, which is there right after a reset. Its definition now refers to the term,
    // since read_expr has returned and the root stack is empty.
    set_var_def(e, 1, t.value, t.tag);
    while (st.free_cell != 0 || st.cell_top < max_cells) new_cell(e, 'z', tag_char, 0);
    while (st.free_real != 0 || st.real_top < max_reals) new_real(e, 777.0L);
    // A cell or constant wrongly reclaimed would by now have been overwritten with 'z' or 777 and
    // would show up in the text.
    EXPECT_EQ(term_text(e, t), printed) << label;
  }
};

TEST_F(reader_collection_test, CellCollectionAtEveryAllocationKeepsHeldTerms) {
  restart();
  const int32_t before = st.lis_nb;
  read_expr(e, text);
  // Cells taken by one undisturbed read, which is the number of places where a collection can
  // fall.
  const int32_t needed = st.lis_nb - before;
  ASSERT_GT(needed, 60);
  // With k cells free, the allocation after the k-th has to collect. k = 0 hits the first one, and
  // k = needed lets the read finish without a collection.
  for (int32_t k = 0; k <= needed; ++k) {
    restart();
    while (max_cells - st.lis_nb > k) new_cell(e, 'g', tag_char, 0);  // garbage
    read_and_check("cells free before the collection: " + std::to_string(k));
  }
}

TEST_F(reader_collection_test, RealCollectionAtEveryNewConstantKeepsHeldConstants) {
  restart();
  const int32_t before = st.ree_nb;
  read_expr(e, text);
  const int32_t needed = st.ree_nb - before;
  ASSERT_EQ(needed, 8);  // 0.25 2.5 0.75 3.5 0.125 1.5 6.5 -6.5
  for (int32_t k = 0; k <= needed; ++k) {
    restart();
    // Leaves exactly k free constants. The fillers start at 1000, far from the values in the text,
    // so a mixed-up slot is visible in print.
    const int32_t garbage = free_reals() - k;
    for (int32_t g = 0; g < garbage; ++g) new_real(e, 1000.0L + g);
    read_and_check("constants free before the collection: " + std::to_string(k));
  }
}

// 20 free cells and 3 free constants are both fewer than the read needs, which is over 60 cells
// and 8 constants, so both kinds of collection happen during one read.
TEST_F(reader_collection_test, BothCollectionsInOneRead) {
  restart();
  while (max_cells - st.lis_nb > 20) new_cell(e, 'g', tag_char, 0);
  const int32_t garbage = free_reals() - 3;
  for (int32_t g = 0; g < garbage; ++g) new_real(e, 1000.0L + g);
  read_and_check("cells and constants");
}

}  // namespace
}  // namespace kav
