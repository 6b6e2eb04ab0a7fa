/*
 * Checks the model compiler by giving it models as lists of lines and comparing the tables it
 * fills and the messages it prints, word for word. Compilation fills the engine's store with
 * models, matrices, vectors, relations, variables and functions, and the tests find these by name
 * and print their terms back as text. The store outlives a compilation, so tests that compile in a
 * loop reset it or build a new engine. Later tests force garbage collections at chosen moments,
 * feed in damaged or huge input, and run the whole console program on files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcompil.h"
#include "jsyntax_print.h"
#include "kavc_console.h"

namespace kav {
namespace {

using testing::capture_output;
using testing::engine_test;

using lines = std::vector<std::string>;

// Blank lines inside the text are kept as empty strings, because they separate blocks and count in
// reported line numbers. A final newline adds no extra line: "a\n\nb\n" gives three.
lines split_lines(const std::string& text) {
  lines result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Entries use fec and s before their defvar lines, so compiling it also covers names met before
// their definition. The text is 20 lines long, and the console test with many comment lines counts
// on that number.
constexpr const char* matrix_model = R"(defmod pop(2)
mat: a
vec: w

defmat a(2)
0, fec#
0.5 * s, 0.8 * s

defvec w(2)
juv, ad

defvar fec = 1.2

defvar juv = 10

defvar ad = 5

deffun surv(n, k) = 1 / (1 + n / k)

defvar s = surv(juv + ad, 200)
)";

constexpr const char* relation_model = R"(defmod pop(2)
rel: rjuv, radult

defrel rjuv
juv = poissonf(adult, fec)

defrel radult
adult = binomf(juv, 0.4)

defvar fec = 0.9

defvar juv adult = 10
)";

class compiler_test : public engine_test {
 protected:
  bool compile_text(const std::string& text) { return compile(e, split_lines(text)); }
  // Drops the kind of the name and keeps its index, so the caller must know which table to look
  // in: "surv" indexes funs, "fec" indexes vars.
  int32_t find(std::string_view name) { return resolve(e, name).index; }
};

TEST_F(compiler_test, MatrixModelFillsTheTables) {
  ASSERT_TRUE(compile_text(matrix_model));
  EXPECT_TRUE(out.lines.empty());
  ASSERT_EQ(st.model_nb, 1);
  // Tables, entries and arguments are numbered from 1, which leaves 0 free to mean none.
  const model_record& model = st.models[1];
  EXPECT_EQ(name_of(e, tag_mod, 1), "pop");
  EXPECT_EQ(model.size, 2);
  ASSERT_EQ(model.matrix, 1);
  ASSERT_EQ(model.vector, 1);
  EXPECT_EQ(st.mats[1].model, 1);
  EXPECT_EQ(st.vecs[1].model, 1);

  const matrix_record& a = st.mats[1];
  EXPECT_EQ(term_text(e, a.entries[1][1]), "0");
  EXPECT_EQ(term_text(e, a.entries[1][2]), "fec");
  EXPECT_EQ(term_text(e, a.entries[2][1]), "0.5 * s");
  EXPECT_EQ(term_text(e, a.entries[2][2]), "0.8 * s");
  // The # after fec in row 1, column 2 is stored as a mark beside the matrix, not in the entry's
  // term, which still prints as plain "fec".
  ASSERT_EQ(a.mark_count, 1);
  EXPECT_EQ(a.mark_row[1], 1);
  EXPECT_EQ(a.mark_col[1], 2);

  const int32_t juv = find("juv");
  EXPECT_EQ(st.vecs[1].entries[1], (term{tag_var, juv}));
  EXPECT_EQ(st.vecs[1].entries[2], (term{tag_var, find("ad")}));
  EXPECT_EQ(st.vars[juv].vector, 1);
  // A constant definition is stored directly as a real, while s below keeps its expression.
  EXPECT_EQ(st.vars[find("fec")].def.tag, tag_real);
  EXPECT_EQ(term_text(e, st.vars[find("s")].def), "surv(juv + ad,200)");

  const int32_t surv = find("surv");
  EXPECT_EQ(st.funs[surv].arg_count, 2);
  EXPECT_EQ(name_of(e, tag_arg, st.funs[surv].args[1]), "n");
  // Printing puts brackets round the inner n / k that the source did not have, so this text
  // differs from the model's own.
  EXPECT_EQ(term_text(e, st.funs[surv].body), "1 / (1 + (n / k))");
  // Two links on from the body's first cell is the divisor, 1 + n / k, which is held as a nested
  // list.
  EXPECT_EQ(st.cells[st.cells[st.cells[st.funs[surv].body.value].link].link].tag, tag_list);

  // Only existing names may be used from now on.
  EXPECT_FALSE(e.reader.create_vars);
  EXPECT_FALSE(e.reader.create_funs);
  EXPECT_EQ(e.reader.current_fun, 0);
}

TEST_F(compiler_test, RelationModelLinksRelationsAndVariables) {
  ASSERT_TRUE(compile_text(relation_model));
  const model_record& model = st.models[1];
  EXPECT_EQ(model.matrix, 0);
  const int32_t rjuv = find("rjuv");
  const int32_t radult = find("radult");
  EXPECT_EQ(model.relations[1], rjuv);
  EXPECT_EQ(model.relations[2], radult);
  EXPECT_EQ(st.rels[rjuv].model, 1);
  const int32_t juv = find("juv");
  // The link runs both ways: the relation holds the variable on the left of its equation, and that
  // variable holds the relation.
  EXPECT_EQ(st.rels[rjuv].variable, juv);
  EXPECT_EQ(st.vars[juv].relation, rjuv);
  EXPECT_EQ(term_text(e, st.rels[rjuv].def), "poissonf(adult,fec)");
  EXPECT_EQ(term_text(e, st.rels[radult].def), "binomf(juv,0.4)");
  // One defvar line defined both relation-variables with one term.
  EXPECT_EQ(st.vars[juv].def, st.vars[find("adult")].def);
}

TEST_F(compiler_test, ExamplesCompile) {
  for (const char* name : {"leslie.kav", "pva.kav", "harvest.kav", "multisite.kav"}) {
    // Empties the store so that names defined by one example cannot clash with those of the next.
    reset_store(e);
    std::ifstream file(std::string(KAV_EXAMPLES_DIR) + "/" + name);
    ASSERT_TRUE(file.good()) << name;
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(compile_text(text.str())) << name;
    EXPECT_TRUE(out.lines.empty()) << name;
  }
}

TEST_F(compiler_test, OnlyTheFirstErrorIsReportedAndReadingStops) {
  EXPECT_FALSE(compile_text("defvar x = 1\ndefvar y = 2\n"));
  EXPECT_EQ(out.lines, (lines{"Error: Compile - defvar x = 1",
                              "  model must be declared first -> line number 1"}));
}

TEST_F(compiler_test, AFailedCompilationLeavesNoFunctionBodyBeingRead) {
  EXPECT_FALSE(compile_text("defmod pop(1)\nrel: r\n\ndeffun f(x) = x +\n"));
  EXPECT_EQ(out.lines, (lines{"Error: Syntax - x+", "Error: Compile - x+",
                              "   -> line number 4"}));
  // The error came in the middle of the body of f. Left set, these two would carry over into the
  // next thing read on the same engine.
  EXPECT_EQ(e.reader.current_fun, 0);
  EXPECT_FALSE(e.reader.syntax_error);
}

TEST_F(compiler_test, AFileEndingInsideABlockIsCaughtByTheFinalChecks) {
  // Row 2 is missing and no later line exists to show it, so the report has empty text and gives
  // the last line read, 6.
  EXPECT_FALSE(compile_text("defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, 1\n"));
  EXPECT_EQ(out.lines, (lines{"Error: Compile - ",
                              "  model declaration does not match DEFMAT declaration -> line number 6"}));
}

// ---- kav -------------------------------------------------------------------

class kav_compiler_test : public ::testing::Test {
 protected:
  capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kav, out);
  // Bound to *eng, so it must be declared after eng, which in turn needs out.
  engine& e = *eng;
};

TEST_F(kav_compiler_test, RowCountMessageNamesARow) {
  EXPECT_FALSE(compile(e, split_lines("defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n1, 2, 3\n")));
  EXPECT_EQ(out.lines, (lines{"Error: Compile - 1, 2, 3",
                              "  wrong number of entries in matrix row -> line number 6"}));
}

TEST_F(kav_compiler_test, ListsAreNotLimitedToAHundredPieces) {
  // Builds 101 names for a model of size 100. The message shows that all 101 were counted: a list
  // cut at 100 would have matched the size.
  std::string names = "r1";
  for (int k = 2; k <= 101; ++k) names += ", r" + std::to_string(k);
  EXPECT_FALSE(compile(e, {"defmod pop(100)", "rel: " + names}));
  EXPECT_EQ(out.lines, (lines{"Error: Compile - rel: " + names,
                              "  wrong number of relations in model -> line number 2"}));
}

TEST(compile_error_box_test, KavShowsTextMessageAndLineNumber) {
  // With no message the middle line stays empty, so the line number keeps its place.
  EXPECT_EQ(compile_error_box_text("fec+", "", 6), "Compile: 'fec+' \n\n-> line number 6");
  EXPECT_EQ(compile_error_box_text("pop", "name already exists", 12),
            "Compile: 'pop' \nname already exists\n-> line number 12");
}

// ---- collection during compilation -----------------------------------------

// The entries of a matrix row, and a defvar term waiting for its new names,
// must survive a collection at any allocation of the compilation.
TEST_F(compiler_test, CollectionAtEveryAllocationKeepsWhatIsBeingCompiled) {
  const std::string text = std::string(matrix_model) + "\ndefvar newa newb = -(juv * 0.25 + 0.75)\n";
  reset_store(e);
  const int32_t before = st.lis_nb;
  ASSERT_TRUE(compile_text(text));
  // The number of cells one compilation takes, measured on a store with plenty of room. It sets
  // the range of the loop below.
  const int32_t needed = st.lis_nb - before;
  for (int32_t k = 0; k <= needed; ++k) {
    // Unreferenced 'g' cells then fill the store until k cells are left, so allocation k + 1 has
    // to collect. At k = 0 that is the first one; at k = needed the compilation just fits.
    reset_store(e);
    while (max_cells - st.lis_nb > k) new_cell(e, 'g', tag_char, 0);
    ASSERT_TRUE(compile_text(text)) << k;
    while (st.free_cell != 0 || st.cell_top < max_cells) new_cell(e, 'z', tag_char, 0);
    while (st.free_real != 0 || st.real_top < max_reals) new_real(e, 777.0L);
    // By now the free cells have been overwritten with 'z' and the free reals with 777. A term
    // that was wrongly collected would therefore print as something else here, instead of looking
    // right by chance.
    EXPECT_EQ(term_text(e, st.mats[1].entries[2][1]), "0.5 * s") << k;
    EXPECT_EQ(term_text(e, st.mats[1].entries[2][2]), "0.8 * s") << k;
    EXPECT_EQ(term_text(e, st.vars[find("newb")].def), "-(juv * 0.25 + 0.75)") << k;
    EXPECT_EQ(term_text(e, st.funs[find("surv")].body), "1 / (1 + (n / k))") << k;
  }
}

// ---- bad input -------------------------------------------------------------

TEST_F(compiler_test, OverlongLinesAreRefusedWhole) {
  // The line has 11 + 200001 characters. There is no syntax message about nesting, which shows
  // that the length is checked before the expression is read.
  const std::string line = "defvar x = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_FALSE(compile(e, {"defmod pop(1)", "rel: r", "", line}));
  // The report shows the line's first 30 characters.
  EXPECT_EQ(out.lines, (lines{"Error: Compile - defvar x = (((((((((((((((((((...",
                              "  line too long -> line number 4"}));
}

TEST_F(compiler_test, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
  // and the "def" of defmod would be read as part of it.
  EXPECT_TRUE(compile(e, {"\xEF\xBB\xBF" "defmod pop(1)", "rel: r", "", "defrel r", "x = 2 * x", "",
                          "defvar x = 1"}));
  EXPECT_TRUE(out.lines.empty());
  // Anywhere else it is text like any other.
  EXPECT_FALSE(compile(e, {"defmod pop(1)", "\xEF\xBB\xBF" "rel: r"}));
}

TEST_F(compiler_test, DeepParenthesesAreASyntaxError) {
  // At 2012 characters the line passes the length check, so the depth of nesting is what stops it.
  // The compile message then shows the expression in full, not cut short.
  const std::string expression = std::string(1000, '(') + "1" + std::string(1000, ')');
  EXPECT_FALSE(compile(e, {"defmod pop(1)", "rel: r", "", "defvar x = " + expression}));
  EXPECT_EQ(out.lines, (lines{"Error: Syntax - expression nested too deeply",
                              "Error: Compile - " + expression, "   -> line number 4"}));
}

TEST_F(compiler_test, BinaryGarbageGetsACompileError) {
  // A fixed seed gives the same 200 files on each run, so a failure can be repeated.
  std::mt19937 bytes(12345);
  for (int round = 0; round < 200; ++round) {
    reset_store(e);
    out.clear();
    std::vector<std::string> file{"defmod pop(2)"};
    for (int n = 0; n < 5; ++n) {
      std::string line;
      for (int k = 0; k < 40; ++k) line.push_back(static_cast<char>(bytes() & 0xff));
      file.push_back(line);
    }
    EXPECT_FALSE(compile(e, file));
    ASSERT_GE(out.lines.size(), 2u);
    // A syntax message may come first, so the compile error is looked for in the second line from
    // the end. A rfind from position 0 tests for a prefix.
    EXPECT_EQ(out.lines[out.lines.size() - 2].rfind("Error: Compile - ", 0), 0u);
    // The terms protected from collection during compiling must be released on failure too, or
    // they would pile up over repeated compilations.
    EXPECT_EQ(st.root_top, 0);
  }
}

// Adversarial inputs, and any input the fuzzer ever found to break the
// compiler, each run in both programs in a new engine.
TEST(fuzz_regression_test, SavedInputsCompileCleanly) {
  const std::filesystem::path folder = KAV_FUZZ_REGRESSIONS_DIR;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    for (program_kind program : {program_kind::kavc, program_kind::kav}) {
      capture_output out;
      auto e = make_engine(program, out);
      // The result is ignored because a saved input may be valid or not. What counts is that
      // compile returns and leaves no roots behind.
      compile(*e, split_lines(bytes.str()));
      EXPECT_EQ(e->st.root_top, 0) << entry.path();
    }
    ++count;
  }
  // Without this, an empty folder would pass without testing anything.
  EXPECT_GT(count, 0);
}

// ---- the console -----------------------------------------------------------

class kavc_file_test : public ::testing::Test {
 protected:
  // Named after the running test, so that tests run side by side do not overwrite or remove each
  // other's files.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      (std::string("kav_compile_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Runs kavc on a model file with an empty command file; its output.
  std::string run_on(const std::string& model) {
    const std::string model_path = (folder / "model.kav").string();
    const std::string commands_path = (folder / "commands.cmd").string();
    // The unnamed stream closes at the end of the statement, so the model is on disk before
    // run_kavc opens it.
    std::ofstream(model_path, std::ios::binary) << model;
    std::ofstream(commands_path, std::ios::binary) << "";
    std::FILE* console = std::tmpfile();
    std::FILE* keyboard = std::tmpfile();
    // The keyboard is an empty file, so any read from it meets the end at once instead of waiting.
    // The exit code is expected to be exit_ok even for a model that does not compile.
    EXPECT_EQ(run_kavc({model_path, commands_path}, keyboard, console), exit_ok);
    std::fflush(console);
    // The same stream was just written, so it must be flushed and rewound before its contents can
    // be read.
    std::rewind(console);
    std::string text;
    // An int, so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(console)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(console);
    std::fclose(keyboard);
    return text;
  }
};

TEST_F(kavc_file_test, TenMegabytesOfCommentsAndBlankLines) {
  std::string model = matrix_model;
  const std::string filler = "{ " + std::string(97, 'x') + "\n\n";  // 100 bytes, two lines
  int32_t lines_before_garbage = 20;
  for (int k = 0; k < 100000; ++k) model += filler;
  lines_before_garbage += 2 * 100000;
  model += "garbage here\n";
  EXPECT_EQ(run_on(model), "       KAV\nKavrenna\n\nError: Compile - garbage here\n"
                           "  unknown keyword -> line number " +
                               std::to_string(lines_before_garbage + 1) + "\n");
}

TEST_F(kavc_file_test, ATenMegabyteLine) {
  // One plain number with no nesting, refused for its length alone. The report shows 30
  // characters, "defvar x = " and 19 digits, and not the ten million.
  EXPECT_EQ(run_on("defmod pop(1)\nrel: r\n\ndefvar x = " + std::string(10000000, '1') + "\n"),
            "       KAV\nKavrenna\n\nError: Compile - defvar x = 1111111111111111111...\n"
            "  line too long -> line number 4\n");
}

TEST_F(kavc_file_test, LongLinesWithinTheLimit) {
  // A 99999-character expression: a sum of constants, too deep to read.
  std::string sum = "1";
  while (sum.size() + 2 < 99990) sum += "+1";
  // The loop stops at 99989 characters, a 1 followed by 49994 times "+1", and with "defvar x = "
  // the line comes to 100000. It is accepted by length and refused by depth, since each + counts
  // as a level.
  EXPECT_EQ(run_on("defmod pop(1)\nrel: r\n\ndefvar x = " + sum + "\n"),
            "       KAV\nKavrenna\n\nError: Syntax - expression nested too deeply: at most 255 "
            "levels, each operator of a chain (a + b + ...) counting as one\n"
            "Error: Compile - " + sum + "\n   -> line number 4\n");
}

}  // namespace
}  // namespace kav
