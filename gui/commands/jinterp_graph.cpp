#include "jinterp_graph.h"

#include <cmath>
#include <string>
#include <vector>

#include "jengine.h"
#include "jfiles.h"
#include "jgraph.h"
#include "jinterp.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// The current graph window; null where the program has none.
graph_window* current_graph(kav_session& session) {
  return session.window.graph(session.window.current_graph());
}

std::string window_suffix(const graph_window& w) {
  return " (graphic window #" + std::to_string(w.number()) + ")";
}

void say(command_session& session, const graph_window& w, const std::string& what) {
  session.e.out->write_line(what + window_suffix(w));
}

std::string on_off(bool on) { return on ? " ON" : " OFF"; }

// «graph x y1 .. yn» and «scatter x y1 .. yn»: X then one to four Ys, all
// variables. True when the window took the list.
bool take_variable_list(command_session& session, graph_window& w, std::string_view args) {
  std::vector<std::string> items;
  if (!command_items(session, args, items)) return false;
  if (items.size() > static_cast<size_t>(graph_y_slots) + 1)
    return refuse(session, "too many variables for graphics");
  if (items.size() < 2) return refuse(session, "Y-variables missing");
  std::vector<int32_t> vars;
  for (const std::string& item : items) {
    const int32_t var = variable_named(session.e, trim_text(item));
    if (var == 0) return refuse(session, "unknown variable name");
    vars.push_back(var);
  }
  graph_data& g = w.data();
  g.x_var = vars[0];
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    g.y_vars[k] = static_cast<size_t>(k) < vars.size() ? vars[static_cast<size_t>(k)] : 0;
    g.y_colours[k] = var_color(g, g.y_vars[k]);
  }
  return true;
}

// «xscale Min Max» / «xscale»: fixes the scale, releases it, or fixes it
// again to its stored bounds.
void scale_command(kav_session& session, std::string_view args, bool x_axis) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_scale& scale = x_axis ? w->data().x_scale : w->data().y_scale;
  const std::string axis = x_axis ? "Xscale" : "Yscale";
  if (!args.empty()) {
    auto [first, second] = first_word(args);
    real a = 0, b = 0;
    if (!read_number(trim_text(first), a) || !read_number(second, b))
      return interp_error(session, "2 real values expected");
    scale.min = std::min(a, b);
    scale.max = std::max(a, b);
    scale.fixed = true;
  } else {
    scale.fixed = !scale.fixed;
  }
  if (!scale.fixed) return say(session, *w, axis + " OFF");
  say(session, *w,
      axis + " ON  [" + shortest_real_text(scale.min) + ", " + shortest_real_text(scale.max) + "]");
}

}  // namespace

void graph_command(kav_session& session, std::string_view args) {
  if (args.empty()) return;
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  take_variable_list(session, *w, args);
  graph_data& g = w->data();
  g.scatter = false;
  g.regression = false;
  status(session.e, g);
  w->show_status();
}

void scatter_graph_command(kav_session& session, std::string_view args) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  if (!args.empty()) take_variable_list(session, *w, args);
  graph_data& g = w->data();
  g.scatter = true;
  g.regression = true;
  g.distribution = false;
  status(session.e, g);
  w->show_status();
}

void addgraph_command(kav_session& session, std::string_view) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  g.superimpose = !g.superimpose;
  say(session, *w, "Addgraph" + on_off(g.superimpose));
  status_gplus(g);
  w->show_status();
}

void window_command(kav_session& session, std::string_view args) {
  int32_t number = 0;
  if (!read_integer(args, number) || number < 1)
    return interp_error(session, "positive integer expected");
  if (number > graph_window_count)
    return interp_error(session, "No more than " + std::to_string(graph_window_count) +
                                     " graphic windows available");
  session.window.select_graph(number);
  session.e.out->write_line("Graphic window #" + std::to_string(number) + " selected");
}

void xscale_command(kav_session& session, std::string_view args) {
  scale_command(session, args, true);
}

void yscale_command(kav_session& session, std::string_view args) {
  scale_command(session, args, false);
}

void line_command(kav_session& session, std::string_view args) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  if (args.empty()) {
    g.line = !g.line;
  } else {
    int32_t entry = 0;
    if (!read_integer(args, entry)) return interp_error(session, "positive integer expected");
    constexpr int32_t colours = palette_size - 1;
    if (entry < 1 || entry > colours) entry = (entry % colours + colours) % colours + 1;
    g.y_colours[1] = palette_colour(entry);
    g.line = true;
  }
  say(session, *w, "Line" + on_off(g.line));
}

void border_command(kav_session& session, std::string_view) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  g.border = !g.border;
  say(session, *w, "Border" + on_off(g.border));
}

void skip_command(kav_session& session, std::string_view args) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  if (args.empty()) {
    g.skip = 0;
    return say(session, *w, "Skip OFF");
  }
  int32_t skip = 0;
  // Digits only: a skip below 0 would not be a point count.
  if (!read_integer(args, skip)) return interp_error(session, "integer expected");
  g.skip = skip;
  say(session, *w, "Skip ON");
}

void distrib_command(kav_session& session, std::string_view args) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  if (!args.empty()) {
    real width = 0;
    if (!read_number(args, width) || !(width > 0))
      return interp_error(session, "positive real number expected");
    g.distribution = true;
    g.delta_distrib = width;
  } else if (g.distribution) {
    g.distribution = false;
  } else {
    g.distribution = true;
    g.delta_distrib = 1;
  }
  say(session, *w, "Distribution mode" + on_off(g.distribution));
  status_distrib(g);
  w->show_status();
}

namespace {
// «xlog» / «ylog» / «light»: turns one of the window's view settings on or
// off and shows the last picture again with it. A zoom is in the values of
// the axes as they were: a new axis starts whole.
void view_toggle(kav_session& session, bool graph_data::*setting, const std::string& name) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  graph_data& g = w->data();
  g.*setting = !(g.*setting);
  if (setting != &graph_data::light) g.zoom = {};
  say(session, *w, name + on_off(g.*setting));
  w->view_changed();
}
}  // namespace

void xlog_command(kav_session& session, std::string_view) { view_toggle(session, &graph_data::x_log, "Xlog"); }

void ylog_command(kav_session& session, std::string_view) { view_toggle(session, &graph_data::y_log, "Ylog"); }

void light_command(kav_session& session, std::string_view) {
  view_toggle(session, &graph_data::light, "Light theme");
}

void clear_command(kav_session& session, std::string_view) {
  graph_window* w = current_graph(session);
  if (w != nullptr) w->efface();
}

namespace {
// Why a picture must not be written to the file of this name: it is one of
// the program's inputs or outputs (the model file, the command file, the
// batch output file, a file of the file command), or another run writes
// it. Empty when it may be written.
std::string picture_refusal(const engine& e, const std::string& name) {
  if (name.empty()) return {};
  if (std::string conflict = output_conflict(e, name); !conflict.empty()) return conflict;
  if (output_in_use(name)) return in_use_message(name);
  return {};
}
}  // namespace

void save_command(kav_session& session, std::string_view args) {
  graph_window* w = current_graph(session);
  if (w == nullptr) return;
  const std::string name(args);
  if (const std::string refusal = picture_refusal(session.e, name); !refusal.empty()) {
    session.e.files.file_refused = true;
    return interp_error(session, refusal);
  }
  w->data().file_name = name;
  w->file_saveExecute2();
}

}  // namespace kav
