// The main window of kav: its components, start-up arguments, command line,
// history and compile action. Runs on the offscreen platform; every box a
// test provokes is answered by a box_closer.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"

namespace kav::testing {

namespace {
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";

QStringList transcript_lines(tform_kav& window) {
  return window.transcript().toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void type_line(tform_kav& window, const QString& text) {
  QLineEdit& edit = window.command_line();
  edit.setText(text);
  QTest::keyClick(&edit, Qt::Key_Return);
}

QAction* menu_action(QMainWindow& window, const QString& menu, const QString& entry) {
  for (QAction* top : window.menuBar()->actions()) {
    if (top->text() != menu || top->menu() == nullptr) continue;
    for (QAction* action : top->menu()->actions())
      if (action->text() == entry) return action;
  }
  return nullptr;
}
}  // namespace

class gkav_test final : public QObject {
  Q_OBJECT
 private slots:
  void the_window_has_its_caption_status_panels_and_command_line();
  void the_toolbar_holds_the_actions_in_order_with_their_hints();
  void the_menus_hold_their_entries();
  void model_actions_are_disabled_until_a_compilation_succeeds();
  void return_before_a_compilation_does_nothing();
  void the_history_has_thirty_slots_in_a_ring();
  void a_model_file_named_at_start_up_opens_in_the_editor();
  void arguments_naming_no_file_are_ignored();
  void the_status_setters_fill_their_panels();
};

void gkav_test::the_window_has_its_caption_status_panels_and_command_line() {
  tform_kav window{kav_arguments{}};
  QCOMPARE(window.windowTitle(), QStringLiteral("KAV"));
  const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>();
  QCOMPARE(panels.size(), 4);
  QCOMPARE(panels[0]->width(), 100);
  QCOMPARE(panels[1]->width(), 140);
  QCOMPARE(panels[2]->width(), 80);
  QVERIFY(window.transcript().isReadOnly());
  QCOMPARE(window.focusWidget(), &window.command_line());
  QVERIFY(window.editor().isHidden());
}

void gkav_test::the_toolbar_holds_the_actions_in_order_with_their_hints() {
  tform_kav window{kav_arguments{}};
  QToolBar* tools = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  QVERIFY(tools != nullptr);
  QStringList hints;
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
  for (QAction* top : window.menuBar()->actions()) {
    QStringList entries;
    for (QAction* action : top->menu()->actions())
      entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    menus << top->text() + ": " + entries.join(QLatin1Char(','));
  }
  const QStringList expected = {
      "&File: New,Open,Save,Save As,-,Compile,-,Exit",
      "&Edit: Cut,Copy,Paste",
      "&Run: Init,Run,Settings",
      "&MonteCarlo: Montecarlo,Settings",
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

void check_model_actions(tform_kav& window, bool enabled) {
  for (auto [menu, entry] : model_entries) {
    QAction* action = menu_action(window, menu, entry);
    QVERIFY2(action != nullptr, entry);
    QVERIFY2(action->isEnabled() == enabled, entry);
  }
  for (const char* entry : {"New", "Open", "Save", "Save As", "Compile", "Exit"})
    QVERIFY2(menu_action(window, "&File", entry)->isEnabled(), entry);
}
}  // namespace

void gkav_test::model_actions_are_disabled_until_a_compilation_succeeds() {
  tform_kav window{kav_arguments{}};
  check_model_actions(window, false);
}

void gkav_test::return_before_a_compilation_does_nothing() {
  tform_kav window{kav_arguments{}};
  type_line(window, QStringLiteral("run 10"));
  QCOMPARE(window.transcript().toPlainText(), QString());
  QCOMPARE(window.command_line().text(), QStringLiteral("run 10"));
  QCOMPARE(window.history().last, 0);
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
    QFile file(model);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(leslie_model);
  }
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
  window.status_t_exec(61500);
  window.status_traj(200);
  window.status_file(QStringLiteral("/some/folder/model.kav"));
  QCOMPARE(window.status_panel(0), QStringLiteral("model.kav"));
  QCOMPARE(window.status_panel(1), QStringLiteral("Run 100"));
  QCOMPARE(window.status_panel(2), QStringLiteral("1 mn 1 s"));
  QCOMPARE(window.status_panel(3), QStringLiteral("traj = 200"));
  QCOMPARE(transcript_lines(window), QStringList{"> Run 100"});
  // Without the transcript the time and trajectory panels stay as they are.
  window.output().set_transcript_on(false);
  window.status_traj(300);
  window.status_time();
  QCOMPARE(window.status_panel(3), QStringLiteral("traj = 200"));
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::gkav_test)
#include "gkav_test.moc"
