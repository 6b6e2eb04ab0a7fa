// The one way text leaves the engine. Each program implements text_output:
// kavc writes lines to its console or output file, kav appends them to its
// transcript or shows message boxes, tests capture them. The engine never
// writes to stdout itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kav {

// Module prefixes of error messages, as the user sees them.
inline constexpr std::string_view prefix_symb = "Symb - ";
inline constexpr std::string_view prefix_syntax = "Syntax - ";
inline constexpr std::string_view prefix_compile = "Compile - ";
inline constexpr std::string_view prefix_eval = "Eval - ";
inline constexpr std::string_view prefix_math = "Math - ";
inline constexpr std::string_view prefix_matrix = "Matrix - ";
inline constexpr std::string_view prefix_interp = "Interp - ";
inline constexpr std::string_view prefix_commands = "Commands - ";

class text_output {
 public:
  virtual ~text_output() = default;

  // One line of ordinary output (no line end in the text).
  virtual void write_line(std::string_view line) = 0;

  // Several lines at once; kav appends them to its transcript in one go.
  virtual void write_block(const std::vector<std::string>& lines) = 0;

  // An error found by a module; prefix is one of the prefix_* texts.
  // The program goes on after it.
  virtual void module_error(std::string_view prefix, std::string_view message) = 0;

  // The first error of a compilation: the offending text (a line, piece,
  // name or expression; may be empty), the message (may be empty) and the
  // line number. By default two lines, as kavc shows them: the text as a
  // "Compile - " error, then "  " + message + " -> line number " + line.
  // kav shows compile_error_box_text (jcompil.h) in a message box instead.
  virtual void compile_error(std::string_view text, std::string_view message, int line) {
    module_error(prefix_compile, text);
    std::string detail = "  ";
    detail.append(message).append(" -> line number ").append(std::to_string(line));
    write_line(detail);
  }

  // Exhaustion of the model store: show the message and end the program.
  // An implementation must not return (a test implementation may throw).
  virtual void fatal(std::string_view prefix, std::string_view message) = 0;
};

}  // namespace kav
