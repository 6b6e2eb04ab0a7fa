/*
 * Shows, for each stage of a matrix model, the mean and variance of six age and life-span figures
 * in a grid, together with the matrix's lambda. The constructor builds the widgets once;
 * reset_state then picks the model's first matrix, and run_age computes and fills the grid for
 * whichever matrix matrix_ holds. Typing another name and pressing Return goes through
 * select_matrix, which changes matrix_ only for a valid matrix and runs the analysis again. The
 * panel captions are separate labels above the grid, so their widths must be set again whenever
 * the columns change.
 */
#include "gage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

#include "ginput.h"
#include "jengine.h"
#include "jmatrix.h"
#include "jmatrix_age.h"
#include "jsymb.h"

namespace kav {

namespace {
constexpr std::string_view prefix_age = "Age - ";
const QRect age_design(110, 220, 846, 330);
constexpr int column_width = 60;
constexpr int grid_columns = 1 + age_figures;

struct panel_design {
  const char* name;
  const char* caption;
};
// The order is that of the figures in an age_row, two per panel: panel k stands over row entries
// 2k (mean) and 2k + 1 (variance). Reordering one without the other would mislabel the figures.
constexpr std::array<panel_design, 6> panels = {{
    {"panel_x", "Time spent in stage"},  {"panel_a", "Age in stage"},
    {"panel_b", "Age at stable dist"},   {"panel_c", "Age from first stage"},
    {"panel_w", "Remaining life span"},  {"panel_l", "Total conditional life span"}}};

// A figure, or "undefined" (an empty field in the export).
void set_figure_cell(QTableWidget& grid, int row, int col, const std::optional<real>& x) {
  if (x) set_number_cell(grid, row, col, real_text("%10.4Lf", *x), *x);
  else set_missing_cell(grid, row, col, QStringLiteral("undefined"));
}

// The export's header: each panel's caption with Mean or Variance, since
// the grid's own header repeats them.
QStringList export_header() {
  QStringList names{QStringLiteral("Stage")};
  for (const panel_design& p : panels)
    names << QString::fromLatin1(p.caption) + QStringLiteral(" mean")
          << QString::fromLatin1(p.caption) + QStringLiteral(" variance");
  return names;
}
}  // namespace

tform_age::tform_age(analysis_port& main) : tform_analysis(main, QStringLiteral("AGE"), age_design) {
  setObjectName(QStringLiteral("Tform_age"));
  create_components();
}

void tform_age::create_components() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(make_label(this, "label_matrix", "Matrix"));
  edit_mat = make_edit(this, "edit_mat", false);
  top->addWidget(edit_mat);
  top->addSpacing(20);
  top->addWidget(make_label(this, "label_lambda", "Lambda"));
  edit_lambda = make_edit(this, "edit_lambda", true);
  top->addWidget(edit_lambda);
  top->addStretch(1);
  layout->addLayout(top);
  connect(edit_mat, &QLineEdit::returnPressed, this, &tform_age::select_matrix);

  // The panels head the column pairs: each as wide as two grid columns,
  // after the width of the stage column.
  auto* heads = new QHBoxLayout;
  // Any gap between labels would add up and push the later panels off their columns.
  heads->setSpacing(0);
  stage_head = new QWidget(this);
  heads->addWidget(stage_head);
  for (std::size_t k = 0; k < panels.size(); ++k) {
    const panel_design& p = panels[k];
    QLabel* panel = make_label(this, p.name, p.caption);
    panel_labels[k] = panel;
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    heads->addWidget(panel);
  }
  heads->addStretch(1);
  layout->addLayout(heads);

  StringGrid1 = make_grid(this, "StringGrid1", grid_columns, column_width, 20);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Row 0 holds the headings, which leaves ten blank rows until an analysis sets the real count.
  size_grid(*StringGrid1, 11, grid_columns);
  set_cell(*StringGrid1, 0, 0, QStringLiteral("Stage"));
  for (int col = 1; col < grid_columns; ++col)
    set_cell(*StringGrid1, 0, col, col % 2 == 1 ? QStringLiteral("Mean") : QStringLiteral("Variance"));
  set_grid_export(*StringGrid1, "Stage", "ages");
  set_grid_header(*StringGrid1, export_header());
  layout->addWidget(StringGrid1, 1);
  fit_grid();
}

void tform_age::fit_grid() {
  // The columns widen to show their texts whole ("Variance", the figures);
  // the panels follow them, each over its pair of columns.
  fit_columns(*StringGrid1, column_width);
  // The grid's frame shifts its first column to the right, so the spacer takes in that width too.
  stage_head->setFixedWidth(StringGrid1->columnWidth(0) + StringGrid1->frameWidth());
  for (std::size_t k = 0; k < panel_labels.size(); ++k) {
    // Column 0 is the stage, so the pairs start at 1: panel 2 covers columns 5 and 6.
    const int first = 2 * static_cast<int>(k) + 1;
    panel_labels[k]->setFixedWidth(StringGrid1->columnWidth(first) + StringGrid1->columnWidth(first + 1));
  }
}

// An index of 0 stands for no matrix, which run_age reports.
void tform_age::reset_state() { matrix_ = first_model_matrix(main_window().eng()); }

void tform_age::run_age() {
  engine& e = eng();
  if (matrix_ == 0) {
    error_box(prefix_age, "No matrix-type model");
    return;
  }
  edit_mat->setText(matrix_name(e, matrix_));
  const age_result r = age_properties(e, matrix_);
  // Lambda is also shown for a matrix that is not size-classified, although no ages follow.
  if (r.status == age_status::not_size_classified || r.status == age_status::ok)
    edit_lambda->setText(real_text("%10.6Lg", r.lambda));
  if (r.status != age_status::ok) {
    const std::string message = age_message(r.status);
    if (!message.empty()) error_box(prefix_age, message);
    return;
  }
  size_grid(*StringGrid1, r.n + 1, grid_columns);
  // Result rows are indexed by stage from 1, so stage i falls on grid row i, below the headings.
  for (int32_t i = 1; i <= r.n; ++i) {
    set_index_cell(*StringGrid1, i, 0, i);
    const age_row& row = r.rows[static_cast<std::size_t>(i)];
    for (int col = 1; col < grid_columns; ++col)
      set_figure_cell(*StringGrid1, i, col, row[static_cast<std::size_t>(col - 1)]);
  }
  fit_grid();
}

void tform_age::select_matrix() {
  if (!engine_free()) return;
  engine& e = eng();
  const resolved named = resolve(e, name_of_edit(*edit_mat));
  if (named.kind != tag_mat) {
    error_box(prefix_age, "unknown matrix name");
    // matrix_ is still the earlier choice, so the field goes back to the name that matches it.
    edit_mat->setText(matrix_name(e, matrix_));
    return;
  }
  matrix_ = named.index;
  run_age();
  mark_shown();
}

}  // namespace kav
