// kavc's text output: every line goes to the console or to the output file
// named on the command line; errors are lines beginning "Error: ".
//
// No output is lost in silence: a write, flush or close of the console or
// of the output file that fails is reported once on standard error
// ("Error: Symb - file NAME: write error"; the failed stream itself cannot
// carry the message), the stream is written no more, and lost() says so for
// the exit status.
#pragma once

#include <cstdio>
#include <string>

#include "jengine.h"
#include "joutput.h"

namespace kav {

// The name under which a failed standard output is reported.
inline constexpr std::string_view standard_output_name = "standard output";

class console_output final : public text_output {
 public:
  explicit console_output(std::FILE* console, std::FILE* errors = stderr)
      : console_{console, std::string(standard_output_name)}, errors_(errors) {}

  // From now on the output goes to `file`, which this object closes; the
  // console is flushed first.
  void redirect(std::FILE* file, std::string_view name);
  std::FILE* sink() const { return sink_->stream; }
  // The engine whose output files a fatal error must close.
  void attach(engine& e) { engine_ = &e; }

  // Text without a line end (a prompt).
  void write_text(std::string_view text);
  void flush();
  // Flushes the output and closes the output file; the console afterwards.
  void finish();
  // Some of the output could not be written.
  bool lost() const { return lost_; }

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  [[noreturn]] void fatal(std::string_view prefix, std::string_view message) override;

 private:
  struct stream {
    std::FILE* stream = nullptr;
    std::string name;
    bool failed = false;
  };
  void check(stream& s, bool ok);
  void flush(stream& s);

  stream console_;
  stream file_;
  stream* sink_ = &console_;
  std::FILE* errors_;
  engine* engine_ = nullptr;
  bool lost_ = false;
};

}  // namespace kav
