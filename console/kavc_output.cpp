/*
 * Sends text to one current stream, the console until redirect names a file and again after
 * finish, and passes each write, flush and close result through check. The first failure of a
 * stream is reported and silences it; lost_ stays set for the exit status.
 */
#include "kavc_output.h"

#include <cstdlib>

#include "kavc_console.h"

namespace kav {

void console_output::check(stream& s, bool ok) {
  if (ok) return;
  lost_ = true;
  if (s.failed) return;
  s.failed = true;
  std::string line = "Error: ";
  line.append(prefix_symb).append(write_error_message(s.name)).push_back('\n');
  std::fputs(line.c_str(), errors_);
  std::fflush(errors_);
}

void console_output::flush(stream& s) {
  if (s.stream == nullptr || s.failed) return;
  check(s, std::fflush(s.stream) == 0);
}

void console_output::redirect(std::FILE* file, std::string_view name) {
  flush(console_);
  file_ = {file, std::string(name)};
  sink_ = &file_;
}

// Text for a failed stream is dropped, yet still counts as lost.
void console_output::write_text(std::string_view text) {
  stream& s = *sink_;
  if (s.failed) {
    lost_ = true;
    return;
  }
  check(s, std::fwrite(text.data(), 1, text.size(), s.stream) == text.size());
}

void console_output::flush() { flush(*sink_); }

void console_output::finish() {
  flush(*sink_);
  if (file_.stream != nullptr) {
    std::FILE* file = file_.stream;
    // Cleared before closing, so a second finish cannot close the file twice.
    file_.stream = nullptr;
    check(file_, std::fclose(file) == 0);
    sink_ = &console_;
  }
  flush(console_);
}

void console_output::write_line(std::string_view line) {
  write_text(line);
  write_text("\n");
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
  // The message goes out first, while the sink is still open; _Exit flushes no stdio buffers, so
  // finish must come before it.
  module_error(prefix, message);
  // No output may be lost: the output files and the output are flushed and
  // closed before the program ends.
  if (engine_ != nullptr) close_files(*engine_);
  finish();
  std::_Exit(exit_fatal);
}

}  // namespace kav
