/*
 * Runs the engine's properties driver on one matrix and shows each result in labels and grids as
 * the driver hands it over. The constructor builds the widgets once; run_properties then passes
 * the dialog itself as the sink, and the results arrive in classified, eigenvalues, vectors and
 * demography_found. They share matrix_, which reset_state and select_matrix set. The caption
 * tables are matched to the label arrays by position alone, so a table, its array and the list of
 * answers or values shown through it must keep one order.
 */
#include "gprop.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "jengine.h"
#include "jmatrix.h"
#include "jmatrix_demog.h"
#include "jmatrix_eigen.h"
#include "jsymb.h"

namespace kav {

namespace {
constexpr std::string_view prefix_properties = "Properties - ";
const QRect prop_design(20, 0, 1000, 332);

// In dem_designs the caption is a prefix ending in " = " to which a value is appended; in the
// other two tables it is the bare text.
struct label_design {
  const char* name;
  const char* caption;  // the design caption; results replace it
};

// The classification labels in the order of the report; their design
// captions are the report's labels.
constexpr label_design class_designs[11] = {
    {"Label_timedep", "Time dependent"}, {"Label_vecdep", "Vector dependent"},
    {"Label_random", "Random"},          {"Label_nonneg", "Non negative"},
    {"Label_pos", "Positive"},           {"label_prim", "Primitive"},
    {"Label_irr", "Irreducible"},        {"Label_leslie", "Leslie"},
    {"Label_leslie2", "Extended Leslie"}, {"Label_sizeclass", "Size classified"},
    {"Label_multi", "Multisite"}};
// An index into class_designs: entries 0 to 3 are shown for every matrix, entries from 4 on are
// blanked when the matrix has failed the non negative test. A row inserted before "Positive" moves
// this number.
constexpr int first_nonnegative_only = 4;  // Positive .. Multisite

// These captions serve only the state without results. eigenvalues() spells out its own texts, so
// a changed wording has to be changed there too.
constexpr label_design growth_designs[4] = {{"label_growth_rate", "Growth rate lambda"},
                                            {"label_r", "Intrinsic rate of increase r"},
                                            {"label_rho", "Damping ratio rho"},
                                            {"label_p", "Period P"}};

// The demographic labels and the prefixes of their captions.
constexpr label_design dem_designs[10] = {
    {"label_r0", "Net reproductive rate R0 = "},
    {"label_t0", "R0 generation time T0 = "},
    {"label_tc", "Cohort generation time Tc = "},
    {"label_tb", "Mean generation length T = "},
    {"label_s", "Demographic entropy S = "},
    {"label_e", "Demographic uncertainty E = "},
    {"label_h", "Entropy rate H = "},
    {"label_phi", "Reproductive potential Phi = "},
    {"label_sigma2", "Entropic variance Sigma2 = "},
    {"label_gamma", "Correlation index Gamma = "}};
// Counts from 0 in the row order of dem_designs, so d_h is 6 and picks "Entropy rate H = ". A new
// quantity takes the same position here, in dem_designs and in the values of demography_found.
enum dem_index { d_r0, d_t0, d_tc, d_tb, d_s, d_e, d_h, d_phi, d_sigma2, d_gamma };

QString yes_no(bool answer) { return answer ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Four significant digits, not four decimals: 0.123456 becomes 0.1235 and 123456 becomes
// 1.235e+05.
QString g4(real x) { return real_text("%1.4Lg", x); }
// An empty optional is a quantity the engine gave no value for; it is shown as a word so that it
// can't be taken for a zero.
QString g4_or_undefined(const std::optional<real>& x) {
  return x ? g4(*x) : QStringLiteral("undefined");
}

// The design caption without the " = " that results end with.
QString design_caption(const label_design& d) {
  // Trimming comes first because the prefix ends in a space: "Net reproductive rate R0 = " becomes
  // "... R0 =", which then matches " =" and loses those two characters. Without the trim the test
  // would fail and the equals sign would stay.
  QString caption = QString::fromLatin1(d.caption).trimmed();
  if (caption.endsWith(QLatin1String(" ="))) caption.chop(2);
  return caption;
}
}  // namespace

tform_prop::tform_prop(analysis_port& main)
    : tform_analysis(main, QStringLiteral("MATRIX PROPERTIES"), prop_design) {
  setObjectName(QStringLiteral("Tform_prop"));
  create_components();
}

void tform_prop::create_components() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(make_label(this, "Label_matrix", "Matrix"));
  Edit_matrix = make_edit(this, "Edit_matrix", false);
  top->addWidget(Edit_matrix);
  top->addStretch(1);
  layout->addLayout(top);
  // Only Return starts a lookup; text that is typed and then left by moving the focus changes
  // nothing.
  connect(Edit_matrix, &QLineEdit::returnPressed, this, &tform_prop::select_matrix);

  auto* groups = new QHBoxLayout;
  layout->addLayout(groups, 1);

  auto* groupbox_prop = new QGroupBox(QStringLiteral("Matrix properties"), this);
  groupbox_prop->setObjectName(QStringLiteral("groupbox_prop"));
  auto* prop_layout = new QVBoxLayout(groupbox_prop);
  // The position k ties label and design together; show_classification later finds its label by
  // the same k.
  for (std::size_t k = 0; k < class_labels.size(); ++k) {
    class_labels[k] = make_label(groupbox_prop, class_designs[k].name, class_designs[k].caption);
    prop_layout->addWidget(class_labels[k]);
  }
  prop_layout->addStretch(1);
  groups->addWidget(groupbox_prop);

  auto* GroupBox_eigen = new QGroupBox(QStringLiteral("Eigenvalues, eigenvectors"), this);
  GroupBox_eigen->setObjectName(QStringLiteral("GroupBox_eigen"));
  auto* eigen_layout = new QVBoxLayout(GroupBox_eigen);
  auto* lambda_row = new QHBoxLayout;
  lambda_row->addWidget(make_label(GroupBox_eigen, "label_lambda", "Lambda"));
  edit_lambda = make_edit(GroupBox_eigen, "edit_lambda", true);
  lambda_row->addWidget(edit_lambda);
  lambda_row->addStretch(1);
  eigen_layout->addLayout(lambda_row);
  auto* grids = new QHBoxLayout;
  StringGrid_eigenval = make_grid(GroupBox_eigen, "StringGrid_eigenval", 5, 60, 20);
  StringGrid_eigenvec = make_grid(GroupBox_eigen, "StringGrid_eigenvec", 3, 60, 20);
  // Starting widths for the empty grids; resizeColumnsToContents replaces them once results are
  // filled in.
  StringGrid_eigenval->setColumnWidth(0, 30);
  StringGrid_eigenvec->setColumnWidth(0, 30);
  StringGrid_eigenvec->setColumnWidth(1, 80);
  StringGrid_eigenvec->setColumnWidth(2, 80);
  set_grid_export(*StringGrid_eigenval, "Eigenvalue", "eigenvalues");
  set_grid_export(*StringGrid_eigenvec, "Stage", "eigenvectors");
  // Each grid gets the width its columns ask (its size hint), and the two
  // share any room beyond: fixed stretch factors would split the width
  // 5 : 3 whatever the columns hold, and cut the last eigenvalue column
  // under a scroll bar while the vector grid had room to spare.
  grids->addWidget(StringGrid_eigenval);
  grids->addWidget(StringGrid_eigenvec);
  eigen_layout->addLayout(grids, 1);
  groups->addWidget(GroupBox_eigen, 1);
  // The byte b0 is the degree sign in Latin-1, so these headers must pass through fromLatin1; read
  // as UTF-8 the lone byte would be invalid.
  const char* value_headers[4] = {"Modulus", "Re", "Im", "Arg \xb0"};
  for (int col = 1; col <= 4; ++col)
    set_cell(*StringGrid_eigenval, 0, col, QString::fromLatin1(value_headers[col - 1]));
  set_cell(*StringGrid_eigenvec, 0, 1, QStringLiteral("Rep. Value"));
  set_cell(*StringGrid_eigenvec, 0, 2, QStringLiteral("Stable Dist."));

  auto* groupbox_dem = new QGroupBox(QStringLiteral("Demographic quantities"), this);
  groupbox_dem->setObjectName(QStringLiteral("groupbox_dem"));
  auto* dem_layout = new QVBoxLayout(groupbox_dem);
  for (std::size_t k = 0; k < growth_labels.size(); ++k) {
    growth_labels[k] = make_label(groupbox_dem, growth_designs[k].name, growth_designs[k].caption);
    dem_layout->addWidget(growth_labels[k]);
  }
  for (std::size_t k = 0; k < dem_labels.size(); ++k) {
    // Created empty and captioned in a second step, since design_caption yields a QString and the
    // designs' raw text still carries the equals sign.
    dem_labels[k] = make_label(groupbox_dem, dem_designs[k].name, "");
    dem_labels[k]->setText(design_caption(dem_designs[k]));
    dem_layout->addWidget(dem_labels[k]);
  }
  dem_layout->addStretch(1);
  groups->addWidget(groupbox_dem);
}

// The captions of a fresh dialog: no result of the previous model stays.
void tform_prop::reset_captions() {
  for (std::size_t k = 0; k < class_labels.size(); ++k)
    class_labels[k]->setText(QString::fromLatin1(class_designs[k].caption));
  for (std::size_t k = 0; k < growth_labels.size(); ++k)
    growth_labels[k]->setText(QString::fromLatin1(growth_designs[k].caption));
  for (std::size_t k = 0; k < dem_labels.size(); ++k) dem_labels[k]->setText(design_caption(dem_designs[k]));
}

// Picks the model's first matrix and cuts both grids down to their header row. Nothing is computed
// here; the figures come with the next run.
void tform_prop::reset_state() {
  matrix_ = first_model_matrix(eng());
  size_grid(*StringGrid_eigenval, 1, 5);
  size_grid(*StringGrid_eigenvec, 1, 3);
  reset_captions();
}

// matrix_ changes only after the name has proved to be a matrix, so a refused name leaves the
// current analysis and its figures as they were. On success the run comes before mark_shown.
void tform_prop::select_matrix() {
  const resolved found = resolve(eng(), name_of_edit(*Edit_matrix));
  if (found.kind != tag_mat) {
    error_box(prefix_properties, "unknown matrix name");
    Edit_matrix->setText(matrix_name(eng(), matrix_));
    return;
  }
  matrix_ = found.index;
  run_properties();
  mark_shown();
}

// The answers stand in the order of class_designs. With c.multisite true and c.sites 3 the last
// label reads "Multisite -> YES [3 sites]"; the site count is left out when the answer is NO.
void tform_prop::show_classification(const classification& c) {
  const bool answers[11] = {c.time_dependent,  c.vector_dependent, c.random,
                            c.nonnegative,     c.positive,         c.primitive,
                            c.irreducible,     c.leslie,           c.extended_leslie,
                            c.size_classified, c.multisite};
  for (std::size_t k = 0; k < class_labels.size(); ++k) {
    QString caption = QString::fromLatin1(class_designs[k].caption) + QStringLiteral(" -> ") +
                      yes_no(answers[k]);
    if (k == class_labels.size() - 1 && c.multisite)
      caption += QStringLiteral(" [%1 sites]").arg(c.sites);
    // Cleared after the caption is built, so it overrides whatever the answer was: for a matrix
    // with c.nonnegative false, "Positive" to "Multisite" are blank rather than NO.
    if (!c.nonnegative && k >= first_nonnegative_only) caption.clear();
    class_labels[k]->setText(caption);
  }
}

// The work object has to live to the end of the function, as it covers the whole driver call. When
// it isn't granted the window keeps its old contents. The sink base is private, so *this can be
// passed as a properties_sink only from inside the class.
void tform_prop::run_properties() {
  engine_work work(main_window());
  if (!work.granted()) return;
  const analysis_status status = drive_properties(eng(), matrix_, *this);
  // A dominant eigenvalue <= 0 gets its box, as in the property command:
  // a silent stop would leave the figures of another state on show.
  if (!status.ok) error_box(prefix_properties, status.message);
}

// Writes the name belonging to matrix_ over whatever the edit held, so edit and analysed matrix
// agree after a reset as well as after a typed name.
void tform_prop::classified(const classification& c) {
  Edit_matrix->setText(matrix_name(eng(), matrix_));
  show_classification(c);
}

// The values are read from index 1, so k serves as both eigenvalue number and grid row, with row 0
// left to the headers: n = 3 needs 4 rows. A value 0 + 1i shows modulus 1 and argument 90 degrees.
void tform_prop::eigenvalues(const dominant_eigen& d) {
  const int32_t n = d.values.n;
  size_grid(*StringGrid_eigenval, n + 1, 5);
  for (int32_t k = 1; k <= n; ++k) {
    const complex_real z = d.values.values[static_cast<std::size_t>(k)];
    const real mod = modulus(z);
    const real arg = argument_degrees(z);
    set_number_cell(*StringGrid_eigenval, k, 0, int_text("%3d", k), k);
    set_number_cell(*StringGrid_eigenval, k, 1, real_text("%10.6Lf", mod), mod);
    set_number_cell(*StringGrid_eigenval, k, 2, real_text("%10.4Lf", z.re), z.re);
    set_number_cell(*StringGrid_eigenval, k, 3, real_text("%10.4Lf", z.im), z.im);
    set_number_cell(*StringGrid_eigenval, k, 4, real_text("%10.1Lf", arg), arg);
  }
  StringGrid_eigenval->resizeColumnsToContents();
  edit_lambda->setText(real_text("%10.6Lg", d.lambda));
  growth_labels[0]->setText(QStringLiteral("Growth rate lambda = ") + real_text("%1.6Lg", d.lambda));
  growth_labels[1]->setText(QStringLiteral("Intrinsic rate of increase r = ") + g4(d.r));
  growth_labels[2]->setText(QStringLiteral("Damping ratio rho = ") + g4(d.rho));
  growth_labels[3]->setText(QStringLiteral("Period P = ") + g4(d.period) + QStringLiteral(" (Rad)"));
}

// The row count comes from the matrix, not from sv, so the rows exist even when sv is not ok;
// their cells are then blanked so that old vectors don't stand beside new eigenvalues. It must be
// called before demography_found, because it ends by clearing the demographic labels.
void tform_prop::vectors(const stable_vectors& sv) {
  const int32_t n = eng().st.mats[static_cast<std::size_t>(matrix_)].size;
  size_grid(*StringGrid_eigenvec, n + 1, 3);
  for (int32_t k = 1; k <= n; ++k) {
    set_number_cell(*StringGrid_eigenvec, k, 0, int_text("%3d", k), k);
    if (!sv.ok()) {
      set_cell(*StringGrid_eigenvec, k, 1, QString());
      set_cell(*StringGrid_eigenvec, k, 2, QString());
      continue;
    }
    const real v = sv.v[static_cast<std::size_t>(k)];
    const real w = sv.w[static_cast<std::size_t>(k)];
    set_number_cell(*StringGrid_eigenvec, k, 1, real_text("%10.4Lf", v), v);
    set_number_cell(*StringGrid_eigenvec, k, 2, real_text("%10.4Lf", w), w);
  }
  StringGrid_eigenvec->resizeColumnsToContents();
  // Without a stable distribution the general computation has nothing to
  // work on, and no demography follows: its labels stay empty.
  for (QLabel* label : dem_labels) label->clear();
}

// The general kind fills only some of the labels and has its own method. Otherwise all ten are
// written, with "undefined" for an empty value; the pointers follow the row order of dem_designs.
void tform_prop::demography_found(const demography& d) {
  if (d.kind == demography_kind::general) return show_general_demography(d);
  const std::optional<real>* values[10] = {&d.r0, &d.t0,  &d.tc,  &d.tbar,   &d.s,
                                           &d.e,  &d.h,   &d.phi, &d.sigma2, &d.gamma};
  for (std::size_t k = 0; k < dem_labels.size(); ++k)
    dem_labels[k]->setText(QString::fromLatin1(dem_designs[k].caption) + g4_or_undefined(*values[k]));
}

// Only the entropy rate and, with marked entries, R0, T0 and T. The
// messages of the chain and of R0 go to the transcript.
void tform_prop::show_general_demography(const demography& d) {
  // Clearing first means that a quantity not found below is shown as a blank label, not as
  // "undefined" or as an earlier figure.
  for (QLabel* label : dem_labels) label->clear();
  auto caption = [this](dem_index k, real value) {
    dem_labels[k]->setText(QString::fromLatin1(dem_designs[k].caption) + g4(value));
  };
  engine& e = eng();
  if (d.reducible) e.out->write_line("matrix is reducible");
  if (d.h) caption(d_h, *d.h);
  // The entropy rate above doesn't depend on marked entries, so it is shown before this exit; R0,
  // T0 and T are shown only with marks.
  if (!d.has_marks) return;
  switch (d.r0_result) {
    // Each optional is still tested, since dereferencing an empty one is undefined behaviour.
    case r0_outcome::found:
      if (d.r0) caption(d_r0, *d.r0);
      if (d.t0) caption(d_t0, *d.t0);
      break;
    case r0_outcome::no_convergence: e.out->write_line("R0 - convergence"); break;
    case r0_outcome::eigen_failure: e.out->write_line("R0 - Error in eigenvalue computation FN"); break;
    case r0_outcome::complex_dominant: e.out->write_line("R0 - No real dominant eigenvalue found"); break;
    // These two outcomes leave R0 and T0 blank without a line in the transcript.
    case r0_outcome::not_positive:
    case r0_outcome::not_computed: break;
  }
  // Outside the switch on purpose of order: T is shown whenever it has a value, even if R0 failed
  // to converge.
  if (d.tbar) caption(d_tb, *d.tbar);
}

}  // namespace kav
