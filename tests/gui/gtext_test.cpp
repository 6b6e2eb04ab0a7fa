// The text windows of kav: their tables during runs and Monte Carlo runs,
// Clear, Save, their status panels and the text_new action. Runs on the
// offscreen platform; every box a test provokes is answered.
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"
#include "gtext.h"
#include "gtext_table.h"
#include "held_output.h"

namespace kav::testing {

namespace {
// juv(t+1) = 1.2 ad, ad(t+1) = 0.5 juv + 0.8 ad.
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";
// x is divided by 10 every step: below the extinction threshold 1 from step 1.
constexpr const char* dying_model =
    "defmod m(1)\nrel: r\n\ndefrel r\nx = x / 10\n\ndefvar x = 5\n";
// Five variables, one more than the four a Monte Carlo table has room for, so this model can show
// both the cut after a Monte Carlo run and the full set after a plain run.
constexpr const char* five_class_model =
    "defmod p(5)\nmat: a\nvec: v\n\ndefmat a(5)\n0, 0, 0, 0, 1#\n0.5, 0, 0, 0, 0\n"
    "0, 0.5, 0, 0, 0\n0, 0, 0.5, 0, 0\n0, 0, 0, 0.5, 0.5\n\n"
    "defvec v(5)\nv1, v2, v3, v4, v5\n\ndefvar v1 = 1\n\ndefvar v2 = 1\n\ndefvar v3 = 1\n\n"
    "defvar v4 = 1\n\ndefvar v5 = 1\n";

// Takes the same path as a user: new file, model text into the first editor page, compile. The
// order matters, since compiling reads the page just filled. The caller must keep the returned
// pointer alive as long as it uses references taken from the window.
std::unique_ptr<tform_kav> compiled_window(const char* model = leslie_model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  return window;
}

// Enters a command through the command line widget and the Return key. The tests read the tables
// straight after this call without spinning the event loop, so they count on the command having
// finished when it returns.
void type_line(tform_kav& window, const char* text) {
  window.command_line().setText(QString::fromLatin1(text));
  QTest::keyClick(&window.command_line(), Qt::Key_Return);
}

// The time column of the table.
QStringList times(text_table& table) {
  QStringList column;
  for (int row = 0; row < table.row_count(); ++row) column << table.cell_text(row, 0);
  return column;
}

// Gives the cells as formatted text, so comparisons hold for what the user reads and not for the
// last bits of the stored values.
QStringList row_texts(text_table& table, int row) {
  QStringList cells;
  for (int column = 0; column < table.column_count(); ++column) cells << table.cell_text(row, column);
  return cells;
}

QStringList numbers(std::initializer_list<int> values) {
  QStringList texts;
  for (int v : values) texts << QString::number(v);
  return texts;
}
}  // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data only supplies the
// rows that its namesake fetches. Every test compiles a fresh window, so none depends on what
// another left behind.
class gtext_test final : public QObject {
  Q_OBJECT
 private slots:
  void a_compilation_prepares_every_text_window();
  void runs_fill_rows_every_dt_text_steps_data();
  void runs_fill_rows_every_dt_text_steps();
  void the_view_sees_every_row_after_a_run();
  void hidden_windows_and_parameter_runs_take_no_part();
  void a_monte_carlo_run_gives_a_row_per_sample();
  void all_extinct_gives_p_ext_one_and_no_mean_star();
  void monte_carlo_rows_follow_the_sums_data();
  void monte_carlo_rows_follow_the_sums();
  void four_variables_after_a_monte_carlo_run_all_after_a_run();
  void clear_keeps_only_the_current_state();
  void save_writes_the_rows_below_the_header();
  void save_asks_before_overwriting();
  void save_refuses_a_file_another_run_holds();
  void a_new_compilation_forgets_the_saved_file();
  void the_text_windows_cascade();
  void seven_text_new_actions_show_six_windows_then_the_error_box();
  void closing_a_text_window_hides_and_uncounts_it();
  void rows_beyond_one_storage_block_keep_their_values();
};

void gtext_test::a_compilation_prepares_every_text_window() {
  auto window = compiled_window();
  for (int n = 1; n <= 6; ++n) {
    tform_text& text = window->text_window(n);
    QCOMPARE(text.windowTitle(), QStringLiteral("TEXT <%1>").arg(n));
    QCOMPARE(text.table().names(), (QStringList{"t", "juv", "ad"}));
    // The table already holds the state at t = 0 before any run: juv = 10 and ad = 5 from the
    // model's defvar lines. That is why the panel below counts one row.
    QCOMPARE(row_texts(text.table(), 0), (QStringList{"0", "10", "5"}));
    QCOMPARE(text.dt_text(), 10);
    // One group of Monte Carlo columns per variable of the model, here two; the five-variable
    // model further down shows the limit of four.
    QCOMPARE(text.ncarlo(), 2);
    QCOMPARE(text.status_panel(1), QStringLiteral("Dt_text = 10"));
    QCOMPARE(text.status_panel(2), QStringLiteral("Rows = 1 Cols = 3"));
    QVERIFY(!text.shown());
  }
}

void gtext_test::runs_fill_rows_every_dt_text_steps_data() {
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<int>("dt_text");
  QTest::addColumn<QStringList>("expected_times");
  // The start row plus one row for every tenth step: 1 + 100 / 10 = 11 rows.
  QTest::newRow("run 100") << QStringList{"run 100"} << 10
                           << numbers({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  // The second run goes on from t = 100. That state is already the last row and is not entered
  // twice, so 10 rows are added and not 11.
  QTest::newRow("second run 100 appends") << QStringList{"run 100", "run 100"} << 10
                                          << numbers({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110,
                                                      120, 130, 140, 150, 160, 170, 180, 190, 200});
  // Five steps never reach the first multiple of 10, and the end of a run gets no row of its own.
  QTest::newRow("run 5 leaves the start") << QStringList{"run 5"} << 10 << numbers({0});
  QTest::newRow("init restarts the table") << QStringList{"run 30", "init", "run 20"} << 10
                                           << numbers({0, 10, 20});
  // Rows fall on multiples of Dt_text counted from the start of each run, not on multiples of t.
  // The first run gives t = 4 and ends at t = 5; the second takes its steps 4, 8 and 12 from
  // there, hence 9, 13 and 17.
  QTest::newRow("steps counted within the run") << QStringList{"run 5", "run 12"} << 4
                                                << numbers({0, 4, 9, 13, 17});
  // The second argument of run is 1 here, yet rows still come every 3 steps as set in the window.
  QTest::newRow("run S does not change Dt_text") << QStringList{"run 6 1"} << 3 << numbers({0, 3, 6});
}

void gtext_test::runs_fill_rows_every_dt_text_steps() {
  QFETCH(QStringList, commands);
  QFETCH(int, dt_text);
  QFETCH(QStringList, expected_times);
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.set_dt_text(dt_text);
  // The window has to be shown before the commands are typed, because a hidden one collects no
  // rows.
  text.show_window();
  for (const QString& command : commands) type_line(*window, command.toLatin1().constData());
  QCOMPARE(times(text.table()), expected_times);
  QCOMPARE(text.status_panel(2), QStringLiteral("Rows = %1 Cols = 3").arg(expected_times.size()));
}

void gtext_test::the_view_sees_every_row_after_a_run() {
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.show_window();
  type_line(*window, "run 100");
  // The grid's model must report the same size as the table behind it; a view not told of the new
  // rows would still show only the start row.
  QCOMPARE(text.grid().model()->rowCount(), 11);
  QCOMPARE(text.grid().model()->columnCount(), 3);
  QCOMPARE(text.grid().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("juv"));
  // t = 1..: juv(1) = 1.2 * 5 = 6, ad(1) = 0.5 * 10 + 0.8 * 5 = 9; the
  // grid formats like the listings.
  type_line(*window, "init");
  // With the default of 10, a run of one step would add no row, and the cells of row 1 read below
  // would not exist.
  text.set_dt_text(1);
  type_line(*window, "run 1");
  QCOMPARE(text.grid().model()->data(text.grid().model()->index(1, 1)).toString(), QStringLiteral("6"));
  QCOMPARE(text.grid().model()->data(text.grid().model()->index(1, 2)).toString(), QStringLiteral("9"));
}

void gtext_test::hidden_windows_and_parameter_runs_take_no_part() {
  auto window = compiled_window();
  tform_text& shown = window->text_window(1);
  shown.show_window();
  type_line(*window, "run 20");
  // Window 2 was never shown, so it keeps just the start row from the compilation, while window 1
  // gains t = 10 and t = 20.
  QCOMPARE(window->text_window(2).table().row_count(), 1);
  QCOMPARE(shown.table().row_count(), 3);
  type_line(*window, "param fec 1 2 0.5");
  type_line(*window, "run 20");
  // Once param is set, a run leaves the table alone. A plain run 20 would have added t = 30 and t
  // = 40 and brought the count to 5.
  QCOMPARE(shown.table().row_count(), 3);
}

void gtext_test::a_monte_carlo_run_gives_a_row_per_sample() {
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.show_window();
  // A deterministic model: every trajectory is the plain run, so the means
  // are the run's values and every standard error is 0.
  type_line(*window, "run 50");
  // Copied as text before the Monte Carlo run, which replaces both the columns and the rows of the
  // same table.
  std::vector<QStringList> run_rows;
  for (int row = 0; row < text.table().row_count(); ++row) run_rows.push_back(row_texts(text.table(), row));
  type_line(*window, "montecarlo 50 3");
  text_table& table = text.table();
  // After t and P_ext each variable takes four columns: the mean and its standard error over all
  // trajectories, then the starred pair over those not extinct.
  QCOMPARE(table.names(),
           (QStringList{"t", "P_ext", "juv", "SE", "juv*", "SE*", "ad", "SE", "ad*", "SE*"}));
  QCOMPARE(times(table), numbers({0, 10, 20, 30, 40, 50}));
  // The variance is a difference of two large sums: rounding leaves a
  // trace of it far below the values.
  for (int row = 0; row < table.row_count(); ++row) {
    const QStringList& ran = run_rows[static_cast<std::size_t>(row)];
    QCOMPARE(table.cell_text(row, 0), ran[0]);
    QCOMPARE(table.cell_text(row, 1), QStringLiteral("0"));
    for (int k = 0; k < 2; ++k) {
      // Skips t and P_ext, then four columns per variable: juv starts at column 2 and ad at column
      // 6. In the plain run's row the same variables sit at 1 + k, after t alone.
      const int first = 2 + 4 * k;
      QCOMPARE(table.cell_text(row, first), ran[1 + k]);
      QCOMPARE(table.cell_text(row, first + 2), ran[1 + k]);
      // The bound is relative to the mean and strict, so it needs a positive mean; juv and ad stay
      // positive throughout this model.
      QVERIFY(table.value(row, first + 1) < 1e-6L * table.value(row, first));
      QVERIFY(table.value(row, first + 3) < 1e-6L * table.value(row, first));
    }
  }
}

void gtext_test::all_extinct_gives_p_ext_one_and_no_mean_star() {
  auto window = compiled_window(dying_model);
  tform_text& text = window->text_window(1);
  text.show_window();
  type_line(*window, "montecarlo 20 4");
  text_table& table = text.table();
  // At t = 0 x is 5, above the threshold, so nothing is extinct and the starred columns equal the
  // plain ones.
  QCOMPARE(row_texts(table, 0), (QStringList{"0", "0", "5", "0", "5", "0"}));
  // After ten divisions x = 5 / 10^10 = 5e-10. Extinct trajectories still count in the plain mean,
  // whereas the starred mean has no trajectory left and must read 0 instead of the result of 0 /
  // 0.
  QCOMPARE(row_texts(table, 1), (QStringList{"10", "1", "5e-10", "0", "0", "0"}));
  QCOMPARE(row_texts(table, 2), (QStringList{"20", "1", "5e-20", "0", "0", "0"}));
}

void gtext_test::monte_carlo_rows_follow_the_sums_data() {
  QTest::addColumn<QList<double>>("values");
  QTest::addColumn<QList<bool>>("extinct");
  QTest::addColumn<QList<double>>("expected");  // p_ext, mean, SE, mean*, SE*
  // Sum 6 and sum of squares 14 give the mean 2 and the variance 14 / 3 - 4 = 2 / 3. The standard
  // error is the root of the variance over the count: sqrt((2 / 3) / 3) = sqrt(2 / 9).
  QTest::newRow("none extinct") << QList<double>{1, 2, 3} << QList<bool>{false, false, false}
                                << QList<double>{0, 2, std::sqrt(2.0 / 9), 2, std::sqrt(2.0 / 9)};
  // Over all three the variance is 20 / 3 - 4 = 8 / 3, so SE = sqrt(8 / 9). The survivors 2 and 4
  // have the mean 3 and the variance 20 / 2 - 9 = 1; dividing by their own count of 2 gives SE* =
  // sqrt(0.5).
  QTest::newRow("one extinct") << QList<double>{0, 2, 4} << QList<bool>{true, false, false}
                               << QList<double>{1.0 / 3, 2, std::sqrt(8.0 / 9), 3, std::sqrt(0.5)};
  QTest::newRow("all extinct") << QList<double>{0.5, 0.5} << QList<bool>{true, true}
                               << QList<double>{1, 0.5, 0, 0, 0};
}

void gtext_test::monte_carlo_rows_follow_the_sums() {
  QFETCH(QList<double>, values);
  QFETCH(QList<bool>, extinct);
  QFETCH(QList<double>, expected);
  text_carlo_sums sums;
  int32_t extinct_count = 0;
  for (qsizetype k = 0; k < values.size(); ++k) {
    const real x = values[k];
    // Every value enters the plain sums, extinct or not; only survivors enter the alive sums. The
    // number of survivors is not passed on, but follows from the total and the extinct count.
    sums.sum += x;
    sums.sum2 += x * x;
    if (extinct[k]) {
      ++extinct_count;
    } else {
      sums.alive_sum += x;
      sums.alive_sum2 += x * x;
    }
  }
  const text_carlo_row row = text_carlo_row_of(sums, extinct_count, static_cast<int32_t>(values.size()));
  const real got[5] = {row.p_ext, row.mean, row.se, row.alive_mean, row.alive_se};
  // The order of got has to match that of the expected column; on failure the message is the index
  // of the wrong quantity, 0 for p_ext up to 4 for SE*.
  for (int k = 0; k < 5; ++k) QVERIFY2(std::fabs(static_cast<double>(got[k]) - expected[k]) < 1e-12, qPrintable(QString::number(k)));
}

void gtext_test::four_variables_after_a_monte_carlo_run_all_after_a_run() {
  auto window = compiled_window(five_class_model);
  tform_text& text = window->text_window(1);
  text.show_window();
  type_line(*window, "montecarlo 10 2");
  QCOMPARE(text.ncarlo(), 4);
  // 2 + 4 * 4 = 18 columns. The fourth group begins at 2 + 4 * 3 = 14 with v4, so v5 has no place
  // in this table.
  QCOMPARE(text.table().column_count(), 18);
  QCOMPARE(text.table().names().last(), QStringLiteral("SE*"));
  QCOMPARE(text.table().names()[14], QStringLiteral("v4"));
  type_line(*window, "run 10");
  // A plain run sets the columns up again from all variables, so the limit of four does not
  // outlast the Monte Carlo run.
  QCOMPARE(text.table().names(), (QStringList{"t", "v1", "v2", "v3", "v4", "v5"}));
}

void gtext_test::clear_keeps_only_the_current_state() {
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  text.show_window();
  type_line(*window, "run 30");
  text.text_clearExecute();
  // Of the rows 0, 10, 20 and 30 the one kept is the state the model is in now, not the start.
  QCOMPARE(times(text.table()), numbers({30}));
  QCOMPARE(text.status_panel(2), QStringLiteral("Rows = 1 Cols = 3"));
}

void gtext_test::save_writes_the_rows_below_the_header() {
  box_closer boxes;
  QTemporaryDir dir;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  // The proposal comes from the name in the model's defmod line, here pop.
  QCOMPARE(text.proposed_file_name(), QStringLiteral("pop.txt"));
  text.show_window();
  type_line(*window, "run 10");
  const QString name = dir.filePath(QStringLiteral("out.txt"));
  // Answers are queued before the action that asks for them, since the dialog opens and must be
  // answered inside file_saveExecute.
  boxes.answer_files({name});
  text.file_saveExecute();
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // t = 10: juv(10), ad(10) of the table.
  const QByteArray expected = "         0         10          5 \n"
                              "        10 " + text.table().cell_text(1, 1).rightJustified(10).toLatin1() +
                              " " + text.table().cell_text(1, 2).rightJustified(10).toLatin1() + " \n";
  QCOMPARE(file.readAll(), expected);
  QCOMPARE(text.file_name(), name);
  QCOMPARE(text.status_panel(0), name);
  QVERIFY(boxes.texts.isEmpty());
}

void gtext_test::save_asks_before_overwriting() {
  box_closer boxes;
  QTemporaryDir dir;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  const QString name = dir.filePath(QStringLiteral("kept.txt"));
  {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old\n");
  }
  boxes.answer_files({name});
  boxes.answer_boxes({QMessageBox::No});
  text.file_saveExecute();
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Overwrite file %1?").arg(name)});
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("old\n"));
  // A declined save must leave no trace: the old contents stay, and the window does not take over
  // the name.
  QVERIFY(text.file_name().isEmpty());
  // The same QFile object is opened again after the second save, which fails if it is still open.
  file.close();
  boxes.answer_files({name});
  boxes.answer_boxes({QMessageBox::Yes});
  text.file_saveExecute();
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The old line is gone, so a confirmed save replaces the file and does not append to it.
  QCOMPARE(file.readAll(), QByteArray("         0         10          5 \n"));
}

// A file another run writes is refused whole: not a byte of it changes, and
// the box says why; once the other run lets it go, the save goes through.
void gtext_test::save_refuses_a_file_another_run_holds() {
  box_closer boxes;
  QTemporaryDir dir;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  const QString name = dir.filePath(QStringLiteral("held.txt"));
  {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("another run's line\n");
  }
  {
    held_output other_run(name);
    // Without the lock in place the save below would simply succeed, so this is checked first.
    QVERIFY(other_run.locked());
    boxes.answer_files({name});
    // The file exists, so the overwrite question comes before the refusal; this is why only the
    // last box text is compared.
    boxes.answer_boxes({QMessageBox::Yes});
    text.file_saveExecute();
    QCOMPARE(boxes.texts.last(),
             QStringLiteral("Commands - file %1 is in use by another run").arg(name));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Even after a Yes the contents are whole, which requires the lock to be tested before the
    // file is truncated.
    QCOMPARE(file.readAll(), QByteArray("another run's line\n"));
  }
  // The lock ended with the scope of other_run. The file still exists, so a fresh Yes is needed
  // for the overwrite question.
  boxes.answer_files({name});
  boxes.answer_boxes({QMessageBox::Yes});
  text.file_saveExecute();
  QFile file(name);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("         0         10          5 \n"));
}

void gtext_test::the_text_windows_cascade() {
  auto window = compiled_window();
  // Each window lies 24 pixels right of and below the one before; the positions are already set
  // while the windows are hidden.
  for (int n = 2; n <= 6; ++n)
    QCOMPARE(window->text_window(n).pos() - window->text_window(n - 1).pos(), QPoint(24, 24));
}

void gtext_test::a_new_compilation_forgets_the_saved_file() {
  box_closer boxes;
  QTemporaryDir dir;
  auto window = compiled_window();
  tform_text& text = window->text_window(1);
  const QString name = dir.filePath(QStringLiteral("first.txt"));
  boxes.answer_files({name});
  text.file_saveExecute();
  QCOMPARE(text.file_name(), name);
  // Compiling the same model again is enough to drop the name, so a later save proposes the
  // model's own name instead of the earlier file.
  window->filecompileExecute();
  QVERIFY(text.file_name().isEmpty());
  QCOMPARE(text.proposed_file_name(), QStringLiteral("pop.txt"));
  QCOMPARE(text.status_panel(0), QString());
}

void gtext_test::seven_text_new_actions_show_six_windows_then_the_error_box() {
  box_closer boxes;
  auto window = compiled_window();
  for (int k = 1; k <= 6; ++k) {
    window->text_newExecute();
    QVERIFY(window->text_window(k).shown());
    QCOMPARE(window->text_windows_shown(), k);
  }
  QVERIFY(boxes.texts.isEmpty());
  // All six windows are in view, so the seventh action finds none to show; it reports the limit
  // and leaves the count at 6.
  window->text_newExecute();
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Commands - no more than 6 text windows")});
  QCOMPARE(window->text_windows_shown(), 6);
}

void gtext_test::closing_a_text_window_hides_and_uncounts_it() {
  box_closer boxes;
  auto window = compiled_window();
  for (int k = 1; k <= 3; ++k) window->text_newExecute();
  // Closing only hides the window: the object stays valid, can still be asked whether it is shown,
  // and is used again by a later text_new. The exit action of window 3 has the same effect.
  window->text_window(2).close();
  QVERIFY(!window->text_window(2).shown());
  QCOMPARE(window->text_windows_shown(), 2);
  window->text_window(3).file_exitExecute();
  QCOMPARE(window->text_windows_shown(), 1);
  // The lowest hidden window comes back first.
  window->text_newExecute();
  QVERIFY(window->text_window(2).shown());
  QVERIFY(!window->text_window(3).shown());
  QVERIFY(boxes.texts.isEmpty());
}

void gtext_test::rows_beyond_one_storage_block_keep_their_values() {
  auto window = compiled_window();
  // A table of its own on the window's engine, filled directly so that the storage can be tested
  // without a run.
  text_table table(window->eng());
  // With 16-byte reals a 64 KiB block holds 4096 cells: 4096 rows of one column, or 1365 full rows
  // of three with one cell over. The rows probed below lie on both sides of these limits.
  for (const int columns : {1, 3, 19}) {
    QStringList names;
    for (int c = 0; c < columns; ++c) names << QStringLiteral("c%1").arg(c);
    table.reset_columns(names);
    const int rows = 9000;
    std::vector<real> row(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
      // Each cell gets its own value, as c stays below 100: row 1365, column 2 holds 136502.25.
      // The fraction 0.25 is exact in binary, so the values can be compared without a tolerance.
      for (int c = 0; c < columns; ++c) row[static_cast<std::size_t>(c)] = r * 100 + c + real{0.25};
      table.append_row(row);
    }
    // A row of another length is dropped.
    table.append_row(std::vector<real>(static_cast<std::size_t>(columns) + 1, 0));
    QCOMPARE(table.row_count(), rows);
    for (const int r : {0, 1, 1364, 1365, 1366, 4095, 4096, 8999})
      for (const int c : {0, columns / 2, columns - 1})
        QCOMPARE(static_cast<double>(table.value(r, c)), r * 100 + c + 0.25);
    // The cells and at most one block of 64 KiB besides (and the block list).
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * sizeof(real);
    QVERIFY(table.storage_bytes() >= cells);
    // For one column of 16-byte reals the cells take 144000 bytes. Three blocks make 196608 bytes,
    // below the limit of 213632.
    QVERIFY(table.storage_bytes() <= cells + 65536 + 4096);
  }
  // With no columns an empty row has the matching length, yet it must not be counted; resetting
  // also gives back the blocks of the last pass.
  table.reset_columns({});
  table.append_row(std::vector<real>{});
  QCOMPARE(table.row_count(), 0);
  QCOMPARE(table.storage_bytes(), std::size_t{0});

  // A run's rows across several blocks.
  tform_text& text = window->text_window(1);
  text.show_window();
  text.set_dt_text(1);
  // The second argument does not thin the table: with Dt_text = 1 every step gives a row, 3001
  // with the start, and the row number equals t.
  type_line(*window, "run 3000 3000");
  QCOMPARE(text.table().row_count(), 3001);
  for (const int r : {0, 2047, 2048, 3000}) QCOMPARE(text.table().cell_text(r, 0), QString::number(r));
  const store& st = window->eng().st;
  // Column 0 is the time, so column k + 1 belongs to variables()[k]. The last row must equal the
  // engine's current state exactly. The values are compared as real because the model grows about
  // 1.27-fold per step, which after 3000 steps is beyond the range of a double.
  QVERIFY(text.table().value(3000, 1) == st.vars[text.variables()[0]].value);
  QVERIFY(text.table().value(3000, 2) == st.vars[text.variables()[1]].value);
  // A column is wide enough for the longest value an extended real gives.
  QVERIFY(text.grid().horizontalHeader()->defaultSectionSize() >
          text.grid().fontMetrics().horizontalAdvance(QStringLiteral("-3.441e-1002")));
}

}  // namespace kav::testing

// Supplies main with the application object that the widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(kav::testing::gtext_test)
#include "gtext_test.moc"
