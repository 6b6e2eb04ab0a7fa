// The main window of kav: its components, start-up arguments, command line,
// history and compile action. Runs on the offscreen platform; every box a
// test provokes is answered by a box_closer.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QToolBar>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"

namespace kav::testing {

namespace {
// Every name the matrix and the vector use, fec, juv and ad, has its own defvar, so the text
// compiles as it stands. The tests that need a working model start from it.
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";

// Empty lines are dropped, so an index into the result counts only lines with text. An echoed
// empty command still counts, because "> " is not an empty string.
QStringList transcript_lines(tform_kav& window) {
  return window.transcript().toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Replaces whatever the command line held and presses Return. The key is handled before keyClick
// returns, so after a long command the caller continues only when the work has ended or was broken
// off.
void type_line(tform_kav& window, const QString& text) {
  QLineEdit& edit = window.command_line();
  edit.setText(text);
  QTest::keyClick(&edit, Qt::Key_Return);
}

// A main window with the model text in a new editor page, compiled.
std::unique_ptr<tform_kav> compiled_window(const char* model = leslie_model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  // Makes the page that page_editor(0) then refers to, so it has to come before the text is set.
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  // The outcome is not checked here. A test that depends on it asks compiled() or looks at what
  // the compilation left in the transcript.
  window->filecompileExecute();
  return window;
}

// Both texts must match exactly, ampersands included: "&Run" has one, "Matrix" and "Tools" have
// none. Gives nullptr when the menu or the entry is missing.
QAction* menu_action(QMainWindow& window, const QString& menu, const QString& entry) {
  for (QAction* top : window.menuBar()->actions()) {
    // An entry of the menu bar without a menu is passed over, as its null menu() could not be
    // searched.
    if (top->text() != menu || top->menu() == nullptr) continue;
    for (QAction* action : top->menu()->actions())
      if (action->text() == entry) return action;
  }
  return nullptr;
}
}  // namespace

// Each test builds its own window or history, so the order of the slots does not matter. The slot
// ending in _data is not a test itself: Qt Test calls it to get the rows for the slot of the same
// name without that ending.
class gkav_test final : public QObject {
  Q_OBJECT
 private slots:
  void the_window_has_its_caption_status_panels_and_command_line();
  void the_toolbar_holds_the_actions_in_order_with_their_hints();
  void the_menus_hold_their_entries();
  void model_actions_are_disabled_until_a_compilation_succeeds();
  void a_failed_compilation_disables_the_model_actions_again();
  void compiling_writes_the_init_line_and_shows_the_file_name();
  void return_before_a_compilation_does_nothing();
  void a_typed_command_is_echoed_folded_and_trimmed();
  void an_empty_line_is_echoed_but_not_stored();
  void double_clicks_recall_the_history_backwards();
  void up_and_down_walk_the_history();
  void the_history_has_thirty_slots_in_a_ring();
  void a_model_file_named_at_start_up_opens_in_the_editor();
  void arguments_naming_no_file_are_ignored();
  void the_status_setters_fill_their_panels();
  void ctrl_alt_breaks_a_run_and_typed_lines_are_refused_meanwhile();
  void closing_during_a_run_breaks_it_then_closes();
  void status_panels_widen_to_show_their_whole_text();
  void batch_mode_writes_box_texts_as_lines_and_goes_on();
  void the_run_actions_run_the_commands();
  void notext_switches_the_transcript();
  void fast_variates_are_checked_in_the_montecarlo_menu();
  void a_monte_carlo_report_says_when_populations_became_unsound();
  void ctrl_alt_breaks_a_monte_carlo_run_on_several_threads();
  void long_work_shows_the_progress_bar_until_it_ends_data();
  void long_work_shows_the_progress_bar_until_it_ends();
};

void gkav_test::the_window_has_its_caption_status_panels_and_command_line() {
  tform_kav window{kav_arguments{}};
  QCOMPARE(window.windowTitle(), QStringLiteral("KAV"));
  // The labels come in the order they were added, which gives the indices used here and in later
  // tests: 0 file, 1 command, 2 elapsed time, 3 model time or trajectory.
  const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>();
  QCOMPARE(panels.size(), 4);
  // The progress bar is hidden when no work is in progress.
  QVERIFY(window.findChild<QProgressBar*>(QStringLiteral("progress_bar"))->isHidden());
  QCOMPARE(panels[0]->width(), 100);
  QCOMPARE(panels[1]->width(), 140);
  QCOMPARE(panels[2]->width(), 80);
  QVERIFY(window.transcript().isReadOnly());
  // The window has not been shown, so nothing has the keyboard focus yet. focusWidget() still
  // tells which child will get it when the window becomes active.
  QCOMPARE(window.focusWidget(), &window.command_line());
  QVERIFY(window.editor().isHidden());
}

void gkav_test::the_toolbar_holds_the_actions_in_order_with_their_hints() {
  tform_kav window{kav_arguments{}};
  QToolBar* tools = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  QVERIFY(tools != nullptr);
  QStringList hints;
  // Turns the toolbar into a list of hints with "|" for a separator, so one comparison covers the
  // order, the grouping and the hints together.
  for (QAction* action : tools->actions())
    hints << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
  const QStringList expected = {
      "new model file", "open model file", "save model file", "|", "Cut", "Copy", "Paste",
      "|", "compile model", "Init", "Run", "|", "MonteCarlo simulation", "|", "Properties",
      "View variables", "|", "text window", "|", "Graphic window"};
  QCOMPARE(hints, expected);
}

void gkav_test::the_menus_hold_their_entries() {
  tform_kav window{kav_arguments{}};
  QStringList menus;
  // Each menu becomes one line, its title followed by its entries in order, with "-" for a
  // separator. A failed comparison then points at the menu that differs.
  for (QAction* top : window.menuBar()->actions()) {
    QStringList entries;
    for (QAction* action : top->menu()->actions())
      entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    menus << top->text() + ": " + entries.join(QLatin1Char(','));
  }
  const QStringList expected = {
      "&File: New,Open,Recent files,Save,Save As,-,Import table...,-,Compile,-,Exit",
      "&Edit: Cut,Copy,Paste",
      "&Run: Init,Run,Settings",
      "&MonteCarlo: Montecarlo,Settings,-,Fast variates",
      "Matrix: Properties,Age,Multisite,Sensitivities,Stochastic sensitivities,Landscape,"
      "Confidence interval,Confidence interval 2",
      "&Variables: Variables,All,Calculator",
      "&Text: New,Settings",
      "&Graphics: New,Settings",
      "Tools: Spectrum,Correlation,Lyapunov",
      "&About: About"};
  QCOMPARE(menus, expected);
  QCOMPARE(menu_action(window, "&Edit", "Copy")->shortcut(), QKeySequence(QKeySequence::Copy));
}

namespace {
// The model actions, by menu and entry.
const std::pair<const char*, const char*> model_entries[] = {
    {"&Run", "Init"}, {"&Run", "Run"}, {"&Run", "Settings"}, {"&MonteCarlo", "Montecarlo"},
    {"&MonteCarlo", "Settings"}, {"Matrix", "Properties"}, {"Matrix", "Age"},
    {"Matrix", "Multisite"}, {"Matrix", "Sensitivities"}, {"Matrix", "Stochastic sensitivities"},
    {"Matrix", "Landscape"}, {"Matrix", "Confidence interval"},
    {"Matrix", "Confidence interval 2"}, {"&Variables", "Variables"}, {"&Variables", "All"},
    {"&Variables", "Calculator"}, {"&Text", "New"}, {"&Text", "Settings"},
    {"&Graphics", "New"}, {"&Graphics", "Settings"}, {"Tools", "Spectrum"},
    {"Tools", "Correlation"}, {"Tools", "Lyapunov"}};

// Checks all of model_entries against one expected state. A failing QVERIFY2 leaves only this
// helper, but the failure is recorded and the calling test still fails.
void check_model_actions(tform_kav& window, bool enabled) {
  for (auto [menu, entry] : model_entries) {
    QAction* action = menu_action(window, menu, entry);
    // Comes before isEnabled(), so a renamed or removed entry is reported by name and not read
    // through a null pointer.
    QVERIFY2(action != nullptr, entry);
    QVERIFY2(action->isEnabled() == enabled, entry);
  }
  // These File entries must stay enabled in both states, or a user without a compiled model could
  // not open, write or compile one.
  for (const char* entry : {"New", "Open", "Save", "Save As", "Compile", "Exit"})
    QVERIFY2(menu_action(window, "&File", entry)->isEnabled(), entry);
}
}  // namespace

// Uses two windows, one that has compiled nothing and one with the Leslie model, so both states
// are seen without one depending on the other.
void gkav_test::model_actions_are_disabled_until_a_compilation_succeeds() {
  tform_kav window{kav_arguments{}};
  check_model_actions(window, false);
  auto compiled = compiled_window();
  QVERIFY(compiled->compiled());
  check_model_actions(*compiled, true);
}

void gkav_test::a_failed_compilation_disables_the_model_actions_again() {
  auto window = compiled_window();
  // Made after the first compilation, so the single box counted below belongs to the failed one.
  box_closer boxes;
  // This text has a variable but no defmod, so there is no model to compile. The window had a
  // working model until now, which is what makes the actions change state.
  window->editor().page_editor(0).setPlainText(QStringLiteral("defvar x = 1\n"));
  QVERIFY(!window->compile());
  QCOMPARE(boxes.texts.size(), 1);
  check_model_actions(*window, false);
  // The command line ignores lines again.
  window->transcript().clear();
  type_line(*window, QStringLiteral("run 5"));
  QCOMPARE(window->transcript().toPlainText(), QString());
}

// A successful compilation also initialises the model. That is why the transcript holds "> Init 1"
// and the time panel shows t = 0 although no command was typed, and why later tests clear the
// transcript first.
void gkav_test::compiling_writes_the_init_line_and_shows_the_file_name() {
  auto window = compiled_window();
  QCOMPARE(transcript_lines(*window), QStringList{"> Init 1"});
  QCOMPARE(window->status_panel(0), QStringLiteral("untitled.kav"));
  QCOMPARE(window->status_panel(1), QStringLiteral("Init 1"));
  QCOMPARE(window->status_panel(3), QStringLiteral("t = 0"));
  QCOMPARE(window->editor().status_text(), QStringLiteral("untitled.kav"));
  QVERIFY(window->editor().isVisible());
}

// The typed text stays in the command line and nothing is stored. After a compilation the line
// would be echoed, cleared and put in the history.
void gkav_test::return_before_a_compilation_does_nothing() {
  tform_kav window{kav_arguments{}};
  type_line(window, QStringLiteral("run 10"));
  QCOMPARE(window.transcript().toPlainText(), QString());
  QCOMPARE(window.command_line().text(), QStringLiteral("run 10"));
  QCOMPARE(window.history().last, 0);
}

void gkav_test::a_typed_command_is_echoed_folded_and_trimmed() {
  auto window = compiled_window();
  window->transcript().clear();
  // The blanks at both ends go and the letters are folded to lower case, but the two blanks
  // between the words stay: "  XYZ  Abc  " becomes "xyz  abc".
  type_line(*window, QStringLiteral("  XYZ  Abc  "));
  QCOMPARE(transcript_lines(*window), QStringList{"> xyz  abc"});
  QCOMPARE(window->command_line().text(), QString());
  QCOMPARE(window->history().last, 1);
  // The first stored line goes to slot 1, not slot 0, so last is both the count so far and the
  // index of the newest line until the ring wraps.
  QCOMPARE(window->history().lines[1], std::string("xyz  abc"));
}

void gkav_test::an_empty_line_is_echoed_but_not_stored() {
  auto window = compiled_window();
  window->transcript().clear();
  type_line(*window, QStringLiteral("   "));
  // The prompt is written even with nothing after it. The line is empty once trimmed, so last
  // stays 0 and recall has nothing to give.
  QCOMPARE(window->transcript().toPlainText(), QStringLiteral("> "));
  QCOMPARE(window->history().last, 0);
}

void gkav_test::double_clicks_recall_the_history_backwards() {
  auto window = compiled_window();
  QLineEdit& edit = window->command_line();
  QTest::mouseDClick(&edit, Qt::LeftButton);
  QCOMPARE(edit.text(), QString());  // nothing stored yet
  type_line(*window, QStringLiteral("a"));
  type_line(*window, QStringLiteral("b"));
  QStringList recalled;
  // With a in slot 1 and b in slot 2, recall starts at 2. The three double-clicks read slots 2, 1
  // and 0, and slot 0 is still empty. The index then wraps from 0 to 29, the last of the thirty
  // slots.
  for (int i = 0; i < 3; ++i) {
    QTest::mouseDClick(&edit, Qt::LeftButton);
    recalled << edit.text();
  }
  QCOMPARE(recalled, (QStringList{"b", "a", ""}));
  QCOMPARE(window->history().recall, 29);
}

void gkav_test::up_and_down_walk_the_history() {
  auto window = compiled_window();
  QLineEdit& edit = window->command_line();
  QTest::keyClick(&edit, Qt::Key_Up);
  QCOMPARE(edit.text(), QString());  // nothing stored yet
  type_line(*window, QStringLiteral("a"));
  type_line(*window, QStringLiteral("b"));
  QStringList walked;
  // With a and b stored, Up gives b, then a, then a again because the walk stops at the oldest
  // line. Down gives b, then the empty line past the newest, and stays there. Double-clicks
  // differ: they go round the ring and do not stop.
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
    QTest::keyClick(&edit, key);
    walked << edit.text();
  }
  // No further back than the oldest line; past the newest, an empty line.
  QCOMPARE(walked, (QStringList{"b", "a", "a", "b", "", ""}));
  // A line entered starts the walk again from the newest.
  QTest::keyClick(&edit, Qt::Key_Up);
  // The second Up reaches a, and Return enters it again, so the history is now a, b, a. The next
  // Up therefore gives a, the newest line, and the one after it gives b.
  QTest::keyClick(&edit, Qt::Key_Up);
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClick(&edit, Qt::Key_Up);
  QCOMPARE(edit.text(), QStringLiteral("a"));
  QTest::keyClick(&edit, Qt::Key_Up);
  QCOMPARE(edit.text(), QStringLiteral("b"));
}

void gkav_test::the_history_has_thirty_slots_in_a_ring() {
  command_history history;
  for (int i = 1; i <= 31; ++i) history.store("line " + std::to_string(i));
  QCOMPARE(history.last, 1);
  QCOMPARE(history.lines[1], std::string("line 31"));
  QCOMPARE(history.take_recall(), std::string("line 31"));
  QCOMPARE(history.take_recall(), std::string("line 30"));
  QCOMPARE(history.recall, 29);
}

void gkav_test::a_model_file_named_at_start_up_opens_in_the_editor() {
  QTemporaryDir dir;
  const QString model = dir.filePath(QStringLiteral("birds.kav"));
  {
    // The inner block closes the file, so the whole model is on disk before the window's
    // constructor reads it.
    QFile file(model);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(leslie_model);
  }
  // Only the model is named. Without a command file the window opens the model for editing and
  // does not enter batch mode.
  tform_kav window{kav_arguments{model.toStdString(), "", ""}};
  QCOMPARE(window.status_panel(0), QStringLiteral("birds.kav"));
  window.show();
  QVERIFY(window.editor().isVisible());
  QCOMPARE(window.editor().pages().count(), 1);
  QCOMPARE(window.editor().pages().tabText(0), QStringLiteral("birds.kav"));
  QCOMPARE(window.editor().page_file(0), model);
  QCOMPARE(window.editor().source_text(), QString::fromLatin1(leslie_model));
  QVERIFY(!window.batch_mode());
  window.editor().allow_close();
}

void gkav_test::arguments_naming_no_file_are_ignored() {
  QTemporaryDir dir;
  const std::string missing = dir.filePath(QStringLiteral("none.kav")).toStdString();
  const std::string output = dir.filePath(QStringLiteral("out.txt")).toStdString();
  // Model and commands both name a file that does not exist. The window starts as if they had not
  // been given, and the named output file is not created either.
  tform_kav window{kav_arguments{missing, missing, output}};
  window.show();
  QVERIFY(window.editor().isHidden());
  QVERIFY(!window.batch_mode());
  QCOMPARE(window.model_file(), QStringLiteral("untitled.kav"));
  QVERIFY(!QFile::exists(QString::fromStdString(output)));
}

void gkav_test::the_status_setters_fill_their_panels() {
  tform_kav window{kav_arguments{}};
  window.status_run("Run 100");
  // The time is in milliseconds: 61500 is 61.5 seconds, shown as 1 mn 1 s with the half second
  // dropped.
  window.status_t_exec(61500);
  window.status_traj(200);
  // Only the last part of the path is shown, so /some/folder/model.kav appears as model.kav.
  window.status_file(QStringLiteral("/some/folder/model.kav"));
  QCOMPARE(window.status_panel(0), QStringLiteral("model.kav"));
  QCOMPARE(window.status_panel(1), QStringLiteral("Run 100"));
  QCOMPARE(window.status_panel(2), QStringLiteral("1 mn 1 s"));
  QCOMPARE(window.status_panel(3), QStringLiteral("traj = 200"));
  // Of the four setters called above, only status_run also writes to the transcript, so it holds a
  // single line.
  QCOMPARE(transcript_lines(window), QStringList{"> Run 100"});
  // Without the transcript the time and trajectory panels stay as they are.
  window.output().set_transcript_on(false);
  // 300 must not show. The panel keeps 200 from the call made while the transcript was on.
  window.status_traj(300);
  window.status_time();
  QCOMPARE(window.status_panel(3), QStringLiteral("traj = 200"));
}

void gkav_test::ctrl_alt_breaks_a_run_and_typed_lines_are_refused_meanwhile() {
  auto window = compiled_window();
  window->show();
  box_closer boxes;
  // Both fire at the run's first handling of window events: a line typed
  // during the run, then Ctrl+Alt.
  QTimer::singleShot(0, window.get(), [&window] { type_line(*window, QStringLiteral("init")); });
  QTimer::singleShot(0, window.get(), [&window] {
    QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  });
  // Long enough that the run cannot reach its end before the key arrives. The call returns once
  // the run has been broken off, so the checks below see the final state.
  type_line(*window, QStringLiteral("run 100000000"));
  // Refused without a box (a modal box would hold the run), said in the
  // transcript and the status bar, and the refused text cleared.
  const QString refusal = QStringLiteral("Commands - a run is in progress (Ctrl-Alt breaks it)");
  QVERIFY(boxes.texts.isEmpty());
  // The message is still in the status bar after the run has stopped, so it can be read here and
  // not only at the moment of the refusal.
  QCOMPARE(window->statusBar()->currentMessage(), refusal);
  QVERIFY(window->command_line().text().isEmpty());
  QCOMPARE(window->status_panel(1), QStringLiteral("Stopped"));
  const QStringList lines = transcript_lines(*window);
  QVERIFY(lines.contains(refusal));
  QVERIFY(lines.contains(QStringLiteral("> Stopped")));
  // After the output of the run it stopped.
  QCOMPARE(lines.last(), QStringLiteral("> Stopped"));
  // The run's own output begins with a MODEL line. Finding "> Stopped" after it shows that the
  // output was written first and the stop was announced last.
  QVERIFY(lines.indexOf(QStringLiteral("> Stopped")) > lines.indexOf(QRegularExpression(QStringLiteral("^MODEL "))));
  QVERIFY(!lines.contains(QStringLiteral("> init")));
  QCOMPARE(window->history().last, 1);  // only the run
  // The request has to be cleared when the run ends, or the next command would be broken off at
  // its start.
  QVERIFY(!window->break_requested());
  // The model's time is below the number of steps asked for, which proves that the run ended
  // early.
  QVERIFY(window->eng().st.vars[window->eng().st.time_var].value < 100000000);
  // Outside a run the key does nothing.
  QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  QVERIFY(!window->break_requested());
}

void gkav_test::closing_during_a_run_breaks_it_then_closes() {
  auto window = compiled_window();
  window->show();
  box_closer boxes;
  // The close arrives while the run is on the stack, so the window cannot go away at once. It asks
  // the run to stop and keeps the close for later.
  QTimer::singleShot(0, window.get(), [&window] { window->close(); });
  type_line(*window, QStringLiteral("run 100000000"));
  // The run stopped after a step, no box held it, and the close was kept.
  QVERIFY(boxes.texts.isEmpty());
  QVERIFY(window->eng().st.vars[window->eng().st.time_var].value < 100000000);
  QVERIFY(transcript_lines(*window).contains(QStringLiteral("> Stopped")));
  // Still visible here, because the pending close needs the event loop. QTRY_VERIFY on the next
  // line handles events until the window has closed.
  QVERIFY(window->isVisible());
  QTRY_VERIFY(!window->isVisible());  // closed once the run had ended
  QVERIFY(!window->close_pending());
}

void gkav_test::status_panels_widen_to_show_their_whole_text() {
  tform_kav window{kav_arguments{}};
  window.show();
  const QString text = QStringLiteral("Montecarlo 1000 20000");
  window.status_run(text.toStdString());
  // Lets the layout give the label its new width. Without it the old size could be measured.
  QCoreApplication::processEvents();
  // value(1) gives nullptr when the label is missing, where an index would fail an assertion, so
  // the next check can report it.
  auto* panel = window.statusBar()->findChildren<QLabel*>().value(1);
  QVERIFY(panel != nullptr);
  QCOMPARE(panel->text(), text);
  QVERIFY(panel->width() >= panel->fontMetrics().horizontalAdvance(text));
  QVERIFY(panel->width() >= 140);  // the design width stays the least
}

// Runs a command file with a faulty first line. The message that would otherwise come in a box
// must stand in the output right after the echoed command, and the second line must still run.
void gkav_test::batch_mode_writes_box_texts_as_lines_and_goes_on() {
  QTemporaryDir dir;
  const QString model = dir.filePath(QStringLiteral("model.kav"));
  const QString commands = dir.filePath(QStringLiteral("commands.cmd"));
  const QString output = dir.filePath(QStringLiteral("out.txt"));
  {
    // Both files are closed at the end of this block, so the window finds their full contents when
    // it starts.
    QFile m(model);
    QVERIFY(m.open(QIODevice::WriteOnly));
    m.write(leslie_model);
    QFile c(commands);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write("run x\n{ still here\n");
  }
  box_closer boxes;
  tform_kav window{kav_arguments{model.toStdString(), commands.toStdString(),
                                 output.toStdString()}};
  window.show();
  // The batch ends by closing the window, so its disappearance is the sign that the output file
  // can be read.
  QTRY_VERIFY(!window.isVisible());
  QVERIFY(boxes.texts.isEmpty());
  QFile out(output);
  QVERIFY(out.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(out.readAll()).split(QLatin1Char('\n'));
  // The position is looked up and not fixed, since the compilation writes lines before the first
  // command. The checks after it are relative to this line.
  const qsizetype refused = lines.indexOf(QStringLiteral("> run x"));
  QVERIFY(refused >= 0);
  // "run x" fails because x is not an integer. The next line of the output is already the
  // following command, which shows that no box held the batch.
  QCOMPARE(lines.value(refused + 1), QStringLiteral("Interp - integer expected"));
  QCOMPARE(lines.value(refused + 2), QStringLiteral("> { still here"));
}

void gkav_test::the_run_actions_run_the_commands() {
  auto window = compiled_window();
  window->transcript().clear();
  // No length is given through the menu, so the command uses its default of 50 steps, and the time
  // panel ends at t = 50.
  menu_action(*window, "&Run", "Run")->trigger();
  QCOMPARE(window->status_panel(1), QStringLiteral("Run 50"));
  QCOMPARE(window->status_panel(3), QStringLiteral("t = 50"));
  QVERIFY(!window->status_panel(2).isEmpty());
  // Brings the model back to t = 0 after the run. As the transcript was cleared first, its first
  // line is the run and its last is this Init.
  menu_action(*window, "&Run", "Init")->trigger();
  QCOMPARE(window->status_panel(1), QStringLiteral("Init 1"));
  QCOMPARE(window->status_panel(3), QStringLiteral("t = 0"));
  QCOMPARE(transcript_lines(*window).first(), QStringLiteral("> Run 50"));
  QCOMPARE(transcript_lines(*window).last(), QStringLiteral("> Init 1"));
}

void gkav_test::notext_switches_the_transcript() {
  auto window = compiled_window();
  window->transcript().clear();
  // notext is echoed itself, as the transcript is still on when it is entered. The next line
  // leaves no trace, "(" turns the transcript on again without being echoed, and the last line
  // gives both its echo and its text.
  type_line(*window, QStringLiteral("notext"));
  type_line(*window, QStringLiteral("{ hidden"));
  type_line(*window, QStringLiteral("("));
  type_line(*window, QStringLiteral("{ shown"));
  QCOMPARE(transcript_lines(*window), (QStringList{"> notext", "> { shown", "shown"}));
}

void gkav_test::fast_variates_are_checked_in_the_montecarlo_menu() {
  auto window = compiled_window();
  QAction* fast = menu_action(*window, "&MonteCarlo", "Fast variates");
  QVERIFY(fast->isCheckable());
  QVERIFY(!fast->isChecked());
  QVERIFY(!window->eng().rng.fast);
  // Checking the menu entry sets the flag in the engine's generator directly, with no command
  // typed and no new compilation needed.
  fast->setChecked(true);
  QVERIFY(window->eng().rng.fast);
  window->transcript().clear();
  type_line(*window, QStringLiteral("montecarlo 5 20"));
  // The length is passed along because data() of a string view need not end with a zero character.
  const QString announce = QString::fromLatin1(fast_variates_line.data(),
                                               static_cast<int>(fast_variates_line.size()));
  // Index 0 is the echoed command, so the announcement must be the first line the command itself
  // writes.
  QCOMPARE(transcript_lines(*window).at(1), announce);
  fast->setChecked(false);
  QVERIFY(!window->eng().rng.fast);
  window->transcript().clear();
  // The same command again with the entry unchecked: the announcement must be gone, so it depends
  // on the flag and not on the command.
  type_line(*window, QStringLiteral("montecarlo 5 20"));
  QVERIFY(!transcript_lines(*window).contains(announce));
}

// The golden case carlo_unsound's model: below 1 multiplied by 1e-4940
// (subnormal), above 20 overflowing one step in ten. Its figures were
// computed by the independent reference for kavc; kav runs the same
// trajectories.
void gkav_test::a_monte_carlo_report_says_when_populations_became_unsound() {
  // Between 1 and 20 each step multiplies n by 0.6 or 1.4, so 10 becomes 6 or 14 and the
  // population drifts to one of the two limits. Above 20, one factor of 10^4000 still gives a
  // finite number, and the second one overflows.
  auto window = compiled_window(
      "defmod pop(1)\nrel: r\n\ndefrel r\n"
      "n = if(n < 1, n * tiny, if((n > 20) * ber(0.1), (n * huge) * huge, n * (0.6 + (0.8 * ber(0.5)))))\n\n"
      "defvar huge = 10^4000\n\ndefvar tiny = 10^(-4940)\n\ndefvar n = 10\n");
  window->transcript().clear();
  type_line(*window, QStringLiteral("montecarlo 20 200 1 50"));
  const QStringList lines = transcript_lines(*window);
  const auto said = lines.indexOf(QStringLiteral(
      "MODEL pop -> pop became subnormal or infinite in 121 of 200 trajectories (first at [t = 4] in trajectory 8)"));
  // On failure the whole transcript is printed, so the figures that were really reported can be
  // compared with the expected ones.
  QVERIFY2(said >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
  // The warning must stand directly before the model's report, where a reader sees it ahead of the
  // rates it concerns.
  QVERIFY(lines.at(said + 1).startsWith(QStringLiteral("Model pop (extinction threshold = 1.00;")));
  // A rate computed from infinite or subnormal populations would mean nothing, so each of these
  // lines must end in a dash in place of a figure.
  for (const char* rate : {"  Stochastic growth rate: -", "      Logarithmic growth rate [SE]: -",
                           "  Mean growth rate [SE]: -", "  Growth rate of the mean pop: -",
                           "  Mean growth rate2 [SE]: -", "  Growth rate2 of the mean pop: -"})
    QVERIFY2(lines.contains(QString::fromLatin1(rate)), rate);
  // A sound model's report has no such line and its rates as figures.
  auto sound = compiled_window();
  sound->transcript().clear();
  type_line(*sound, QStringLiteral("montecarlo 5 20"));
  // The counterpart with the Leslie model: no line may contain "became", and the stochastic growth
  // rate must begin with a digit, so neither the warning nor the dashes appear by default.
  for (const QString& line : transcript_lines(*sound)) QVERIFY2(!line.contains(QStringLiteral("became")), qPrintable(line));
  QVERIFY(!transcript_lines(*sound).filter(QRegularExpression(QStringLiteral("^  Stochastic growth rate: \\d"))).isEmpty());
}

void gkav_test::ctrl_alt_breaks_a_monte_carlo_run_on_several_threads() {
  auto window = compiled_window();
  window->show();
  // Set before the command, so that the trajectories are shared between two threads and the break
  // has to stop both.
  window->eng().settings.carlo_threads = 2;
  box_closer boxes;
  // The key comes 50 ms after the event handling can see it, so the work is under way by then and
  // not just starting.
  QTimer::singleShot(50, window.get(), [&window] {
    QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  });
  type_line(*window, QStringLiteral("montecarlo 100 100000000"));
  // Stopped without a report, and the models back at time 0.
  QVERIFY(boxes.texts.isEmpty());
  const QStringList lines = transcript_lines(*window);
  QVERIFY(lines.contains(QStringLiteral("> Stopped")));
  // A report over the trajectories finished so far would look like a complete one, so a broken
  // simulation must print none.
  for (const QString& line : lines) QVERIFY(!line.contains(QStringLiteral("Probability of extinction")));
  QCOMPARE(window->eng().st.vars[window->eng().st.time_var].value, 0);
  QVERIFY(!window->break_requested());
}

// Each row runs the test below once, with its command taken from the column. A plain run and a
// simulation are both tried, and both are long enough to be broken off before they end.
void gkav_test::long_work_shows_the_progress_bar_until_it_ends_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("run") << "run 50000000";
  QTest::newRow("montecarlo") << "montecarlo 1000 100000";
}

void gkav_test::long_work_shows_the_progress_bar_until_it_ends() {
  QFETCH(QString, command);
  auto window = compiled_window();
  window->show();
  // Shown at the first look, updated at every one: the test sees it at once.
  window->set_progress_timing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progress_bar"));
  QVERIFY(bar != nullptr);
  QVERIFY(bar->isHidden());
  // At each handling of window events during the work: once the bar shows
  // a share and a time left, it is noted and the work broken off.
  bool seen = false;
  int percent = -1;
  QString text;
  bool elapsed_panel_hidden = false;
  // With an interval of 0 the timer fires whenever the work lets events through, so it looks at
  // the bar from inside the command.
  QTimer look;
  look.setInterval(0);
  connect(&look, &QTimer::timeout, window.get(), [&] {
    // The bar may be visible before there is an estimate, so the look waits for the word "left" in
    // its text. busy() keeps it from noting anything outside the work.
    if (seen || !window->busy() || bar->isHidden() || !bar->text().contains(QStringLiteral("left"))) return;
    seen = true;
    percent = bar->value();
    text = bar->text();
    // Read during the work, because the panel is back by the time the command returns. The elapsed
    // time and the bar are not shown together.
    elapsed_panel_hidden = window->statusBar()->findChildren<QLabel*>().at(2)->isHidden();
    QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  });
  look.start();
  type_line(*window, command);
  look.stop();
  QVERIFY(seen);
  QVERIFY(percent >= 0 && percent < 100);
  QCOMPARE(bar->maximum(), 100);
  // Accepts texts such as "12%, 3 mn 20 s left", "40%, 2 h 5 mn left" and "0%, < 1 s left".
  QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+%, (< 1 s|([0-9]+ (h|mn) )?[0-9]+ (s|mn)) left$"))
               .match(text)
               .hasMatch(),
           qPrintable(text));
  // The number in the text and the bar's value were read at the same look, so they must agree.
  QVERIFY(text.startsWith(QString::number(percent) + QLatin1Char('%')));
  QVERIFY(elapsed_panel_hidden);
  QVERIFY(transcript_lines(*window).contains(QStringLiteral("> Stopped")));
  // Idle again: hidden, the elapsed-time panel back.
  QVERIFY(bar->isHidden());
  QVERIFY(!window->statusBar()->findChildren<QLabel*>().at(2)->isHidden());
  QVERIFY(!window->status_panel(2).isEmpty());  // the stopped work's time
  // A short run shows nothing with the usual timing.
  window->set_progress_timing(progress_estimate::default_first_shown, progress_estimate::default_period);
  bool shown = false;
  QTimer watch;
  watch.setInterval(0);
  // Once shown is true it stays true, so a bar that appeared only briefly during the run is still
  // caught.
  connect(&watch, &QTimer::timeout, window.get(), [&] { shown = shown || !bar->isHidden(); });
  watch.start();
  type_line(*window, QStringLiteral("run 1000"));
  QVERIFY(!shown);
}

}  // namespace kav::testing

// Supplies main() with a QApplication for the widgets. The moc output follows because gkav_test is
// declared with Q_OBJECT in this source file.
QTEST_MAIN(kav::testing::gkav_test)
#include "gkav_test.moc"
