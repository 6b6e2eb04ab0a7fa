// The main window's six graph windows: created with it, prepared by every
// compilation, shown one more at a time by the Graphics menu's New, and
// selected by the window command; and the analyses' pictures, which always
// go to graph window 1.
#include <QAction>
#include <algorithm>

#include "ggraph.h"
#include "ggraphset.h"
#include "gkav.h"

namespace kav {

void tform_kav::create_graph_windows() {
  for (int32_t n = 1; n <= graph_window_count; ++n) {
    graphs_[static_cast<size_t>(n)] = std::make_unique<tform_graph>(n, *engine_);
    tform_graph& window = *graphs_[static_cast<size_t>(n)];
    window.set_batch_mode(batch_mode_);
    // A picture that could not be written is a file of the session lost:
    // a batch ends with a failure status.
    window.set_error_box([this](const QString& text) {
      engine_->files.file_refused = true;
      output_.error_box(text);
    });
    connect(&window, &tform_graph::graph_hidden, this, [this] {
      if (graphs_shown_ > 0) --graphs_shown_;
    });
    window.set_settings_handler([this](tform_graph& graph) { graph_settings_dialog(graph).open_dialog(); });
  }
  connect(graph_new, &QAction::triggered, this, &tform_kav::graph_newExecute);
  connect(graph_settings, &QAction::triggered, this,
          [this] { graph_form(current_graph_).graphsetExecute(); });
}

tform_graphset& tform_kav::graph_settings_dialog(tform_graph& window) {
  // Each graph window has its own dialog, a child window created when
  // first opened.
  auto* dialog = window.findChild<tform_graphset*>(QString(), Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) dialog = new tform_graphset(*this, window);
  return *dialog;
}

tform_graph& tform_kav::graph_form(int32_t number) {
  if (number < 1 || number > graph_window_count) number = 1;
  return *graphs_[static_cast<size_t>(number)];
}

graph_window* tform_kav::graph(int32_t number) {
  if (number < 1 || number > graph_window_count) return nullptr;
  return graphs_[static_cast<size_t>(number)].get();
}

void tform_kav::select_graph(int32_t number) {
  if (number < 1 || number > graph_window_count) return;
  current_graph_ = number;
  graph_form(number).show_graph();
}

void tform_kav::graph_newExecute() {
  if (graphs_shown_ >= graph_window_count) {
    commands_error(QStringLiteral("no more than %1 graphic windows").arg(graph_window_count));
    return;
  }
  ++graphs_shown_;
  for (int32_t n = 1; n <= graphs_shown_; ++n) graph_form(n).show_graph();
}

void tform_kav::init_graph_windows() {
  for (int32_t n = 1; n <= graph_window_count; ++n) graph_form(n).init_graph();
}

void tform_kav::close_graph_windows() {
  for (int32_t n = 1; n <= graph_window_count; ++n)
    if (graphs_[static_cast<size_t>(n)]) graph_form(n).hide();
}

namespace {
// Points 0..n of a curve handed over by an analysis, at most as many as a
// window stores.
int32_t fill_curve(graph_data& g, const std::vector<real>& xs, const std::vector<real>& ys) {
  g.curves = 1;
  const size_t count = std::min({xs.size(), ys.size(), static_cast<size_t>(graph_max_points) + 1});
  for (size_t i = 0; i < count; ++i) {
    g.points.x[i] = xs[i];
    g.points.y[1][i] = ys[i];
  }
  return static_cast<int32_t>(count) - 1;
}

void erase_unless_superimposed(tform_graph& window) {
  if (!window.data().superimpose) window.efface();
}
}  // namespace

void tform_kav::draw_spectrum(const engine& e, int32_t variable, const spectrum_result& r) {
  tform_graph& window = graph_form(1);
  window.show_graph();
  const int32_t n = fill_curve(window.data(), r.frequency, r.log_power);
  status_spec(e, window.data(), r.m, variable);
  erase_unless_superimposed(window);
  if (n >= 0) window.gcourb(e, n);
  window.show_status();
}

void tform_kav::draw_correlation(const engine& e, int32_t x, int32_t y,
                                 const correlation_result& r) {
  tform_graph& window = graph_form(1);
  window.show_graph();
  const int32_t n = fill_curve(window.data(), r.lag, r.covariance);
  status_correl(e, window.data(), r.lags, r.steps, x, y);
  erase_unless_superimposed(window);
  if (n >= 0) window.gcourb(e, n);
  window.show_status();
}

void tform_kav::draw_life_table(const engine& e, const life_table& t) {
  tform_graph& window = graph_form(1);
  window.show_graph();
  graph_data& g = window.data();
  const size_t count = std::min(t.l.size(), static_cast<size_t>(graph_max_points) + 1);
  for (size_t x = 0; x < count; ++x) {
    g.points.x[x] = static_cast<real>(x);
    g.points.y[1][x] = t.l[x];
    g.points.y[2][x] = t.m[x];
  }
  g.curves = 2;
  status_life_table(g, t.stage);
  erase_unless_superimposed(window);
  if (count > 0) window.gcourb(e, static_cast<int32_t>(count) - 1);
  window.show_status();
}

void tform_kav::landscape_starting(const engine& e, int32_t x, int32_t y) {
  tform_graph& window = graph_form(1);
  window.show_graph();
  status_landscape(e, window.data(), x, y);
  erase_unless_superimposed(window);
  window.show_status();
}

void tform_kav::draw_landscape(const engine& e, const landscape_request& q,
                               const landscape_result& r) {
  landscape_picture picture;
  picture.x_min = q.x_min;
  picture.x_max = q.x_max;
  picture.y_min = q.y_min;
  picture.y_max = q.y_max;
  picture.x0 = r.x0;
  picture.y0 = r.y0;
  picture.first = r.first_level;
  picture.last = r.last_level;
  picture.levels = r.levels;
  picture.x = r.x;
  picture.y = r.y;
  graph_form(1).gland(e, picture);
}

}  // namespace kav
