// kav's transient, lifetable, ltre and noise commands: what they write in
// the transcript and what they hand to graph window 1. The figures are the
// engine's (jmatrix_transient_test, jmatrix_lifetable_test, ...); here a
// recording window stands for kav's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jinterp.h"
#include "model_loader.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// Counts the draw calls and keeps a copy of the last table, so a test can inspect it after the
// command has returned.
class recording_window final : public testing::quiet_window {
 public:
  int32_t tables = 0;
  life_table last;
  void draw_life_table(const engine&, const life_table& t) override {
    ++tables;
    last = t;
  }
};

class kav_dynamics_test : public ::testing::Test {
 protected:
  testing::capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  recording_window window;
  kav_front front{window};
  kav_session session{e, front};

  void load(const std::string& model) {
    testing::load_model(e, model);
    out.clear();
  }
  lines run(std::string_view line) {
    out.clear();
    execute_command(session, kav_commands(), line);
    return out.lines;
  }
};

// The caller's text decides whether the fecundity entry carries the # mark, which the life table
// needs to recognize reproduction.
std::string juvenile_adult(const std::string& fecundity) {
  return "defmod pop(2)\nmat: a\nvec: x\n\n"
         "defmat a(2)\n0, " + fecundity + "\n0.8, 0.8\n\n"
         "defvec x(2)\nx1, x2\n\n"
         "defvar x1 = 1\n\ndefvar x2 = 1\n";
}

// Survival in the adult stage is 0.8 per step, so l runs 1, 0.8, 0.64, 0.512, 0.4096. The table
// ends with the first value below the given 0.5 and includes it, which makes five ages.
TEST_F(kav_dynamics_test, LifeTableDrawsLAndMInGraphWindowOne) {
  load(juvenile_adult("2#"));
  const lines written = run("lifetable a 1 0.5");
  ASSERT_EQ(window.tables, 1);
  ASSERT_EQ(window.last.l.size(), 5u);  // ages 0..4, 0.8^4 < 0.5
  EXPECT_EQ(window.last.m[1], 2);
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[0], "Matrix a");
  EXPECT_EQ(written[1], "Life table from stage 1 (ages from 0):");
  EXPECT_EQ(written.back(), "     4    0.409600    2.000000");
}

// Without a marked entry the command writes one explanatory line and must not reach the window.
TEST_F(kav_dynamics_test, LifeTableWithoutMarksDrawsNothing) {
  load(juvenile_adult("2"));
  const lines written = run("life");
  EXPECT_EQ(window.tables, 0);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0].find("no reproduction entries marked with #"), std::string::npos) << written[0];
}

// Checks only that each word is recognized, through the first line it writes. Comparing a with
// itself is enough for ltre, and none of the three may draw a life table.
TEST_F(kav_dynamics_test, EveryWordOfTheCommandsIsKnown) {
  load(juvenile_adult("2#"));
  EXPECT_EQ(run("trans")[0], "Matrix a");
  EXPECT_EQ(run("ltre a a")[0], "LTRE: matrix a (reference), matrix a (treatment)");
  EXPECT_EQ(run("noise a 10 10")[0], "Matrix a");
  EXPECT_EQ(window.tables, 0);
}

}  // namespace
}  // namespace kav
