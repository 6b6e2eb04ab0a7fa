/*
 * Polls every 5 ms for the active modal widget. The timer also fires inside a box's own event
 * loop, so the box is answered while the code that opened it still waits. Each answer takes the
 * front of a queue.
 */
#include "box_closer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>

namespace kav::testing {

box_closer::box_closer() {
  connect(&timer_, &QTimer::timeout, this, &box_closer::answer_active_widget);
  timer_.start(5);
}

void box_closer::answer_active_widget() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    // Recorded before the click, which ends the box.
    texts.push_back(box->text());
    parents.push_back(box->parentWidget());
    QMessageBox::StandardButton button = QMessageBox::Ok;
    if (!buttons_.empty()) {
      button = buttons_.front();
      buttons_.pop_front();
    } else if (box->button(QMessageBox::Ok) == nullptr) {
      button = QMessageBox::No;
    }
    if (QAbstractButton* press = box->button(button)) press->click();
    else box->reject();
    return;
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    shown_filters.push_back(dialog->selectedNameFilter());
    QString name;
    if (!files_.empty()) {
      name = files_.front();
      files_.pop_front();
    }
    chosen_files.push_back(name);
    if (name.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(name);
    // QFileDialog's accept is protected and QDialog's is public; the virtual call still reaches
    // the former.
    static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own accept
  }
}

}  // namespace kav::testing
