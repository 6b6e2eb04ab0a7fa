/*
 * Finds and replaces literal text in a plain-text page, and puts a small bar of fields and buttons
 * on top of that. The page functions know nothing of the bar: between calls they keep their place
 * solely in the page's own text cursor, whose selection marks the current match. The bar asks its
 * callback for the page at each command, so a change of active page needs no notice here; it then
 * builds a fresh request from its fields and reports the outcome through `message`.
 */
#include "gfind_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace kav {

namespace {
QTextDocument::FindFlags flags_of(const find_request& request) {
  QTextDocument::FindFlags flags;
  if (request.backward) flags |= QTextDocument::FindBackward;
  if (request.match_case) flags |= QTextDocument::FindCaseSensitively;
  return flags;
}

// Compares the whole selection under the same case rule as the search: with match_case off, a
// selected "Beta" is a match for "beta".
bool selection_matches(const QPlainTextEdit& page, const find_request& request) {
  const Qt::CaseSensitivity sensitivity = request.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QTextCursor cursor = page.textCursor();
  return cursor.hasSelection() && cursor.selectedText().compare(request.text, sensitivity) == 0;
}
}  // namespace

bool find_in_page(QPlainTextEdit& page, const find_request& request) {
  if (request.text.isEmpty()) return false;
  QTextDocument& text = *page.document();
  // Qt searches from the selection's end going forward and from its start going back, so repeated
  // calls step past the current match.
  QTextCursor found = text.find(request.text, page.textCursor(), flags_of(request));
  if (found.isNull()) {
    // Round the end (or the start) once.
    QTextCursor from(&text);
    if (request.backward) from.movePosition(QTextCursor::End);
    // This pass covers the whole text again, so a match the cursor stands inside is still found,
    // and a lone match already selected counts as found.
    found = text.find(request.text, from, flags_of(request));
  }
  if (found.isNull()) return false;
  page.setTextCursor(found);
  return true;
}

bool replace_in_page(QPlainTextEdit& page, const find_request& request, const QString& with) {
  if (request.text.isEmpty()) return false;
  // With no match selected, one is looked for and replaced in the same call.
  if (!selection_matches(page, request) && !find_in_page(page, request)) return false;
  QTextCursor cursor = page.textCursor();
  cursor.insertText(with);
  // The cursor now stands just behind the inserted text, so the next search begins there: "a"
  // replaced by "aa" in "a a" selects the last "a", at position 3.
  page.setTextCursor(cursor);
  // The result is ignored: true means that a replacement was made, even when no further match is
  // left.
  find_in_page(page, request);
  return true;
}

int replace_all_in_page(QPlainTextEdit& page, const find_request& request, const QString& with) {
  if (request.text.isEmpty()) return 0;
  QTextDocument& text = *page.document();
  find_request forward = request;
  // The scan starts at position 0, so it must run forward whatever direction was asked for.
  forward.backward = false;
  QTextCursor edit(&text);
  // The block belongs to the document, so the insertions made through `at` join it and are undone
  // together.
  edit.beginEditBlock();
  int count = 0;
  // Each search resumes behind the inserted text and does not wrap, so the loop ends even when
  // `with` contains the text sought: "a" to "aa" in "a a" gives "aa aa", count 2.
  for (QTextCursor at = text.find(request.text, 0, flags_of(forward)); !at.isNull();
       at = text.find(request.text, at, flags_of(forward))) {
    at.insertText(with);
    ++count;
  }
  edit.endEditBlock();
  return count;
}

find_bar::find_bar(std::function<QPlainTextEdit*()> active_page, QWidget* parent)
    : QWidget(parent), active_page_(std::move(active_page)) {
  setObjectName(QStringLiteral("find_bar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("find_text"));
  find_->setPlaceholderText(QStringLiteral("Find"));
  replace_ = new QLineEdit(this);
  replace_->setObjectName(QStringLiteral("replace_text"));
  replace_->setPlaceholderText(QStringLiteral("Replace with"));
  case_ = new QCheckBox(QStringLiteral("Case"), this);
  case_->setToolTip(QStringLiteral("match upper and lower case"));
  auto button = [this](const char* caption, const char* hint) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
  };
  QToolButton* next = button("Next", "find the next one (Return, F3)");
  QToolButton* previous = button("Previous", "find the previous one (Shift+F3)");
  QToolButton* replace = button("Replace", "replace this one and find the next");
  QToolButton* all = button("Replace all", "replace every one");
  QToolButton* close = button("x", "close (Escape)");
  row->addWidget(find_, 2);
  row->addWidget(next);
  row->addWidget(previous);
  row->addWidget(case_);
  row->addWidget(replace_, 2);
  row->addWidget(replace);
  row->addWidget(all);
  row->addWidget(close);
  connect(next, &QToolButton::clicked, this, &find_bar::find_next);
  connect(previous, &QToolButton::clicked, this, &find_bar::find_previous);
  connect(replace, &QToolButton::clicked, this, &find_bar::replace_one);
  connect(all, &QToolButton::clicked, this, &find_bar::replace_all);
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  connect(find_, &QLineEdit::returnPressed, this, &find_bar::find_next);
  connect(replace_, &QLineEdit::returnPressed, this, &find_bar::replace_one);
}

void find_bar::open_bar() {
  if (QPlainTextEdit* page = active_page_()) {
    const QString selected = page->textCursor().selectedText();
    // A selection across lines holds a paragraph separator: not a search.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) find_->setText(selected);
  }
  show();
  find_->setFocus();
  find_->selectAll();
}

find_request find_bar::request(bool backward) const {
  return find_request{find_->text(), backward, case_->isChecked()};
}

void find_bar::find(bool backward) {
  QPlainTextEdit* page = active_page_();
  // Without a page or a text nothing is emitted, so the last message stands.
  if (page == nullptr || find_->text().isEmpty()) return;
  // Success emits an empty text, which replaces an earlier "not found".
  emit message(find_in_page(*page, request(backward)) ? QString()
                                                      : QStringLiteral("'%1' not found").arg(find_->text()));
}

void find_bar::replace_one() {
  QPlainTextEdit* page = active_page_();
  if (page == nullptr || find_->text().isEmpty()) return;
  emit message(replace_in_page(*page, request(false), replace_->text())
                   ? QString()
                   : QStringLiteral("'%1' not found").arg(find_->text()));
}

void find_bar::replace_all() {
  QPlainTextEdit* page = active_page_();
  if (page == nullptr || find_->text().isEmpty()) return;
  const int count = replace_all_in_page(*page, request(false), replace_->text());
  emit message(count == 0 ? QStringLiteral("'%1' not found").arg(find_->text())
                          : QStringLiteral("%1 replaced").arg(count));
}

// Receives the keys that the focused child leaves unhandled; Escape also returns the focus to the
// page, so typing goes on there.
void find_bar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    if (QPlainTextEdit* page = active_page_()) page->setFocus();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kav
