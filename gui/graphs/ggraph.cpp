/*
 * Shows one graph window and answers its user. The surface passes paint, mouse and wheel events to
 * the window, which keeps the picture's settings in data() and up to three images: bitmap_, made
 * once at the first laid-out size, resized_, present while the surface has another size, and
 * live_, for pictures during a run. A change of view writes its flag or zoom into data(), brings
 * the menu's check marks in line and goes through redraw_view, which erases and then draws the
 * last kind and point count again. Saving and copying take the stored images and leave live_ out.
 */
#include "ggraph.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStatusBar>
#include <QStyle>
#include <QSvgGenerator>
#include <QToolBar>
#include <QWheelEvent>

#include "gcsv_export.h"
#include "ggraph_draw.h"
#include "jengine.h"
#include "jwhole_output.h"
#include "jgraph_axes.h"
#include "jgraph_csv.h"
#include "jgraph_plot.h"
#include "jsymb.h"
#include "jstatus_panel.h"
#include "jutil.h"

namespace kav {

namespace {
// Design geometry of graph window 1 (scaled to the screen). Window n > 1
// stands (n - 1) x 24 pixels up and to the left of it, the text windows'
// step, so that each shows its status bar and right edge below the next;
// up, since window 1 reaches nearly to the bottom of the screen.
const QRect graph_window_design(518, 143, 500, 571);
constexpr int graph_window_shift = 24;
// Widths of the first six status panels; panels from index 6 on have no entry here and stretch
// instead, so loops over StatusBar1 must test i < 6 before reading this.
constexpr int status_widths[6] = {140, 60, 120, 60, 60, 16};
// A dragged rectangle smaller than this (in pixels, each way) is a click.
constexpr int smallest_zoom_rect = 4;
// What the zoom actions and keys do to the frame's width and height.
constexpr real zoom_step = 0.8L;

// Takes each byte as one Latin-1 character, so no byte sequence is invalid; save() turns file
// names back with toLatin1 to match.
QString to_qstring(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QColor qcolour(graph_colour c) { return QColor(c.r, c.g, c.b); }
}  // namespace

// An opaque paint event means Qt does not clear the surface first, so repaint1 has to cover the
// whole of it. Mouse tracking delivers moves with no button down, which the cursor's value in the
// status bar needs.
graph_surface::graph_surface(tform_graph& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("PaintBox1"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

// Only a left press inside the plot starts a zoom rectangle; other presses go on to QWidget.
void graph_surface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !window_.plot_rect().contains(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  band_origin_ = event->position().toPoint();
  // Made at the first drag and then reused; the surface owns it as its parent.
  if (band_ == nullptr) band_ = new QRubberBand(QRubberBand::Rectangle, this);
  band_->setGeometry(QRect(band_origin_, QSize()));
  band_->show();
}

void graph_surface::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  window_.show_cursor_value(at);
  // The band's visibility is the only record that a drag is going on. The rectangle is cut to the
  // plot, so the band never shows an area that cannot be zoomed to.
  if (band_ != nullptr && band_->isVisible())
    band_->setGeometry(QRect(band_origin_, at).normalized() & window_.plot_rect());
}

// A release counts only if a press in the plot has shown the band.
void graph_surface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || band_ == nullptr || !band_->isVisible()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  band_->hide();
  // The rectangle is passed uncut, as the mouse may have left the plot; zoom_to_rect cuts it and
  // drops one too small to be a drag.
  window_.zoom_to_rect(QRect(band_origin_, event->position().toPoint()).normalized());
}

void graph_surface::wheelEvent(QWheelEvent* event) {
  // Qt gives 120 units for one notch of a common wheel: 240 makes 2 notches, and a fine wheel's 60
  // makes 0.5. A purely sideways turn gives 0 and does not zoom.
  const real notches = event->angleDelta().y() / 120.0L;
  if (notches != 0) window_.zoom_about_point(event->position().toPoint(), wheel_zoom_factor(notches));
  event->accept();
}

void graph_surface::leaveEvent(QEvent* event) {
  // A point off the surface lies in no plot, so cursor_value returns an empty text and the status
  // bar shows its panels again.
  window_.show_cursor_value(QPoint(-1, -1));
  QWidget::leaveEvent(event);
}

// The right-click menu is the menu bar's own View menu, so both share the same actions and check
// marks.
void graph_surface::contextMenuEvent(QContextMenuEvent* event) { window_.view_menu().exec(event->globalPos()); }

void graph_surface::paintEvent(QPaintEvent* event) { window_.repaint1(event); }

void graph_surface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  window_.surface_resized();
}

// The engine is kept by reference and must outlive the window. The number goes into data() first;
// window 3, for example, then moves 2 x 24 = 48 pixels up and to the left of the design place.
tform_graph::tform_graph(int32_t number, const engine& e) : engine_(e) {
  data().number = number;
  setWindowTitle(QStringLiteral("GRAPHICS <%1>").arg(number));
  PaintBox1 = new graph_surface(*this);
  setCentralWidget(PaintBox1);
  create_actions();
  create_status_bar();
  place_window(*this, graph_window_design);
  if (number > 1) move(pos() - QPoint((number - 1) * graph_window_shift, (number - 1) * graph_window_shift));

  // The bitmap takes the surface's size as the window is laid out now.
  layout()->activate();
  QSize size = PaintBox1->size();
  // An image without a size cannot be painted on, so a surface that has none yet lends the
  // window's size.
  if (size.width() < 1 || size.height() < 1) size = this->size();
  // No later step here changes this size: a resized window gets a second image, and the bitmap
  // goes on holding the picture at its first size.
  bitmap_ = QImage(size, QImage::Format_RGB32);
  {
    QPainter painter(&bitmap_);
    draw_background({painter, bitmap_.size()}, data());
  }
  show_status();
}

// The window is the parent of the actions and so owns them. The same action object stands in menus
// and toolbar, so enabling or checking it once changes it everywhere.
void tform_graph::create_actions() {
  const QStyle& look = *style();
  file_save = new QAction(look.standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"), this);
  file_save->setToolTip(QStringLiteral("Save"));
  file_saveas = new QAction(QStringLiteral("Save &AS"), this);
  fileexit = new QAction(QStringLiteral("E&xit"), this);
  graphset = new QAction(look.standardIcon(QStyle::SP_FileDialogContentsView),
                         QStringLiteral("Graphics &Settings"), this);
  graphset->setToolTip(QStringLiteral("Graphics Settings"));
  graph_clear = new QAction(look.standardIcon(QStyle::SP_DialogResetButton),
                            QStringLiteral("Cl&ear Graphics"), this);
  graph_clear->setToolTip(QStringLiteral("Clear Graphics"));
  // Nothing to save or set before a model is compiled.
  file_save->setEnabled(false);
  file_saveas->setEnabled(false);
  graphset->setEnabled(false);

  connect(file_save, &QAction::triggered, this, &tform_graph::file_saveExecute);
  connect(file_saveas, &QAction::triggered, this, &tform_graph::file_saveExecute2);
  connect(fileexit, &QAction::triggered, this, &tform_graph::fileexitExecute);
  connect(graphset, &QAction::triggered, this, &tform_graph::graphsetExecute);
  connect(graph_clear, &QAction::triggered, this, &tform_graph::graph_clear_buttonClick);

  // Has to come before the menus are filled, since they insert the zoom, axis and look actions
  // made there.
  create_view_actions();
  // Text and name are handed over as functions, not values, because the graph's data change after
  // the window is built.
  const csv_actions csv = make_csv_actions(*this, [this] { return csv_text(); }, [this] { return proposed_csv_name(); });
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({file_save, file_saveas});
  file->addSeparator();
  file->addActions({csv.copy, csv.save});
  file->addSeparator();
  file->addAction(fileexit);
  menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(edit_copy);
  view_menu_ = menuBar()->addMenu(QStringLiteral("&View"));
  view_menu_->addActions({zoom_in, zoom_out, zoom_reset});
  view_menu_->addSeparator();
  view_menu_->addActions({log_x, log_y});
  view_menu_->addSeparator();
  view_menu_->addActions({show_legend, show_titles, light_theme});
  view_menu_->addSeparator();
  view_menu_->addActions({edit_copy, csv.copy, csv.save});
  menuBar()->addMenu(QStringLiteral("&Settings"))->addAction(graphset);
  menuBar()->addMenu(QStringLiteral("Cl&ear"))->addAction(graph_clear);

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  tools->addAction(file_save);
  tools->addSeparator();
  tools->addAction(graphset);
  tools->addSeparator();
  tools->addAction(graph_clear);
  tools->addSeparator();
  tools->addActions({zoom_reset, light_theme});
}

// Makes the actions of the View menu and the copy action. Those made by `action` are also added to
// the window itself, which lets their shortcuts work without the menu being open.
void tform_graph::create_view_actions() {
  const auto action = [this](const QString& text, const QKeySequence& keys, auto slot) {
    auto* a = new QAction(text, this);
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  // The toggled signal comes on every change of the check mark, from the user or from setChecked,
  // which is why sync_view_actions has to silence it.
  const auto toggle = [this](const QString& text, auto slot) {
    auto* a = new QAction(text, this);
    a->setCheckable(true);
    connect(a, &QAction::toggled, this, slot);
    return a;
  };
  edit_copy = action(QStringLiteral("&Copy picture"), QKeySequence::Copy, [this] { copy_picture(); });
  // Keys have no cursor position to go by, so they zoom about the middle of the plot: one step
  // leaves 0.8 of the frame's width and height, two leave 0.64.
  zoom_in = action(QStringLiteral("Zoom &in"), QKeySequence::ZoomIn,
                   [this] { zoom_about_point(plot_rect().center(), zoom_step); });
  // The reciprocal, 1 / 0.8 = 1.25, so that a step out undoes a step in.
  zoom_out = action(QStringLiteral("Zoom &out"), QKeySequence::ZoomOut,
                    [this] { zoom_about_point(plot_rect().center(), 1 / zoom_step); });
  zoom_reset = action(QStringLiteral("&Reset zoom"), QKeySequence(Qt::Key_Home), [this] { reset_zoom(); });
  zoom_reset->setToolTip(QStringLiteral("Reset zoom (Home)"));
  // Both axes are set in one call, so each toggle passes the other axis's present state along
  // unchanged.
  log_x = toggle(QStringLiteral("Log &X axis"), [this](bool on) { set_log_axes(on, data().y_log); });
  log_y = toggle(QStringLiteral("Log &Y axis"), [this](bool on) { set_log_axes(data().x_log, on); });
  show_legend = toggle(QStringLiteral("&Legend"), [this](bool on) { set_legend(on); });
  show_titles = toggle(QStringLiteral("Axis &titles"), [this](bool on) { set_axis_titles(on); });
  light_theme = toggle(QStringLiteral("Lig&ht theme"), [this](bool on) { set_light_theme(on); });
  light_theme->setToolTip(QStringLiteral("Light theme (the classic look is navy)"));
  sync_view_actions();
}

// Copies the flags in data() to the check marks; data() is the master, and this must follow each
// change made to it from elsewhere.
void tform_graph::sync_view_actions() {
  const graph_data& g = data();
  const std::pair<QAction*, bool> states[] = {{log_x, g.x_log}, {log_y, g.y_log}, {show_legend, g.legend},
                                              {show_titles, g.axis_titles}, {light_theme, g.light}};
  for (const auto& [a, on] : states) {
    // Without the blocker setChecked would emit toggled and run the setter again, which redraws
    // the picture and, for the log axes, also throws the zoom away.
    const QSignalBlocker quiet(a);
    a->setChecked(on);
  }
}

// The first six panels get fixed widths; the others take stretch factor 1 and share what is left
// of the bar.
void tform_graph::create_status_bar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  for (size_t i = 0; i < StatusBar1.size(); ++i) {
    StatusBar1[i] = new QLabel(bar);
    StatusBar1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i < 6) {
      set_panel_text(*StatusBar1[i], QString(), status_widths[i]);
      bar->addWidget(StatusBar1[i]);
    } else {
      bar->addWidget(StatusBar1[i], 1);
    }
  }
}

// Puts the window in its state for a newly compiled model. The data are reset before the erasing,
// because the background is drawn from them, and the check marks follow the reset flags.
void tform_graph::init_graph() {
  reset_graph_data(engine_, data());
  sync_view_actions();
  file_save->setEnabled(true);
  file_saveas->setEnabled(true);
  graphset->setEnabled(true);
  efface();
  show_status();
}

void tform_graph::show_graph() {
  if (isHidden())
    show();
  else
    raise();
}

// Copies data().panels to the labels; it computes nothing, so the panels must be up to date before
// the call.
void tform_graph::show_status() {
  for (size_t i = 0; i < StatusBar1.size(); ++i) {
    const QString text = to_qstring(data().panels[i]);
    if (i < 6) set_panel_text(*StatusBar1[i], text, status_widths[i]);
    else set_stretch_panel_text(*StatusBar1[i], text);
  }
}

// Reads the label, that is, what show_status last put there, not data(). The index is not checked:
// it must be from 0 to below the number of panels.
QString tform_graph::status_panel(int panel) const {
  return StatusBar1[static_cast<size_t>(panel)]->text();
}

// ---- drawing -------------------------------------------------------------------

bool tform_graph::surface_has_bitmap_size() const { return PaintBox1->size() == bitmap_.size(); }

// Label size for a picture drawn at the surface's present size. It goes by the surface alone,
// whereas the bitmap's goes by the whole window.
int32_t tform_graph::window_label_points() const {
  const QSize client = PaintBox1->size();
  return label_point_size(client.width(), client.height(), logicalDpiX());
}

// Uses the outer frame, title bar and menus included, so its result can differ from
// window_label_points for the same window. A picture and the plot_rect computed for it must use
// the same one of the two.
int32_t tform_graph::bitmap_label_points() const {
  const QRect outer = frameGeometry();
  return label_point_size(outer.width(), outer.height(), logicalDpiX());
}

// Draws over what the image holds and does not erase it first. Superimposing rests on this;
// callers that want a fresh picture must draw the background before.
void tform_graph::draw_into(QImage& image, int32_t label_points, const graph_data& g,
                            graph_kind kind, int32_t n) const {
  QPainter painter(&image);
  draw_picture({painter, image.size(), label_points}, g, kind, n);
}

// Draws a finished picture into the stored images and ends live display, which would otherwise
// hide it. The bitmap is drawn even when the surface has another size, so that it is right when
// the window returns to its first size; resized_ must by then have been made by surface_resized.
void tform_graph::draw(graph_kind kind, int32_t n) {
  live_on_ = false;
  draw_into(bitmap_, bitmap_label_points(), data(), kind, n);
  if (!surface_has_bitmap_size()) draw_into(resized_, window_label_points(), data(), kind, n);
  PaintBox1->update();
}

// Erases both stored images, superimposed pictures included. data().kind stays, so the last
// picture can be drawn again; only the clear command forgets it.
void tform_graph::efface() {
  live_on_ = false;
  for (QImage* image : {&bitmap_, &resized_}) {
    if (image->isNull()) continue;
    QPainter painter(image);
    draw_background({painter, image->size()}, data());
  }
  PaintBox1->update();
}

// The erasing that respects superimposing: with it on, the bitmap keeps its earlier pictures and
// only resized_ is cleared.
void tform_graph::efface_notgplus() {
  live_on_ = false;
  if (!resized_.isNull()) {
    QPainter painter(&resized_);
    draw_background({painter, resized_.size()}, data());
  }
  if (!data().superimpose) {
    QPainter painter(&bitmap_);
    draw_background({painter, bitmap_.size()}, data());
  }
  PaintBox1->update();
}

// Draws into an image of its own, so that a half-finished run leaves nothing in the stored
// pictures, above all not in a superimposed bitmap. It takes the data to draw as an argument and
// need not use data().
void tform_graph::live_draw(const graph_data& picture, graph_kind kind, int32_t n) {
  if (live_.size() != PaintBox1->size()) live_ = QImage(PaintBox1->size(), QImage::Format_RGB32);
  QPainter painter(&live_);
  draw_background({painter, live_.size()}, picture);
  draw_picture({painter, live_.size(), window_label_points()}, picture, kind, n);
  live_on_ = true;
  PaintBox1->update();
}

// Keeps the rule that resized_ exists only while surface and bitmap differ in size. Back at the
// bitmap's size it is dropped, since draw has kept the bitmap current.
void tform_graph::surface_resized() {
  if (surface_has_bitmap_size()) {
    resized_ = QImage();
    return;
  }
  // The surface now has a size of its own: the last picture is drawn again
  // at that size (and into the bitmap, which the clear command may have
  // erased).
  resized_ = QImage(PaintBox1->size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the background must be painted before the picture.
  efface_notgplus();
  const graph_data& g = data();
  if (g.kind == graph_kind::none) return;
  draw_into(resized_, window_label_points(), g, g.kind, g.shown_points);
  // A superimposed bitmap was not erased above, and drawing into it would put the last picture on
  // top of itself once more.
  if (!g.superimpose) draw_into(bitmap_, bitmap_label_points(), g, g.kind, g.shown_points);
}

// Picks the image by size, so that none is ever scaled: the live one first, then the bitmap, then
// resized_. A live image left from before a resize no longer fits and is passed over until the
// next live_draw.
void tform_graph::repaint1(QPaintEvent*) {
  QPainter painter(PaintBox1);
  if (live_on_ && live_.size() == PaintBox1->size()) {
    painter.drawImage(0, 0, live_);
  } else if (surface_has_bitmap_size()) {
    painter.drawImage(0, 0, bitmap_);
  } else if (!resized_.isNull()) {
    painter.drawImage(0, 0, resized_);
  } else {
    // No image fits yet; the surface is not cleared by Qt, so it is filled here.
    painter.fillRect(PaintBox1->rect(), qcolour(background_colour(data())));
  }
}

// Makes the same choice as repaint1 but without the live image, so a save or copy during a run
// takes the stored picture.
QImage tform_graph::surface_image() const {
  if (surface_has_bitmap_size() || resized_.isNull()) return bitmap_;
  return resized_;
}

// ---- actions -----------------------------------------------------------------------

void tform_graph::graph_clear_buttonClick() {
  // With no kind set, later resizes draw only the background, and the zoom and the cursor's value
  // do nothing until a new picture is drawn.
  data().kind = graph_kind::none;
  efface();
}

void tform_graph::set_settings_handler(std::function<void(tform_graph&)> handler) {
  settings_handler_ = std::move(handler);
}

void tform_graph::graphsetExecute() {
  // Without a handler the command does nothing; calling an empty std::function would throw.
  if (settings_handler_) settings_handler_(*this);
}

void tform_graph::fileexitExecute() { close(); }

void tform_graph::closeEvent(QCloseEvent* event) {
  // Read before the base class handles the event, so that graph_hidden is sent only for a window
  // that was on the screen and not for a close of a hidden one.
  const bool was_shown = isVisible();
  QMainWindow::closeEvent(event);
  if (was_shown) emit graph_hidden(data().number);
}

void tform_graph::copy_picture() { QGuiApplication::clipboard()->setImage(picture_to_save()); }

// ---- the view ------------------------------------------------------------------------------

void tform_graph::redraw_view() {
  efface();
  const graph_data& g = data();
  if (g.kind != graph_kind::none) draw(g.kind, g.shown_points);
  // The point under a cursor that has not moved now has other values.
  if (PaintBox1->underMouse()) show_cursor_value(PaintBox1->mapFromGlobal(QCursor::pos()));
}

// Follows the choice of image in repaint1, so that plot_rect matches the labels of the picture on
// the screen.
int32_t tform_graph::shown_label_points() const {
  return surface_has_bitmap_size() ? bitmap_label_points() : window_label_points();
}

// Works out the frame again from the arguments the picture was drawn with instead of storing it,
// so it cannot go stale. The unit square's y runs upwards and pixels run downwards, hence py(1)
// for the top and py(0) for the bottom.
QRect tform_graph::plot_rect() const {
  const graph_data& g = data();
  const plot_frame f = picture_frame(PaintBox1->size(), shown_label_points(), g, g.kind, g.shown_points);
  return {QPoint(f.px(0), f.py(1)), QPoint(f.px(1), f.py(0))};
}

picture_bounds tform_graph::shown_bounds() const { return bounds_of(data(), data().kind, data().shown_points); }

namespace {
// The unit-square position of a surface point in the plot `rect`.
real unit_across(const QRect& rect, QPoint at) {
  // QRect's width counts both edge pixels, so the distance is one less: with left 50 and width
  // 401, x = 150 gives 100 / 400 = 0.25. The lower bound of 1 avoids a division by zero in a plot
  // one pixel wide.
  return static_cast<real>(at.x() - rect.left()) / std::max(rect.width() - 1, 1);
}
// Measured from the bottom, as values grow upwards: with bottom 300 and height 201, y = 150 gives
// 150 / 200 = 0.75.
real unit_up(const QRect& rect, QPoint at) {
  return static_cast<real>(rect.bottom() - at.y()) / std::max(rect.height() - 1, 1);
}
}  // namespace

// An empty text means that there is no value to show: no picture, or a point outside the plot.
QString tform_graph::cursor_value(QPoint at) const {
  if (data().kind == graph_kind::none) return {};
  const QRect rect = plot_rect();
  if (!rect.contains(at)) return {};
  return QString::fromStdString(cursor_text(shown_bounds(), unit_across(rect, at), unit_up(rect, at)));
}

// The value stands in the status bar in place of the panels while the
// cursor is over the plot: a panel of its own would make the bar, and so
// the window and its picture, wider than designed.
void tform_graph::show_cursor_value(QPoint at) {
  const QString text = cursor_value(at);
  if (text.isEmpty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(text);
}

QString tform_graph::cursor_panel() const { return statusBar()->currentMessage(); }

// Returns whether the view changed; if zoom_about refuses the new frame, nothing is redrawn.
bool tform_graph::zoom_about_point(QPoint at, real factor) {
  if (data().kind == graph_kind::none) return false;
  const QRect rect = plot_rect();
  // The wheel also works over the labels beside the plot: a point left of it gives a negative
  // position, which becomes 0, so the zoom keeps to the nearest edge.
  const real u = std::clamp(unit_across(rect, at), real{0}, real{1});
  const real v = std::clamp(unit_up(rect, at), real{0}, real{1});
  if (!zoom_about(shown_bounds(), u, v, factor, data().zoom)) return false;
  redraw_view();
  return true;
}

// Zooms to a rectangle in surface pixels, given with its corners in any order.
bool tform_graph::zoom_to_rect(const QRect& wanted) {
  if (data().kind == graph_kind::none) return false;
  const QRect rect = plot_rect();
  const QRect inside = wanted.normalized() & rect;
  // Tested after cutting to the plot, and both ways: a drag of 40 x 3 pixels is still a click and
  // leaves the view alone.
  if (inside.width() < smallest_zoom_rect || inside.height() < smallest_zoom_rect) return false;
  // The corners are swapped vertically: the low y value comes from the rectangle's bottom and the
  // high one from its top, since pixel rows count downwards.
  if (!zoom_to(shown_bounds(), unit_across(rect, inside.topLeft()), unit_up(rect, inside.bottomRight()),
               unit_across(rect, inside.bottomRight()), unit_up(rect, inside.topLeft()), data().zoom))
    return false;
  redraw_view();
  return true;
}

void tform_graph::reset_zoom() {
  // Spares a redraw when the whole picture is already shown, which also keeps superimposed
  // pictures in the bitmap.
  if (!data().zoom.on) return;
  data().zoom = {};
  redraw_view();
}

// A zoom is in the values of the axes as they were: a new axis starts whole.
void tform_graph::set_log_axes(bool x_log, bool y_log) {
  data().x_log = x_log;
  data().y_log = y_log;
  data().zoom = {};
  sync_view_actions();
  redraw_view();
}

// For flags already written into data() by other code; unlike set_log_axes it keeps the zoom.
void tform_graph::view_changed() {
  sync_view_actions();
  redraw_view();
}

// When the toggle itself calls this, the sync finds its mark already right; when other code calls
// it, the sync sets the mark.
void tform_graph::set_legend(bool on) {
  data().legend = on;
  sync_view_actions();
  redraw_view();
}

void tform_graph::set_axis_titles(bool on) {
  data().axis_titles = on;
  sync_view_actions();
  redraw_view();
}

// The background changes colour as well, which works because redraw_view repaints it before
// drawing.
void tform_graph::set_light_theme(bool on) {
  data().light = on;
  sync_view_actions();
  redraw_view();
}

// ---- saving ----------------------------------------------------------------------------

std::string tform_graph::csv_text() const { return kav::csv_text(graph_csv(data(), engine_.st.time_var)); }

// The picture's name (the last one saved, or the model's) with .csv.
QString tform_graph::proposed_csv_name() const {
  // Only the last extension is replaced and the directory stays: runs/a.b.bmp gives runs/a.b.csv.
  QString picture = to_qstring(data().file_name);
  if (picture.isEmpty()) picture = default_file_name();
  const QFileInfo info(picture);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
}

QString tform_graph::default_file_name() const {
  const store& st = engine_.st;
  // Models are numbered from 1, so index 1 is the first; with no model the name is graph.bmp.
  const std::string model = st.model_nb >= 1 ? name_text(engine_, st.models[1].name) : "graph";
  return to_qstring(model + ".bmp");
}

// Returns an empty name when the user cancels or declines to overwrite, which save takes as the
// order to write nothing. The dialog's own overwrite question is switched off, as one is asked
// below.
QString tform_graph::ask_file_name(const QString& preset) {
  QFileDialog dialog(this, QStringLiteral("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters{QStringLiteral("Bitmap file (*.bmp)"), QStringLiteral("PNG image (*.png)"),
                            QStringLiteral("SVG drawing (*.svg)"), QStringLiteral("All files(*)")};
  dialog.setNameFilters(filters);
  const QFileInfo info(preset);
  // The filter follows the preset name's extension, so that the files of
  // its kind are listed and a name typed without one gets it.
  const QString suffix = info.suffix().toLower();
  // The extensions stand in the order of the filters, so one index serves both: png gives 1, the
  // PNG filter. An unknown extension gives -1 and selects the last filter, all files, with bmp as
  // the default suffix.
  const qsizetype known = QStringList{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("svg")}.indexOf(suffix);
  dialog.selectNameFilter(filters[known >= 0 ? known : filters.size() - 1]);
  dialog.setDefaultSuffix(known >= 0 ? suffix : QStringLiteral("bmp"));
  dialog.setDirectory(info.absolutePath());
  dialog.selectFile(info.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  if (QFileInfo::exists(chosen) &&
      QMessageBox::question(this, QStringLiteral("KAV"),
                            QStringLiteral("Overwrite file %1?").arg(chosen),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return {};
  return chosen;
}

void tform_graph::save(const QImage& image) {
  QString name = to_qstring(data().file_name);
  if (name.isEmpty()) name = default_file_name();
  // In batch mode nobody is there to answer, so the stored or default name is used without a
  // dialog or an overwrite question.
  if (!batch_mode_) name = ask_file_name(name);
  if (name.isEmpty()) return;
  // Kept for later: the next save and the CSV export propose names from it.
  data().file_name = name.toLatin1().toStdString();
  write_picture(name, image);
  status(engine_, data());
  // Comes after status, because it only copies the panels' texts to the labels.
  show_status();
}

// Every save (the toolbar's Save, Save AS, the save command) writes the same
// picture: the one the window shows at its current size; superimposed
// pictures are all kept only in the bitmap, which is saved then.
QImage tform_graph::picture_to_save() const { return data().superimpose ? bitmap_ : surface_image(); }

void tform_graph::file_saveExecute() { save(picture_to_save()); }

void tform_graph::file_saveExecute2() { save(picture_to_save()); }

// The picture is made in memory and written whole under the output lock, so
// that a file another run writes is refused before any of it changes.
bool tform_graph::write_picture(const QString& name, const QImage& image) {
  // The extension alone decides the format, whatever filter was chosen: svg and png get theirs,
  // and any other, such as plot.jpg, gets BMP data.
  const QString suffix = QFileInfo(name).suffix().toLower();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  bool made = buffer.open(QIODevice::WriteOnly);
  if (made && suffix == QStringLiteral("svg")) {
    // An SVG is drawn anew from data() at the surface's size, as lines and text rather than
    // pixels; `image` is not used for it.
    const QSize size = PaintBox1->size();
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    made = painter.begin(&svg);
    if (made) {
      draw_background({painter, size}, data());
      draw_picture({painter, size, window_label_points(), true}, data(), data().kind,
                   data().shown_points);
      // Ending the painter completes the SVG text in the buffer, so it has to happen before the
      // bytes are written out.
      made = painter.end();
    }
  } else if (made) {
    made = image.save(&buffer, suffix == QStringLiteral("png") ? "PNG" : "BMP");
  }
  const std::string file = name.toLocal8Bit().toStdString();
  // Starts as opened so that, when making the picture fails and no file is tried, the message
  // below is the general one and not the one for a file in use.
  output_opening opening = output_opening::opened;
  const bool written =
      made && write_exclusive_output(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                     opening);
  if (!written) {
    const QString message = opening == output_opening::in_use
                                ? QString::fromStdString(in_use_message(file))
                                : QStringLiteral("Cannot create file \"%1\"").arg(name);
    // A handler, if set, receives the message in place of the modal box, which would wait for a
    // click.
    if (error_box_)
      error_box_(message);
    else
      QMessageBox::critical(this, QStringLiteral("KAV"), message, QMessageBox::Ok);
  }
  return written;
}

}  // namespace kav
