// The calculator (caption "CALCULATOR"): an expression typed in Edit1 is
// evaluated with the model's current values when Return is pressed; the
// expression and its value are appended to Memo1.
#pragma once

#include <QWidget>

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

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  window_port& main_;
  QLineEdit* Edit1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace kav
