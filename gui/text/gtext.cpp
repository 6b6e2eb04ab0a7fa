/*
 * Shows sampled values of a model in a table, one row per sampling time. In a plain run,
 * run_start() decides whether the window takes part, run_step() appends rows and a timer publishes
 * them to the view until run_end(). In a Monte Carlo run, carlo_samples() adds the trajectories
 * into sums per sampling time, and carlo_end() turns these into rows of means and standard errors.
 * Both kinds finish in fin_text_run(). The column layout must be set by init_text_run() or
 * init_text_carlo() before rows are added.
 */
#include "gtext.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "gcsv_export.h"
#include "gkav_images.h"
#include "gtext_table.h"
#include "gtextset.h"
#include "jengine.h"
#include "jwhole_output.h"
#include "jsyntax_print.h"
#include "jstatus_panel.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect text_window_design(332, 80, 676, 330);
// Window n > 1 stands (n - 1) x 24 pixels down and to the right of window 1,
// so that the windows cascade instead of hiding each other.
constexpr int text_window_shift = 24;
// Widths of the first three status panels; the fourth takes the space that is left.
constexpr int status_widths[3] = {300, 100, 160};
const QString result_filter = QStringLiteral("Result text file (*.txt);;All files(*)");
// While a run goes, the view is told about new rows this often.
constexpr auto publish_period = std::chrono::milliseconds(100);

QString name_qtext(const engine& e, int32_t var) {
  return QString::fromLatin1(name_of(e, tag_var, var).c_str());
}

// The standard error of a mean over n values: sqrt(variance / n), 0 when
// rounding makes the variance negative.
real standard_error(real variance, real n) { return variance < 0 ? 0 : std::sqrt(variance / n); }
}  // namespace

// Turns the sums of one sampling time into table values, the variance being the mean square minus
// the squared mean. Example: 4 trajectories with values 0 (extinct), 2, 4 and 6 give sum 12 and
// sum2 56, so p_ext is 0.25, the mean 3 and its error sqrt(5 / 4) = 1.118. Over the 3 alive ones
// the mean is 4 and the error sqrt(2.667 / 3) = 0.943.
text_carlo_row text_carlo_row_of(const text_carlo_sums& sums, int32_t extinct,
                                 int32_t trajectories) {
  text_carlo_row row;
  const real m = trajectories;
  row.p_ext = extinct / m;
  row.mean = sums.sum / m;
  row.se = standard_error(sums.sum2 / m - row.mean * row.mean, m);
  const real alive = trajectories - extinct;
  // With every trajectory extinct there is nothing to divide by, and the alive fields keep their
  // initial values.
  if (alive >= 1) {
    row.alive_mean = sums.alive_sum / alive;
    row.alive_se = standard_error(sums.alive_sum2 / alive - row.alive_mean * row.alive_mean, alive);
  }
  return row;
}

tform_text::tform_text(int number, engine& e, std::function<bool()> refuse_when_busy,
                       QWidget* parent)
    : QMainWindow(parent, Qt::Window), number_(number), engine_(e),
      refuse_when_busy_(std::move(refuse_when_busy)) {
  setWindowTitle(QStringLiteral("TEXT <%1>").arg(number));
  setObjectName(QStringLiteral("text_window_%1").arg(number));
  // The components come first: create_actions() attaches the CSV actions to the table view made
  // here.
  create_components();
  create_actions();
  place_window(*this, text_window_design);
  // The shift is relative to pos(), so it must follow place_window(). Window 3 moves by 48 pixels
  // each way.
  if (number > 1) move(pos() + QPoint((number - 1) * text_window_shift, (number - 1) * text_window_shift));
}

// Defined here, where tform_textset is a complete type, as deleting the dialog in settings_
// requires. The dialog is also a Qt child of this window, but members are destroyed before QWidget
// deletes its children, and a deleted child has left its parent's list, so it is deleted once.
tform_text::~tform_text() = default;

void tform_text::create_components() {
  table_ = new text_table(engine_, this);
  StringGrid1 = new QTableView(this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  // setModel() does not take ownership; the table lives as a Qt child of the window.
  StringGrid1->setModel(table_);
  StringGrid1->verticalHeader()->hide();
  // Uniform rows and columns: the view lays out 10^5 rows without asking
  // each one its size.
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  // At least 60 pixels, and wide enough for the longest value text: four
  // significant digits with an exponent of up to four digits, as extended
  // reals reach ("-1.234e-1234").
  const int value_width = StringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("-1.234e-1234")) + 12;
  StringGrid1->horizontalHeader()->setDefaultSectionSize(std::max(60, value_width));
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  setCentralWidget(StringGrid1);
  // Created stopped: run_start() starts it and run_end() stops it.
  publish_timer_ = new QTimer(this);
  publish_timer_->setInterval(publish_period);
  connect(publish_timer_, &QTimer::timeout, this, &tform_text::publish_rows);

  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The test also keeps the index inside status_widths, which has no entry for the fourth panel.
    if (i < 3) set_panel_text(*panel, QString(), status_widths[i]);
    bar->addWidget(panel, i < 3 ? 0 : 1);
    StatusBar1[static_cast<std::size_t>(i)] = panel;
  }
}

void tform_text::create_actions() {
  const QStyle& look = *style();
  auto* file_save = new QAction(kav_icon(kav_image::file_save, look), QStringLiteral("Save"), this);
  file_save->setToolTip(QStringLiteral("save results"));
  auto* file_exit = new QAction(QStringLiteral("Exit"), this);
  auto* text_settings = new QAction(look.standardIcon(QStyle::SP_FileDialogContentsView),
                                    QStringLiteral("Text settings"), this);
  text_settings->setToolTip(QStringLiteral("text settings"));
  auto* text_clear = new QAction(look.standardIcon(QStyle::SP_DialogResetButton),
                                 QStringLiteral("Clear Text"), this);
  text_clear->setToolTip(QStringLiteral("clear text"));

  // The functions passed here run when an action is triggered, so they export the table and
  // propose a name as they stand at that moment. The proposal keeps the folder and swaps the last
  // suffix: "a.b.txt" becomes "a.b.csv".
  const csv_actions csv = make_csv_actions(
      *this, [this] { return csv_text(); },
      [this] {
        const QFileInfo proposed(proposed_file_name());
        return proposed.dir().filePath(proposed.completeBaseName() + QStringLiteral(".csv"));
      });
  // The view's context menu consists of the actions added to it; the same two objects also serve
  // the File menu.
  StringGrid1->addActions({csv.copy, csv.save});
  StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(file_save);
  file->addAction(csv.copy);
  file->addAction(csv.save);
  file->addSeparator();
  file->addAction(file_exit);
  menuBar()->addMenu(QStringLiteral("Settings"))->addAction(text_settings);
  menuBar()->addMenu(QStringLiteral("Clear"))->addAction(text_clear);

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setMovable(false);
  tools->addAction(file_save);
  tools->addSeparator();
  tools->addAction(text_settings);
  tools->addSeparator();
  tools->addAction(text_clear);

  connect(file_save, &QAction::triggered, this, &tform_text::file_saveExecute);
  connect(file_exit, &QAction::triggered, this, &tform_text::file_exitExecute);
  connect(text_settings, &QAction::triggered, this, &tform_text::text_settingsExecute);
  connect(text_clear, &QAction::triggered, this, &tform_text::text_clearExecute);
}

void tform_text::show_window() {
  // This flag, not the widget's visibility, is what run_start() and carlo_start() ask before they
  // let the window record.
  shown_ = true;
  show();
  raise();
}

void tform_text::hide_window() {
  shown_ = false;
  hide();
}

void tform_text::closeEvent(QCloseEvent* event) {
  // Closing bypasses hide_window(), so the flag is cleared here as well. A run already being
  // recorded continues to its end, since it depends on in_run_ or in_carlo_.
  shown_ = false;
  event->accept();
}

void tform_text::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) status();
}

real tform_text::value_of(int32_t var) const { return value_in(engine_, var); }

// Takes the engine as an argument because the run functions are handed one and must read that one.
// The index is not checked: var has to be a valid variable number.
real tform_text::value_in(const engine& e, int32_t var) { return e.st.vars[var].value; }

// Surplus variables are cut off at the end. Keeping ncarlo_ at or below the size of vars_ is what
// lets the Monte Carlo loops index vars_ without a check. The table is not touched, so the caller
// has to follow with init_text_run() to bring the columns in line.
void tform_text::set_variables(std::vector<int32_t> vars) {
  if (vars.size() > static_cast<std::size_t>(max_text_window_vars)) vars.resize(max_text_window_vars);
  vars_ = std::move(vars);
  ncarlo_ = std::min<int32_t>(max_text_carlo_vars, static_cast<int32_t>(vars_.size()));
}

void tform_text::init_text() {
  time_var_ = engine_.st.time_var;
  const text_list list = default_text_list(engine_, max_text_window_vars);
  // Entry 0 of the list is skipped; the variables taken are entries 1 to count. This and time_var_
  // must be set before init_text_run(), which names the columns after them.
  set_variables({list.vars.begin() + 1, list.vars.begin() + 1 + list.count});
  init_text_run();
  dt_text_ = 10;
  // The file saved for the previous model is not this model's: the next
  // Save proposes a name after the new model.
  file_name_.clear();
  status();
}

void tform_text::init_text_run() {
  QStringList names{name_qtext(engine_, time_var_)};
  for (int32_t var : vars_) names.push_back(name_qtext(engine_, var));
  table_->reset_columns(names);
  // The table starts with the present state as its first row, so it is not left empty after a
  // reset.
  maj_text_run();
  table_->publish();
}

void tform_text::maj_text_run() { append_state(engine_); }

void tform_text::append_state(const engine& e) {
  // A table of other columns (a Monte Carlo run's) takes no run rows.
  if (static_cast<std::size_t>(table_->column_count()) != vars_.size() + 1) return;
  // One cell for the time and one per variable, filled in place: 3 variables make 4 cells. The
  // view learns of the row at the next publish().
  const std::span<real> cells = table_->new_row();
  cells[0] = static_cast<real>(current_time(e));
  for (std::size_t k = 0; k < vars_.size(); ++k) cells[k + 1] = value_in(e, vars_[k]);
}

void tform_text::fin_text_run() {
  // Brings out the rows added since the last timer tick; without it the end of a run could stay
  // unseen.
  table_->publish();
  StringGrid1->scrollToBottom();
  status();
}

void tform_text::init_text_carlo() {
  ncarlo_ = std::min<int32_t>(max_text_carlo_vars, static_cast<int32_t>(vars_.size()));
  // Two leading columns, then four per variable: the mean and its error over all trajectories, and
  // the starred pair over those not extinct. Two variables make 10 columns. maj_text_carlo()
  // appends its values in the same order, so the two must change together.
  QStringList names{name_qtext(engine_, time_var_), QStringLiteral("P_ext")};
  row_.assign({static_cast<real>(current_time(engine_)), 0});
  for (int k = 0; k < ncarlo_; ++k) {
    const QString name = name_qtext(engine_, vars_[static_cast<std::size_t>(k)]);
    names << name << QStringLiteral("SE") << name + QLatin1Char('*') << QStringLiteral("SE*");
    const real x = value_of(vars_[static_cast<std::size_t>(k)]);
    // The starting row: the present value stands for both means, with errors of 0.
    row_.insert(row_.end(), {x, 0, x, 0});
  }
  table_->reset_columns(names);
  table_->append_row(row_);
  table_->publish();
}

void tform_text::maj_text_carlo(int32_t sample, real p_ext) {
  const auto d = static_cast<std::size_t>(sample);
  // The time follows from the sample's index: sample 3 at an interval of 10 is time 30.
  row_.assign({static_cast<real>(dt_text_) * sample, p_ext});
  for (int k = 0; k < ncarlo_; ++k) {
    const text_carlo_row r =
        text_carlo_row_of(samples_[d][static_cast<std::size_t>(k)], extinct_[d], carlo_trajectories_);
    row_.insert(row_.end(), {r.mean, r.se, r.alive_mean, r.alive_se});
  }
  table_->append_row(row_);
}

// Called by the timer during a run. The status panels are left alone, so their row count catches
// up when status() next runs, at the end of the run at the latest.
void tform_text::publish_rows() {
  table_->publish();
  StringGrid1->scrollToBottom();
}

// ---- a run ------------------------------------------------------------------

void tform_text::run_start(engine&, const run_record& r) {
  // Parameter runs write no rows.
  in_run_ = shown_ && !r.parameter;
  // The decision is made once per run: run_step() and run_end() look at in_run_ alone, so showing
  // the window halfway does not start a partial record.
  if (!in_run_) return;
  row_counter_ = r.t0;
  // A run starting at time 0 gets a fresh table; one that continues from a later time adds its
  // rows below those already there.
  if (r.t0 == 0) init_text_run();
  publish_timer_->start();
}

void tform_text::run_step(engine& e, const run_record&, int32_t i) {
  // With an interval of 10, steps 10, 20 and 30 write a row and steps 11 to 19 write none. The
  // interval must not be 0 here; init_text() sets 10 and the settings dialog refuses values below
  // 1.
  if (!in_run_ || i % dt_text_ != 0) return;
  ++row_counter_;
  append_state(e);
}

void tform_text::run_end(engine&, const run_record&) {
  if (!in_run_) return;
  in_run_ = false;
  // Stopped before the final publish, so no tick follows once the run is over.
  publish_timer_->stop();
  fin_text_run();
}

// ---- a Monte Carlo run ------------------------------------------------------

void tform_text::carlo_start(engine& e, const carlo_result& result) {
  in_carlo_ = shown_;
  if (!in_carlo_) return;
  carlo_trajectories_ = result.request.trajectories;
  // One entry per sampling time plus entry 0 for the start: 95 steps at an interval of 10 give 9 +
  // 1 = 10 entries. The number of sampling times is capped at max_text_samples.
  const int32_t samples = std::min(max_text_samples, result.request.steps / dt_text_) + 1;
  samples_.assign(static_cast<std::size_t>(samples), {});
  extinct_.assign(static_cast<std::size_t>(samples), 0);
  // Must precede the loop below, because it settles ncarlo_ for this run.
  init_text_carlo();
  for (int k = 0; k < ncarlo_; ++k) {
    const real x = value_in(e, vars_[static_cast<std::size_t>(k)]);
    samples_[0][static_cast<std::size_t>(k)] = {x, x * x, x, x * x};
  }
}

namespace {
// One sampled value of a trajectory in the sums of its sample.
void add_sample(text_carlo_sums& sums, real x, bool extinct) {
  sums.sum += x;
  sums.sum2 += x * x;
  // An extinct trajectory counts in the overall sums but not in the alive ones, which matches the
  // divisor trajectories - extinct used by text_carlo_row_of().
  if (!extinct) {
    sums.alive_sum += x;
    sums.alive_sum2 += x * x;
  }
}
}  // namespace

carlo_sampling tform_text::sampling(const carlo_result&) {
  // A window that does not take part asks for no samples. Otherwise the variables requested here
  // fix the row layout that carlo_samples() reads, so both rely on the same ncarlo_.
  if (!in_carlo_) return {};
  // Extinction is judged by the first model, as for the run's mean values.
  return {dt_text_, std::vector<int32_t>(vars_.begin(), vars_.begin() + ncarlo_), true};
}

void tform_text::carlo_samples(engine&, int32_t, int32_t first, int32_t count, std::span<const real> rows) {
  // Each row holds the ncarlo_ values and then the extinction flag. With 2 variables the width is
  // 3: row n starts at 3n and its flag is at 3n + 2.
  const auto width = static_cast<std::size_t>(ncarlo_) + 1;
  for (int32_t n = 0; n < count; ++n) {
    const auto d = static_cast<std::size_t>(first + n);
    // Returning is enough, because d grows with n and the rows that follow would be out of range
    // as well.
    if (d > static_cast<std::size_t>(max_text_samples) || d >= samples_.size()) return;
    const std::span<const real> row = rows.subspan(static_cast<std::size_t>(n) * width, width);
    const bool extinct = row[width - 1] != 0;
    // carlo_end() divides this count by the number of trajectories, so a trajectory must deliver a
    // given sample no more than once.
    if (extinct) ++extinct_[d];
    for (std::size_t k = 0; k < width - 1; ++k) add_sample(samples_[d][k], row[k], extinct);
  }
}

void tform_text::carlo_end(engine&, const carlo_result& result) {
  if (!in_carlo_) return;
  in_carlo_ = false;
  const int32_t last = static_cast<int32_t>(samples_.size()) - 1;
  // Walks the steps and writes a row at each multiple of the interval, starting with sample 1,
  // since init_text_carlo() has already written the starting row. For 95 steps at an interval of
  // 10 these are times 10 to 90, nine rows; the bound on i keeps to the allocated samples when
  // their number was capped.
  for (int32_t s = 1, i = 0; s <= result.request.steps && i < last; ++s)
    if (s % dt_text_ == 0) {
      ++i;
      maj_text_carlo(i, extinct_[static_cast<std::size_t>(i)] / static_cast<real>(carlo_trajectories_));
    }
  samples_ = {};
  extinct_ = {};
  fin_text_run();
}

// ---- actions ----------------------------------------------------------------

void tform_text::text_clearExecute() {
  // Clearing leaves one row, the present state, under the current variables' names.
  init_text_run();
  status();
}

void tform_text::text_settingsExecute() {
  // Made on first use and kept; open_dialog() fills the fields afresh each time.
  if (!settings_) settings_ = std::make_unique<tform_textset>(*this);
  settings_->open_dialog();
}

QString tform_text::proposed_file_name() const {
  // The last name chosen for saving wins; otherwise the name of model 1 is proposed, or "text.txt"
  // when there is no model. The CSV export derives its proposal from this too.
  if (!file_name_.isEmpty()) return file_name_;
  const store& s = engine_.st;
  const QString model = s.model_nb > 0 ? QString::fromLatin1(name_of(engine_, tag_mod, 1).c_str())
                                       : QStringLiteral("text");
  return model + QStringLiteral(".txt");
}

void tform_text::file_saveExecute() {
  const QString proposed = proposed_file_name();
  QFileDialog dialog(this, QStringLiteral("Save As"), QFileInfo(proposed).absolutePath(),
                     result_filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // The question below asks before overwriting, so the file dialog's own question is turned off to
  // avoid asking twice.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(QFileInfo(proposed).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString name = dialog.selectedFiles().constFirst();
  if (QFileInfo::exists(name) &&
      QMessageBox::question(this, QStringLiteral("KAV"), QStringLiteral("Overwrite file %1?").arg(name),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  file_name_ = name;
  save_table(name);
  status();
}

bool tform_text::save_table(const QString& file_name) {
  table_->publish();
  QByteArray text;
  char cell[64];
  for (int row = 0; row < table_->row_count(); ++row) {
    for (int column = 0; column < table_->column_count(); ++column) {
      // Cells are right-aligned to 10 characters and followed by a blank: "12.5" gets six blanks
      // in front. Longer texts push the line out, and the buffer limits a cell to 63 characters.
      // Column names are not written here, unlike in csv_text().
      std::snprintf(cell, sizeof cell, "%10s ", table_->cell_text(row, column).toLatin1().constData());
      text += cell;
    }
    text += '\n';
  }
  // Written under the output lock: a file another run writes is refused
  // whole, never overwritten under it.
  const std::string name = file_name.toLocal8Bit().toStdString();
  // Tells the two failures apart: a file in use gets its own message, any other failure the
  // general one.
  output_opening opening = output_opening::opened;
  if (write_exclusive_output(name, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                             opening))
    return true;
  const QString message = opening == output_opening::in_use
                              ? QStringLiteral("Commands - %1").arg(QString::fromStdString(in_use_message(name)))
                              : QStringLiteral("Commands - could not write the file %1").arg(file_name);
  QMessageBox::critical(this, QStringLiteral("KAV"), message);
  return false;
}

std::string tform_text::csv_text() {
  table_->publish();
  std::vector<std::string> header;
  for (const QString& name : table_->names()) header.push_back(name.toUtf8().toStdString());
  csv_writer writer(header);
  for (int row = 0; row < table_->row_count(); ++row) {
    // Takes the stored number itself, where save_table() writes the text shown in the cell.
    for (int column = 0; column < table_->column_count(); ++column) writer.number(table_->value(row, column));
    writer.end_row();
  }
  return writer.take();
}

// ---- status -----------------------------------------------------------------

QString tform_text::status_panel(int panel) const {
  return StatusBar1[static_cast<std::size_t>(panel)]->text();
}

// Rebuilds the panels from the present file name, interval and table size. Nothing updates them on
// its own, so code that changes one of these calls this afterwards; activating the window does so
// too.
void tform_text::status() {
  set_panel_text(*StatusBar1[0], file_name_, status_widths[0]);
  set_panel_text(*StatusBar1[1], QStringLiteral("Dt_text = %1").arg(dt_text_), status_widths[1]);
  set_panel_text(*StatusBar1[2],
                 QStringLiteral("Rows = %1 Cols = %2").arg(table_->row_count()).arg(table_->column_count()),
                 status_widths[2]);
}

}  // namespace kav
