// A graph window's legend, without Qt: what each colour and mark of a
// picture stands for. The drawing (gui/graphs/ggraph_draw) lays the entries
// out above the plot; the tests check them without drawing.
#pragma once

#include <string>
#include <vector>

#include "jgraph.h"

namespace kav {

// How an entry's sample is drawn: a short line, a dot, a 2-sigma cross, a
// circle, a bar, or nothing (a note).
enum class legend_mark { line, dot, cross, circle, bar, note };

struct legend_entry {
  std::string text;
  graph_colour colour;
  legend_mark mark = legend_mark::line;
  friend bool operator==(const legend_entry&, const legend_entry&) = default;
};

// The entries of g's picture of that kind with n points: each Y slot's
// variable (each curve of a curve picture) in its colour, as lines, or
// dots in the foreground when lines are off; for Monte Carlo means also
// "mean" (the dots), "mean ± 2 SD" and "min, max" as drawn; scatter circles and
// distribution bars in their colours. With the legend off, or for a
// landscape or a viability picture (which carries its own), none. Then,
// whether the legend is on or not, a note of the points a log axis leaves
// out: "<n> points <= 0 not drawn (log axis)".
std::vector<legend_entry> legend_of(const graph_data& g, graph_kind kind, int32_t n);

}  // namespace kav
