// Answers the modal boxes and file dialogs that a GUI test provokes, so that
// no test waits for a person: every few milliseconds the active modal
// widget, if any, is answered and its text recorded.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>

namespace kav::testing {

class box_closer final : public QObject {
  Q_OBJECT
 public:
  box_closer();

  // The texts of the message boxes answered so far, in order.
  QStringList texts;
  // The parent of each message box answered so far, in order.
  QList<QWidget*> parents;
  // The files chosen in the file dialogs answered so far, in order.
  QStringList chosen_files;
  // The name filter each file dialog had selected when it was answered.
  QStringList shown_filters;

  // The buttons for the next message boxes (boxes beyond the queue get OK,
  // or No when the box has no OK button).
  void answer_boxes(std::deque<QMessageBox::StandardButton> buttons) {
    buttons_ = std::move(buttons);
  }
  // The file names for the next file dialogs (an empty name cancels; a
  // dialog beyond the queue is cancelled).
  void answer_files(std::deque<QString> names) { files_ = std::move(names); }

 private:
  void answer_active_widget();

  QTimer timer_;
  std::deque<QMessageBox::StandardButton> buttons_;
  std::deque<QString> files_;
};

}  // namespace kav::testing
