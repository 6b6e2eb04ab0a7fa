/*
 * Numbers the lines of a plain-text editor in a child widget on its left and highlights one line
 * as an error. The editor's block-count and update signals keep the margin's width and contents in
 * step with the text, and the margin passes its paint events back to the page, which knows where
 * the blocks lie. error_line_ selects the number drawn in red and tells whether a text change has
 * a mark to remove.
 */
#include "gcode_edit.h"

#include <QPainter>
#include <QTextBlock>

namespace kav {

namespace {
// Pixels of space on each side of the line numbers.
constexpr int margin_padding = 4;
// The background of an error's line: a light red that every text colour
// stays readable on.
const QColor error_line_colour(255, 205, 205);
const QColor margin_colour(236, 236, 236);
const QColor number_colour(128, 128, 128);

// The margin on the left of a page: it asks its page to paint it.
class line_number_margin final : public QWidget {
 public:
  explicit line_number_margin(code_edit& page) : QWidget(&page), page_(page) {}
  QSize sizeHint() const override { return QSize(page_.line_number_width(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { page_.paint_line_numbers(event); }

 private:
  code_edit& page_;
};
}  // namespace

code_edit::code_edit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  setFont(fixed);
  margin_ = new line_number_margin(*this);
  margin_->setObjectName(QStringLiteral("line_numbers"));
  connect(this, &QPlainTextEdit::blockCountChanged, this, &code_edit::update_margin_width);
  connect(this, &QPlainTextEdit::updateRequest, this, &code_edit::update_margin);
  // The mark belongs to the text that failed: an edit takes it away.
  connect(document(), &QTextDocument::contentsChanged, this, &code_edit::clear_error_mark);
  // Called once by hand, since the connection above reports only later changes of the count.
  update_margin_width();
}

int code_edit::line_number_width() const {
  int digits = 1;
  // Each division by ten adds a digit: 1234 goes to 123, 12 and 1, which gives 4 digits.
  for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10) ++digits;
  // Room for three digits at least, so that the margin seldom moves.
  digits = std::max(digits, 3);
  return 2 * margin_padding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void code_edit::update_margin_width() { setViewportMargins(line_number_width(), 0, 0, 0); }

void code_edit::update_margin(const QRect& rect, int dy) {
  // A vertical scroll moves the pixels already painted; otherwise just the strip level with the
  // changed rectangle is repainted.
  if (dy != 0) margin_->scroll(0, dy);
  else margin_->update(0, rect.y(), margin_->width(), rect.height());
  if (rect.contains(viewport()->rect())) update_margin_width();
}

void code_edit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  margin_->setGeometry(QRect(area.left(), area.top(), line_number_width(), area.height()));
}

void code_edit::paint_line_numbers(QPaintEvent* event) {
  QPainter painter(margin_);
  painter.fillRect(event->rect(), margin_colour);
  painter.setFont(font());
  QTextBlock block = firstVisibleBlock();
  // Block geometry is in document coordinates, so the content offset turns it into a viewport
  // position; the first visible block may start above the top edge.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int width = margin_->width() - margin_padding;
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Rows above the strip to repaint are not drawn but still add their height to top.
    if (block.isVisible() && top + height >= event->rect().top()) {
      const bool marked = block.blockNumber() + 1 == error_line_;
      painter.setPen(marked ? Qt::red : number_colour);
      painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    block = block.next();
    top += height;
  }
}

void code_edit::mark_error_line(int line) {
  const int last = std::max(1, blockCount());
  line = std::clamp(line, 1, last);
  QTextCursor cursor(document()->findBlockByNumber(line - 1));
  setTextCursor(cursor);
  centerCursor();
  QTextEdit::ExtraSelection mark;
  mark.format.setBackground(error_line_colour);
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  mark.cursor = cursor;
  setExtraSelections({mark});
  error_line_ = line;
  margin_->update();
}

void code_edit::clear_error_mark() {
  // Runs on every content change, so it leaves at once when nothing is marked.
  if (error_line_ == 0) return;
  error_line_ = 0;
  setExtraSelections({});
  margin_->update();
}

int code_edit::cursor_line() const { return textCursor().blockNumber() + 1; }

int code_edit::cursor_column() const { return textCursor().positionInBlock() + 1; }

}  // namespace kav
