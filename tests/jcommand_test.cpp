/*
 * Command lines of the kavc console are run one at a time against a small bird population model,
 * and the lines they write are compared word for word. A test's text goes through execute_command
 * with the kavc_commands table; the engine then holds the changed settings, definitions and files,
 * and the front end holds the scatter state and the keyboard. Output is cleared around each
 * command but the engine state is not, so the commands inside one test build on each other and
 * their order matters. Each test starts from a freshly defined and initialised model. Besides the
 * messages, the tests look at what a refused or failed command leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcommand.h"
#include "jeval_step.h"
#include "jsyntax_print.h"
#include "model_builder.h"
#include "qinterp.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// The keyboard of the calculator: lines given in advance, prompts kept.
class scripted_keys final : public line_source {
 public:
  lines input;
  lines prompts;
  // The prompt is kept even when no line is left, so prompts counts the times the keyboard was
  // asked, not the lines handed out. False stands for the end of the keyboard.
  bool read_line(std::string_view prompt, std::string& line) override {
    prompts.emplace_back(prompt);
    if (next_ >= input.size()) return false;
    line = input[next_++];
    return true;
  }

 private:
  // Index of the next line to hand out. It is not reset between commands, so a later command goes
  // on where the earlier one stopped reading.
  size_t next_ = 0;
};

class command_test : public testing::engine_test {
 protected:
  scripted_keys keys;
  // Members are built in the order they are declared: front refers to keys and session to front,
  // so these three must stay in this order.
  kavc_front front{keys};
  kavc_session session{e, front};

  command_test() {
    testing::define_birds(e);
    initialise(e);
    set_default_text_list(e, front.text_capacity());
    // Drops whatever the set-up wrote, so that no test sees it.
    out.clear();
  }

  // The lines one command line writes.
  lines run(std::string_view line) {
    // Clearing before as well as after also drops what a test made the engine write by calling it
    // directly, such as its own initialise(e). The result is then the output of this one line
    // only.
    out.clear();
    execute_command(session, kavc_commands(), line);
    lines written = out.lines;
    out.clear();
    return written;
  }

  // Gives 0 for a name that is not a variable, which the k3 check below relies on. def_text
  // indexes vars with the result unchecked, so give it existing names only.
  int32_t var(std::string_view name) { return variable_named(e, name); }
  std::string def_text(std::string_view name) { return term_text(e, st.vars[var(name)].def); }
};

TEST_F(command_test, WordsSelectTheKeysOfKavcsTable) {
  const std::pair<const char*, char> cases[] = {
      {"help", 'h'}, {"?", 'h'},       {"parameter", 'a'}, {"changevar", 'c'}, {"f", 'f'},
      {"i", 'i'},    {"scatter", 'j'}, {"m", 'm'},         {"new", 'n'},       {"property", 'p'},
      {"r", 'r'},    {"sens", 's'},    {"t", 't'},         {"v", 'v'},         {"w", 'w'},
      {"lyap", 'w'}, {"calc", 'z'},    {"q", 'q'},         {"exit", 'q'},      {"_", '_'},
      {"{", '{'},    {";", ';'},       {"graph", '='},     {"run10", '='},     {"", '='},
  };
  // Several words may share a key (lyap and w). The key '=' comes back for the empty word and for
  // run10 alike: a word has to match whole, since run10 is not taken as run with an argument.
  for (auto [word, key] : cases) EXPECT_EQ(command_key_of(kavc_commands(), word), key) << word;
}

TEST_F(command_test, UnknownWordsAndEmptyLinesDoNothing) {
  EXPECT_EQ(run("xyz 1 2"), lines{});
  EXPECT_EQ(run("   "), lines{});
  // A known command that lacks a needed argument is dropped without a message, just like an
  // unknown word.
  EXPECT_EQ(run("newvar x"), lines{});
  EXPECT_EQ(run("change f"), lines{});
  EXPECT_EQ(run("file"), lines{});
  EXPECT_EQ(run(";"), lines{});
}

// Every check of every command, in order: the first failure's message, and
// nothing changed.
TEST_F(command_test, ChecksReportTheFirstFailure) {
  struct check {
    const char* line;
    const char* message;
  };
  // The order of the checks shows in the lines that break two rules. "montecarlo 5 5 -1 x" reports
  // the divergence threshold, because both thresholds are read as numbers before either is
  // compared with its range. Doubled blanks in "montecarlo 5  5" and "text juv  ad" make an empty
  // item, which is refused as a bad number or name. Equal bounds fail too: Min 1 with Max 1, or
  // thresholds 5 and 5.
  const check checks[] = {
      {"run x", "integer expected"},
      {"run -5", "integer expected"},
      {"run 10 5 2", "2 integer values expected"},
      {"run 10 x", "2 integer values expected"},
      {"run 10 0", "sampling interval < 1"},
      {"montecarlo a 5", "number of time steps expected"},
      {"montecarlo 0 5", "number of time steps < 1"},
      {"montecarlo 5 x", "number of trajectories expected"},
      {"montecarlo 5 0", "number of trajectories < 1"},
      {"montecarlo 5  5", "number of trajectories expected"},
      {"montecarlo 5 5 x", "extinction threshold expected"},
      {"montecarlo 5 5 1e3", "extinction threshold expected"},
      {"montecarlo 5 5 -1", "extinction threshold < 0"},
      {"montecarlo 20 50 -1 100", "extinction threshold < 0"},
      {"montecarlo 5 5 x 100", "extinction threshold expected"},
      {"montecarlo 5 5 1 x", "divergence threshold expected"},
      {"montecarlo 5 5 -1 x", "divergence threshold expected"},
      {"montecarlo 5 5 1 100 7", "divergence threshold expected"},
      {"montecarlo 5 5 1 0", "divergence threshold <= 0"},
      {"montecarlo 20 50 5 5", "extinction threshold >= divergence threshold"},
      {"param zz 0 1 0.1", "unknown variable name"},
      {"param f", "Min,Max and Step values expected"},
      {"param f 0 1", "Min,Max and Step values expected"},
      {"param f a 1 0.1", "real value expected"},
      {"param f 0 b 0.1", "real value expected"},
      {"param f 0 1 c", "real value expected"},
      {"param f 0 1 0.1 9", "real value expected"},
      {"param f 1 1 0.1", "Min >= Max"},
      {"param f 0 1 0", "step <= 0"},
      {"change zz 1", "unknown variable"},
      {"change t 5", "time cannot be changed"},
      {"newvar 2x 1", "2x unproper name for a variable"},
      {"newvar a.b 1", "a.b unproper name for a variable"},
      {"newvar f 1", "variable already exists"},
      {"newvar if 1", "name already exists"},
      {"newvar birds 1", "name already exists"},
      {"newvar sin 1", "reserved word"},
      {"text juv zz", "unknown variable name"},
      {"text juv  ad", "unknown variable name"},
      {"file out.txt", "unknown file name"},
      {"file out.txt juv:0", "precision: positive integer expected"},
      {"file out.txt juv:x", "precision: positive integer expected"},
      {"file out.txt juv:2 zz", "unknown variable name"},
      {"file out.txt t t t t t t t t t t t", "too many variables for file"},
      {"; x", "tobs: integer expected"},
      {"scatter t juv ad f s0", "too many variables for scatter"},
      {"scatter t", "Y-variables missing"},
      {"scatter t zz", "unknown variable name"},
  };
  // Taken once before the loop, so a setting altered by one line would also fail the comparisons
  // after every later line.
  const run_settings before = e.settings;
  for (const check& c : checks) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), lines{std::string("Error: Interp - ") + c.message});
    EXPECT_EQ(e.settings.run_steps, before.run_steps);
    EXPECT_EQ(e.settings.sample_interval, before.sample_interval);
    EXPECT_EQ(e.settings.carlo_steps, before.carlo_steps);
    EXPECT_EQ(e.settings.esc_threshold, before.esc_threshold);
    EXPECT_FALSE(e.settings.param_mode);
    EXPECT_EQ(st.fic_nb, 0);
    EXPECT_EQ(e.text.count, 2);
  }
  // Twenty-one names, most of them unknown, yet the message is about their number: the count is
  // checked before the names are looked up.
  EXPECT_EQ(run("text a b c d e f g h i j k l m n o p q r s t u"),
            lines{"Error: Interp - too many variables for text interp"});
  // The refused file commands must fail before creating anything. The path is relative, so an
  // out.txt already in the working directory would fail this test.
  EXPECT_FALSE(std::filesystem::exists("out.txt"));
}

TEST_F(command_test, InitSetsTheSeedFromItsIntegerArgument) {
  EXPECT_EQ(run("init 5"), (lines{"random generator seed -> 5", "Init"}));
  // The base seed is 1617 plus the argument: 1617 + 5 = 1622. An argument of 0 is raised to 1 and
  // gives 1618. Text, negative numbers and 2147483647, which would pass the signed 32-bit range
  // once 1617 is added, leave the seed alone, but the initialisation still takes place.
  EXPECT_EQ(e.rng.base_seed, 1622);
  EXPECT_EQ(e.rng.current_seed, 1622);
  EXPECT_EQ(run("init x"), lines{"Init"});
  EXPECT_EQ(run("init -1"), lines{"Init"});
  EXPECT_EQ(e.rng.base_seed, 1622);
  EXPECT_EQ(run("init 0"), (lines{"random generator seed -> 1", "Init"}));
  EXPECT_EQ(e.rng.base_seed, 1618);
  EXPECT_EQ(run("init 1"), (lines{"random generator seed -> 1", "Init"}));
  EXPECT_EQ(run("init 2147483647"), lines{"Init"});
  EXPECT_EQ(e.rng.base_seed, 1618);
}

TEST_F(command_test, RunStoresItsSettingsAndAnnouncesOnlyABareRun) {
  // Switches the text list off, so that the first line of a run is already the one for its end.
  run("text");
  // Worked from juv = 10, ad = 20 with f = 1.5, s0 = 0.5, s1 = 0.8: each step gives juv = f * ad
  // and ad = s0 * juv + s1 * ad from the old values, so (30, 21), (31.5, 31.8), (47.7, 41.19).
  EXPECT_EQ(run("RUN 3")[0], "t = 3 juv = 47.7 ad = 41.19");
  EXPECT_EQ(e.settings.run_steps, 3);
  EXPECT_EQ(e.settings.sample_interval, 10);
  // A run goes on from the current time: two more steps from t = 3 end at t = 5. Unlike
  // montecarlo, run accepts repeated blanks between its arguments.
  EXPECT_EQ(run("  run   2  4")[0], "t = 5 juv = 85.203 ad = 76.3341");
  EXPECT_EQ(e.settings.sample_interval, 4);
  EXPECT_EQ(run("run")[0], "Run 2");
}

TEST_F(command_test, MontecarloStoresItsSettings) {
  // A single number is the count of trajectories; the steps keep their stored value, 50 here.
  EXPECT_EQ(run("montecarlo 100")[0], "Montecarlo 50 100");
  run("montecarlo 3 4 0.5 99");
  EXPECT_EQ(e.settings.carlo_steps, 3);
  EXPECT_EQ(e.settings.carlo_trajectories, 4);
  EXPECT_EQ(e.settings.ext_threshold, 0.5L);
  EXPECT_EQ(e.settings.esc_threshold, 99.0L);
  const lines written = run("montecarlo 2 5 2");
  EXPECT_EQ(written.front(), "Montecarlo 2 5");
  EXPECT_EQ(written.back(), "Init");
  EXPECT_EQ(e.settings.ext_threshold, 2.0L);
  // Giving an extinction threshold without a divergence threshold sets the latter to 1e7 and does
  // not keep the 99 from before. With neither given, as in the next command, the extinction
  // threshold stays at 2.
  EXPECT_EQ(e.settings.esc_threshold, 1e7L);
  run("montecarlo 4 6");
  EXPECT_EQ(e.settings.ext_threshold, 2.0L);
}

TEST_F(command_test, ParamReplacesTheDefinitionUntilSwitchedOff) {
  EXPECT_EQ(run("param f 0 1 0.5"), lines{"Parameter ON"});
  EXPECT_TRUE(e.settings.param_mode);
  // While the mode is on, the variable's definition is the Min value itself; the real definition
  // is kept aside until the mode ends.
  EXPECT_EQ(def_text("f"), "0");
  EXPECT_EQ(run("param"), lines{"Parameter OFF"});
  EXPECT_FALSE(e.settings.param_mode);
  EXPECT_EQ(def_text("f"), "1.5");
  EXPECT_EQ(run("param"), lines{"Parameter OFF"});
}

// A second param while the first is on gives the first variable its own
// definition back before the second is saved.
TEST_F(command_test, SecondParamRestoresTheFirstVariable) {
  run("param s0 0.1 0.2 0.1");
  run("param s1 0.5 0.6 0.1");
  EXPECT_EQ(def_text("s0"), "0.5");
  EXPECT_EQ(def_text("s1"), "0.5");
  // A run uses up the parameter mode: when it ends, s1 has its own 0.8 again without a closing
  // param.
  run("run 1");
  EXPECT_EQ(def_text("s0"), "0.5");
  EXPECT_EQ(def_text("s1"), "0.8");
  // Naming the same variable twice must not save the first Min, 1, as its definition; f has to
  // come back as 1.5.
  run("param f 1 2 1");
  run("param f 3 4 1");
  run("param");
  EXPECT_EQ(def_text("f"), "1.5");
}

TEST_F(command_test, ParameterRunWritesEachValueAndEndsInitialised) {
  run("text juv");
  const lines written = run("param f 0 1 0.3");
  EXPECT_EQ(written, lines{"Parameter ON"});
  // The values are 0, 0.3, 0.6 and 0.9, as 1.2 would pass Max. Each one starts again at t = 0 with
  // juv 10 + ad 20 = 30, and with no steps there is no growth rate, hence the dash.
  const lines series = run("run 0");
  const lines expected = {
      "f -> 0",   "t = 0 juv = 10", "Model birds -> pop = 30.0", "  growth rate from [t = 0] -> -",
      "f -> 0.3", "t = 0 juv = 10", "Model birds -> pop = 30.0", "  growth rate from [t = 0] -> -",
      "f -> 0.6", "t = 0 juv = 10", "Model birds -> pop = 30.0", "  growth rate from [t = 0] -> -",
      "f -> 0.9", "t = 0 juv = 10", "Model birds -> pop = 30.0", "  growth rate from [t = 0] -> -",
      "Init"};
  EXPECT_EQ(series, expected);
  EXPECT_FALSE(e.settings.param_mode);
  EXPECT_EQ(def_text("f"), "1.5");
}

TEST_F(command_test, ChangeAndNewvarInitialise) {
  run("run 2");
  EXPECT_EQ(run("change f 2 * s0"), lines{"Init"});
  EXPECT_EQ(def_text("f"), "2 * s0");
  EXPECT_EQ(st.vars[st.time_var].value, 0);
  EXPECT_EQ(run("change f 1+"), lines{"Error: Syntax - 1+"});
  // The reader's error flag must be down again after the message, or it would carry over into the
  // next command.
  EXPECT_FALSE(e.reader.syntax_error);
  EXPECT_EQ(def_text("f"), "2 * s0");
  EXPECT_EQ(run("newvar k2 f + 1"), lines{"Init"});
  EXPECT_EQ(def_text("k2"), "f + 1");
  // f is now 2 * s0 = 1, so f + 1 gives 2: the new variable is evaluated by the initialisation
  // that follows.
  EXPECT_EQ(st.vars[var("k2")].value, 2);
  EXPECT_EQ(run("newvar k3 zz"), lines{"Error: Syntax - zz"});
  EXPECT_EQ(var("k3"), 0);
  // A failed newvar must leave neither a variable nor an entry for its name, or the name would
  // count as taken later.
  EXPECT_EQ(find_name(e, "k3"), 0);
}

TEST_F(command_test, RelationVariablesTakeOnlyNumbers) {
  const int32_t z = testing::define_var(e, "z", "1");
  testing::define_relation_model(e, "grow", {"rz"}, {z}, {"z+1"});
  initialise(e);
  // The expression itself is well formed; it is refused because the relation defines z's next
  // value and only a starting number may be set.
  EXPECT_EQ(run("change z z * 2"), lines{"Error: Interp - relation-variable must be set to a real value"});
  EXPECT_EQ(run("change z -3"), lines{"Init"});
  EXPECT_EQ(st.vars[z].value, -3);
}

TEST_F(command_test, TextSetsTheListAndSwitchesItOff) {
  EXPECT_EQ(run("text Ratio t"), lines{"Text ON"});
  EXPECT_EQ(e.text.count, 2);
  EXPECT_EQ(e.text.vars[1], var("ratio"));
  EXPECT_EQ(run("text"), lines{"Text OFF"});
  EXPECT_FALSE(e.text.on);
  // A variable may be listed repeatedly, each mention taking a place of its own, so t alone fills
  // the list of twenty.
  EXPECT_EQ(run("text t t t t t t t t t t t t t t t t t t t t"), lines{"Text ON"});
  EXPECT_EQ(e.text.count, 20);
}

TEST_F(command_test, FilesOpenCloseAndRefuseWhatCannotBeCreated) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kav_file_cmd";
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "a.txt").string();
  EXPECT_EQ(run("file " + name + " juv:2 ad"), lines{"File " + name + " opened"});
  EXPECT_EQ(st.fic_nb, 1);
  EXPECT_EQ(st.files[1].precision[1], 2);
  // ad was given without a precision and gets 4.
  EXPECT_EQ(st.files[1].precision[2], 4);
  EXPECT_EQ(run("file " + name + " juv"), lines{"Error: Interp - file already opened"});
  EXPECT_EQ(run("file no/such/dir/b.txt juv"),
            lines{"Error: Interp - file no/such/dir/b.txt cannot be created"});
  EXPECT_EQ(st.fic_nb, 1);
  // A file name with no variables closes the file if it is open; otherwise it is an unknown file
  // name, as in the checks above.
  EXPECT_EQ(run("file " + name), lines{"File " + name + " closed"});
  EXPECT_EQ(st.fic_nb, 0);
  for (int k = 1; k <= 5; ++k) run("file " + (dir / ("f" + std::to_string(k))).string() + " t");
  // Five open files fill the table. The sixth must be refused before it is created on disk, which
  // the next line checks.
  EXPECT_EQ(run("file " + (dir / "f6").string() + " t"), lines{"Error: Symb - too many files"});
  EXPECT_FALSE(std::filesystem::exists(dir / "f6"));
  close_files(e);
  std::filesystem::remove_all(dir);
}

TEST_F(command_test, TooManyItemsAreASyntaxErrorAndTheCommandStops) {
  std::string line = "text";
  for (int k = 1; k <= 102; ++k) line += " juv";
  // The message quotes the rest of the line that was not taken: two names left over from 102,
  // after 100 items.
  EXPECT_EQ(run(line), lines{"Error: Syntax - juv juv"});
  EXPECT_FALSE(e.reader.syntax_error);
  EXPECT_EQ(e.text.count, 2);
}

TEST_F(command_test, SmallCommands) {
  EXPECT_EQ(run("; 5"), lines{"tobs = 5"});
  EXPECT_EQ(e.settings.tobs, 5);
  // The text is written in lower case with its inner blanks kept and the outer ones dropped.
  EXPECT_EQ(run("{ Hello   World "), lines{"hello   world"});
  EXPECT_EQ(run("{"), lines{""});
  EXPECT_FALSE(session.quit);
  run("Quit");
  EXPECT_TRUE(session.quit);
}

TEST_F(command_test, ScatterIsOnAfterAnyListAndOffAlone) {
  EXPECT_EQ(run("scatter juv ad"), lines{});
  EXPECT_TRUE(front.scatter().ready());
  run("scatter");
  EXPECT_FALSE(front.scatter().on);
  // One name alone switches scatter on again but leaves the Y list as it was, so ad from the first
  // command is still there.
  run("scatter juv");
  EXPECT_TRUE(front.scatter().on);
  EXPECT_EQ(front.scatter().ys[1], var("ad"));
}

TEST_F(command_test, CalculatorEvaluatesTypedLinesUntilQuit) {
  // The empty line writes nothing, the bad one reports and the loop goes on, and QUIT ends it in
  // any letter case. The last "1" is never asked for, hence five prompts for six lines.
  keys.input = {"2 + 3", "", "1+", "F * 2", "QUIT", "1"};
  const lines expected = {"Type exit or quit to return to main program", " -> 5", "Error: Syntax - 1+",
                          " -> 3"};
  EXPECT_EQ(run("calc"), expected);
  EXPECT_EQ(keys.prompts.size(), 5u);
  EXPECT_EQ(keys.prompts[0], "< calc > ? ");
  EXPECT_FALSE(e.reader.syntax_error);
}

TEST_F(command_test, CalculatorEndsAtTheEndOfTheKeyboard) {
  keys.input = {"1/0"};
  const lines written = run("z");
  // The opening message and the error only: a failed evaluation writes no result line.
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].rfind("Error: Eval - ", 0), 0u);
  EXPECT_FALSE(e.ev.error);
}

// An initialisation leaves the evaluation error flag raised after its
// errors; the calculator's first line is not hit by them.
TEST_F(command_test, CalculatorIsNotHitByAnEarlierCommandsErrors) {
  ASSERT_EQ(run("change f 1/0")[0], "Error: Eval - divide by 0");
  keys.input = {"f+1", "2*3"};
  EXPECT_EQ(run("calc"), (lines{"Type exit or quit to return to main program", " -> 1", " -> 6"}));
}

TEST_F(command_test, ViewPrintsObjectsOrTheFullListing) {
  EXPECT_EQ(run("view f"), lines{"f = 1.5 -> 1.5"});
  const lines full = run("view");
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.front(), "Model birds -> pop = 30.0");
  // A name that matches nothing falls back to the full listing instead of an error.
  EXPECT_EQ(run("view nosuchname"), full);
  const auto variables = std::find(full.begin(), full.end(), "Variables :");
  ASSERT_NE(variables, full.end());
  EXPECT_EQ(*(variables + 1), "t = 0 -> 0");
  EXPECT_EQ(std::find(full.begin(), full.end(), "Functions:"), full.end());
}

TEST_F(command_test, MemoryListingInKavcsLayout) {
  const lines written = run("_");
  ASSERT_EQ(written.size(), 15u);
  auto table_line = [](const char* label, int count, int capacity, size_t bytes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%6d%6d%12zu", label, count, capacity, bytes);
    return std::string(text);
  };
  // Pads the count to six places by hand. The subtraction is unsigned, so a count of more than six
  // digits would wrap round to a huge length.
  EXPECT_EQ(written[0], "dic_nb    = " + std::string(6 - std::to_string(st.dic_nb).size(), ' ') +
                            std::to_string(st.dic_nb));
  // A capacity of six digits keeps a blank before it.
  auto wide_line = [](const char* label, int count, int capacity, size_t bytes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%6d%7d%12zu", label, count, capacity, bytes);
    return std::string(text);
  };
  // The byte figures come from sizeof on the engine's own tables, so they follow any change to an
  // element type, while the capacities are written out and must be changed here with the tables.
  EXPECT_EQ(written[2], wide_line("lis_nb    = ", st.lis_nb, 300000, sizeof st.cells));
  EXPECT_EQ(written[3], wide_line("ree_nb    = ", st.ree_nb, 100000, sizeof st.reals));
  EXPECT_EQ(written[4], table_line("var_nb    = ", 7, 5000, sizeof st.vars));
  EXPECT_EQ(written[6], "  fun_nb_predef =     31");
  EXPECT_EQ(written[10], table_line("model_nb  = ", 1, 5, sizeof st.models));
  EXPECT_EQ(written[11], "  mod_rel_nb_max =    100");
  EXPECT_EQ(written[13], "maxmat    =    100");
  EXPECT_EQ(written[14], table_line("fic_nb    = ", 0, 5, sizeof st.files));
}

}  // namespace
}  // namespace kav
