// The calculator (caption "CALCULATOR"): an expression typed in Edit1 is
// evaluated with the model's current values when Return is pressed; the
// expression and its value are appended to Memo1. An expression that fails
// stays in Edit1, selected so that the next entry replaces it, and the
// error is shown under it.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kav {

class window_port;

class tform_calc final : public QWidget {
  Q_OBJECT
 public:
  explicit tform_calc(window_port& main);

  // Return in Edit1.
  void calculate();

  QLineEdit& edit() { return *Edit1; }
  QPlainTextEdit& memo() { return *Memo1; }
  // The error of the last entry; empty after one that succeeded.
  QString error_text() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  window_port& main_;
  QLineEdit* Edit1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* error_label_ = nullptr;
};

}  // namespace kav
