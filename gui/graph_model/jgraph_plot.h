// The arithmetic of the graph windows' pictures, without Qt: the plot area
// inside a drawing of W x H pixels, the bounds a picture is scaled by, the
// classes of a distribution, the Monte Carlo means and spreads, and the
// least-squares lines of a scatter plot. The drawing procedures
// (gui/graphs/ggraph_draw) and the run hooks use them, and the tests check them
// without drawing.
//
// Every picture is laid out in the unit square: a unit point (u, v) is
// drawn at pixel x = round(u (W - left - right) + left),
// y = round((1 - v) (H - top - bottom) + top), with margins left W/10,
// right W/12, top H/12 and bottom H/15 (each rounded).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "jgraph.h"
#include "jtypes.h"

namespace kav {

struct plot_frame {
  int32_t width = 0, height = 0;
  int32_t left = 0, right = 0, top = 0, bottom = 0;

  plot_frame(int32_t w, int32_t h);
  int32_t px(real u) const;
  int32_t py(real v) const;
};

// The data bounds of a picture; max > min on both axes, and min > 0 on a
// log axis. u and v place a value in the unit square, linearly or by its
// log10; a value <= 0 on a log axis has no place (NaN). x_at and y_at are
// their inverses.
struct picture_bounds {
  real x_min = 0, x_max = 1, y_min = 0, y_max = 1;
  bool x_log = false, y_log = false;
  real u(real x) const { return x_log ? log_position(x, x_min, x_max) : (x - x_min) / (x_max - x_min); }
  real v(real y) const { return y_log ? log_position(y, y_min, y_max) : (y - y_min) / (y_max - y_min); }
  real x_at(real u) const;
  real y_at(real v) const;
  // Whether a point can be drawn: both values finite, and positive on a log
  // axis.
  bool drawable(real x, real y) const;

 private:
  static real log_position(real value, real min, real max);
};

// A range whose ends are equal (or that is empty, or not finite) widened
// to value - 1 .. value + 1, so that no scale divides by zero. A fixed scale
// with Min = Max is widened the same way.
void widen_range(real& min, real& max);

// One axis of picture_bounds with its logarithms taken once: the same
// positions as u or v, for the thousands of points of a picture.
struct axis_mapping {
  axis_mapping(real min, real max, bool log);
  real at(real value) const;

 private:
  bool log_;
  real min_, low_, span_;
};

// A log axis's range made drawable: min <= 0 becomes max / 10, equal ends
// a decade either side, a range with no positive end 1 .. 10.
void widen_log_range(real& min, real& max);

// The bounds of g's picture of that kind over points first..n: the zoomed
// part when zoomed, else the fixed scales, or the smallest and largest
// values drawn (Monte Carlo pictures include the minima and maxima with
// Min Max and mean +- spread with 2 sigma; a landscape uses its parameter
// ranges). On a log axis only positive values count, and a fixed Min <= 0
// becomes the smallest positive value drawn. Landscapes and viability
// pictures keep linear axes.
picture_bounds bounds_of(const graph_data& g, graph_kind kind, int32_t n);

// How many values of points first..n a log axis leaves out (<= 0): the X
// values and each Y slot's values (a curve picture's curves) that would be
// drawn on a linear axis.
int64_t log_left_out(const graph_data& g, graph_kind kind, int32_t n);

// The first point a picture of that kind is scaled by: skip; at least 1
// for a scatter plot, whose point 0 is not drawn; 0 for a curve.
int32_t first_point(const graph_data& g, graph_kind kind);

// ---- curves --------------------------------------------------------------------

// The stretches a curve through points first..last of xs, ys is drawn in:
// runs of consecutive points that b can draw, indices inclusive. A point
// that it cannot draw (an infinite or undefined value, as an overflowing
// population gives, or a value <= 0 on a log axis) is no point: the curve
// breaks off at the last drawable point before it and resumes at the next
// one, no line crossing the gap. Indices beyond either series are left out.
struct point_run {
  int32_t first = 0, last = 0;
};
std::vector<point_run> drawable_runs(const picture_bounds& b, std::span<const real> xs, std::span<const real> ys,
                                     int32_t first, int32_t last);

// ---- distributions ----------------------------------------------------------

// Class positions j D for j = 0..10001 and every count 0.
void start_distribution(graph_data& g);
// Counts value v of slot k: class trunc(v / D) when it lies in
// first..10000 (first 0 with include 0, else 1).
void count_distribution(graph_data& g, int32_t slot, real v);
// Counts into frequencies over classes first..last, last the highest class
// counted (first + 1 when none is); returns n = last + 1, the argument of
// gdistrib.
int32_t finish_distribution(graph_data& g);
// The mean and standard deviation of the first Y slot's frequencies over
// classes first..n - 1 (SD 0 when rounding makes the variance negative).
struct moments {
  real mean = 0;
  real sd = 0;
};
moments distribution_moments(const graph_data& g, int32_t n);

// ---- Monte Carlo -------------------------------------------------------------

// Samples 0..samples cleared; minima at the largest and maxima at the
// smallest real when Min Max is on.
void start_carlo_points(graph_data& g, int32_t samples);
// Adds the values of one sample (x, then the slots' y) to sample k.
void add_carlo_sample(graph_data& g, int32_t k, real x, const real* y);
// Sums over `trajectories` into means, and square sums into 2-sigma
// spreads when 2 sigma is on, for samples first..last.
void finish_carlo_points(graph_data& g, int32_t first, int32_t last, real trajectories);
// Every how many samples a Monte Carlo picture of n samples draws its bars
// and circles: dt, 10 dt or 100 dt.
int32_t carlo_mark_interval(int32_t dt, int32_t n);

// ---- scatter ------------------------------------------------------------------

// The least-squares line of slot k's y on x over points 1..n: slope
// Sxy / Sxx, intercept mean(y) - slope mean(x); both 0 when every x is the
// same (or n < 1). Both 0 and not `finite` when the sums are not finite (a
// value overflowed or is undefined): there is no line to draw then.
struct line_fit {
  real slope = 0;
  real intercept = 0;
  bool finite = true;
};
line_fit regression_of(const graph_data& g, int32_t slot, int32_t n);
// The same line fitted to the scaled points.
line_fit scaled_regression_of(const graph_data& g, const picture_bounds& b, int32_t slot,
                              int32_t n);
// The part of the line v = slope u + intercept inside the unit square;
// false when it misses the square.
struct unit_segment {
  real u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};
bool clip_to_unit_square(const line_fit& line, unit_segment& out);

// ---- labels ---------------------------------------------------------------------

// The point size of the axis labels for a window of w x h pixels at `ppi`
// pixels per inch: round(max(w, h) * 72 / ppi / 60), at least 1.
int32_t label_point_size(int32_t w, int32_t h, real ppi);

// The text of an axis label, "%1.6g".
std::string tick_label(real value);

}  // namespace kav
