/*
 * Runs a small calculator window that keeps a log of its successful entries. Return in the entry
 * field leads to calculate(), which normalises the text, asks the main window whether the engine
 * is busy, evaluates, and then updates either the error label or the log. Nothing survives a new
 * show of the window, as showEvent() empties all three fields.
 */
#include "gcalc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gwindow_port.h"
#include "jcalc.h"
#include "jsyntax_print.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect calc_design(610, 200, 310, 396);
}

// The owner widget is the parent, so it deletes this window with itself, while Qt::Window still
// makes it a separate top-level window.
tform_calc::tform_calc(window_port& main) : QWidget(&main.owner_widget(), Qt::Window), main_(main) {
  setWindowTitle(QStringLiteral("CALCULATOR"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Calc"), this));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  top->addWidget(Edit1, 1);
  layout->addLayout(top);
  error_label_ = new QLabel(this);
  error_label_->setObjectName(QStringLiteral("error_label"));
  error_label_->setWordWrap(true);
  error_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(error_label_);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Memo1, 1);
  place_window(*this, calc_design);
  connect(Edit1, &QLineEdit::returnPressed, this, &tform_calc::calculate);
}

void tform_calc::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Edit1->clear();
  Memo1->clear();
  error_label_->clear();
  Edit1->setFocus();
}

QString tform_calc::error_text() const { return error_label_->text(); }

void tform_calc::calculate() {
  const std::string text = calculator_text(Edit1->text().toLatin1().toStdString());
  // An empty entry leaves the log and any earlier error as they are.
  if (text.empty()) return;
  // Evaluating during a run would draw from the run's random generator.
  if (main_.refuse_when_busy()) return;
  // The kav:: prefix is needed because the member calculate() hides the free function of the same
  // name.
  const outcome<real> result = kav::calculate(main_.eng(), text);
  if (!result.ok) {
    error_label_->setText(QString::fromLatin1(result.message.c_str()));
    Edit1->setFocus();
    Edit1->selectAll();
    return;
  }
  error_label_->clear();
  // Logs the text that was evaluated, as calculator_text() returned it, which may differ from what
  // was typed.
  Memo1->appendPlainText(QString::fromLatin1(text.c_str()));
  Memo1->appendPlainText(QString::fromLatin1(("-> " + shortest_real_text(result.value)).c_str()));
  Edit1->clear();
}

}  // namespace kav
