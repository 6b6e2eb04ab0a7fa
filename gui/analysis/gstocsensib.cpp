/*
 * Collects a matrix, an optional variable and a number of time steps, runs the stochastic
 * sensitivities with them and shows the averages. The members matrix_, variable_ and steps_ hold
 * the accepted entries: check_edits fills them from the edits and show_state writes them back. The
 * dialog passes itself to the driver as the sink, so the results arrive through stochastic, not as
 * a return value.
 */
#include "gstocsensib.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "gsensib.h"
#include "jengine.h"
#include "jmath_eigen.h"
#include "jmatrix_sens.h"
#include "jstatus_timing.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
constexpr std::string_view prefix_stochastic = "Stochastic sensitivities - ";
const QRect stocsensib_design(40, 200, 804, 382);
constexpr int32_t default_steps = 100;

enum class steps_text { integer, not_integer };

// An integer as typed, with an optional minus sign (so that "-5" is an
// integer, refused as not positive).
steps_text read_steps(const std::string& text, int32_t& steps) {
  const bool negative = !text.empty() && text[0] == '-';
  int32_t magnitude = 0;
  // The sign is cut off before the digits are read. On failure steps is left untouched, so the
  // caller must look at the returned value first.
  if (!read_integer(std::string_view(text).substr(negative ? 1 : 0), magnitude))
    return steps_text::not_integer;
  // For "-5" the magnitude is 5 and steps becomes -5, which check_edits then refuses.
  steps = negative ? -magnitude : magnitude;
  return steps_text::integer;
}

QPushButton* plain_button(QWidget* parent, const char* name, const char* caption) {
  QPushButton* button = make_button(parent, name, caption);
  // Return in an edit does nothing special in this dialog.
  button->setAutoDefault(false);
  return button;
}
}  // namespace

tform_stocsensib::tform_stocsensib(analysis_port& main)
    : tform_analysis(main, QStringLiteral("STOCHASTIC SENSITIVITIES"), stocsensib_design) {
  setObjectName(QStringLiteral("tform_stocsensib"));
  create_components();
}

void tform_stocsensib::create_components() {
  // The shared helper builds the result edits and grids and their layout; the members only keep
  // pointers to them. The panel with the step count and buttons is added to that same layout
  // further down.
  const sensitivity_components c =
      make_sensitivity_components(this, "label_lambda_moy", "Mean Lambda", "Edit_lambda_moy");
  QGridLayout* layout = c.layout;
  Edit_mat = c.Edit_mat;
  Edit_lambda_moy = c.Edit_lambda;
  Edit_sens_x = c.Edit_sens_x;
  Edit_sens_x_tot = c.Edit_sens_x_tot;
  Edit_elas_x_tot = c.Edit_elas_x_tot;
  StringGrid_sens = c.StringGrid_sens;
  StringGrid_elas = c.StringGrid_elas;

  auto* Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* panel_layout = new QHBoxLayout(Panel1);
  panel_layout->addWidget(make_label(Panel1, "label_nb_cyc", "Number of time steps"));
  edit_nb_cyc = make_edit(Panel1, "edit_nb_cyc", false);
  panel_layout->addWidget(edit_nb_cyc);
  button_run = plain_button(Panel1, "button_run", "Run");
  button_init = plain_button(Panel1, "button_init", "Init");
  panel_layout->addWidget(button_run);
  panel_layout->addWidget(button_init);
  panel_layout->addStretch(1);
  layout->addWidget(Panel1, 4, 0, 1, 6);
  connect(button_run, &QPushButton::clicked, this, &tform_stocsensib::button_runClick);
  connect(button_init, &QPushButton::clicked, this, &tform_stocsensib::button_initClick);
}

void tform_stocsensib::reset_state() {
  matrix_ = first_model_matrix(eng());
  variable_ = 0;
  steps_ = default_steps;
  // One cell each until the next results, when stochastic passes the matrix size r.n to the fill.
  size_grid(*StringGrid_sens, 1, 1);
  size_grid(*StringGrid_elas, 1, 1);
}

void tform_stocsensib::show_state() {
  Edit_mat->setText(matrix_name(eng(), matrix_));
  Edit_sens_x->setText(variable_name(eng(), variable_));
  edit_nb_cyc->setText(QString::number(steps_));
}

void tform_stocsensib::activated() {
  show_state();
  // Index 0 stands for no matrix. The clearing below must follow show_state, which writes the
  // matrix edit.
  if (matrix_ != 0) return;
  error_box(prefix_stochastic, "No matrix-type model");
  Edit_mat->clear();
  Edit_lambda_moy->clear();
}

bool tform_stocsensib::check_edits() {
  const resolved mat = resolve(eng(), name_of_edit(*Edit_mat));
  if (mat.kind != tag_mat) {
    error_box(prefix_stochastic, "Unknown matrix name");
    Edit_mat->setText(matrix_name(eng(), matrix_));
    return false;
  }
  // Each entry is stored as soon as it passes, so a later refusal does not undo it: a valid matrix
  // followed by a bad variable name still changes matrix_.
  matrix_ = mat.index;
  const std::string variable = name_of_edit(*Edit_sens_x);
  // An empty edit is a valid choice meaning no single variable. It skips the lookup, and the index
  // of a default resolved goes into variable_.
  const resolved var = variable.empty() ? resolved{} : resolve(eng(), variable);
  if (!variable.empty() && var.kind != tag_var) {
    error_box(prefix_stochastic, "Unknown variable name");
    Edit_sens_x->setText(variable_name(eng(), variable_));
    return false;
  }
  variable_ = var.index;
  int32_t steps = 0;
  const char* refusal = nullptr;
  // The two refusals are kept apart: "abc" is not an integer, while "0" and "-5" are integers but
  // not positive. Either way steps_ keeps its value and is shown again.
  if (read_steps(name_of_edit(*edit_nb_cyc), steps) != steps_text::integer)
    refusal = "Number of time steps: integer expected";
  else if (steps <= 0)
    refusal = "Number of time steps: positive integer expected";
  if (refusal != nullptr) {
    error_box(prefix_stochastic, refusal);
    edit_nb_cyc->setText(QString::number(steps_));
    return false;
  }
  steps_ = steps;
  show_state();
  return true;
}

// A refused edit stops here: the user sees the value put back and runs
// again, rather than waiting for a run with values they meant to change.
void tform_stocsensib::button_runClick() {
  engine_work work(main_window());
  // The order matters: the edits are not read unless work is granted, and matrix_ is tested after
  // check_edits may have changed it.
  if (!work.granted() || !check_edits() || matrix_ == 0) return;
  analysis_status status;
  {
    // The inner block ends the life of timing right after the driver returns, before a failure
    // message is written and the dialog is marked.
    const status_timing timing(&main_window().status_window(),
                               "Stoc. sensitivities " + std::to_string(steps_));
    status = drive_stochastic(eng(), matrix_, variable_, steps_, *this);
  }
  // A failed run is reported as a line in the engine's output; the boxes are kept for refused
  // edits.
  if (!status.ok) eng().out->write_line(status.message);
  mark_shown();
}

void tform_stocsensib::stochastic(const stochastic_result& r) {
  fill_square_grid(*StringGrid_sens, r.n, r.s, "%10.4Lf");
  fill_square_grid(*StringGrid_elas, r.n, r.el, "%10.4Lf");
  Edit_lambda_moy->setText(real_text("%10.6Lg", r.mean_lambda));
  // Totals belong to a single variable. Without one both edits are emptied, so that totals from an
  // earlier run do not stay beside the new grids.
  const bool totals = variable_ != 0;
  Edit_sens_x_tot->setText(totals ? real_text("%10.4Lg", r.total) : QString());
  Edit_elas_x_tot->setText(totals ? real_text("%10.4Lg", r.total_elasticity) : QString());
}

void tform_stocsensib::button_initClick() {
  // Nothing is initialised or restarted while the engine is busy.
  if (!engine_free()) return;
  main_window().run_initExecute();
  reset_start_generator(eng());
  mark_shown();
}

}  // namespace kav
