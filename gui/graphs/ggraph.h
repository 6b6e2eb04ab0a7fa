// A graph window of kav (tform_graph, caption "GRAPHICS <n>"): the drawing
// surface PaintBox1, a status bar of seven panels (the value under the
// cursor in their place while it is over the plot), a toolbar and menus to save, to copy the picture,
// to export its values as CSV (File and context menu), to open the
// graph settings and to clear, and a View menu (also the surface's context
// menu) for the legend, the axis titles, log axes, zoom and the light
// theme.
//
// The mouse wheel zooms about the cursor, a rectangle dragged with the left
// button zooms to it, and Home (View > Reset zoom) shows the whole picture
// again. A zoom, a log axis, the legend and the theme redraw the last
// picture alone (pictures superimposed before it are erased).
//
// Every picture is drawn into the off-screen bitmap, a QImage made with the
// surface's size when the window is created and kept at that size. While
// the surface has that size it shows the bitmap; a resized surface shows
// its own image, in which the last picture is drawn again at the new size.
// The drawing itself is ggraph_draw's; the data and the figures are the
// window's graph_data (gui/graph_model/jgraph.h), which the commands, the run
// hooks and the analyses fill.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "jgraph.h"
#include "jgraph_plot.h"

class QAction;
class QLabel;
class QRubberBand;

namespace kav {

struct engine;
class tform_graph;

// PaintBox1: paints what its window shows and tells it when resized.
class graph_surface final : public QWidget {
  Q_OBJECT
 public:
  explicit graph_surface(tform_graph& window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  tform_graph& window_;
  QRubberBand* band_ = nullptr;
  QPoint band_origin_;
};

class tform_graph final : public QMainWindow, public graph_window {
  Q_OBJECT
 public:
  // Window n of the six; the engine gives the names the panels show.
  tform_graph(int32_t number, const engine& e);

  // Every compilation: the defaults for the new model, erased, Save and
  // Settings enabled.
  void init_graph();

  // ---- graph_window ---------------------------------------------------------
  using graph_window::data;  // not QWidget's
  bool shown() const override { return isVisible(); }
  void show_graph() override;
  void show_status() override;
  void efface() override;
  void efface_notgplus() override;
  void file_saveExecute2() override;
  void live_draw(const graph_data& picture, graph_kind kind, int32_t n) override;
  void view_changed() override;

  // ---- actions ------------------------------------------------------------------
  // Saves what the surface shows (the bitmap when superimpose is on).
  void file_saveExecute();
  // Forgets the picture and erases.
  void graph_clear_buttonClick();
  // The graph-settings dialog for this window, when one is attached.
  void graphsetExecute();
  // Hides the window; it no longer counts as shown.
  void fileexitExecute();
  // Puts the picture every save writes on the clipboard.
  void copy_picture();
  // What "Copy as CSV" and "Save as CSV..." write: the last picture's
  // values (jgraph_csv), and the file name the save proposes.
  std::string csv_text() const;
  QString proposed_csv_name() const;

  // ---- the view: zoom, log axes, legend, titles, theme ----------------------
  // Zooms by `factor` (< 1 in, > 1 out) about the surface point `at`; false
  // when there is no picture or the zoom would be too deep.
  bool zoom_about_point(QPoint at, real factor);
  // Zooms to the surface rectangle (its part inside the plot); false when
  // it is smaller than 4 x 4 pixels or too deep.
  bool zoom_to_rect(const QRect& rect);
  void reset_zoom();
  void set_log_axes(bool x_log, bool y_log);
  void set_legend(bool on);
  void set_axis_titles(bool on);
  void set_light_theme(bool on);
  // The plot area and the bounds of the picture the surface shows now.
  QRect plot_rect() const;
  picture_bounds shown_bounds() const;
  // The status text of the surface point `at` (empty outside the plot).
  QString cursor_value(QPoint at) const;
  // Shows it in the status bar (the panels come back outside the plot).
  void show_cursor_value(QPoint at);
  QString cursor_panel() const;
  QMenu& view_menu() { return *view_menu_; }

  // In batch mode a picture is saved under its name, without a dialog.
  void set_batch_mode(bool on) { batch_mode_ = on; }
  // What Settings opens (the graph-settings dialog, attached by the main
  // window).
  void set_settings_handler(std::function<void(tform_graph&)> handler);
  // Where the window's errors go (the main window's error box, which batch
  // mode turns into a transcript line); a message box when none is set.
  void set_error_box(std::function<void(const QString&)> box) { error_box_ = std::move(box); }

  // Writes the image (or, for a name ending in .svg, the last picture drawn
  // again as vectors at the surface's size) in the format the name's
  // extension chooses: .png, .svg, otherwise BMP. False after the error box
  // when the file cannot be written.
  bool write_picture(const QString& name, const QImage& image);

  const QImage& bitmap() const { return bitmap_; }
  // What the surface shows now.
  QImage surface_image() const;
  // What every save writes: the surface's picture, or the bitmap when
  // pictures are superimposed.
  QImage picture_to_save() const;
  QString status_panel(int panel) const;
  QAction& light_theme_action() { return *light_theme; }
  QAction& reset_zoom_action() { return *zoom_reset; }
  QAction& copy_action() { return *edit_copy; }
  QWidget& surface() { return *PaintBox1; }

  // The surface's paint and resize handlers.
  void repaint1(QPaintEvent* event);
  void surface_resized();

 signals:
  // The user closed the window (Exit or the close box).
  void graph_hidden(int number);

 protected:
  void draw(graph_kind kind, int32_t n) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_actions();
  void create_view_actions();
  void create_status_bar();
  // The actions' check marks from data() (after a compilation).
  void sync_view_actions();
  // Erases and draws the last picture again with the view as it is now.
  void redraw_view();
  int32_t shown_label_points() const;
  void draw_into(QImage& image, int32_t label_points, const graph_data& g, graph_kind kind,
                 int32_t n) const;
  bool surface_has_bitmap_size() const;
  int32_t window_label_points() const;
  int32_t bitmap_label_points() const;
  QString default_file_name() const;
  // The save dialog and the overwrite question; empty when cancelled.
  QString ask_file_name(const QString& preset);
  void save(const QImage& image);

  const engine& engine_;
  graph_surface* PaintBox1 = nullptr;
  std::array<QLabel*, 7> StatusBar1{};
  QAction* file_save = nullptr;
  QAction* file_saveas = nullptr;
  QAction* fileexit = nullptr;
  QAction* graphset = nullptr;
  QAction* graph_clear = nullptr;
  QAction* edit_copy = nullptr;
  QAction* zoom_in = nullptr;
  QAction* zoom_out = nullptr;
  QAction* zoom_reset = nullptr;
  QAction* show_legend = nullptr;
  QAction* show_titles = nullptr;
  QAction* log_x = nullptr;
  QAction* log_y = nullptr;
  QAction* light_theme = nullptr;
  QMenu* view_menu_ = nullptr;

  QImage bitmap_;       // the off-screen bitmap, of the first surface size
  QImage resized_;      // the surface's own image while its size differs
  QImage live_;         // the picture of a run still going
  bool live_on_ = false;
  bool batch_mode_ = false;
  std::function<void(tform_graph&)> settings_handler_;
  std::function<void(const QString&)> error_box_;
};

}  // namespace kav
