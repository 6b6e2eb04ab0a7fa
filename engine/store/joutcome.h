// What an engine entry point hands back: its value, whether it went well and,
// when it did not, the first error it wrote. An entry point starts with its
// error flags clear and leaves them clear, so one failed command can never
// make the next one fail: the caller reads the outcome and clears nothing.
//
// The engine still writes each error as it happens, through the program's
// text_output (that order is part of every program's output); the outcome
// repeats the first one for a caller that wants to show or test it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "joutput.h"

namespace kav {

struct engine;

template <class T>
struct outcome {
  T value{};            // meaningless when !ok
  bool ok = true;
  std::string message;  // the first error written, prefix included ("Syntax - )"); empty when ok
};

// Passes every line and error of the engine's output on unchanged and in
// order, and keeps the first error's text. Installed on an engine for the
// duration of one entry point (it puts the program's output back when it
// ends), so it sees only that entry point's errors.
class first_error_capture final : public text_output {
 public:
  explicit first_error_capture(engine& e);
  ~first_error_capture() override;
  first_error_capture(const first_error_capture&) = delete;
  first_error_capture& operator=(const first_error_capture&) = delete;

  const std::string& first_error() const { return first_error_; }

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  void compile_error(std::string_view text, std::string_view message, int line) override;
  void fatal(std::string_view prefix, std::string_view message) override;

 private:
  engine& e_;
  text_output& program_out_;
  std::string first_error_;
  bool seen_ = false;
};

}  // namespace kav
