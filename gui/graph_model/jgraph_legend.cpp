/*
 * Builds the list of texts, colours and marks that explains a picture. legend_of picks the entries
 * by kind of picture, and the helpers append to one shared list, so the order of the calls is the
 * order of the entries. The note about points missing from a log axis comes last and does not
 * depend on the legend being switched on.
 */
#include "jgraph_legend.h"

#include <algorithm>

#include "jgraph_plot.h"

namespace kav {

namespace {

// One entry per Y slot with a variable and a name.
void slot_entries(const graph_data& g, legend_mark mark, std::vector<legend_entry>& entries) {
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    const std::string& name = g.titles.names[k];
    // An unnamed variable is left out, since its entry would have a sample and no text.
    if (g.y_vars[k] != 0 && !name.empty()) entries.push_back({name, y_colour(g, k), mark});
  }
}

// With lines off every point is a dot in the foreground: one entry names
// them all, as their colour cannot tell them apart.
void point_entries(const graph_data& g, std::vector<legend_entry>& entries) {
  if (g.line) return slot_entries(g, legend_mark::line, entries);
  std::string names;
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    if (g.y_vars[k] == 0 || g.titles.names[k].empty()) continue;
    names += (names.empty() ? "" : ", ") + g.titles.names[k];
  }
  if (!names.empty()) entries.push_back({names, foreground_colour(g), legend_mark::dot});
}

void curve_entries(const graph_data& g, std::vector<legend_entry>& entries) {
  // Curves are counted by g.curves and not by the slots' variables, and the count is held to at
  // least one and at most the number of slots.
  for (int32_t k = 1; k <= std::clamp(g.curves, 1, graph_y_slots); ++k) {
    const std::string& name = g.titles.names[k];
    // The first curve takes the foreground colour, the others the colour of their slot.
    if (!name.empty()) entries.push_back({name, k == 1 ? foreground_colour(g) : y_colour(g, k), legend_mark::line});
  }
}

// The dots are the means over the trajectories, the crosses and circles
// their spreads.
void carlo_entries(const graph_data& g, std::vector<legend_entry>& entries) {
  const graph_colour fore = foreground_colour(g);
  // With lines on, the variables have coloured entries and the dots need one of their own. With
  // lines off, the dots are the only marks of the variables, so two slots N and P become the
  // single entry "mean of N, P".
  if (g.line) {
    slot_entries(g, legend_mark::line, entries);
    entries.push_back({"mean", fore, legend_mark::dot});
  } else {
    point_entries(g, entries);
    // The list is empty when no slot has both a variable and a name, and back() on an empty vector
    // is undefined.
    if (!entries.empty()) entries.back().text = "mean of " + entries.back().text;
  }
  if (g.two_sigma) entries.push_back({"mean \u00b1 2 SD", fore, legend_mark::cross});
  if (g.min_max) entries.push_back({"min, max", fore, legend_mark::circle});
}

}  // namespace

std::vector<legend_entry> legend_of(const graph_data& g, graph_kind kind, int32_t n) {
  std::vector<legend_entry> entries;
  if (g.legend) {
    switch (kind) {
      case graph_kind::trajectories: point_entries(g, entries); break;
      case graph_kind::carlo: carlo_entries(g, entries); break;
      case graph_kind::scatter: slot_entries(g, legend_mark::circle, entries); break;
      case graph_kind::distribution: slot_entries(g, legend_mark::bar, entries); break;
      case graph_kind::curve: curve_entries(g, entries); break;
      case graph_kind::landscape:
      case graph_kind::risk:
      case graph_kind::none: break;
    }
  }
  // Stands outside the legend test on purpose, so that missing points are reported even with the
  // legend off. It is 0 for landscapes and viability pictures.
  const int64_t left_out = log_left_out(g, kind, n);
  if (left_out > 0)
    entries.push_back({std::to_string(left_out) + (left_out == 1 ? " point" : " points") + " <= 0 not drawn (log axis)",
                       foreground_colour(g), legend_mark::note});
  return entries;
}

}  // namespace kav
