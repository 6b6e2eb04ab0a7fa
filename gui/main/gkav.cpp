#include "gkav.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "gabout.h"
#include "gcalc.h"
#include "gedit.h"
#include "ggraph.h"
#include "gimport.h"
#include "grunset.h"
#include "gtext.h"
#include "gviewall.h"
#include "gviewvar.h"
#include "gkav_images.h"
#include "gkav_signals.h"
#include "grecent_files.h"
#include "gwindow_places.h"
#include "jcompil.h"
#include "jstatus_panel.h"
#include "jutil.h"

namespace kav {

namespace {
// Design geometry of the main window (scaled to the screen).
const QRect main_window_design(2, 172, 426, 542);
constexpr int status_widths[3] = {100, 140, 80};
constexpr int progress_bar_width = 120;
// Room on each side of the progress bar's text.
constexpr int progress_text_margin = 12;
// How long the status bar shows that a command was refused.
constexpr int refusal_message_ms = 5000;
// How often an idle window looks for a signal that ends the program.
constexpr int signal_poll_ms = 100;

QString to_qstring(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void command_history::store(const std::string& line) {
  last = last % size + 1;
  lines[static_cast<std::size_t>(last)] = line;
  recall = last;
}

std::string command_history::take_recall() {
  std::string line = lines[static_cast<std::size_t>(recall)];
  recall = recall == 1 ? size : recall - 1;
  return line;
}

std::string command_history::line_back(int k) const {
  if (k < 1 || k > size || last == 0) return {};
  const int slot = ((last - k) % size + size) % size + 1;
  return lines[static_cast<std::size_t>(slot)];
}

void command_line_edit::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    emit history_step(event->key() == Qt::Key_Up ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void command_line_edit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit double_clicked();
}

tform_kav::tform_kav(const kav_arguments& args, const QString& settings_file) {
  setWindowTitle(QStringLiteral("KAV"));
  create_components();
  create_actions();
  create_menus();
  create_toolbar();
  create_status_bar();
  place_window(*this, main_window_design);

  output_.attach(*memo_interp, *this);
  engine_ = make_engine(program_kind::kav, output_);
  output_.attach_engine(*engine_);
  stop_ = std::make_unique<kav_stop_check>(*this, *engine_);
  engine_->stop = stop_.get();
  editor_ = std::make_unique<tform_edit>(*this);
  create_dialogs();
  create_text_windows();
  connect_window_actions();

  read_arguments(args);
  create_graph_windows();
  open_settings(settings_file);
  set_model_actions_enabled(false);
  qApp->installEventFilter(this);
  Edit1->setFocus();
  // A command runs inside an event handler and sees a signal through the
  // stop check; an idle window looks for one here.
  auto* signal_poll = new QTimer(this);
  connect(signal_poll, &QTimer::timeout, this, [this] {
    if (kav_signal_received() != 0 && !busy()) end_on_signal();
  });
  signal_poll->start(signal_poll_ms);
}

void tform_kav::end_on_signal() {
  // Not close(): the editor's questions about unsaved pages would wait for
  // a person; the pages are dropped with the window.
  QCoreApplication::exit(128 + kav_signal_received());
}

int tform_kav::exit_status(int loop_status) const {
  if (const int signal = kav_signal_received(); signal != 0) return 128 + signal;
  if (output_lost()) return kav_exit_output_lost;
  if (start_status_ != 0) return start_status_;
  // A batch whose files could not all be used has not done what it was
  // asked to.
  if (batch_mode_ && (batch_too_long_ || engine_->files.file_refused)) return kav_exit_file_error;
  return loop_status;
}

tform_kav::~tform_kav() {
  qApp->removeEventFilter(this);
  close_outputs();
  engine_->stop = nullptr;
}

void tform_kav::close_outputs() {
  close_files(*engine_);
  output_.close_batch_file();
}

bool tform_kav::output_lost() const { return engine_->files.output_lost || output_.batch_lost(); }

void tform_kav::create_components() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Interp"), central));
  Edit1 = new command_line_edit(central);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // One character more than a command may have, so that a longer line
  // typed or pasted is refused rather than cut.
  Edit1->setMaxLength(static_cast<int>(max_line_length) + 1);
  top->addWidget(Edit1, 1);
  layout->addLayout(top);
  memo_interp = new QPlainTextEdit(central);
  memo_interp->setObjectName(QStringLiteral("memo_interp"));
  memo_interp->setReadOnly(true);
  memo_interp->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_interp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  memo_interp->setFont(fixed);
  layout->addWidget(memo_interp, 1);
  setCentralWidget(central);

  connect(Edit1, &QLineEdit::returnPressed, this, [this] { enter_command_line(Edit1->text()); });
  connect(Edit1, &command_line_edit::double_clicked, this, &tform_kav::recall_command_line);
  connect(Edit1, &command_line_edit::history_step, this, &tform_kav::browse_history);
}

void tform_kav::create_actions() {
  const QStyle& look = *style();
  auto make = [this](const char* caption, const char* hint = nullptr) {
    auto* action = new QAction(QString::fromLatin1(caption), this);
    if (hint != nullptr) action->setToolTip(QString::fromLatin1(hint));
    return action;
  };
  filenew = make("New", "new model file");
  fileopen = make("Open", "open model file");
  filesave = make("Save", "save model file");
  filesaveas = make("Save As");
  fileimport = make("Import table...", "a COMPADRE or COMADRE table: its matrices as models");
  filecompile = make("Compile", "compile model");
  fileexit = make("Exit");
  editcut = make("Cut", "Cut");
  editcopy = make("Copy", "Copy");
  editpaste = make("Paste", "Paste");
  run_init = make("Init", "Init");
  run_run = make("Run", "Run");
  run_settings = make("Settings");
  montecarlo_run = make("Montecarlo", "MonteCarlo simulation");
  montecarlo_settings = make("Settings");
  montecarlo_fast = make("Fast variates", "same laws with fewer draws: other numbers than the exact mode");
  montecarlo_fast->setCheckable(true);
  properties = make("Properties", "Properties");
  age = make("Age");
  multisite = make("Multisite");
  sensitivities = make("Sensitivities");
  stocsensib = make("Stochastic sensitivities");
  landscape = make("Landscape");
  confint = make("Confidence interval");
  confint2 = make("Confidence interval 2");
  view_variables = make("Variables", "View variables");
  view_all = make("All");
  view_calculator = make("Calculator");
  text_new = make("New", "text window");
  text_settings = make("Settings");
  graph_new = make("New", "Graphic window");
  graph_settings = make("Settings");
  spectrum = make("Spectrum");
  correlation = make("Correlation");
  lyapunov = make("Lyapunov");
  helpabout = make("About");

  filenew->setIcon(kav_icon(kav_image::file_new, look));
  fileopen->setIcon(kav_icon(kav_image::file_open, look));
  filesave->setIcon(kav_icon(kav_image::file_save, look));
  filecompile->setIcon(kav_icon(kav_image::compile, look));
  editcut->setIcon(kav_icon(kav_image::cut, look));
  editcopy->setIcon(kav_icon(kav_image::copy, look));
  editpaste->setIcon(kav_icon(kav_image::paste, look));
  run_init->setIcon(kav_icon(kav_image::init, look));
  run_run->setIcon(kav_icon(kav_image::run, look));
  montecarlo_run->setIcon(kav_icon(kav_image::montecarlo, look));
  properties->setIcon(kav_icon(kav_image::properties, look));
  view_variables->setIcon(kav_icon(kav_image::variables, look));
  text_new->setIcon(kav_icon(kav_image::text, look));
  graph_new->setIcon(kav_icon(kav_image::graph, look));
  editcut->setShortcut(QKeySequence::Cut);
  editcopy->setShortcut(QKeySequence::Copy);
  editpaste->setShortcut(QKeySequence::Paste);
  filenew->setShortcut(QKeySequence::New);
  fileopen->setShortcut(QKeySequence::Open);
  filesave->setShortcut(QKeySequence::Save);
  // Compile, Run and Monte Carlo from whichever window has the focus (an
  // editor page, a text or graph window).
  filecompile->setShortcut(compile_key);
  filecompile->setShortcutContext(Qt::ApplicationShortcut);
  run_run->setShortcut(run_key);
  run_run->setShortcutContext(Qt::ApplicationShortcut);
  montecarlo_run->setShortcut(montecarlo_key);
  montecarlo_run->setShortcutContext(Qt::ApplicationShortcut);

  connect(filenew, &QAction::triggered, this, &tform_kav::filenewExecute);
  connect(fileopen, &QAction::triggered, this, &tform_kav::fileopenExecute);
  connect(filesave, &QAction::triggered, this, &tform_kav::filesaveExecute);
  connect(filesaveas, &QAction::triggered, this, [this] { filesaveasExecute(); });
  connect(fileimport, &QAction::triggered, this, &tform_kav::fileimportExecute);
  connect(filecompile, &QAction::triggered, this, &tform_kav::filecompileExecute);
  connect(fileexit, &QAction::triggered, this, &tform_kav::fileexitExecute);
  connect(editcut, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::cut); });
  connect(editcopy, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::copy); });
  connect(editpaste, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::paste); });
  connect(run_init, &QAction::triggered, this, &tform_kav::run_initExecute);
  connect(run_run, &QAction::triggered, this, &tform_kav::run_runExecute);
  connect(montecarlo_run, &QAction::triggered, this, &tform_kav::montecarlo_runExecute);
  connect(montecarlo_fast, &QAction::toggled, this, [this](bool on) {
    // Switched between runs only: a run keeps the mode it started with.
    if (busy()) {
      const QSignalBlocker quiet(montecarlo_fast);
      montecarlo_fast->setChecked(!on);
      refuse_when_busy();
      return;
    }
    eng().rng.fast = on;
  });

  // The actions that need a compiled model. The windows and dialogs they
  // open are connected by the modules that build them.
  model_actions_ = {run_run, run_init, run_settings, montecarlo_run, montecarlo_settings,
                    view_variables, view_all, view_calculator, graph_new, graph_settings,
                    text_new, text_settings, properties, age, sensitivities, confint,
                    confint2, stocsensib, multisite, landscape, spectrum, correlation,
                    lyapunov};
}

void tform_kav::create_menus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->addActions({filenew, fileopen});
  recent_menu_ = file->addMenu(QStringLiteral("Recent files"));
  recent_menu_->setObjectName(QStringLiteral("recent_files"));
  connect(recent_menu_, &QMenu::aboutToShow, this, [this] { fill_recent_menu(*recent_menu_); });
  file->addActions({filesave, filesaveas});
  file->addSeparator();
  file->addAction(fileimport);
  file->addSeparator();
  file->addAction(filecompile);
  file->addSeparator();
  file->addAction(fileexit);
  bar->addMenu(QStringLiteral("&Edit"))->addActions({editcut, editcopy, editpaste});
  bar->addMenu(QStringLiteral("&Run"))->addActions({run_init, run_run, run_settings});
  QMenu* carlo = bar->addMenu(QStringLiteral("&MonteCarlo"));
  carlo->addActions({montecarlo_run, montecarlo_settings});
  carlo->addSeparator();
  carlo->addAction(montecarlo_fast);
  bar->addMenu(QStringLiteral("Matrix"))
      ->addActions({properties, age, multisite, sensitivities, stocsensib, landscape, confint,
                    confint2});
  bar->addMenu(QStringLiteral("&Variables"))
      ->addActions({view_variables, view_all, view_calculator});
  bar->addMenu(QStringLiteral("&Text"))->addActions({text_new, text_settings});
  bar->addMenu(QStringLiteral("&Graphics"))->addActions({graph_new, graph_settings});
  bar->addMenu(QStringLiteral("Tools"))->addActions({spectrum, correlation, lyapunov});
  bar->addMenu(QStringLiteral("&About"))->addAction(helpabout);
}

void tform_kav::create_toolbar() {
  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  tools->addActions({filenew, fileopen, filesave});
  tools->addSeparator();
  tools->addActions({editcut, editcopy, editpaste});
  tools->addSeparator();
  tools->addActions({filecompile, run_init, run_run});
  tools->addSeparator();
  tools->addAction(montecarlo_run);
  tools->addSeparator();
  tools->addActions({properties, view_variables});
  tools->addSeparator();
  tools->addAction(text_new);
  tools->addSeparator();
  tools->addAction(graph_new);
}

void tform_kav::create_status_bar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    StatusBar1[static_cast<std::size_t>(i)] = new QLabel(bar);
    QLabel* panel = StatusBar1[static_cast<std::size_t>(i)];
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i < 3) {
      panel->setMinimumWidth(status_widths[i]);
      bar->addWidget(panel);
    } else {
      bar->addWidget(panel, 1);
    }
  }
  // The bar stands in for the elapsed-time panel while work goes on: that
  // panel's time is the last work's until this one ends.
  progress_bar_ = new QProgressBar(bar);
  progress_bar_->setObjectName(QStringLiteral("progress_bar"));
  progress_bar_->setMinimumWidth(progress_bar_width);
  progress_bar_->setRange(0, 100);
  progress_bar_->setAlignment(Qt::AlignCenter);
  bar->insertWidget(2, progress_bar_);
  hide_progress();
}

void tform_kav::status_progress(const progress& where) {
  // Looked at only just after procproc has read the clock and handled the
  // events, so that a step costs no more than a flag's test.
  if (!progress_due_) return;
  progress_due_ = false;
  if (const std::optional<progress_view> view = progress_.report(where, events_handled_)) show_progress(*view);
}

void tform_kav::show_progress(const progress_view& view) {
  if (view.percent < 0) {
    progress_bar_->setRange(0, 0);  // a total not known: the bar just moves
  } else {
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(view.percent);
  }
  QString text = QStringLiteral("%p%");
  if (view.remaining_ms >= 0) text += QStringLiteral(", ") + QString::fromStdString(remaining_text(view.remaining_ms));
  progress_bar_->setFormat(text);
  // As wide as its text, never narrower while the work goes on, so that
  // it does not jump at each update.
  const int text_width = progress_bar_->fontMetrics().horizontalAdvance(progress_bar_->text()) + 2 * progress_text_margin;
  if (text_width > progress_bar_->minimumWidth()) progress_bar_->setMinimumWidth(text_width);
  if (!progress_bar_->isVisible()) {
    StatusBar1[2]->hide();
    progress_bar_->show();
  }
  // The window widens rather than let the panels overlap.
  if (const int needed = minimumSizeHint().width(); width() < needed) resize(needed, height());
}

void tform_kav::hide_progress() {
  progress_.forget();
  progress_due_ = false;
  progress_bar_->hide();
  progress_bar_->setMinimumWidth(progress_bar_width);
  StatusBar1[2]->show();
}

void tform_kav::set_model_actions_enabled(bool enabled) {
  for (QAction* action : model_actions_) action->setEnabled(enabled);
}

QString tform_kav::status_panel(int panel) const {
  return StatusBar1[static_cast<std::size_t>(panel)]->text();
}

void tform_kav::set_panel(int panel, const QString& text) {
  QLabel& label = *StatusBar1[static_cast<std::size_t>(panel)];
  // The design widths are minimums: a panel never cuts its text (a cut
  // "Montecarlo 1000 20000" would show a wrong count).
  if (panel < 3) set_panel_text(label, text, status_widths[panel]);
  else set_stretch_panel_text(label, text);
}

void tform_kav::status_run(std::string_view text) {
  set_panel(1, to_qstring(text));
  output_.write_line("> " + std::string(text));
}

void tform_kav::status_t_exec(int64_t ms) {
  const std::string text = format_elapsed(ms);
  set_panel(2, to_qstring(text));
  if (batch_mode_) output_.write_batch_line(text);
}

void tform_kav::status_time() {
  if (!output_.transcript_on()) return;
  set_panel(3, QStringLiteral("t = %1").arg(current_time()));
}

long long tform_kav::current_time() const {
  const store& st = engine_->st;
  return static_cast<long long>(st.vars[static_cast<std::size_t>(st.time_var)].value);
}

void tform_kav::status_traj(int32_t trajectory) {
  if (!output_.transcript_on()) return;
  set_panel(3, QStringLiteral("traj = %1").arg(trajectory));
}

void tform_kav::status_file(const QString& name) {
  set_panel(0, QFileInfo(name).fileName());
}

void tform_kav::procproc() {
  // Window events at most every event_period of run time: often enough for
  // repaints, live windows and the break key to be seen at once, seldom
  // enough that a run of short steps does not spend its time in the event
  // loop.
  const auto now = std::chrono::steady_clock::now();
  if (now - events_handled_ < event_period) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  events_handled_ = std::chrono::steady_clock::now();
  progress_due_ = true;
}

bool tform_kav::take_break() {
  // A signal ends the program: whatever computes stops, each time it asks.
  if (kav_signal_received() != 0) return true;
  const bool requested = break_flag_;
  break_flag_ = false;
  return requested;
}

bool tform_kav::eventFilter(QObject* watched, QEvent* event) {
  // The break key: any key going down while exactly Ctrl and Alt are held,
  // during a run. At other times there is nothing to break.
  if (event->type() == QEvent::KeyPress && busy() && !break_flag_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (held == (Qt::ControlModifier | Qt::AltModifier)) {
      break_flag_ = true;
      announce_stop();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool tform_kav::refuse_when_busy() {
  if (!busy()) return false;
  const QString text = to_qstring(prefix_commands) +
                       QStringLiteral("a run is in progress (Ctrl-Alt breaks it)");
  statusBar()->showMessage(text, refusal_message_ms);
  output_.write_line(text.toLatin1().toStdString());
  return true;
}

void tform_kav::announce_stop() {
  set_panel(1, QStringLiteral("Stopped"));
  stopped_line_pending_ = true;
}

void tform_kav::end_busy() {
  --busy_;
  if (busy_ == 0) hide_progress();
  if (busy_ == 0 && stopped_line_pending_) {
    stopped_line_pending_ = false;
    output_.write_line("> Stopped");
  }
  // Batch mode closes the window itself after its last line.
  if (busy_ == 0 && close_pending_ && !batch_mode_)
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void tform_kav::commands_error(const QString& message) {
  output_.error_box(to_qstring(prefix_commands) + message);
}

void tform_kav::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (started_) return;
  started_ = true;
  if (model_named_) {
    editor_->set_source_text(model_text_);
    editor_->newpage(model_file_);
    editor_->show();
  }
  graph_form(1).show_graph();
  if (batch_mode_) QMetaObject::invokeMethod(this, &tform_kav::run_batch, Qt::QueuedConnection);
}

void tform_kav::closeEvent(QCloseEvent* event) {
  if (busy()) {
    // Break the run off as Ctrl+Alt does; the window closes when it ends.
    if (!close_pending_) {
      close_pending_ = true;
      break_flag_ = true;
      announce_stop();
    }
    event->ignore();
    return;
  }
  close_pending_ = false;
  if (!editor_->close_pages()) {
    event->ignore();
    return;
  }
  remember_window_places();
  editor_->allow_close();
  editor_->close();
  close_graph_windows();
  event->accept();
}

void tform_kav::fileexitExecute() { close(); }

int run_kav(const kav_arguments& args, const QString& settings_file) {
  install_kav_signal_handlers();
  tform_kav window(args, settings_file);
  if (window.start_status() != 0 || kav_signal_received() != 0) {
    window.close_outputs();
    return window.exit_status(window.start_status());
  }
  window.show();
  const int status = QApplication::exec();
  // The output files are closed with the window: a write that failed then
  // still counts.
  window.close_outputs();
  return window.exit_status(status);
}

}  // namespace kav
