// The analyses' reports as text lines, for both programs: one sink per
// analysis, written once, and a style that holds everything the two
// programs write differently (number forms, labels, headers, spacing).
// kavc's style lives with its commands (console/qmatrix), kav's with its own
// (gui/commands/jinterp_analysis); a new program that reports in lines
// brings its own style.
//
// Each report runs its driver (janalysis.h) and writes what the sink
// receives as it comes, so the engine's own messages fall between the lines
// where they happened; a driver's failure is written through the program's
// text output as an error with the style's prefix.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "joutput.h"
#include "jtypes.h"

namespace kav {

struct engine;
class command_front;

struct analysis_text_style {
  // Error prefixes of the properties and the sensitivity reports.
  std::string_view properties_prefix;
  std::string_view sensitivities_prefix;

  // A summary figure (lambda, r, the demographic quantities): `digits` is
  // kavc's decimals, kav's significant digits.
  std::string (*figure)(real x, int digits);
  // A table cell: x right-aligned in `width` characters with `decimals`.
  std::string (*cell)(real x, int width, int decimals);

  // Eigenvalues: an optional title line (empty: none) and the header.
  std::string_view eigen_title;
  std::string_view eigen_header;
  // Stable vectors: header, the text before v and between v and w.
  std::string_view vectors_header;
  std::string_view vectors_lead;
  std::string_view vectors_gap;

  // Leslie and extended Leslie: the labels of R0, T0, Tc, Tbar, S, E, H,
  // Phi, Sigma2, Gamma; whether a Leslie matrix gets the age at maximum
  // progeny line.
  std::array<std::string_view, 10> age_labels;
  bool max_progeny_line;
  // General matrices: the line of a reducible matrix; whether a missing H or
  // T is left out (else written "undefined"). H has the label of the age
  // table's H.
  std::string_view reducible_line;
  bool omit_missing;

  // Return times: width of the integers (0: as they are), the arrow, what
  // precedes "Ta"; the return time and its inverse, and vp.
  int return_index_width;
  std::string_view return_arrow;
  std::string_view return_ta_lead;
  std::string (*return_number)(const engine& e, real x);
  std::string (*stationary_number)(const engine& e, real x);

  // Sensitivities: the lambda line's label, the blanks between
  // "elasticity" and "lambda", the variance title and whether its factor
  // sums over the positive entries only; the width of the stochastic
  // sensitivities' cells.
  std::string_view lambda_label;
  std::string_view elasticity_gap;
  std::string_view variance_title;
  bool variance_of_positive;
  int stochastic_sensitivity_width;

  // Lyapunov lines: the width of the step (0: as it is), what separates it
  // from the estimate, the estimate's decimals.
  int lyapunov_step_width;
  std::string_view lyapunov_gap;
  int lyapunov_decimals;
};

// The properties report of matrix m (0: the error "No matrix-type model").
void write_properties(engine& e, const analysis_text_style& style, int32_t m);

// "Matrix " + name, the sensitivities of matrix m to its entries (x = 0) or
// to variable x, then, for a matrix that changes from step to step, its
// stochastic sensitivities over 100 steps.
void write_sensitivities(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                         int32_t x);

// The stochastic sensitivities over `steps` steps (advances the model),
// framed by the front's analysis_starting and analysis_finished.
void write_stochastic(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                      int32_t x, int32_t steps);

// The Lyapunov exponent of a model over 1000 steps, a line every 100 steps.
void write_lyapunov(engine& e, command_front& front, const analysis_text_style& style, int32_t model);

// x right-aligned in `width` characters (never cut).
std::string right_aligned(std::string text, int width);

}  // namespace kav
