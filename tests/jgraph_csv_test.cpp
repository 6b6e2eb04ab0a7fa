// A graph window's picture as CSV (jgraph_csv): the layout of each kind of
// picture, written out whole from the rules of its header, and the values
// taken at full precision from the window's data.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "jcsv_grid.h"
#include "jgraph.h"
#include "jgraph_csv.h"

namespace kav {
namespace {

constexpr int32_t time_var = 1;

std::string csv_of(const graph_data& g) { return csv_text(graph_csv(g, time_var)); }

// Two Y variables in slots 1 and 3 (slot 2 empty) over X = t.
graph_data run_picture(graph_kind kind, int32_t points) {
  graph_data g;
  g.kind = kind;
  g.shown_points = points;
  g.x_var = time_var;
  g.y_vars = {0, 2, 0, 3, 0};
  g.titles.x = "t";
  g.titles.names = {"", "a", "", "c", ""};
  for (int32_t i = 0; i <= points; ++i) {
    g.points.x[i] = i;
    g.points.y[1][i] = i + 0.5L;
    g.points.y[3][i] = -i;
  }
  return g;
}

TEST(graph_csv, RunFromTheFirstPointDrawn) {
  graph_data g = run_picture(graph_kind::trajectories, 3);
  g.skip = 1;
  g.points.y[1][2] = 1.0L / 3;
  EXPECT_EQ(csv_of(g),
            "\"t\",\"a\",\"c\"\r\n"
            "1,1.5,-1\r\n"
            "2,0.333333333333333333342,-2\r\n"
            "3,3.5,-3\r\n");
}

// An overflowed or undefined value keeps its value in the file, in the
// words both R's read.csv and pandas read as those values.
TEST(graph_csv, ValuesThatOverflowedAreWrittenAsSuch) {
  graph_data g = run_picture(graph_kind::trajectories, 2);
  g.points.y[1][1] = std::numeric_limits<real>::infinity();
  g.points.y[1][2] = std::numeric_limits<real>::quiet_NaN();
  g.points.y[3][2] = -std::numeric_limits<real>::infinity();
  EXPECT_EQ(csv_of(g), "\"t\",\"a\",\"c\"\r\n0,0.5,0\r\n1,Inf,-1\r\n2,NaN,-Inf\r\n");
}

TEST(graph_csv, ScatterRowsAreObservationsFromPointOne) {
  const graph_data g = run_picture(graph_kind::scatter, 2);
  EXPECT_EQ(csv_of(g), "\"t\",\"a\",\"c\"\r\n1,1.5,-1\r\n2,2.5,-2\r\n");
}

TEST(graph_csv, MonteCarloColumnsFollowTheMarksShown) {
  graph_data g = run_picture(graph_kind::carlo, 1);
  g.y_vars = {0, 2, 0, 0, 0};
  g.points.y_spread[1] = g.points.x_spread;
  g.points.y_spread[1][0] = 3;  // 2 SD
  g.points.y_spread[1][1] = 1;
  g.points.y_min[1][0] = 0.25L;
  g.points.y_max[1][0] = 0.75L;
  g.points.y_min[1][1] = 1;
  g.points.y_max[1][1] = 2;
  EXPECT_EQ(csv_of(g), "\"t\",\"a mean\"\r\n0,0.5\r\n1,1.5\r\n");
  g.two_sigma = true;
  g.min_max = true;
  EXPECT_EQ(csv_of(g),
            "\"t\",\"a mean\",\"a SD\",\"a min\",\"a max\"\r\n"
            "0,0.5,1.5,0.25,0.75\r\n"
            "1,1.5,0.5,1,2\r\n");
  // An X variable other than time has a spread of its own.
  g.two_sigma = false;
  g.x_var = 4;
  g.titles.x = "x";
  g.points.x_min[0] = -1;
  g.points.x_max[0] = 1;
  g.points.x_min[1] = 0;
  g.points.x_max[1] = 5;
  EXPECT_EQ(csv_of(g),
            "\"x mean\",\"x min\",\"x max\",\"a mean\",\"a min\",\"a max\"\r\n"
            "0,-1,1,0.5,0.25,0.75\r\n"
            "1,0,5,1.5,1,2\r\n");
}

TEST(graph_csv, OneCurveIsNamedByTheAxisTitles) {
  graph_data g;
  g.kind = graph_kind::curve;
  g.curves = 1;
  g.shown_points = 2;
  g.titles = {"frequency", "log power", {"", "pop", "", "", ""}};
  for (int32_t k = 0; k <= 2; ++k) {
    g.points.x[k] = k / 8.0L;
    g.points.y[1][k] = -k;
  }
  EXPECT_EQ(csv_of(g), "\"frequency\",\"log power\"\r\n0,0\r\n0.125,-1\r\n0.25,-2\r\n");
  // Several curves by their names.
  g.curves = 2;
  g.titles = {"age", "l(x), m(x)", {"", "l(x)", "m(x)", "", ""}};
  g.points.y[2] = g.points.x;
  EXPECT_EQ(csv_of(g), "\"age\",\"l(x)\",\"m(x)\"\r\n0,0,0\r\n0.125,-1,0.125\r\n0.25,-2,0.25\r\n");
}

TEST(graph_csv, DistributionClassesFromTheFirstCounted) {
  graph_data g = run_picture(graph_kind::distribution, 3);
  g.first_class = 1;
  EXPECT_EQ(csv_of(g), "\"class\",\"a\",\"c\"\r\n1,1.5,-1\r\n2,2.5,-2\r\n");
}

TEST(graph_csv, LandscapeRowsCarryTheirLevel) {
  graph_data g;
  g.kind = graph_kind::landscape;
  g.titles = {"s0", "s2", {}};
  g.landscape.first = 0;
  g.landscape.last = 1;
  g.landscape.levels = {{0.875L, 2}, {1.5L, 1}};
  g.landscape.x = {0.25L, 0.5L, 0.75L};
  g.landscape.y = {1, 2, 3};
  EXPECT_EQ(csv_of(g),
            "\"level\",\"lambda\",\"s0\",\"s2\"\r\n"
            "0,0.875,0.25,1\r\n"
            "0,0.875,0.5,2\r\n"
            "1,1.5,0.75,3\r\n");
}

TEST(graph_csv, ViabilityCurvesOfDifferentLengthsLeaveEmptyCells) {
  graph_data g;
  g.kind = graph_kind::risk;
  g.titles = {"abundance x", "probability", {}};
  g.risk.curves = {{"risk", {}, false, {1, 2, 3}, {0.5L, 0.25L, 0}}, {"band", {}, true, {2, 2}, {0, 1}}};
  EXPECT_EQ(csv_of(g),
            "\"risk: abundance x\",\"risk: probability\",\"band: abundance x\",\"band: probability\"\r\n"
            "1,0.5,2,0\r\n"
            "2,0.25,2,1\r\n"
            "3,0,,\r\n");
}

TEST(graph_csv, NoPictureGivesAHeaderOnly) {
  const graph_data g;
  EXPECT_EQ(csv_of(g), "\"x\",\"y\"\r\n");
}

}  // namespace
}  // namespace kav
