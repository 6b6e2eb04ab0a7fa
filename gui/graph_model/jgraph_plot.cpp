/*
 * Does the arithmetic between a graph's data and its picture: pixel positions, axis ranges,
 * unbroken runs of points, distributions, Monte Carlo statistics and regression lines. Data values
 * are mapped by picture_bounds to the unit square, and plot_frame maps that square to pixels.
 * Distributions and Monte Carlo pictures are accumulated in place in g.points, so their start, add
 * and finish steps must run in that order. Until the finish step the series hold sums and counts,
 * not means and frequencies.
 */
#include "jgraph_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "jnumber.h"

namespace kav {

namespace {

// Pixel coordinates stay far inside the int range even for points far
// outside the plot (a fixed scale), so rounding never overflows.
constexpr real pixel_limit = 1e6L;

// Rounds halves away from zero, as lround does, without a library call:
// every point of a picture goes through here.
int32_t round_pixel(real p) {
  // The negated tests also catch an undefined p, which ends at -pixel_limit; converting it to an
  // integer directly would be undefined behaviour.
  if (!(p > -pixel_limit)) p = -pixel_limit;
  if (!(p < pixel_limit)) p = pixel_limit;
  auto whole = static_cast<int32_t>(p);  // toward zero
  const real fraction = p - whole;       // exact
  // 12.5 truncates to 12 with fraction 0.5 and becomes 13; -12.5 truncates to -12 with fraction
  // -0.5 and becomes -13.
  if (fraction >= 0.5L) ++whole;
  if (fraction <= -0.5L) --whole;
  return whole;
}

// The smallest and largest finite values seen; infinite and undefined
// values (an escaped trajectory) cannot be scaled and are left out, and so
// are values <= 0 on a log axis.
struct range {
  bool positive_only = false;
  // The ends start reversed, so the first value added sets both, and min > max means that nothing
  // was added.
  real min = std::numeric_limits<real>::infinity();
  real max = -std::numeric_limits<real>::infinity();
  void add(real v) {
    if (!std::isfinite(v) || (positive_only && !(v > 0))) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  bool empty() const { return min > max; }
};

// Includes index n and does no bounds check: first must not be negative and n must be below the
// size. With n = -1 nothing is added.
void add_values(range& r, const std::vector<real>& values, int32_t first, int32_t n) {
  for (int32_t i = first; i <= n; ++i) r.add(values[static_cast<size_t>(i)]);
}

void add_spread(range& r, const std::vector<real>& mean, const std::vector<real>& spread,
                int32_t first, int32_t n) {
  for (int32_t i = first; i <= n; ++i) {
    // The two ends go through add() separately. On a log axis a mean of 5 with spread 6 loses its
    // lower end -1 but still extends the range to 11.
    r.add(mean[static_cast<size_t>(i)] - spread[static_cast<size_t>(i)]);
    r.add(mean[static_cast<size_t>(i)] + spread[static_cast<size_t>(i)]);
  }
}

void data_ranges(const graph_data& g, graph_kind kind, int32_t n, range& xr, range& yr) {
  const graph_points& p = g.points;
  const int32_t first = first_point(g, kind);
  add_values(xr, p.x, first, n);
  if (kind == graph_kind::curve) {
    // An analysis curve is chosen by its number, so the slots' variables are not consulted here.
    for (int32_t k = 1; k <= std::clamp(g.curves, 1, graph_y_slots); ++k) add_values(yr, p.y[k], first, n);
    return;
  }
  const bool carlo = kind == graph_kind::carlo;
  if (carlo && g.min_max) {
    add_values(xr, p.x_min, first, n);
    add_values(xr, p.x_max, first, n);
  }
  if (carlo && g.two_sigma) add_spread(xr, p.x, p.x_spread, first, n);
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (g.y_vars[k] == 0) continue;
    add_values(yr, p.y[k], first, n);
    if (carlo && g.min_max) {
      add_values(yr, p.y_min[k], first, n);
      add_values(yr, p.y_max[k], first, n);
    }
    if (carlo && g.two_sigma) add_spread(yr, p.y[k], p.y_spread[k], first, n);
  }
}

size_t at(int32_t i) { return static_cast<size_t>(i); }

}  // namespace

// The margins are fractions of the window: 600 by 480 gives left 60, right 50, top 40 and bottom
// 32, which leaves a plot of 490 by 408.
plot_frame::plot_frame(int32_t w, int32_t h)
    : width(w),
      height(h),
      left(static_cast<int32_t>(std::lround(w / 10.0))),
      right(static_cast<int32_t>(std::lround(w / 12.0))),
      top(static_cast<int32_t>(std::lround(h / 12.0))),
      bottom(static_cast<int32_t>(std::lround(h / 15.0))) {}

int32_t plot_frame::px(real u) const { return round_pixel(u * (width - left - right) + left); }

// Pixels count downwards while v counts upwards, hence 1 - v: in a window 480 high, v = 0 lands at
// 448 and v = 1 at 40.
int32_t plot_frame::py(real v) const { return round_pixel((1 - v) * (height - top - bottom) + top); }

// Expects min > 0 and max > min, which widen_log_range provides. A value without a logarithm gives
// NaN, which drawable_runs keeps out by testing the value itself.
real picture_bounds::log_position(real value, real min, real max) {
  if (!(value > 0)) return std::numeric_limits<real>::quiet_NaN();
  const real low = std::log10(min);
  return (std::log10(value) - low) / (std::log10(max) - low);
}

real picture_bounds::x_at(real u) const {
  if (!x_log) return x_min + u * (x_max - x_min);
  const real low = std::log10(x_min);
  // Interpolates between the exponents, so halfway between 1 and 1000 is 10 to the power 1.5,
  // about 31.6. This is the inverse of log_position.
  return std::pow(real{10}, low + u * (std::log10(x_max) - low));
}

real picture_bounds::y_at(real v) const {
  if (!y_log) return y_min + v * (y_max - y_min);
  const real low = std::log10(y_min);
  return std::pow(real{10}, low + v * (std::log10(y_max) - low));
}

axis_mapping::axis_mapping(real min, real max, bool log)
    : log_(log), min_(min), low_(log ? std::log10(min) : min), span_(log ? std::log10(max) - low_ : max - min) {}

real axis_mapping::at(real value) const {
  if (!log_) return (value - min_) / span_;
  if (!(value > 0)) return std::numeric_limits<real>::quiet_NaN();
  return (std::log10(value) - low_) / span_;
}

bool picture_bounds::drawable(real x, real y) const {
  return std::isfinite(x) && std::isfinite(y) && (!x_log || x > 0) && (!y_log || y > 0);
}

// Makes a range usable for logarithms. Without a positive finite max it falls back to 1 to 10;
// with only min unusable it shows the one decade below max. A single value gets a decade on each
// side, so 5 becomes 0.5 to 50.
void widen_log_range(real& min, real& max) {
  if (!(max > 0) || !std::isfinite(max)) {
    min = 1;
    max = 10;
    return;
  }
  if (!(min > 0) || !std::isfinite(min) || min > max) min = max / 10;
  if (min == max) {
    min /= 10;
    max *= 10;
  }
  // A decade either side of the largest or smallest real is out of range.
  if (!(min > 0) || !std::isfinite(max)) {
    min = 1;
    max = 10;
  }
}

void widen_range(real& min, real& max) {
  // A range that saw no values arrives as +infinity to -infinity, becomes 0 to 0 here and then -1
  // to 1 below.
  if (!std::isfinite(min) || !std::isfinite(max) || min > max) min = max = 0;
  if (min == max) {
    const real value = min;
    min = value - 1;
    max = value + 1;
  }
}

// Gives the first index to use. Curves ignore skip and start at 0, and a scatter plot never uses
// index 0, in line with the regressions, which also start at 1.
int32_t first_point(const graph_data& g, graph_kind kind) {
  if (kind == graph_kind::curve) return 0;
  const int32_t skip = std::max(g.skip, 0);
  if (kind == graph_kind::scatter) return std::max(skip, 1);
  return skip;
}

namespace {
// A fixed scale on an axis: its ends, with a Min <= 0 on a log axis
// replaced by the smallest positive value drawn.
void fix_scale(const graph_scale& scale, bool log, const range& data, real& min, real& max) {
  min = scale.min;
  max = scale.max;
  // Replaced only if the result stays below max. A fixed 0 to 100 with smallest value 0.5 becomes
  // 0.5 to 100; with smallest value 200 the 0 stays, and widen_log_range later makes it 10 to 100.
  if (log && !(min > 0) && !data.empty() && data.min < max) min = data.min;
}
}  // namespace

// Later steps override earlier ones: the data's range, then a fixed scale, then the zoom. Widening
// comes last, so that whichever source won, equal or unusable ends do not reach the mapping, where
// they would divide by zero.
picture_bounds bounds_of(const graph_data& g, graph_kind kind, int32_t n) {
  picture_bounds b;
  if (kind == graph_kind::landscape) {
    b = {g.landscape.x_min, g.landscape.x_max, g.landscape.y_min, g.landscape.y_max};
  } else if (kind == graph_kind::risk) {
    b = {g.risk.x_min, g.risk.x_max, 0, 1};
  } else {
    range xr, yr;
    xr.positive_only = g.x_log;
    yr.positive_only = g.y_log;
    // -1 stands for no points at all: the loops over the data then do nothing and the ranges stay
    // empty.
    n = std::clamp(n, -1, graph_point_capacity - 1);
    data_ranges(g, kind, n, xr, yr);
    b = {xr.min, xr.max, yr.min, yr.max, g.x_log, g.y_log};
    if (g.x_scale.fixed) fix_scale(g.x_scale, g.x_log, xr, b.x_min, b.x_max);
    if (g.y_scale.fixed) fix_scale(g.y_scale, g.y_log, yr, b.y_min, b.y_max);
  }
  if (g.zoom.on) {
    b.x_min = g.zoom.x_min, b.x_max = g.zoom.x_max;
    b.y_min = g.zoom.y_min, b.y_max = g.zoom.y_max;
  }
  if (b.x_log)
    widen_log_range(b.x_min, b.x_max);
  else
    widen_range(b.x_min, b.x_max);
  if (b.y_log)
    widen_log_range(b.y_min, b.y_max);
  else
    widen_range(b.y_min, b.y_max);
  return b;
}

// Counts per slot, not per index: with two variables drawn, one x <= 0 leaves out two points. A
// point with both coordinates <= 0 counts once, and undefined values are not counted because they
// fail the comparisons.
int64_t log_left_out(const graph_data& g, graph_kind kind, int32_t n) {
  if (!g.x_log && !g.y_log) return 0;
  if (kind == graph_kind::none || kind == graph_kind::landscape || kind == graph_kind::risk) return 0;
  n = std::clamp(n, -1, graph_point_capacity - 1);
  const graph_points& p = g.points;
  int32_t first = first_point(g, kind);
  int32_t slots = graph_y_slots;
  if (kind == graph_kind::curve) slots = std::clamp(g.curves, 1, graph_y_slots);
  // A distribution draws classes first_class .. n - 1, and an empty class
  // has no bar on any axis.
  const bool distribution = kind == graph_kind::distribution;
  // n is one past the last class here, while the loop below includes its end.
  if (distribution) first = std::max(g.first_class, 0), n -= 1;
  int64_t count = 0;
  for (int32_t k = 1; k <= slots; ++k) {
    if (kind != graph_kind::curve && g.y_vars[k] == 0) continue;
    for (int32_t i = first; i <= n; ++i) {
      const real x = p.x[at(i)], y = p.y[k][at(i)];
      if (distribution && !(y > 0)) continue;
      if ((g.x_log && x <= 0) || (g.y_log && !distribution && y <= 0)) ++count;
    }
  }
  return count;
}

// ---- curves ----------------------------------------------------------------------

std::vector<point_run> drawable_runs(const picture_bounds& b, std::span<const real> xs, std::span<const real> ys,
                                     int32_t first, int32_t last) {
  std::vector<point_run> runs;
  first = std::max(first, 0);
  const size_t points = std::min(xs.size(), ys.size());
  // last is tested for a negative value first, because at() would turn -1 into a huge index and
  // the cut would then select every point.
  if (last >= 0 && at(last) >= points)
    last = static_cast<int32_t>(std::min<size_t>(points, std::numeric_limits<int32_t>::max())) - 1;
  bool open = false;
  for (int32_t i = first; i <= last; ++i) {
    if (!b.drawable(xs[at(i)], ys[at(i)])) {
      open = false;
    } else if (open) {
      runs.back().last = i;
    } else {
      runs.push_back({i, i});
      open = true;
    }
  }
  return runs;
}

// ---- distributions ------------------------------------------------------------

void start_distribution(graph_data& g) {
  graph_points& p = g.points;
  for (int32_t j = 0; j < graph_point_capacity; ++j) p.x[at(j)] = j * g.delta_distrib;
  for (int32_t k = 1; k <= graph_y_slots; ++k) std::fill(p.y[k].begin(), p.y[k].end(), real{0});
}

void count_distribution(graph_data& g, int32_t slot, real v) {
  // With a class width of 2, the value 7.3 gives 3.65 and falls in class 3, which starts at 6.
  // Without include_zero, class 0 and whatever falls in it are dropped.
  const real position = std::trunc(v / g.delta_distrib);
  const real first = g.include_zero ? 0 : 1;
  // Compared as reals first: a huge or undefined value is no class.
  if (!(position >= first && position <= graph_max_points)) return;
  g.points.y[slot][at(static_cast<int32_t>(position))] += 1;
}

// Turns counts into frequencies and returns one past the last class to draw. The last class is the
// highest one that any slot has counted into, so all variables share the same classes. Values that
// count_distribution refused are in no sum, so each slot's frequencies add up to 1 over the
// counted values alone.
int32_t finish_distribution(graph_data& g) {
  graph_points& p = g.points;
  const int32_t first = g.include_zero ? 0 : 1;
  // Used when nothing was counted, so that the picture still spans two classes.
  int32_t last = first + 1;
  for (int32_t j = graph_max_points; j >= first; --j) {
    bool counted = false;
    for (int32_t k = 1; k <= graph_y_slots; ++k) counted = counted || p.y[k][at(j)] != 0;
    if (counted) {
      last = j;
      break;
    }
  }
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    real sum = 0;
    for (int32_t j = first; j <= last; ++j) sum += p.y[k][at(j)];
    // A slot without counts keeps its zeros; dividing would give 0 / 0.
    if (sum == 0) continue;
    for (int32_t j = first; j <= last; ++j) p.y[k][at(j)] /= sum;
  }
  g.first_class = first;
  return last + 1;
}

// Needs the frequencies made by finish_distribution, as it does not divide by their sum. It reads
// the first slot with a variable and takes each class at its lower edge: edges 2 and 4 with
// frequency 0.5 each give mean 3, mean square 10 and deviation 1.
moments distribution_moments(const graph_data& g, int32_t n) {
  int32_t slot = 1;
  while (slot < graph_y_slots && g.y_vars[slot] == 0) ++slot;
  const graph_points& p = g.points;
  n = std::min(n, graph_point_capacity - 1);
  real mean = 0, square = 0;
  for (int32_t k = std::max(g.first_class, 0); k < n; ++k) {
    const real x = p.x[at(k)], f = p.y[slot][at(k)];
    mean += x * f;
    square += x * x * f;
  }
  const real variance = square - mean * mean;
  // Rounding can bring the variance of a single class slightly below zero, where the square root
  // would be undefined.
  return {mean, variance > 0 ? std::sqrt(variance) : 0};
}

// ---- Monte Carlo ----------------------------------------------------------------

void start_carlo_points(graph_data& g, int32_t samples) {
  samples = std::clamp(samples, 0, graph_max_points);
  graph_points& p = g.points;
  const real largest = std::numeric_limits<real>::max();
  auto clear = [&](std::vector<real>& sum, std::vector<real>& square, std::vector<real>& lo,
                   std::vector<real>& hi) {
    std::fill_n(sum.begin(), samples + 1, real{0});
    std::fill_n(square.begin(), samples + 1, real{0});
    // Starting from the opposite extremes lets the first sample replace both; with the marks off
    // the series are simply zero.
    std::fill_n(lo.begin(), samples + 1, g.min_max ? largest : real{0});
    std::fill_n(hi.begin(), samples + 1, g.min_max ? -largest : real{0});
  };
  clear(p.x, p.x_spread, p.x_min, p.x_max);
  for (int32_t k = 1; k <= graph_y_slots; ++k) clear(p.y[k], p.y_spread[k], p.y_min[k], p.y_max[k]);
}

// Adds one trajectory's values at point k, which must lie within the points that were cleared, as
// k is not checked. y is indexed by slot from 1, so y[0] is not read.
void add_carlo_sample(graph_data& g, int32_t k, real x, const real* y) {
  graph_points& p = g.points;
  const size_t i = at(k);
  auto add = [&](std::vector<real>& sum, std::vector<real>& square, std::vector<real>& lo,
                 std::vector<real>& hi, real v) {
    sum[i] += v;
    if (g.two_sigma) square[i] += v * v;
    if (g.min_max) {
      lo[i] = std::min(lo[i], v);
      hi[i] = std::max(hi[i], v);
    }
  };
  add(p.x, p.x_spread, p.x_min, p.x_max, x);
  for (int32_t s = 1; s <= graph_y_slots; ++s)
    if (g.y_vars[s] != 0) add(p.y[s], p.y_spread[s], p.y_min[s], p.y_max[s], y[s]);
}

// Must run once only, because a second call would divide the means again. Point 0 is left as
// stored, and without a positive number of trajectories nothing changes.
void finish_carlo_points(graph_data& g, int32_t first, int32_t last, real trajectories) {
  first = std::max(first, 1);
  last = std::min(last, graph_max_points);
  if (!(trajectories > 0)) return;
  graph_points& p = g.points;
  auto finish = [&](std::vector<real>& sum, std::vector<real>& square) {
    for (int32_t k = first; k <= last; ++k) {
      const real mean = sum[at(k)] / trajectories;
      sum[at(k)] = mean;
      if (g.two_sigma) {
        const real variance = square[at(k)] / trajectories - mean * mean;
        // Samples 2 and 4 give sum 6 and squares 20, so mean 3, variance 10 - 9 = 1 and stored
        // spread 2. The maximum keeps a variance that rounding made negative away from the square
        // root.
        square[at(k)] = 2 * std::sqrt(std::max(real{0}, variance));
      }
    }
  };
  finish(p.x, p.x_spread);
  for (int32_t s = 1; s <= graph_y_slots; ++s) finish(p.y[s], p.y_spread[s]);
}

// Spaces the marks ten times wider for each step in length: with dt = 2, 100 points give 2, 500
// give 20 and 5000 give 200.
int32_t carlo_mark_interval(int32_t dt, int32_t n) {
  if (n <= 100) return dt;
  if (n <= 1000) return dt * 10;
  return dt * 100;
}

// ---- scatter ---------------------------------------------------------------------

namespace {
template <typename X, typename Y>
line_fit fit_line(int32_t n, X x_of, Y y_of) {
  if (n < 1) return {};
  real mean_x = 0, mean_y = 0;
  for (int32_t i = 1; i <= n; ++i) mean_x += x_of(i), mean_y += y_of(i);
  mean_x /= n;
  mean_y /= n;
  real sxx = 0, sxy = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const real dx = x_of(i) - mean_x;
    sxx += dx * dx;
    sxy += dx * (y_of(i) - mean_y);
  }
  // One infinite or undefined coordinate spoils the sums, so this comes before the test for zero.
  // sxx is 0 when all x are equal and no slope exists.
  if (!std::isfinite(sxx) || !std::isfinite(sxy)) return {0, 0, false};
  if (sxx == 0) return {};
  const real slope = sxy / sxx;
  return {slope, mean_y - slope * mean_x, true};
}
}  // namespace

line_fit regression_of(const graph_data& g, int32_t slot, int32_t n) {
  n = std::min(n, graph_max_points);
  const graph_points& p = g.points;
  return fit_line(n, [&](int32_t i) { return p.x[at(i)]; },
                  [&](int32_t i) { return p.y[slot][at(i)]; });
}

// Fits the positions in the unit square instead of the data values, so on a log axis the result is
// still a straight line in the picture. Its slope is therefore not the one regression_of gives.
line_fit scaled_regression_of(const graph_data& g, const picture_bounds& b, int32_t slot,
                              int32_t n) {
  n = std::min(n, graph_max_points);
  const graph_points& p = g.points;
  return fit_line(n, [&](int32_t i) { return b.u(p.x[at(i)]); },
                  [&](int32_t i) { return b.v(p.y[slot][at(i)]); });
}

bool clip_to_unit_square(const line_fit& line, unit_segment& out) {
  const real a = line.slope, b = line.intercept;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // A horizontal line never reaches v = 0 or v = 1 by moving along u, and the divisions below
  // would be by zero.
  if (a == 0) {
    if (b < 0 || b > 1) return false;
    out = {0, b, 1, b};
    return true;
  }
  // The u where the line meets the bottom and the top. Slope 2 and intercept -0.5 give 0.25 and
  // 0.75, so the segment runs from (0.25, 0) to (0.75, 1). A falling line gives them in reverse
  // order, which the min and max below absorb.
  const real u_at0 = -b / a, u_at1 = (1 - b) / a;
  const real lo = std::max(real{0}, std::min(u_at0, u_at1));
  const real hi = std::min(real{1}, std::max(u_at0, u_at1));
  // The line passes beside the square; out is left untouched.
  if (lo > hi) return false;
  out = {lo, a * lo + b, hi, a * hi + b};
  return true;
}

int32_t label_point_size(int32_t w, int32_t h, real ppi) {
  if (!(ppi > 0)) ppi = 96;
  // A sixtieth of the longer side, converted from pixels to points: 800 pixels at 96 per inch give
  // 800 * 72 / 96 / 60 = 10.
  const long size = std::lround(std::max(w, h) * 72.0L / ppi / 60.0L);
  return static_cast<int32_t>(std::max(size, 1L));
}

// cursor_text uses this too, so changing the form here changes the cursor's readout along with the
// labels.
std::string tick_label(real value) { return general_number_text(value, 6, 1); }

}  // namespace kav
