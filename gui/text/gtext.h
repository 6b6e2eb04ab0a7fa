// A text window of kav (caption "TEXT <n>"): a table of variable values over
// time. During a run it gets a row every Dt_text steps; after a Monte Carlo
// run, one row per sample with the probability of extinction and the mean
// and standard error of up to four variables, over all trajectories and
// over those not extinct. kav has six, created at start-up; a window takes
// part in runs only while it is shown. The table can be saved as text,
// and copied or saved as CSV.
//
// The window follows runs as a run_observer and Monte Carlo runs as a
// carlo_observer of kav's command front; it decides at the start of each
// run whether it takes part (shown, and not a parameter run).
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "jcarlo.h"
#include "jrun.h"
#include "jtypes.h"

class QLabel;
class QTableView;
class QTimer;

namespace kav {

struct engine;
class text_table;
class tform_textset;

// Most variables of a text window, and of them the most shown after a
// Monte Carlo run.
inline constexpr int max_text_window_vars = 18;
inline constexpr int max_text_carlo_vars = 4;
// Most samples a Monte Carlo run keeps per window.
inline constexpr int max_text_samples = 10000;

// The sums of one Monte Carlo sample of one variable.
struct text_carlo_sums {
  real sum = 0, sum2 = 0;              // over all trajectories
  real alive_sum = 0, alive_sum2 = 0;  // over trajectories not extinct then
};

// One row of a text window after a Monte Carlo run, from the sums of a
// sample over `trajectories` trajectories of which `extinct` were extinct.
struct text_carlo_row {
  real p_ext = 0;
  real mean = 0, se = 0;
  real alive_mean = 0, alive_se = 0;
};
text_carlo_row text_carlo_row_of(const text_carlo_sums& sums, int32_t extinct,
                                 int32_t trajectories);

class tform_text final : public QMainWindow, public run_observer, public carlo_observer {
  Q_OBJECT
 public:
  // `number` 1..6. `refuse_when_busy` says (after telling the user) whether
  // the engine is busy, for the settings that would change a running table.
  tform_text(int number, engine& e, std::function<bool()> refuse_when_busy,
             QWidget* parent = nullptr);
  ~tform_text() override;

  int number() const { return number_; }
  // Shown windows take part in runs; Exit and the close box hide them.
  bool shown() const { return shown_; }
  void show_window();
  void hide_window();

  // Prepares the window for a newly compiled model.
  void init_text();
  // Header row and the row of the current state.
  void init_text_run();
  void maj_text_run();
  void fin_text_run();
  void init_text_carlo();
  void maj_text_carlo(int32_t sample, real p_ext);

  // The actions of the window's menus and toolbar.
  void text_clearExecute();
  void file_saveExecute();
  void text_settingsExecute();
  void file_exitExecute() { hide_window(); }

  // Writes every row below the header to the file ("%10s " per cell);
  // false after an error box when the file cannot be written.
  bool save_table(const QString& file_name);
  // The name the next save proposes.
  QString proposed_file_name() const;
  // The table as CSV ("Copy as CSV", "Save as CSV..."): the column names,
  // then every row, each value at full precision.
  std::string csv_text();

  // The window's settings: time variable, variables of columns 1.., Dt_text.
  int32_t time_var() const { return time_var_; }
  const std::vector<int32_t>& variables() const { return vars_; }
  void set_variables(std::vector<int32_t> vars);
  int32_t dt_text() const { return dt_text_; }
  void set_dt_text(int32_t dt) { dt_text_ = dt; }
  int32_t ncarlo() const { return ncarlo_; }
  const QString& file_name() const { return file_name_; }

  text_table& table() { return *table_; }
  QTableView& grid() { return *StringGrid1; }
  QString status_panel(int panel) const;
  void status();
  engine& eng() { return engine_; }
  bool refuse_when_busy() const { return refuse_when_busy_(); }

  // run_observer
  void run_start(engine& e, const run_record& r) override;
  void run_step(engine& e, const run_record& r, int32_t i) override;
  void run_end(engine& e, const run_record& r) override;
  // carlo_observer
  void carlo_start(engine& e, const carlo_result& result) override;
  // The window's first variables and the first model's fate every Dt_text
  // steps, while the window takes part in the run.
  carlo_sampling sampling(const carlo_result& result) override;
  void carlo_samples(engine& e, int32_t j, int32_t first, int32_t count, std::span<const real> rows) override;
  void carlo_end(engine& e, const carlo_result& result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void create_components();
  void create_actions();
  // Values are read from the engine a hook is given: a trajectory may run
  // on an engine of its own.
  real value_of(int32_t var) const;
  static real value_in(const engine& e, int32_t var);
  void append_state(const engine& e);
  // Lets the view see the rows appended so far; while a run goes, a timer
  // does it a few times a second, whenever the run lets window events
  // through, so that appending a row costs no more than storing it.
  void publish_rows();

  const int number_;
  engine& engine_;
  std::function<bool()> refuse_when_busy_;
  text_table* table_ = nullptr;
  QTableView* StringGrid1 = nullptr;
  std::array<QLabel*, 4> StatusBar1{};
  std::unique_ptr<tform_textset> settings_;

  QString file_name_;
  int32_t time_var_ = 0;
  std::vector<int32_t> vars_;
  int32_t ncarlo_ = 0;
  int32_t dt_text_ = 10;
  int32_t row_counter_ = 0;
  bool shown_ = false;
  bool in_run_ = false;    // this window takes part in the run going on
  bool in_carlo_ = false;  // ... in the Monte Carlo run going on

  // Monte Carlo sums: samples[d][k] for sample d (0..) and variable k.
  std::vector<std::array<text_carlo_sums, max_text_carlo_vars>> samples_;
  std::vector<int32_t> extinct_;  // trajectories declared extinct at sample d
  int32_t carlo_trajectories_ = 1;  // M of the Monte Carlo run going on
  std::vector<real> row_;         // the row being appended
  QTimer* publish_timer_ = nullptr;
};

}  // namespace kav
