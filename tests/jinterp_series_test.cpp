// kav's spectrum, correl and two-variable sens commands: their checks, what
// they hand to graph window 1, the lines they write and the state they
// leave. The numbers themselves are the engine's (jspectrum_test,
// jcorrel_test, jlandscape_test); here a recording window stands for kav's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jinterp.h"
#include "jkav_stop.h"
#include "jsymb.h"
#include "model_loader.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Records what the commands ask of the main window and of graph window 1.
class recording_window final : public testing::quiet_window {
 public:
  lines status;
  std::vector<std::string> pictures;
  int32_t spectrum_m = 0, correlation_lags = 0, first = 0, second = 0;
  landscape_request request;
  landscape_result landscape;
  // Starts negative, which keeps the break key off. Set to 10, the first ten polls of take_break()
  // answer false and the eleventh answers true.
  int32_t break_after = -1;  // the break key, after this many event calls

  void status_run(std::string_view text) override { status.emplace_back(text); }
  // The count drops on each poll while it is not negative. The poll that finds 0 answers true and
  // leaves -1, so the key fires once and is off again until a test sets break_after.
  bool take_break() override { return break_after >= 0 && break_after-- == 0; }

  void draw_spectrum(const engine&, int32_t v, const spectrum_result& r) override {
    pictures.push_back("spectrum");
    first = v;
    spectrum_m = r.m;
  }
  void draw_correlation(const engine&, int32_t x, int32_t y, const correlation_result& r) override {
    pictures.push_back("correlation");
    first = x;
    second = y;
    correlation_lags = r.lags;
  }
  void landscape_starting(const engine&, int32_t x, int32_t y) override {
    pictures.push_back("landscape start");
    first = x;
    second = y;
  }
  void draw_landscape(const engine&, const landscape_request& q, const landscape_result& r) override {
    pictures.push_back("landscape");
    request = q;
    landscape = r;
  }
};

class kav_series_test : public ::testing::Test {
 protected:
  // Members are built in the order written: make_engine takes out, and the session takes the
  // engine and the front, so out has to stay above eng, and window above front and stop.
  testing::capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  recording_window window;
  kav_front front{window};
  kav_session session{e, front};
  // The window's events and break key, as the main window sets them.
  kav_stop_check stop{window, e};

  kav_series_test() { e.stop = &stop; }

  // Clearing out afterwards drops whatever loading wrote. The engine and the recording window stay
  // the same, so pictures and status carry on from an earlier load.
  void load(const std::string& model) {
    testing::load_model(e, model);
    out.clear();
  }
  // Returns only what this command wrote, error lines included, because out is emptied first. The
  // window's records are not emptied: a test that runs several commands sees their pictures and
  // status lines add up.
  lines run(std::string_view line) {
    out.clear();
    execute_command(session, kav_commands(), line);
    return out.lines;
  }
  int32_t var(const char* name) const { return resolve(e, name).index; }
};

// With f2 = 4, f3 = 3 and s2 = 0.25 the dominant eigenvalue is 1.5: lambda^3 = 0.5*4*lambda +
// 0.5*0.25*3, and 3.375 = 3 + 0.375.
const std::string leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, f2#, f3#\n0.5, 0, 0\n0, s2, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar f2 = 4\n\ndefvar f3 = 3\n\ndefvar s2 = 0.25\n\ndefvar n1 n2 n3 = 10\n";

// The field is ten characters wide, so a slope of 0 gives nine blanks and the digit. The L in the
// format requires real to be long double.
std::string exponent_line(real slope) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.6Lg", slope);
  return std::string("Spectral exponent = ") + text;
}

TEST_F(kav_series_test, ChecksOfSpectrumAndCorrel) {
  load(leslie_model);
  struct check_case {
    const char* command;
    lines written;
  };
  // Each entry pairs a bad command with its full output. A matrix name is refused just as an
  // undefined one is, and the two commands word that refusal differently.
  const check_case cases[] = {
      {"spectrum", {"Error: Interp - variable name expected"}},
      {"spec nosuch", {"Error: Interp - unknown variable name"}},
      {"k a", {"Error: Interp - unknown variable name"}},
      {"correl", {"Error: Interp - variable name expected"}},
      {"correlation nosuch", {"Error: Interp - not a variable name"}},
      {"o n1 a", {"Error: Interp - not a variable name"}},
  };
  for (const check_case& c : cases) EXPECT_EQ(run(c.command), c.written) << c.command;
  // The window is not cleared between the cases, so this covers all six. A refused command must
  // not advance the model either.
  EXPECT_TRUE(window.pictures.empty());
  EXPECT_EQ(e.ev.step, 0);
}

TEST_F(kav_series_test, SpectrumOfTheCommandHas1024Values) {
  load(leslie_model);
  // Starting from step 7 tells a run that continues the trajectory from one that initialises
  // first, which would end at 1023.
  for (int k = 0; k < 7; ++k) advance_step(e);
  const lines written = run("spectrum n1");
  EXPECT_EQ(window.pictures, lines{"spectrum"});
  EXPECT_EQ(window.first, var("n1"));
  EXPECT_EQ(window.spectrum_m, 1024);
  EXPECT_EQ(window.status, lines{"Spectrum 1024"});
  ASSERT_EQ(written.size(), 1u);
  // rfind with position 0 looks for the prefix at the start only. The value itself is not checked,
  // just its ten-character field.
  EXPECT_EQ(written[0].rfind("Spectral exponent = ", 0), 0u);
  EXPECT_EQ(written[0].size(), std::string("Spectral exponent = ").size() + 10);
  EXPECT_EQ(e.ev.step, 7 + 1023);  // the trajectory goes on from where it was
}

TEST_F(kav_series_test, BreakKeyDrawsAFlatSpectrum) {
  load(leslie_model);
  // The eleventh poll reports the key, and the run ends at step 11. The picture is still drawn and
  // the line still written, with an exponent of 0.
  window.break_after = 10;
  EXPECT_EQ(run("k n1"), lines{exponent_line(0)});
  EXPECT_EQ(window.pictures, lines{"spectrum"});
  EXPECT_EQ(e.ev.step, 11);
}

TEST_F(kav_series_test, CorrelOfOneVariableIsItsAutocovariance) {
  load(leslie_model);
  EXPECT_EQ(run("correl n2"), lines{});
  EXPECT_EQ(window.pictures, lines{"correlation"});
  EXPECT_EQ(window.first, var("n2"));
  EXPECT_EQ(window.second, var("n2"));
  EXPECT_EQ(window.correlation_lags, 100);
  EXPECT_EQ(window.status, lines{"Correlation 100"});
  // One command advances 400 steps. The second goes on from there and ends at 800, so correl does
  // not initialise between runs.
  EXPECT_EQ(e.ev.step, 400);
  run("o n1 n3");
  EXPECT_EQ(window.first, var("n1"));
  EXPECT_EQ(window.second, var("n3"));
  EXPECT_EQ(e.ev.step, 800);
}

TEST_F(kav_series_test, SensOfTwoVariablesDrawsTheLandscapeAroundThem) {
  load(leslie_model);
  // These steps move the engine off step 0, so that the check for step 0 at the end shows that the
  // command initialised the model.
  for (int k = 0; k < 4; ++k) advance_step(e);
  EXPECT_EQ(run("sens f2 s2"), lines{});
  EXPECT_EQ(window.pictures, (lines{"landscape start", "landscape"}));
  EXPECT_EQ(window.request.matrix, 1);
  EXPECT_EQ(window.request.x_var, var("f2"));
  // The ranges run from half to one and a half times the current value: f2 = 4 gives 2 to 6, s2 =
  // 0.25 gives 0.125 to 0.375. All are exact in binary, so equality can be tested.
  EXPECT_EQ(window.request.x_min, 2);
  EXPECT_EQ(window.request.x_max, 6);
  EXPECT_EQ(window.request.y_min, 0.125L);
  EXPECT_EQ(window.request.y_max, 0.375L);
  EXPECT_NEAR(window.landscape.lambda0, 1.5L, 1e-15L);  // the growth rate of this Leslie matrix
  EXPECT_FALSE(window.landscape.levels.empty());
  // The run, then the Init line of the initialisation at the end.
  EXPECT_EQ(window.status, (lines{"Fitness landscape", "Init 1"}));
  EXPECT_EQ(e.ev.step, 0);

  // The recorder appends, so the first landscape's entries have to go before the second command is
  // checked. This command names its matrix before the two variables.
  window.pictures.clear();
  EXPECT_EQ(run("s a f3 f2"), lines{});
  EXPECT_EQ(window.pictures, (lines{"landscape start", "landscape"}));
  EXPECT_EQ(window.request.x_var, var("f3"));
}

// Half to one and a half times 0 would be a range of no width, so the command takes 0 to 1
// instead.
TEST_F(kav_series_test, ACurrentValueOfZeroRangesFromZeroToOne) {
  load(leslie_model + "\ndefvar z = 0\n");
  run("sens z f2");
  EXPECT_EQ(window.request.x_min, 0);
  EXPECT_EQ(window.request.x_max, 1);
}

TEST_F(kav_series_test, LandscapeRefusesAMatrixThatChanges) {
  struct check_case {
    const char* entry;
    const char* message;
  };
  const check_case cases[] = {
      {"-0.5", "Error: Interp - matrix is negative"},
      {"0.5*(1+0.1*sin(t))", "Error: Interp - matrix is time-dependent"},
      {"0.5/(1+n1/1000)", "Error: Interp - matrix is vector-dependent"},
      {"g", "Error: Interp - matrix is random"},
  };
  for (const check_case& c : cases) {
    // The entry under test goes into the second row of the matrix. The definition of g is added
    // only for the last case, the one entry that refers to it.
    load("defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0, f#\n" + std::string(c.entry) +
         ", 0.8\n\ndefvec n(2)\nn1, n2\n\ndefvar f = 1.2\n\ndefvar s = 1\n\ndefvar n1 n2 = 10\n" +
         (c.entry == std::string("g") ? "\ndefvar g = gaussf(0.5, 0.01)\n" : ""));
    EXPECT_EQ(run("sens f s"), lines{c.message}) << c.entry;
  }
  // Not even "landscape start" was recorded in the four cases, so the matrix is refused before the
  // window is told of a landscape.
  EXPECT_TRUE(window.pictures.empty());
}

}  // namespace
}  // namespace kav
