/*
 * Splits a matrix into sites and shows the renewal, reproductive and generation-time results that
 * multisite_properties computes. matrix_ and sites_ are the shared state: 0 in matrix_ means no
 * matrix, 0 in sites_ means a number still to be found by find_sites. reset_state and
 * select_matrix set the matrix, set_sites takes a typed number of sites, and run_multisite turns
 * both into a result that show_result writes to the grids. Return in either edit starts a run;
 * text typed without Return has no effect.
 */
#include "gmulti.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ginput.h"
#include "jengine.h"
#include "jmatrix.h"
#include "jmatrix_multi.h"
#include "jsymb.h"

namespace kav {

namespace {
constexpr std::string_view prefix_multisite = "Multisite - ";
const QRect multi_design(28, 0, 980, 674);
// Both the starting width given to make_grid and the least width that fit_columns keeps.
constexpr int column_width = 50;

// A grid of the dialog: 1 fixed row and column, default column width 50,
// row height 20.
QTableWidget* multi_grid(QWidget* parent, const char* name, int cols) {
  QTableWidget* grid = make_grid(parent, name, cols, column_width, 20);
  grid->setProperty("csv_corner", QStringLiteral("Site"));
  return grid;
}

// An (k + 1) x (k + 1) grid of a site-by-site matrix.
void show_sites_matrix(QTableWidget& grid, int32_t k, const result_matrix& x) {
  fill_square_grid(grid, k, x, "%10.4Lf");
  fit_columns(grid, column_width);
}

// Ages by sites: cell (0, 0) "Age\Site", sites across, ages down.
void show_ages_by_sites(QTableWidget& grid, int32_t r, int32_t k, const result_matrix& x) {
  // One more row and column than the data, for the headings: 3 ages and 2 sites give a 4 x 3 grid.
  size_grid(grid, r + 1, k + 1);
  set_cell(grid, 0, 0, QStringLiteral("Age\\Site"));
  for (int32_t s = 1; s <= k; ++s) set_cell(grid, 0, s, QString::number(s));
  for (int32_t a = 1; a <= r; ++a) {
    set_index_cell(grid, a, 0, a);
    for (int32_t s = 1; s <= k; ++s)
    {
      // Ages and sites count from 1 in x, so x[a][s] goes to cell (a, s) with no shift past the
      // headings.
      const real v = x[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)];
      set_number_cell(grid, a, s, real_text("%10.4Lf", v), v);
    }
  }
  fit_columns(grid, column_width);
}

// A label above its grid, in a column of a group box.
void add_grid(QGridLayout& layout, int col, QWidget* parent, const char* label_name, const char* caption,
              QTableWidget* grid) {
  layout.addWidget(make_label(parent, label_name, caption), 0, col);
  layout.addWidget(grid, 1, col);
}

// A label and its read-only edit on one row.
QLineEdit* add_total(QVBoxLayout& layout, QWidget* parent, const char* label_name, const char* caption,
                     const char* edit_name) {
  auto* row = new QHBoxLayout;
  row->addWidget(make_label(parent, label_name, caption));
  QLineEdit* edit = make_edit(parent, edit_name, true);
  edit->setMaximumWidth(120);
  row->addWidget(edit);
  row->addStretch(1);
  layout.addLayout(row);
  return edit;
}
}  // namespace

tform_multi::tform_multi(analysis_port& main)
    : tform_analysis(main, QStringLiteral("MULTISITE"), multi_design) {
  setObjectName(QStringLiteral("tform_multi"));
  create_components();
}

void tform_multi::create_components() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(make_label(this, "Label_matrix", "Multisite matrix"));
  Edit_matrix = make_edit(this, "Edit_matrix", false);
  top->addWidget(Edit_matrix);
  top->addSpacing(20);
  top->addWidget(make_label(this, "Label_psite", "Number of sites"));
  Edit_psite = make_edit(this, "Edit_psite", false);
  Edit_psite->setMaximumWidth(60);
  top->addWidget(Edit_psite);
  top->addStretch(1);
  layout->addLayout(top);
  connect(Edit_matrix, &QLineEdit::returnPressed, this, &tform_multi::select_matrix);
  connect(Edit_psite, &QLineEdit::returnPressed, this, &tform_multi::set_sites);

  auto* GroupBox_renew = new QGroupBox(QStringLiteral("Properties"), this);
  GroupBox_renew->setObjectName(QStringLiteral("GroupBox_renew"));
  auto* renew = new QGridLayout(GroupBox_renew);
  // Two columns are only a start; the grid gets its real size from show_result, once the number of
  // sites is known.
  StringGrid_renew = multi_grid(GroupBox_renew, "StringGrid_renew", 2);
  StringGrid_vs = multi_grid(GroupBox_renew, "StringGrid_vs", 2);
  StringGrid_ws = multi_grid(GroupBox_renew, "StringGrid_ws", 2);
  add_grid(*renew, 0, GroupBox_renew, "Label_renew", "Site by site renewal matrix", StringGrid_renew);
  add_grid(*renew, 1, GroupBox_renew, "Label_vs", "Age by site reproductive value", StringGrid_vs);
  add_grid(*renew, 2, GroupBox_renew, "Label_ws", "Age by site stable distribution", StringGrid_ws);
  layout->addWidget(GroupBox_renew, 3);

  auto* GroupBox_r0tb = new QGroupBox(QStringLiteral("R0, Tbar"), this);
  GroupBox_r0tb->setObjectName(QStringLiteral("GroupBox_r0tb"));
  auto* r0tb = new QHBoxLayout(GroupBox_r0tb);
  auto* r0_column = new QVBoxLayout;
  r0_column->addWidget(make_label(GroupBox_r0tb, "Label_r0", "Site by site net reproductive rate"));
  StringGrid_r0 = multi_grid(GroupBox_r0tb, "StringGrid_r0", 2);
  r0_column->addWidget(StringGrid_r0, 1);
  Edit_r0_tot = add_total(*r0_column, GroupBox_r0tb, "Label_r0_tot", "Multisite net reproductive rate R0",
                          "Edit_r0_tot");
  Edit_tr0 = add_total(*r0_column, GroupBox_r0tb, "Label_tr0", "Generation time associated with R0",
                       "Edit_tr0");
  r0tb->addLayout(r0_column, 1);
  auto* tbar_column = new QVBoxLayout;
  tbar_column->addWidget(make_label(GroupBox_r0tb, "Label_tbar", "Site by site mean generation length"));
  StringGrid_tbar = multi_grid(GroupBox_r0tb, "StringGrid_tbar", 2);
  tbar_column->addWidget(StringGrid_tbar, 1);
  Edit_tbar_tot = add_total(*tbar_column, GroupBox_r0tb, "Label_tbar_tot",
                            "Multisite mean generation length Tbar", "Edit_tbar_tot");
  r0tb->addLayout(tbar_column, 1);
  layout->addWidget(GroupBox_r0tb, 3);

  auto* GroupBox_newborn = new QGroupBox(QStringLiteral("Newborn"), this);
  GroupBox_newborn->setObjectName(QStringLiteral("GroupBox_newborn"));
  auto* newborn = new QGridLayout(GroupBox_newborn);
  StringGrid_longterm = multi_grid(GroupBox_newborn, "StringGrid_longterm", 2);
  // Unlike the grids from multi_grid, this one keeps three columns for any number of sites (site,
  // reproductive value, stable distribution); only its rows vary.
  StringGrid_v0_w0 = make_grid(GroupBox_newborn, "StringGrid_v0_w0", 3, 60, 20);
  StringGrid_v0_w0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  add_grid(*newborn, 0, GroupBox_newborn, "Label_longterm", "Site by site long-term transitions of newborn",
           StringGrid_longterm);
  add_grid(*newborn, 1, GroupBox_newborn, "Label_v0_w0",
           "Site reproductive value and stable distribution of newborn", StringGrid_v0_w0);
  // The headings are written only here; show_result resizes the grid without writing them again,
  // so row 0 has to survive size_grid.
  set_cell(*StringGrid_v0_w0, 0, 1, QStringLiteral("Rep. Value"));
  set_cell(*StringGrid_v0_w0, 0, 2, QStringLiteral("Stable Dist."));
  fit_columns(*StringGrid_v0_w0, 60);
  layout->addWidget(GroupBox_newborn, 2);
}

void tform_multi::reset_state() {
  const engine& e = main_window().eng();
  matrix_ = first_model_matrix(e);
  // Cleared first, so that a missing matrix or a failed search leaves 0. No box is shown here;
  // run_multisite reports either case.
  sites_ = 0;
  if (matrix_ == 0) return;
  const matrix_record& mat = e.st.mats[static_cast<std::size_t>(matrix_)];
  const site_search found = find_sites(mat.size, mat.value);
  if (found.found) sites_ = found.sites;
}

void tform_multi::multisite_error(const std::string& message) { error_box(prefix_multisite, message); }

void tform_multi::run_multisite() {
  engine& e = eng();
  if (matrix_ == 0) {
    multisite_error("No matrix-type model");
    return;
  }
  const matrix_record& mat = e.st.mats[static_cast<std::size_t>(matrix_)];
  // A number already found or set by set_sites is kept; find_sites runs only when none is held.
  if (sites_ == 0) {
    const site_search found = find_sites(mat.size, mat.value);
    if (!found.found) {
      Edit_matrix->setText(matrix_name(e, matrix_));
      multisite_error("Matrix is not multisite");
      return;
    }
    sites_ = found.sites;
  }
  Edit_matrix->setText(matrix_name(e, matrix_));
  Edit_psite->setText(QString::number(sites_));
  const multisite_result r = multisite_properties(e, matrix_, sites_);
  // Shown before the message because a computation that stops early may still have produced the
  // renewal matrix.
  show_result(r);
  const std::string message = multisite_message(r.status, sites_);
  if (!message.empty()) multisite_error(message);
}

void tform_multi::show_result(const multisite_result& r) {
  const int32_t k = r.sites;
  // The stages are compared by order, so their enumerators must stay in the order of the
  // computation. Below renewal nothing is written; from renewal up to, but not including, complete
  // only the renewal grid is.
  if (r.reached < multisite_stage::renewal) return;
  show_sites_matrix(*StringGrid_renew, k, r.renewal);
  if (r.reached < multisite_stage::complete) return;
  size_grid(*StringGrid_v0_w0, k + 1, 3);
  for (int32_t s = 1; s <= k; ++s) {
    const real v = r.v0[static_cast<std::size_t>(s)];
    const real w = r.w0[static_cast<std::size_t>(s)];
    set_index_cell(*StringGrid_v0_w0, s, 0, s);
    set_number_cell(*StringGrid_v0_w0, s, 1, real_text("%10.6Lf", v), v);
    set_number_cell(*StringGrid_v0_w0, s, 2, real_text("%10.4Lf", w), w);
  }
  fit_columns(*StringGrid_v0_w0, 60);
  show_sites_matrix(*StringGrid_longterm, k, r.longterm);
  show_sites_matrix(*StringGrid_r0, k, r.r0mat);
  show_sites_matrix(*StringGrid_tbar, k, r.tmat);
  show_ages_by_sites(*StringGrid_vs, r.ages, k, r.vs);
  show_ages_by_sites(*StringGrid_ws, r.ages, k, r.ws);
  Edit_r0_tot->setText(real_text("%10.4Lg", r.r0));
  Edit_tr0->setText(real_text("%10.4Lg", r.t_r0));
  Edit_tbar_tot->setText(real_text("%10.4Lg", r.tbar));
}

void tform_multi::select_matrix() {
  // A false here leaves the typed text and the current matrix as they are.
  if (!engine_free()) return;
  engine& e = eng();
  const resolved named = resolve(e, name_of_edit(*Edit_matrix));
  if (named.kind != tag_mat) {
    multisite_error("Unknown matrix name");
    Edit_matrix->setText(matrix_name(e, matrix_));
    return;
  }
  matrix_ = named.index;
  // The old number belongs to the former matrix; 0 makes run_multisite search the new one.
  sites_ = 0;
  run_multisite();
  mark_shown();
}

// The order of the tests matters: the sign is checked before k is used as a divisor, and the
// remainder before is_multisite is asked. sites_ changes only when all tests pass, and each
// refusal puts the current number back in the edit.
void tform_multi::set_sites() {
  if (matrix_ == 0 || !engine_free()) return;
  engine& e = eng();
  // With no number held the edit is emptied rather than showing 0.
  const auto show_current = [&] { Edit_psite->setText(sites_ > 0 ? QString::number(sites_) : QString()); };
  const std::optional<int64_t> typed = typed_integer(Edit_psite->text());
  if (!typed) {
    multisite_error("Number of sites: integer expected");
    show_current();
    return;
  }
  if (*typed <= 0) {
    multisite_error("Number of sites: positive integer expected");
    show_current();
    return;
  }
  const matrix_record& mat = e.st.mats[static_cast<std::size_t>(matrix_)];
  // Capped while still 64-bit: 4294967298 cast straight to int32_t would become 2 and could pass.
  // A number over the limit becomes max_sites + 1, which the next line refuses.
  const int32_t k = *typed > max_sites + 1 ? max_sites + 1 : static_cast<int32_t>(*typed);
  // The quotient must be at least 2: a matrix of size 6 allows 3 sites (6 / 3 = 2) but not 4 (6 /
  // 4 = 1).
  if (k > max_sites || mat.size / k < 2) {
    multisite_error(multisite_message(multisite_status::bad_sites, k));
    show_current();
    return;
  }
  // Size 8 with 3 sites passes the quotient test (8 / 3 = 2) but leaves a remainder of 2 and stops
  // here, so is_multisite is asked only about numbers that divide the size.
  if (mat.size % k != 0 || !is_multisite(mat.size, mat.value, k)) {
    multisite_error(multisite_message(multisite_status::not_multisite, k));
    show_current();
    return;
  }
  // Being above 0, k makes run_multisite skip its own search and use the typed number.
  sites_ = k;
  run_multisite();
  mark_shown();
}

}  // namespace kav
