/*
 * Estimates a model's Lyapunov exponent and fills a table while the estimate runs. button_runClick
 * has check_param copy the edits into model_, steps_ and lag_, then run_lyap calls drive_lyapunov,
 * whose reports come back through lyapunov_rows to maj_lyap, one table row each. The engine's step
 * counter decides whether a Run starts a new table or goes on with the present one. Init
 * initialises the models and then empties the table.
 */
#include "glyap.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "jengine.h"
#include "jlyap.h"
#include "jrun.h"
#include "jstatus_timing.h"
#include "jsymb.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
constexpr std::string_view prefix_lyapunov = "Lyapunov - ";
const QRect lyap_design(560, 120, 300, 360);

// An index outside 1 to model_nb gives an empty text; reset_state sets model_ to 1 even when the
// engine has no model, and the edit is then blank.
QString model_name(const engine& e, int32_t model) {
  if (model < 1 || model > e.st.model_nb) return QString();
  return latin1(name_text(e, e.st.models[model].name));
}

bool integer_of(const QLineEdit& edit, int32_t& value) {
  return read_integer(trim_text(edit.text().toLatin1().toStdString()), value);
}

// The rows of the table as the estimate runs.
class lyapunov_rows final : public lyapunov_sink {
 public:
  // Keeps a reference, so the dialog must outlive the sink; run_lyap makes it a local of the
  // dialog's own method.
  explicit lyapunov_rows(tform_lyap& dialog) : dialog_(dialog) {}
  void estimate(int32_t step, real lambda) override { dialog_.maj_lyap(step, lambda); }

 private:
  tform_lyap& dialog_;
};
}  // namespace

tform_lyap::tform_lyap(analysis_port& main)
    : tform_analysis(main, QStringLiteral("LYAPUNOV EXPONENT"), lyap_design) {
  setObjectName(QStringLiteral("tform_lyap"));
  create_components();
}

void tform_lyap::create_components() {
  auto* layout = new QGridLayout(this);
  edit_modele = add_edit_row(*layout, 0, "label_model", "Model", "edit_modele");
  edit_nb_cyc = add_edit_row(*layout, 1, "label_nb_cyc", "Number of time steps", "edit_nb_cyc");
  edit_tlag = add_edit_row(*layout, 2, "label_tlag", "Dt text", "edit_tlag");
  button_run = make_button(this, "button_run", "Run");
  button_init = make_button(this, "button_init", "Init");
  layout->addWidget(button_init, 3, 0);
  layout->addWidget(button_run, 3, 1);
  StringGrid1 = make_grid(this, "StringGrid1", 2, 100, 20);
  set_grid_export(*StringGrid1, "t", "lyapunov");
  layout->addWidget(StringGrid1, 4, 0, 1, 2);
  layout->setRowStretch(4, 1);
  clear_rows();
  connect(button_run, &QPushButton::clicked, this, &tform_lyap::button_runClick);
  connect(button_init, &QPushButton::clicked, this, &tform_lyap::button_initClick);
}

void tform_lyap::reset_state() {
  model_ = 1;
  init_lyap();
}

void tform_lyap::show_settings() {
  edit_modele->setText(model_name(eng(), model_));
  edit_nb_cyc->setText(QString::number(steps_));
  edit_tlag->setText(QString::number(lag_));
}

// Row 0 is the header and stays, so an empty table has a row count of 1.
void tform_lyap::clear_rows() {
  size_grid(*StringGrid1, 1, 2);
  set_cell(*StringGrid1, 0, 0, QStringLiteral("t"));
  set_cell(*StringGrid1, 0, 1, QStringLiteral("Lyapunov"));
}

void tform_lyap::init_lyap() {
  show_settings();
  clear_rows();
}

void tform_lyap::maj_lyap(int32_t step, real lambda) {
  // The row count is the index just past the last row: 1 after clear_rows, so the first report
  // goes under the header.
  const int row = StringGrid1->rowCount();
  set_index_cell(*StringGrid1, row, 0, step);
  set_number_cell(*StringGrid1, row, 1, real_text("%1.4Lg", lambda), lambda);
  StringGrid1->scrollToBottom();
}

bool tform_lyap::refuse(QLineEdit& edit, const QString& valid, const char* message) {
  error_box(prefix_lyapunov, message);
  edit.setText(valid);
  return false;
}

bool tform_lyap::check_param() {
  const engine& e = eng();
  const resolved found = resolve(e, name_of_edit(*edit_modele));
  if (found.index == 0 || found.kind != tag_mod)
    return refuse(*edit_modele, model_name(e, model_), "Unknown model name");
  const QString steps_text = QString::number(steps_), lag_text = QString::number(lag_);
  int32_t steps = 0, lag = 0;
  if (!integer_of(*edit_nb_cyc, steps))
    return refuse(*edit_nb_cyc, steps_text, "Number of time steps: integer expected");
  if (steps < 1) return refuse(*edit_nb_cyc, steps_text, "Number of time steps: positive integer expected");
  if (!integer_of(*edit_tlag, lag)) return refuse(*edit_tlag, lag_text, "Time lag: integer expected");
  if (lag < 1) return refuse(*edit_tlag, lag_text, "Time lag: positive integer expected");
  // Reached only when all three entries have passed, so a refused one leaves the former settings
  // whole.
  model_ = found.index;
  steps_ = steps;
  lag_ = lag;
  show_settings();
  return true;
}

void tform_lyap::run_lyap() {
  engine_work work(main_window());
  if (!work.granted()) return;
  {
    // The inner block makes timing end before mark_shown; timing is declared first and so is
    // destroyed after rows.
    const status_timing timing(&main_window().status_window(), "Lyapunov " + std::to_string(steps_));
    lyapunov_rows rows(*this);
    drive_lyapunov(eng(), model_, steps_, lag_, rows);
  }
  mark_shown();
}

void tform_lyap::button_runClick() {
  if (!check_param()) return;
  // Step 0 means that no step has been run since initialisation, so old rows belong to another
  // trajectory. The test must precede run_lyap, which moves the model on.
  if (eng().ev.step == 0) clear_rows();
  run_lyap();
}

void tform_lyap::button_initClick() {
  main_window().run_initExecute();
  clear_rows();
}

}  // namespace kav
