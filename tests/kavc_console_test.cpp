#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "capture_output.h"
#include "jengine.h"
#include "kavc_console.h"
#include "kavc_output.h"
#include "kavc_progress.h"

namespace kav {
namespace {

TEST(console_output_test, ErrorsAreLinesWithThePrefix) {
  std::FILE* sink = std::tmpfile();
  console_output out(sink);
  out.module_error(prefix_interp, "integer expected");
  out.write_line("Init");
  std::rewind(sink);
  char buffer[128] = {};
  ASSERT_GT(std::fread(buffer, 1, sizeof buffer - 1, sink), 0u);
  EXPECT_STREQ(buffer, "Error: Interp - integer expected\nInit\n");
  std::fclose(sink);
}

TEST(console_output_death_test, FatalErrorEndsTheProgramWithAFailureStatus) {
  EXPECT_EXIT(
      {
        console_output out(stdout);
        out.fatal(prefix_symb, "too many models");
      },
      ::testing::ExitedWithCode(exit_fatal), "");
}

std::string file_text(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(carlo_progress_test, CountsTrajectoriesOnTheTerminalAndErasesItsLine) {
  std::FILE* terminal = std::tmpfile();
  carlo_progress progress(terminal, std::chrono::milliseconds(0));
  std::unique_ptr<carlo_result> result = std::make_unique<carlo_result>();
  result->request.trajectories = 3;
  trajectory_state trajectory;
  testing::capture_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  progress.carlo_start(*e, *result);
  trajectory.number = 1;
  progress.trajectory_end(*e, trajectory);
  trajectory.number = 2;
  progress.trajectory_end(*e, trajectory);  // too soon after the first: not redrawn
  progress.carlo_end(*e, *result);
  EXPECT_EQ(file_text(terminal), "\rMonte Carlo: trajectory 1 of 3\r\033[K");
  std::fclose(terminal);
}

TEST(carlo_progress_test, StaysQuietForShortRunsAndWithoutATerminal) {
  std::FILE* terminal = std::tmpfile();
  carlo_progress quiet(terminal);
  carlo_progress absent(nullptr, std::chrono::milliseconds(0));
  std::unique_ptr<carlo_result> owned = std::make_unique<carlo_result>();
  carlo_result& result = *owned;
  trajectory_state trajectory;
  testing::capture_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  for (carlo_progress* p : {&quiet, &absent}) {
    p->carlo_start(*e, result);
    p->trajectory_end(*e, trajectory);
    p->carlo_end(*e, result);
  }
  EXPECT_EQ(file_text(terminal), "");
  std::fclose(terminal);
}

}  // namespace
}  // namespace kav
