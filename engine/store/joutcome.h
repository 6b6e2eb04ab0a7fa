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

// The engine's output for the length of one call: installed when made, the
// program's output put back when it ends. Every line and error passes on to
// the program's output unchanged and in order; a tap sees the module errors
// on their way (module_error), to keep or redirect them.
class output_tap : public text_output {
 public:
  explicit output_tap(engine& e);
  ~output_tap() override;
  output_tap(const output_tap&) = delete;
  output_tap& operator=(const output_tap&) = delete;

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  void compile_error(std::string_view text, std::string_view message, int line) override;
  void fatal(std::string_view prefix, std::string_view message) override;

 protected:
  text_output& program_out() { return program_out_; }

 private:
  engine& e_;
  text_output& program_out_;
};

// Keeps the first error's text, for an entry point that reports it in its
// outcome; it sees only that entry point's errors.
class first_error_capture final : public output_tap {
 public:
  using output_tap::output_tap;
  const std::string& first_error() const { return first_error_; }
  void module_error(std::string_view prefix, std::string_view message) override;

 private:
  std::string first_error_;
  bool seen_ = false;
};

// An entry point's outcome: `compute` runs with `flag` (one of the engine's
// error flags) clear and its errors captured; a raised flag makes the
// outcome a failure with the first error written, and is cleared again.
template <class T, class Compute>
outcome<T> flagged_outcome(engine& e, bool& flag, Compute compute) {
  flag = false;
  const first_error_capture capture(e);
  outcome<T> result;
  result.value = compute();
  if (flag) {
    result.ok = false;
    result.message = capture.first_error();
    flag = false;
  }
  return result;
}

}  // namespace kav
