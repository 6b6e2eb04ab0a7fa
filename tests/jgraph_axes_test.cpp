// The axes and the legend of the graph windows without Qt: log axes (the
// mapping, the ticks, values <= 0), the zoom of the wheel and of a dragged
// rectangle, the value under the cursor, the legend's entries and the
// light theme's colours. Expected values are worked out by hand from the
// rules in jgraph_axes.h, jgraph_legend.h and jgraph_plot.h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jgraph.h"
#include "jgraph_axes.h"
#include "jgraph_legend.h"
#include "jgraph_plot.h"

namespace kav {
namespace {

// Points 0..3 of one Y slot: x 0, 1, 10, 100 and y -5, 1, 10, 100.
graph_data four_points() {
  graph_data g;
  g.y_vars[1] = 2;
  g.y_colours[1] = palette_colour(2);
  const real xs[4] = {0, 1, 10, 100}, ys[4] = {-5, 1, 10, 100};
  for (size_t i = 0; i < 4; ++i) {
    g.points.x[i] = xs[i];
    g.points.y[1][i] = ys[i];
  }
  return g;
}

TEST(graph_log_axis, PlacesValuesByTheirLogarithm) {
  graph_data g = four_points();
  g.y_log = true;
  const picture_bounds b = bounds_of(g, graph_kind::trajectories, 3);
  // Only the positive values count on the log axis; X stays linear.
  EXPECT_EQ(b.y_min, 1);
  EXPECT_EQ(b.y_max, 100);
  EXPECT_EQ(b.x_min, 0);
  EXPECT_EQ(b.x_max, 100);
  EXPECT_NEAR(static_cast<double>(b.v(10)), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(b.v(1)), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(b.v(100)), 1.0, 1e-15);
  EXPECT_TRUE(std::isnan(b.v(0)));
  EXPECT_TRUE(std::isnan(b.v(-5)));
  EXPECT_FALSE(b.drawable(0, -5));
  EXPECT_TRUE(b.drawable(0, 1));
  EXPECT_NEAR(static_cast<double>(b.y_at(0.5L)), 10.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(b.x_at(0.25L)), 25.0, 1e-15);
  // Point 0 (y = -5) is left out, and the legend says so.
  EXPECT_EQ(log_left_out(g, graph_kind::trajectories, 3), 1);
  g.x_log = true;  // point 0 has x = 0 too: still one point
  EXPECT_EQ(log_left_out(g, graph_kind::trajectories, 3), 1);
  g.y_log = false;
  EXPECT_EQ(log_left_out(g, graph_kind::trajectories, 3), 1);
  EXPECT_EQ(bounds_of(g, graph_kind::trajectories, 3).x_min, 1);
  g.x_log = false;
  EXPECT_EQ(log_left_out(g, graph_kind::trajectories, 3), 0);
}

TEST(graph_log_axis, AFixedMinBelowZeroBecomesTheSmallestPositiveValue) {
  graph_data g = four_points();
  g.y_log = true;
  g.y_scale = {true, -10, 1000};
  picture_bounds b = bounds_of(g, graph_kind::trajectories, 3);
  EXPECT_EQ(b.y_min, 1);
  EXPECT_EQ(b.y_max, 1000);
  g.y_scale = {true, 0.5L, 1000};
  b = bounds_of(g, graph_kind::trajectories, 3);
  EXPECT_EQ(b.y_min, 0.5L);
}

TEST(graph_log_axis, RangesWithoutAPositiveSpanAreWidened) {
  struct case_ {
    real min, max, want_min, want_max;
  };
  const case_ cases[] = {
      {5, 5, 0.5L, 50},     // equal ends: a decade either side
      {-3, 20, 2, 20},      // min <= 0: max / 10
      {-3, -1, 1, 10},      // nothing positive
      {0, 0, 1, 10},
      {2, 300, 2, 300},     // already drawable
  };
  for (const case_& c : cases) {
    real min = c.min, max = c.max;
    widen_log_range(min, max);
    EXPECT_EQ(min, c.want_min) << static_cast<double>(c.min) << " " << static_cast<double>(c.max);
    EXPECT_EQ(max, c.want_max) << static_cast<double>(c.min) << " " << static_cast<double>(c.max);
  }
  // A series that is all <= 0 has nothing to draw on a log axis.
  graph_data g = four_points();
  for (size_t i = 0; i < 4; ++i) g.points.y[1][i] = -static_cast<real>(i);
  g.y_log = true;
  const picture_bounds b = bounds_of(g, graph_kind::trajectories, 3);
  EXPECT_EQ(b.y_min, 1);
  EXPECT_EQ(b.y_max, 10);
  EXPECT_EQ(log_left_out(g, graph_kind::trajectories, 3), 4);
}

std::vector<double> doubles(const std::vector<real>& values) {
  return {values.begin(), values.end()};
}

TEST(graph_log_axis, TicksStandAtDecades) {
  EXPECT_EQ(doubles(tick_values(1, 1000, true)), (std::vector<double>{1, 10, 100, 1000}));
  // Ends between decades: the decades inside.
  const std::vector<real> inside = tick_values(0.003L, 4e5L, true);
  ASSERT_EQ(inside.size(), 8u);
  for (size_t i = 0; i < inside.size(); ++i)
    EXPECT_NEAR(static_cast<double>(std::log10(inside[i])), -2.0 + static_cast<double>(i), 1e-12);
  // 201 decades: every 21st, at multiples of 21.
  const std::vector<real> wide = tick_values(1e-100L, 1e100L, true);
  ASSERT_EQ(wide.size(), 9u);
  for (size_t i = 0; i < wide.size(); ++i)
    EXPECT_NEAR(static_cast<double>(std::log10(wide[i])), -84.0 + 21.0 * static_cast<double>(i), 1e-9);
  // Values near the ends of the long double range keep their decades.
  const std::vector<real> tiny = tick_values(1e-4900L, 1e-4890L, true);
  ASSERT_FALSE(tiny.empty());
  EXPECT_NEAR(static_cast<double>(std::log10(tiny.front())), -4900.0, 1e-6);
}

TEST(graph_log_axis, NarrowRangesAddTwoAndFiveTimesTheDecade) {
  EXPECT_EQ(doubles(tick_values(2, 30, true)), (std::vector<double>{2, 5, 10, 20}));
  EXPECT_EQ(doubles(tick_values(1, 10, true)), (std::vector<double>{1, 2, 5, 10}));
  EXPECT_EQ(doubles(tick_values(1, 100, true)), (std::vector<double>{1, 10, 100}));
  // Fewer than three such values: the linear ticks.
  EXPECT_EQ(tick_values(3, 7, true), tick_values(3, 7, false));
  EXPECT_EQ(tick_values(3, 7, false).front(), 3);
}

TEST(graph_zoom, TheWheelZoomsAboutThePoint) {
  const picture_bounds b{0, 10, 0, 100};
  graph_zoom z;
  ASSERT_TRUE(zoom_about(b, 0.5L, 0.5L, 0.5L, z));
  EXPECT_TRUE(z.on);
  EXPECT_EQ(z.x_min, 2.5L);
  EXPECT_EQ(z.x_max, 7.5L);
  EXPECT_EQ(z.y_min, 25);
  EXPECT_EQ(z.y_max, 75);
  // About a corner: the corner stays.
  ASSERT_TRUE(zoom_about(b, 0, 1, 0.5L, z));
  EXPECT_EQ(z.x_min, 0);
  EXPECT_EQ(z.x_max, 5);
  EXPECT_EQ(z.y_min, 50);
  EXPECT_EQ(z.y_max, 100);
  // Out: twice as wide.
  ASSERT_TRUE(zoom_about(b, 0.5L, 0.5L, 2, z));
  EXPECT_EQ(z.x_min, -5);
  EXPECT_EQ(z.x_max, 15);
  EXPECT_NEAR(static_cast<double>(wheel_zoom_factor(1)), 0.8, 1e-15);
  EXPECT_NEAR(static_cast<double>(wheel_zoom_factor(-2)), 1.5625, 1e-15);
}

TEST(graph_zoom, ALogAxisZoomsByDecades) {
  picture_bounds b{0, 1, 1, 1e4L};
  b.y_log = true;
  graph_zoom z;
  ASSERT_TRUE(zoom_about(b, 0.5L, 0.5L, 0.5L, z));
  EXPECT_NEAR(static_cast<double>(z.y_min), 10.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(z.y_max), 1000.0, 1e-9);
}

TEST(graph_zoom, ARectangleInAnyCornerOrder) {
  const picture_bounds b{0, 10, 0, 100};
  graph_zoom z;
  ASSERT_TRUE(zoom_to(b, 0.8L, 0.6L, 0.2L, 0.1L, z));
  EXPECT_NEAR(static_cast<double>(z.x_min), 2.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(z.x_max), 8.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(z.y_min), 10.0, 1e-14);
  EXPECT_NEAR(static_cast<double>(z.y_max), 60.0, 1e-14);
}

TEST(graph_zoom, TooDeepAZoomIsRefused) {
  const picture_bounds b{1e6L, 1e6L + 1e-2L, 0, 1};
  graph_zoom z;
  z.x_min = 42;
  EXPECT_FALSE(zoom_about(b, 0.5L, 0.5L, 1e-6L, z));
  EXPECT_FALSE(z.on);
  EXPECT_EQ(z.x_min, 42);
  EXPECT_FALSE(zoom_to(b, 0.5L, 0, 0.5L, 1, z));  // no width at all
  EXPECT_FALSE(zoom_about(b, 0.5L, 0.5L, 0, z));
}

TEST(graph_zoom, AZoomOverridesTheFixedScalesAndResetRestoresThem) {
  graph_data g = four_points();
  g.y_scale = {true, -10, 200};
  const picture_bounds whole = bounds_of(g, graph_kind::trajectories, 3);
  ASSERT_TRUE(zoom_about(whole, 0.5L, 0.5L, 0.5L, g.zoom));
  const picture_bounds zoomed = bounds_of(g, graph_kind::trajectories, 3);
  EXPECT_EQ(zoomed.x_min, 25);
  EXPECT_EQ(zoomed.x_max, 75);
  EXPECT_EQ(zoomed.y_min, 42.5L);
  EXPECT_EQ(zoomed.y_max, 147.5L);
  g.zoom = {};
  const picture_bounds back = bounds_of(g, graph_kind::trajectories, 3);
  EXPECT_EQ(back.y_min, -10);
  EXPECT_EQ(back.y_max, 200);
  EXPECT_EQ(back.x_max, 100);
}

TEST(graph_cursor, TheValueUnderTheCursor) {
  picture_bounds b{0, 10, 0, 1000};
  EXPECT_EQ(cursor_text(b, 0.5L, 0.25L), "x = 5   y = 250");
  EXPECT_EQ(cursor_text(b, 0, 1), "x = 0   y = 1000");
  EXPECT_EQ(cursor_text(b, 1.01L, 0.5L), "");
  EXPECT_EQ(cursor_text(b, 0.5L, -0.01L), "");
  b.y_min = 1;
  b.y_log = true;
  EXPECT_EQ(cursor_text(b, 0.1L, 2.0L / 3), "x = 1   y = 100");
}

TEST(graph_legend, EachVariableInItsColour) {
  graph_data g = four_points();
  g.y_vars[3] = 5;
  g.y_colours[3] = palette_colour(5);
  g.titles.names[1] = "juv";
  g.titles.names[3] = "ad";
  const std::vector<legend_entry> want{{"juv", palette_colour(2), legend_mark::line},
                                       {"ad", palette_colour(5), legend_mark::line}};
  EXPECT_EQ(legend_of(g, graph_kind::trajectories, 3), want);
  // Points only: all in the foreground, one entry names them.
  g.line = false;
  EXPECT_EQ(legend_of(g, graph_kind::trajectories, 3),
            (std::vector<legend_entry>{{"juv, ad", graph_colour{255, 255, 255}, legend_mark::dot}}));
  g.line = true;
  EXPECT_EQ(legend_of(g, graph_kind::scatter, 3).front().mark, legend_mark::circle);
  EXPECT_EQ(legend_of(g, graph_kind::distribution, 3).back().mark, legend_mark::bar);
  g.legend = false;
  EXPECT_TRUE(legend_of(g, graph_kind::trajectories, 3).empty());
  // The note of points a log axis leaves out stays with the legend off:
  // point 0 of juv (y = -5) and the four zeros of ad.
  g.y_log = true;
  EXPECT_EQ(legend_of(g, graph_kind::trajectories, 3),
            (std::vector<legend_entry>{{"5 points <= 0 not drawn (log axis)", graph_colour{255, 255, 255}, legend_mark::note}}));
}

TEST(graph_legend, MonteCarloMarks) {
  graph_data g = four_points();
  g.titles.names[1] = "pop";
  g.two_sigma = true;
  g.min_max = true;
  const graph_colour white{255, 255, 255};
  EXPECT_EQ(legend_of(g, graph_kind::carlo, 3),
            (std::vector<legend_entry>{{"pop", palette_colour(2), legend_mark::line},
                                       {"mean", white, legend_mark::dot},
                                       {"mean \u00b1 2 SD", white, legend_mark::cross},
                                       {"min, max", white, legend_mark::circle}}));
  g.line = false;
  g.two_sigma = false;
  g.min_max = false;
  EXPECT_EQ(legend_of(g, graph_kind::carlo, 3),
            (std::vector<legend_entry>{{"mean of pop", white, legend_mark::dot}}));
}

TEST(graph_legend, CurvesOfAnAnalysis) {
  graph_data g;
  g.curves = 2;
  g.y_colours[2] = palette_colour(4);
  g.titles.names[1] = "l(x)";
  g.titles.names[2] = "m(x)";
  EXPECT_EQ(legend_of(g, graph_kind::curve, 3),
            (std::vector<legend_entry>{{"l(x)", graph_colour{255, 255, 255}, legend_mark::line},
                                       {"m(x)", palette_colour(4), legend_mark::line}}));
  EXPECT_TRUE(legend_of(g, graph_kind::landscape, 3).empty());
  EXPECT_TRUE(legend_of(g, graph_kind::risk, 3).empty());
}

TEST(graph_theme, TheLightThemeIsWhiteWithDarkColours) {
  graph_data g;
  g.y_colours[1] = palette_colour(4);  // yellow
  g.y_colours[2] = palette_colour(1);  // red
  EXPECT_EQ(background_colour(g), palette_colour(0));  // the classic navy
  EXPECT_EQ(foreground_colour(g), (graph_colour{255, 255, 255}));
  EXPECT_EQ(y_colour(g, 1), palette_colour(4));
  g.light = true;
  EXPECT_EQ(background_colour(g), (graph_colour{255, 255, 255}));
  EXPECT_EQ(foreground_colour(g), (graph_colour{0, 0, 0}));
  // Yellow (luma 225) darkened to luma 110, keeping its hue: 255 * 110 / 225.
  EXPECT_EQ(y_colour(g, 1), (graph_colour{124, 124, 0}));
  // Red (luma 76) is dark enough.
  EXPECT_EQ(y_colour(g, 2), palette_colour(1));
  // The monochrome modes win over the theme.
  g.white_black = true;
  EXPECT_EQ(background_colour(g), (graph_colour{0, 0, 0}));
  EXPECT_EQ(foreground_colour(g), (graph_colour{255, 255, 255}));
}

}  // namespace
}  // namespace kav
