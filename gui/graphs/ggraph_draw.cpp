#include "ggraph_draw.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <bit>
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
constexpr real y_label_rise = 0.02L;
// Pixels between a Y label's end and the frame, and the widest share of the
// drawing the left margin may take for long labels.
constexpr int y_label_gap = 4;
constexpr int widest_left_margin_share = 3;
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
  bool stamps;  // circles are stamped (an image drawn untransformed)
  mutable circle_stamp circles{};

  QPoint unit(real u, real v) const { return {frame.px(u), frame.py(v)}; }
  QPoint data(real x, real y) const { return unit(bounds.u(x), bounds.v(y)); }
  void pen(graph_colour c) const { painter.setPen(QPen(qcolour(c), 0)); }

  void circle(real u, real v, real radius) const {
    const QPoint centre = unit(u, v);
    const int rx = std::max(1, static_cast<int>(std::lround(radius * (frame.px(1) - frame.px(0)))));
    const int ry = std::max(1, static_cast<int>(std::lround(radius * (frame.py(0) - frame.py(1)))));
    if (stamps && painter.pen().color().alpha() == 255)
      circles.draw(painter, centre, rx, ry);
    else
      painter.drawEllipse(centre, rx, ry);
  }

  void label(real u, real v, const std::string& text) const {
    const QFont font = label_font(label_points);
    painter.setFont(font);
    const QPoint corner = unit(u, v);
    const QFontMetrics metrics(font);
    painter.drawText(corner.x(), corner.y() + metrics.ascent(), QString::fromStdString(text));
  }

  // A Y label at height v, ending just left of the frame, so that a long
  // label never runs into it.
  void y_label(real v, const std::string& text) const {
    const QFont font = label_font(label_points);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString shown = QString::fromStdString(text);
    const int x = frame.left - y_label_gap - metrics.horizontalAdvance(shown);
    painter.drawText(x, unit(0, v).y() + metrics.ascent(), shown);
  }

  static QFont label_font(int32_t points) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(points);
    return font;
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

}  // namespace

namespace {

// A run of consecutive points in one pixel column: line[start..end).
struct column_run {
  qsizetype start = 0, end = 0;
};

column_run run_at(const QPolygon& line, qsizetype start) {
  qsizetype end = start + 1;
  while (end < line.size() && line[end].x() == line[start].x()) ++end;
  return {start, end};
}

bool inside(const QRect& area, const QPolygon& line, column_run run) {
  for (qsizetype i = run.start; i < run.end; ++i)
    if (!area.contains(line[i])) return false;
  return true;
}

// The vertical moves of a run: the column's extremes, the directions of
// the first and the last move (+1 down, -1 up, 0 when the run stays on one
// pixel), where the last move starts, and whether a move other than the
// first leaves the lowest pixel (the highest y).
struct run_moves {
  int top = 0, bottom = 0;
  int first = 0, last = 0;
  int last_from = 0;
  bool bottom_left = false;
};

run_moves moves_of(const QPolygon& line, column_run run) {
  run_moves m;
  m.top = m.bottom = line[run.start].y();
  for (qsizetype i = run.start + 1; i < run.end; ++i) {
    const int from = line[i - 1].y(), to = line[i].y();
    if (to == from) continue;
    m.top = std::min(m.top, to);
    m.bottom = std::max(m.bottom, to);
    m.last = to > from ? 1 : -1;
    m.last_from = from;
    if (m.first == 0) m.first = m.last;
  }
  bool first_move = true;
  for (qsizetype i = run.start + 1; i < run.end; ++i) {
    const int from = line[i - 1].y(), to = line[i].y();
    if (to == from) continue;
    if (from == m.bottom && !first_move) m.bottom_left = true;
    first_move = false;
  }
  return m;
}

// A run's pixels, as Qt draws them: a move down covers its first pixel up
// to the one before its end, a move up its end pixel up to the one before
// its start, and a move that turns back also covers its start. So the run
// covers every pixel from its top to its bottom (the bottom one when a
// move other than the first leaves it), and whatever its first move draws
// around its start given the segment before; what it leaves for the next
// segment is the direction of its last move and its last point. When the
// bottom is left again, the column from top to bottom becomes one line of
// its own, and the path keeps only its first point, one pixel along its
// first move, one pixel before its last point along its last move, and
// its last point. Otherwise the run stays as it is.
void keep_run(const QPolygon& line, column_run run, thinned_line& kept) {
  const run_moves m = moves_of(line, run);
  const int column = line[run.start].x();
  const int start = line[run.start].y(), end = line[run.end - 1].y();
  const auto keep = [&kept, column](int y) {
    const QPoint p(column, y);
    if (kept.line.isEmpty() || kept.line.constLast() != p) kept.line.append(p);
  };
  if (m.first == 0) return keep(start);
  if (!m.bottom_left) {
    for (qsizetype i = run.start; i < run.end; ++i) kept.line.append(line[i]);
    return;
  }
  keep(start);
  keep(start + m.first);
  keep(end - m.last);
  keep(end);
  kept.columns.emplace_back(column, m.top, column, m.bottom);
}

}  // namespace

thinned_line column_runs(const QPolygon& line, const QRect& area) {
  thinned_line kept;
  kept.line.reserve(std::min<qsizetype>(line.size(), 4 * 4096));
  qsizetype start = 0;
  while (start < line.size()) {
    const column_run run = run_at(line, start);
    const bool end_run = run.start == 0 || run.end == line.size();
    if (end_run || !inside(area, line, run)) {
      for (qsizetype i = run.start; i < run.end; ++i) kept.line.append(line[i]);
    } else {
      keep_run(line, run, kept);
    }
    start = run.end;
  }
  return kept;
}

void draw_thinned(QPainter& painter, const thinned_line& thinned) {
  if (thinned.line.size() > 1) painter.drawPolyline(thinned.line);
  if (!thinned.columns.empty()) painter.drawLines(thinned.columns.data(), static_cast<int>(thinned.columns.size()));
}

QPolygon pixels_by_rows(const QPolygon& dots, const QRect& area) {
  if (area.isEmpty()) return dots;
  const auto width = static_cast<size_t>(area.width());
  std::vector<uint64_t> lit((width * static_cast<size_t>(area.height()) + 63) / 64, 0);
  qsizetype count = 0;
  for (const QPoint& p : dots) {
    if (!area.contains(p)) continue;
    const size_t bit = static_cast<size_t>(p.y() - area.top()) * width + static_cast<size_t>(p.x() - area.left());
    uint64_t& word = lit[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if ((word & mask) == 0) ++count;
    word |= mask;
  }
  QPolygon pixels;
  pixels.reserve(count);
  for (size_t w = 0; w < lit.size(); ++w) {
    for (uint64_t word = lit[w]; word != 0; word &= word - 1) {
      const size_t bit = w * 64 + static_cast<size_t>(std::countr_zero(word));
      pixels.append(QPoint(area.left() + static_cast<int>(bit % width), area.top() + static_cast<int>(bit / width)));
    }
  }
  return pixels;
}

namespace {

// Where column_runs may thin a polyline: the whole image, when the painter
// draws into an image untransformed and unclipped; nowhere otherwise.
QRect raster_area(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image || !painter.transform().isIdentity() ||
      painter.hasClipping() || painter.testRenderHint(QPainter::Antialiasing))
    return {};
  return QRect(0, 0, device->width(), device->height());
}

// Points first..n of xs, ys in pixels, mapped once for both the line and
// the dots. An undefined value is left out and breaks the line: a new
// piece begins at each index of `piece_starts`.
struct mapped_curve {
  QPolygon points;
  std::vector<qsizetype> piece_starts;
};

mapped_curve map_curve(const canvas& c, const std::vector<real>& xs, const std::vector<real>& ys,
                       int32_t first, int32_t n) {
  mapped_curve curve;
  curve.points.reserve(std::max(n - first + 1, 0));
  curve.piece_starts.push_back(0);
  for (int32_t i = first; i <= n; ++i) {
    if (finite_point(xs[at(i)], ys[at(i)]))
      curve.points.append(c.data(xs[at(i)], ys[at(i)]));
    else if (curve.piece_starts.back() != curve.points.size())
      curve.piece_starts.push_back(curve.points.size());
  }
  return curve;
}

// The polyline through the curve's points, piece by piece.
void polyline(const canvas& c, const mapped_curve& curve) {
  std::vector<QPolygon> pieces;
  for (size_t k = 0; k < curve.piece_starts.size(); ++k) {
    const qsizetype start = curve.piece_starts[k];
    const qsizetype end = k + 1 < curve.piece_starts.size() ? curve.piece_starts[k + 1] : curve.points.size();
    if (end - start >= 2) pieces.push_back(curve.points.mid(start, end - start));
  }
  if (c.vector) return curve_path(c, pieces);
  const QRect area = raster_area(c.painter);
  for (const QPolygon& piece : pieces) draw_thinned(c.painter, column_runs(piece, area));
}

void points(const canvas& c, const mapped_curve& curve) {
  c.painter.drawPoints(pixels_by_rows(curve.points, raster_area(c.painter)));
}

// Ticks of one axis: fn(position in the unit square, value).
template <typename Tick>
void each_tick(real min, real max, Tick tick) {
  const axis_ticks ticks = calcul_echelle(max, min);
  for (int32_t k = 0; k < max_ticks; ++k) {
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
    c.y_label(v + y_label_rise, tick_label(value));
  });
}

// The frame of a drawing whose left margin holds its widest Y label (up to
// a third of the width): W/10 unless the labels need more.
plot_frame frame_for_labels(const draw_target& target, const graph_data& g, const picture_bounds& bounds) {
  plot_frame frame(target.size.width(), target.size.height());
  if (!g.border) return frame;
  const QFontMetrics metrics(canvas::label_font(target.label_points));
  int widest = 0;
  each_tick(bounds.y_min, bounds.y_max, [&](real, real value) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick_label(value))));
  });
  const int needed = widest + 2 * y_label_gap;
  frame.left = std::max(frame.left, std::min(needed, target.size.width() / widest_left_margin_share));
  return frame;
}

void trajectories(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  const int32_t first = first_point(c.g, graph_kind::trajectories);
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (c.g.y_vars[k] == 0) continue;
    const mapped_curve curve = map_curve(c, p.x, p.y[k], first, n);
    if (c.g.line) {
      c.pen(y_colour(c.g, k));
      polyline(c, curve);
    }
    c.pen(foreground_colour(c.g));
    points(c, curve);
  }
}

// The first curve in the foreground, the others in their Y slot's colour.
void curve(const canvas& c, int32_t n) {
  for (int32_t k = 1; k <= std::clamp(c.g.curves, 1, graph_y_slots); ++k) {
    c.pen(k == 1 ? foreground_colour(c.g) : y_colour(c.g, k));
    polyline(c, map_curve(c, c.g.points.x, c.g.points.y[k], 0, n));
  }
}

void distribution(const canvas& c, int32_t n) {
  const graph_points& p = c.g.points;
  n = std::min(n, graph_point_capacity - 1);
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    c.pen(y_colour(c.g, s));
    for (int32_t k = std::max(c.g.first_class, 0); k < n; ++k) {
      const real f = p.y[s][at(k)];
      // An empty class has no bar, whatever the scale.
      if (!(f > 0) || !(c.bounds.v(f) > 0)) continue;
      const QPoint low = c.data(p.x[at(k)], 0), high = c.data(p.x[at(k + 1)], f);
      c.painter.drawRect(QRect(low, high).normalized().adjusted(0, 0, -1, -1));
    }
  }
}

void carlo_marks(const canvas& c, int32_t slot, int32_t k) {
  const graph_points& p = c.g.points;
  const real x = p.x[at(k)], y = p.y[slot][at(k)];
  if (c.g.two_sigma) {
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
  const int32_t every = std::max(1, carlo_mark_interval(c.g.dt, n));
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    const mapped_curve curve = map_curve(c, p.x, p.y[s], first, n);
    if (c.g.line) {
      c.pen(y_colour(c.g, s));
      polyline(c, curve);
    }
    c.pen(foreground_colour(c.g));
    points(c, curve);
    if (!c.g.two_sigma && !c.g.min_max) continue;
    c.pen(y_colour(c.g, s));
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
    if (!clip_to_unit_square(scaled_regression_of(c.g, c.bounds, s, n), segment)) continue;
    c.pen(y_colour(c.g, s));
    c.painter.drawLine(c.unit(segment.u1, segment.v1), c.unit(segment.u2, segment.v2));
  }
}

void landscape(const canvas& c) {
  const landscape_picture& l = c.g.landscape;
  const bool mono = c.g.black_white || c.g.white_black;
  const graph_colour red = mono ? foreground_colour(c.g) : landscape_red;
  size_t start = 0;
  for (int32_t j = l.first; j <= l.last; ++j) {
    const size_t level = at(j - l.first);
    if (level >= l.levels.size()) break;
    const int32_t count = std::max(l.levels[level].points, 0);
    const size_t end = std::min(start + at(count), std::min(l.x.size(), l.y.size()));
    c.pen(j == 0 ? red : foreground_colour(c.g));
    if (end > start) {
      const size_t mark = start + at(count / (j == 0 ? 3 : 2));
      if (mark < end)
        c.label(c.bounds.u(l.x[mark]) + level_label_offset,
                c.bounds.v(l.y[mark]) + level_label_offset, tick_label(l.levels[level].value));
      QPolygon line;
      for (size_t i = start; i < end; ++i)
        if (finite_point(l.x[i], l.y[i])) line.append(c.data(l.x[i], l.y[i]));
      curve_path(c, {line});
    }
    if (j == 0) c.circle(c.bounds.u(l.x0), c.bounds.v(l.y0), point_radius);
    start = end;
  }
}

// The named curves, then the legend in the upper left corner of the plot:
// for each curve a short line in its colour and dash and its name.
void risk(const canvas& c) {
  const bool mono = c.g.black_white || c.g.white_black;
  const auto curve_pen = [&](const named_curve& named) {
    QPen pen(qcolour(mono ? foreground_colour(c.g) : named.colour), 0);
    if (named.dashed) pen.setStyle(Qt::DashLine);
    return pen;
  };
  for (const named_curve& named : c.g.risk.curves) {
    c.painter.setPen(curve_pen(named));
    QPolygon line;
    for (size_t i = 0; i < named.x.size() && i < named.y.size(); ++i)
      if (finite_point(named.x[i], named.y[i])) line.append(c.data(named.x[i], named.y[i]));
    curve_path(c, {line});
  }
  constexpr real legend_left = 0.03L, legend_top = 0.97L, legend_step = 0.045L, sample_length = 0.07L;
  real v = legend_top;
  for (const named_curve& named : c.g.risk.curves) {
    c.painter.setPen(curve_pen(named));
    c.painter.drawLine(c.unit(legend_left, v - legend_step / 2), c.unit(legend_left + sample_length, v - legend_step / 2));
    c.pen(foreground_colour(c.g));
    c.label(legend_left + sample_length + 0.01L, v - legend_step / 2 + 0.015L, named.name);
    v -= legend_step;
  }
}

}  // namespace

void circle_stamp::draw(QPainter& painter, QPoint centre, int rx, int ry) {
  // A pixel of margin around the circle's box, as the pen may reach it.
  const QPoint corner(rx + 1, ry + 1);
  const QRgb colour = painter.pen().color().rgba();
  if (image_.isNull() || rx != rx_ || ry != ry_ || colour != colour_) {
    image_ = QImage(2 * rx + 3, 2 * ry + 3, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    QPainter stamp(&image_);
    stamp.setPen(QPen(painter.pen().color(), 0));
    stamp.drawEllipse(corner, rx, ry);
    rx_ = rx;
    ry_ = ry;
    colour_ = colour;
  }
  painter.drawImage(centre - corner, image_);
}

void draw_background(const draw_target& target, const graph_data& g) {
  target.painter.fillRect(QRect(QPoint(0, 0), target.size), qcolour(background_colour(g)));
}

void draw_picture(const draw_target& target, const graph_data& g, graph_kind kind, int32_t n) {
  if (kind == graph_kind::none) return;
  // A distribution's n is one past its last class, which may be 10000.
  n = std::clamp(n, -1, kind == graph_kind::distribution ? graph_point_capacity - 1 : graph_max_points);
  QPainter& painter = target.painter;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  const picture_bounds bounds = bounds_of(g, kind, n);
  const plot_frame frame = frame_for_labels(target, g, bounds);
  // A fixed scale may leave data outside the frame: the picture is clipped
  // to it then (only then, since clipping turns off the fast raster paths).
  if (g.x_scale.fixed || g.y_scale.fixed)
    painter.setClipRect(QRect(QPoint(frame.left, frame.top), QPoint(frame.px(1), frame.py(0))));
  const canvas c{painter, frame, bounds, g, target.label_points, target.vector, !raster_area(painter).isEmpty()};
  switch (kind) {
    case graph_kind::trajectories: trajectories(c, n); break;
    case graph_kind::curve: curve(c, n); break;
    case graph_kind::distribution: distribution(c, n); break;
    case graph_kind::carlo: carlo(c, n); break;
    case graph_kind::scatter: scatter(c, n); break;
    case graph_kind::landscape: landscape(c); break;
    case graph_kind::risk: risk(c); break;
    case graph_kind::none: break;
  }
  painter.setClipping(false);
  axes(c);
  if (kind == graph_kind::scatter) regression_lines(c, n);
  painter.restore();
}

}  // namespace kav
