// A graph window of kav (tform_graph, caption "GRAPHICS <n>"): the drawing
// surface PaintBox1, a status bar of seven panels, a toolbar and menus to
// save, to open the graph settings and to clear.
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

#include "jgraph.h"

class QAction;
class QLabel;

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

 private:
  tform_graph& window_;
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

  // ---- actions ------------------------------------------------------------------
  // Saves what the surface shows (the bitmap when superimpose is on).
  void file_saveExecute();
  // Forgets the picture and erases.
  void graph_clear_buttonClick();
  // The graph-settings dialog for this window, when one is attached.
  void graphsetExecute();
  // Hides the window; it no longer counts as shown.
  void fileexitExecute();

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
  void create_status_bar();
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

  QImage bitmap_;       // the off-screen bitmap, of the first surface size
  QImage resized_;      // the surface's own image while its size differs
  QImage live_;         // the picture of a run still going
  bool live_on_ = false;
  bool batch_mode_ = false;
  std::function<void(tform_graph&)> settings_handler_;
  std::function<void(const QString&)> error_box_;
};

}  // namespace kav
