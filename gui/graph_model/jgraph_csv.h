// A graph window's picture as a CSV grid, without Qt: what "Copy as CSV"
// and "Save as CSV..." of a graph window write. The values are the ones the
// picture was computed from (the window's graph_data, in 80-bit), never
// positions on the screen, and every point of the picture is written, as
// the view (zoom, log axes) only chooses what part of it is seen.
//
// The layouts, by kind of picture (the names are the legend's and the axis
// titles'):
//  - a run (trajectories): the X variable, then each Y variable; a row per
//    point from the first one drawn (skip);
//  - a Monte Carlo run: the X variable, then for each Y variable its
//    "mean", and with the marks the window shows its "SD" (mean ± 2 SD)
//    and its "min" and "max"; X gets the same columns when it is not the
//    time variable (whose spread is none);
//  - a scatter plot: the X variable, then each Y variable, a row per point:
//    the Y values of a row belong to one trajectory (one time step) and
//    share its X value, so a row is one observation, as in a data frame.
//    The regression lines are not rows (their slope and intercept are in
//    panel 6, and computed again from the columns);
//  - a distribution: "class" (the class's lower edge), then each
//    variable's frequency in the class;
//  - an analysis curve (spectrum, correlation, life table): the X title,
//    then the Y title when there is one curve ("frequency", "log power"),
//    else each curve's name ("age", "l(x)", "m(x)");
//  - a landscape: "level", "lambda", X, Y: a row per contour point,
//    each tagged with its level; a long table, since every level has its
//    own x values and number of points;
//  - a viability picture: for each curve a pair of columns "<name>: <X
//    title>", "<name>: <Y title>"; curves of different lengths leave empty
//    cells below their end.
// A window without a picture gives a header only.
#pragma once

#include <cstdint>

#include "jcsv_grid.h"
#include "jgraph.h"

namespace kav {

// The CSV grid of g's last picture (g.kind, g.shown_points). time_var is
// the index of the model's time variable.
csv_grid graph_csv(const graph_data& g, int32_t time_var);

}  // namespace kav
