// The drawing procedures of the graph windows, one per picture kind, written
// against QPainter so that the same code paints the window's surface, its
// off-screen bitmap (a QImage) and a saved SVG file.
//
// Each draws g's picture into a drawing of `size` pixels laid out as
// jgraph_plot says, without antialiasing (a picture is made of exact
// pixels: lines, single-pixel points, small circles), and with labels in
// "Times New Roman" at `label_points` points.
#pragma once

#include <QSize>
#include <cstdint>

#include "jgraph.h"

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

// The whole drawing in the background colour.
void draw_background(const draw_target& target, const graph_data& g);

// g's picture of that kind with n (the count the hooks and analyses pass);
// kind none draws nothing.
void draw_picture(const draw_target& target, const graph_data& g, graph_kind kind, int32_t n);

}  // namespace kav
