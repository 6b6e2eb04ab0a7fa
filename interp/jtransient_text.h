// The transient-dynamics report as text lines, for both programs, in the
// program's analysis style: the matrix, lambda, the bounds over all
// population vectors, then the indices of the model's population vector.
#pragma once

#include <cstdint>

namespace kav {

struct engine;
struct analysis_text_style;

// A failure is written as an error with the style's properties prefix.
void write_transient(engine& e, const analysis_text_style& style, int32_t m);

}  // namespace kav
