/*
 * Shows the sensitivities and elasticities of one matrix in edits and two grids. run_sensitivities
 * passes the dialog as sink to drive_sensitivities, and the result comes back through
 * sensitivities(). matrix_ and variable_ say what is analysed, with variable_ 0 standing for the
 * entries themselves; each select method changes one of them and runs again. The widgets are built
 * by a free function, so that a dialog of another class can have the same upper part.
 */
#include "gsensib.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "jengine.h"
#include "jmatrix_sens.h"
#include "jsymb.h"

namespace kav {

namespace {
constexpr std::string_view prefix_sensitivities = "Sensitivities - ";
const QRect sensib_design(140, 360, 804, 294);
}  // namespace

tform_sensib::tform_sensib(analysis_port& main)
    : tform_analysis(main, QStringLiteral("SENSITIVITIES"), sensib_design) {
  setObjectName(QStringLiteral("tform_sensib"));
  create_components();
}

// The dialog must not have a layout yet, since a QWidget takes only one and this installs it. The
// struct carries plain pointers and owns nothing. Its layout member lets the caller add rows below
// row 3.
sensitivity_components make_sensitivity_components(QWidget* dialog, const char* lambda_label,
                                                   const char* lambda_caption,
                                                   const char* lambda_edit) {
  sensitivity_components c;
  auto* layout = new QGridLayout(dialog);
  c.layout = layout;
  layout->addWidget(make_label(dialog, "Label_mat", "Matrix"), 0, 0);
  c.Edit_mat = make_edit(dialog, "Edit_mat", false);
  layout->addWidget(c.Edit_mat, 0, 1);
  layout->addWidget(make_label(dialog, lambda_label, lambda_caption), 0, 2);
  c.Edit_lambda = make_edit(dialog, lambda_edit, true);
  layout->addWidget(c.Edit_lambda, 0, 3);
  layout->addWidget(make_label(dialog, "Label_sens_x", "Sensitivity to variable"), 1, 0);
  c.Edit_sens_x = make_edit(dialog, "Edit_sens_x", false);
  layout->addWidget(c.Edit_sens_x, 1, 1);
  layout->addWidget(make_label(dialog, "Label_sens_x_tot", "Total sensitivity "), 1, 2);
  c.Edit_sens_x_tot = make_edit(dialog, "Edit_sens_x_tot", true);
  layout->addWidget(c.Edit_sens_x_tot, 1, 3);
  layout->addWidget(make_label(dialog, "Label_elas_x_tot", "Total elasticity"), 1, 4);
  c.Edit_elas_x_tot = make_edit(dialog, "Edit_elas_x_tot", true);
  layout->addWidget(c.Edit_elas_x_tot, 1, 5);
  // The six columns are split in halves: columns 0 to 2 for sensitivities, 3 to 5 for
  // elasticities, with each grid under its label.
  layout->addWidget(make_label(dialog, "Label_sens", "Sensitivities"), 2, 0, 1, 3);
  layout->addWidget(make_label(dialog, "Label_elas", "Elasticities"), 2, 3, 1, 3);
  c.StringGrid_sens = make_grid(dialog, "StringGrid_sens", 1, 50, 20);
  c.StringGrid_elas = make_grid(dialog, "StringGrid_elas", 1, 50, 20);
  c.StringGrid_sens->setColumnWidth(0, 30);
  c.StringGrid_elas->setColumnWidth(0, 30);
  set_grid_export(*c.StringGrid_sens, "row", "sensitivities");
  set_grid_export(*c.StringGrid_elas, "row", "elasticities");
  layout->addWidget(c.StringGrid_sens, 3, 0, 1, 3);
  layout->addWidget(c.StringGrid_elas, 3, 3, 1, 3);
  // Only the row of the grids has a stretch factor, so it takes the spare height when the dialog
  // grows.
  layout->setRowStretch(3, 1);
  return c;
}

// Copies the pointers into members and connects the signals here, because the slots belong to this
// class and the shared function knows only a QWidget.
void tform_sensib::create_components() {
  const sensitivity_components c =
      make_sensitivity_components(this, "Label_lambda", "Lambda", "Edit_lambda");
  Edit_mat = c.Edit_mat;
  Edit_lambda = c.Edit_lambda;
  Edit_sens_x = c.Edit_sens_x;
  Edit_sens_x_tot = c.Edit_sens_x_tot;
  Edit_elas_x_tot = c.Edit_elas_x_tot;
  StringGrid_sens = c.StringGrid_sens;
  StringGrid_elas = c.StringGrid_elas;
  connect(Edit_mat, &QLineEdit::returnPressed, this, &tform_sensib::select_matrix);
  connect(Edit_sens_x, &QLineEdit::returnPressed, this, &tform_sensib::select_variable);
}

// variable_ is dropped together with matrix_: both are indices into the model, and one kept from a
// previous model could name something else.
void tform_sensib::reset_state() {
  matrix_ = first_model_matrix(eng());
  variable_ = 0;
  size_grid(*StringGrid_sens, 1, 1);
  size_grid(*StringGrid_elas, 1, 1);
}

// variable_ is kept, so a newly named matrix is analysed for the same variable. A refused name
// leaves matrix_ and the figures alone and puts the current name back.
void tform_sensib::select_matrix() {
  const resolved found = resolve(eng(), name_of_edit(*Edit_mat));
  if (found.kind != tag_mat) {
    error_box(prefix_sensitivities, "Matrix: unknown matrix name");
    Edit_mat->setText(matrix_name(eng(), matrix_));
    return;
  }
  matrix_ = found.index;
  run_sensitivities();
  mark_shown();
}

// An empty edit is a valid choice, not an error: it sets variable_ to 0 and returns to the
// sensitivities to the entries. Any other text must resolve to a variable, or the current one
// stays.
void tform_sensib::select_variable() {
  const std::string name = name_of_edit(*Edit_sens_x);
  if (name.empty()) {
    variable_ = 0;
  } else {
    const resolved found = resolve(eng(), name);
    if (found.kind != tag_var) {
      error_box(prefix_sensitivities, "Variable: unknown variable name");
      Edit_sens_x->setText(variable_name(eng(), variable_));
      return;
    }
    variable_ = found.index;
  }
  run_sensitivities();
  mark_shown();
}

void tform_sensib::run_sensitivities() {
  engine_work work(main_window());
  if (!work.granted()) return;
  engine& e = eng();
  // Tested before the driver is called, as 0 means that there is no matrix to analyse.
  if (matrix_ == 0) {
    error_box(prefix_sensitivities, "No matrix-type model");
    Edit_mat->clear();
    Edit_lambda->clear();
    return;
  }
  // Written before the run, so the edit names the matrix concerned even when the driver ends with
  // an error box.
  Edit_mat->setText(matrix_name(e, matrix_));
  const analysis_status status = drive_sensitivities(e, matrix_, variable_, *this);
  if (!status.ok) error_box(prefix_sensitivities, status.message);
}

// Lambda and the variable's name are updated even when r.computed is false; only the grids are
// then left alone.
void tform_sensib::sensitivities(const sensitivity_result& r) {
  const engine& e = eng();
  Edit_lambda->setText(real_text("%1.6Lg", r.lambda));
  Edit_sens_x->setText(variable_name(e, variable_));
  // Totals exist only for a named variable. With variable_ 0, or after a stopped computation, both
  // edits are emptied so that no earlier total stays beside the new lambda.
  const bool totals = variable_ != 0 && r.computed;
  Edit_sens_x_tot->setText(totals ? real_text("%10.4Lg", r.total) : QString());
  Edit_elas_x_tot->setText(totals ? real_text("%10.4Lg", r.total_elasticity) : QString());
  // A computation that stopped (its routine has reported why) leaves the
  // grids as they were.
  if (!r.computed) return;
  fill_square_grid(*StringGrid_sens, r.n, r.s, "%10.4Lf");
  fill_square_grid(*StringGrid_elas, r.n, r.el, "%10.4Lf");
}

}  // namespace kav
