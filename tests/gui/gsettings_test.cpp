// The run-settings and text-settings dialogs of kav: what they show, every
// check in its order with its message, what Apply, OK and Cancel store, and
// the seed rule.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"
#include "grunset.h"
#include "gtext.h"
#include "gtext_table.h"
#include "gtextset.h"

namespace kav::testing {

namespace {
// The tests lean on three names of this model: juv and ad are the vector's variables, which the
// text windows show from the start, while fec exists but is not shown, so a test can add it.
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";

// The page text has to be replaced before filecompileExecute, which compiles what the editor
// holds. A new window per test also means that run settings begin at 50 steps and interval 10, the
// values the checks compare with.
std::unique_ptr<tform_kav> compiled_window() {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(leslie_model));
  window->filecompileExecute();
  return window;
}

// Return is what submits the line; setText alone would leave the command unexecuted. The callers
// look at the results right after this returns.
void type_line(tform_kav& window, const char* text) {
  window.command_line().setText(QString::fromLatin1(text));
  QTest::keyClick(&window.command_line(), Qt::Key_Return);
}

// Blank lines are dropped, so a cleared transcript gives an empty list and not a list with one
// empty string.
QStringList transcript_lines(tform_kav& window) {
  return window.transcript().toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The dialog pointer is dereferenced at once, so run_settingsExecute has to come first. The
// reference is kept across a close and a reopening in the OK and Cancel test, which needs the
// dialog to be hidden and not deleted.
tform_runset& run_settings_of(tform_kav& window) {
  window.run_settingsExecute();
  return *window.run_settings_dialog();
}

// The fields of the run-settings dialog in their order.
std::vector<QLineEdit*> run_fields(tform_runset& dialog) {
  // The positions are a contract with the test data: 0 steps, 1 text interval, 2 seed, 3
  // MonteCarlo steps, 4 trajectories, 5 extinction threshold, 6 escape threshold. Reordering them
  // would put the texts into the wrong fields.
  return {dialog.nb_cycle_edit,       dialog.dt_texte_edit,      dialog.graine_edit,
          dialog.nb_cycle_carlo_edit, dialog.nb_traj_carlo_edit, dialog.ext_carlo_edit,
          dialog.esc_carlo_edit};
}

void fill_run_fields(tform_runset& dialog, const QStringList& texts) {
  const std::vector<QLineEdit*> fields = run_fields(dialog);
  // The field list drives the loop, so texts must hold at least seven entries in the order of
  // run_fields.
  for (std::size_t k = 0; k < fields.size(); ++k) fields[k]->setText(texts[static_cast<qsizetype>(k)]);
}

// The button is found by its object name, which has to match exactly: findChild returns null
// otherwise, and there would be nothing to click.
void click(QWidget& dialog, const char* button) {
  QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}
}  // namespace

// QTest runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. No window is shared between tests, so they do not depend on their
// order.
class gsettings_test final : public QObject {
  Q_OBJECT
 private slots:
  void run_settings_show_the_current_settings();
  void run_settings_checks_data();
  void run_settings_checks();
  void run_settings_store_every_field();
  void only_a_changed_seed_initialises_the_models_data();
  void only_a_changed_seed_initialises_the_models();
  void ok_closes_unless_apply_failed_and_cancel_stores_nothing();
  void both_menu_entries_open_the_run_settings();
  void text_settings_show_the_window_settings();
  void text_settings_checks_data();
  void text_settings_checks();
  void text_settings_store_variables_and_interval();
  void text_settings_hold_eighteen_variables();
  void settings_keep_typed_fields_after_an_error();
};

void gsettings_test::run_settings_show_the_current_settings() {
  auto window = compiled_window();
  // The four numbers arrive in the last four fields: 40 steps, 7 trajectories, extinction 2.25 and
  // escape 5000.6. The ordinary step count has to stay at 50.
  type_line(*window, "montecarlo 40 7 2.25 5000.6");
  type_line(*window, "init 5");
  tform_runset& dialog = run_settings_of(*window);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("RUN SETTINGS"));
  QStringList shown;
  // The thresholds are shown rounded: 2.25 lies exactly halfway and appears as 2.2, and 5000.6
  // appears without decimals as 5001.
  for (QLineEdit* field : run_fields(dialog)) shown << field->text();
  QCOMPARE(shown, (QStringList{"50", "10", "5", "40", "7", "2.2", "5001"}));
}

void gsettings_test::run_settings_checks_data() {
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QString>("message");
  // These values pass the checks together, with escape far above extinction, so a row that changes
  // one field can fail for that field alone.
  const QStringList good{"50", "10", "1", "50", "100", "1.0", "10000000"};
  // Works on a copy, so one row's bad value does not leak into the next row.
  auto with = [&good](int field, const char* text) {
    QStringList fields = good;
    fields[field] = QString::fromLatin1(text);
    return fields;
  };
  QTest::newRow("steps 0") << with(0, "0") << "Run settings - Number of time steps: positive integer expected";
  QTest::newRow("steps -5") << with(0, "-5") << "Run settings - Number of time steps: positive integer expected";
  QTest::newRow("steps text") << with(0, "ab") << "Run settings - Number of time steps: positive integer expected";
  QTest::newRow("interval 0") << with(1, "0")
                              << "Run settings - Sampling interval for text interp: positive integer expected";
  QTest::newRow("seed 1.5") << with(2, "1.5") << "Run settings - Random generator seed: positive integer expected";
  // The number itself fits a 32-bit int, but the base seed is the typed seed plus 1617 (7 gives
  // 1624), and 2147483000 + 1617 = 2147484617 exceeds the maximum 2147483647.
  QTest::newRow("seed beyond the range") << with(2, "2147483000")
                                         << "Run settings - Random generator seed: positive integer expected";
  QTest::newRow("carlo steps 0") << with(3, "0")
                                 << "Run settings - Number of time steps MonteCarlo: positive integer expected";
  QTest::newRow("trajectories empty") << with(4, "")
                                      << "Run settings - Number of trajectories MonteCarlo: positive integer expected";
  QTest::newRow("extinction 0") << with(5, "0")
                                << "Run settings - Extinction threshold MonteCarlo: positive number expected";
  // As a value, 1000 would be acceptable here, being positive and below the escape threshold; it
  // is the exponent notation that is refused.
  QTest::newRow("extinction 1e3") << with(5, "1e3")
                                  << "Run settings - Extinction threshold MonteCarlo: positive number expected";
  // -1 is also below the extinction threshold of 1.0, so this row pins the order: the sign is
  // checked before the two thresholds are compared.
  QTest::newRow("escape -1") << with(6, "-1") << "Run settings - Escape threshold MonteCarlo: positive number expected";
  // Escape 1 against extinction 1.0: equality is refused too, so escape has to be strictly
  // greater.
  QTest::newRow("escape equal") << with(6, "1") << "Run settings - Escape threshold <= extinction threshold";
  QTest::newRow("escape below") << with(6, "0.5") << "Run settings - Escape threshold <= extinction threshold";
  // Two faults at once, steps 0 and escape 0.5 below extinction 1.0. The checks stop at the first
  // one, so a single message is expected.
  QStringList two = with(0, "0");
  two[6] = QStringLiteral("0.5");
  QTest::newRow("the first failure only") << two << "Run settings - Number of time steps: positive integer expected";
}

void gsettings_test::run_settings_checks() {
  QFETCH(QStringList, fields);
  QFETCH(QString, message);
  box_closer boxes;
  auto window = compiled_window();
  tform_runset& dialog = run_settings_of(*window);
  // A valid step count is replaced by 77, which differs from the stored 50. If apply stored fields
  // as it went, a failure in a later field would leave 77 behind and the check on run_steps would
  // catch it.
  fields[0] = fields[0] == QLatin1String("50") ? QStringLiteral("77") : fields[0];
  fill_run_fields(dialog, fields);
  QVERIFY(!dialog.apply());
  QCOMPARE(boxes.texts, QStringList{message});
  // Nothing stored.
  QCOMPARE(window->eng().settings.run_steps, 50);
  QCOMPARE(window->eng().settings.sample_interval, 10);
}

void gsettings_test::run_settings_store_every_field() {
  box_closer boxes;
  auto window = compiled_window();
  tform_runset& dialog = run_settings_of(*window);
  // The blanks around 5 must be trimmed. The seed stays at its current value 1, so this apply does
  // not initialise the models.
  fill_run_fields(dialog, {"120", " 5 ", "1", "30", "12", "0.5", "900.5"});
  QVERIFY(dialog.apply());
  const run_settings& rs = window->eng().settings;
  QCOMPARE(rs.run_steps, 120);
  QCOMPARE(rs.sample_interval, 5);
  QCOMPARE(rs.carlo_steps, 30);
  QCOMPARE(rs.carlo_trajectories, 12);
  // 0.5 and 900.5 are exact in binary, so the cast to double loses nothing. The fraction of 900.5
  // must survive in the settings although large thresholds are displayed as whole numbers.
  QCOMPARE(static_cast<double>(rs.ext_threshold), 0.5);
  QCOMPARE(static_cast<double>(rs.esc_threshold), 900.5);
  QVERIFY(boxes.texts.isEmpty());
}

void gsettings_test::only_a_changed_seed_initialises_the_models_data() {
  QTest::addColumn<QString>("seed");
  QTest::addColumn<int>("base_seed");
  QTest::addColumn<bool>("initialised");
  // 1 is the seed already in force, with base seed 1 + 1617 = 1618.
  QTest::newRow("same seed") << "1" << 1618 << false;
  QTest::newRow("seed 7") << "7" << 1624 << true;
  // Seed 0 gives the same base seed as seed 1, not 1617, yet it differs from the seed in force and
  // therefore still initialises.
  QTest::newRow("seed 0") << "0" << 1618 << true;
}

void gsettings_test::only_a_changed_seed_initialises_the_models() {
  QFETCH(QString, seed);
  QFETCH(int, base_seed);
  QFETCH(bool, initialised);
  box_closer boxes;
  auto window = compiled_window();
  // Moves the model to step 20, so that an initialisation shows as a return to step 0.
  type_line(*window, "run 20");
  tform_runset& dialog = run_settings_of(*window);
  // Another field changes in every row, which proves that a changed step count alone does not
  // initialise the models.
  dialog.nb_cycle_edit->setText(QStringLiteral("60"));
  dialog.graine_edit->setText(seed);
  // Removes the output of the run, so that what is compared below comes from apply alone.
  window->transcript().clear();
  QVERIFY(dialog.apply());
  QCOMPARE(window->eng().rng.base_seed, base_seed);
  QCOMPARE(window->eng().rng.current_seed, base_seed);
  QCOMPARE(window->eng().ev.step, initialised ? 0 : 20);
  // The echoed command carries the effective seed, base_seed - 1617: typing 7 gives "> Init 7",
  // while typing 0 gives "> Init 1".
  const QStringList expected =
      initialised ? QStringList{QStringLiteral("> Init %1").arg(base_seed - 1617)} : QStringList{};
  QCOMPARE(transcript_lines(*window), expected);
}

void gsettings_test::ok_closes_unless_apply_failed_and_cancel_stores_nothing() {
  box_closer boxes;
  auto window = compiled_window();
  tform_runset& dialog = run_settings_of(*window);
  QVERIFY(dialog.isVisible());
  dialog.nb_cycle_edit->setText(QStringLiteral("0"));
  click(dialog, "button_ok");
  QVERIFY(dialog.isVisible());
  QCOMPARE(boxes.texts.size(), 1);
  // 99 is a valid count, so if it is not stored, Cancel is the reason and not a failed check.
  dialog.nb_cycle_edit->setText(QStringLiteral("99"));
  click(dialog, "button_cancel");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(window->eng().settings.run_steps, 50);
  // Reopening refills the fields from the settings, so the abandoned 99 must give way to 50.
  window->run_settingsExecute();
  QCOMPARE(dialog.nb_cycle_edit->text(), QStringLiteral("50"));
  dialog.nb_cycle_edit->setText(QStringLiteral("99"));
  click(dialog, "button_apply");
  QVERIFY(dialog.isVisible());
  QCOMPARE(window->eng().settings.run_steps, 99);
  dialog.nb_cycle_edit->setText(QStringLiteral("98"));
  click(dialog, "button_ok");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(window->eng().settings.run_steps, 98);
}

void gsettings_test::both_menu_entries_open_the_run_settings() {
  auto window = compiled_window();
  for (const char* menu : {"&Run", "&MonteCarlo"}) {
    QAction* entry = nullptr;
    // The ampersand that marks the shortcut letter is part of the text of a top-level action, so
    // the names are compared with it. The submenu is read only for the matching title.
    for (QAction* top : window->menuBar()->actions())
      if (top->text() == QLatin1String(menu))
        for (QAction* action : top->menu()->actions())
          if (action->text() == QLatin1String("Settings")) entry = action;
    QVERIFY(entry != nullptr);
    entry->trigger();
    QVERIFY(window->run_settings_dialog()->isVisible());
    // Closed before the next round; otherwise the dialog would still be visible and the second
    // entry would pass without doing anything.
    window->run_settings_dialog()->close();
  }
}

void gsettings_test::text_settings_show_the_window_settings() {
  auto window = compiled_window();
  window->text_settingsExecute();
  auto* dialog = window->text_window(1).findChild<tform_textset*>();
  QVERIFY(dialog != nullptr);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("TEXT SETTINGS <1>"));
  QCOMPARE(dialog->interval_edit().text(), QStringLiteral("10"));
  QTableWidget& row = dialog->variable_row();
  // Column 0 is the time and the other 18 columns hold variables.
  QCOMPARE(row.columnCount(), 19);
  QCOMPARE(row.horizontalHeaderItem(0)->text(), QStringLiteral("0"));
  QCOMPARE(row.horizontalHeaderItem(18)->text(), QStringLiteral("18"));
  QCOMPARE(row.item(0, 0)->text(), QStringLiteral("t"));
  QVERIFY(!(row.item(0, 0)->flags() & Qt::ItemIsEditable));
  QCOMPARE(row.item(0, 1)->text(), QStringLiteral("juv"));
  QCOMPARE(row.item(0, 2)->text(), QStringLiteral("ad"));
  // An unused column holds an item with an empty text, not a null item, so the tests can call
  // setText on it directly.
  QCOMPARE(row.item(0, 3)->text(), QString());
  QVERIFY(row.item(0, 18)->flags() & Qt::ItemIsEditable);
  // The time column is not counted: juv and ad make 2.
  QCOMPARE(dialog->status_panel(), QStringLiteral("Nb_var Text = 2"));
}

void gsettings_test::text_settings_checks_data() {
  QTest::addColumn<QString>("interval");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  // Each row has one fault: a bad interval goes with the valid name fec, a bad name with the valid
  // interval 5.
  QTest::newRow("interval 0") << "0" << "fec" << "Text Settings - Sampling interval: positive integer expected";
  QTest::newRow("interval text") << "x" << "fec" << "Text Settings - Sampling interval: positive integer expected";
  QTest::newRow("unknown name") << "5" << "nobody" << "Text Settings - unknown variable name";
  QTest::newRow("a function") << "5" << "exp" << "Text Settings - unknown variable name";
}

void gsettings_test::text_settings_checks() {
  QFETCH(QString, interval);
  QFETCH(QString, name);
  QFETCH(QString, message);
  box_closer boxes;
  auto window = compiled_window();
  tform_text& text = window->text_window(2);
  text.text_settingsExecute();
  auto* dialog = text.findChild<tform_textset*>();
  dialog->interval_edit().setText(interval);
  // Column 5 lies beyond the empty columns 3 and 4, so the name check must not stop at the first
  // empty cell.
  dialog->variable_row().item(0, 5)->setText(name);
  QVERIFY(!dialog->apply());
  QCOMPARE(boxes.texts, QStringList{message});
  // In the rows with a bad name the interval 5 is valid, but it must not be stored either: the
  // dialog stores all or nothing.
  QCOMPARE(text.dt_text(), 10);
  QCOMPARE(text.variables().size(), std::size_t{2});
}

void gsettings_test::text_settings_store_variables_and_interval() {
  box_closer boxes;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.show_window();
  type_line(*window, "run 20");
  text.text_settingsExecute();
  auto* dialog = text.findChild<tform_textset*>();
  QTableWidget& row = dialog->variable_row();
  dialog->interval_edit().setText(QStringLiteral("4"));
  row.item(0, 1)->setText(QString());
  // The name is trimmed and folded to lower case before it is looked up, so this finds fec.
  row.item(0, 4)->setText(QStringLiteral(" FEC "));
  QVERIFY(dialog->apply());
  QCOMPARE(text.dt_text(), 4);
  // The names move to the front; the table restarts from the current state.
  QCOMPARE(text.table().names(), (QStringList{"t", "ad", "fec"}));
  QCOMPARE(text.table().row_count(), 1);
  QCOMPARE(text.table().cell_text(0, 0), QStringLiteral("20"));
  QCOMPARE(row.item(0, 1)->text(), QStringLiteral("ad"));
  QCOMPARE(row.item(0, 2)->text(), QStringLiteral("fec"));
  QCOMPARE(row.item(0, 4)->text(), QString());
  QCOMPARE(dialog->status_panel(), QStringLiteral("Nb_var Text = 2"));
  QCOMPARE(text.status_panel(1), QStringLiteral("Dt_text = 4"));
  // With interval 4, a run of 8 steps from time 20 adds the rows for 24 and 28 to the one already
  // there, which makes 3.
  type_line(*window, "run 8");
  QCOMPARE(text.table().row_count(), 3);
  // No variable at all: the time alone.
  for (int c = 1; c < 19; ++c) row.item(0, c)->setText(QString());
  QVERIFY(dialog->apply());
  QCOMPARE(text.table().names(), QStringList{"t"});
  QCOMPARE(dialog->status_panel(), QStringLiteral("Nb_var Text = 0"));
  QVERIFY(boxes.texts.isEmpty());
}

void gsettings_test::text_settings_hold_eighteen_variables() {
  box_closer boxes;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.text_settingsExecute();
  auto* dialog = text.findChild<tform_textset*>();
  const char* names[] = {"juv", "ad", "fec"};
  // Names may repeat. The index c % 3 puts ad in column 1, fec in column 2 and juv in column 3,
  // and since 18 % 3 = 0 the last column holds juv.
  for (int c = 1; c <= 18; ++c) dialog->variable_row().item(0, c)->setText(QString::fromLatin1(names[c % 3]));
  QVERIFY(dialog->apply());
  QCOMPARE(text.variables().size(), std::size_t{18});
  QCOMPARE(text.table().column_count(), 19);
  QCOMPARE(text.table().names()[18], QStringLiteral("juv"));
}

// Closing the error box activates the dialog again: what was typed stays,
// unless the settings themselves changed meanwhile.
void gsettings_test::settings_keep_typed_fields_after_an_error() {
  box_closer boxes;
  auto window = compiled_window();
  tform_runset& run = run_settings_of(*window);
  // Only the interval 0 is at fault; the other texts are valid but differ from the stored
  // settings, so a refill on activation would show in any of them.
  fill_run_fields(run, {"120", "0", "3", "30", "12", "0.5", "900.5"});
  QVERIFY(!run.apply());
  // Activation is moved to the main window and back to reproduce what closing a box does. The
  // state can change with a delay, so QTRY_VERIFY polls for it while events are processed.
  QApplication::setActiveWindow(window.get());
  QTRY_VERIFY(!run.isActiveWindow());
  QApplication::setActiveWindow(&run);
  QTRY_VERIFY(run.isActiveWindow());
  QStringList shown;
  for (QLineEdit* field : run_fields(run)) shown << field->text();
  QCOMPARE(shown, (QStringList{"120", "0", "3", "30", "12", "0.5", "900.5"}));
  QApplication::setActiveWindow(window.get());
  QTRY_VERIFY(!run.isActiveWindow());
  // The command changes the settings to 70 steps and interval 7 while the dialog is inactive, so
  // the next activation has to drop the typed texts.
  type_line(*window, "run 70 7");
  QApplication::setActiveWindow(&run);
  QTRY_VERIFY(run.isActiveWindow());
  QCOMPARE(run.nb_cycle_edit->text(), QStringLiteral("70"));
  QCOMPARE(run.dt_texte_edit->text(), QStringLiteral("7"));

  tform_text& text = window->text_window(1);
  text.text_settingsExecute();
  auto* dialog = text.findChild<tform_textset*>();
  dialog->interval_edit().setText(QStringLiteral("4"));
  dialog->variable_row().item(0, 3)->setText(QStringLiteral("nobody"));
  QVERIFY(!dialog->apply());
  QApplication::setActiveWindow(window.get());
  QTRY_VERIFY(!dialog->isActiveWindow());
  QApplication::setActiveWindow(dialog);
  QTRY_VERIFY(dialog->isActiveWindow());
  QCOMPARE(dialog->interval_edit().text(), QStringLiteral("4"));
  QCOMPARE(dialog->variable_row().item(0, 3)->text(), QStringLiteral("nobody"));
  // One box for each of the two failed applies; the activations in between must not check the
  // fields again.
  QCOMPARE(boxes.texts.size(), 2);
}

}  // namespace kav::testing

// The test class is declared in a source file, so the moc output has to be included at the end of
// the same file for its slots to be found.
QTEST_MAIN(kav::testing::gsettings_test)
#include "gsettings_test.moc"
