/*
 * Reads a matrix, two variables and their ranges, checks them and runs the landscape of the
 * matrix's dominant eigenvalue. request_ is the state the steps share: read_names stores the
 * indices, read_ranges needs those indices for its default ranges, and check_matrix tests the
 * matrix they name, so button_execClick calls them in that order. A refused name or bound is
 * replaced in its edit by what request_ still holds. Activation runs check_matrix alone, on the
 * matrix that reset_state or the last Exec stored.
 */
#include "glandscape.h"

#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "jengine.h"
#include "jinterp_series.h"
#include "jmatrix.h"
#include "jmatrix_eigen.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
const QRect landscape_design(520, 100, 360, 300);

QString range_text(real x) { return real_text("%10.2Lf", x); }

// Empty range edits get the range around the current value, written with
// two decimals (and read back from the edits like any other entry).
void default_range(QLineEdit& min_edit, QLineEdit& max_edit, real v) {
  // One filled edit is enough to leave both alone, so a typed bound is not overwritten here.
  if (!min_edit.text().trimmed().isEmpty() || !max_edit.text().trimmed().isEmpty()) return;
  real low = v / 2, high = 3 * v / 2;
  // The two are equal when v is 0, and the range then becomes 0 to 1; v = 2 gives 1 to 3.
  if (high == low) high = 1;
  min_edit.setText(range_text(low));
  max_edit.setText(range_text(high));
}
}  // namespace

tform_landscape::tform_landscape(analysis_port& main)
    : tform_analysis(main, QStringLiteral("FITNESS LANDSCAPE"), landscape_design) {
  setObjectName(QStringLiteral("tform_landscape"));
  create_components();
}

void tform_landscape::create_components() {
  auto* layout = new QGridLayout(this);
  layout->addWidget(make_label(this, "label_mat", "Matrix"), 0, 0);
  edit_mat = make_edit(this, "edit_mat", false);
  layout->addWidget(edit_mat, 0, 1);
  layout->addWidget(make_label(this, "label_lambda", "Lambda"), 0, 2);
  edit_lambda = make_edit(this, "edit_lambda", true);
  layout->addWidget(edit_lambda, 0, 3);

  auto* Panel1 = new QGroupBox(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panel = new QGridLayout(Panel1);
  // Puts a label at col and its edit at col + 1, so the X fields start at column 0 and the Y
  // fields at column 2.
  const auto field = [Panel1, panel](int row, int col, const char* label, const char* caption, const char* name) {
    panel->addWidget(make_label(Panel1, label, caption), row, col);
    QLineEdit* edit = make_edit(Panel1, name, false);
    panel->addWidget(edit, row, col + 1);
    return edit;
  };
  edit_x = field(0, 0, "label_x", "Variable X", "edit_x");
  edit_xmin = field(1, 0, "label_xmin", "Xmin", "edit_xmin");
  edit_xmax = field(2, 0, "label_xmax", "Xmax", "edit_xmax");
  edit_y = field(0, 2, "label_y", "Variable Y", "edit_y");
  edit_ymin = field(1, 2, "label_ymin", "Ymin", "edit_ymin");
  edit_ymax = field(2, 2, "label_ymax", "Ymax", "edit_ymax");
  layout->addWidget(Panel1, 1, 0, 1, 4);

  button_exec = make_button(this, "button_exec", "Exec");
  layout->addWidget(button_exec, 2, 0);
  layout->addWidget(make_label(this, "label_lambdamin", "Lambda min"), 3, 0);
  edit_lambdamin = make_edit(this, "edit_lambdamin", true);
  layout->addWidget(edit_lambdamin, 3, 1);
  layout->addWidget(make_label(this, "label_lambdamax", "Lambda max"), 3, 2);
  edit_lambdamax = make_edit(this, "edit_lambdamax", true);
  layout->addWidget(edit_lambdamax, 3, 3);
  connect(button_exec, &QPushButton::clicked, this, &tform_landscape::button_execClick);
}

void tform_landscape::reset_state() {
  request_.matrix = first_model_matrix(eng());
  // 0 means no variable chosen: show_ranges then empties the range edits, and the next Exec fills
  // them through default_range once names are typed.
  request_.x_var = request_.y_var = 0;
  edit_mat->setText(matrix_name(eng(), request_.matrix));
}

void tform_landscape::show_ranges() {
  const engine& e = eng();
  const bool x = request_.x_var != 0, y = request_.y_var != 0;
  edit_x->setText(variable_name(e, request_.x_var));
  edit_xmin->setText(x ? range_text(request_.x_min) : QString());
  edit_xmax->setText(x ? range_text(request_.x_max) : QString());
  edit_y->setText(variable_name(e, request_.y_var));
  edit_ymin->setText(y ? range_text(request_.y_min) : QString());
  edit_ymax->setText(y ? range_text(request_.y_max) : QString());
}

bool tform_landscape::check_matrix() {
  engine& e = eng();
  const int32_t m = request_.matrix;
  // Must come before mats is indexed, since 0 stands for no matrix.
  if (m == 0) {
    error_box(prefix_landscape, "No matrix-type model");
    edit_mat->clear();
    edit_lambda->clear();
    return false;
  }
  edit_mat->setText(matrix_name(e, m));
  const matrix_record& mat = e.st.mats[m];
  const dominant_eigen d = analyse_eigenvalues(e, mat.size, mat.value);
  if (d.status != eigen_status::ok) {
    error_box(prefix_landscape, eigen_status_message(d.status));
    return false;
  }
  // Written before the refusals below, so a matrix that Exec refuses still shows its lambda.
  edit_lambda->setText(real_text("%10.6Lf", d.lambda));
  // Only the first reason that applies is reported: a matrix both time-dependent and negative is
  // called time-dependent.
  const char* refusal = nullptr;
  if (is_time_dependent(e, m)) refusal = "matrix is time-dependent";
  else if (!is_nonnegative(mat.size, mat.value)) refusal = "matrix is negative";
  else if (is_vector_dependent(e, m, model_vector_of(e, m))) refusal = "matrix is vector-dependent";
  else if (is_random(e, m)) refusal = "matrix is random";
  if (refusal != nullptr) {
    error_box(prefix_landscape, refusal);
    return false;
  }
  show_ranges();
  return true;
}

// All three names are resolved before request_ changes, so a wrong Y name does not leave a new
// matrix or X behind.
bool tform_landscape::read_names() {
  const engine& e = eng();
  const resolved mat = resolve(e, name_of_edit(*edit_mat));
  if (mat.index == 0 || mat.kind != tag_mat) {
    error_box(prefix_landscape, "Unknown matrix name");
    edit_mat->setText(matrix_name(e, request_.matrix));
    return false;
  }
  const resolved x = resolve(e, name_of_edit(*edit_x));
  if (x.index == 0 || x.kind != tag_var) {
    error_box(prefix_landscape, "Variable X: unknown variable name");
    edit_x->setText(variable_name(e, request_.x_var));
    return false;
  }
  const resolved y = resolve(e, name_of_edit(*edit_y));
  if (y.index == 0 || y.kind != tag_var) {
    error_box(prefix_landscape, "Variable Y: unknown variable name");
    edit_y->setText(variable_name(e, request_.y_var));
    return false;
  }
  request_.matrix = mat.index;
  request_.x_var = x.index;
  request_.y_var = y.index;
  return true;
}

// bound is read as well as written: on refusal it still holds the former value, which goes back
// into the edit.
bool tform_landscape::read_bound(QLineEdit& edit, const char* message, real& bound) {
  real value = 0;
  if (read_number(trim_text(edit.text().toLatin1().toStdString()), value)) {
    bound = value;
    return true;
  }
  error_box(prefix_landscape, message);
  edit.setText(range_text(bound));
  return false;
}

bool tform_landscape::read_ranges() {
  const engine& e = eng();
  default_range(*edit_xmin, *edit_xmax, e.st.vars[request_.x_var].value);
  default_range(*edit_ymin, *edit_ymax, e.st.vars[request_.y_var].value);
  // The bounds are read into a copy, so a bad Ymax does not leave new X bounds in request_; the ||
  // chain stops at the first refusal, with one error box.
  landscape_request q = request_;
  if (!read_bound(*edit_xmin, "Xmin: real number expected", q.x_min) ||
      !read_bound(*edit_xmax, "Xmax: real number expected", q.x_max) ||
      !read_bound(*edit_ymin, "Ymin: real number expected", q.y_min) ||
      !read_bound(*edit_ymax, "Ymax: real number expected", q.y_max))
    return false;
  request_ = q;
  return true;
}

void tform_landscape::button_execClick() {
  engine_work work(main_window());
  if (!work.granted()) return;
  if (!read_names() || !read_ranges() || !check_matrix()) return;
  // Emptied before the run, so that the no_start_lambda return below leaves no values of an
  // earlier landscape on show.
  edit_lambdamin->clear();
  edit_lambdamax->clear();
  const landscape_result r = kav_run_landscape(eng(), &main_window().status_window(), request_);
  if (r.status == landscape_status::no_start_lambda) return;
  edit_lambdamin->setText(real_text("%10.4Lg", r.lambda_min));
  edit_lambdamax->setText(real_text("%10.4Lg", r.lambda_max));
  mark_shown();
}

}  // namespace kav
