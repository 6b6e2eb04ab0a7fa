#include "ggraph_draw.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <utility>

#include "jgraph_axes.h"
#include "jgraph_legend.h"
#include "jgraph_plot.h"

namespace kav {

namespace {

// Tick length and label offsets, in units of the plot square.
constexpr real tick_length = 0.01L;
constexpr real x_label_drop = 0.01L;
constexpr real y_label_rise = 0.02L;
// Pixels between a Y label's end and the frame, and the widest share of the
// drawing the left margin may take for long labels.
constexpr int y_label_gap = 4;
constexpr int widest_left_margin_share = 3;
// The bottom margin holds the X labels and the X title, the top one the
// legend, each within a third of the height.
constexpr int highest_bottom_margin_share = 3;
constexpr int highest_top_margin_share = 3;
// The legend: the length of an entry's sample, the space between the
// sample and its text and between two entries, in pixels.
constexpr int legend_sample = 18;
constexpr int legend_sample_gap = 4;
constexpr int legend_entry_gap = 14;
// A regression line on a log axis is a curve of this many pieces.
constexpr int regression_pieces = 200;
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
  axis_mapping across{bounds.x_min, bounds.x_max, bounds.x_log};
  axis_mapping up{bounds.y_min, bounds.y_max, bounds.y_log};

  QPoint unit(real u, real v) const { return {frame.px(u), frame.py(v)}; }
  QPoint data(real x, real y) const { return unit(across.at(x), up.at(y)); }
  bool drawable(real x, real y) const { return bounds.drawable(x, y); }
  QRect plot_rect() const { return {QPoint(frame.left, frame.top), QPoint(frame.px(1), frame.py(0))}; }
  // A point of a bar or segment that may reach below a log axis: a value
  // <= 0 stands just beyond the frame, which the clip removes.
  QPoint reaching(real x, real y) const {
    const real u = bounds.u(x), v = bounds.v(y);
    return unit(std::isfinite(u) ? u : -0.05L, std::isfinite(v) ? v : -0.05L);
  }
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
// the dots: the drawable runs of jgraph_plot one after the other, a new
// piece beginning at each index of `piece_starts`, so that no line crosses
// a value that is not drawn.
struct mapped_curve {
  QPolygon points;
  std::vector<qsizetype> piece_starts;
};

mapped_curve map_curve(const canvas& c, std::span<const real> xs, std::span<const real> ys, int32_t first,
                       int32_t n) {
  mapped_curve curve;
  curve.points.reserve(std::max(n - first + 1, 0));
  for (const point_run& run : drawable_runs(c.bounds, xs, ys, first, n)) {
    curve.piece_starts.push_back(curve.points.size());
    for (int32_t i = run.first; i <= run.last; ++i) curve.points.append(c.data(xs[at(i)], ys[at(i)]));
  }
  if (curve.piece_starts.empty()) curve.piece_starts.push_back(0);
  return curve;
}

// The pieces of a line through xs, ys: one polygon per drawable run.
std::vector<QPolygon> line_pieces(const canvas& c, std::span<const real> xs, std::span<const real> ys) {
  std::vector<QPolygon> pieces;
  const auto last = static_cast<int32_t>(std::min(xs.size(), ys.size())) - 1;
  for (const point_run& run : drawable_runs(c.bounds, xs, ys, 0, last)) {
    QPolygon& piece = pieces.emplace_back();
    for (int32_t i = run.first; i <= run.last; ++i) piece.append(c.data(xs[at(i)], ys[at(i)]));
  }
  return pieces;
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

void axes(const canvas& c) {
  if (!c.g.border) return;
  c.pen(foreground_colour(c.g));
  c.painter.drawPolyline(QPolygon({c.unit(0, 0), c.unit(1, 0), c.unit(1, 1), c.unit(0, 1),
                                   c.unit(0, 0)}));
  const real length = c.g.grid ? 1 : tick_length;
  for (real value : tick_values(c.bounds.x_min, c.bounds.x_max, c.bounds.x_log)) {
    const real u = c.bounds.u(value);
    c.painter.drawLine(c.unit(u, 0), c.unit(u, length));
    c.label(u, -x_label_drop, tick_label(value));
  }
  for (real value : tick_values(c.bounds.y_min, c.bounds.y_max, c.bounds.y_log)) {
    const real v = c.bounds.v(value);
    c.painter.drawLine(c.unit(0, v), c.unit(length, v));
    c.y_label(v + y_label_rise, tick_label(value));
  }
}

// ---- layout: the frame inside the margins, the legend and the titles ----------

// An entry of the legend where it is drawn: its sample's left end and its
// text's baseline.
struct placed_entry {
  legend_entry entry;
  QString text;
  QPoint at;
};

// Everything a picture's layout depends on.
struct picture_layout {
  plot_frame frame{0, 0};
  picture_bounds bounds;
  std::vector<placed_entry> legend;
  bool titles = false;
};

int sample_width(const legend_entry& entry) {
  return entry.mark == legend_mark::note ? 0 : legend_sample + legend_sample_gap;
}

// The entries in rows from `left` to `right`, a new row when the next does
// not fit; an entry wider than a row is elided. Returns the rows used.
int place_legend(const QFontMetrics& metrics, const std::vector<legend_entry>& entries, int left,
                 int right, std::vector<placed_entry>& placed) {
  int x = left, row = 0;
  for (const legend_entry& entry : entries) {
    const int room = std::max(right - left - sample_width(entry), 1);
    const QString text = metrics.elidedText(QString::fromStdString(entry.text), Qt::ElideRight, room);
    const int width = sample_width(entry) + metrics.horizontalAdvance(text);
    if (x > left && x + width > right) {
      x = left;
      ++row;
    }
    placed.push_back({entry, text, QPoint(x, y_label_gap + row * metrics.height() + metrics.ascent())});
    x += width + legend_entry_gap;
  }
  return placed.empty() ? 0 : row + 1;
}

// The frame of a drawing whose margins hold what is drawn around the plot
// (each at least as jgraph_plot's rule says): on the left the widest Y
// label (up to a third of the width) and the Y title; below the X labels
// and the X title; above the legend's rows.
picture_layout layout_of(QSize size, int32_t label_points, const graph_data& g, graph_kind kind, int32_t n) {
  picture_layout layout;
  layout.bounds = bounds_of(g, kind, n);
  plot_frame& frame = layout.frame = plot_frame(size.width(), size.height());
  const QFontMetrics metrics(canvas::label_font(label_points));
  layout.titles = g.border && g.axis_titles;
  if (g.border) {
    int widest = 0;
    for (real value : tick_values(layout.bounds.y_min, layout.bounds.y_max, layout.bounds.y_log))
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick_label(value))));
    int needed = widest + 2 * y_label_gap;
    if (layout.titles && !g.titles.y.empty()) needed += metrics.height() + y_label_gap;
    frame.left = std::max(frame.left, std::min(needed, size.width() / widest_left_margin_share));
  }
  if (layout.titles && !g.titles.x.empty()) {
    const int drop = static_cast<int>(std::ceil(x_label_drop * size.height()));
    const int needed = drop + 2 * metrics.height() + y_label_gap;
    frame.bottom = std::max(frame.bottom, std::min(needed, size.height() / highest_bottom_margin_share));
  }
  const int rows = place_legend(metrics, legend_of(g, kind, n), frame.left, frame.px(1), layout.legend);
  if (rows > 0)
    frame.top = std::max(frame.top, std::min(rows * metrics.height() + 2 * y_label_gap,
                                              size.height() / highest_top_margin_share));
  return layout;
}

void legend_sample_mark(const canvas& c, const legend_entry& entry, QPoint at, int ascent) {
  const int middle = at.y() - ascent / 3;
  const QPoint centre(at.x() + legend_sample / 2, middle);
  const int half = std::max(2, ascent / 3);
  c.pen(entry.colour);
  switch (entry.mark) {
    case legend_mark::line: c.painter.drawLine(at.x(), middle, at.x() + legend_sample - 1, middle); break;
    case legend_mark::dot: c.painter.drawRect(QRect(centre - QPoint(1, 1), QSize(2, 2))); break;
    case legend_mark::cross:
      c.painter.drawLine(centre - QPoint(half, 0), centre + QPoint(half, 0));
      c.painter.drawLine(centre - QPoint(0, half), centre + QPoint(0, half));
      break;
    case legend_mark::circle: c.painter.drawEllipse(centre, half, half); break;
    case legend_mark::bar: c.painter.drawRect(QRect(centre - QPoint(half, half), QSize(2 * half, 2 * half))); break;
    case legend_mark::note: break;
  }
}

void legend(const canvas& c, const std::vector<placed_entry>& placed) {
  if (placed.empty()) return;
  const QFont font = canvas::label_font(c.label_points);
  c.painter.setFont(font);
  const QFontMetrics metrics(font);
  for (const placed_entry& p : placed) {
    legend_sample_mark(c, p.entry, p.at, metrics.ascent());
    c.pen(foreground_colour(c.g));
    c.painter.drawText(p.at.x() + sample_width(p.entry), p.at.y(), p.text);
  }
}

// The X title centred under the X labels, the Y title turned to read
// upwards left of the Y labels; each elided to the frame's length.
void axis_titles(const canvas& c) {
  const picture_titles& t = c.g.titles;
  const QFont font = canvas::label_font(c.label_points);
  c.painter.setFont(font);
  const QFontMetrics metrics(font);
  c.pen(foreground_colour(c.g));
  const int across = c.frame.px(1) - c.frame.px(0), up = c.frame.py(0) - c.frame.py(1);
  if (!t.x.empty()) {
    const QString x = metrics.elidedText(QString::fromStdString(t.x), Qt::ElideRight, across);
    const int baseline = c.unit(0, -x_label_drop).y() + metrics.height() + metrics.ascent();
    c.painter.drawText(c.frame.px(0) + (across - metrics.horizontalAdvance(x)) / 2, baseline, x);
  }
  if (!t.y.empty()) {
    const QString y = metrics.elidedText(QString::fromStdString(t.y), Qt::ElideRight, up);
    c.painter.save();
    c.painter.translate(y_label_gap + metrics.ascent(), c.frame.py(0) - (up - metrics.horizontalAdvance(y)) / 2);
    c.painter.rotate(-90);
    c.painter.drawText(0, 0, y);
    c.painter.restore();
  }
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
      // An empty class has no bar, whatever the scale; nor has a class at
      // or left of 0 on a log X axis.
      if (!(f > 0) || !(c.bounds.v(f) > 0) || !c.drawable(p.x[at(k)], f)) continue;
      const QPoint low = c.reaching(p.x[at(k)], 0), high = c.data(p.x[at(k + 1)], f);
      c.painter.drawRect(QRect(low, high).normalized().adjusted(0, 0, -1, -1));
    }
  }
}

// Whether value +- spread are both finite: the ends of a 2-sigma bar.
bool spanned(real value, real spread) { return std::isfinite(value - spread) && std::isfinite(value + spread); }

void carlo_marks(const canvas& c, int32_t slot, int32_t k) {
  const graph_points& p = c.g.points;
  const real x = p.x[at(k)], y = p.y[slot][at(k)];
  if (c.g.two_sigma) {
    const real sx = p.x_spread[at(k)], sy = p.y_spread[slot][at(k)];
    // A spread that overflowed has no ends to draw: no bar, rather than one
    // from the edge of the frame.
    if (c.drawable(x, y) && spanned(y, sy)) c.painter.drawLine(c.reaching(x, y - sy), c.reaching(x, y + sy));
    if (c.drawable(x, y) && spanned(x, sx)) c.painter.drawLine(c.reaching(x - sx, y), c.reaching(x + sx, y));
  }
  if (c.g.min_max) {
    for (const auto& [mx, my] : {std::pair(p.x_min[at(k)], p.y_min[slot][at(k)]), std::pair(p.x_max[at(k)], p.y_max[slot][at(k)])})
      if (c.drawable(mx, my)) c.circle(c.bounds.u(mx), c.bounds.v(my), mark_radius);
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
      if (c.drawable(p.x[at(i)], p.y[s][at(i)]))
        c.circle(c.bounds.u(p.x[at(i)]), c.bounds.v(p.y[s][at(i)]), mark_radius);
  }
}

// On a log axis the least-squares line of the values (the one panel 6
// gives) is a curve: drawn through points spaced evenly across the frame,
// left out where the line is <= 0 on a log Y axis.
void logged_regression_line(const canvas& c, int32_t slot, int32_t n) {
  const line_fit fit = regression_of(c.g, slot, n);
  if (!fit.finite) return;
  std::vector<QPolygon> pieces(1);
  for (int i = 0; i <= regression_pieces; ++i) {
    const real x = c.bounds.x_at(static_cast<real>(i) / regression_pieces);
    const real y = fit.slope * x + fit.intercept;
    if (c.drawable(x, y)) {
      pieces.back().append(c.data(x, y));
    } else if (!pieces.back().isEmpty()) {
      pieces.emplace_back();
    }
  }
  c.pen(y_colour(c.g, slot));
  curve_path(c, pieces);
}

void regression_lines(const canvas& c, int32_t n) {
  if (!c.g.regression) return;
  const bool logged = c.bounds.x_log || c.bounds.y_log;
  if (logged) c.painter.setClipRect(c.plot_rect());
  for (int32_t s = 1; s <= graph_y_slots; ++s) {
    if (c.g.y_vars[s] == 0) continue;
    if (logged) {
      logged_regression_line(c, s, n);
      continue;
    }
    const line_fit fit = scaled_regression_of(c.g, c.bounds, s, n);
    unit_segment segment;
    if (!fit.finite || !clip_to_unit_square(fit, segment)) continue;
    c.pen(y_colour(c.g, s));
    c.painter.drawLine(c.unit(segment.u1, segment.v1), c.unit(segment.u2, segment.v2));
  }
  c.painter.setClipping(false);
}

void landscape(const canvas& c) {
  const landscape_picture& l = c.g.landscape;
  const bool mono = c.g.black_white || c.g.white_black;
  const graph_colour red = mono ? foreground_colour(c.g) : shown_colour(c.g, landscape_red);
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
      curve_path(c, line_pieces(c, std::span(l.x).subspan(start, end - start),
                                std::span(l.y).subspan(start, end - start)));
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
    QPen pen(qcolour(mono ? foreground_colour(c.g) : shown_colour(c.g, named.colour)), 0);
    if (named.dashed) pen.setStyle(Qt::DashLine);
    return pen;
  };
  for (const named_curve& named : c.g.risk.curves) {
    c.painter.setPen(curve_pen(named));
    curve_path(c, line_pieces(c, named.x, named.y));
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
  const picture_layout layout = layout_of(target.size, target.label_points, g, kind, n);
  const plot_frame& frame = layout.frame;
  const picture_bounds& bounds = layout.bounds;
  // A fixed scale or a zoom may leave data outside the frame, and a log
  // axis bars and spreads that reach below it: the picture is clipped to it
  // then (only then, since clipping turns off the fast raster paths).
  const bool reaches_out = (bounds.x_log || bounds.y_log) &&
                           (kind == graph_kind::distribution || kind == graph_kind::carlo);
  if (g.x_scale.fixed || g.y_scale.fixed || g.zoom.on || reaches_out)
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
  legend(c, layout.legend);
  if (layout.titles) axis_titles(c);
  painter.restore();
}

plot_frame picture_frame(QSize size, int32_t label_points, const graph_data& g, graph_kind kind, int32_t n) {
  return layout_of(size, label_points, g, kind, n).frame;
}

}  // namespace kav
