// The model-file compiler. A model file is a sequence of blocks, each opened
// by a header line (defmod, defmat, defvec, defrel, defvar, deffun) and
// closed by a blank line; a line starting with '{' is a comment anywhere.
// The compiler reads it one line at a time through a small state machine,
// fills the object tables of the store, and after the last line checks that
// the declarations agree. It stops at the first error, which goes to the
// output's compile_error with the line number.
//
//   defmod pop(2)      defmat a(2)     defvec w(2)    defrel r
//   mat: a             0, fec#         juv, ad        x = expression
//   vec: w             0.5, 0.8
//   (or  rel: r1, r2)                  defvar x y = expression
//                                      deffun f(a, b) = expression
//
// The caller empties the store (reset_store) before a compilation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jsymb.h"

namespace kav {

struct engine;

// Longer lines are refused ("line too long") before anything else is done.
inline constexpr size_t max_line_length = 100000;
// The characters of a refused line that its report shows.
inline constexpr size_t overlong_line_shown = 30;

// States of the compiler.
enum compile_state : int32_t {
  between_blocks = 0,   // blank lines are skipped; the next line is a header
  expect_header = 1,
  in_block = 2,         // lines of the current block
  expect_vec = 3,       // defmod: the vec: line after the mat: line
  block_complete = 10,  // a blank line must follow
};

struct compiler {
  int32_t state = between_blocks;
  int32_t kind = 0;           // current block: tag_var, tag_fun, tag_vec, tag_mat, tag_rel, tag_mod
  bool model_first = true;    // no header accepted yet: it must be defmod
  int32_t object = 0;         // relation, vector, matrix or model the block fills
  int32_t size = 0;           // declared size of a defvec, defmat or defmod
  int32_t rows = 0;           // defmat rows read so far
  // Entries of a defmat are stored in the matrix as their rows are read (so
  // that the collector keeps them); the marks are stored at its end.
  int32_t mark_count = 0;
  std::array<int32_t, maxmat + 1> mark_row{};
  std::array<int32_t, maxmat + 1> mark_col{};
  // What the file declared.
  int32_t defvar_names = 0;
  int32_t deffun_count = 0;
  int32_t defrel_count = 0;
  int32_t defvec_count = 0;
  int32_t defmat_count = 0;
  int32_t line = 0;       // 1-based number of the current line, every line counted
  bool error = false;     // a compile error has been reported
  bool compiled = false;  // the whole file compiled without error
};

// State 0, model first, counters 0, no current function, creation on.
void reset_compiler(engine& e, compiler& c);

// Processes one line (lowered and trimmed here).
void compile_line(engine& e, compiler& c, std::string_view text);

// The checks after the last line.
void final_checks(engine& e, compiler& c);

// Compiles the lines in order; true when the whole file compiled.
bool compile(engine& e, const std::vector<std::string>& lines);

// The same, a line at a time, for a caller that reads a file: start, then
// one call per line until c.error, then finish.
void start_compile(engine& e, compiler& c);
void compile_next_line(engine& e, compiler& c, std::string_view text);
bool finish_compile(engine& e, compiler& c);

// kav's message-box text of a compile error.
std::string compile_error_box_text(std::string_view text, std::string_view message, int line);

}  // namespace kav
