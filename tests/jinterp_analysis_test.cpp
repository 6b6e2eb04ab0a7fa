// kav's analysis commands: the transcript lines of prop, sens (with the
// stochastic sensitivities) and lyap, and their error boxes. The figures
// are those of tests/tools/matrix_reference.py (run with "kav NAME" for the
// digits of the "%g" forms) and of the kavc golden analysis cases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jinterp.h"
#include "jinterp_analysis.h"
#include "jkav_stop.h"
#include "model_loader.h"
#include "test_stop.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Each member is built from those above it: the engine from out, the front from window, the
// session from engine and front. Reordering them would hand over objects that are not yet
// constructed.
class kav_analysis_test : public ::testing::Test {
 protected:
  testing::capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  testing::quiet_window window;
  kav_front front{window};
  kav_session session{e, front};

  // Drops whatever loading wrote, so that a test sees only the lines of its commands.
  void load(const std::string& model) {
    testing::load_model(e, model);
    out.clear();
  }

  // Returns a copy of the lines of this one command. Clearing on both sides keeps output from
  // leaking between calls.
  lines run(std::string_view line) {
    out.clear();
    execute_command(session, kav_commands(), line);
    lines written = out.lines;
    out.clear();
    return written;
  }
};

// The figures can be checked by hand: lambda solves L^3 = 4*0.5*L + 3*0.5*0.25, and 1.5 fits since
// 3.375 = 3 + 0.375. The net reproductive rate is the sum of the two paths, 2 + 0.375 = 2.375.
const std::string leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, f2#, f3#\n0.5, 0, 0\n0, s2, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar f2 = 4\n\ndefvar f3 = 3\n\ndefvar s2 = 0.25\n\ndefvar n1 n2 n3 = 10\n";

// The fertility text is pasted in front of the # mark, so a caller can pass a plain variable or a
// whole expression in t. f is defined as 1 in either case.
std::string plant_model(const std::string& fertility) {
  return "defmod plant(3)\nmat: a\nvec: n\n\n"
         "defmat a(3)\n0, " + fertility + "#, 3#\ns1, 0.3, 0.1\n0, 0.4, 0.8\n\n"
         "defvec n(3)\nn1, n2, n3\n\n"
         "defvar f = 1\n\ndefvar s1 = 0.5\n\ndefvar n1 n2 n3 = 1\n";
}

// The eigenvalues are listed with the dominant one first, but the others are not sorted by
// modulus. The damping ratio uses the second largest modulus, 1.5 / 1.309017 = 1.146. The return
// times also agree with the generation length: for the two reproductive transitions, 0.4211 +
// 0.05263 = 0.4737, and its inverse is 2.111.
TEST_F(kav_analysis_test, PropertiesOfALeslieMatrix) {
  load(leslie_model);
  const lines expected = {
      "Matrix a",
      "Time dependent -> NO",
      "Vector dependent -> NO",
      "Random -> NO",
      "Non negative -> YES",
      "Positive -> NO",
      "Primitive -> YES",
      "Irreducible -> YES",
      "Leslie -> YES",
      "Extended Leslie -> NO",
      "Size classified -> NO",
      "Multisite -> NO",
      "      Modulus        Re        Im      Arg\xb0",
      "  1  1.500000    1.5000    0.0000       0.0",
      "  2  0.190983   -0.1910    0.0000     180.0",
      "  3  1.309017   -1.3090    0.0000     180.0",
      "Growth rate lambda = 1.5",
      "Intrinsic rate of increase r = 0.4055",
      "Damping ratio rho = 1.146",
      "Period P = 2 (Rad)",
      "     Reproductive value | Stable distribution",
      "  1         0.1667             0.7200",
      "  2         0.5000             0.2400",
      "  3         0.3333             0.0400",
      "Net reproductive rate R0 = 2.375",
      "R0 generation time T0 = 2.133",
      "Cohort generation time Tc = 2.158",
      "Mean generation length T = 2.111",
      " Demographic entropy S = 0.3488",
      " Demographic uncertainty E = 0.5071",
      " Entropy rate H = 0.1652",
      " Reproductive potential Phi = 0.2402",
      " Entropic variance Sigma2 = 0.1714",
      " Correlation index Gamma = 0.3831",
      " Age at max progeny = 2, MaxP = 2, MaxV = 0.8889",
      "Computation of return times:",
      "   1   2->1    Ta1 = 2.375    1/Ta1 = 0.4211",
      "   2   3->1    Ta2 = 19    1/Ta2 = 0.05263",
      "   3   1->2    Ta3 = 2.111    1/Ta3 = 0.4737",
      "   4   2->3    Ta4 = 19    1/Ta4 = 0.05263",
      "Return time TZ to set of transitions Z is given by 1/TZ = 1/Ta + 1/Tb + ... with a, b, ... in Z",
  };
  EXPECT_EQ(run("prop"), expected);
  EXPECT_EQ(run("property a"), expected);
}

// An elasticity is entry * sensitivity / lambda, as in 0.5 * 0.7029 / 1.4126 = 0.2488, so zero
// entries have elasticity 0 even where their sensitivity is not. The variance factor 1.253 is the
// sum of the squared sensitivities of the non-zero entries, and 0.4351 is the root of the sum of
// the squared elasticities.
TEST_F(kav_analysis_test, SensitivitiesToEntriesAndToVariables) {
  load(plant_model("f"));
  const lines entries = {
      "Matrix a",
      "  Lambda = 1.4126",
      "Assuming a same variance v on non-zero matrix entries:",
      "  Var(lambda) =  1.253*v",
      "Assuming a same coeff. of variation c on matrix entries:",
      "   CV(lambda) =  0.4351*c",
      "Sensitivities:",
      "    0.2488    0.1188    0.0776",
      "    0.7029    0.3356    0.2191",
      "    1.3332    0.6365    0.4156",
      "Elasticities:",
      "    0.0000    0.0841    0.1647",
      "    0.2488    0.0713    0.0155",
      "    0.0000    0.1802    0.2354",
  };
  EXPECT_EQ(run("sens"), entries);
  EXPECT_EQ(run("sensitivity a"), entries);
  // f occurs in one entry only, with factor 1, so its sensitivity equals that entry's 0.1188. The
  // same holds for s1 and 0.7029.
  EXPECT_EQ(run("s f"), (lines{"Matrix a", "  Lambda = 1.4126", "Sensitivity lambda to f = 0.1188",
                               "Elasticity lambda to f = 0.08409"}));
  EXPECT_EQ(run("sens a s1"), (lines{"Matrix a", "  Lambda = 1.4126", "Sensitivity lambda to s1 = 0.7029",
                                     "Elasticity lambda to s1 = 0.2488"}));
}

// An empty list means that the command must write nothing at all, not even the matrix title. A
// vector name gives an error box in sens, while unknown names there are silent; prop and lyap
// report theirs.
TEST_F(kav_analysis_test, ArgumentChecksAreKavcs) {
  load(plant_model("f"));
  struct check_case {
    const char* command;
    lines written;
  };
  const check_case cases[] = {
      {"sens n", {"Error: Interp - variable name expected"}},
      {"sens f s1", {}},
      {"sens a f s1", {}},
      {"sens nosuch", {}},
      {"sens plant", {}},
      {"sens a nosuch", {}},
      {"p nosuch", {"Error: Interp - unknown matrix name"}},
      {"property n", {"Error: Interp - unknown matrix name"}},
      {"lyap nosuch", {"Error: Interp - unknown model name"}},
  };
  for (const check_case& c : cases) EXPECT_EQ(run(c.command), c.written) << c.command;
}

// At t = 0 the sine is 0 and the entry equals f, which is why lambda is the same 1.4126 as for the
// constant matrix.
TEST_F(kav_analysis_test, StochasticSensitivitiesFollowForATimeDependentMatrix) {
  load(plant_model("f*(1+0.5*sin(t))"));
  const lines written = run("sens");
  const lines stochastic = {
      "Stochastic sensitivities to lambda (100 time steps):",
      "    0.2483    0.1186    0.0774",
      "    0.7038    0.3353    0.2186",
      "    1.3262    0.6366    0.4164",
      "Stochastic elasticities to lambda (100 time steps):",
      "    0.0000    0.0836    0.1644",
      "    0.2483    0.0711    0.0155",
      "    0.0000    0.1806    0.2365",
  };
  // The ordinary report takes 14 lines: title, lambda, four on variation, and two headed 3 by 3
  // matrices. The check is fatal because the iterators below start 14 lines in.
  ASSERT_EQ(written.size(), 14 + stochastic.size());
  EXPECT_EQ(written[1], "  Lambda = 1.4126");
  EXPECT_EQ(lines(written.begin() + 14, written.end()), stochastic);
}

TEST_F(kav_analysis_test, EigenvalueFailuresAreMessageBoxes) {
  // This matrix is a quarter turn with eigenvalues i and -i, so neither is real. prop has already
  // written lines by then, hence the look at the last one only.
  load("defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0, -1\n1, 0\n\ndefvec n(2)\nn1, n2\n\n"
       "defvar n1 n2 = 1\n");
  lines written = run("prop");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), "Error: Properties - No real dominant eigenvalue found");
  EXPECT_EQ(run("sens"), (lines{"Matrix a", "Error: Sensitivities - No real dominant eigenvalue found"}));

  // Here the dominant eigenvalue is real but equal to -2, which leads to the other message.
  load("defmod pop(1)\nmat: a\nvec: n\n\ndefmat a(1)\n-2\n\ndefvec n(1)\nn1\n\ndefvar n1 = 1\n");
  written = run("prop");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), "Error: Properties - Dominant eigenvalue <= 0");
}

// The figures are running means of ln|slope|. The start at x = 0.2 adds an excess of about 3.2 in
// total over ln 0.5 = -0.6931, which thins out with the steps: 3.2/100 gives -0.661 and 3.2/1000
// gives -0.6899.
TEST_F(kav_analysis_test, LyapunovLinesEveryHundredSteps) {
  load("defmod pop(1)\nrel: grow\n\ndefrel grow\nx = 2*x/(1+x)\n\ndefvar x = 0.2\n");
  const lines expected = {
      "   100   -0.6610", "   200   -0.6771", "   300   -0.6824", "   400   -0.6851", "   500   -0.6867",
      "   600   -0.6878", "   700   -0.6885", "   800   -0.6891", "   900   -0.6896", "   1000   -0.6899",
  };
  EXPECT_EQ(run("q"), expected);
  // A second run goes on from step 1000 with a fresh mean: at the fixed
  // point x = 1 the slope is 0.5, so every step adds ln 0.5.
  lines again;
  for (int step = 1100; step <= 2000; step += 100) again.push_back("   " + std::to_string(step) + "   -0.6931");
  EXPECT_EQ(run("lyap"), again);
}

// A window whose break key is pressed during the first handling of events.
class breaking_window final : public testing::quiet_window {
 public:
  void status_run(std::string_view text) override { runs.emplace_back(text); }
  void procproc() override { ++events; }
  // True only while exactly one round of events has been handled, so the break is seen at the
  // first check after it.
  bool take_break() override { return events == 1; }
  std::vector<std::string> runs;
  int events = 0;
};

// The random entry makes the matrix stochastic. The stop is installed for this scope only, and
// being declared after the check it uses, it is destroyed before it.
TEST_F(kav_analysis_test, StochasticSensitivitiesStopOnTheBreakKey) {
  load("defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0, 2\nrand(0.5), 0.4\n\n"
       "defvec n(2)\nn1, n2\n\ndefvar n1 n2 = 10\n");
  breaking_window window;
  kav_front kav(window);
  kav_stop_check stop(window, e);
  const testing::scoped_stop on(e, stop);
  write_stochastic(e, kav, kav_analysis_style, 1, 0, 100);
  EXPECT_EQ(window.runs, (lines{"Stoc. sensitivities 100"}));
  // One round of events means that the loop ended at the break and did not go on toward 100 steps.
  EXPECT_EQ(window.events, 1);
  EXPECT_EQ(out.lines, (lines{"Stochastic Sensitivities - Error at t = 1"}));
  // The break is reported as an error line, yet both error flags must be clear afterwards.
  EXPECT_FALSE(e.ev.error);
  EXPECT_FALSE(e.math.error);
}

}  // namespace
}  // namespace kav
