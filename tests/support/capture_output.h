// A text_output that keeps every line for the tests to inspect. A fatal
// error throws fatal_stop so that a test can check it happened.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "joutput.h"

namespace kav::testing {

struct fatal_stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class capture_output final : public text_output {
 public:
  std::vector<std::string> lines;  // as kavc would print them

  void write_line(std::string_view line) override { lines.emplace_back(line); }
  void write_block(const std::vector<std::string>& block) override {
    lines.insert(lines.end(), block.begin(), block.end());
  }
  void module_error(std::string_view prefix, std::string_view message) override {
    lines.push_back("Error: " + std::string(prefix) + std::string(message));
  }
  void fatal(std::string_view prefix, std::string_view message) override {
    const std::string text = std::string(prefix) + std::string(message);
    lines.push_back("Error: " + text);
    throw fatal_stop(text);
  }
  void clear() { lines.clear(); }
};

}  // namespace kav::testing
