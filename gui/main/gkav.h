// The main window of kav (caption "KAV"): the command line Edit1 with its
// history, the transcript memo_interp, the status bar, the menus and
// toolbar that start every action, the compile action, the break key
// (Ctrl+Alt during a run), and batch mode, in which the window compiles
// the model, runs a command file and closes.
//
// The window owns the engine and kav's text output. Everything runs on the
// one user-interface thread: a run calls procproc after every step, which
// handles the window events pending then (the break key among them).
// While a command or an action works on the engine, the window is busy:
// lines typed then, and actions that would touch the engine, are refused,
// because re-entering the engine in the middle of a step would corrupt the
// run. The refusal is a status-bar message and a transcript line, never a
// modal box, which would hold the run until it is closed. Closing the
// window during a run breaks the run off, as Ctrl+Alt does, and closes the
// window once the run has ended.
//
// A long computation shows a progress bar with the time it has left in the
// status bar, in place of the elapsed-time panel; hidden when no work is in
// progress. Outside batch mode the
// window keeps, in kav's settings, the places of its windows (given back at
// the next start) and the model files opened or saved last (File > Recent
// files).
#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ganalysis_port.h"
#include "gkav_output.h"
#include "jcommand.h"
#include "jengine.h"
#include "jinterp.h"
#include "jkav_stop.h"
#include "jprogress_estimate.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSettings;

namespace kav {

class tform_analysis;
class tform_edit;
class tform_graph;
class tform_text;
class tform_runset;
class tform_graphset;
class tform_view_variables;
class tform_view_all;
class tform_calc;
class tform_import_table;

// kav has this many text windows, numbered 1 to 6.
inline constexpr int text_window_count = 6;

// The name of a new model file until it is saved under another.
inline constexpr const char* untitled_name = "untitled.kav";

// The keys of File > Compile, Run > Run and MonteCarlo > Montecarlo, which
// work from any of kav's windows.
inline constexpr Qt::Key compile_key = Qt::Key_F9;
inline constexpr Qt::Key run_key = Qt::Key_F5;
inline constexpr Qt::Key montecarlo_key = Qt::Key_F6;

// The 30 command lines typed last, in a ring of slots 1..30.
// Invariant: 0 <= last <= 30 and 1 <= recall <= 30; slots never written
// hold empty lines.
struct command_history {
  static constexpr int size = 30;
  std::array<std::string, size + 1> lines;  // slot 0 unused
  int last = 0;    // the slot written last, 0 before any
  int recall = 1;  // the slot the next recall gives

  // Writes the next slot (1 to 30, then 1 again); recall starts there.
  void store(const std::string& line);
  // The line of the recall slot; recall moves one slot back (1 to 30).
  std::string take_recall();
  // The k-th line typed last (1: the last one), empty beyond those stored;
  // Up and Down in the command line walk through them.
  std::string line_back(int k) const;
};

// The one-line edit of the command line: a double-click recalls history,
// Up and Down walk through it (step +1 one line further back, -1 forward).
class command_line_edit final : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
 signals:
  void double_clicked();
  void history_step(int step);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The positional arguments: model file, command file, batch output file.
struct kav_arguments {
  std::string model;
  std::string commands;
  std::string output;
};

// The main window is also what its windows see of it: window_port for the
// settings dialogs and viewers, analysis_port for the analysis dialogs.
class tform_kav final : public QMainWindow, public kav_window, public analysis_port {
  Q_OBJECT
 public:
  // `settings_file` keeps the window places and the recent files (kav
  // names the user's; a test its own, or none: nothing is kept).
  explicit tform_kav(const kav_arguments& args, const QString& settings_file = QString());
  ~tform_kav() override;

  engine& eng() override { return *engine_; }
  kav_output& output() { return output_; }
  tform_edit& editor() { return *editor_; }
  QLineEdit& command_line() { return *Edit1; }
  QPlainTextEdit& transcript() { return *memo_interp; }

  // The name of the current model file (full path; "untitled.kav" for a
  // new one).
  const QString& model_file() const { return model_file_; }
  void set_model_file(const QString& name) { model_file_ = name; }
  bool compiled() const override { return compiled_; }
  bool batch_mode() const { return batch_mode_; }
  // Closes the output files and the batch output file (reporting a write
  // that failed); whether any output of the session was lost.
  void close_outputs();
  bool output_lost() const;
  // Non-zero when the batch cannot start (a command file that cannot be
  // read, a batch output file that cannot be created or is an input, a
  // signal while the command file was read): the exit status, the problem
  // already said on standard error.
  int start_status() const { return start_status_; }
  // The exit status once the event loop has ended with `loop_status`.
  int exit_status(int loop_status) const;
  bool busy() const override { return busy_ > 0; }
  // The window was asked to close during a run: it closes when the run ends.
  bool close_pending() const { return close_pending_; }
  // The text of a status-bar panel (0 to 3).
  QString status_panel(int panel) const;
  const command_history& history() const { return history_; }

  // Status setters used by the commands and the runs.
  void status_run(std::string_view text) override;
  void status_t_exec(int64_t ms) override;
  void status_time() override;
  void status_traj(int32_t trajectory) override;
  void status_file(const QString& name);
  // The progress bar (shown when the estimate says so).
  void status_progress(const progress& where) override;
  // The progress bar's timing: tests show it at once.
  void set_progress_timing(progress_estimate::clock::duration first_shown,
                           progress_estimate::clock::duration period) {
    progress_ = progress_estimate(first_shown, period);
  }

  // Handles every pending window event, then returns.
  void procproc() override;
  // The break flag: set by Ctrl+Alt during a run; the run that stops on it
  // takes it (clears it).
  bool break_requested() const { return break_flag_; }
  bool take_break() override;
  // The transcript switch of notext.
  bool transcript_on() const override { return output_.transcript_on(); }
  void set_transcript_on(bool on) override { output_.set_transcript_on(on); }

  // The actions (also run by the editor's toolbar and menus).
  void filenewExecute();
  void fileopenExecute();
  // Opens the model file in a new editor page; false (after the error
  // box) when it cannot be read.
  bool open_model_file(const QString& name);
  // File > Import table...: a COMPADRE or COMADRE table chosen in a file
  // dialog, shown in the import window.
  void fileimportExecute();
  // The table of the file in the import window; the error box when the
  // file cannot be read.
  void import_table(const QString& name);
  void filesaveExecute();
  // False when the user cancelled or the file could not be written.
  bool filesaveasExecute();
  void filecompileExecute();
  void fileexitExecute();
  void run_initExecute() override;
  void run_runExecute();
  void montecarlo_runExecute();
  // The windows and dialogs of the Text, Run, MonteCarlo, Variables and
  // About menus.
  void text_newExecute();
  void text_settingsExecute();
  void run_settingsExecute();
  void view_variablesExecute();
  void view_allExecute();
  void view_calculatorExecute();
  void helpaboutExecute();

  // Text window n (1 to 6); shown or not.
  tform_text& text_window(int n);
  int text_windows_shown() const;
  // The dialogs and viewers, created when first opened (null before).
  tform_runset* run_settings_dialog() { return runset_.get(); }
  tform_view_variables* variables_window() { return view_variables_.get(); }
  tform_view_all* objects_window() { return view_all_.get(); }
  tform_calc* calculator_window() { return calc_.get(); }
  tform_import_table* import_window() { return import_.get(); }

  // Initialises the models and writes the Init line (a changed seed or
  // variable in a dialog).
  void initialise_models() override;
  // True, after saying so in the status bar and the transcript, while a
  // command or a run is in progress.
  bool refuse_when_busy() override;
  // What the windows see of the main window (window_port, analysis_port).
  QWidget& owner_widget() override { return *this; }
  void error_box(const QString& text) override { output_.error_box(text); }
  void open_model_text(const QString& text) override;
  kav_window& status_window() override { return *this; }

  // A command line as typed in Edit1 (Return): echoed, stored in the
  // history and executed; ignored before a successful compilation.
  void enter_command_line(const QString& typed);
  // A double-click in Edit1: the line of the recall slot.
  void recall_command_line();
  // Up (+1) or Down (-1) in the command line: the line so many steps back
  // in the history, or an empty line past the newest.
  void browse_history(int step);
  // Compiles the editor's source text; true on success. A compile error is
  // shown at its line in the editor and in one box.
  bool compile();

  // The model files opened or saved last, newest first, those gone left
  // out; a menu filled with them (each opens its file).
  QStringList recent_files();
  void fill_recent_menu(QMenu& menu);
  // Keeps the places of the windows shown in the settings (done on
  // closing).
  void remember_window_places();
  // Runs the command file: compile, execute each line, close the window.
  void run_batch();

  // The analysis dialogs: each registers itself when it is created and
  // is reset after every successful compilation (ganalysis.h).
  void add_analysis_dialog(tform_analysis& dialog) override;
  // Engine work started by a dialog: false, after the refusal, while
  // other work is in progress; else the window is busy (the break key
  // works) until end_engine_work.
  bool begin_engine_work() override;
  void end_engine_work() override;
  // The first Y variable of graph window 1, which the spectrum and
  // correlation dialogs start from after a compilation.
  int32_t first_graph_variable() override;
  // ---- the six graph windows (gkav_graphs.cpp) --------------------------
  graph_window* graph(int32_t number) override;
  int32_t current_graph() const override { return current_graph_; }
  void select_graph(int32_t number) override;
  // Graph window n, 1..6 (the analyses draw in window 1).
  tform_graph& graph_form(int32_t number);
  // The graph-settings dialog of a graph window (created when first asked).
  tform_graphset& graph_settings_dialog(tform_graph& window);
  // How many graph windows count as shown (1..6).
  int32_t graphs_shown() const { return graphs_shown_; }
  // One more graph window shown, or the error box when six are.
  void graph_newExecute();
  // The analyses' pictures, in graph window 1.
  void draw_spectrum(const engine& e, int32_t variable, const spectrum_result& r) override;
  void draw_correlation(const engine& e, int32_t x, int32_t y,
                        const correlation_result& r) override;
  void landscape_starting(const engine& e, int32_t x, int32_t y) override;
  void draw_life_table(const engine& e, const life_table& t) override;
  void draw_landscape(const engine& e, const landscape_request& q,
                      const landscape_result& r) override;

  // The error box of this window: "Commands - " and the message.
  void commands_error(const QString& message);
  // Writes the text to a file; false (after an error box) when it cannot.
  bool save_text(const QString& file_name, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_components();
  void create_actions();
  void create_menus();
  void create_toolbar();
  void create_status_bar();
  void read_arguments(const kav_arguments& args);
  // The command file named at start-up, read with the line limit whatever
  // it is (gkav_files.cpp).
  void read_batch(const kav_arguments& args);
  void read_batch_lines(std::FILE* file);
  // A problem that stops the batch before it starts.
  void batch_refusal(const QString& message);
  // A signal (SIGINT, SIGTERM, SIGHUP) while the window waits: the event
  // loop ends with 128 + the signal; the outputs are closed by run_kav.
  void end_on_signal();
  // The batch output file: created unless it is an input or already open.
  void open_batch_output(const std::string& name);
  void set_model_actions_enabled(bool enabled);
  // Creates the analysis dialogs and connects the actions that open them
  // (gkav_dialogs.cpp).
  void create_dialogs();
  void execute_line(const std::string& line);
  void create_graph_windows();
  void init_graph_windows();
  void close_graph_windows();
  // The end of a command or an action that worked on the engine: the
  // window closes now if it was asked to during the run.
  void end_busy();
  // The break key or a close during a run: "Stopped" in the status bar
  // now, in the transcript when the work ends.
  void announce_stop();
  // A status panel's text; the panel widens to show it whole.
  void set_panel(int panel, const QString& text);
  void create_text_windows();
  void connect_window_actions();
  // Every window that shows the model, prepared for a new compilation.
  void prepare_windows();
  // The objects tree, rebuilt after a command created an object.
  void objects_changed();
  // The settings file named at start-up, outside batch mode.
  void open_settings(const QString& file);
  void restore_window_places();
  // The places kept for every window: its key and the window.
  std::vector<std::pair<QString, QWidget*>> placed_windows();
  void note_recent_file(const QString& name);
  void show_progress(const progress_view& view);
  // A compile error: its line in the editor, then its box.
  void show_compile_error(const held_compile_error& error);
  void hide_progress();
  long long current_time() const;

  kav_output output_;
  std::unique_ptr<engine> engine_;
  kav_front front_{*this};
  // The engine's stop check: window events, the break key, the time panel.
  std::unique_ptr<kav_stop_check> stop_;
  std::unique_ptr<tform_edit> editor_;
  std::array<std::unique_ptr<tform_text>, text_window_count> text_windows_;
  std::unique_ptr<tform_runset> runset_;
  std::unique_ptr<tform_view_variables> view_variables_;
  std::unique_ptr<tform_view_all> view_all_;
  std::unique_ptr<tform_calc> calc_;
  std::unique_ptr<tform_import_table> import_;

  command_line_edit* Edit1 = nullptr;
  QPlainTextEdit* memo_interp = nullptr;
  std::array<QLabel*, 4> StatusBar1{};
  QProgressBar* progress_bar_ = nullptr;
  progress_estimate progress_;
  // procproc has just read the clock: the progress may be looked at.
  bool progress_due_ = false;
  std::unique_ptr<QSettings> settings_;
  QStringList recent_files_;  // when there are no settings to keep them

  QAction* filenew = nullptr;
  QAction* fileopen = nullptr;
  QMenu* recent_menu_ = nullptr;
  QAction* fileimport = nullptr;
  QAction* filesave = nullptr;
  QAction* filesaveas = nullptr;
  QAction* filecompile = nullptr;
  QAction* fileexit = nullptr;
  QAction* editcut = nullptr;
  QAction* editcopy = nullptr;
  QAction* editpaste = nullptr;
  QAction* run_init = nullptr;
  QAction* run_run = nullptr;
  QAction* run_settings = nullptr;
  QAction* montecarlo_run = nullptr;
  QAction* montecarlo_settings = nullptr;
  QAction* montecarlo_fast = nullptr;  // checkable: fast variates for every run
  QAction* properties = nullptr;
  QAction* age = nullptr;
  QAction* multisite = nullptr;
  QAction* sensitivities = nullptr;
  QAction* stocsensib = nullptr;
  QAction* landscape = nullptr;
  QAction* confint = nullptr;
  QAction* confint2 = nullptr;
  QAction* view_variables = nullptr;
  QAction* view_all = nullptr;
  QAction* view_calculator = nullptr;
  QAction* text_new = nullptr;
  QAction* text_settings = nullptr;
  QAction* graph_new = nullptr;
  QAction* graph_settings = nullptr;
  QAction* spectrum = nullptr;
  QAction* correlation = nullptr;
  QAction* lyapunov = nullptr;
  QAction* helpabout = nullptr;
  std::vector<QAction*> model_actions_;
  std::vector<tform_analysis*> analysis_dialogs_;  // owned as child windows

  QString model_file_ = QString::fromLatin1(untitled_name);
  QString model_text_;          // read from the model file named at start-up
  bool model_named_ = false;    // a model file was named at start-up
  bool compiled_ = false;       // the last compilation succeeded
  bool break_flag_ = false;
  // "> Stopped" waits for the output of the work it stops (end_busy).
  bool stopped_line_pending_ = false;
  // When procproc last handled the window events.
  static constexpr std::chrono::milliseconds event_period{20};
  std::chrono::steady_clock::time_point events_handled_{};
  int busy_ = 0;                // commands and actions working on the engine
  bool close_pending_ = false;  // closing waits for the run to end
  bool batch_mode_ = false;
  bool started_ = false;        // the first show has run the start-up steps
  std::vector<std::string> batch_lines_;
  bool batch_too_long_ = false;  // the command file went on with a line too long
  int start_status_ = 0;
  command_history history_;
  int history_browse_ = 0;  // lines back shown by Up/Down; 0: none
  std::array<std::unique_ptr<tform_graph>, 7> graphs_;  // windows 1..6
  int32_t current_graph_ = 1;
  int32_t graphs_shown_ = 1;
};

// Creates the main window, shows it and runs the event loop until the
// window closes (at once after the command file in batch mode). Needs a
// QApplication. Returns the exit status.
int run_kav(const kav_arguments& args, const QString& settings_file = QString());

}  // namespace kav
