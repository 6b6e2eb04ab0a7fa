/*
 * Checks the help texts of the two programs, kav and kavc, word for word. Most tests ask the
 * lookup directly through two small wrappers, which pair each program with its own command table
 * and turn the result into owned strings. The expected summaries and shared topics are constants
 * that the later command tests use again. Those last tests send typed lines through a session and
 * read the captured output, so they also cover letter case, blanks and the choice of program. An
 * empty topic gives the summary, while an unknown word gives no lines at all.
 */
#include "jhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jcommand.h"
#include "jinterp.h"
#include "qinterp.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Copies the returned views into strings, so the result owns its text and compares directly with
// the expected lists.
lines kav_help(std::string_view topic) {
  const std::vector<std::string_view> views = help_lines(program_kind::kav, kav_commands(), topic);
  return lines(views.begin(), views.end());
}

lines kavc_help(std::string_view topic) {
  const std::vector<std::string_view> views =
      help_lines(program_kind::kavc, kavc_commands(), topic);
  return lines(views.begin(), views.end());
}

// Spacing counts, since the lines are compared exactly. Capitals inside a word, as in pArameter or
// lyapunoW, are part of the text too, and the doubled backslash in the source is a single one in
// the output.
const lines kavc_summary = {
    "COMMANDS:",
    "  Help  Text  View",
    "  Run  Montecarlo  Init",
    "  Changevar  Newvar",
    "  pArameter  File",
    "  scatter",
    "  Property   Sensitivity",
    "  lyapunoW   calculator",
    "  Quit",
    "BINARY OPERATORS:",
    "  +      -     *     /      ^",
    "  >      <     \\     @",
    "UNARY OPERATORS:",
    "  -      sqrt  abs   trunc   round",
    "  sin    asin  cos   acos    tan    atan",
    "  ln     ln0   log   exp     fact",
    "  gauss  rand  ber   gamm    poisson",
    "  geom   expo",
    "FUNCTIONS:",
    "  if      min        max     stepf",
    "  gaussf  lognormf   binomf  poissonf",
    "  nbinomf nbinom1f",
    "  betaf   beta1f     bicof   tabf",
    "  bdf     gratef  lambdaf",
    "  prevf   textf",
    "  meanf   variancef   cvf",
    "  meanzf  variancezf  cvzf",
    "  nzf     nef         nif",
    "  extratef    immratef",
    "type help xxx for help about operator xxx",
};

// Not a superset of kavc's text that could be built from it: kav separates its groups with empty
// lines, lays out the commands differently, adds skewnessf and ends with the line on breaking
// execution.
const lines kav_summary = {
    "COMMANDS:",
    "  Help  Text  View",
    "  Run  Montecarlo  Init",
    "  pArameter File",
    "  Property  Sensitivity",
    "  speKtrum  cOrrelation lyapunov",
    "  Changevar  Newvar",
    "  Graph  scatter addgraph  savegraph",
    "  clEar  Line  distribUtion  Border",
    "  Window Xscale  Yscale  skip",
    "",
    "BINARY OPERATORS:",
    "  +      -     *     /      ^",
    "  >      <     \\     @",
    "",
    "UNARY OPERATORS:",
    "  -      sqrt  abs   trunc   round",
    "  sin    asin  cos   acos    tan    atan",
    "  ln     ln0   log   exp     fact",
    "  gauss  rand  ber   gamm    poisson",
    "  geom   expo",
    "",
    "FUNCTIONS:",
    "  if      min        max     stepf",
    "  gaussf  lognormf   binomf  poissonf",
    "  nbinomf nbinom1f",
    "  betaf   beta1f     bicof   tabf",
    "  bdf     gratef  lambdaf",
    "  prevf   textf",
    "  meanf   variancef   skewnessf cvf",
    "  meanzf  variancezf  cvzf",
    "  nzf     nef         nif",
    "  extratef    immratef",
    "",
    "type help xxx for help about operator xxx",
    "> Press Ctrl-Alt simultaneously to break execution <",
};

// The blank after "run T" and the double blank before "for" belong to the expected text, so
// tidying them here makes the comparisons fail.
const lines run_topic = {
    "run or r",
    "  run T ",
    "run the models for T time steps",
    "  run T S",
    "run the models  for T time steps,",
    "  with output every S time steps",
};

// One text serves the whole group: asking for any of the tested signs +, - or ^ must return all
// six lines, not just the line of that sign.
const lines operator_group_topic = {
    "a + b  sum of a and b",
    "a - b  difference of a and b",
    "a * b  product of a and b",
    "a / b  quotient of a and b",
    "a ^ b  a power b",
    "-a     opposite of a",
};

// The last line shows that comparison binds tighter than addition: 2 < 2 gives 0 and adding 3
// gives 3, while 2 < (2 + 3) compares 2 with 5 and gives 1.
const lines comparison_topic = {
    "a < b  comparison",
    "  a < b = 1 if a < b and 0 otherwise",
    "a > b  comparison",
    "  a > b = 1 if a > b and 0 otherwise",
    "  2 < 2 + 3 = 3; 2 < (2 + 3) = 1",
};

TEST(help_test, HelpAloneWritesTheProgramsSummary) {
  EXPECT_EQ(kavc_help(""), kavc_summary);
  EXPECT_EQ(kav_help(""), kav_summary);
}

// Takes the first word of each kavc entry as reference and requires the same topic for its other
// words. Unused word slots are empty and must be skipped, because an empty topic would return the
// summary instead.
TEST(help_test, EveryWordOfACommandGivesItsTopic) {
  EXPECT_EQ(kavc_help("r"), run_topic);
  EXPECT_EQ(kavc_help("run"), run_topic);
  EXPECT_EQ(kav_help("r"), run_topic);
  for (const kavc_command_entry& entry : kavc_commands())
    for (std::string_view word : entry.words)
      if (!word.empty()) {
        EXPECT_EQ(kavc_help(word), kavc_help(entry.words[0])) << word;
      }
}

// Every command that has a topic opens it with the command's words.
TEST(help_test, CommandTopicsOpenWithTheirCommandsWords) {
  // Generic so that one body serves both command tables. A failing ASSERT returns from the lambda
  // only, so a failure in kavc's table still lets kav's be checked.
  const auto check = [](auto table, auto help) {
    for (const auto& entry : table) {
      const lines topic = help(entry.words[0]);
      // These keys belong to commands that have no help text, and the test insists on that. A new
      // command without a topic needs its key here, or the ASSERT below stops the check of its
      // table.
      if (entry.key == '_' || entry.key == '{' || entry.key == ';' || entry.key == '(' ||
          entry.key == '&' || entry.key == '\xa7') {
        EXPECT_TRUE(topic.empty()) << entry.words[0];
        continue;
      }
      // Must be fatal, since topic[0] is read just after.
      ASSERT_FALSE(topic.empty()) << entry.words[0];
      bool named = false;
      // Any of the entry's words may open the topic. The added " or " makes the match cover a
      // whole word: for "run or r", "run or " matches but "r or " does not, whereas a bare "r"
      // would match any line that starts with that letter.
      for (std::string_view word : entry.words)
        if (!word.empty() && topic[0].starts_with(std::string(word) + " or ")) named = true;
      EXPECT_TRUE(named) << topic[0];
    }
  };
  check(kavc_commands(), kavc_help);
  check(kav_commands(), kav_help);
}

// q is lyapunov in kav but quit in kavc, and w is window in kav but lyapunov in kavc. j is scatter
// in both, yet kav plots the points with the line where kavc only gives the regression line, so
// the texts differ as well.
TEST(help_test, LettersThatDifferBetweenTheProgramsGiveEachItsOwnTopic) {
  EXPECT_EQ(kav_help("q"), (lines{"lyap or lyapunov or q", "  lyap m",
                                  "give estimations of the lyapunov exponent of model m"}));
  EXPECT_EQ(kavc_help("q"), (lines{"quit or exit or q", "quit program"}));
  EXPECT_EQ(kavc_help("w"), (lines{"lyap or lyapunov or w", "  lyap m",
                                   "give estimations of the lyapunov exponent of model m"}));
  EXPECT_EQ(kav_help("w")[0], "window or w");
  EXPECT_EQ(kavc_help("j"),
            (lines{"scatter or j", "  scatter x y1 .. yn",
                   "on run command: give regression line of y1(x), ..., yn(x)",
                   "on montecarlo command m T M : give regression line of y1(T), ..., yM(T)"}));
  EXPECT_EQ(kav_help("j")[1], "  scatter x y1 .. yn");
  EXPECT_EQ(kav_help("j")[2], "on run command: plot y1(x), ..., yn(x) with regression line");
}

// In kav, + and > are also words of the addgraph and skip commands, and the command's topic wins
// over the operator's. kav has no such command for - and <, and kavc has none for any of the signs
// tested, so these reach the operator topics.
TEST(help_test, CommandWordsComeBeforeOperators) {
  EXPECT_EQ(kav_help("+"), (lines{"addgraph or add or + (on/off)",
                                  "plot next graph without erasing the previous one"}));
  EXPECT_EQ(kav_help(">"), (lines{"skip or > (on/off)", "  skip n",
                                  "first n time steps are not displayed in graphics"}));
  EXPECT_EQ(kav_help("-"), operator_group_topic);
  EXPECT_EQ(kav_help("<"), comparison_topic);
  EXPECT_EQ(kavc_help("+"), operator_group_topic);
  EXPECT_EQ(kavc_help("^"), operator_group_topic);
  EXPECT_EQ(kavc_help(">"), comparison_topic);
}

// The topic is matched as a whole: "run 10" does not fall back to run, and "sinus" does not match
// through its beginning sin.
TEST(help_test, WordsWithoutATopicWriteNothing) {
  for (std::string_view word : {"xyz", "_", "{", ";", "run 10", "sinus", "e"})
    EXPECT_TRUE(kavc_help(word).empty()) << word;
  // Some of these are words of the other program: calc has a topic in kavc, and quit has one there
  // too, but kav gives nothing for either.
  for (std::string_view word : {"xyz", "calc", "_", "notext", "tempo", "\xa7", "quit"})
    EXPECT_TRUE(kav_help(word).empty()) << word;
  EXPECT_EQ(kavc_help("calc"), (lines{"calc or z", "desk calculator, compute any expression"}));
  EXPECT_EQ(kavc_help("calculator"), kavc_help("z"));
}

// Several operators can share one block of text, so exp also brings the line on fact, and each of
// ln, ln0 and log brings the three definitions with their domains.
TEST(help_test, OperatorAndFunctionTopicsAreFoundByEachOfTheirWords) {
  const lines exp_topic = {"exp(a) = exponential of a", "fact(n) = n! = factorial n"};
  const lines ln_topic = {"ln(a) = neperian logarithm of a", "  domain: a > 0",
                          "ln0(a) = if a > 0 then ln(a) else 0",
                          "log(a) = decimal logarithm of a", "  domain: a > 0"};
  EXPECT_EQ(kavc_help("exp"), exp_topic);
  EXPECT_EQ(kavc_help("fact"), exp_topic);
  for (std::string_view word : {"ln", "ln0", "log"}) {
    EXPECT_EQ(kavc_help(word), ln_topic) << word;
    EXPECT_EQ(kav_help(word), ln_topic) << word;
  }
  EXPECT_EQ(kavc_help("meanf"), (lines{"meanf(x)", "  mean of variable x along time"}));
  // The remainder keeps its fraction: 7.4 holds 2 three times, which leaves 7.4 - 6 = 1.4.
  EXPECT_EQ(kavc_help("\\"), (lines{"a \\ b  real remainder", "  7.4 \\ 2 = 1.4"}));
  EXPECT_EQ(kavc_help("@"), (lines{"x @ n = sum of n samples of x",
                                   "  poisson(f)@n = poissonf(n,f)", "  ber(p)@n = binomf(n,p)"}));
  // An operator and the function of the same family lead to one text, as do neighbours such as min
  // and max.
  EXPECT_EQ(kav_help("gaussf"), kav_help("gauss"));
  EXPECT_EQ(kav_help("max"), kav_help("min"));
  EXPECT_EQ(kav_help("beta1f"), kav_help("betaf"));
  EXPECT_EQ(kav_help("atan"), kav_help("asin"));
}

// Inner quotes and leading blanks are compared literally. The blanks line up continuation lines,
// such as the second bound of lambdaf under the first.
TEST(help_test, TopicsKeepTheirQuotesAndAlignment) {
  EXPECT_EQ(kavc_help("nef"),
            (lines{"nef(x)", "  number of \"extinctions\" of variable x along time",
                   "  i. e. number of dates s <= t such that", "  x(s-1) >= extinction_threshold and",
                   "  x(s)< extinction_threshold (default 1)"}));
  EXPECT_EQ(kavc_help("lambdaf"),
            (lines{"lambdaf(i,j)", "  modulus of jth eigenvalue of ith model",
                   "  (in the order of declaration)", "  domain: 1 <= i <= model_nb;",
                   "          1 <= j <= size of ith model",
                   "  lambdaf(i,1) = dominant eigenvalue of ith model"}));
  EXPECT_EQ(kavc_help("ber"),
            (lines{"ber(p)", "  bernouilli distribution", "  ber(p) = 0 with probability 1-p",
                   "         = 1 with probability p", "  domain: 0 <= p <= 1"}));
}

// kav explains the arguments of stepf and names extinction_threshold in textf; kavc leaves out the
// former and writes the limit as 1. Merging the two texts would break one program or the other.
TEST(help_test, KavcWordsStepfAndTextfItsOwnWay) {
  EXPECT_EQ(kav_help("stepf"), (lines{"stepf(x,a,b)", "  x variable name; a,b real values",
                                      "  1 if a <= v <= b, 0 otherwise; v value of x"}));
  EXPECT_EQ(kavc_help("stepf"),
            (lines{"stepf(x,a,b)", "  1 if a <= v <= b, 0 otherwise; v value of x"}));
  EXPECT_EQ(kav_help("textf"),
            (lines{"textf(x)", "  extinction time of variable x",
                   "  textf(x) = t as soon as x(t) < extinction_threshold (default 1)",
                   "  otherwise textf(x) = 0"}));
  EXPECT_EQ(kavc_help("textf"),
            (lines{"textf(x)", "  extinction time of variable x", "  textf(x) = t as soon as x < 1",
                   "  otherwise textf(x) = 0"}));
}

// Topics whose examples or formulas are corrected to what the operators and
// functions compute.
TEST(help_test, TopicsStateWhatTheOperatorsCompute) {
  // Truncation goes toward zero, so -1.9 gives -1 and not the -2 that rounding down would give.
  EXPECT_EQ(kavc_help("trunc"),
            (lines{"trunc(a) = integer part of a", "  trunc(1.2)  =  1; trunc(1.9)  =  1",
                   "  trunc(-1.2) = -1; trunc(-1.9) = -1"}));
  EXPECT_EQ(kav_help("cos"), (lines{"sin(a) = sinus of a (rad)", "cos(a) = cosinus of a (rad)",
                                    "tan(a) = tangent of a (rad)"}));
  EXPECT_EQ(kavc_help("cvf"), (lines{"cvf(x)", "  coefficient of variation of variable x along time",
                                     "  CV(x) = sqrt(variancef(x))/meanf(x)"}));
  EXPECT_EQ(kavc_help("cvzf"),
            (lines{"cvzf(x)", "  coefficient of variation of variable x along time",
                   "  with \"zero\" values excluded",
                   "  i. e. values < extinction_threshold (default 1)",
                   "  CVZ(x) = sqrt(variancezf(x))/meanzf(x)"}));
  EXPECT_EQ(kavc_help("variancezf"),
            (lines{"variancezf(x)", "  variance of variable x along time",
                   "  with \"zero\" values excluded",
                   "  i. e. values < extinction_threshold (default 1)"}));
  // The domain of nbinom1f follows from the distribution, whose variance is larger than its mean.
  // With m = 4, s = 3 is allowed because 4 < 9, but s = 2 is not because 4 < 4 is false.
  const lines nbinom_topic = {
      "nbinomf(r,p)",
      "  negative binomial distribution",
      "  domain: r real > 0, 0 < p <= 1",
      "nbinom1f(m,s)",
      "  negative binomial distribution with mean m and standard deviation s",
      "  domain: 0 < m < s^2"};
  EXPECT_EQ(kavc_help("nbinomf"), nbinom_topic);
  EXPECT_EQ(kav_help("nbinom1f"), nbinom_topic);
}

// Compares complete topics, where earlier tests look at the first line only, as for window. Asking
// by a secondary word such as distrib still gives a text that opens with the full one.
TEST(help_test, KavCommandTopicsAreWrittenWhole) {
  EXPECT_EQ(kav_help("distrib"),
            (lines{"distribution or distrib or u (on/off)", "  distrib  D",
                   "distribution mode for graphics",
                   "plot distributions of graphic variables (command graph)",
                   " D*j <= x < D*(j+1) (default D = 1)"}));
  EXPECT_EQ(kav_help("window"),
            (lines{"window or w", "  window i", "create and select graphic window #i",
                   "next graph commands will apply to this window",
                   "-> graph xscale yscale addgraph clear distrib savegraph"}));
  EXPECT_EQ(kav_help("ylog"), (lines{"ylog or logy (on/off)", "logarithmic Y axis on graphics", "values <= 0 are not drawn"}));
  EXPECT_EQ(kav_help("light"), (lines{"light or theme (on/off)", "light theme on graphics: dark colours on white"}));
  // kavc draws nothing: the words are not its own.
  EXPECT_EQ(kavc_help("xlog"), lines{});
  EXPECT_EQ(kav_help("?"), (lines{"help or h or ?  -> help"}));
  EXPECT_EQ(kavc_help("h"), (lines{"help or h or ?  -> help"}));
}

// The front is built from keys, so keys has to be declared first: members are initialized in
// declaration order.
class help_command_test : public testing::engine_test {
 protected:
  // kavc's front; help reads no keyboard.
  class no_keys final : public line_source {
    bool read_line(std::string_view, std::string&) override { return false; }
  };
  no_keys keys;
  kavc_front front{keys};
};

// Goes through the command reader, so it also shows that upper case is accepted in both command
// and topic and that extra blanks around them are ignored. The output is cleared between commands
// because captured lines accumulate.
TEST_F(help_command_test, KavcHelpCommandWritesTheLinesThroughTheReader) {
  kavc_session session{e, front};
  execute_command(session, kavc_commands(), "HELP R");
  EXPECT_EQ(out.lines, run_topic);
  out.clear();
  execute_command(session, kavc_commands(), "  ?   Run  ");
  EXPECT_EQ(out.lines, run_topic);
  out.clear();
  execute_command(session, kavc_commands(), "help");
  EXPECT_EQ(out.lines, kavc_summary);
  out.clear();
  // An unknown topic writes no message either, and the session stays open.
  execute_command(session, kavc_commands(), "h xyz");
  EXPECT_TRUE(out.lines.empty());
  EXPECT_FALSE(session.quit);
}

TEST_F(help_command_test, KavHelpCommandWritesKavsTexts) {
  // The engine's program is set to kav as well, so that it agrees with the kav session and command
  // table used below.
  e.program = program_kind::kav;
  testing::quiet_window window;
  kav_front kav{window};
  kav_session session{e, kav};
  execute_command(session, kav_commands(), "?");
  EXPECT_EQ(out.lines, kav_summary);
  out.clear();
  execute_command(session, kav_commands(), "HELP SKIP");
  EXPECT_EQ(out.lines, (lines{"skip or > (on/off)", "  skip n",
                              "first n time steps are not displayed in graphics"}));
  out.clear();
  // calc has a topic in kavc only, so a line here would mean that the wrong program's texts were
  // used.
  execute_command(session, kav_commands(), "help calc");
  EXPECT_TRUE(out.lines.empty());
}

}  // namespace
}  // namespace kav
