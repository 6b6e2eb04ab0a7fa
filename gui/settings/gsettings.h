// What the three settings dialogs of kav (run, graph and text settings)
// have in common: a modeless window with the buttons OK, Cancel and Apply,
// whose fields are filled from the current settings whenever it is shown,
// and again on activation only when the settings changed meanwhile (so
// that closing an error box, which activates the dialog again, leaves what
// the user typed). Apply checks the fields in a fixed order and reports the
// first failure in an error box that starts with the dialog's prefix;
// otherwise it stores them. OK applies and closes unless Apply failed;
// Cancel closes without storing.
#pragma once

#include <QDialog>
#include <QString>

class QBoxLayout;
class QLineEdit;

namespace kav {

class settings_dialog : public QDialog {
  Q_OBJECT
 public:
  // `prefix` starts every error box ("Run settings - ", ...).
  settings_dialog(const QString& prefix, QWidget* parent);

  // Fields := the current settings.
  virtual void fill() = 0;
  // Checks and stores the fields; false after the error box of the first
  // failed check.
  virtual bool apply() = 0;

  void okClick();
  void cancelClick() { close(); }
  void applyClick() { apply(); }

  // Shows the dialog (or brings it forward) with fresh fields.
  void open_dialog();

 protected:
  // The modal error box: the prefix and the message; returns false so that
  // a failed check ends with `return refuse(...)`.
  bool refuse(const QString& message);
  // Puts the button row OK, Cancel, Apply under the layout.
  void add_buttons(QBoxLayout& layout);
  // The stored settings the fields show, as one text: a change of it
  // between two activations means the fields must be filled afresh.
  virtual QString stored_settings() const = 0;
  // fill(), noting which settings the fields now show.
  void refill();
  // The dialog became the active window: the fields are filled afresh when
  // the stored settings changed since they were filled; typed text stays.
  virtual void activated();
  void changeEvent(QEvent* event) override;

 private:
  QString prefix_;
  QString shown_settings_;
};

// Readers of the dialogs' fields, as the commands read their arguments:
// an integer has no sign, a real an optional "-" and one "." and no
// exponent. Surrounding blanks are ignored.
bool field_integer(const QLineEdit& edit, int32_t& value);
bool field_real(const QLineEdit& edit, long double& value);

}  // namespace kav
