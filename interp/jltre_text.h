// The LTRE report as text lines, for both programs, in the program's
// analysis style: lambdas, the non-zero contributions of the entries, and
// for the parameter form those of the parameters; each list with the sum of
// its contributions beside the actual difference in lambda.
#pragma once

#include <cstdint>
#include <vector>

namespace kav {

struct engine;
struct analysis_text_style;
struct ltre_parameter;

// A failure is written as an error with the style's properties prefix.
void write_ltre(engine& e, const analysis_text_style& style, int32_t m1, int32_t m2);
void write_ltre(engine& e, const analysis_text_style& style, int32_t m,
                const std::vector<ltre_parameter>& parameters);

}  // namespace kav
