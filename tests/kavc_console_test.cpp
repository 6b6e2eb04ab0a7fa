#include <gtest/gtest.h>

#include <cstdio>

#include "kavc_console.h"
#include "kavc_output.h"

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

}  // namespace
}  // namespace kav
