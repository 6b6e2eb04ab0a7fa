/*
 * Carries the life of a settings dialog: open_dialog() and activated() lead to refill(), which
 * calls the derived fill() and records stored_settings() as the state shown. Later activations
 * compare against that record. The buttons lead to the derived apply(), whose result decides
 * whether OK closes the window.
 */
#include "gsettings.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "jsyntax_text.h"

namespace kav {

namespace {
std::string field_text(const QLineEdit& edit) {
  return trim_text(edit.text().toLatin1().toStdString());
}
}  // namespace

// Qt::Window gives the dialog its own top-level window, though the parent still owns it.
settings_dialog::settings_dialog(const QString& prefix, QWidget* parent)
    : QDialog(parent, Qt::Window), prefix_(prefix) {
  setModal(false);
}

void settings_dialog::okClick() {
  if (apply()) close();
}

void settings_dialog::refill() {
  fill();
  // Recorded together with the fill: with a stale record, the next activation would refill and
  // wipe typed text.
  shown_settings_ = stored_settings();
}

void settings_dialog::activated() {
  if (stored_settings() != shown_settings_) refill();
}

void settings_dialog::open_dialog() {
  refill();
  show();
  raise();
  activateWindow();
}

bool settings_dialog::refuse(const QString& message) {
  QMessageBox::critical(this, QStringLiteral("KAV"), prefix_ + message, QMessageBox::Ok);
  return false;
}

void settings_dialog::add_buttons(QBoxLayout& layout) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* apply_button = new QPushButton(QStringLiteral("Apply"), this);
  ok->setObjectName(QStringLiteral("button_ok"));
  cancel->setObjectName(QStringLiteral("button_cancel"));
  apply_button->setObjectName(QStringLiteral("button_apply"));
  // Return typed in an edit therefore presses OK.
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(apply_button);
  layout.addLayout(row);
  connect(ok, &QPushButton::clicked, this, &settings_dialog::okClick);
  connect(cancel, &QPushButton::clicked, this, &settings_dialog::cancelClick);
  connect(apply_button, &QPushButton::clicked, this, &settings_dialog::applyClick);
}

void settings_dialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends ActivationChange on losing activation too; isActiveWindow() leaves that case out.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) activated();
}

bool field_integer(const QLineEdit& edit, int32_t& value) {
  return read_integer(field_text(edit), value);
}

bool field_real(const QLineEdit& edit, long double& value) {
  return read_number(field_text(edit), value);
}

}  // namespace kav
