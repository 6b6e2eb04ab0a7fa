// One page of the model editor: a plain-text editor in a fixed font with
// the line numbers in a margin on its left, and the line of a compile
// error marked until the text changes.
#pragma once

#include <QPlainTextEdit>

namespace kav {

class code_edit final : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit code_edit(QWidget* parent = nullptr);

  // Line `line` (1-based; past the end: the last line) marked as the line
  // of an error, with the cursor at its start and the line in view.
  void mark_error_line(int line);
  // The marked line (1-based), 0 when none.
  int error_line() const { return error_line_; }
  // The cursor's line and column, 1-based.
  int cursor_line() const;
  int cursor_column() const;

  // The margin's width for the current line count, and its painting.
  int line_number_width() const;
  void paint_line_numbers(QPaintEvent* event);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_margin_width();
  void update_margin(const QRect& rect, int dy);
  void clear_error_mark();

  QWidget* margin_ = nullptr;
  int error_line_ = 0;
};

}  // namespace kav
