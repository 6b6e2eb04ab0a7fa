/*
 * Checks the text printed for compiled objects in the two program kinds, kav and kavc, and checks
 * that printed expressions read back unchanged. The printer tests compile one model text into a
 * new engine, overwrite chosen values in its store without running a step, and compare the printed
 * lines with literal ones. Their output object outlives each engine, so a test that builds two
 * engines must clear it in between. The round-trip tests need no model: they read an expression,
 * print it, read the print again and compare the two terms cell by cell.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcompil.h"
#include "jsyntax.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"

namespace kav {
namespace {

using testing::capture_output;

using lines = std::vector<std::string>;

// Keeps lines and counts the blocks they came in.
class block_output final : public text_output {
 public:
  // Lines, blocks and error messages all end up here in order of arrival, so unexpected output
  // changes the count a test checks.
  lines written;
  int blocks = 0;
  void write_line(std::string_view line) override { written.emplace_back(line); }
  // Only this call raises the block count, which is how a test tells a block from the same lines
  // written singly.
  void write_block(const std::vector<std::string>& block) override {
    ++blocks;
    written.insert(written.end(), block.begin(), block.end());
  }
  void module_error(std::string_view, std::string_view message) override { written.emplace_back(message); }
  void compile_error(std::string_view text, std::string_view, int) override { written.emplace_back(text); }
  // Throws so that control never returns to the code that reported the fatal error.
  void fatal(std::string_view, std::string_view message) override {
    throw testing::fatal_stop(std::string(message));
  }
};

// Blank lines are kept as empty strings, and a final newline adds no extra line: "a\n\nb\n" gives
// three entries.
lines split_lines(const std::string& text) {
  lines result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Holds one case of each printed kind: a matrix model with a marked entry (fec#), a relation
// model, a relation that no model lists (loose), variables sharing one definition, and a function
// with arguments.
constexpr const char* model_file = R"(defmod pop(2)
mat: a
vec: w

defmat a(2)
0, fec#
0.5 * s, 0.8 * s

defvec w(2)
juv, ad

defmod other(2)
rel: rjuv, radult

defrel rjuv
young = poissonf(old, fec)

defrel radult
old = binomf(young, 0.4)

defrel loose
x = -young

defvar fec = 1.2

defvar juv ad young old x = 10

deffun surv(n, k) = 1 / (1 + n / k)

defvar s = surv(juv + ad, 200)
)";

// The model above in a fresh engine of one program, with values set as a
// run would leave them.
class printer_test : public ::testing::Test {
 protected:
  // Declared before the engine so that it is destroyed after it; the engine is built on this
  // output.
  block_output out;
  std::unique_ptr<engine> eng;

  // Replaces the engine of any earlier call, so references obtained from that call are dead
  // afterwards.
  engine& make(program_kind program) {
    eng = make_engine(program, out);
    engine& e = *eng;
    EXPECT_TRUE(compile(e, split_lines(model_file)));
    store& st = e.st;
    // Returns a reference into the variable table, so the assignments below change the store
    // itself.
    auto var = [&](const char* name) -> variable_record& { return st.vars[resolve(e, name).index]; };
    // Initial and current value differ on purpose: a printer that mixed them up would not give 1.2
    // -> 1.5.
    var("fec").initial = 1.2L;
    var("fec").value = 1.5L;
    var("s").initial = 0.5L;
    var("s").value = 0.25L;
    var("juv").value = 10;
    var("ad").value = 5;
    var("young").value = 3;
    st.vecs[1].value[1] = 10;
    st.vecs[1].value[2] = 5;
    st.mats[1].value[1][1] = 0;
    // Differs from the 1.5 given to fec, so the expected 1.2000 shows that the printer takes the
    // matrix's stored number and does not evaluate the entry again.
    st.mats[1].value[1][2] = 1.2L;
    st.mats[1].value[2][1] = 0.25L;
    st.mats[1].value[2][2] = -0.4L;
    st.models[1].pop = 15;
    // 12.25 is exact in binary and lies halfway between two one-decimal results; it prints as
    // 12.2, rounded to the even digit.
    st.models[2].pop = 12.25L;
    return e;
  }
  // Valid only after make, which creates the engine it looks in.
  int32_t index(std::string_view name) { return resolve(*eng, name).index; }
};

TEST_F(printer_test, KavcObjectLines) {
  engine& e = make(program_kind::kavc);
  EXPECT_EQ(object_lines(e, index("fec"), tag_var), (lines{"fec = 1.2 -> 1.5"}));
  // A variable takes a single line here: definition, initial value, then current value. The kav
  // program splits the same facts over two lines.
  EXPECT_EQ(object_lines(e, index("s"), tag_var), (lines{"s = surv(juv + ad,200) = 0.5 -> 0.25"}));
  EXPECT_EQ(object_lines(e, index("surv"), tag_fun), (lines{"surv(n,k) = 1 / (1 + (n / k))"}));
  // Kavc prints vector values with four fixed decimals; kav prints them in its short form, 10,5.
  // Matrix entries have fixed decimals in both, 8 characters wide here and 10 in kav.
  EXPECT_EQ(object_lines(e, 1, tag_vec), (lines{"w(2)", "juv,ad", "->", "10.0000,5.0000"}));
  EXPECT_EQ(object_lines(e, 1, tag_mat),
            (lines{"a(2)", "0,fec#", "0.5 * s,0.8 * s", "->", "  0.0000,   1.2000#", "  0.2500,  -0.4000"}));
  EXPECT_EQ(object_lines(e, index("rjuv"), tag_rel),
            (lines{"Relation rjuv", "young = poissonf(old,fec) -> 3.0000"}));
  EXPECT_EQ(object_lines(e, 1, tag_mod), (lines{"Model pop -> pop = 15.0", "mat: a", "vec: w"}));
  EXPECT_EQ(object_lines(e, 2, tag_mod), (lines{"Model other -> pop = 12.2", "  rel: rjuv, radult"}));
}

TEST_F(printer_test, KavObjectLines) {
  engine& e = make(program_kind::kav);
  EXPECT_EQ(object_lines(e, index("fec"), tag_var), (lines{"fec = 1.2", "1.2 -> 1.5"}));
  EXPECT_EQ(object_lines(e, index("s"), tag_var), (lines{"s = surv(juv + ad,200)", "0.5 -> 0.25"}));
  EXPECT_EQ(object_lines(e, index("surv"), tag_fun), (lines{"surv(n,k) = 1 / (1 + (n / k))"}));
  EXPECT_EQ(object_lines(e, 1, tag_vec), (lines{"w(2)", "juv,ad", "->", "10,5"}));
  EXPECT_EQ(object_lines(e, 1, tag_mat), (lines{"a(2)", "0,fec#", "0.5 * s,0.8 * s", "->",
                                                "    0.0000,     1.2000#", "    0.2500,    -0.4000"}));
  EXPECT_EQ(object_lines(e, index("rjuv"), tag_rel),
            (lines{"Relation rjuv", "young = poissonf(old,fec) -> 3"}));
  EXPECT_EQ(object_lines(e, 1, tag_mod), (lines{"MODEL pop -> pop = 15.0", "mat: a", "vec: w"}));
  EXPECT_EQ(object_lines(e, 2, tag_mod), (lines{"MODEL other -> pop = 12.2", "  rel: rjuv, radult"}));
}

TEST_F(printer_test, AMarkedEntryBeforeOthersIsFollowedByHashBlankComma) {
  engine& e = make(program_kind::kav);
  matrix_record& a = e.st.mats[1];
  // Marks are numbered from 1, so this moves the matrix's single mark and leaves mark_count as it
  // is.
  a.mark_row[1] = 1;  // mark (1, 1) instead of (1, 2)
  a.mark_col[1] = 1;
  const lines printed = object_lines(e, 1, tag_mat);
  EXPECT_EQ(printed[1], "0# ,fec");
  // Index 4 is the first row of values: the heading, two rows of definitions and the arrow come
  // before it.
  EXPECT_EQ(printed[4], "    0.0000# ,     1.2000");
}

TEST_F(printer_test, OtherKindsAndIndicesPrintNothing) {
  engine& e = make(program_kind::kavc);
  EXPECT_TRUE(object_lines(e, 1, tag_arg).empty());
  EXPECT_TRUE(object_lines(e, 1, tag_real).empty());
  // Index 0 is what a failed lookup yields, 3 is one past the two models, and 6 lies beyond the
  // five matrices a store can hold.
  EXPECT_TRUE(object_lines(e, 0, tag_var).empty());
  EXPECT_TRUE(object_lines(e, 3, tag_mod).empty());
  EXPECT_TRUE(object_lines(e, 6, tag_mat).empty());
}

TEST_F(printer_test, UndefinedAndUnknownTerms) {
  engine& e = make(program_kind::kav);
  const int32_t v = new_var(e, add_name(e, "later"));
  EXPECT_EQ(object_lines(e, v, tag_var)[0], "later =  ? ");
  EXPECT_EQ(term_text(e, 0, 42), "ecri? ");
  // An operator list starts with the operator's cell, followed by its operands. Code 120 is no
  // known unary operator, so a marker replaces its name while the operand, variable 1 (t), is
  // still printed.
  const int32_t odd_unary = new_cell(e, 120, tag_op1, new_cell1(e, 1, tag_var));
  EXPECT_EQ(term_text(e, odd_unary, tag_list), "ecri_op1?(t)");
  const int32_t odd_binary =
      new_cell(e, 9, tag_op2, new_cell(e, 1, tag_var, new_cell1(e, 1, tag_var)));
  EXPECT_EQ(term_text(e, odd_binary, tag_list), "tecri_op2?t");
  // Without an operator cell in front, the list prints as its elements in parentheses.
  const int32_t plain = new_cell(e, 1, tag_var, new_cell1(e, real_two, tag_real));
  EXPECT_EQ(term_text(e, plain, tag_list), "(t 2)");
}

TEST_F(printer_test, KavListings) {
  engine& e = make(program_kind::kav);
  // Each model is followed by its parts: matrix and vector as definitions only, relations with
  // their current value. The relation loose is absent because no model lists it. old is defined as
  // 10 but shows 0, since its current value was never set.
  EXPECT_EQ(model_listing(e),
            (lines{"MODEL pop -> pop = 15.0", "mat: a", "vec: w", "MATRIX a(2)", "0,fec#", "0.5 * s,0.8 * s",
                   "VECTOR w(2)", "juv,ad", "MODEL other -> pop = 12.2", "  rel: rjuv, radult",
                   "Relation rjuv", "young = poissonf(old,fec) -> 3", "Relation radult",
                   "old = binomf(young,0.4) -> 0"}));
  const lines variables = variable_listing(e);
  ASSERT_EQ(variables.size(), static_cast<size_t>(e.st.var_nb));
  EXPECT_EQ(variables[0], "t = 0 -> 0");
  // Variables are numbered from 1 and the lines from 0, hence the - 1.
  EXPECT_EQ(variables[index("fec") - 1], "fec = 1.2 -> 1.5");
  EXPECT_EQ(variables[index("s") - 1], "s = surv(juv + ad,200) -> 0.25");
  EXPECT_EQ(function_listing(e), (lines{"surv(n,k) = 1 / (1 + (n / k))"}));
  EXPECT_EQ(free_relation_listing(e), (lines{"Relation loose", "x = -(young) -> 0"}));
  EXPECT_EQ(param_value_line(e, index("fec")), "fec -> 1.5");
}

TEST_F(printer_test, KavcListings) {
  engine& e = make(program_kind::kavc);
  const lines models = model_listing(e);
  EXPECT_EQ(models[0], "Model pop -> pop = 15.0");
  EXPECT_EQ(models[11], "young = poissonf(old,fec) -> 3.0000");
  const lines variables = variable_listing(e);
  EXPECT_EQ(variables[0], "t = 0 -> 0");
  // Kavc keeps the initial value 0.5 in its listing, where kav goes straight from the definition
  // to 0.25.
  EXPECT_EQ(variables[index("s") - 1], "s = surv(juv + ad,200) = 0.5 -> 0.25");
  EXPECT_EQ(free_relation_listing(e), (lines{"Relation loose", "x = -(young) -> 0.0000"}));
}

TEST_F(printer_test, KavWritesABlockKavcLineByLine) {
  engine& kav_engine = make(program_kind::kav);
  print_object(kav_engine, 1, tag_mat);
  EXPECT_EQ(out.blocks, 1);
  EXPECT_EQ(out.written.size(), 6u);
  // The output is shared by both engines, so the lines and the count must be reset before the
  // second one prints.
  out.written.clear();
  out.blocks = 0;
  engine& kavc_engine = make(program_kind::kavc);
  print_object(kavc_engine, 1, tag_mat);
  EXPECT_EQ(out.blocks, 0);
  EXPECT_EQ(out.written.size(), 6u);
}

TEST(format_real_test, BothPrograms) {
  capture_output out;
  auto kav_engine = make_engine(program_kind::kav, out);
  auto kavc_engine = make_engine(program_kind::kavc, out);
  struct real_case {
    real x;
    const char* kav;
    const char* kavc;
  };
  // Kav rounds to 4 significant digits and kavc to 15, so 1/3 gives 0.3333 and 0.333333333333333.
  // Whole numbers are the exception in kav: 100000 stays as it is, although four digits alone
  // would give 1e+05.
  const real_case cases[] = {
      {0.25L, "0.25", "0.25"},
      {0.123456789012L, "0.1235", "0.123456789012"},
      {-3, "-3", "-3"},
      {1.0L / 3, "0.3333", "0.333333333333333"},
      {100000, "100000", "100000"},
      {1234567.891L, "1.235e+06", "1234567.891"},
      {1e20L, "1e+20", "1e+20"},
      {0.00001L, "1e-05", "1e-05"},
      {-0.000123456L, "-0.0001235", "-0.000123456"},
      {-0.0001234567L, "-0.0001235", "-0.0001234567"},
  };
  for (const real_case& c : cases) {
    EXPECT_EQ(format_real(*kav_engine, c.x), c.kav);
    EXPECT_EQ(format_real(*kavc_engine, c.x), c.kavc);
  }
}

// ---- round trips -----------------------------------------------------------

bool same_term(const engine& e, int32_t tag_a, int32_t value_a, int32_t tag_b, int32_t value_b) {
  if (tag_a != tag_b) return false;
  // Equal constants read at different times occupy different places in the pool, so the numbers
  // are compared and not their indices.
  if (tag_a == tag_real) return real_value(e, value_a) == real_value(e, value_b);
  if (tag_a != tag_list) return value_a == value_b;
  int32_t a = value_a;
  int32_t b = value_b;
  // Walks both lists in step and descends into nested lists through the recursive call.
  for (; a != 0 && b != 0; a = e.st.cells[a].link, b = e.st.cells[b].link) {
    const cell& ca = e.st.cells[a];
    const cell& cb = e.st.cells[b];
    if (!same_term(e, ca.tag, ca.head, cb.tag, cb.head)) return false;
  }
  // Both must end together; otherwise a list would equal a longer one that begins with the same
  // cells.
  return a == 0 && b == 0;
}

class round_trip_test : public testing::engine_test {
 protected:
  round_trip_test() {
    // The expressions use names such as a and g that nothing declares. Creating them on first
    // reading lets the second reading find the same indices, which same_term relies on.
    e.reader.create_vars = true;
    e.reader.create_funs = true;
  }
};

TEST_F(round_trip_test, PrintedTextReadsBackToTheSameTerm) {
  // Many entries differ only in grouping. If a-(b-c) were printed without its parentheses, it
  // would read back as (a-b)-c and the comparison would fail.
  const char* expressions[] = {
      "2*x+1", "a-(b-c)", "a*(b+c)", "(a+b)*c", "a+b*c", "a-b-c", "a/(b/c)", "(a/b)/c",
      "a^b^c", "a^(b^c)", "-a^2", "(-a)^2", "-3^2", "(-3)^2", "a*(-3)", "a-(-3)", "-3-a",
      "-(3)", "-(-x)", "a<b+c", "a<(b+c)", "(a+b)<c", "a@b@c", "a@(b@c)", "a\\b*c", "a*(b\\c)",
      "if(a>b,-1,max(a,b,c))", "sin(x)^2+cos(x)^2", "-(a+b)*c", "exp(-x/2)/sqrt(2*3.5)",
      "tabf(t,1,2.5,0.125)", "g(h(x),-y)", "((((a))))+(b)", "a-b+c-d", "a-(b+c)-d",
      "poisson(a*b)@gauss(1)<rand(2)>ber(0.5)", "1.5*.25-5.", "0-0.5", "(0-0.5)*2",
  };
  for (const char* text : expressions) {
    const term first = read_expr(e, text);
    ASSERT_FALSE(e.reader.syntax_error) << text;
    // Protects the first term from a collection during the second reading, as no table refers to
    // it. A term that is not a list pushes 0, which keeps the pop below balanced.
    push_root(e, first.tag == tag_list ? first.value : 0);
    const std::string printed = term_text(e, first);
    const term second = read_expr(e, strip_spaces(printed));
    ASSERT_FALSE(e.reader.syntax_error) << text << " printed as " << printed;
    // Both readings are done and same_term allocates nothing, so the protection can end here.
    pop_root(e);
    EXPECT_TRUE(same_term(e, first.tag, first.value, second.tag, second.value))
        << text << " printed as " << printed;
    // Printing the term read back must give the same text again, so the printed form is stable.
    EXPECT_EQ(term_text(e, second), printed) << text;
  }
}

}  // namespace
}  // namespace kav
