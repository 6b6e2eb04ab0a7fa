/*
 * Writes the numbers behind a picture as a table, choosing the layout by the kind of picture. Most
 * layouts first build a list of columns that point into graph_data's own series, and rows_of then
 * reads them side by side, one row per index. Landscapes and viability pictures build their rows
 * directly, because their points are not shared by index across columns. The column pointers are
 * valid only while the graph_data lives and its vectors are not resized, so they stay inside one
 * call.
 */
#include "jgraph_csv.h"

#include <algorithm>
#include <string>
#include <vector>

#include "jgraph_plot.h"

namespace kav {

namespace {

size_t at(int32_t i) { return static_cast<size_t>(i); }

// A name for a column, or `fallback` when the picture left it unnamed.
std::string named(const std::string& name, const std::string& fallback) { return name.empty() ? fallback : name; }

// An unnamed slot 3 is headed "y3", so every column keeps a distinct fallback name.
std::string slot_name(const graph_data& g, int32_t k) { return named(g.titles.names[k], "y" + std::to_string(k)); }

std::string x_name(const graph_data& g) { return named(g.titles.x, "x"); }

// One column: its name and the series it takes its rows from.
struct column {
  std::string name;
  // Not owned: it points to a series of the graph_data being exported.
  const std::vector<real>* values;
  real scale = 1;  // the SD column holds the 2-sigma spread halved (exact)
};

// The grid of columns over points first..last, a row per point.
csv_grid rows_of(const std::vector<column>& columns, int32_t first, int32_t last) {
  csv_grid grid;
  for (const column& c : columns) grid.header.push_back(c.name);
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    std::vector<csv_cell>& row = grid.rows.emplace_back();
    for (const column& c : columns)
      row.push_back(at(i) < c.values->size() ? csv_cell::of_number((*c.values)[at(i)] * c.scale) : csv_cell{});
  }
  return grid;
}

// Slots count from 1, and a variable index of 0 marks a slot without a variable, which gets no
// column.
std::vector<column> slot_columns(const graph_data& g) {
  std::vector<column> columns{{x_name(g), &g.points.x}};
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) columns.push_back({slot_name(g, k), &g.points.y[k]});
  return columns;
}

// A variable's Monte Carlo columns: its mean, and the marks the window draws.
void carlo_columns(const graph_data& g, const std::string& name, const std::vector<real>& mean,
                   const std::vector<real>& spread, const std::vector<real>& min, const std::vector<real>& max,
                   std::vector<column>& columns) {
  columns.push_back({name + " mean", &mean});
  // The spread series holds twice the standard deviation once finish_carlo_points has run, so a
  // stored 2 is written as 1.
  if (g.two_sigma) columns.push_back({name + " SD", &spread, 0.5L});
  if (g.min_max) {
    columns.push_back({name + " min", &min});
    columns.push_back({name + " max", &max});
  }
}

csv_grid carlo_grid(const graph_data& g, int32_t n, int32_t time_var) {
  const graph_points& p = g.points;
  std::vector<column> columns;
  // Time is the same in every trajectory, so it needs one plain column instead of a mean with its
  // marks.
  if (g.x_var == time_var)
    columns.push_back({x_name(g), &p.x});
  else
    carlo_columns(g, x_name(g), p.x, p.x_spread, p.x_min, p.x_max, columns);
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) carlo_columns(g, slot_name(g, k), p.y[k], p.y_spread[k], p.y_min[k], p.y_max[k], columns);
  return rows_of(columns, first_point(g, graph_kind::carlo), n);
}

csv_grid curve_grid(const graph_data& g, int32_t n) {
  const int32_t curves = std::clamp(g.curves, 1, graph_y_slots);
  std::vector<column> columns{{x_name(g), &g.points.x}};
  // A single curve is headed by the Y title, then by its slot name, then by "y1"; several curves
  // could not share one title.
  if (curves == 1) {
    columns.push_back({named(g.titles.y, slot_name(g, 1)), &g.points.y[1]});
  } else {
    for (int32_t k = 1; k <= curves; ++k) columns.push_back({slot_name(g, k), &g.points.y[k]});
  }
  return rows_of(columns, 0, n);
}

csv_grid distribution_grid(const graph_data& g, int32_t n) {
  std::vector<column> columns{{"class", &g.points.x}};
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) columns.push_back({slot_name(g, k), &g.points.y[k]});
  // n is one past the last class, while rows_of includes its last index, hence the final - 1.
  return rows_of(columns, g.first_class, std::min(n, graph_point_capacity - 1) - 1);
}

csv_grid landscape_grid(const graph_data& g) {
  const landscape_picture& l = g.landscape;
  csv_grid grid;
  grid.header = {"level", "lambda", x_name(g), named(g.titles.y, "y")};
  // Cut to the shorter series, so that an index valid for x is valid for y too.
  const size_t points = std::min(l.x.size(), l.y.size());
  size_t start = 0;
  for (int32_t j = l.first; j <= l.last && at(j - l.first) < l.levels.size(); ++j) {
    const landscape_level& level = l.levels[at(j - l.first)];
    // The levels' points lie end to end in l.x and l.y, so each level starts where the previous
    // one ended: counts of 3 and 2 take indices 0 to 2, then 3 to 4. A negative count is read as
    // none, and the end never passes the stored points.
    const size_t end = std::min(start + at(std::max(level.points, 0)), points);
    for (size_t i = start; i < end; ++i)
      grid.rows.push_back({csv_cell::of_number(j), csv_cell::of_number(level.value), csv_cell::of_number(l.x[i]),
                           csv_cell::of_number(l.y[i])});
    start = end;
  }
  return grid;
}

csv_grid risk_grid(const graph_data& g) {
  const std::vector<named_curve>& curves = g.risk.curves;
  csv_grid grid;
  // The longest curve sets the number of rows; a curve's length is the shorter of its x and y
  // series.
  size_t longest = 0;
  for (const named_curve& c : curves) {
    grid.header.push_back(c.name + ": " + named(g.titles.x, "x"));
    grid.header.push_back(c.name + ": " + named(g.titles.y, "y"));
    longest = std::max(longest, std::min(c.x.size(), c.y.size()));
  }
  for (size_t i = 0; i < longest; ++i) {
    std::vector<csv_cell>& row = grid.rows.emplace_back();
    for (const named_curve& c : curves) {
      // Both cells of a pair are filled or left empty together, so no x appears without its y.
      const bool has = i < std::min(c.x.size(), c.y.size());
      row.push_back(has ? csv_cell::of_number(c.x[i]) : csv_cell{});
      row.push_back(has ? csv_cell::of_number(c.y[i]) : csv_cell{});
    }
  }
  return grid;
}

}  // namespace

csv_grid graph_csv(const graph_data& g, int32_t time_var) {
  // The shown count is cut to graph_max_points before it serves as the last index of a run,
  // scatter, Monte Carlo or curve table.
  const int32_t n = std::min(g.shown_points, graph_max_points);
  switch (g.kind) {
    case graph_kind::trajectories: return rows_of(slot_columns(g), first_point(g, g.kind), n);
    case graph_kind::scatter: return rows_of(slot_columns(g), first_point(g, g.kind), n);
    case graph_kind::carlo: return carlo_grid(g, n, time_var);
    // Passes the count uncut: finish_distribution can return graph_max_points + 1, and cutting
    // that would drop the last class. distribution_grid applies its own bound.
    case graph_kind::distribution: return distribution_grid(g, g.shown_points);
    case graph_kind::curve: return curve_grid(g, n);
    case graph_kind::landscape: return landscape_grid(g);
    case graph_kind::risk: return risk_grid(g);
    case graph_kind::none: break;
  }
  return {{named(g.titles.x, "x"), named(g.titles.y, "y")}, {}};
}

}  // namespace kav
