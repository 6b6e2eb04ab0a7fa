// The life-table report as text lines, for both programs, in the program's
// analysis style: the matrix, the summary figures, then l(x) and m(x) for
// every age up to the longevity.
#pragma once

#include <cstdint>
#include <functional>

namespace kav {

struct engine;
struct analysis_text_style;
struct life_table;
struct life_table_request;

// A failure is written as an error with the style's properties prefix.
// `drawn`, when set, receives the table after its lines (kav draws it).
void write_life_table(engine& e, const analysis_text_style& style, int32_t m, const life_table_request& request,
                      const std::function<void(const life_table&)>& drawn = {});

}  // namespace kav
