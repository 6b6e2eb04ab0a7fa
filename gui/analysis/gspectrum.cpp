/*
 * Turns a variable name and an exponent typed by the user into a spectrum run on a power of two of
 * values. The settings variable_ and exponent_ hold the last accepted entries, and the edits are
 * only their text. The Run button passes through check_param, which copies the edits into the
 * settings, before run_spectrum reads those settings.
 */
#include "gspectrum.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "jengine.h"
#include "jinterp_series.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
const QRect spec_design(560, 120, 300, 130);
// Inclusive bounds, so a run takes from 1 << 2 = 4 to 1 << 13 = 8192 values. The text of the
// refusal box repeats both numbers.
constexpr int32_t min_exponent = 2, max_exponent = 13;
}  // namespace

tform_spec::tform_spec(analysis_port& main) : tform_analysis(main, QStringLiteral("SPECTRUM"), spec_design) {
  setObjectName(QStringLiteral("tform_spec"));
  create_components();
}

void tform_spec::create_components() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(make_label(this, "label_x_var", "Variable"), 0, 0);
  edit_var = make_edit(this, "edit_var", false);
  layout->addWidget(edit_var, 0, 1, 1, 3);
  layout->addWidget(make_label(this, "label_expo", "Number of values 2^"), 1, 0);
  edit_expo = make_edit(this, "edit_expo", false);
  layout->addWidget(edit_expo, 1, 1);
  layout->addWidget(make_label(this, "Label1", "="), 1, 2);
  edit_nb_val = make_edit(this, "edit_nb_val", true);
  layout->addWidget(edit_nb_val, 1, 3);
  button_run = make_button(this, "button_run", "Run");
  button_init = make_button(this, "button_init", "Init");
  layout->addWidget(button_init, 2, 0);
  layout->addWidget(button_run, 2, 3);
  connect(button_run, &QPushButton::clicked, this, &tform_spec::button_runClick);
  connect(button_init, &QPushButton::clicked, this, &tform_spec::button_initClick);
}

void tform_spec::reset_state() {
  // Only the variable is chosen anew; exponent_ keeps its value through a reset.
  variable_ = main_window().first_graph_variable();
  init_spectrum();
}

void tform_spec::init_spectrum() {
  edit_var->setText(variable_name(eng(), variable_));
  edit_expo->setText(QString::number(exponent_));
  edit_nb_val->setText(QString::number(1 << exponent_));
}

bool tform_spec::check_param() {
  const resolved found = resolve(eng(), name_of_edit(*edit_var));
  if (found.index == 0 || found.kind != tag_var) {
    error_box(prefix_spectrum, "unknown variable name");
    edit_var->setText(variable_name(eng(), variable_));
    return false;
  }
  int32_t e = 0;
  if (!read_integer(trim_text(edit_expo->text().toLatin1().toStdString()), e)) {
    error_box(prefix_spectrum, "Number of values 2^: integer expected");
    edit_expo->setText(QString::number(exponent_));
    return false;
  }
  if (e < min_exponent || e > max_exponent) {
    error_box(prefix_spectrum, "Number of values 2^: 2 <= exponent <= 13");
    edit_expo->setText(QString::number(exponent_));
    return false;
  }
  // Both settings are stored together, after both edits have passed. With a valid new name and
  // exponent 14, variable_ keeps its old value.
  variable_ = found.index;
  exponent_ = e;
  // Refreshes the read-only count as well: exponent 10 shows 1024.
  init_spectrum();
  return true;
}

void tform_spec::run_spectrum() {
  // Declared before the run so that it stays in scope until the function ends; if work is not
  // granted, nothing is run or marked.
  engine_work work(main_window());
  if (!work.granted()) return;
  kav_run_spectrum(eng(), &main_window().status_window(), variable_, 1 << exponent_);
  mark_shown();
}

void tform_spec::button_runClick() {
  if (check_param()) run_spectrum();
}

void tform_spec::button_initClick() { main_window().run_initExecute(); }

}  // namespace kav
