/*
 * Chooses the tick values of an axis and turns zoom requests into data ranges. Ticks come from a
 * linear step or from decades, with the linear rule as the last resort of a log axis. Both kinds
 * of zoom become two unit positions per axis, which picture_bounds maps to data values and
 * axis_range accepts or refuses. Nothing is kept between calls, and the caller's zoom is written
 * only once both axes have passed.
 */
#include "jgraph_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jmath_scale.h"

namespace kav {

namespace {

constexpr int32_t decades_labelled = 10;
// A zoomed range keeps at least this many times the rounding of its ends,
// so that the labels (six digits) still differ.
constexpr real narrowest_relative_width = 1e-9L;

// The position test, not the value, decides what is inside, and the loop bound ends the search
// even if the step never carries the value past max.
std::vector<real> linear_ticks(real min, real max) {
  std::vector<real> values;
  const axis_ticks ticks = calcul_echelle(max, min);
  for (int32_t k = 0; k < max_axis_ticks; ++k) {
    const real value = ticks.first + k * ticks.step;
    const real position = (value - min) / (max - min);
    if (position > 1) break;
    if (position >= 0) values.push_back(value);
  }
  return values;
}

bool within(real value, real min, real max) {
  // A power of ten computed from its exponent may miss an end by a rounding.
  const real slack = 1e-12L;
  return value >= min * (1 - slack) && value <= max * (1 + slack);
}

std::vector<real> log_ticks(real min, real max) {
  const real low = std::log10(min), high = std::log10(max);
  const auto first = static_cast<int64_t>(std::ceil(low - 1e-12L));
  const auto last = static_cast<int64_t>(std::floor(high + 1e-12L));
  std::vector<real> values;
  if (last - first + 1 >= 3) {
    // Rounds the count of decades divided by ten upwards: 25 decades from -3 to 21 give (24 + 10)
    // / 10 = 3, so -3, 0, 3 ... 21 are labelled.
    const int64_t stride = std::max<int64_t>(1, (last - first + decades_labelled) / decades_labelled);
    // Multiples of the stride, so that the same decades stay labelled while zooming.
    int64_t k = first;
    // The remainder of a negative k is negative or zero, hence two cases: with stride 3, k = 4
    // moves up to 6 and k = -4 up to -3.
    if (k % stride != 0) k += (k > 0 ? stride - k % stride : -(k % stride));
    for (; k <= last && values.size() < static_cast<size_t>(max_axis_ticks); k += stride)
      values.push_back(std::pow(real{10}, static_cast<real>(k)));
    return values;
  }
  // Goes one partial decade beyond each end and lets within() trim: 3 to 60 tries 1 to 500 and
  // keeps 5, 10, 20 and 50.
  for (auto k = static_cast<int64_t>(std::floor(low)); k <= static_cast<int64_t>(std::ceil(high)); ++k)
    for (real m : {1, 2, 5}) {
      const real value = m * std::pow(real{10}, static_cast<real>(k));
      if (within(value, min, max)) values.push_back(value);
    }
  if (values.size() >= 3) return values;
  values.clear();
  for (real value : linear_ticks(min, max))
    if (value > 0) values.push_back(value);
  return values;
}

// The range of one axis between unit positions a and b.
bool axis_range(const picture_bounds& b, bool x_axis, real a, real c, real& min, real& max) {
  if (a > c) std::swap(a, c);
  min = x_axis ? b.x_at(a) : b.y_at(a);
  max = x_axis ? b.x_at(c) : b.y_at(c);
  const bool log = x_axis ? b.x_log : b.y_log;
  // Written as !(max > min) so that an empty range is refused along with a reversed one.
  if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) return false;
  // On a log axis the width is measured in decades, since that is what the picture spreads evenly.
  if (log) return min > 0 && std::log10(max) - std::log10(min) > narrowest_relative_width;
  const real magnitude = std::max(std::fabs(min), std::fabs(max));
  return max - min > narrowest_relative_width * magnitude;
}

bool zoom_range(const picture_bounds& b, real u1, real v1, real u2, real v2, graph_zoom& zoom) {
  // Filled as a local copy, because the second axis may fail after the first has been set.
  graph_zoom z;
  z.on = true;
  if (!axis_range(b, true, u1, u2, z.x_min, z.x_max) || !axis_range(b, false, v1, v2, z.y_min, z.y_max))
    return false;
  zoom = z;
  return true;
}

}  // namespace

std::vector<real> tick_values(real min, real max, bool log) {
  if (log && min > 0 && max > min) return log_ticks(min, max);
  return linear_ticks(min, max);
}

bool zoom_about(const picture_bounds& b, real u, real v, real factor, graph_zoom& zoom) {
  if (!(factor > 0) || !std::isfinite(factor)) return false;
  // With u = 0.25 and factor 0.8 the new ends are 0.05 and 0.85, and (0.25 - 0.05) / 0.8 is 0.25
  // again, so the point keeps its place.
  return zoom_range(b, u - u * factor, v - v * factor, u + (1 - u) * factor, v + (1 - v) * factor, zoom);
}

bool zoom_to(const picture_bounds& b, real u1, real v1, real u2, real v2, graph_zoom& zoom) {
  return zoom_range(b, u1, v1, u2, v2, zoom);
}

real wheel_zoom_factor(real notches) { return std::pow(0.8L, notches); }

std::string cursor_text(const picture_bounds& b, real u, real v) {
  // The test is phrased positively so that an undefined position also gives the empty text.
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return {};
  return "x = " + tick_label(b.x_at(u)) + "   y = " + tick_label(b.y_at(v));
}

}  // namespace kav
