// The drawing procedures of the graph windows, one per picture kind, written
// against QPainter so that the same code paints the window's surface, its
// off-screen bitmap (a QImage) and a saved SVG file.
//
// Each draws g's picture into a drawing of `size` pixels laid out as
// jgraph_plot says, without antialiasing (a picture is made of exact
// pixels: lines, single-pixel points, small circles), and with labels in
// "Times New Roman" at `label_points` points.
#pragma once

#include <QImage>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

#include "jgraph.h"
#include "jgraph_plot.h"

class QPainter;

namespace kav {

struct draw_target {
  QPainter& painter;
  QSize size;
  int32_t label_points = 8;
  // A vector drawing (SVG) gets each curve as one path; a raster one its
  // polylines, which are faster.
  bool vector = false;
};

// The pixels of the polyline through `line`, drawn with far fewer pixels
// painted twice, for a raster drawing of `area` (the image) with a
// cosmetic pen, no antialiasing and no transformation. A curve of
// thousands of points has dozens of points in each pixel column; drawn one
// segment after the other, each column is painted over and over. Qt's
// aliased line drawing paints a vertical move over a column as the range
// between its ends, and what it paints at the next segment depends only on
// the previous segment's direction and last pixel. So a run of consecutive
// points in one column becomes one vertical line over the pixels the run
// covers (`columns`, drawn on its own), and the polyline keeps of the run
// only its first point, one pixel along its first move, one pixel before
// its last point along its last move, and its last point. The polyline's
// first and last runs, whose ends carry the line's caps, runs that leave
// the area and runs whose lowest pixel is drawn only in special cases stay
// as they are.
struct thinned_line {
  QPolygon line;
  std::vector<QLine> columns;
};
thinned_line column_runs(const QPolygon& line, const QRect& area);
// The polyline, then the column lines, with the painter's pen.
void draw_thinned(QPainter& painter, const thinned_line& thinned);

// The pixels of `dots` inside `area` (the image), each once, row after
// row, left to right: the same pixels painted as single points, far
// faster, since Qt paints points through a buffer of spans ordered by row
// that points out of order flush at nearly every point. An empty area
// keeps the dots as they are.
QPolygon pixels_by_rows(const QPolygon& dots, const QRect& area);

// Circles of one size drawn once and then stamped: the raster engine draws
// a circle with a cosmetic pen and no antialiasing with the same pixels
// around every whole-pixel centre, and stamping one costs a tenth of
// drawing it. Meant for an untransformed painter on an image and an opaque
// pen; the stamp follows the pen's colour.
class circle_stamp {
 public:
  // The circle drawEllipse(centre, rx, ry) would draw.
  void draw(QPainter& painter, QPoint centre, int rx, int ry);

 private:
  QImage image_;
  int rx_ = 0, ry_ = 0;
  QRgb colour_ = 0;
};

// The whole drawing in the background colour.
void draw_background(const draw_target& target, const graph_data& g);

// g's picture of that kind with n (the count the hooks and analyses pass);
// kind none draws nothing. Around the plot: the axes with their labels and
// titles, and the legend above it.
void draw_picture(const draw_target& target, const graph_data& g, graph_kind kind, int32_t n);

// The frame that picture is drawn in at that size and label size:
// jgraph_plot's margins, widened to hold the Y labels and title on the
// left, the X labels and title below and the legend's rows above.
plot_frame picture_frame(QSize size, int32_t label_points, const graph_data& g, graph_kind kind, int32_t n);

}  // namespace kav
