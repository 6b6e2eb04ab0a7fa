#include "kavc_output.h"

#include <cstdlib>

#include "kavc_console.h"

namespace kav {

void console_output::write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), sink_);
  std::fputc('\n', sink_);
}

void console_output::write_block(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) write_line(line);
}

void console_output::module_error(std::string_view prefix, std::string_view message) {
  std::string line = "Error: ";
  line.append(prefix).append(message);
  write_line(line);
}

void console_output::fatal(std::string_view prefix, std::string_view message) {
  module_error(prefix, message);
  // No output may be lost: the output files and the output are flushed and
  // closed before the program ends.
  if (engine_ != nullptr) close_files(*engine_);
  std::fflush(sink_);
  if (sink_ != stdout) std::fclose(sink_);
  std::fflush(stdout);
  std::_Exit(exit_fatal);
}

}  // namespace kav
