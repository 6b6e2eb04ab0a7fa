// The axes of a graph window's picture, without Qt: the values the ticks
// stand at (linear or log10), the zoom of the mouse wheel and of a dragged
// rectangle, and the text of the value under the cursor. Positions are in
// the unit square of jgraph_plot (u across, v up); picture_bounds maps them
// to data values both ways, so that a log axis zooms by decades.
#pragma once

#include <string>
#include <vector>

#include "jgraph.h"
#include "jgraph_plot.h"

namespace kav {

// Ticks drawn per axis at most: a fixed scale far wider than its data can
// ask for no more.
inline constexpr int32_t max_axis_ticks = 1000;

// The tick values inside [min, max]. A linear axis steps as the engine's
// scale rule says. A log axis stands at powers of ten (every k-th decade,
// k a multiple, when more than ten fit); when fewer than three powers fit,
// at 1, 2 and 5 times them; and when fewer than three of those fit, at the
// positive linear ticks.
std::vector<real> tick_values(real min, real max, bool log);

// The zoomed part of a picture of bounds b: the unit square shrunk (factor
// < 1) or grown (> 1) about the point (u, v), which stays where it is.
// False, and `zoom` untouched, when the result would be too narrow for the
// axis labels to tell its ends apart or would leave the reals.
bool zoom_about(const picture_bounds& b, real u, real v, real factor, graph_zoom& zoom);

// The zoomed part inside the rectangle with corners (u1, v1) and (u2, v2),
// in any order; false as for zoom_about.
bool zoom_to(const picture_bounds& b, real u1, real v1, real u2, real v2, graph_zoom& zoom);

// The wheel's zoom factor for `notches` steps (positive away from the
// user, which zooms in): 0.8 per step.
real wheel_zoom_factor(real notches);

// The status text of the point (u, v) of a picture of bounds b: "x = 12.5
// y = 0.034" with the labels' number form, or empty outside the square.
std::string cursor_text(const picture_bounds& b, real u, real v);

}  // namespace kav
