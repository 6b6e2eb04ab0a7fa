/*
 * Helpers with no state of their own: times as text, rectangles worked out from screen sizes, and
 * actions on whatever widgets a window holds. The geometry is computed by scale_to_screen and
 * fitted_geometry, which take plain rectangles and touch no window; place_window, fit_window and
 * fit_window_to look up the screen and apply the result. fit_window scales the design first, then
 * hands over to fit_window_to.
 */
#include "jutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "gcsv_export.h"

namespace kav {

namespace {
constexpr int design_width = 1024;
constexpr int design_height = 768;

// a * num / den rounded to the nearest integer (num, den > 0).
int scale_rounded(int a, int num, int den) {
  // The product is taken in 64 bits, so it cannot overflow. Halves round away from zero: 5 * 1 / 2
  // gives (5 + 1) / 2 = 3, and -5 gives -3.
  const int64_t scaled = static_cast<int64_t>(a) * num;
  const int64_t half = den / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / den : -((-scaled + half) / den));
}
}  // namespace

std::string format_elapsed(int64_t ms) {
  const int64_t s = ms / 1000;
  const int64_t m = ms / 60000;
  if (s == 0) return std::to_string(ms) + " ms";
  if (s < 60) return std::to_string(s) + " s";
  if (m < 60) return std::to_string(m) + " mn " + std::to_string(s % 60) + " s";
  return std::to_string(ms / 3600000) + " h " + std::to_string(m % 60) + " mn";
}

std::string remaining_text(int64_t ms) {
  if (ms < 1000) return "< 1 s left";
  // Rounded before formatting, because format_elapsed cuts: 59600 ms becomes 60000 and reads "1 mn
  // 0 s left", not "59 s left".
  return format_elapsed((ms + 500) / 1000 * 1000) + " left";
}

QRect scale_to_screen(const QRect& design, const QSize& screen) {
  // Only the width decides: at 1280 x 720 widths grow by 1280 / 1024 while heights shrink by 720 /
  // 768.
  if (screen.width() < design_width) return design;
  const int w = screen.width();
  const int h = screen.height();
  return QRect(scale_rounded(design.left(), w, design_width),
               scale_rounded(design.top(), h, design_height),
               scale_rounded(design.width(), w, design_width),
               scale_rounded(design.height(), h, design_height));
}

void place_window(QWidget& window, const QRect& design) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect placed = screen != nullptr ? scale_to_screen(design, screen->size()) : design;
  window.move(placed.topLeft());
  window.resize(placed.size());
}

QRect fitted_geometry(const QSize& hint, const QRect& design, const QRect& available, int keep_clear_to) {
  // A main window low on the screen leaves at least half of it.
  const int clear = std::clamp(keep_clear_to, available.top(), available.top() + available.height() / 2);
  const int top = std::max(design.top(), clear);
  const int width = std::min(hint.width(), available.width());
  // QRect::bottom() is the last row inside, hence the + 1. With 1040 rows from 0, clear at 60 and
  // a height of 900, the lowest top is 140, so a design top of 200 moves up to 140.
  const int height = std::min(hint.height(), available.bottom() + 1 - clear);
  const int lowest_top = std::max(clear, available.bottom() + 1 - height);
  const int left = std::clamp(design.left(), available.left(), available.right() + 1 - width);
  return QRect(left, std::min(top, lowest_top), width, height);
}

namespace {
// The global y just below the main window's menu bar.
int menu_bar_bottom(const QWidget& main) {
  const auto* window = qobject_cast<const QMainWindow*>(&main);
  const QWidget* bar = window != nullptr ? window->menuWidget() : nullptr;
  if (bar == nullptr || !bar->isVisible()) return main.mapToGlobal(QPoint(0, 0)).y();
  return bar->mapToGlobal(QPoint(0, bar->height())).y();
}
}  // namespace

void fit_window_to(QWidget& window, const QSize& size, const QRect& where, const QWidget& main) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect placed = fitted_geometry(size, where, screen->availableGeometry(), menu_bar_bottom(main));
  window.resize(placed.size());
  window.move(placed.topLeft());
}

void fit_window(QWidget& window, const QRect& design, const QWidget& main) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect scaled = screen != nullptr ? scale_to_screen(design, screen->size()) : design;
  fit_window_to(window, window.sizeHint().expandedTo(window.minimumSizeHint()), scaled, main);
}

namespace {
// A template, since the three edit classes have no common base that declares cut, copy and paste.
template <typename Edit>
void apply_clipboard(Edit& edit, clipboard_op op) {
  switch (op) {
    case clipboard_op::cut: edit.cut(); break;
    case clipboard_op::copy: edit.copy(); break;
    case clipboard_op::paste: edit.paste(); break;
  }
}
}  // namespace

void clipboard_on_focus(clipboard_op op) {
  QWidget* focus = QApplication::focusWidget();
  // qobject_cast gives null for a null pointer, so nothing happens when no widget has the focus.
  if (auto* line = qobject_cast<QLineEdit*>(focus)) apply_clipboard(*line, op);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) apply_clipboard(*plain, op);
  else if (auto* rich = qobject_cast<QTextEdit*>(focus)) apply_clipboard(*rich, op);
}

void clear_window(QWidget& window) {
  for (QTableWidget* grid : window.findChildren<QTableWidget*>())
    for (int row = 1; row < grid->rowCount(); ++row)
      for (int col = 1; col < grid->columnCount(); ++col)
        if (QTableWidgetItem* item = grid->item(row, col)) {
          item->setText(QString());
          // The value kept beside the text goes too, or the cell would look empty and still hold
          // its old value.
          item->setData(grid_value_role, QVariant());
        }
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) edit->clear();
  for (QPlainTextEdit* text : window.findChildren<QPlainTextEdit*>()) text->clear();
  for (QTextEdit* text : window.findChildren<QTextEdit*>()) text->clear();
}

}  // namespace kav
