/*
 * Shows lambda of a matrix with its confidence limits, in one dialog from a standard deviation per
 * matrix entry and in the other from those of up to twenty named variables. The shared base reads
 * the matrix name and z, and after a valid entry calls run_confint, which each dialog defines: it
 * fills the grid from the held figures, has the engine compute and passes the result to
 * show_result. Edits in the grids lead to the same compute step without passing through
 * run_confint. A matrix_ of 0 means that there is no matrix, and is tested before the store is
 * indexed with it.
 */
#include "gconfint.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ginput.h"
#include "jengine.h"
#include "jmatrix.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {
constexpr std::string_view prefix_confint = "Confidence Interval - ";
constexpr std::string_view prefix_confint2 = "Confidence Interval 2 - ";
const QRect confint_design(180, 400, 804, 294);
const QRect confint2_design(200, 300, 800, 230);
constexpr int column_width = 50;
constexpr int max_parameters = 20;
// Row 0 holds the column numbers, so the parameter rows start at 1 and the grid has four rows.
enum dempar_row { row_name = 1, row_value = 2, row_sigma = 3 };

// Lets the user select and edit a cell, or neither.
void set_editable(QTableWidgetItem& item, bool editable) {
  // Enabled stays set in both cases, so a cell that cannot be edited is not greyed out.
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (editable) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
  item.setFlags(flags);
}

// Undoes the read-only setting of make_grid for the whole grid; the flags given by set_editable
// then decide cell by cell. A cell can be typed in only if both allow it.
void make_editable_grid(QTableWidget& grid) {
  grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  grid.setSelectionMode(QAbstractItemView::ContiguousSelection);
}

QString shortest(real x) { return latin1(shortest_real_text(x)); }
}  // namespace

// ---- what both dialogs share ----------------------------------------------------

tform_confint_base::tform_confint_base(analysis_port& main, const QString& caption, const QRect& design,
                                       std::string_view prefix)
    : tform_analysis(main, caption, design), prefix_(prefix) {}

// The derived constructors call this and create_results with their own layout, placing their grid
// in between. Edit_mat and the result labels are null until then, so both calls must come before
// any reset or run.
void tform_confint_base::create_top(QBoxLayout& layout) {
  auto* top = new QHBoxLayout;
  top->addWidget(make_label(this, "Label_mat", "Matrix"));
  Edit_mat = make_edit(this, "Edit_mat", false);
  top->addWidget(Edit_mat);
  top->addStretch(1);
  layout.addLayout(top);
  connect(Edit_mat, &QLineEdit::returnPressed, this, &tform_confint_base::select_matrix);
}

void tform_confint_base::create_results(QBoxLayout& layout) {
  auto* results = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  // These starting texts are the ones reset_captions puts back, so a change of wording has to be
  // made in both places.
  label_lambda = make_label(this, "label_lambda", "Lambda");
  label_sigma_lambda = make_label(this, "label_sigma_lambda", "Sigma_lambda");
  label_lambda_plus = make_label(this, "label_lambda_plus", "Lambda + z*sigma");
  label_lambda_moins = make_label(this, "label_lambda_moins", "Lambda - z*sigma");
  for (QLabel* label : {label_lambda, label_sigma_lambda, label_lambda_plus, label_lambda_moins})
    left->addWidget(label);
  results->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  auto* z_row = new QHBoxLayout;
  z_row->addWidget(make_label(this, "label_z_alpha", "Parameter z for confidence interval "));
  edit_z_alpha = make_edit(this, "edit_z_alpha", false);
  edit_z_alpha->setMaximumWidth(80);
  z_row->addWidget(edit_z_alpha);
  z_row->addStretch(1);
  right->addLayout(z_row);
  label_confidence = make_label(this, "label_confidence", "Confidence");
  right->addWidget(label_confidence);
  right->addStretch(1);
  results->addLayout(right, 1);
  layout.addLayout(results);
  connect(edit_z_alpha, &QLineEdit::returnPressed, this, &tform_confint_base::set_z);
}

void tform_confint_base::reset_captions() {
  label_lambda->setText(QStringLiteral("Lambda"));
  label_sigma_lambda->setText(QStringLiteral("Sigma_lambda"));
  label_lambda_plus->setText(QStringLiteral("Lambda + z*sigma"));
  label_lambda_moins->setText(QStringLiteral("Lambda - z*sigma"));
  label_confidence->setText(QStringLiteral("Confidence"));
}

void tform_confint_base::reset_state() {
  // Set before a derived reset_state continues, because the default standard deviations are chosen
  // for this matrix.
  matrix_ = first_model_matrix(main_window().eng());
  z_ = 1;
  // The figures of the previous model mean nothing for the new one.
  reset_captions();
}

void tform_confint_base::confint_error(std::string_view message) { error_box(prefix_, message); }

// Also reports the lack of a matrix in a box, so it belongs at the start of a run and not in a
// silent test; cell_edited and read_parameters compare matrix_ themselves.
bool tform_confint_base::has_matrix() {
  if (matrix_ != 0) return true;
  confint_error("No matrix-type model");
  Edit_mat->clear();
  return false;
}

// Shows as much as the result holds: a failed eigen computation gives a box and no new figures,
// missing vectors give nothing, and a result that is not computed gives lambda alone. The patterns
// keep six significant digits: 1.23456789 appears as 1.23457, with three blanks before it where
// the width is 10.
void tform_confint_base::show_result(const confint_result& r) {
  if (r.status != eigen_status::ok) {
    confint_error(eigen_status_message(r.status));
    return;
  }
  if (!r.vectors_ok) return;
  label_lambda->setText(QStringLiteral("lambda = ") + real_text("%1.6Lg", r.lambda));
  if (!r.computed) return;
  label_sigma_lambda->setText(QStringLiteral("Sigma_lambda = ") + real_text("%10.6Lg", r.sigma_lambda));
  label_lambda_plus->setText(QStringLiteral("Lambda + z*sigma = ") + real_text("%10.6Lg", r.upper));
  label_lambda_moins->setText(QStringLiteral("Lambda - z*sigma = ") + real_text("%10.6Lg", r.lower));
  label_confidence->setText(latin1(confidence_text(r.confidence)));
}

// Writes the held z back, which replaces a refused text and refills the edit after a compilation
// has emptied it.
void tform_confint_base::show_z() { edit_z_alpha->setText(shortest(z_)); }

void tform_confint_base::select_matrix() {
  if (!engine_free()) return;
  engine& e = eng();
  const resolved named = resolve(e, name_of_edit(*Edit_mat));
  if (named.kind != tag_mat) {
    confint_error("Matrix: unknown matrix name");
    // The refused name was never stored, so the edit goes back to the matrix whose figures are
    // still shown.
    Edit_mat->setText(matrix_name(e, matrix_));
    return;
  }
  // Return on the name already current only runs again; the standard deviations typed for that
  // matrix are kept, since matrix_selected would replace them by the defaults.
  if (named.index != matrix_) {
    matrix_ = named.index;
    matrix_selected();
  }
  run_confint();
  // This run did not come through event(), so the model must be recorded here, or the next
  // activation would repeat it.
  mark_shown();
}

void tform_confint_base::set_z() {
  if (!engine_free()) return;
  const std::optional<real> typed = typed_real(edit_z_alpha->text());
  if (!typed) {
    confint_error("Parameter z: number expected");
    show_z();
    return;
  }
  // Reached only with a number; a text that is none leaves the old z in force and starts no run.
  z_ = *typed;
  run_confint();
  mark_shown();
}

// ---- standard deviations of the entries ------------------------------------------

tform_confint::tform_confint(analysis_port& main)
    : tform_confint_base(main, QStringLiteral("CONFIDENCE INTERVAL"), confint_design, prefix_confint) {
  setObjectName(QStringLiteral("tform_confint"));
  auto* layout = new QVBoxLayout(this);
  create_top(*layout);
  layout->addWidget(make_label(this, "Label_sens", "Sigma"));
  stringgrid_sigma = make_grid(this, "stringgrid_sigma", 2, column_width, 20);
  make_editable_grid(*stringgrid_sigma);
  layout->addWidget(stringgrid_sigma, 1);
  create_results(*layout);
  // itemChanged is emitted for the program's own writes as well as the user's, which is why each
  // write to this grid is made under filling_.
  connect(stringgrid_sigma, &QTableWidget::itemChanged, this, &tform_confint::cell_edited);
}

void tform_confint::reset_state() {
  // The base must choose the matrix first, as matrix_selected takes the defaults for the one now
  // held.
  tform_confint_base::reset_state();
  matrix_selected();
}

void tform_confint::matrix_selected() {
  // Standard deviations belong to the entries of one matrix: a newly
  // selected matrix starts from the defaults, as after a compilation.
  sigma_ = matrix_ != 0 ? default_entry_sigmas(main_window().eng(), matrix_) : result_matrix{};
}

void tform_confint::run_confint() {
  if (!has_matrix()) return;
  const int32_t n = eng().st.mats[static_cast<std::size_t>(matrix_)].size;
  // Without this, each text or flag set below would call cell_edited, which would compute from a
  // half-filled grid.
  filling_ = true;
  size_grid(*stringgrid_sigma, n + 1, n + 1);
  for (int32_t k = 1; k <= n; ++k) {
    set_cell(*stringgrid_sigma, 0, k, QString::number(k));
    set_cell(*stringgrid_sigma, k, 0, QString::number(k));
  }
  // Repeated at each run, because size_grid may have added items that still have Qt's default
  // flags, with which even a header cell could be edited.
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= n; ++col) set_editable(*stringgrid_sigma->item(row, col), row > 0 && col > 0);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      set_cell(*stringgrid_sigma, i, j, real_text("%10.4Lf", sigma_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
  fit_columns(*stringgrid_sigma, column_width);
  filling_ = false;
  compute();
  show_z();
}

// Reads the grid back into sigma_ before computing, so the result matches what the user sees: a
// held 0.123456 is written by run_confint as 0.1235, and 0.1235 is then used. A cell that is not a
// number leaves its held value unchanged.
void tform_confint::compute() {
  engine& e = eng();
  const int32_t n = e.st.mats[static_cast<std::size_t>(matrix_)].size;
  // The cells as shown: sigma keeps the decimals the grid shows.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (const std::optional<real> x = typed_real(cell_text(*stringgrid_sigma, i, j)))
        sigma_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = *x;
  Edit_mat->setText(matrix_name(e, matrix_));
  show_result(confint_entries(e, matrix_, sigma_, z_));
}

void tform_confint::cell_edited(QTableWidgetItem* item) {
  // Only the user's edits: not the dialog's own writing, nor the emptying
  // of the grid while a compilation resets the dialog (the engine is busy
  // then, and the matrix index held is void).
  if (filling_ || matrix_ == 0 || main_window().busy()) return;
  const int row = item->row();
  const int col = item->column();
  const int32_t n = eng().st.mats[static_cast<std::size_t>(matrix_)].size;
  // Ignores the header cells and any cell outside the current matrix, for which sigma_ has no
  // entry to change.
  if (row < 1 || col < 1 || row > n || col > n) return;
  // A reference into sigma_: it supplies the last good value if the text is refused and takes the
  // new one otherwise.
  real& held = sigma_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  const std::optional<real> typed = typed_real(item->text());
  if (!typed) {
    confint_error("Sigma: number expected");
    // Putting the old text back emits itemChanged again; the flag keeps that from being taken for
    // another edit.
    filling_ = true;
    item->setText(real_text("%10.4Lf", held));
    filling_ = false;
    return;
  }
  held = *typed;
  // The grid is not refilled, so a typed 0.25 stays as it is until the next run_confint writes it
  // as 0.2500.
  compute();
  mark_shown();
}

// ---- standard deviations of demographic parameters ----------------------------------

tform_confint2::tform_confint2(analysis_port& main)
    : tform_confint_base(main, QStringLiteral("CONFIDENCE INTERVAL 2"), confint2_design, prefix_confint2) {
  setObjectName(QStringLiteral("tform_confint2"));
  auto* layout = new QVBoxLayout(this);
  create_top(*layout);
  layout->addWidget(make_label(this, "Label_dempar", "Demographic parameters"));
  auto* grid_row = new QHBoxLayout;
  stringgrid_dempar = make_grid(this, "stringgrid_dempar", max_parameters + 1, column_width, 20);
  make_editable_grid(*stringgrid_dempar);
  stringgrid_dempar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // make_grid starts with one row; the other three and their items must exist before set_editable
  // is applied to them.
  size_grid(*stringgrid_dempar, 4, max_parameters + 1);
  for (int col = 1; col <= max_parameters; ++col) set_cell(*stringgrid_dempar, 0, col, QString::number(col));
  set_cell(*stringgrid_dempar, row_name, 0, QStringLiteral("Name"));
  set_cell(*stringgrid_dempar, row_value, 0, QStringLiteral("Value"));
  set_cell(*stringgrid_dempar, row_sigma, 0, QStringLiteral("Sigma"));
  // Only the names and the standard deviations are typed.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col <= max_parameters; ++col)
      set_editable(*stringgrid_dempar->item(row, col), col > 0 && (row == row_name || row == row_sigma));
  // Four rows of 20 pixels, the scroll bar and 4 more pixels. The bar is always shown: 21 columns
  // of 50 pixels take 1050, more than the design width of 800.
  stringgrid_dempar->setFixedHeight(4 * 20 + stringgrid_dempar->horizontalScrollBar()->sizeHint().height() + 4);
  grid_row->addWidget(stringgrid_dempar, 1);
  auto* button_ok = new QPushButton(QStringLiteral("OK"), this);
  button_ok->setObjectName(QStringLiteral("button_ok"));
  grid_row->addWidget(button_ok);
  layout->addLayout(grid_row);
  create_results(*layout);
  // Typing in this grid has no effect by itself; names and standard deviations are read together
  // when OK is pressed.
  connect(button_ok, &QPushButton::clicked, this, &tform_confint2::read_parameters);
}

void tform_confint2::reset_state() {
  tform_confint_base::reset_state();
  // The parameters hold variable indices, which a new compilation makes void.
  parameters_.clear();
}

// Writes all twenty columns, blanking those beyond the list. The list has no gaps, so names typed
// in columns 1 and 4 come back in columns 1 and 2; column col shows element col - 1, since column
// 0 holds the row labels.
void tform_confint2::fill_grid() {
  const engine& e = eng();
  for (int col = 1; col <= max_parameters; ++col) {
    const bool used = col <= static_cast<int>(parameters_.size());
    const confint_parameter* p = used ? &parameters_[static_cast<std::size_t>(col - 1)] : nullptr;
    set_cell(*stringgrid_dempar, row_name, col, used ? variable_name(e, p->var) : QString());
    set_cell(*stringgrid_dempar, row_value, col,
             used ? latin1(format_real(e, e.st.vars[static_cast<std::size_t>(p->var)].value)) : QString());
    set_cell(*stringgrid_dempar, row_sigma, col, used ? latin1(format_real(e, p->sigma)) : QString());
  }
  fit_columns(*stringgrid_dempar, column_width);
}

void tform_confint2::run_confint() {
  if (!has_matrix()) return;
  // Refilled at each run, so that the Value row follows the variables as the model moves. Names
  // typed but not yet confirmed with OK are replaced by the held list.
  fill_grid();
  compute();
  show_z();
}

void tform_confint2::compute() {
  engine& e = eng();
  Edit_mat->setText(matrix_name(e, matrix_));
  show_result(confint_parameters(e, matrix_, parameters_, z_));
}

void tform_confint2::read_parameters() {
  if (!engine_free()) return;
  engine& e = eng();
  // Collected apart from parameters_, so an error in any column leaves the held list and the shown
  // result as they were, with the typed texts still in the grid to correct.
  std::vector<confint_parameter> read;
  for (int col = 1; col <= max_parameters; ++col) {
    const QString name = cell_text(*stringgrid_dempar, row_name, col);
    // An empty name skips the column, even if a standard deviation stands below it.
    if (name.isEmpty()) continue;
    // The name as typed: no case folding, no trimming.
    const resolved named = resolve(e, name.toLatin1().toStdString());
    if (named.kind != tag_var) {
      confint_error("unknown variable name");
      return;
    }
    const std::optional<real> sigma = typed_real(cell_text(*stringgrid_dempar, row_sigma, col));
    if (!sigma) {
      confint_error("Sigma: number expected");
      return;
    }
    read.push_back({named.index, *sigma});
  }
  parameters_ = std::move(read);
  // Without a matrix the list is kept but nothing is computed, and no box appears.
  if (matrix_ == 0) return;
  fill_grid();
  compute();
  mark_shown();
}

}  // namespace kav
