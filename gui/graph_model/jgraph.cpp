/*
 * Keeps the data side of a graph window: its colours, resets, titles, panel texts and the figures
 * a picture leaves behind. The picture functions of graph_window all go through picture(), which
 * records the kind and count and then calls the window's own draw(); scatter plots and
 * distributions add their regression or moments to panel 6 afterwards. The status functions only
 * write texts into graph_data, and show_status() is what brings them to the screen. Y slots count
 * from 1, and a 0 in y_vars marks an empty one.
 */
#include "jgraph.h"

#include "jengine.h"
#include "jgraph_plot.h"
#include "jrun.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// Entries 3 and 10 are lighter blues than (0, 0, 255) and (0, 0, 191), which
// can hardly be told from the navy background.
constexpr graph_colour palette[palette_size] = {
    {0, 0, 80},     {255, 0, 0},     {0, 255, 0},     {30, 144, 255},  {255, 255, 0},
    {255, 0, 255},  {0, 255, 255},   {255, 255, 255}, {191, 0, 0},     {0, 191, 0},
    {90, 110, 230}, {191, 191, 0},   {191, 0, 191},   {0, 191, 191},   {191, 191, 191},
    {128, 128, 255}, {255, 128, 0}};
constexpr graph_colour white{255, 255, 255};
constexpr graph_colour black{0, 0, 0};

std::vector<real> point_array() { return std::vector<real>(graph_point_capacity, 0); }

void zero(std::vector<real>& values) { std::fill(values.begin(), values.end(), real{0}); }

// An index outside 1..var_nb gives an empty name, so callers may pass an empty slot's 0 without a
// check of their own.
std::string var_name(const engine& e, int32_t var) {
  if (var <= 0 || var > e.st.var_nb) return {};
  return name_text(e, e.st.vars[var].name);
}

}  // namespace

graph_colour palette_colour(int32_t i) {
  if (i < 0 || i >= palette_size) return palette[0];
  return palette[i];
}

int32_t palette_index_of(int32_t var) {
  if (var <= 0) return 0;
  if (var < palette_size) return var;
  // Cycles through entries 1 to 16 and so never reaches 0, the background, which would make a
  // curve invisible: 17 gives 17 % 16 + 1 = 2, and 32 gives 1.
  return var % (palette_size - 1) + 1;
}

graph_points::graph_points()
    : x(point_array()), x_spread(point_array()), x_min(point_array()), x_max(point_array()) {
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    y[k] = point_array();
    y_spread[k] = point_array();
    y_min[k] = point_array();
    y_max[k] = point_array();
  }
}

void graph_points::clear() {
  zero(x);
  zero(x_spread);
  zero(x_min);
  zero(x_max);
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    zero(y[k]);
    zero(y_spread[k]);
    zero(y_min[k]);
    zero(y_max[k]);
  }
}

graph_colour background_colour(const graph_data& g) {
  // The monochrome flags are tested before the light theme and so win over it; foreground_colour()
  // must keep the same precedence, or text and background could coincide.
  if (g.black_white) return white;
  if (g.white_black) return black;
  if (g.light) return white;
  return palette[0];
}

graph_colour foreground_colour(const graph_data& g) {
  if (g.black_white || (g.light && !g.white_black)) return black;
  return white;
}

graph_colour var_color(const graph_data& g, int32_t var) {
  if (g.black_white || g.white_black) return foreground_colour(g);
  if (var <= 0) return background_colour(g);
  return palette[palette_index_of(var)];
}

graph_colour y_colour(const graph_data& g, int32_t slot) {
  if (g.black_white || g.white_black) return foreground_colour(g);
  // The stored colour stays as chosen and is adapted only on its way to the screen, so switching
  // the light theme on and off loses nothing.
  return shown_colour(g, g.y_colours[slot]);
}

graph_colour shown_colour(const graph_data& g, graph_colour c) {
  if (!g.light || g.black_white || g.white_black) return c;
  // Luma (0..255) above which a colour is hard to see on white, and the
  // luma it is darkened to, keeping its hue.
  constexpr int32_t lightest = 140, darkened = 110;
  const int32_t luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
  if (luma <= lightest) return c;
  // Scaling the three parts by one factor keeps the hue. Yellow (255, 255, 0) has luma 225, so
  // each 255 becomes 255 * 110 / 225 = 124, giving (124, 124, 0). The luma is above 140 here, so
  // it cannot be a zero divisor.
  return {c.r * darkened / luma, c.g * darkened / luma, c.b * darkened / luma};
}

int32_t y_slot_count(const graph_data& g) {
  int32_t count = 0;
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) ++count;
  return count;
}

void reset_graph_data(const engine& e, graph_data& g) {
  // The arrays travel out of g and come back with `fresh`, without a new allocation. Until that
  // assignment g.points holds no entries and must not be indexed.
  graph_points kept = std::move(g.points);
  kept.clear();
  graph_data fresh(std::move(kept));
  fresh.number = g.number;
  // How the window shows its pictures is the user's choice, not the model's.
  fresh.legend = g.legend;
  fresh.axis_titles = g.axis_titles;
  fresh.light = g.light;
  g = std::move(fresh);
  g.x_var = e.st.time_var;
  // The same first variables as the default text list.
  const text_list defaults = default_text_list(e, graph_y_slots);
  for (int32_t k = 1; k <= defaults.count; ++k) {
    g.y_vars[k] = defaults.vars[k];
    // Both monochrome flags are off after the reset, so this stores the variable's palette colour,
    // not black or white.
    g.y_colours[k] = var_color(g, defaults.vars[k]);
  }
  status(e, g);
  g.panels[0].clear();
  g.panels[6].clear();
}

namespace {
// The names of the Y slots' variables, ", " between them.
std::string y_names(const engine& e, const graph_data& g) {
  std::string names;
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (g.y_vars[k] == 0) continue;
    if (!names.empty()) names += ", ";
    names += var_name(e, g.y_vars[k]);
  }
  return names;
}
}  // namespace

void prepare_run_picture(const engine& e, graph_data& g) {
  picture_titles& t = g.titles;
  // Drops the names an earlier analysis may have left, such as those of a life table's curves.
  t = {};
  if (g.distribution) {
    t.x = y_names(e, g);
    t.y = "frequency";
  } else {
    t.x = var_name(e, g.x_var);
    t.y = y_names(e, g);
  }
  for (int32_t k = 1; k <= graph_y_slots; ++k) t.names[k] = var_name(e, g.y_vars[k]);
  g.zoom = {};
}

void status_var(const engine& e, graph_data& g) {
  g.panels[1] = "X: " + var_name(e, g.x_var);
  std::string ys = "Y:";
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) ys += " " + var_name(e, g.y_vars[k]);
  g.panels[2] = ys;
}

void status_distrib(graph_data& g) {
  if (!g.distribution) {
    g.panels[3].clear();
    return;
  }
  // With a class width of 0.5 and class 0 counted, the panel reads "Dist0 0.5".
  g.panels[3] = (g.include_zero ? "Dist0 " : "Dist ") + shortest_real_text(g.delta_distrib);
}

void status_dt_graph(graph_data& g) { g.panels[4] = "Dt = " + std::to_string(g.dt); }

void status_gplus(graph_data& g) { g.panels[5] = g.superimpose ? "+" : ""; }

void status(const engine& e, graph_data& g) {
  status_var(e, g);
  status_distrib(g);
  status_dt_graph(g);
  status_gplus(g);
}

void status_run(graph_data& g, int32_t steps) { g.panels[0] = "Run " + std::to_string(steps); }

void status_carlo(graph_data& g, int32_t steps, int32_t trajectories) {
  g.panels[0] = "MonteCarlo " + std::to_string(steps) + " " + std::to_string(trajectories);
}

void status_spec(const engine& e, graph_data& g, int32_t n, int32_t var) {
  g.panels[0] = "Log power spectrum " + std::to_string(n);
  g.panels[1] = "X: frequency";
  g.panels[2] = "Y: " + var_name(e, var);
  // The empty third member clears the names of all slots, so that only the one set next remains
  // for the legend.
  g.titles = {"frequency", "log power", {}};
  g.titles.names[1] = var_name(e, var);
  g.zoom = {};
}

void status_correl(const engine& e, graph_data& g, int32_t lags, int32_t steps, int32_t x,
                   int32_t y) {
  g.panels[0] = "Correlation " + std::to_string(lags) + " " + std::to_string(steps);
  g.panels[1] = "X: t";
  g.panels[2] = "Y: " + var_name(e, x) + "*" + var_name(e, y);
  g.titles = {"lag", "covariance", {}};
  g.titles.names[1] = var_name(e, x) + "*" + var_name(e, y);
  g.zoom = {};
}

void status_life_table(graph_data& g, int32_t stage) {
  g.panels[0] = "Life table from stage " + std::to_string(stage);
  g.panels[1] = "X: age";
  g.panels[2] = "Y: l(x), m(x)";
  g.titles = {"age", "l(x), m(x)", {}};
  g.titles.names[1] = "l(x)";
  g.titles.names[2] = "m(x)";
  g.zoom = {};
}

void status_landscape(const engine& e, graph_data& g, int32_t x, int32_t y) {
  g.panels[0] = "Fitness landscape";
  g.panels[1] = "X: " + var_name(e, x);
  g.panels[2] = "Y: " + var_name(e, y);
  g.titles = {var_name(e, x), var_name(e, y), {}};
  g.zoom = {};
}

void status_regress(const engine& e, graph_data& g) {
  g.panels[6] = "a = " + format_real(e, g.slope) + " b = " + format_real(e, g.intercept);
}

void status_distrib_m(const engine& e, graph_data& g, real mean, real sd) {
  g.panels[6] = "m = " + format_real(e, mean) + " SD = " + format_real(e, sd);
}

void graph_window::picture(graph_kind kind, int32_t n) {
  // Kind and count are stored before drawing, so that the window can repaint the same picture
  // later from its data alone.
  data_.kind = kind;
  data_.shown_points = n;
  draw(kind, n);
  // Panel 6 speaks of a scatter's line or a distribution's moments: another
  // picture must not keep them.
  const bool has_panel_6 = kind == graph_kind::scatter || kind == graph_kind::distribution;
  if (!has_panel_6 && !data_.panels[6].empty()) {
    data_.panels[6].clear();
    show_status();
  }
}

void graph_window::gtraj(const engine&, int32_t n) { picture(graph_kind::trajectories, n); }

void graph_window::gcourb(const engine&, int32_t n) { picture(graph_kind::curve, n); }

void graph_window::gcarlo(const engine&, int32_t n) { picture(graph_kind::carlo, n); }

void graph_window::gscat(const engine& e, int32_t n) {
  picture(graph_kind::scatter, n);
  // The last Y variable's line stays, for panel 6 and the Monte Carlo report.
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (data_.y_vars[k] == 0) continue;
    // Each slot in use overwrites the fit before it: with slots 1 and 3 filled, slot 3's line is
    // the one kept.
    const line_fit fit = regression_of(data_, k, n);
    data_.slope = fit.slope;
    data_.intercept = fit.intercept;
  }
  status_regress(e, data_);
  show_status();
}

void graph_window::gdistrib(const engine& e, int32_t n) {
  picture(graph_kind::distribution, n);
  // Comes after picture(), which leaves panel 6 alone for a distribution; the new text reaches the
  // screen with the show_status() below.
  const moments m = distribution_moments(data_, n);
  status_distrib_m(e, data_, m.mean, m.sd);
  show_status();
}

void graph_window::grisk(const risk_picture& risk) {
  // The curves must be in data_ before picture() is called, because draw() receives only a kind
  // and a count. That count is 0 here, as each curve carries its own points.
  data_.risk = risk;
  data_.panels[0] = "Viability";
  data_.titles = {"abundance x", "probability", {}};
  data_.zoom = {};
  picture(graph_kind::risk, 0);
  // picture() refreshes the panels only when it had panel 6 to clear, so the new text of panel 0
  // needs this call.
  show_status();
}

void graph_window::gland(const engine&, const landscape_picture& landscape) {
  data_.landscape = landscape;
  // The count passed is the index of the last level, not a number of points; the levels hold their
  // own point counts.
  picture(graph_kind::landscape, landscape.last);
}

}  // namespace kav
