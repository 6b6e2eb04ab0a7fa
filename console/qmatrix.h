// kavc's forms of the analysis reports (the style of janalysis_text):
// numbers in fixed notation, "w:d" right-aligned in w characters with d
// decimals, errors as lines "Error: Matrix - " + message.
//
// No report prints a negative zero: a value that shows as zero at its
// number of decimals is written without a sign. A quantity that cannot be
// formed is written as "undefined".
#pragma once

#include <cstdint>
#include <string>

#include "janalysis_text.h"
#include "jtypes.h"

namespace kav {

struct engine;

extern const analysis_text_style kavc_analysis_style;

// The properties analysis of matrix m (0: "No matrix-type model") in
// kavc's lines.
void report_properties(engine& e, int32_t m);

// x in fixed notation with `decimals` decimals, right-aligned in at least
// `width` characters; never "-0.00..", "undefined" when not finite.
std::string fixed_text(real x, int width, int decimals);

}  // namespace kav
