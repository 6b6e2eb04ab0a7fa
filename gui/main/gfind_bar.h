// The editor's find-and-replace bar (Ctrl+F): what to find, what to put
// instead, Next, Previous, Replace, Replace all and a case switch. It works
// on the editor's active page; a search goes round the end of the text to
// its start (or the start to the end going back). What it did ("not found",
// "3 replaced") is said through `message`, for the editor's status bar.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kav {

struct find_request {
  QString text;
  bool backward = false;
  bool match_case = false;
};

// Selects the next occurrence after the cursor (before it, going back),
// going round the text once; false, the cursor unmoved, when there is none.
bool find_in_page(QPlainTextEdit& page, const find_request& request);

// When the selection is an occurrence, replaces it; then selects the next
// one. False when there was no occurrence to replace.
bool replace_in_page(QPlainTextEdit& page, const find_request& request, const QString& with);

// Replaces every occurrence, as one step of Undo; the count replaced.
int replace_all_in_page(QPlainTextEdit& page, const find_request& request, const QString& with);

class find_bar final : public QWidget {
  Q_OBJECT
 public:
  // `active_page` gives the page to work on, null when none is shown.
  find_bar(std::function<QPlainTextEdit*()> active_page, QWidget* parent);

  // Shown with the focus in the find field, its text selected; a selection
  // within one line of the page becomes the text to find.
  void open_bar();

  QLineEdit& find_field() { return *find_; }
  QLineEdit& replace_field() { return *replace_; }
  QCheckBox& case_switch() { return *case_; }

  void find_next() { find(false); }
  void find_previous() { find(true); }
  void replace_one();
  void replace_all();

 signals:
  void message(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void find(bool backward);
  find_request request(bool backward) const;

  std::function<QPlainTextEdit*()> active_page_;
  QLineEdit* find_ = nullptr;
  QLineEdit* replace_ = nullptr;
  QCheckBox* case_ = nullptr;
};

}  // namespace kav
