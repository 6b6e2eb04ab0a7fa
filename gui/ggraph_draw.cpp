/*
 * Paints a graph window's picture with QPainter. draw_picture clamps the point count, gathers the
 * painter, the plot frame and the data bounds into a canvas, and hands it to the procedure of the
 * picture's kind; the axes and a scatter's regression lines go on top. Data values pass through
 * the bounds to the unit square and from there through the frame to pixels, so ticks and labels
 * can be placed in unit coordinates whatever the data. The background is filled by a separate
 * call, draw_background, which leaves the caller free to draw one picture over another.
 */
#include "ggraph_draw.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "jgraph_plot.h"
#include "jmath_scale.h"

namespace kav {

namespace {

// Ticks drawn per axis at most: a fixed scale far wider than its data can
// ask for no more.
constexpr int32_t max_ticks = 1000;
// Tick length and label offsets, in units of the plot square.
constexpr real tick_length = 0.01L;
constexpr real x_label_drop = 0.01L;
constexpr real y_label_left = 0.08L;
constexpr real y_label_rise = 0.02L;
// Radii of the Monte Carlo and scatter circles and of the landscape's
// current point, and the offset of a level's label.
constexpr real mark_radius = 0.004L;
constexpr real point_radius = 0.015L;
constexpr real level_label_offset = 0.02L;
constexpr graph_colour landscape_red{255, 0, 0};

QColor qcolour(graph_colour c) { return QColor(c.r, c.g, c.b); }

size_t at(int32_t i) { return static_cast<size_t>(i); }

// One picture being drawn: the painter, the plot area and the bounds.
struct canvas {
  QPainter& painter;
  plot_frame frame;
  picture_bounds bounds;
  const graph_data& g;
  int32_t label_points;
  bool vector;

  QPoint unit(real u, real v) const { return {frame.px(u), frame.py(v)}; }
  QPoint data(real x, real y) const { return unit(bounds.u(x), bounds.v(y)); }
  // Width 0 is Qt's cosmetic pen: one pixel wide whatever the painter's transformation.
  void pen(graph_colour c) const { painter.setPen(QPen(qcolour(c), 0)); }

  void circle(real u, real v, real radius) const {
    const QPoint centre = unit(u, v);
    // The radius is a share of the plot's sides, so a circle turns into an ellipse when the plot
    // is not square: 0.004 on 500 by 300 pixels gives radii of 2 and 1. The minimum of 1 keeps a
    // mark visible in a small window.
    const int rx = std::max(1, static_cast<int>(std::lround(radius * (frame.px(1) - frame.px(0)))));
    const int ry = std::max(1, static_cast<int>(std::lround(radius * (frame.py(0) - frame.py(1)))));
    painter.drawEllipse(centre, rx, ry);
  }

  void label(real u, real v, const std::string& text) const {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(label_points);
    painter.setFont(font);
    const QPoint corner = unit(u, v);
    const QFontMetrics metrics(font);
    // drawText() takes the left end of the baseline, while (u, v) is meant as the top left corner
    // of the text; the ascent leads from one to the other.
    painter.drawText(corner.x(), corner.y() + metrics.ascent(), QString::fromStdString(text));
  }
};

bool finite_point(real x, real y) { return std::isfinite(x) && std::isfinite(y); }

// One curve through the points: a single path in a vector drawing.
void curve_path(const canvas& c, const std::vector<QPolygon>& pieces) {
  if (!c.vector) {
    for (const QPolygon& piece : pieces) c.painter.drawPolyline(piece);
    return;
  }
  QPainterPath path;
  for (const QPolygon& piece : pieces) path.addPolygon(QPolygonF(piece));
  if (!path.isEmpty()) c.painter.drawPath(path);
}

// The polyline through points first..n of xs, ys; undefined values break
// the line.
void polyline(const canvas& c, const std::vector<real>& xs, const std::vector<real>& ys,
              int32_t first, int32_t n) {
  if (c.vector) {
    std::vector<QPolygon> pieces(1);
    for (int32_t i = first; i <= n; ++i) {
      if (finite_point(xs[at(i)], ys[at(i)]))
        pieces.back().append(c.data(xs[at(i)], ys[at(i)]));
      else if (!pieces.back().isEmpty())
        pieces.emplace_back();
    }
    // A single point makes no line. This also drops the empty piece left at the end when the last
    // value is undefined.
    std::erase_if(pieces, [](const QPolygon& piece) { return piece.size() < 2; });
    return curve_path(c, pieces);
  }
  QPolygon line;
  line.reserve(n - first + 1);
  // Ends the current stretch: called at each undefined value and once more after the loop, without
  // which the last stretch would be lost.
  auto flush = [&] {
    if (line.size() > 1) c.painter.drawPolyline(line);
    line.clear();
  };
  for (int32_t i = first; i <= n; ++i) {
    if (!finite_point(xs[at(i)], ys[at(i)])) {
      flush();
      continue;
    }
    line.append(c.data(xs[at(i)], ys[at(i)]));
  }
  flush();
}

void points(const canvas& c, const std::vector<real>& xs, const std::vector<real>& ys,
            int32_t first, int32_t n) {
  QPolygon dots;
  dots.reserve(n - first + 1);
  for (int32_t i = first; i <= n; ++i)
    if (finite_point(xs[at(i)], ys[at(i)])) dots.append(c.data(xs[at(i)], ys[at(i)]));
  c.painter.drawPoints(dots);
}

// Ticks of one axis: fn(position in the unit square, value).
template <typename Tick>
void each_tick(real min, real max, Tick tick) {
  // calcul_echelle takes the maximum first, the reverse of this function's own parameters.
  const axis_ticks ticks = calcul_echelle(max, min);
  for (int32_t k = 0; k < max_ticks; ++k) {
    // Computed from the first tick each time rather than by adding the step again and again, so
    // that rounding errors do not pile up along the axis.
    const real value = ticks.first + k * ticks.step;
    const real position = (value - min) / (max - min);
    if (position > 1) break;
    if (position >= 0) tick(position, value);
  }
}

void axes(const canvas& c) {
  if (!c.g.border) return;
  c.pen(foreground_colour(c.g));
  c.painter.drawPolyline(QPolygon({c.unit(0, 0), c.unit(1, 0), c.unit(1, 1), c.unit(0, 1),
                                   c.unit(0, 0)}));
  const real length = c.g.grid ? 1 : tick_length;
  each_tick(c.bounds.x_min, c.bounds.x_max, [&](real u, real value) {
    c.painter.drawLine(c.unit(u, 0), c.unit(u, length));
    c.label(u, -x_label_drop, tick_label(value));
  });
  each_tick(c.bounds.y_min, c.bounds.y_max, [&](real v, real value) {
    c.painter.drawLine(c.unit(0, v), c.unit(length, v));
    c.label(-y_label_left, v + y_label_rise, tick_label(value));
  });
}

void trajectories(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  const int32_t first = first_point(c.g, graph_kind::trajectories);
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (c.g.y_vars[k] == 0) continue;
    if (c.g.line) {
      c.pen(y_colour(c.g, k));
      polyline(c, p.x, p.y[k], first, n);
    }
    // The points go over the line, in the foreground colour, and are drawn even when lines are
    // off.
    c.pen(foreground_colour(c.g));
    points(c, p.x, p.y[k], first, n);
  }
}

void curve(const canvas& c, int32_t n) {
  c.pen(foreground_colour(c.g));
  polyline(c, c.g.points.x, c.g.points.y[1], 0, n);
}

void distribution(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  // Each bar ends at the x of the next class, so k + 1 must be a valid index. With n at most 10001
  // the last class is 10000, and its right edge is entry 10001, the last of the arrays.
  n = std::min(n, graph_point_capacity - 1);
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    c.pen(y_colour(c.g, s));
    for (int32_t k = std::max(c.g.first_class, 0); k < n; ++k) {
      // An undefined frequency fails the comparison with 0 below as well, and is skipped like an
      // empty class.
      const real f = p.y[s][at(k)];
      // An empty class has no bar, whatever the scale.
      if (!(f > 0) || !(c.bounds.v(f) > 0)) continue;
      const QPoint low = c.data(p.x[at(k)], 0), high = c.data(p.x[at(k + 1)], f);
      // The pixel of a frequency lies above that of 0, so the corners come upside down and
      // normalized() puts them in order. A stroked rectangle covers one pixel more than its width
      // and height, which the -1 takes back.
      c.painter.drawRect(QRect(low, high).normalized().adjusted(0, 0, -1, -1));
    }
  }
}

void carlo_marks(const canvas& c, int32_t slot, int32_t k) {
  const graph_points& p = c.g.points;
  const real x = p.x[at(k)], y = p.y[slot][at(k)];
  if (c.g.two_sigma) {
    // The stored spreads are already two sigmas once the Monte Carlo run has ended, so no factor
    // is applied here.
    const real sx = p.x_spread[at(k)], sy = p.y_spread[slot][at(k)];
    c.painter.drawLine(c.data(x, y - sy), c.data(x, y + sy));
    c.painter.drawLine(c.data(x - sx, y), c.data(x + sx, y));
  }
  if (c.g.min_max) {
    c.circle(c.bounds.u(p.x_min[at(k)]), c.bounds.v(p.y_min[slot][at(k)]), mark_radius);
    c.circle(c.bounds.u(p.x_max[at(k)]), c.bounds.v(p.y_max[slot][at(k)]), mark_radius);
  }
}

void carlo(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  const int32_t first = first_point(c.g, graph_kind::carlo);
  // At least 1: the interval is a divisor and the loop's step below, and 0 would break both.
  const int32_t every = std::max(1, carlo_mark_interval(c.g.dt, n));
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    if (c.g.line) {
      c.pen(y_colour(c.g, s));
      polyline(c, p.x, p.y[s], first, n);
    }
    c.pen(foreground_colour(c.g));
    points(c, p.x, p.y[s], first, n);
    if (!c.g.two_sigma && !c.g.min_max) continue;
    c.pen(y_colour(c.g, s));
    // Rounds the first point up to a multiple of the interval, so that the marks stay on the same
    // points when the first point changes: with first 7 and an interval of 5, (7 + 4) / 5 * 5 =
    // 10.
    const int32_t start = (first + every - 1) / every * every;
    for (int32_t k = start; k <= n; k += every) carlo_marks(c, s, k);
  }
}

void scatter(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    c.pen(y_colour(c.g, s));
    for (int32_t i = 1; i <= n; ++i)
      if (finite_point(p.x[at(i)], p.y[s][at(i)]))
        c.circle(c.bounds.u(p.x[at(i)]), c.bounds.v(p.y[s][at(i)]), mark_radius);
  }
}

void regression_lines(const canvas& c, int32_t n) {
  if (!c.g.regression) return;
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    unit_segment segment;
    // The fitted line is clipped in unit coordinates, so it cannot run over the labels around the
    // plot; when the clipping reports nothing to draw, the slot is passed over.
    if (!clip_to_unit_square(scaled_regression_of(c.g, c.bounds, s, n), segment)) continue;
    c.pen(y_colour(c.g, s));
    c.painter.drawLine(c.unit(segment.u1, segment.v1), c.unit(segment.u2, segment.v2));
  }
}

void landscape(const canvas& c) {
  const landscape_picture& l = c.g.landscape;
  const bool mono = c.g.black_white || c.g.white_black;
  const graph_colour red = mono ? foreground_colour(c.g) : landscape_red;
  // The levels' points lie one after another in l.x and l.y; `start` is where the current level
  // begins and moves on by each level's count.
  size_t start = 0;
  for (int32_t j = l.first; j <= l.last; ++j) {
    const size_t level = at(j - l.first);
    if (level >= l.levels.size()) break;
    const int32_t count = std::max(l.levels[level].points, 0);
    // Held to the shorter of the two arrays, so that counts adding up to more than the stored
    // points do not read past them.
    const size_t end = std::min(start + at(count), std::min(l.x.size(), l.y.size()));
    c.pen(j == 0 ? red : foreground_colour(c.g));
    if (end > start) {
      // The label sits halfway along a level, but a third of the way along level 0: with 90
      // points, at offset 45 or 30. The test against `end` matters when the level was cut short
      // above.
      const size_t mark = start + at(count / (j == 0 ? 3 : 2));
      if (mark < end)
        c.label(c.bounds.u(l.x[mark]) + level_label_offset,
                c.bounds.v(l.y[mark]) + level_label_offset, tick_label(l.levels[level].value));
      // Undefined points are left out and their neighbours joined, where polyline() would break
      // the line.
      QPolygon line;
      for (size_t i = start; i < end; ++i)
        if (finite_point(l.x[i], l.y[i])) line.append(c.data(l.x[i], l.y[i]));
      curve_path(c, {line});
    }
    // Outside the test for points, so that the current point is marked even when level 0 has no
    // contour.
    if (j == 0) c.circle(c.bounds.u(l.x0), c.bounds.v(l.y0), point_radius);
    start = end;
  }
}

}  // namespace

void draw_background(const draw_target& target, const graph_data& g) {
  target.painter.fillRect(QRect(QPoint(0, 0), target.size), qcolour(background_colour(g)));
}

void draw_picture(const draw_target& target, const graph_data& g, graph_kind kind, int32_t n) {
  if (kind == graph_kind::none) return;
  // A distribution's n is one past its last class, which may be 10000.
  n = std::clamp(n, -1, kind == graph_kind::distribution ? graph_point_capacity - 1 : graph_max_points);
  QPainter& painter = target.painter;
  // Paired with the restore() at the end: the hint, brush, pens and font set in between do not
  // leak into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // With a brush, drawPath() would fill the area of a curve; without one, curves, bars and circles
  // stay outlines.
  painter.setBrush(Qt::NoBrush);
  // The bounds are taken with the clamped n, the same count the drawing procedures receive.
  const canvas c{painter, plot_frame(target.size.width(), target.size.height()),
                 bounds_of(g, kind, n), g,
                 target.label_points, target.vector};
  switch (kind) {
    case graph_kind::trajectories: trajectories(c, n); break;
    case graph_kind::curve: curve(c, n); break;
    case graph_kind::distribution: distribution(c, n); break;
    case graph_kind::carlo: carlo(c, n); break;
    case graph_kind::scatter: scatter(c, n); break;
    case graph_kind::landscape: landscape(c); break;
    case graph_kind::none: break;
  }
  axes(c);
  if (kind == graph_kind::scatter) regression_lines(c, n);
  painter.restore();
}

}  // namespace kav
