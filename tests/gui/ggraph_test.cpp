// The graph windows: pictures drawn into a QImage and checked pixel by
// pixel at coordinates computed from the layout rule, the legend and the
// axis titles, log axes, the window's bitmap, Clear and resizing, zoom and
// its reset, the value under the cursor, Copy picture, the light theme, the
// Graphics menu's New and the windows' cascade, and batch mode saving BMP,
// PNG and SVG files. Runs on the offscreen platform.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <QXmlStreamReader>
#include <limits>
#include <random>

#include "box_closer.h"
#include "held_output.h"
#include "ggraph.h"
#include "ggraph_draw.h"
#include "gkav.h"
#include "jengine.h"
#include "jgraph_plot.h"
#include "joutput.h"

namespace kav::testing {

namespace {

class silent_output final : public text_output {
 public:
  void write_line(std::string_view) override {}
  void write_block(const std::vector<std::string>&) override {}
  void module_error(std::string_view, std::string_view) override {}
  void fatal(std::string_view, std::string_view) override {}
};

QColor qcolour(graph_colour c) { return QColor(c.r, c.g, c.b); }

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// A line's computed point lies on its pixels or next to them.
bool near(const QImage& image, int x, int y, const QColor& colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (pixel(image, x + dx, y + dy) == colour) return true;
  return false;
}

// Trajectory data: X 0, 1, 2 and one Y variable 0, 10, 10 (a rising then a
// flat segment).
graph_data two_segments() {
  graph_data g;
  g.y_vars[1] = 3;
  g.y_colours[1] = palette_colour(3);
  const real xs[3] = {0, 1, 2}, ys[3] = {0, 10, 10};
  for (size_t i = 0; i < 3; ++i) {
    g.points.x[i] = xs[i];
    g.points.y[1][i] = ys[i];
  }
  return g;
}

// Graph window 1 on the screen; drawn() waits for it to be shown, then
// draws the two segments as trajectories.
struct picture_window {
  silent_output out;
  std::unique_ptr<engine> e = make_engine(program_kind::kav, out);
  tform_graph window{1, *e};

  bool drawn() {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.data() = two_segments();
    window.gtraj(*e, 2);
    return true;
  }
};

// The pixels of `colour` inside `area`.
int count_of(const QImage& image, const QRect& area, const QColor& colour) {
  int count = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (pixel(image, x, y) == colour) ++count;
  return count;
}

// The pixels inside `area` that are not `background` (text is drawn with
// shades of its colour).
int count_not(const QImage& image, const QRect& area, const QColor& background) {
  return area.width() * area.height() - count_of(image, area, background);
}

QImage draw(const graph_data& g, graph_kind kind, int32_t n, QSize size = {400, 300}) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  draw_background({painter, size}, g);
  draw_picture({painter, size, 8}, g, kind, n);
  return image;
}

constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";

}  // namespace

class ggraph_test final : public QObject {
  Q_OBJECT
 private slots:
  void a_trajectory_is_drawn_at_its_computed_pixels();
  void the_legend_and_axis_titles_are_drawn_around_the_plot();
  void a_log_axis_spaces_decades_evenly_and_leaves_out_zeros();
  void line_off_leaves_only_the_points();
  void a_fixed_scale_clips_the_curve_to_the_frame();
  void border_off_draws_no_frame();
  void monochrome_modes_change_every_colour();
  void a_curve_is_drawn_in_the_foreground();
  void distribution_bars_stand_on_zero();
  void scatter_draws_circles_and_the_regression_line();
  void monte_carlo_bars_span_two_sigma();
  void the_landscape_draws_its_levels();
  void a_curve_breaks_where_its_values_overflow();
  void overflowed_marks_and_lines_are_not_drawn();
  void drawing_ten_thousand_points_stays_inside_the_image();
  void thinned_polylines_draw_the_same_pixels();
  void stamped_circles_draw_the_same_pixels();
  void points_by_rows_draw_the_same_pixels();
  void the_window_has_its_caption_panels_and_menus();
  void a_picture_goes_into_the_bitmap();
  void clear_then_resize_leaves_the_window_empty();
  void the_clear_command_keeps_the_picture_for_a_resize();
  void zoom_and_reset_change_and_restore_the_ranges();
  void the_value_under_the_cursor_is_in_the_status_bar();
  void copy_picture_puts_the_image_on_the_clipboard();
  void copy_as_csv_puts_the_pictures_values_on_the_clipboard();
  void the_theme_toggle_changes_the_background();
  void graph_new_shows_one_more_window_up_to_six();
  void graph_windows_cascade();
  void closing_a_graph_window_uncounts_it();
  void batch_mode_saves_bmp_png_and_svg();
  void saving_refuses_a_file_another_run_holds();
  void saving_asks_for_the_name_and_before_overwriting();
  void every_save_writes_the_shown_size_and_the_filter_follows_the_name();

 private:
  box_closer closer_;
};

void ggraph_test::a_trajectory_is_drawn_at_its_computed_pixels() {
  const graph_data g = two_segments();
  const QImage image = draw(g, graph_kind::trajectories, 2);
  const plot_frame f(400, 300);
  const picture_bounds b = bounds_of(g, graph_kind::trajectories, 2);
  QCOMPARE(b.y_min, real{0});
  QCOMPARE(b.y_max, real{10});
  // The middle of the rising segment, in the variable's colour (the flat
  // one lies on the frame's top edge).
  const QPoint start(f.px(0), f.py(0)), end(f.px(0.5L), f.py(1));
  const QPoint middle((start.x() + end.x()) / 2, (start.y() + end.y()) / 2);
  QVERIFY(near(image, middle.x(), middle.y(), qcolour(palette_colour(3))));
  // The data point (1, 10) as a single pixel in the foreground colour.
  QCOMPARE(pixel(image, f.px(0.5L), f.py(1)), QColor(Qt::white));
  // The frame's left edge halfway up, in the foreground colour.
  QCOMPARE(pixel(image, f.px(0), f.py(0.3L)), QColor(Qt::white));
  // Background inside the frame, away from the curve.
  QCOMPARE(pixel(image, f.px(0.75L), f.py(0.25L)), qcolour(palette_colour(0)));
  // Background in the corner, outside the frame and the labels.
  QCOMPARE(pixel(image, 399, 0), qcolour(palette_colour(0)));
}

// Titles and a legend: the sample line in the variable's colour and the
// names above the plot, the X title below the X labels, the Y title left
// of the Y labels; none of them with the legend and the titles off.
void ggraph_test::the_legend_and_axis_titles_are_drawn_around_the_plot() {
  graph_data g = two_segments();
  g.titles.x = "t";
  g.titles.y = "juvenile";
  g.titles.names[1] = "juvenile";
  const QSize size(400, 300);
  const QImage image = draw(g, graph_kind::trajectories, 2, size);
  const plot_frame f = picture_frame(size, 8, g, graph_kind::trajectories, 2);
  const QColor curve = qcolour(palette_colour(3)), white(Qt::white), navy = qcolour(palette_colour(0));
  // The frame drawn is the one computed.
  QCOMPARE(pixel(image, f.px(0), f.py(0.3L)), white);
  QCOMPARE(pixel(image, f.px(1), f.py(0.3L)), white);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  const QRect above(f.px(0), 0, f.px(1) - f.px(0), f.top);
  const int label_bottom = f.py(-0.01L) + metrics.height();
  const QRect below(f.px(0), label_bottom, f.px(1) - f.px(0), size.height() - label_bottom);
  const QRect left_of_labels(0, f.top, 4 + metrics.height(), f.py(0) - f.top);
  const int sample = count_of(image, above, curve);
  QVERIFY(sample >= 10);                                  // the sample line
  QVERIFY(count_not(image, above, navy) > sample + 10);   // its name
  QVERIFY(count_not(image, below, navy) > 5);             // "t"
  QVERIFY(count_not(image, left_of_labels, navy) > 20);   // "juvenile", upwards
  g.legend = false;
  g.axis_titles = false;
  const QImage plain = draw(g, graph_kind::trajectories, 2, size);
  const plot_frame rule(size.width(), size.height());
  QCOMPARE(picture_frame(size, 8, g, graph_kind::trajectories, 2).left, rule.left);
  QCOMPARE(count_not(plain, QRect(0, 0, size.width(), rule.top - 1), navy), 0);
  const int plain_label_bottom = rule.py(-0.01L) + metrics.height();
  QCOMPARE(count_not(plain, QRect(0, plain_label_bottom, size.width(), size.height() - plain_label_bottom), navy), 0);
  QCOMPARE(count_not(plain, left_of_labels, navy), 0);
}

// Y values 0, 10, 100 on a log axis: 10 at the bottom, 100 at the top, and
// the point at 0 not drawn, nor the segment to it; a note says so.
void ggraph_test::a_log_axis_spaces_decades_evenly_and_leaves_out_zeros() {
  graph_data g = two_segments();
  const real ys[3] = {0, 10, 100};
  for (size_t i = 0; i < 3; ++i) g.points.y[1][i] = ys[i];
  g.y_log = true;
  const QSize size(400, 300);
  const QImage image = draw(g, graph_kind::trajectories, 2, size);
  const plot_frame f = picture_frame(size, 8, g, graph_kind::trajectories, 2);
  const picture_bounds b = bounds_of(g, graph_kind::trajectories, 2);
  QCOMPARE(b.y_min, real{10});
  QCOMPARE(b.y_max, real{100});
  const QColor curve = qcolour(palette_colour(3)), white(Qt::white);
  // Point 1 (x = 1, y = 10) on the bottom edge, point 2 in the top corner,
  // and the segment between them in the curve's colour halfway.
  QVERIFY(near(image, (f.px(0.5L) + f.px(1)) / 2, (f.py(0) + f.py(1)) / 2, curve));
  // Nothing of the curve left of x = 1.
  QCOMPARE(count_of(image, QRect(QPoint(f.px(0) + 1, f.py(1) + 1), QPoint(f.px(0.5L) - 2, f.py(0) - 1)), curve), 0);
  // Ticks at 20, 50 (1-2-5 within less than three decades): 50 sits at
  // log10(5) of the height.
  const int at_50 = f.py(std::log10(5.0L));
  QCOMPARE(pixel(image, f.px(0) + 1, at_50), white);
  // The note above the plot.
  QVERIFY(count_not(image, QRect(0, 0, size.width(), f.top), qcolour(palette_colour(0))) > 20);
  QCOMPARE(log_left_out(g, graph_kind::trajectories, 2), int64_t{1});
}

void ggraph_test::a_fixed_scale_clips_the_curve_to_the_frame() {
  graph_data g = two_segments();
  g.x_scale = {true, 0.5L, 1.5L};
  const QImage image = draw(g, graph_kind::trajectories, 2);
  const plot_frame f(400, 300);
  const QColor curve = qcolour(palette_colour(3));
  // Inside: the rising segment at x = 0.75 (y = 7.5).
  QVERIFY(near(image, f.px(0.25L), f.py(0.75L), curve));
  // Outside, left and right of the frame, no pixel of the curve.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < f.px(0); ++x) QVERIFY2(pixel(image, x, y) != curve, qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
    for (int x = f.px(1) + 1; x < image.width(); ++x) QVERIFY2(pixel(image, x, y) != curve, qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
  }
}

void ggraph_test::line_off_leaves_only_the_points() {
  graph_data g = two_segments();
  g.line = false;
  const QImage image = draw(g, graph_kind::trajectories, 2);
  const plot_frame f(400, 300);
  const QPoint middle((f.px(0) + f.px(0.5L)) / 2, (f.py(0) + f.py(1)) / 2);
  for (int dx = -2; dx <= 2; ++dx)
    QCOMPARE(pixel(image, middle.x() + dx, middle.y()), qcolour(palette_colour(0)));
  QCOMPARE(pixel(image, f.px(0.5L), f.py(1)), QColor(Qt::white));
}

void ggraph_test::border_off_draws_no_frame() {
  graph_data g = two_segments();
  g.border = false;
  const QImage image = draw(g, graph_kind::trajectories, 2);
  const plot_frame f(400, 300);
  QCOMPARE(pixel(image, f.px(0), f.py(0.6L)), qcolour(palette_colour(0)));
  QCOMPARE(pixel(image, f.px(1), f.py(0.6L)), qcolour(palette_colour(0)));
}

void ggraph_test::monochrome_modes_change_every_colour() {
  graph_data g = two_segments();
  g.black_white = true;
  QImage image = draw(g, graph_kind::trajectories, 2);
  const plot_frame f(400, 300);
  QCOMPARE(pixel(image, 399, 0), QColor(Qt::white));
  QCOMPARE(pixel(image, f.px(0), f.py(0.3L)), QColor(Qt::black));
  g.black_white = false;
  g.white_black = true;
  image = draw(g, graph_kind::trajectories, 2);
  QCOMPARE(pixel(image, 399, 0), QColor(Qt::black));
  QCOMPARE(pixel(image, f.px(0), f.py(0.3L)), QColor(Qt::white));
}

void ggraph_test::a_curve_is_drawn_in_the_foreground() {
  graph_data g;
  g.points.x[0] = 0, g.points.x[1] = 1;
  g.points.y[1][0] = 0, g.points.y[1][1] = 1;
  const QImage image = draw(g, graph_kind::curve, 1);
  const plot_frame f(400, 300);
  QVERIFY(near(image, f.px(0.5L), f.py(0.5L), QColor(Qt::white)));
}

void ggraph_test::distribution_bars_stand_on_zero() {
  graph_data g;
  g.y_vars[1] = 2;
  g.y_colours[1] = palette_colour(2);
  start_distribution(g);
  for (real v : {0.5L, 1.5L, 1.7L}) count_distribution(g, 1, v);
  const int32_t n = finish_distribution(g);  // class 1, frequency 1
  const QImage image = draw(g, graph_kind::distribution, n);
  const plot_frame f(400, 300);
  const picture_bounds b = bounds_of(g, graph_kind::distribution, n);
  QCOMPARE(b.x_min, real{0});
  QCOMPARE(b.x_max, real{2});
  // The bar's left side, x = 1, halfway up, in the variable's colour.
  QCOMPARE(pixel(image, f.px(b.u(1)), f.py(0.5L)), qcolour(palette_colour(2)));
  // Nothing drawn for class 0.
  QCOMPARE(pixel(image, f.px(0.25L), f.py(0.5L)), qcolour(palette_colour(0)));
}

void ggraph_test::scatter_draws_circles_and_the_regression_line() {
  graph_data g;
  g.y_vars[1] = 1;
  g.y_colours[1] = palette_colour(1);
  g.regression = true;
  g.border = false;
  for (int i = 1; i <= 3; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    g.points.y[1][static_cast<size_t>(i)] = 2 * i + 1;
  }
  const QImage image = draw(g, graph_kind::scatter, 3);
  const plot_frame f(400, 300);
  // The regression line runs through the middle point (2, 5): u = v = 0.5.
  QVERIFY(near(image, f.px(0.5L), f.py(0.5L), qcolour(palette_colour(1))));
  // Point 0 is not drawn: nothing at the left below the line.
  QCOMPARE(pixel(image, f.px(0.1L), f.py(0.8L)), qcolour(palette_colour(0)));
}

void ggraph_test::monte_carlo_bars_span_two_sigma() {
  graph_data g;
  g.y_vars[1] = 1;
  g.y_colours[1] = palette_colour(1);
  g.two_sigma = true;
  g.line = false;
  g.border = false;
  for (int i = 0; i <= 2; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    g.points.y[1][static_cast<size_t>(i)] = 5;
    g.points.y_spread[1][static_cast<size_t>(i)] = i == 1 ? 4 : 0;
  }
  const QImage image = draw(g, graph_kind::carlo, 2);
  const plot_frame f(400, 300);
  const picture_bounds b = bounds_of(g, graph_kind::carlo, 2);
  QCOMPARE(b.y_min, real{1});
  QCOMPARE(b.y_max, real{9});
  // The vertical bar at x = 1, three quarters up.
  QCOMPARE(pixel(image, f.px(0.5L), f.py(0.75L)), qcolour(palette_colour(1)));
}

// X 0..5 and Y 0, 10, inf, NaN, 10, 0: a rising piece over the first fifth
// and a falling one over the last, nothing between them (no line down to
// the frame's bottom, nor across the gap).
void ggraph_test::a_curve_breaks_where_its_values_overflow() {
  graph_data g;
  g.y_vars[1] = 3;
  g.y_colours[1] = palette_colour(3);
  const real ys[6] = {0, 10, std::numeric_limits<real>::infinity(), std::numeric_limits<real>::quiet_NaN(), 10, 0};
  for (size_t i = 0; i < 6; ++i) {
    g.points.x[i] = static_cast<real>(i);
    g.points.y[1][i] = ys[i];
  }
  const QColor curve = qcolour(palette_colour(3));
  for (graph_kind kind : {graph_kind::trajectories, graph_kind::carlo}) {
    const QImage image = draw(g, kind, 5);
    const plot_frame f(400, 300);
    const picture_bounds b = bounds_of(g, kind, 5);
    QCOMPARE(b.y_min, real{0});
    QCOMPARE(b.y_max, real{10});
    QVERIFY(near(image, (f.px(0) + f.px(0.2L)) / 2, (f.py(0) + f.py(1)) / 2, curve));
    QVERIFY(near(image, (f.px(0.8L) + f.px(1)) / 2, (f.py(0) + f.py(1)) / 2, curve));
    const QRect gap(QPoint(f.px(0.2L) + 2, 0), QPoint(f.px(0.8L) - 2, 299));
    QCOMPARE(count_of(image, gap, curve), 0);
  }
  // Every value undefined: an empty frame.
  for (size_t i = 0; i < 6; ++i) g.points.y[1][i] = std::numeric_limits<real>::quiet_NaN();
  const QImage empty = draw(g, graph_kind::trajectories, 5);
  QCOMPARE(count_of(empty, empty.rect(), curve), 0);
  QCOMPARE(pixel(empty, plot_frame(400, 300).px(0), plot_frame(400, 300).py(0.5L)), QColor(Qt::white));
}

// A 2-sigma spread that overflowed has no bar, and a scatter plot with an
// overflowed value no least-squares line (not one along the bottom).
void ggraph_test::overflowed_marks_and_lines_are_not_drawn() {
  const plot_frame f(400, 300);
  const QColor mark = qcolour(palette_colour(1));
  graph_data g;
  g.y_vars[1] = 1;
  g.y_colours[1] = palette_colour(1);
  g.two_sigma = true;
  g.line = false;
  for (size_t i = 0; i <= 2; ++i) {
    g.points.x[i] = static_cast<real>(i);
    g.points.y[1][i] = 5;
    g.points.y_spread[1][i] = i == 1 ? std::numeric_limits<real>::infinity() : 0;
  }
  const QImage bars = draw(g, graph_kind::carlo, 2);
  QCOMPARE(count_of(bars, QRect(QPoint(f.px(0.5L), f.py(0.5L) + 2), QPoint(f.px(0.5L), 299)), mark), 0);

  graph_data scatter;
  scatter.y_vars[1] = 1;
  scatter.y_colours[1] = palette_colour(1);
  scatter.regression = true;
  const real ys[4] = {0, 1, 2, std::numeric_limits<real>::infinity()};
  for (size_t i = 1; i <= 3; ++i) {
    scatter.points.x[i] = static_cast<real>(i);
    scatter.points.y[1][i] = ys[i];
  }
  const QImage plot = draw(scatter, graph_kind::scatter, 3);
  QCOMPARE(count_of(plot, QRect(QPoint(f.px(0.1L), f.py(0) - 1), QPoint(f.px(0.9L), f.py(0) + 1)), mark), 0);
}

void ggraph_test::the_landscape_draws_its_levels() {
  graph_data g;
  g.border = false;
  landscape_picture& l = g.landscape;
  l.x_min = 0, l.x_max = 1, l.y_min = 0, l.y_max = 1;
  l.x0 = 0.5L, l.y0 = 0.25L;
  l.first = 0, l.last = 1;
  l.levels = {{1.0L, 2}, {1.5L, 2}};
  l.x = {0, 1, 0, 1};
  l.y = {0.25L, 0.25L, 0.75L, 0.75L};
  const QImage image = draw(g, graph_kind::landscape, 1);
  const plot_frame f(400, 300);
  QCOMPARE(pixel(image, f.px(0.2L), f.py(0.25L)), QColor(255, 0, 0));
  QCOMPARE(pixel(image, f.px(0.8L), f.py(0.75L)), QColor(Qt::white));
}

void ggraph_test::drawing_ten_thousand_points_stays_inside_the_image() {
  graph_data g;
  for (int k = 1; k <= 4; ++k) g.y_vars[static_cast<size_t>(k)] = k, g.y_colours[static_cast<size_t>(k)] = palette_colour(k);
  for (int i = 0; i <= graph_max_points; ++i) {
    g.points.x[static_cast<size_t>(i)] = i;
    for (int k = 1; k <= 4; ++k) g.points.y[static_cast<size_t>(k)][static_cast<size_t>(i)] = std::sin(i * 0.01L * k);
  }
  g.points.y[1][5] = std::numeric_limits<real>::infinity();
  g.x_scale = {true, 100, 200};  // most points far outside the frame
  const QImage image = draw(g, graph_kind::trajectories, graph_max_points);
  QCOMPARE(image.size(), QSize(400, 300));
}

namespace {
QImage line_image(const QPolygon& line, bool points = false) {
  QImage image(48, 40, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::white, 0));
  if (points)
    painter.drawPoints(line);
  else
    painter.drawPolyline(line);
  return image;
}

QImage thinned_image(const thinned_line& thinned) {
  QImage image(48, 40, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::white, 0));
  draw_thinned(painter, thinned);
  return image;
}
}  // namespace

// Polylines of every shape: long noisy curves with many points per column,
// and short random ones that turn, repeat points and leave the image.
void ggraph_test::thinned_polylines_draw_the_same_pixels() {
  std::mt19937 random(17);
  const QRect area(0, 0, 48, 40);
  int thinned = 0;
  for (int c = 0; c < 20000; ++c) {
    QPolygon line;
    const bool dense = c % 4 == 0;
    const int points = dense ? 200 : 2 + static_cast<int>(random() % 40);
    const int range = 3 + static_cast<int>(random() % 50);
    int x = static_cast<int>(random() % 48);
    for (int i = 0; i < points; ++i) {
      if (dense)
        x = i * 40 / points;
      else if (random() % 3 == 0)
        x += static_cast<int>(random() % 5) - 2;
      line.append(QPoint(x, -5 + static_cast<int>(random() % static_cast<unsigned>(range))));
    }
    const thinned_line fewer = column_runs(line, area);
    if (fewer.line.size() < line.size()) ++thinned;
    if (line_image(line) != thinned_image(fewer)) {
      QString text;
      for (const QPoint& p : line) text += QStringLiteral(" (%1,%2)").arg(p.x()).arg(p.y());
      QFAIL(qPrintable(QStringLiteral("different pixels for") + text));
    }
  }
  QVERIFY(thinned > 5000);
  // A long noisy curve keeps a few points per column (and its first and
  // last runs whole).
  QPolygon noisy;
  for (int i = 0; i < 4000; ++i) noisy.append(QPoint(i / 100, static_cast<int>(random() % 40)));
  QVERIFY(column_runs(noisy, area).line.size() < 38 * 4 + 2 * 100);
  QCOMPARE(line_image(noisy), thinned_image(column_runs(noisy, area)));
  // Without an area nothing is thinned.
  QCOMPARE(column_runs(noisy, QRect()).line, noisy);
  QVERIFY(column_runs(noisy, QRect()).columns.empty());
}

// Circles of every small size, in two colours, around centres inside the
// image, on its edges and beyond them.
void ggraph_test::stamped_circles_draw_the_same_pixels() {
  std::mt19937 random(11);
  circle_stamp stamp;
  for (int c = 0; c < 3000; ++c) {
    const int rx = 1 + static_cast<int>(random() % 9), ry = 1 + static_cast<int>(random() % 9);
    const QPoint centre(-12 + static_cast<int>(random() % 72), -12 + static_cast<int>(random() % 64));
    const QColor colour = c % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 128, 255);
    QImage drawn(48, 40, QImage::Format_RGB32), stamped(48, 40, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    stamped.fill(Qt::white);
    {
      QPainter painter(&drawn);
      painter.setPen(QPen(colour, 0));
      painter.drawEllipse(centre, rx, ry);
    }
    {
      QPainter painter(&stamped);
      painter.setPen(QPen(colour, 0));
      stamp.draw(painter, centre, rx, ry);
    }
    if (drawn != stamped)
      QFAIL(qPrintable(QStringLiteral("different pixels for rx %1 ry %2 at %3,%4")
                           .arg(rx).arg(ry).arg(centre.x()).arg(centre.y())));
  }
}

void ggraph_test::points_by_rows_draw_the_same_pixels() {
  std::mt19937 random(5);
  const QRect area(0, 0, 48, 40);
  for (int c = 0; c < 200; ++c) {
    QPolygon dots;
    for (int i = 0; i < 300; ++i)
      dots.append(QPoint(-3 + static_cast<int>(random() % 55), -3 + static_cast<int>(random() % 46)));
    const QPolygon sorted = pixels_by_rows(dots, area);
    QCOMPARE(line_image(sorted, true), line_image(dots, true));
    for (qsizetype i = 1; i < sorted.size(); ++i) {
      const QPoint a = sorted[i - 1], b = sorted[i];
      QVERIFY(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()));
    }
  }
}

void ggraph_test::the_window_has_its_caption_panels_and_menus() {
  silent_output out;
  auto e = make_engine(program_kind::kav, out);
  tform_graph window(3, *e);
  QCOMPARE(window.windowTitle(), QStringLiteral("GRAPHICS <3>"));
  QCOMPARE(window.number(), 3);
  const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>();
  QCOMPARE(panels.size(), 7);
  QStringList menus;
  for (QAction* a : window.menuBar()->actions()) menus << a->text();
  QCOMPARE(menus, (QStringList{"&File", "&Edit", "&View", "&Settings", "Cl&ear"}));
  QVERIFY(!window.bitmap().isNull());
  window.init_graph();
  QCOMPARE(window.status_panel(1), QStringLiteral("X: t"));
  QCOMPARE(window.status_panel(4), QStringLiteral("Dt = 1"));
}

void ggraph_test::a_picture_goes_into_the_bitmap() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  const QImage& bitmap = window.bitmap();
  const plot_frame f(bitmap.width(), bitmap.height());
  QCOMPARE(pixel(bitmap, f.px(0.5L), f.py(1)), QColor(Qt::white));
  QCOMPARE(window.data().kind, graph_kind::trajectories);
  QCOMPARE(window.surface_image().size(), window.surface().size());
}

void ggraph_test::clear_then_resize_leaves_the_window_empty() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  window.graph_clear_buttonClick();
  window.resize(window.width() + 60, window.height() + 40);
  QTRY_VERIFY(window.surface().size() != window.bitmap().size());
  const QImage shown = window.surface_image();
  QCOMPARE(shown.size(), window.surface().size());
  const QColor background = qcolour(palette_colour(0));
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); x += 7) QCOMPARE(pixel(shown, x, y), background);
}

void ggraph_test::the_clear_command_keeps_the_picture_for_a_resize() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  window.efface();
  window.resize(window.width() + 60, window.height() + 40);
  QTRY_VERIFY(window.surface().size() != window.bitmap().size());
  const QImage shown = window.surface_image();
  const plot_frame f(shown.width(), shown.height());
  QCOMPARE(pixel(shown, f.px(0.5L), f.py(1)), QColor(Qt::white));
}

namespace {
bool same_bounds(const picture_bounds& a, const picture_bounds& b) {
  return a.x_min == b.x_min && a.x_max == b.x_max && a.y_min == b.y_min && a.y_max == b.y_max;
}
}  // namespace

// The two segments span x 0..2 and y 0..10. The zoom keys, the wheel and a
// dragged rectangle each narrow the ranges and change the picture; Home
// (Reset zoom) brings back the whole picture, pixel for pixel.
void ggraph_test::zoom_and_reset_change_and_restore_the_ranges() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  const picture_bounds whole = window.shown_bounds();
  const QImage before = window.surface_image();
  const QRect plot = window.plot_rect();

  QVERIFY(window.zoom_about_point(plot.center(), 0.5L));
  picture_bounds zoomed = window.shown_bounds();
  QVERIFY(zoomed.x_max - zoomed.x_min < 1.01L && zoomed.x_max - zoomed.x_min > 0.99L);
  QVERIFY(zoomed.y_max - zoomed.y_min < 5.05L && zoomed.y_max - zoomed.y_min > 4.95L);
  QVERIFY(window.surface_image() != before);
  window.reset_zoom_action().trigger();
  QVERIFY(same_bounds(window.shown_bounds(), whole));
  QCOMPARE(window.surface_image(), before);

  // A rectangle dragged over the middle half of the plot.
  const QPoint from(plot.left() + plot.width() / 4, plot.top() + plot.height() / 4);
  const QPoint to(plot.left() + 3 * plot.width() / 4, plot.top() + 3 * plot.height() / 4);
  QTest::mousePress(&window.surface(), Qt::LeftButton, {}, from);
  QTest::mouseMove(&window.surface(), to);
  QTest::mouseRelease(&window.surface(), Qt::LeftButton, {}, to);
  QVERIFY(window.data().zoom.on);
  zoomed = window.shown_bounds();
  const real pixel_x = 2.0L / (plot.width() - 1), pixel_y = 10.0L / (plot.height() - 1);
  QVERIFY(std::fabs(zoomed.x_min - 0.5L) <= pixel_x && std::fabs(zoomed.x_max - 1.5L) <= pixel_x);
  QVERIFY(std::fabs(zoomed.y_min - 2.5L) <= pixel_y && std::fabs(zoomed.y_max - 7.5L) <= pixel_y);
  // A click is no rectangle: nothing changes.
  QTest::mouseClick(&window.surface(), Qt::LeftButton, {}, plot.center());
  QVERIFY(same_bounds(window.shown_bounds(), zoomed));

  // The Home key, then one notch of the wheel (zooming in by 0.8).
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Home);
  QVERIFY(!window.data().zoom.on);
  QVERIFY(same_bounds(window.shown_bounds(), whole));
  QWheelEvent wheel(QPointF(plot.center()), window.surface().mapToGlobal(QPointF(plot.center())), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&window.surface(), &wheel);
  zoomed = window.shown_bounds();
  QVERIFY(std::fabs((zoomed.x_max - zoomed.x_min) - 1.6L) < 1e-9L);
  // A new picture shows all its data.
  window.reset_zoom();
  QVERIFY(same_bounds(window.shown_bounds(), whole));
}

// Over the plot the status bar gives the point's values; outside it the
// panels come back.
void ggraph_test::the_value_under_the_cursor_is_in_the_status_bar() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  const QRect plot = window.plot_rect();
  QCOMPARE(window.cursor_value(plot.topLeft()), QStringLiteral("x = 0   y = 10"));
  QCOMPARE(window.cursor_value(plot.bottomRight()), QStringLiteral("x = 2   y = 0"));
  QCOMPARE(window.cursor_value(plot.topLeft() - QPoint(1, 1)), QString());
  QTest::mouseMove(&window.surface(), plot.topLeft());
  QTRY_COMPARE(window.cursor_panel(), QStringLiteral("x = 0   y = 10"));
  QTest::mouseMove(&window.surface(), QPoint(1, 1));
  QTRY_COMPARE(window.cursor_panel(), QString());
}

void ggraph_test::copy_picture_puts_the_image_on_the_clipboard() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  QGuiApplication::clipboard()->clear();
  QCOMPARE(window.copy_action().shortcut(), QKeySequence(QKeySequence::Copy));
  window.copy_action().trigger();
  const QImage copied = QGuiApplication::clipboard()->image();
  QCOMPARE(copied.size(), window.surface().size());
  QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), window.picture_to_save().convertToFormat(QImage::Format_RGB32));
}

// File and the surface's context menu (View) both hold the two exports;
// the copy is the picture's values, not its pixels.
void ggraph_test::copy_as_csv_puts_the_pictures_values_on_the_clipboard() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  window.data().titles.x = "t";
  window.data().titles.names[1] = "pop";
  window.data().points.y[1][2] = 10.0L / 3;
  const auto texts = [](const QMenu& menu) {
    QStringList names;
    for (QAction* a : menu.actions()) names << a->text();
    return names;
  };
  QMenu* file = window.menuBar()->actions().constFirst()->menu();
  QVERIFY(texts(*file).contains(QStringLiteral("Copy as CSV")));
  QVERIFY(texts(*file).contains(QStringLiteral("Save as CSV...")));
  QVERIFY(texts(window.view_menu()).contains(QStringLiteral("Save as CSV...")));
  auto* copy = window.findChild<QAction*>(QStringLiteral("copy_as_csv"));
  QVERIFY(copy != nullptr);
  QGuiApplication::clipboard()->clear();
  copy->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral("\"t\",\"pop\"\r\n0,0\r\n1,10\r\n2,3.33333333333333333326\r\n"));
  QCOMPARE(QFileInfo(window.proposed_csv_name()).fileName(), QStringLiteral("graph.csv"));
}

// One click on the toolbar's toggle: a white background and a black frame;
// another: the classic navy again.
void ggraph_test::the_theme_toggle_changes_the_background() {
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  const QImage& bitmap = window.bitmap();
  const int right = bitmap.width() - 1;
  QCOMPARE(pixel(bitmap, right, 0), qcolour(palette_colour(0)));
  window.light_theme_action().trigger();
  QVERIFY(window.data().light);
  const QRect plot = window.plot_rect();
  QCOMPARE(pixel(window.bitmap(), right, 0), QColor(Qt::white));
  QCOMPARE(pixel(window.bitmap(), plot.left(), plot.center().y()), QColor(Qt::black));
  window.light_theme_action().trigger();
  QCOMPARE(pixel(window.bitmap(), right, 0), qcolour(palette_colour(0)));
  QCOMPARE(pixel(window.bitmap(), plot.left(), plot.center().y()), QColor(Qt::white));
}

void ggraph_test::graph_new_shows_one_more_window_up_to_six() {
  tform_kav window(kav_arguments{});
  window.show();
  QVERIFY(window.graph_form(1).isVisible());
  QCOMPARE(window.graphs_shown(), 1);
  for (int n = 2; n <= 6; ++n) {
    window.graph_newExecute();
    QVERIFY(window.graph_form(n).isVisible());
  }
  QCOMPARE(window.graphs_shown(), 6);
  closer_.texts.clear();
  window.graph_newExecute();
  QCOMPARE(closer_.texts, QStringList{"Commands - no more than 6 graphic windows"});
  QCOMPARE(window.graphs_shown(), 6);
  window.close();
}

// Windows 2 to 6 stand each one step of the text windows (24 pixels) up
// and to the left of the one before, so that none hides another.
void ggraph_test::graph_windows_cascade() {
  tform_kav window(kav_arguments{});
  for (int n = 2; n <= 6; ++n)
    QCOMPARE(window.graph_form(n).pos() - window.graph_form(n - 1).pos(), QPoint(-24, -24));
  window.close();
}

void ggraph_test::closing_a_graph_window_uncounts_it() {
  tform_kav window(kav_arguments{});
  window.show();
  window.graph_newExecute();
  window.graph_newExecute();
  window.graph_form(2).fileexitExecute();
  QVERIFY(!window.graph_form(2).isVisible());
  QCOMPARE(window.graphs_shown(), 2);
  window.graph_newExecute();
  QVERIFY(window.graph_form(2).isVisible());
  QVERIFY(window.graph_form(3).isVisible());
  window.close();
}

void ggraph_test::batch_mode_saves_bmp_png_and_svg() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  {
    QFile model(QStringLiteral("model.kav"));
    QVERIFY(model.open(QIODevice::WriteOnly));
    model.write(leslie_model);
    QFile commands(QStringLiteral("commands.cmd"));
    QVERIFY(commands.open(QIODevice::WriteOnly));
    commands.write("graph t juv ad\nrun 100\nsave g.bmp\nsave g.png\nsave g.svg\n");
  }
  QSize surface;
  QRect plot;
  {
    tform_kav window(kav_arguments{"model.kav", "commands.cmd", "out.txt"});
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
    surface = window.graph_form(1).surface().size();
    QCOMPARE(window.graph_form(1).bitmap().size(), surface);
    // The picture has its legend and axis titles, so the plot stands where
    // the window's layout put it.
    plot = window.graph_form(1).plot_rect();
    QCOMPARE(window.graph_form(1).data().titles.y, std::string("juv, ad"));
  }
  for (const char* name : {"g.bmp", "g.png"}) {
    QImageReader reader(QString::fromLatin1(name));
    QCOMPARE(reader.format(), QByteArray(name + 2));
    const QImage image = reader.read();
    QCOMPARE(image.size(), surface);
    // The frame's left edge in white, the corner in the background colour.
    QCOMPARE(pixel(image, plot.left(), plot.center().y()), QColor(Qt::white));
    QCOMPARE(pixel(image, surface.width() - 1, 0), qcolour(palette_colour(0)));
  }
  QFile svg(QStringLiteral("g.svg"));
  QVERIFY(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  int paths = 0;
  QString view;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QStringLiteral("svg")) {
      view = xml.attributes().value(QStringLiteral("viewBox")).toString();
    }
    if (xml.name() == QStringLiteral("path")) ++paths;
  }
  QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  QCOMPARE(view, QStringLiteral("0 0 %1 %2").arg(surface.width()).arg(surface.height()));
  QCOMPARE(paths, 2);  // one per curve: juv and ad
  QDir::setCurrent(old);
}

namespace {
QByteArray file_bytes(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
}  // namespace

// The save dialog names the file; an existing file is replaced only after
// Yes to the overwrite question, and Cancel or No leave everything as it is.
void ggraph_test::saving_asks_for_the_name_and_before_overwriting() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  const plot_frame f(window.bitmap().width(), window.bitmap().height());
  const QString name = dir.filePath(QStringLiteral("picture.png"));
  const qsizetype boxes = closer_.texts.size(), dialogs = closer_.chosen_files.size();

  closer_.answer_files({QString()});
  window.file_saveExecute();
  QCOMPARE(closer_.chosen_files.size(), dialogs + 1);
  QVERIFY(!QFile::exists(name));
  QVERIFY(window.data().file_name.empty());

  closer_.answer_files({name});
  window.file_saveExecute();
  QCOMPARE(closer_.texts.size(), boxes);  // a new file needs no question
  QCOMPARE(QString::fromStdString(window.data().file_name), name);
  const QByteArray first = file_bytes(name);
  QCOMPARE(pixel(QImage(name), f.px(0.5L), f.py(1)), QColor(Qt::white));

  // Another picture under the same name: No keeps the file untouched.
  window.graph_clear_buttonClick();
  closer_.answer_files({name});
  closer_.answer_boxes({QMessageBox::No});
  window.file_saveExecute();
  QCOMPARE(closer_.texts.size(), boxes + 1);
  QCOMPARE(closer_.texts.last(), QStringLiteral("Overwrite file %1?").arg(name));
  QCOMPARE(file_bytes(name), first);

  // Yes replaces it.
  closer_.answer_files({name});
  closer_.answer_boxes({QMessageBox::Yes});
  window.file_saveExecute();
  QCOMPARE(closer_.texts.size(), boxes + 2);
  QVERIFY(file_bytes(name) != first);
  QCOMPARE(pixel(QImage(name), f.px(0.5L), f.py(1)), qcolour(palette_colour(0)));
  QCOMPARE(closer_.chosen_files.size(), dialogs + 4);
}

// A picture file another run writes is refused in each format before a byte
// of it changes; once the other run lets it go, the picture is written.
void ggraph_test::saving_refuses_a_file_another_run_holds() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  for (const char* format : {"bmp", "png", "svg"}) {
    const QString name = dir.filePath(QStringLiteral("held.%1").arg(QLatin1String(format)));
    {
      QFile file(name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("another run's picture");
    }
    {
      held_output other_run(name);
      QVERIFY(other_run.locked());
      closer_.answer_files({name});
      closer_.answer_boxes({QMessageBox::Yes});
      window.file_saveExecute();
      QCOMPARE(closer_.texts.last(), QStringLiteral("file %1 is in use by another run").arg(name));
      QCOMPARE(file_bytes(name), QByteArray("another run's picture"));
    }
    closer_.answer_files({name});
    closer_.answer_boxes({QMessageBox::Yes});
    window.file_saveExecute();
    QVERIFY(file_bytes(name).size() > 100);
  }
}

// The toolbar's Save and Save AS (as the save command) write the picture at
// the window's current size; the dialog lists the files of the name's kind.
void ggraph_test::every_save_writes_the_shown_size_and_the_filter_follows_the_name() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  picture_window on_screen;
  QVERIFY(on_screen.drawn());
  tform_graph& window = on_screen.window;
  window.resize(window.width() + 60, window.height() + 40);
  QTRY_VERIFY(window.surface().size() != window.bitmap().size());
  window.gtraj(*on_screen.e, 2);
  const QSize shown = window.surface().size();
  const QString png = dir.filePath(QStringLiteral("shown.png"));
  const QString svg = dir.filePath(QStringLiteral("shown.svg"));
  window.data().file_name = png.toStdString();
  closer_.answer_files({png});
  window.file_saveExecute2();
  QCOMPARE(closer_.shown_filters.last(), QStringLiteral("PNG image (*.png)"));
  QCOMPARE(QImage(png).size(), shown);
  closer_.answer_files({png});
  closer_.answer_boxes({QMessageBox::Yes});
  window.file_saveExecute();
  QCOMPARE(QImage(png).size(), shown);
  window.data().file_name = svg.toStdString();
  closer_.answer_files({QString()});
  window.file_saveExecute();
  QCOMPARE(closer_.shown_filters.last(), QStringLiteral("SVG drawing (*.svg)"));
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::ggraph_test)
#include "ggraph_test.moc"
