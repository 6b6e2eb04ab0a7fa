#include "jutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QWidget>

namespace kav {

namespace {
constexpr int design_width = 1024;
constexpr int design_height = 768;

// a * num / den rounded to the nearest integer (num, den > 0).
int scale_rounded(int a, int num, int den) {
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
  return format_elapsed((ms + 500) / 1000 * 1000) + " left";
}

QRect scale_to_screen(const QRect& design, const QSize& screen) {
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

namespace {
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
  if (auto* line = qobject_cast<QLineEdit*>(focus)) apply_clipboard(*line, op);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) apply_clipboard(*plain, op);
  else if (auto* rich = qobject_cast<QTextEdit*>(focus)) apply_clipboard(*rich, op);
}

void clear_window(QWidget& window) {
  for (QTableWidget* grid : window.findChildren<QTableWidget*>())
    for (int row = 1; row < grid->rowCount(); ++row)
      for (int col = 1; col < grid->columnCount(); ++col)
        if (QTableWidgetItem* item = grid->item(row, col)) item->setText(QString());
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) edit->clear();
  for (QPlainTextEdit* text : window.findChildren<QPlainTextEdit*>()) text->clear();
  for (QTextEdit* text : window.findChildren<QTextEdit*>()) text->clear();
}

}  // namespace kav
