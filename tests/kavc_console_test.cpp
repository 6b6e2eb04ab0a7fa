/*
 * Checks what the console side of kavc shows and how it reacts: lines and errors on the output,
 * lost output, interrupts and the Monte Carlo progress line. Output goes to temporary files that
 * are read back, or to /dev/full, where writing fails for lack of space. Interrupts are simulated
 * by calling note_signal directly; their count belongs to the whole process, so a test that leaves
 * some pending has to clear them for the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "capture_output.h"
#include "jengine.h"
#include "kavc_console.h"
#include "kavc_output.h"
#include "kavc_progress.h"
#include "kavc_signals.h"

namespace kav {
namespace {

TEST(console_output_test, ErrorsAreLinesWithThePrefix) {
  std::FILE* sink = std::tmpfile();
  console_output out(sink);
  out.module_error(prefix_interp, "integer expected");
  out.write_line("Init");
  std::rewind(sink);
  // Zero-filled and read one byte short of its size, so the text is always terminated.
  char buffer[128] = {};
  ASSERT_GT(std::fread(buffer, 1, sizeof buffer - 1, sink), 0u);
  EXPECT_STREQ(buffer, "Error: Interp - integer expected\nInit\n");
  std::fclose(sink);
}

TEST(console_output_death_test, FatalErrorEndsTheProgramWithAFailureStatus) {
  // The block runs in a child process, so ending the program there leaves the test run alive. The
  // empty pattern accepts any text on standard error.
  EXPECT_EXIT(
      {
        console_output out(stdout);
        out.fatal(prefix_symb, "too many models");
      },
      ::testing::ExitedWithCode(exit_fatal), "");
}

// Reads from the start whatever has been written so far. Rewinding also pushes out buffered
// output, so the caller need not flush first.
std::string file_text(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(console_output_test, AFullConsoleIsReportedOnceOnStandardError) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* errors = std::tmpfile();
  console_output out(full, errors);
  // 2000 lines of 21 bytes make 42000 bytes, enough to overflow a usual stream buffer several
  // times. The failure thus occurs repeatedly, and the single line below shows that it is reported
  // once.
  for (int i = 0; i < 2000; ++i) out.write_line("a line of the report");
  out.flush();
  EXPECT_TRUE(out.lost());
  out.finish();
  EXPECT_EQ(file_text(errors), "Error: Symb - file standard output: write error\n");
  std::fclose(errors);
  std::fclose(full);
}

TEST(console_output_test, AFullOutputFileIsReportedByNameWhenClosed) {
  std::FILE* console = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  console_output out(console, errors);
  out.write_line("banner");
  // From here on lines go to the file and no longer to the console, which therefore ends up
  // holding just the banner.
  out.redirect(std::fopen("/dev/full", "w"), "out.txt");
  out.write_line("-> file m.kav has been compiled");
  EXPECT_FALSE(out.lost());  // still in the buffer
  // Writing out the buffer is what finally fails, so the loss can be known no earlier than this.
  out.finish();
  EXPECT_TRUE(out.lost());
  EXPECT_EQ(file_text(errors), "Error: Symb - file out.txt: write error\n");
  EXPECT_EQ(file_text(console), "banner\n");
  std::fclose(errors);
  std::fclose(console);
}

TEST(console_output_test, OutputWrittenInFullIsNotLost) {
  std::FILE* console = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  console_output out(console, errors);
  out.write_text("? ");
  out.write_line("x");
  out.finish();
  EXPECT_FALSE(out.lost());
  EXPECT_EQ(file_text(console), "? x\n");
  EXPECT_EQ(file_text(errors), "");
  std::fclose(errors);
  std::fclose(console);
}

// Leaves no interrupt pending for the tests that run kavc in this process.
void drop_interrupts() {
  while (pending_interrupts() > 0) take_interrupt();
}

TEST(signal_watch_test, OneInterruptBreaksTheCommandOnly) {
  signal_watch watch;
  EXPECT_FALSE(watch.break_requested());
  note_signal(SIGINT);
  EXPECT_TRUE(watch.break_requested());
  EXPECT_TRUE(watch.break_requested());  // until the command has stopped
  // False means the program goes on. The call also uses up the interrupt, which is why nothing is
  // pending afterwards.
  EXPECT_FALSE(watch.command_done());
  EXPECT_EQ(pending_interrupts(), 0);
  EXPECT_FALSE(watch.break_requested());
}

TEST(signal_watch_test, ASecondInterruptEndsTheProgram) {
  signal_watch watch;
  note_signal(SIGINT);
  EXPECT_TRUE(watch.break_requested());
  // Arrives after the break was already noticed but before the command is done, which turns it
  // into a request to end the program.
  note_signal(SIGINT);
  EXPECT_TRUE(watch.command_done());
  drop_interrupts();
}

// Nothing asks for break_requested between the signal and the end of the command, so even one
// interrupt ends the program.
TEST(signal_watch_test, AnInterruptNoStepCouldTakeEndsTheProgram) {
  signal_watch watch;
  note_signal(SIGINT);
  EXPECT_TRUE(watch.command_done());
  drop_interrupts();
}

TEST(carlo_progress_test, CountsTrajectoriesOnTheTerminalAndErasesItsLine) {
  std::FILE* terminal = std::tmpfile();
  // A zero delay lets the line appear with the first trajectory; the default delay is used in the
  // next test.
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
  // The carriage return goes back to the start of the line, and the escape sequence at the end
  // erases what was drawn there.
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
  // Two separate reasons for silence: quiet has a terminal but ends before its default delay is
  // over, and absent has no delay but a null terminal, which it must not write to.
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
