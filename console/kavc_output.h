// kavc's text output: every line goes to the console or to the output file
// named on the command line; errors are lines beginning "Error: ".
#pragma once

#include <cstdio>

#include "jengine.h"
#include "joutput.h"

namespace kav {

class console_output final : public text_output {
 public:
  explicit console_output(std::FILE* sink) : sink_(sink) {}

  void set_sink(std::FILE* sink) { sink_ = sink; }
  std::FILE* sink() const { return sink_; }
  // The engine whose output files a fatal error must close.
  void attach(engine& e) { engine_ = &e; }

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  [[noreturn]] void fatal(std::string_view prefix, std::string_view message) override;

 private:
  std::FILE* sink_;
  engine* engine_ = nullptr;
};

}  // namespace kav
