// The engine's text output for a script: nothing is printed. Lines are kept
// for the caller to read, module errors are kept in order so that the
// binding can turn them into exceptions or warnings, and the first compile
// error is kept with its line number.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "joutput.h"

namespace kav {

// A module error as the engine wrote it.
struct script_message {
  std::string prefix;  // "Eval - ", "Interp - ", ...
  std::string text;
};

struct script_compile_error {
  bool seen = false;
  std::string text;
  std::string message;
  int line = 0;
};

// Exhaustion of the model store: the engine cannot go on with this model.
class store_exhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class script_output final : public text_output {
 public:
  void write_line(std::string_view line) override { lines_.emplace_back(line); }
  void write_block(const std::vector<std::string>& lines) override {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
  }
  void module_error(std::string_view prefix, std::string_view message) override {
    messages_.push_back({std::string(prefix), std::string(message)});
  }
  void compile_error(std::string_view text, std::string_view message, int line) override {
    if (compile_.seen) return;
    compile_ = {true, std::string(text), std::string(message), line};
  }
  [[noreturn]] void fatal(std::string_view prefix, std::string_view message) override {
    throw store_exhausted(std::string(prefix) + std::string(message));
  }

  // What one call wrote; each take empties what it returns.
  std::vector<std::string> take_lines() { return std::exchange(lines_, {}); }
  std::vector<script_message> take_messages() { return std::exchange(messages_, {}); }
  script_compile_error take_compile_error() { return std::exchange(compile_, {}); }

 private:
  std::vector<std::string> lines_;
  std::vector<script_message> messages_;
  script_compile_error compile_;
};

}  // namespace kav
