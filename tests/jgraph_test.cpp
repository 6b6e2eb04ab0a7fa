// The graph windows' data without Qt: the run and Monte Carlo hooks feeding
// windows, the bounds and classes of the pictures, the regression of a
// scatter plot, and kav's graphics commands with every check and message.
// Windows are fakes that keep their data and record what they were asked
// to draw.
#include <gtest/gtest.h>

#include <random>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "capture_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jgraph.h"
#include "jgraph_plot.h"
#include "jgraph_sums.h"
#include "jgraph_view.h"
#include "jinterp.h"
#include "model_loader.h"
#include "quiet_window.h"

namespace kav {
namespace {

using lines = std::vector<std::string>;

// One recorded call of draw: the kind of picture and n, the index of the last point. A run of
// 25000 steps stored every third step is recorded as {trajectories, 8333}.
struct drawn {
  graph_kind kind;
  int32_t n;
};

// Painting is replaced by bookkeeping: draw appends to pictures, efface and file_saveExecute2 only
// count their calls. A test can therefore tell how often a command erased, saved or drew, and with
// which last index, while the figures themselves are read from data().
class fake_graph final : public graph_window {
 public:
  // Hidden until show_graph is called or a test sets it. Hidden windows get no points from a run,
  // so a test that expects data in a window must make it visible first.
  bool visible = false;
  int32_t erased = 0;
  int32_t saved = 0;
  std::vector<drawn> pictures;

  bool shown() const override { return visible; }
  void show_graph() override { visible = true; }
  void show_status() override {}
  void efface() override { ++erased; }
  void efface_notgplus() override {}
  void file_saveExecute2() override { ++saved; }
  void live_draw(const graph_data&, graph_kind, int32_t) override {}

 protected:
  void draw(graph_kind kind, int32_t n) override { pictures.push_back({kind, n}); }
};

// The set of graph windows that kav_front works on. Commands act on the window numbered by
// current, and select_graph moves that number and shows the window in one step.
class fake_window final : public testing::quiet_window {
 public:
  // One element more than there are windows, so that a window's number is also its index. Element
  // 0 is never handed out by graph().
  std::array<fake_graph, graph_window_count + 1> graphs;
  int32_t current = 1;

  graph_window* graph(int32_t n) override {
    // A number outside 1 to graph_window_count gives null instead of an element, which also keeps
    // element 0 out of reach.
    return n >= 1 && n <= graph_window_count ? &graphs[static_cast<size_t>(n)] : nullptr;
  }
  int32_t current_graph() const override { return current; }
  // There is no range check here, unlike in graph(), so n must already be a valid window number.
  void select_graph(int32_t n) override {
    current = n;
    graphs[static_cast<size_t>(n)].show_graph();
  }
};

class graph_test : public ::testing::Test {
 protected:
  // The order of these members matters, because they are constructed from top to bottom: the
  // engine is made with out, e refers to the engine, front to window, and session to both e and
  // front. Moving one above what it refers to would use it before it exists.
  testing::capture_output out;
  std::unique_ptr<engine> eng = make_engine(program_kind::kav, out);
  engine& e = *eng;
  fake_window window;
  kav_front front{window};
  kav_session session{e, front};

  void SetUp() override {
    for (int32_t n = 1; n <= graph_window_count; ++n) window.graphs[static_cast<size_t>(n)].data().number = n;
  }

  // Compiles the model and gives every window the defaults for it, which refer to the model's
  // variables and so must come after load_model. Only window 1 is made visible; a test that needs
  // more windows shows them itself.
  void load(const std::string& model) {
    testing::load_model(e, model);
    for (int32_t n = 1; n <= graph_window_count; ++n) reset_graph_data(e, graph(n).data());
    graph(1).visible = true;
    out.clear();
  }

  fake_graph& graph(int32_t n) { return window.graphs[static_cast<size_t>(n)]; }
  graph_data& data(int32_t n = 1) { return graph(n).data(); }

  // Executes one command line and returns only what that command wrote. The lines are copied
  // before the second clear, which would otherwise empty them, and the first clear drops whatever
  // a direct call in the test has written.
  lines run(std::string_view line) {
    out.clear();
    execute_command(session, kav_commands(), line);
    lines written = out.lines;
    out.clear();
    return written;
  }
};

// x grows by one per step, y = 2x + 1, c stays 5, w counts 0.5, 1.5, 1.7.
const std::string line_model =
    "defmod m(4)\n"
    "rel: rx, ry, rc, rw\n\n"
    "defrel rx\nx = x + 1\n\n"
    "defrel ry\ny = 2 * (x + 1) + 1\n\n"
    "defrel rc\nc = c\n\n"
    "defrel rw\nw = w\n\n"
    "defvar x = 0\n\ndefvar y = 1\n\ndefvar c = 5\n\ndefvar w = 0\n";

int32_t var(const engine& e, const char* name) { return variable_named(e, name); }

// After compilation X is time and the Y slots take the model's variables in order of definition: x
// in slot 1 up to w in slot 4. The colour follows the variable's number, not its slot.
TEST_F(graph_test, CompilationSetsTheDefaults) {
  load(line_model);
  const graph_data& g = data();
  EXPECT_EQ(g.x_var, e.st.time_var);
  EXPECT_EQ(g.y_vars[1], var(e, "x"));
  EXPECT_EQ(g.y_vars[4], var(e, "w"));
  EXPECT_EQ(g.y_colours[1], palette_colour(palette_index_of(var(e, "x"))));
  EXPECT_TRUE(g.line);
  EXPECT_TRUE(g.border);
  EXPECT_FALSE(g.superimpose);
  EXPECT_EQ(g.dt, 1);
  EXPECT_EQ(g.kind, graph_kind::none);
  EXPECT_EQ(g.panels[1], "X: t");
  EXPECT_EQ(g.panels[2], "Y: x y c w");
  EXPECT_EQ(g.panels[4], "Dt = 1");
}

// Numbers up to 16 are their own palette index; the larger ones tested wrap to n % 16 + 1, so 17
// gives 2 and 32 gives 1. Index 0 is therefore not reached by wrapping.
TEST_F(graph_test, PaletteRule) {
  EXPECT_EQ(palette_index_of(0), 0);
  EXPECT_EQ(palette_index_of(5), 5);
  EXPECT_EQ(palette_index_of(16), 16);
  EXPECT_EQ(palette_index_of(17), 2);
  EXPECT_EQ(palette_index_of(32), 1);
  EXPECT_EQ(palette_colour(0), (graph_colour{0, 0, 80}));
  EXPECT_EQ(palette_colour(16), (graph_colour{255, 128, 0}));
  graph_data g;
  // Variable 0 stands for an empty slot and takes the background colour. In the two monochrome
  // modes a real variable takes the one foreground colour, whatever its number.
  EXPECT_EQ(var_color(g, 0), background_colour(g));
  g.black_white = true;
  EXPECT_EQ(var_color(g, 3), (graph_colour{0, 0, 0}));
  EXPECT_EQ(background_colour(g), (graph_colour{255, 255, 255}));
  g.black_white = false;
  g.white_black = true;
  EXPECT_EQ(var_color(g, 3), (graph_colour{255, 255, 255}));
  EXPECT_EQ(background_colour(g), (graph_colour{0, 0, 0}));
}

// The interval is the step count divided by 10000, rounded up, and at least 1: 25000 gives 3,
// 10001 gives 2, 0 gives 1. With interval 3 the last stored point is 8333, at step 24999, so step
// 25000 itself is not in the picture.
TEST_F(graph_test, ALongRunStoresEveryThirdStep) {
  load(line_model);
  EXPECT_EQ(graph_point_interval(25000), 3);
  EXPECT_EQ(graph_point_interval(10000), 1);
  EXPECT_EQ(graph_point_interval(10001), 2);
  EXPECT_EQ(graph_point_interval(0), 1);
  run("run 25000 25000");
  const graph_data& g = data();
  EXPECT_EQ(g.dt, 3);
  EXPECT_EQ(g.point_count, 8333);
  ASSERT_EQ(graph(1).pictures.size(), 1u);
  EXPECT_EQ(graph(1).pictures[0].kind, graph_kind::trajectories);
  EXPECT_EQ(graph(1).pictures[0].n, 8333);  // points 0..8333
  EXPECT_EQ(g.points.x[0], 0);
  EXPECT_EQ(g.points.x[8333], 24999);
  EXPECT_EQ(g.points.y[1][8333], 24999);
  EXPECT_EQ(g.points.y[2][8333], 2 * 24999 + 1);
  EXPECT_EQ(g.panels[0], "Run 25000");
  EXPECT_EQ(g.panels[4], "Dt = 3");
  EXPECT_EQ(graph(1).erased, 1);
}

// The run is drawn in window 1 only; window 2 was never shown, so neither its pictures nor its
// point count change.
TEST_F(graph_test, HiddenWindowsAreNotFed) {
  load(line_model);
  run("run 10");
  EXPECT_TRUE(graph(2).pictures.empty());
  EXPECT_EQ(data(2).point_count, 0);
}

// With superimpose on, a run leaves out the erasing it otherwise does once before drawing. The
// command + is the short form of addgraph and toggles the same flag.
TEST_F(graph_test, SuperimposeKeepsThePicture) {
  load(line_model);
  EXPECT_EQ(run("addgraph"), lines{"Addgraph ON (graphic window #1)"});
  EXPECT_EQ(data().panels[5], "+");
  run("run 10");
  EXPECT_EQ(graph(1).erased, 0);
  EXPECT_EQ(run("+"), lines{"Addgraph OFF (graphic window #1)"});
  EXPECT_EQ(data().panels[5], "");
}

// A run's picture names its axes and its legend after the variables, and
// shows all its data again after a zoom; the view choices survive a new
// compilation, the log axes do not.
TEST_F(graph_test, ARunTitlesItsPictureAndEndsTheZoom) {
  load(line_model);
  run("graph t x y");
  // Set by hand, as if the user had zoomed, so that the check below shows the run itself switching
  // it off.
  data().zoom = {true, 1, 2, 3, 4};
  run("run 10");
  const picture_titles& t = data().titles;
  EXPECT_EQ(t.x, "t");
  EXPECT_EQ(t.y, "x, y");
  EXPECT_EQ(t.names[1], "x");
  EXPECT_EQ(t.names[2], "y");
  EXPECT_FALSE(data().zoom.on);
  // In distribution mode the axes change roles: the variables' values run along X, so their names
  // become the X title, and Y is a frequency.
  run("distrib 1");
  run("run 10");
  EXPECT_EQ(data().titles.x, "x, y");
  EXPECT_EQ(data().titles.y, "frequency");
  // These three are moved away from what the reset would give or keep, so that each check can tell
  // a surviving choice from a restored default. The log axis depends on the variable shown, and it
  // is cleared.
  data().light = true;
  data().legend = false;
  data().y_log = true;
  reset_graph_data(e, data());
  EXPECT_TRUE(data().light);
  EXPECT_FALSE(data().legend);
  EXPECT_TRUE(data().axis_titles);
  EXPECT_FALSE(data().y_log);
}

// The titles are set by the status calls alone, without a spectrum or a life table having been
// computed. The second call replaces the first one's titles, including the names used in the
// legend.
TEST_F(graph_test, AnAnalysisTitlesItsCurve) {
  load(line_model);
  status_spec(e, data(), 64, var(e, "y"));
  EXPECT_EQ(data().titles.x, "frequency");
  EXPECT_EQ(data().titles.y, "log power");
  EXPECT_EQ(data().titles.names[1], "y");
  status_life_table(data(), 1);
  EXPECT_EQ(data().titles.y, "l(x), m(x)");
  EXPECT_EQ(data().titles.names[2], "m(x)");
}

// The variable c stays 5, so its range would have no height and could not be scaled. It is widened
// by one on each side, to 4 and 6, while X keeps its own range of 0 to 10.
TEST_F(graph_test, AConstantVariableGetsARangeOfTwo) {
  load(line_model);
  run("graph t c");
  run("run 10");
  const picture_bounds b = bounds_of(data(), graph_kind::trajectories, 10);
  EXPECT_EQ(b.y_min, 4);
  EXPECT_EQ(b.y_max, 6);
  EXPECT_EQ(b.x_min, 0);
  EXPECT_EQ(b.x_max, 10);
}

// The command accepts equal ends and the widening happens in bounds_of: 5 and 5 become 4 and 6.
// The fixed scale replaces the data's range, since the only point here has X = 0.
TEST_F(graph_test, FixedScaleWithEqualEndsIsWidened) {
  load(line_model);
  run("xscale 5 5");
  const picture_bounds b = bounds_of(data(), graph_kind::trajectories, 0);
  EXPECT_EQ(b.x_min, 4);
  EXPECT_EQ(b.x_max, 6);
}

// Points 0 to 4 take no part in the bounds. X is time and x equals t in this model, so both minima
// move to 5.
TEST_F(graph_test, SkipLeavesOutTheFirstPoints) {
  load(line_model);
  run("graph t x");
  run("skip 5");
  run("run 10");
  const picture_bounds b = bounds_of(data(), graph_kind::trajectories, 10);
  EXPECT_EQ(b.x_min, 5);
  EXPECT_EQ(b.y_min, 5);
}

// For a picture 500 wide and 600 high, px maps 0 to the left margin, 50, and 1 to 500 - 42 = 458;
// the middle is 50 + 0.5 * 408 = 254. Pixel rows count downwards, so py(0) is the larger value,
// 600 - 40 = 560.
TEST_F(graph_test, PlotFrameMargins) {
  const plot_frame f(500, 600);
  EXPECT_EQ(f.left, 50);
  EXPECT_EQ(f.right, 42);
  EXPECT_EQ(f.top, 50);
  EXPECT_EQ(f.bottom, 40);
  EXPECT_EQ(f.px(0), 50);
  EXPECT_EQ(f.px(1), 458);
  EXPECT_EQ(f.py(0), 560);
  EXPECT_EQ(f.py(1), 50);
  EXPECT_EQ(f.px(0.5L), 254);
}

// The distribution example: D = 1, values 0.5, 1.5 and 1.7.
graph_data counted(bool include_zero) {
  graph_data g;
  // A slot holding variable 0 counts as empty, so slot 1 needs some nonzero variable before
  // anything is counted in it.
  g.y_vars[1] = 1;
  g.include_zero = include_zero;
  start_distribution(g);
  for (real v : {0.5L, 1.5L, 1.7L}) count_distribution(g, 1, v);
  return g;
}

// Class 0 holds 0.5 and is left out of the total as well, so class 1 with 1.5 and 1.7 has
// frequency 2 / 2 = 1. The returned 2 is the index of the right edge of class 1, not a number of
// classes. A single class has mean 1 and no spread.
TEST(graph_distribution, WithoutClassZero) {
  graph_data g = counted(false);
  const int32_t n = finish_distribution(g);
  EXPECT_EQ(g.first_class, 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(g.points.y[1][1], 1);
  EXPECT_EQ(g.points.y[1][0], 0);
  const moments m = distribution_moments(g, n);
  EXPECT_EQ(m.mean, 1);
  EXPECT_EQ(m.sd, 0);
}

// Now all three values count: 1/3 in class 0 and 2/3 in class 1. The mean is 0 * 1/3 + 1 * 2/3,
// and the SD is the square root of the mean square less the squared mean, 2/3 - 4/9 = 2/9.
TEST(graph_distribution, WithClassZero) {
  graph_data g = counted(true);
  const int32_t n = finish_distribution(g);
  EXPECT_EQ(g.first_class, 0);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(static_cast<double>(g.points.y[1][0]), 1.0 / 3, 1e-15);
  EXPECT_NEAR(static_cast<double>(g.points.y[1][1]), 2.0 / 3, 1e-15);
  const moments m = distribution_moments(g, n);
  EXPECT_NEAR(static_cast<double>(m.mean), 2.0 / 3, 1e-15);
  EXPECT_NEAR(static_cast<double>(m.sd), std::sqrt(2.0 / 3 - 4.0 / 9), 1e-15);
}

// Negative, too large and undefined values are dropped before they can become an index. They are
// not in the total either, or the one accepted value, 10000.5, would have a frequency below 1. The
// point arrays must reach index 10001 for its right edge.
TEST(graph_distribution, ValuesOutsideTheClassesAreIgnored) {
  graph_data g;
  g.y_vars[1] = 1;
  start_distribution(g);
  for (real v : {-3.0L, 20000.0L, 1e300L, std::nanl("")}) count_distribution(g, 1, v);
  count_distribution(g, 1, 10000.5L);
  const int32_t n = finish_distribution(g);
  EXPECT_EQ(n, 10001);  // class 10000 has its right edge at index 10001
  EXPECT_EQ(g.points.y[1][10000], 1);
  EXPECT_EQ(g.points.x[10001], 10001);
}

// With no value counted there is no total to divide by and no highest class, yet finishing still
// returns an index that gives the picture a width.
TEST(graph_distribution, NothingCountedGivesTwoEmptyClasses) {
  graph_data g;
  g.y_vars[1] = 1;
  start_distribution(g);
  EXPECT_EQ(finish_distribution(g), 3);
}

// Class k covers 2k up to but not including 2k + 2. The value 1 falls in the omitted class 0, so
// eight values remain and classes 1 to 4 hold 2/8 = 0.25 each. Index 5 is the right edge of class
// 4.
TEST_F(graph_test, DistributionRunCountsEveryStep) {
  load(line_model);
  run("graph t x");
  EXPECT_EQ(run("distrib 2"), lines{"Distribution mode ON (graphic window #1)"});
  EXPECT_EQ(data().panels[3], "Dist 2");
  run("run 9");  // x = 1..9: classes 0 (x = 1), 1 (2, 3), 2 (4, 5), 3, 4 (8, 9)
  ASSERT_EQ(graph(1).pictures.size(), 1u);
  EXPECT_EQ(graph(1).pictures[0].kind, graph_kind::distribution);
  EXPECT_EQ(graph(1).pictures[0].n, 5);
  EXPECT_EQ(data().points.y[1][1], 0.25L);
  // The panel gives values, not class numbers: the mean class 2.5 times the width 2 is 5, and the
  // SD of the class numbers, sqrt(1.25) = 1.118, becomes 2.236.
  EXPECT_EQ(data().panels[6], "m = 5 SD = 2.236");
}

// The model keeps y = 2x + 1, so the fit must return slope 2 and intercept 1. Exact comparison
// works because the sums are over small whole numbers, which are represented without rounding.
TEST_F(graph_test, ScatterShowsSlopeAndIntercept) {
  load(line_model);
  EXPECT_TRUE(run("scatter x y").empty());
  EXPECT_TRUE(data().scatter);
  EXPECT_TRUE(data().regression);
  run("run 20");
  ASSERT_EQ(graph(1).pictures.size(), 1u);
  EXPECT_EQ(graph(1).pictures[0].kind, graph_kind::scatter);
  EXPECT_EQ(data().slope, 2);
  EXPECT_EQ(data().intercept, 1);
  EXPECT_EQ(data().panels[6], "a = 2 b = 1");
}

// The scatter line and the distribution's mean and SD share panel 6. A picture that has neither
// must empty it, or the old figures would stand beside a new curve.
TEST_F(graph_test, AnotherPictureClearsTheScatterLine) {
  load(line_model);
  run("scatter x y");
  run("run 20");
  EXPECT_EQ(data().panels[6], "a = 2 b = 1");
  run("graph t x");
  run("run 5");
  EXPECT_EQ(graph(1).pictures.back().kind, graph_kind::trajectories);
  EXPECT_EQ(data().panels[6], "");
}

// ---- curves through values that are not finite ------------------------------

constexpr real inf = std::numeric_limits<real>::infinity();
constexpr real nan = std::numeric_limits<real>::quiet_NaN();

// One Y variable over X = 0, 1, ... with the given values.
graph_data series(const std::vector<real>& ys, bool y_log = false) {
  // The result does not record how many values it was given, so callers pass the last index
  // themselves, which is ys.size() - 1.
  graph_data g;
  g.y_vars[1] = 1;
  g.y_log = y_log;
  size_t i = 0;
  for (real y : ys) {
    g.points.x[i] = static_cast<real>(i);
    g.points.y[1][i] = y;
    ++i;
  }
  return g;
}

// One series and the pieces it should fall into. Each pair is the first and last index of a piece,
// both inclusive, so a lone point k is written {k, k}.
struct run_case {
  std::vector<real> ys;
  bool y_log;
  std::vector<std::pair<int32_t, int32_t>> runs;
};

TEST(graph_curve, ValuesThatCannotBeDrawnBreakTheCurve) {
  const std::vector<run_case> cases = {
      {{1, 2, inf, nan, 5, 6, 7}, false, {{0, 1}, {4, 6}}},  // two pieces around the gap
      {{nan, 2, 3, -inf}, false, {{1, 2}}},                  // at either end
      {{1, inf, 3, nan, 5}, false, {{0, 0}, {2, 2}, {4, 4}}},  // single points
      {{4, 0, -2, 8, 16}, true, {{0, 0}, {3, 4}}},            // <= 0 on a log axis
      {{4, 0, -2, 8, 16}, false, {{0, 4}}},                   // drawn on a linear one
      {{inf, nan, -inf}, false, {}},                          // nothing to draw
  };
  for (const run_case& c : cases) {
    const graph_data g = series(c.ys, c.y_log);
    const auto last = static_cast<int32_t>(c.ys.size()) - 1;
    // drawable_runs gets no graph_data, so the bounds are what tells it that the Y axis is
    // logarithmic. They must be computed from the same series with its y_log already set.
    const picture_bounds b = bounds_of(g, graph_kind::trajectories, last);
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const point_run& r : drawable_runs(b, g.points.x, g.points.y[1], 0, last)) runs.emplace_back(r.first, r.last);
    EXPECT_EQ(runs, c.runs) << "case with " << c.ys.size() << " values, log " << c.y_log;
  }
}

// The last index asked for is cut to the shorter of the two arrays: ys has two values, so asking
// for 0 to 10 gives 0 to 1. A last index of -1 means no points and gives no run.
TEST(graph_curve, RunsStayInsideTheSeries) {
  const std::vector<real> xs = {0, 1, 2}, ys = {1, 2};
  EXPECT_TRUE(drawable_runs(picture_bounds{}, xs, ys, 0, -1).empty());
  const std::vector<point_run> runs = drawable_runs(picture_bounds{}, xs, ys, 0, 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[0].last, 1);
}

// On a linear axis only infinities and NaN are left out; on a log axis zero and negative values
// are left out too, so 0 and -3 do not pull the lower end below 4.
TEST(graph_curve, RangesLeaveOutValuesThatCannotBeDrawn) {
  const picture_bounds b = bounds_of(series({1, 2, inf, nan, 5, -inf, 7}), graph_kind::trajectories, 6);
  EXPECT_EQ(b.y_min, 1);
  EXPECT_EQ(b.y_max, 7);
  EXPECT_EQ(b.x_min, 0);
  EXPECT_EQ(b.x_max, 6);
  const picture_bounds logged = bounds_of(series({0, 4, inf, -3, 400}, true), graph_kind::trajectories, 4);
  EXPECT_EQ(logged.y_min, 4);
  EXPECT_EQ(logged.y_max, 400);
}

// A Monte Carlo picture whose mean, spread and extremes overflow from
// sample 2 on is scaled by samples 0 and 1 alone.
TEST(graph_curve, MonteCarloRangesLeaveOutOverflowedMarks) {
  graph_data g = series({10, 12, inf, inf});
  g.two_sigma = g.min_max = true;
  // Each mark is judged on its own. Sample 3 has an infinite mean, but its minimum of 7 is finite
  // and sets the lower end. At the top, sample 1 offers 12 + 2 = 14 as mean plus spread and 15 as
  // maximum, and 15 wins.
  const std::array<real, 4> spread = {0, 2, inf, nan}, low = {10, 9, 8, 7}, high = {10, 15, inf, inf};
  for (size_t i = 0; i < 4; ++i) {
    g.points.y_spread[1][i] = spread[i];
    g.points.y_min[1][i] = low[i];
    g.points.y_max[1][i] = high[i];
    g.points.x_min[i] = g.points.x_max[i] = g.points.x[i];
  }
  const picture_bounds b = bounds_of(g, graph_kind::carlo, 3);
  EXPECT_EQ(b.y_min, 7);   // the finite minima count
  EXPECT_EQ(b.y_max, 15);  // 12 + 2 < 15
}

// With nothing drawable the frame falls back to -1 to 1, or to 1 to 10 on a log axis, which cannot
// start at zero or below. The 0 in the second series counts as undrawable for the same reason.
TEST(graph_curve, EveryValueUndefinedGivesAPlainFrame) {
  const picture_bounds b = bounds_of(series({inf, nan, -inf}), graph_kind::trajectories, 2);
  EXPECT_EQ(b.y_min, -1);
  EXPECT_EQ(b.y_max, 1);
  const picture_bounds logged = bounds_of(series({inf, nan, 0}, true), graph_kind::trajectories, 2);
  EXPECT_EQ(logged.y_min, 1);
  EXPECT_EQ(logged.y_max, 10);
}

// One infinite value among points 1 to 3 spoils the sums of the whole fit, which is reported
// through finite. Replacing that value makes the same call usable again.
TEST(graph_regression, AnOverflowedValueLeavesNoLine) {
  graph_data g = series({0, 1, 2, inf});
  const line_fit fit = regression_of(g, 1, 3);
  EXPECT_FALSE(fit.finite);
  g.points.y[1][3] = 3;
  EXPECT_TRUE(regression_of(g, 1, 3).finite);
}

// All X values are 4, so their variance, the divisor of the slope, is zero. Both results are then
// 0; the intercept is not the mean of Y, which would be 2.
TEST(graph_regression, AllXEqualGivesZero) {
  graph_data g;
  g.y_vars[1] = 1;
  for (int i = 1; i <= 3; ++i) g.points.x[static_cast<size_t>(i)] = 4, g.points.y[1][static_cast<size_t>(i)] = i;
  const line_fit fit = regression_of(g, 1, 3);
  EXPECT_EQ(fit.slope, 0);
  EXPECT_EQ(fit.intercept, 0);
}

// The line v = 2u - 0.5 meets v = 0 at u = 0.25 and v = 1 at u = 0.75, so both ends are cut. The
// lines v = 2 and v = u + 3 stay above the square, and the function returns false.
TEST(graph_regression, LineClippedToTheUnitSquare) {
  unit_segment s;
  ASSERT_TRUE(clip_to_unit_square({2, -0.5L}, s));
  EXPECT_EQ(s.u1, 0.25L);
  EXPECT_EQ(s.v1, 0);
  EXPECT_EQ(s.u2, 0.75L);
  EXPECT_EQ(s.v2, 1);
  EXPECT_FALSE(clip_to_unit_square({0, 2}, s));
  EXPECT_FALSE(clip_to_unit_square({1, 3}, s));
}

TEST_F(graph_test, MonteCarloMeansAndSpreads) {
  // n doubles or not at random: the means and spreads over trajectories.
  load("defmod m(1)\nrel: rn\n\ndefrel rn\nn = n * (1 + binomf(1, 0.5))\n\ndefvar n = 1\n");
  data().min_max = true;
  data().two_sigma = true;
  // The run has 3 steps and 20 trajectories. The outcome is random, so the checks below are
  // limits: n starts at 1 and at most doubles in each step, which keeps it between 1 and 8 after
  // three steps.
  run("montecarlo 3 20 0 1000");
  ASSERT_EQ(graph(1).pictures.size(), 1u);
  EXPECT_EQ(graph(1).pictures[0].kind, graph_kind::carlo);
  EXPECT_EQ(graph(1).pictures[0].n, 3);
  const graph_points& p = data().points;
  EXPECT_EQ(p.x[0], 0);
  EXPECT_EQ(p.x[3], 3);    // the time, the same in every trajectory
  EXPECT_EQ(p.x_spread[3], 0);
  EXPECT_EQ(p.y[1][0], 1);
  EXPECT_GE(p.y_min[1][3], 1);
  EXPECT_LE(p.y_max[1][3], 8);
  EXPECT_GE(p.y[1][3], p.y_min[1][3]);
  EXPECT_LE(p.y[1][3], p.y_max[1][3]);
  EXPECT_GT(p.y_spread[1][3], 0);
  EXPECT_EQ(data().panels[0], "MonteCarlo 3 20");
}

// The means, spreads and extremes of a window, summed the plain way: every
// sample of one trajectory after another goes through add_carlo_sample.
class plain_carlo_means final : public carlo_observer {
 public:
  // The settings are copied once, at construction. A window's variables and flags must be final by
  // then, because later changes to it do not reach this copy.
  explicit plain_carlo_means(const graph_data& settings) : g(std::make_unique<graph_data>(settings)) {}
  std::unique_ptr<graph_data> g;

  // Runs at the start of each Monte Carlo command, so one observer can serve several commands in
  // turn. For 25000 steps dt_ is 3 and samples_ is 25000 / 3 = 8333 in whole numbers.
  void carlo_start(engine&, const carlo_result& r) override {
    dt_ = graph_point_interval(r.request.steps);
    samples_ = std::min(r.request.steps / dt_, graph_max_points);
    start_carlo_points(*g, samples_);
  }
  // X, then the Y slots (an empty slot, variable 0, reads 0).
  carlo_sampling sampling(const carlo_result&) override {
    // The order of this list is the column order that carlo_samples reads back: column 0 is X and
    // column k is Y slot k. The interval returned with it is right only once carlo_start has set
    // dt_.
    std::vector<int32_t> vars{g->x_var};
    for (int32_t k = 1; k <= graph_y_slots; ++k) vars.push_back(g->y_vars[k]);
    return {dt_, vars};
  }
  void carlo_samples(engine&, int32_t, int32_t first, int32_t count, std::span<const real> rows) override {
    const size_t width = graph_y_slots + 1;
    for (int32_t n = 0; n < count; ++n) {
      const real* row = rows.data() + static_cast<size_t>(n) * width;
      // Y slots count from 1, so element 0 stays 0 and is only there to keep the indices equal to
      // the row's columns.
      std::array<real, graph_y_slots + 1> y{};
      for (int32_t k = 1; k <= graph_y_slots; ++k) y[k] = row[k];
      // Samples beyond the number prepared in carlo_start are dropped, since there are no started
      // sums for them.
      if (first + n <= samples_) add_carlo_sample(*g, first + n, row[0], y.data());
    }
  }
  void carlo_end(engine&, const carlo_result& r) override {
    // Turns the sums into means and spreads from sample 1 on; sample 0 never went through
    // add_carlo_sample.
    finish_carlo_points(*g, 1, samples_, r.request.trajectories);
  }

 private:
  int32_t dt_ = 1, samples_ = 0;
};

// Three windows drawing means of overlapping variables, one with 2 sigma
// and Min Max: every figure of every sample is the plain sum's to the last
// bit, on one thread or several, with Dt = 1 and with Dt = 3.
TEST_F(graph_test, MonteCarloMeansAreThePlainSumsOnAnyThreadCount) {
  // The coefficients 0.3, 0.1 and 0.01 and the division by 3 have no exact binary form, so the
  // sums depend on the order in which they are added. Equality to the last bit therefore shows
  // that threads do not change that order.
  load("defmod m(3)\nrel: ra, rb, rc\n\n"
       "defrel ra\na = 0.5 * a + 0.3 * b + binomf(3, 0.4)\n\n"
       "defrel rb\nb = 0.9 * b + 0.1 * c + 0.01\n\n"
       "defrel rc\nc = 0.2 * a + 0.5 * c + binomf(2, 0.5) / 3\n\n"
       "defvar a = 1\n\ndefvar b = 2\n\ndefvar c = 3\n");
  const int32_t a = var(e, "a"), b = var(e, "b"), c = var(e, "c");
  for (int32_t n = 1; n <= 3; ++n) {
    graph(n).visible = true;
    // Compilation has put a, b and c into the first slots. They are emptied so that each window
    // draws just the variables set below, with a gap at slot 2 in window 1.
    data(n).y_vars = {};
  }
  data(1).y_vars[1] = a;
  data(1).y_vars[3] = b;
  data(1).two_sigma = data(1).min_max = true;
  data(2).y_vars[1] = b;
  data(2).y_vars[2] = c;
  // Window 3 has a random variable on its X axis instead of time, so its X means are true averages
  // over trajectories.
  data(3).x_var = a;
  data(3).y_vars[1] = c;
  data(3).min_max = true;
  std::vector<std::unique_ptr<plain_carlo_means>> plain;
  for (int32_t n = 1; n <= 3; ++n) {
    // Made only after the three windows are configured, because the constructor copies their
    // settings. The observers then stay registered for all six runs below and start anew with
    // each.
    plain.push_back(std::make_unique<plain_carlo_means>(data(n)));
    front.add_carlo_view(*plain.back());
  }
  // The first command stores all 150 steps, the second every third of 25000 steps. Each is
  // repeated with one, two and three threads against plain sums taken in the same run.
  for (const char* command : {"montecarlo 150 37 0 1000000", "montecarlo 25000 3 0 1000000"}) {
    for (const int32_t threads : {1, 2, 3}) {
      e.settings.carlo_threads = threads;
      run(command);
      for (int32_t n = 1; n <= 3; ++n) {
        // Windows are numbered from 1 and the vector from 0, hence n - 1.
        const graph_points &got = data(n).points, &want = plain[static_cast<size_t>(n - 1)]->g->points;
        const int32_t samples = graph(n).pictures.back().n;
        for (int32_t k = 1; k <= samples; ++k) {
          const auto i = static_cast<size_t>(k);
          // ASSERT ends the test at the first difference, where EXPECT could print a line for each
          // of thousands of samples.
          ASSERT_EQ(got.x[i], want.x[i]) << command << " " << threads << " " << n << " " << k;
          ASSERT_EQ(got.x_spread[i], want.x_spread[i]) << command << " " << threads << " " << n << " " << k;
          ASSERT_EQ(got.x_min[i], want.x_min[i]) << command << " " << threads << " " << n << " " << k;
          for (int32_t slot = 1; slot <= 3; ++slot) {
            ASSERT_EQ(got.y[slot][i], want.y[slot][i]) << command << " " << threads << " " << n << " " << k;
            ASSERT_EQ(got.y_spread[slot][i], want.y_spread[slot][i]) << command << " " << threads << " " << n;
            ASSERT_EQ(got.y_min[slot][i], want.y_min[slot][i]) << command << " " << threads << " " << n;
            ASSERT_EQ(got.y_max[slot][i], want.y_max[slot][i]) << command << " " << threads << " " << n;
          }
        }
      }
      // Character 11 is the first digit after "montecarlo ": 1 for 150 steps, 2 for 25000, whose
      // last stored sample is 8333.
      EXPECT_EQ(graph(1).pictures.back().n, command[11] == '1' ? 150 : 8333) << command;
    }
  }
}

// The values 1 and 3 have mean 2 and mean square (1 + 9) / 2 = 5, so the spread is twice the
// square root of 5 - 4. The variance is divided by the number of trajectories, not by one less.
TEST(graph_carlo, MeanAndTwoSigmaFromSums) {
  graph_data g;
  g.y_vars[1] = 1;
  g.two_sigma = true;
  g.min_max = true;
  start_carlo_points(g, 1);
  for (real v : {1.0L, 3.0L}) {
    const real y[2] = {0, v};
    add_carlo_sample(g, 1, 0, y);
  }
  finish_carlo_points(g, 1, 1, 2);
  EXPECT_EQ(g.points.y[1][1], 2);
  EXPECT_EQ(g.points.y_spread[1][1], 2);  // 2 sqrt(5 - 4)
  EXPECT_EQ(g.points.y_min[1][1], 1);
  EXPECT_EQ(g.points.y_max[1][1], 3);
  // The distance between marks grows tenfold above 100 points and again above 1000: 3 becomes 30
  // at 101 and 300 at 1001.
  EXPECT_EQ(carlo_mark_interval(3, 100), 3);
  EXPECT_EQ(carlo_mark_interval(3, 101), 30);
  EXPECT_EQ(carlo_mark_interval(3, 1001), 300);
}

// The sums kept in one block, a column per variable added in runs of
// samples and several trajectories at a time, end up bit for bit as the
// point arrays' own sums would, for every window drawing some of the
// variables, whatever the flags; so do the sums shown in the middle of a
// trajectory (a live picture).
TEST(graph_carlo, SumsInOneBlockEqualThePointArraysSums) {
  // A fixed seed gives the same values on each run of the test, so a difference in the last bit
  // can be reproduced.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-50, 50);
  for (const bool two_sigma : {false, true}) {
    for (const bool min_max : {false, true}) {
      graph_data reference;  // X var 9, y slots 1 and 3 (slot 2 empty)
      reference.x_var = 9;
      reference.y_vars[1] = 4;
      reference.y_vars[3] = 7;
      reference.two_sigma = two_sigma;
      reference.min_max = min_max;
      graph_data other_reference;  // var 7 alone, plain means
      other_reference.x_var = 9;
      other_reference.y_vars[2] = 7;
      constexpr int32_t samples = 40;
      start_carlo_points(reference, samples);
      start_carlo_points(other_reference, samples);
      // Copied after start_carlo_points, so they begin with the same prepared arrays as the
      // references. They never see add_carlo_sample; their sums come from store alone.
      graph_data blocked = reference, other = other_reference;
      carlo_sums sums;
      const std::vector<int32_t> vars{9, 4, 7};
      sums.start(vars, samples, two_sigma, min_max);
      for (int32_t trajectory = 0; trajectory < 37; ++trajectory) {
        std::vector<real> rows;
        for (int32_t k = 1; k <= samples; ++k) {
          const real x = value(random), y4 = value(random), y7 = value(random);
          const real y[5] = {0, y4, 0, y7, 0};
          add_carlo_sample(reference, k, x, y);
          const real y_other[5] = {0, 0, y7, 0, 0};
          add_carlo_sample(other_reference, k, x, y_other);
          // The columns must stand in the order of vars, 9, 4, 7, because the block knows a
          // value's variable only by its column.
          rows.insert(rows.end(), {x, y4, y7});
        }
        // The 40 samples go in as runs of 16, 16 and 8, so the last run is shorter than the
        // others. Sample numbers start at 1 and rows at 0, which is why the row offset uses first
        // - 1.
        for (int32_t first = 1; first <= samples; first += 16) {
          sums.add(first, std::min(16, samples - first + 1), rows.data() + (first - 1) * 3);
          // Shown halfway through trajectory 20: its first 32 samples and
          // every earlier trajectory.
          if (trajectory == 19 && first == 17) {
            // The reference already holds all 40 samples of this trajectory, while the block has
            // samples 1 to 32. Only samples up to 32 can be equal here, so the checks look at 32
            // and 1.
            graph_data live = reference;
            // The sums are flushed before they are stored, as at the end of the test. Since the
            // adding goes on afterwards, the final comparison also covers a flush in the middle of
            // a trajectory.
            sums.flush();
            sums.store(live, samples);
            EXPECT_EQ(live.points.y[3][32], reference.points.y[3][32]);
            EXPECT_EQ(live.points.y[1][1], reference.points.y[1][1]);
          }
        }
      }
      sums.flush();
      sums.store(blocked, samples);
      // The same block fills a second window that has variable 7 in slot 2, whereas the first has
      // it in slot 3. The columns have to be matched by variable number, not by slot.
      sums.store(other, samples);
      // Compares the raw sums, since finish_carlo_points is not called in this test. Index 0 is
      // included to see that store leaves it as start_carlo_points did.
      const auto same = [&](const graph_points& a, const graph_points& b, int32_t slot) {
        for (int32_t k = 0; k <= samples; ++k) {
          const auto i = static_cast<size_t>(k);
          EXPECT_EQ(a.x[i], b.x[i]) << k;
          EXPECT_EQ(a.x_spread[i], b.x_spread[i]) << k;
          EXPECT_EQ(a.x_min[i], b.x_min[i]) << k;
          EXPECT_EQ(a.x_max[i], b.x_max[i]) << k;
          EXPECT_EQ(a.y[slot][i], b.y[slot][i]) << slot << " " << k;
          EXPECT_EQ(a.y_spread[slot][i], b.y_spread[slot][i]) << slot << " " << k;
          EXPECT_EQ(a.y_min[slot][i], b.y_min[slot][i]) << slot << " " << k;
          EXPECT_EQ(a.y_max[slot][i], b.y_max[slot][i]) << slot << " " << k;
        }
      };
      same(reference.points, blocked.points, 1);
      same(reference.points, blocked.points, 3);
      same(other_reference.points, other.points, 2);
    }
  }
}

// In scatter mode a Monte Carlo run gives one point per trajectory, numbered from 1, instead of
// one per time step. The seven trajectories of this model are alike and end after 10 steps at x =
// 10, y = 21.
TEST_F(graph_test, MonteCarloScatterKeepsEachTrajectorysEnd) {
  load(line_model);
  run("scatter x y");
  run("montecarlo 10 7");
  ASSERT_EQ(graph(1).pictures.size(), 1u);
  EXPECT_EQ(graph(1).pictures[0].kind, graph_kind::scatter);
  EXPECT_EQ(graph(1).pictures[0].n, 7);
  EXPECT_EQ(data().points.x[7], 10);
  EXPECT_EQ(data().points.y[1][7], 21);
}

TEST_F(graph_test, MonteCarloReportQuotesTheRegression) {
  load(line_model);
  // Picks out the lines that begin with the regression prefix; searching backwards from position 0
  // can match only at the start of a line.
  auto regression_lines = [](const lines& report) {
    lines found;
    for (const std::string& line : report)
      if (line.rfind("  Regression:", 0) == 0) found.push_back(line);
    return found;
  };
  EXPECT_TRUE(regression_lines(run("montecarlo 10 3")).empty());
  run("scatter x y");
  // Every trajectory ends at the same point: no line through them.
  EXPECT_EQ(regression_lines(run("montecarlo 10 3")),
            lines{"  Regression: slope = 0 intercept = 0"});
  // A hidden current window still quotes what it kept from its last plot.
  data().slope = 2;
  // These figures belong to no plotted data. The window is hidden next, so the run cannot replace
  // them, and their appearance in the report proves that they were read from the window.
  data().intercept = 1;
  graph(1).visible = false;
  EXPECT_EQ(regression_lines(run("montecarlo 10 3")),
            lines{"  Regression: slope = 2 intercept = 1"});
}

// ---- the graphics commands --------------------------------------------------------

struct command_case {
  // A command line and all the lines it should write. An empty list means that the command must
  // stay silent, not that its output is ignored.
  const char* line;
  lines expected;
};

// GoogleTest finds this function through the namespace of command_case, so it must stay in that
// namespace. Without it a failing case would be shown as raw bytes instead of the command.
void PrintTo(const command_case& c, std::ostream* os) { *os << '"' << c.line << '"'; }

// Every case gets a new fixture and a newly loaded model, so the toggles start from their
// defaults: a bare line command reports OFF because lines are on after compilation.
class graph_command_test : public graph_test,
                           public ::testing::WithParamInterface<command_case> {};

TEST_P(graph_command_test, Message) {
  load(line_model);
  EXPECT_EQ(run(GetParam().line), GetParam().expected);
}

const std::string interp = "Error: Interp - ";

// Some cases sit at a limit: four Y variables fill the slots and a fifth is refused, and window 7
// is one past the last. The name m is the model's, not a variable's, and is refused like an
// unknown one. A bare xscale fixes the default ends 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Messages, graph_command_test,
    ::testing::Values(
        command_case{"graph", {}},
        command_case{"graph t", {interp + "Y-variables missing"}},
        command_case{"graph t x y c w x", {interp + "too many variables for graphics"}},
        command_case{"graph t x nosuch", {interp + "unknown variable name"}},
        command_case{"graph m x", {interp + "unknown variable name"}},
        command_case{"graph t x", {}},
        command_case{"scatter t x y c w", {}},
        command_case{"window 7", {interp + "No more than 6 graphic windows available"}},
        command_case{"window 0", {interp + "positive integer expected"}},
        command_case{"window", {interp + "positive integer expected"}},
        command_case{"window x", {interp + "positive integer expected"}},
        command_case{"window 3", {"Graphic window #3 selected"}},
        command_case{"xscale 10 2", {"Xscale ON  [2, 10] (graphic window #1)"}},
        command_case{"xscale 5", {interp + "2 real values expected"}},
        command_case{"xscale a b", {interp + "2 real values expected"}},
        command_case{"xscale", {"Xscale ON  [0, 1] (graphic window #1)"}},
        command_case{"yscale -0.5 2.25", {"Yscale ON  [-0.5, 2.25] (graphic window #1)"}},
        command_case{"line", {"Line OFF (graphic window #1)"}},
        command_case{"line 20", {"Line ON (graphic window #1)"}},
        command_case{"line x", {interp + "positive integer expected"}},
        command_case{"border", {"Border OFF (graphic window #1)"}},
        command_case{"b", {"Border OFF (graphic window #1)"}},
        command_case{"skip", {"Skip OFF (graphic window #1)"}},
        command_case{"skip 4", {"Skip ON (graphic window #1)"}},
        command_case{"> x", {interp + "integer expected"}},
        command_case{"skip -4", {interp + "integer expected"}},
        command_case{"distrib 0", {interp + "positive real number expected"}},
        command_case{"distrib -1", {interp + "positive real number expected"}},
        command_case{"distrib", {"Distribution mode ON (graphic window #1)"}},
        command_case{"distrib 0.5", {"Distribution mode ON (graphic window #1)"}},
        command_case{"addgraph x", {"Addgraph ON (graphic window #1)"}},
        command_case{"clear", {}},
        command_case{"save g.bmp", {}}));

TEST_F(graph_test, GraphSetsTheVariablesAndColours) {
  load(line_model);
  // Set by hand so that the checks show graph switching both off. Slots 3 and 4 held c and w after
  // loading, and the shorter list must empty them.
  data().scatter = data().regression = true;
  run("graph x y c");
  const graph_data& g = data();
  EXPECT_EQ(g.x_var, var(e, "x"));
  EXPECT_EQ(g.y_vars[1], var(e, "y"));
  EXPECT_EQ(g.y_vars[2], var(e, "c"));
  EXPECT_EQ(g.y_vars[3], 0);
  EXPECT_EQ(g.y_vars[4], 0);
  EXPECT_EQ(g.y_colours[2], palette_colour(palette_index_of(var(e, "c"))));
  EXPECT_FALSE(g.scatter);
  EXPECT_FALSE(g.regression);
  EXPECT_EQ(g.panels[1], "X: x");
  EXPECT_EQ(g.panels[2], "Y: y c");
}

// The colours are chosen when the command runs, through the mode in force: white on black makes
// slot 1 white instead of its palette colour.
TEST_F(graph_test, GraphInAMonochromeModeGivesForegroundColours) {
  load(line_model);
  data().white_black = true;
  run("graph t x");
  EXPECT_EQ(data().y_colours[1], (graph_colour{255, 255, 255}));
}

// The modes change before the variable list is checked. A refused graph still ends scatter mode,
// and a refused scatter still turns scatter and regression on and distribution off, while the old
// variables stay.
TEST_F(graph_test, RefusedListsStillSetTheModes) {
  load(line_model);
  data().scatter = data().regression = true;
  run("graph t");
  EXPECT_FALSE(data().scatter);
  EXPECT_FALSE(data().regression);
  EXPECT_EQ(data().y_vars[1], var(e, "x"));  // the list is unchanged
  data().distribution = true;
  run("scatter t nosuch");
  EXPECT_TRUE(data().scatter);
  EXPECT_TRUE(data().regression);
  EXPECT_FALSE(data().distribution);
}

// Selecting a hidden window also shows it, and later commands act on it alone: the border goes off
// in window 4 and stays on in window 1.
TEST_F(graph_test, WindowSelectsAndShows) {
  load(line_model);
  run("window 4");
  EXPECT_EQ(window.current, 4);
  EXPECT_TRUE(graph(4).visible);
  EXPECT_EQ(run("border"), lines{"Border OFF (graphic window #4)"});
  EXPECT_TRUE(data(1).border);
}

// Ends given in reverse are sorted before they are stored. Releasing the scale keeps them, so the
// next bare xscale fixes 2 and 10 again, while yscale, never given any, starts from 0 and 1.
TEST_F(graph_test, ScalesFixAndRelease) {
  load(line_model);
  run("xscale 10 2");
  EXPECT_TRUE(data().x_scale.fixed);
  EXPECT_EQ(data().x_scale.min, 2);
  EXPECT_EQ(data().x_scale.max, 10);
  EXPECT_EQ(run("xscale"), lines{"Xscale OFF (graphic window #1)"});
  EXPECT_FALSE(data().x_scale.fixed);
  EXPECT_EQ(run("xscale"), lines{"Xscale ON  [2, 10] (graphic window #1)"});
  EXPECT_EQ(run("yscale"), lines{"Yscale ON  [0, 1] (graphic window #1)"});
  EXPECT_EQ(run("yscale"), lines{"Yscale OFF (graphic window #1)"});
}

TEST_F(graph_test, LineWithAColourNumber) {
  load(line_model);
  // Turns the line off first, so that the next command is seen to turn it on again as well as set
  // the colour.
  run("line");
  run("line 20");
  EXPECT_TRUE(data().line);
  // Numbers above 16 wrap as for variables: 20 % 16 + 1 = 5. Zero differs from the palette rule
  // for variables, where it stays 0; here it gives colour 1.
  EXPECT_EQ(data().y_colours[1], palette_colour(5));
  run("line 16");
  EXPECT_EQ(data().y_colours[1], palette_colour(16));
  run("line 0");
  EXPECT_EQ(data().y_colours[1], palette_colour(1));
}

// A bare distrib toggles the mode and leaves the class width alone, whereas a number sets the
// width and turns the mode on. A refused width of 0 leaves the earlier 0.25 in place.
TEST_F(graph_test, DistribTogglesAndKeepsItsWidth) {
  load(line_model);
  run("distrib");
  EXPECT_TRUE(data().distribution);
  EXPECT_EQ(data().delta_distrib, 1);
  EXPECT_EQ(run("distrib"), lines{"Distribution mode OFF (graphic window #1)"});
  EXPECT_FALSE(data().distribution);
  EXPECT_EQ(data().panels[3], "");
  run("distrib 0.25");
  EXPECT_EQ(data().delta_distrib, 0.25L);
  run("distrib 0");
  EXPECT_EQ(data().delta_distrib, 0.25L);
  // Set directly, which does not touch the panel; its text changes to Dist0 when the next distrib
  // command writes it again.
  data().include_zero = true;
  run("distrib 0.5");
  EXPECT_EQ(data().panels[3], "Dist0 0.5");
}

// A bare skip sets the count back to 0 and does not remember the 7, unlike the scales, which keep
// their ends.
TEST_F(graph_test, SkipTakesACount) {
  load(line_model);
  run("skip 7");
  EXPECT_EQ(data().skip, 7);
  run("skip");
  EXPECT_EQ(data().skip, 0);
}

// The run erases once before it draws and clear erases once more, which makes two. The kind of
// picture is kept, so the window still knows what it last showed.
TEST_F(graph_test, ClearErasesButRemembers) {
  load(line_model);
  run("run 5");
  run("clear");
  EXPECT_EQ(graph(1).erased, 2);
  EXPECT_EQ(data().kind, graph_kind::trajectories);
}

// Without a name the command empties file_name rather than keeping pic.png from the previous save,
// and the window's save is still called.
TEST_F(graph_test, SaveNamesTheFile) {
  load(line_model);
  run("save pic.png");
  EXPECT_EQ(data().file_name, "pic.png");
  EXPECT_EQ(graph(1).saved, 1);
  run("savegraph");
  EXPECT_EQ(data().file_name, "");
  EXPECT_EQ(graph(1).saved, 2);
}

}  // namespace
}  // namespace kav
