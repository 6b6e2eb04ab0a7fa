/*
 * Checks four typed entries and runs the correlation of two variables with them. button_runClick
 * has check_param read the edits into x1_, x2_, steps_ and lags_, and only when all of them pass
 * does run_correl hand these members to kav_run_correlation. The members hold the last accepted
 * entries, so a refused edit is filled again from them. reset_state puts the main window's first
 * graph variable in both variables and leaves the step and lag counts as they are.
 */
#include "gcorrel.h"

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
const QRect correl_design(560, 120, 300, 170);
constexpr int32_t max_lags = 10000;

// Gives 0 both for an unknown name and for a name of another kind, such as a matrix, so callers
// need a single test against 0.
int32_t variable_of(const engine& e, const QLineEdit& edit) {
  const resolved found = resolve(e, name_of_edit(edit));
  return found.kind == tag_var ? found.index : 0;
}

bool integer_of(const QLineEdit& edit, int32_t& value) {
  return read_integer(trim_text(edit.text().toLatin1().toStdString()), value);
}
}  // namespace

tform_correl::tform_correl(analysis_port& main)
    : tform_analysis(main, QStringLiteral("CORRELATION"), correl_design) {
  setObjectName(QStringLiteral("tform_correl"));
  create_components();
}

void tform_correl::create_components() {
  auto* layout = new QGridLayout(this);
  edit_x1 = add_edit_row(*layout, 0, "label_x1", "Variable1", "edit_x1");
  edit_x2 = add_edit_row(*layout, 1, "label_x2", "Variable2", "edit_x2");
  edit_nb_cycle = add_edit_row(*layout, 2, "label_nb_cycle", "Number of time steps", "edit_nb_cycle");
  edit_nb_val = add_edit_row(*layout, 3, "label_nb_val", "Number of values", "edit_nb_val");
  button_run = make_button(this, "button_run", "Run");
  button_init = make_button(this, "button_init", "Init");
  layout->addWidget(button_init, 4, 0);
  layout->addWidget(button_run, 4, 1);
  connect(button_run, &QPushButton::clicked, this, &tform_correl::button_runClick);
  connect(button_init, &QPushButton::clicked, this, &tform_correl::button_initClick);
}

void tform_correl::reset_state() {
  x1_ = x2_ = main_window().first_graph_variable();
  init_correl();
}

void tform_correl::init_correl() {
  edit_x1->setText(variable_name(eng(), x1_));
  edit_x2->setText(variable_name(eng(), x2_));
  edit_nb_cycle->setText(QString::number(steps_));
  edit_nb_val->setText(QString::number(lags_));
}

bool tform_correl::refuse(QLineEdit& edit, const QString& valid, const char* message) {
  error_box(prefix_correlation, message);
  edit.setText(valid);
  return false;
}

// Works on locals and stores nothing until the last test has passed: one bad entry leaves all four
// members unchanged. The first failure ends the check, with one error box.
bool tform_correl::check_param() {
  const engine& e = eng();
  const int32_t x1 = variable_of(e, *edit_x1);
  if (x1 == 0) return refuse(*edit_x1, variable_name(e, x1_), "unknown variable name");
  const int32_t x2 = variable_of(e, *edit_x2);
  if (x2 == 0) return refuse(*edit_x2, variable_name(e, x2_), "unknown variable name");
  const QString steps_text = QString::number(steps_), lags_text = QString::number(lags_);
  int32_t steps = 0, lags = 0;
  if (!integer_of(*edit_nb_cycle, steps))
    return refuse(*edit_nb_cycle, steps_text, "Number of time steps: integer expected");
  if (!integer_of(*edit_nb_val, lags)) return refuse(*edit_nb_val, lags_text, "Number of values: integer expected");
  // No lag at all would leave nothing to draw.
  if (lags < 1) return refuse(*edit_nb_val, lags_text, "Number of values: positive integer expected");
  // steps has no test of its own: lags is at least 1 here, so a steps of 1 or less is refused by
  // this line. With 100 steps, 99 lags pass and 100 do not.
  if (lags >= steps)
    return refuse(*edit_nb_val, lags_text, "Number of values: must be less than number of time steps");
  if (lags >= max_lags) return refuse(*edit_nb_val, lags_text, "Number of values: must be less than 10000");
  x1_ = x1;
  x2_ = x2;
  steps_ = steps;
  lags_ = lags;
  init_correl();
  return true;
}

void tform_correl::run_correl() {
  engine_work work(main_window());
  if (!work.granted()) return;
  // lags_ comes before steps_ in this call, the reverse of the dialog's order; both are int32_t,
  // so a swap would compile.
  kav_run_correlation(eng(), &main_window().status_window(), x1_, x2_, lags_, steps_);
  mark_shown();
}

void tform_correl::button_runClick() {
  if (check_param()) run_correl();
}

void tform_correl::button_initClick() { main_window().run_initExecute(); }

}  // namespace kav
