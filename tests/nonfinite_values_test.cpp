// Infinite, NaN, huge and tiny values through both programs' commands:
// Monte Carlo reports of NaN populations, tables of huge populations, the
// analyses of a matrix with a non-finite entry, and eigen-analysis of a
// matrix of tiny entries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jinterp.h"
#include "jmath_eigen.h"
#include "matrix_literals.h"
#include "model_loader.h"
#include "qinterp.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Ends input at once, so the kavc front has the line source its constructor takes and no test can
// wait for typing. Commands reach the program through run() instead.
class no_keyboard final : public line_source {
 public:
  bool read_line(std::string_view, std::string&) override { return false; }
};


// One engine and command table per program, as each program sets them up.
class both_programs {
 public:
  // The engine already exists when this body runs, through its member initialiser. Each front is
  // built before the session that refers to it. Exactly one front and session pair is set, and
  // load() and run() tell the programs apart by which pointer is non-null.
  explicit both_programs(program_kind kind) : kind_(kind) {
    if (kind == program_kind::kavc) {
      kavc_ = std::make_unique<kavc_front>(keyboard_);
      kavc_session_ = std::make_unique<kavc_session>(*e_, *kavc_);
    } else {
      kav_ = std::make_unique<kav_front>(window_);
      kav_session_ = std::make_unique<kav_session>(*e_, *kav_);
    }
  }

  // The text list depends on the capacity of the front in use, so it is set after the model is in
  // place. Clearing the output drops whatever loading wrote.
  void load(const std::string& model) {
    testing::load_model(*e_, model);
    set_default_text_list(*e_, kavc_ ? kavc_->text_capacity() : kav_->text_capacity());
    out_.clear();
  }

  // Output is cleared first, so the result holds the lines of this command alone, and it is a copy
  // that later runs leave intact. The engine is not reset: a second "run" goes on from the
  // population the first one left.
  lines run(std::string_view line) {
    out_.clear();
    if (kavc_session_) execute_command(*kavc_session_, kavc_commands(), line);
    else execute_command(*kav_session_, kav_commands(), line);
    return out_.lines;
  }

 private:
  // Declaration order matters here. make_engine() reads kind_ and out_, so both must stay above
  // e_. Destruction goes the other way, so the sessions go before their fronts, and the fronts
  // before the window, the keyboard and the engine.
  program_kind kind_;
  testing::capture_output out_;
  std::unique_ptr<engine> e_ = make_engine(kind_, out_);
  no_keyboard keyboard_;
  testing::quiet_window window_;
  std::unique_ptr<kavc_front> kavc_;
  std::unique_ptr<kavc_session> kavc_session_;
  std::unique_ptr<kav_front> kav_;
  std::unique_ptr<kav_session> kav_session_;
};

// The whole line must match, leading spaces included, so a test pins the column layout as well as
// the figure.
bool has_line(const lines& written, std::string_view line) {
  for (const std::string& l : written)
    if (l == line) return true;
  return false;
}

// Serves both as the failure message and as one text in which to search for a word that no line
// may contain.
std::string joined(const lines& written) {
  std::string text;
  for (const std::string& l : written) text += l + "\n";
  return text;
}

// 4^10000 overflows to inf, and inf - inf is NaN: the population is NaN
// from step 1 on, neither extinct nor escaped.
const std::string nan_population =
    "defmod pop(1)\nrel: r\n\ndefrel r\nn = 2 * n^10000 - n^10000\n\ndefvar n = 4\n";

// No line says "-nan", and none runs on with the digits of a huge value.
void expect_plain_lines(const lines& written) {
  // On x86 the NaN from inf - inf carries a sign bit, which the C library may print as "-nan". The
  // length limit catches fixed notation: 1e4000 written out would take 4,001 digits.
  for (const std::string& line : written) {
    EXPECT_EQ(line.find("-nan"), std::string::npos) << line;
    EXPECT_LT(line.size(), 100u) << line;
  }
}

// Two trajectories of three steps, both NaN. A NaN compares false with every number, so no minimum
// or maximum exists and a dash stands for each, while the mean carries the NaN through. The
// heading shows that such trajectories still count as not extinct.
TEST(NanPopulation, MonteCarloReportHasNoMinimumOrMaximumInKavc) {
  both_programs kavc(program_kind::kavc);
  kavc.load(nan_population);
  const lines written = kavc.run("montecarlo 3 2");
  EXPECT_TRUE(has_line(written, "  Non extinct population size (pop*):")) << joined(written);
  EXPECT_TRUE(has_line(written, "    min  = -")) << joined(written);
  EXPECT_TRUE(has_line(written, "    max  = -")) << joined(written);
  EXPECT_TRUE(has_line(written, "    mean = nan")) << joined(written);
  expect_plain_lines(written);
}

// The same report with kav's spacing: one blank before the equals sign where kavc aligns with two,
// hence separate expected lines.
TEST(NanPopulation, MonteCarloReportHasNoMinimumOrMaximumInKav) {
  both_programs kav(program_kind::kav);
  kav.load(nan_population);
  const lines written = kav.run("montecarlo 3 2");
  EXPECT_TRUE(has_line(written, "    min = -")) << joined(written);
  EXPECT_TRUE(has_line(written, "    max = -")) << joined(written);
  EXPECT_TRUE(has_line(written, "    mean = nan")) << joined(written);
  expect_plain_lines(written);
}

// Row t stands at index t + 1, after the heading. From n = 4, the power is 2^20000, beyond the
// extended real range that ends just below 2^16384, so the first step already gives NaN.
TEST(NanPopulation, RunTableShowsNan) {
  both_programs kavc(program_kind::kavc);
  kavc.load(nan_population);
  const lines written = kavc.run("run 2 1");
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(written[0], "    t         n");
  EXPECT_EQ(written[1], "    0         4");
  EXPECT_EQ(written[2], "    1       nan");
}

// Each step doubles the decimal exponent and adds 300: 0, 300, 900, 2100, 4500. Four steps is the
// most that stays finite, as the fifth would need 1e9300 and the format ends near 1e4932.
TEST(HugePopulation, RunTableAndMonteCarloWriteExponents) {
  // 1e300, then 1e900, 1e2100, 1e4500.
  const std::string model =
      "defmod pop(1)\nrel: r\n\ndefrel r\nn = n * n * big\n\ndefvar n = 1\n\ndefvar big = 10^300\n";
  // Only the line length is checked for both programs and all three commands; the exact figures
  // are checked for kavc below.
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(model);
    for (const char* command : {"run 4 1", "montecarlo 4 2", "view n"}) {
      const lines written = program.run(command);
      ASSERT_FALSE(written.empty()) << command;
      for (const std::string& line : written) EXPECT_LT(line.size(), 100u) << command << ": " << line;
    }
  }
  // A fresh program, so that the table starts at t = 0 with n = 1 whatever the loop above ran.
  both_programs kavc(program_kind::kavc);
  kavc.load(model);
  const lines written = kavc.run("run 4 1");
  // More than 10: one decimal; 4,801 digits: exponent form.
  EXPECT_TRUE(has_line(written, "    3 1.0e+2100")) << joined(written);
  EXPECT_TRUE(has_line(written, "    4 1.0e+4500")) << joined(written);
}

// Halving from 1: 2^-16382 is the smallest normal extended real, so the
// population is subnormal from t = 16383 on; doubling from 1 overflows at
// t = 16384. The rates to the step before are exactly 1/2 and 2.
const std::string halving = "defmod pop(1)\nrel: r\n\ndefrel r\nn = n / 2\n\ndefvar n = 1\n";
const std::string doubling = "defmod pop(1)\nrel: r\n\ndefrel r\nn = n * 2\n\ndefvar n = 1\n";

// Both labels begin with a five-letter word and a space. The Monte Carlo test relies on this when
// it cuts at position 6 to swap the model name or to compare the rest.
std::string model_label(program_kind kind) { return kind == program_kind::kavc ? "Model pop" : "MODEL pop"; }

// The order of the runs is the point: the population goes subnormal, then a run continues from
// there, then "init" clears the record. Each stage needs the engine state left by the one before.
TEST(UnsoundPopulation, SaidOnceWithItsStepAndRatesEndBeforeIt) {
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(halving);
    // Still subnormal at t = 16400 (2^-16445 is the least subnormal).
    lines written = program.run("run 16400 16400");
    // At t = 16382 the population is 2^-16382, still normal, and its 16382nd root is exactly 1/2.
    // The next halving gives the first subnormal value, so the message names one step later than
    // the rate's end.
    EXPECT_TRUE(has_line(written, model_label(kind) + " -> pop became subnormal at [t = 16383]")) << joined(written);
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 0] to [t = 16382] -> 0.500000")) << joined(written);
    // Searching backwards from position 0 can match only at the start of the line. The rate that
    // ends at t = 16382 has "to" after its first bracket, so it does not trip this check.
    for (const std::string& line : written) EXPECT_NE(line.rfind("  growth rate from [t = 0] -> ", 0), 0u) << line;
    // A run from an unsound population has no rate to give, and says
    // nothing again.
    written = program.run("run 5 5");
    EXPECT_EQ(joined(written).find("became"), std::string::npos) << joined(written);
    // Both starting points lack a rate: the span from t = 0 crosses the unsound steps, and the
    // span from t = 16400 begins inside them.
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 0] -> -")) << joined(written);
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 16400] -> -")) << joined(written);
    // A new start forgets it: a short run reports as ever.
    program.run("init");
    written = program.run("run 2 2");
    EXPECT_EQ(joined(written).find("became"), std::string::npos) << joined(written);
    // Two halvings give 1/4, whose square root is the 0.5 reported.
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 0] -> 0.500000")) << joined(written);
  }
}

// The last finite doubling is 2^16383 at t = 16383, so the rate stops there. The NaN model gets
// its own program, which keeps its report clear of the record left by the infinite run.
TEST(UnsoundPopulation, InfiniteAndNanPopulations) {
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(doubling);
    lines written = program.run("run 17000 17000");
    EXPECT_TRUE(has_line(written, model_label(kind) + " -> pop became infinite at [t = 16384]")) << joined(written);
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 0] to [t = 16383] -> 2.000000")) << joined(written);
    both_programs nan_program(kind);
    nan_program.load(nan_population);
    written = nan_program.run("run 3 3");
    EXPECT_TRUE(has_line(written, model_label(kind) + " -> pop became NaN at [t = 1]")) << joined(written);
    // No sound step after t = 0: there is no rate to give.
    EXPECT_TRUE(has_line(written, "  growth rate from [t = 0] -> -")) << joined(written);
  }
}

// wild: below 1 multiplied by 1e-4940 (subnormal, then 0), above 20
// overflowing one step in ten; calm never leaves the normal numbers.
const std::string wild_and_calm =
    "defmod wild(1)\nrel: r\n\ndefmod calm(1)\nrel: q\n\n"
    "defrel r\nn = if(n < 1, n * tiny, if((n > 20) * ber(0.1), (n * huge) * huge, n * (0.6 + (0.8 * ber(0.5)))))\n\n"
    "defrel q\nm = m * (0.9 + (0.2 * ber(0.5)))\n\n"
    "defvar huge = 10^4000\n\ndefvar tiny = 10^(-4940)\n\ndefvar n = 10\n\ndefvar m = 10\n";

// The lines of one model's report, from its "Model NAME (extinction" line
// to the next model's.
lines report_of_model(const lines& written, const std::string& name) {
  // Only a heading with the extinction threshold switches copying on or off. The "became" line of
  // a model has no such text, so it never starts a report. The blank and bracket after the name
  // keep one model name from matching a longer one.
  lines report;
  bool in = false;
  for (const std::string& line : written) {
    if (line.rfind("Model ", 0) == 0 && line.find(" (extinction threshold") != std::string::npos)
      in = line.rfind("Model " + name + " (", 0) == 0;
    if (in) report.push_back(line);
  }
  return report;
}

bool starts(const std::string& line, std::string_view head) { return line.rfind(head, 0) == 0; }

// From 10, wild needs three rises by 1.4 to pass 20 (27.4), so it can overflow from t = 4. Five
// falls by 0.6 take it below 1 (0.78), so it can turn subnormal from t = 6. With 300 trajectories
// of 20 steps some are bound to do so in practice.
TEST(UnsoundPopulation, MonteCarloReportSaysSoAndWithholdsTheRates) {
  // Each label runs up to the blank after the colon, so adding a dash gives the complete line of a
  // withheld rate.
  const char* rate_labels[] = {"  Stochastic growth rate: ", "      Logarithmic growth rate [SE]: ",
                               "  Mean growth rate [SE]: ", "  Growth rate of the mean pop: "};
  // Filled on the kavc pass and compared on the kav pass, so kavc must come first in the loop.
  std::string said_by_kavc;
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(wild_and_calm);
    const lines written = program.run("montecarlo 20 300");
    // One line, for wild only, just before its report.
    std::string said;
    size_t at = 0;
    for (size_t k = 0; k < written.size(); ++k)
      if (written[k].find("became") != std::string::npos) {
        EXPECT_TRUE(said.empty()) << joined(written);
        said = written[k];
        at = k;
      }
    ASSERT_TRUE(starts(said, model_label(kind).substr(0, 6) + "wild -> pop became subnormal or infinite in "))
        << joined(written);
    // The number of trajectories concerned and the first step depend on the random draws, so only
    // the fixed words around them are matched.
    EXPECT_NE(said.find(" of 300 trajectories (first at [t = "), std::string::npos) << said;
    // Stops here if nothing follows the message, because the next line indexes one past it.
    ASSERT_LT(at + 1, written.size());
    EXPECT_TRUE(starts(written[at + 1], "Model wild (extinction threshold")) << joined(written);
    // The same words in both programs but for the label's case.
    if (kind == program_kind::kavc) said_by_kavc = said.substr(6);
    else EXPECT_EQ(said.substr(6), said_by_kavc);
    const lines wild = report_of_model(written, "wild");
    const lines calm = report_of_model(written, "calm");
    for (const char* label : rate_labels) {
      EXPECT_TRUE(has_line(wild, std::string(label) + "-")) << label << "\n" << joined(wild);
      // Stays false when the label is absent as well as when it shows a dash, so calm must have a
      // real figure. Its 20 factors of 0.9 or 1.1 keep it between about 1.2 and 67.
      bool calm_has_figure = false;
      for (const std::string& line : calm)
        calm_has_figure = calm_has_figure || (starts(line, label) && line != std::string(label) + "-");
      EXPECT_TRUE(calm_has_figure) << label << "\n" << joined(calm);
    }
  }
}

// Nothing random is drawn, so all five trajectories end at 2^30, far inside the normal range, and
// the rate is exactly 2.
TEST(UnsoundPopulation, MonteCarloReportUnchangedWhenNothingHappens) {
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(doubling);
    const lines written = program.run("montecarlo 30 5");
    EXPECT_EQ(joined(written).find("became"), std::string::npos) << joined(written);
    EXPECT_TRUE(has_line(written, "  Stochastic growth rate: 2.000000")) << joined(written);
  }
}

// The entry under test is reached through the variable f, so that "sens f" can name it; the other
// three entries stay finite.
std::string one_entry_model(const std::string& entry) {
  return "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0.5, f#\n0.3, 0.8\n\ndefvec w(2)\nw1, w2\n\n"
         "defvar f = " + entry + "\n\ndefvar w1 w2 = 1\n";
}

// The entries evaluate to plus infinity, minus infinity and NaN. One loaded program takes all
// seven commands, so a refusal must also leave the next command with the same single line and
// nothing before it.
TEST(NonFiniteEntry, EveryMatrixAnalysisStopsWithOneMessage) {
  const lines refused = {"Error: Matrix - matrix entry is not finite"};
  for (program_kind kind : {program_kind::kavc, program_kind::kav})
    for (const char* entry : {"4^10000", "-(4^10000)", "2 * 4^10000 - 4^10000"}) {
      both_programs program(kind);
      program.load(one_entry_model(entry));
      for (const char* command : {"prop", "prop a", "sens", "sens a", "sens f", "sens a f", "sens f w1"})
        EXPECT_EQ(program.run(command), refused) << entry << ": " << command;
    }
}

// If A x = lambda x then (s A) x = (s lambda) x: scaling must multiply the eigenvalues and leave
// the vectors alone.
TEST(TinyMatrix, EigenvaluesScaleAndEigenvectorsStay) {
  testing::capture_output out;
  const auto e = make_engine(program_kind::kavc, out);
  const auto plain = testing::make_matrix({{0, 1.5L, 0.8L}, {0.5L, 0, 0}, {0, 0.4L, 0.2L}});
  // The product of two such entries is about 1e-8000, which underflows to zero, so the routines
  // cannot succeed by multiplying raw entries together.
  const real tiny = 1e-4000L;
  auto scaled = std::make_unique<real_matrix>(*plain);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) (*scaled)[i][j] = tiny * (*plain)[i][j];
  eigen_list unscaled_values, scaled_values;
  ASSERT_TRUE(eigenvalues(*e, 3, *plain, unscaled_values));
  ASSERT_TRUE(eigenvalues(*e, 3, *scaled, scaled_values)) << joined(out.lines);
  EXPECT_FALSE(e->math.error);
  for (int32_t k = 1; k <= 3; ++k) {
    const complex_real want{tiny * unscaled_values.values[k].re, tiny * unscaled_values.values[k].im};
    const complex_real got = scaled_values.values[k];
    // Both sides are divided by the scale first. Compared raw, values near 1e-4000 would pass an
    // absolute tolerance of 1e-15 even if the result were zero.
    EXPECT_NEAR(got.re / tiny, want.re / tiny, 1e-15L) << k;
    EXPECT_NEAR(got.im / tiny, want.im / tiny, 1e-15L) << k;
  }
  const complex_real lambda = unscaled_values.values[1];
  complex_vector plain_right{}, scaled_right{}, plain_left{}, scaled_left{};
  // The same random starts for both matrices.
  reset_start_generator(*e);
  ASSERT_TRUE(right_eigenvector(*e, 3, *plain, lambda, plain_right));
  ASSERT_TRUE(left_eigenvector(*e, 3, *plain, lambda, plain_left));
  // The right and left vectors must also be asked for in the same order as above, since each takes
  // its start from the same sequence.
  reset_start_generator(*e);
  ASSERT_TRUE(right_eigenvector(*e, 3, *scaled, scaled_values.values[1], scaled_right)) << joined(out.lines);
  ASSERT_TRUE(left_eigenvector(*e, 3, *scaled, scaled_values.values[1], scaled_left)) << joined(out.lines);
  // Unit vectors up to their sign.
  const real right_sign = plain_right[1].re * scaled_right[1].re < 0 ? -1 : 1;
  // A negative product of the first components means the two vectors point opposite ways, and the
  // sign then turns the whole plain vector. This needs a non-zero first component, which holds
  // here because the matrix is non-negative and irreducible.
  const real left_sign = plain_left[1].re * scaled_left[1].re < 0 ? -1 : 1;
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(scaled_right[i].re, right_sign * plain_right[i].re, 1e-12L) << i;
    EXPECT_NEAR(scaled_left[i].re, left_sign * plain_left[i].re, 1e-12L) << i;
  }
  EXPECT_TRUE(out.lines.empty()) << joined(out.lines);
}

// The same matrix through the full report, with s near 1e-4000 in every non-zero entry. Only the
// absence of an error is checked; the vanishing figures themselves are not.
TEST(TinyMatrix, PropertiesReportWithoutErrors) {
  for (program_kind kind : {program_kind::kavc, program_kind::kav}) {
    both_programs program(kind);
    program.load(
        "defmod pop(3)\nmat: a\nvec: w\n\ndefmat a(3)\n0, 1.5 * s#, 0.8 * s#\n0.5 * s, 0, 0\n0, 0.4 * s, 0.2 * s\n\n"
        "defvec w(3)\nw1, w2, w3\n\ndefvar s = 0.1^4000\n\ndefvar w1 w2 w3 = 1\n");
    const lines written = program.run("prop");
    ASSERT_FALSE(written.empty());
    for (const std::string& line : written) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kav
