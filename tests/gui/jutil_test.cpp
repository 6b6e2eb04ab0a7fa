// The window utilities: the elapsed-time and time-left texts, the screen
// scaling rule and clear_window.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include "jutil.h"

namespace kav::testing {

// Checks the time formatters, the rectangle scaling and the window clearing by calling them
// directly, without the main window. The two time tests read their inputs and expected texts from
// data slots, with cases on both sides of each change of unit. The remaining tests build their own
// rectangles or widgets and compare the results.
class jutil_test final : public QObject {
  Q_OBJECT
 private slots:
  void elapsed_time_uses_the_largest_units_that_fit_data();
  void elapsed_time_uses_the_largest_units_that_fit();
  void time_left_rounds_to_whole_seconds_data();
  void time_left_rounds_to_whole_seconds();
  void narrow_screens_keep_the_design_geometry();
  void wide_screens_scale_and_round_to_the_nearest_pixel();
  void clear_window_keeps_the_first_row_and_column();
};

// Elapsed time is cut, not rounded: 59999 ms stays 59 s, and 61500 ms is 1 mn 1 s. At most two
// units appear, and hours run past 24 without turning into days.
void jutil_test::elapsed_time_uses_the_largest_units_that_fit_data() {
  QTest::addColumn<qint64>("ms");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << qint64(0) << "0 ms";
  QTest::newRow("850 ms") << qint64(850) << "850 ms";
  QTest::newRow("just under a second") << qint64(999) << "999 ms";
  QTest::newRow("one second") << qint64(1000) << "1 s";
  QTest::newRow("just under a minute") << qint64(59999) << "59 s";
  QTest::newRow("one minute") << qint64(60000) << "1 mn 0 s";
  QTest::newRow("61.5 seconds") << qint64(61500) << "1 mn 1 s";
  QTest::newRow("just under an hour") << qint64(3599999) << "59 mn 59 s";
  QTest::newRow("one hour") << qint64(3600000) << "1 h 0 mn";
  QTest::newRow("62 minutes") << qint64(62 * 60000) << "1 h 2 mn";
  QTest::newRow("25 hours") << qint64(25LL * 3600000 + 59 * 60000) << "25 h 59 mn";
}

void jutil_test::elapsed_time_uses_the_largest_units_that_fit() {
  QFETCH(qint64, ms);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(format_elapsed(ms)), text);
}

// Below 1000 ms the text is fixed, so 999 ms does not round up to 1 s. From there on, rounding
// comes before the choice of units: 59600 ms becomes 60 s and so 1 mn 0 s, and 3599600 ms becomes
// 3600 s and so 1 h 0 mn.
void jutil_test::time_left_rounds_to_whole_seconds_data() {
  QTest::addColumn<qint64>("ms");
  QTest::addColumn<QString>("text");
  QTest::newRow("nothing") << qint64(0) << "< 1 s left";
  QTest::newRow("under a second") << qint64(999) << "< 1 s left";
  QTest::newRow("one second") << qint64(1000) << "1 s left";
  QTest::newRow("1.5 s up") << qint64(1500) << "2 s left";
  QTest::newRow("1.499 s down") << qint64(1499) << "1 s left";
  QTest::newRow("59.6 s up to a minute") << qint64(59600) << "1 mn 0 s left";
  QTest::newRow("65 s") << qint64(65000) << "1 mn 5 s left";
  QTest::newRow("an hour less 0.4 s") << qint64(3599600) << "1 h 0 mn left";
  QTest::newRow("two days") << qint64(48LL * 3600000 + 30 * 60000) << "48 h 30 mn left";
}

void jutil_test::time_left_rounds_to_whole_seconds() {
  QFETCH(qint64, ms);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(remaining_text(ms)), text);
}

void jutil_test::narrow_screens_keep_the_design_geometry() {
  const QRect design(2, 172, 426, 542);
  QCOMPARE(scale_to_screen(design, QSize(800, 600)), design);
  // The width alone keeps the design geometry here, although the height is far above 768.
  QCOMPARE(scale_to_screen(design, QSize(1023, 2000)), design);
  // At exactly 1024 x 768 both factors are 1, so the rectangle comes out the same.
  QCOMPARE(scale_to_screen(design, QSize(1024, 768)), design);
}

void jutil_test::wide_screens_scale_and_round_to_the_nearest_pixel() {
  // 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625:
  // left 3.75 -> 4, top 241.875 -> 242, width 798.75 -> 799, height 762.19 -> 762.
  QCOMPARE(scale_to_screen(QRect(2, 172, 426, 542), QSize(1920, 1080)), QRect(4, 242, 799, 762));
  // 2048 x 1536 doubles everything exactly.
  QCOMPARE(scale_to_screen(QRect(436, 74, 518, 616), QSize(2048, 1536)),
           QRect(872, 148, 1036, 1232));
}

void jutil_test::clear_window_keeps_the_first_row_and_column() {
  QWidget window;
  auto* grid = new QTableWidget(3, 3, &window);
  // Each cell holds its own row and column digits, so a kept or cleared cell can be told from its
  // neighbours.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      grid->setItem(row, col, new QTableWidgetItem(QStringLiteral("%1%2").arg(row).arg(col)));
  auto* line = new QLineEdit(QStringLiteral("a line"), &window);
  auto* text = new QPlainTextEdit(QStringLiteral("some text"), &window);

  clear_window(window);

  QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("02"));
  QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("20"));
  // The item itself must survive with an empty text, since it is dereferenced here.
  QCOMPARE(grid->item(1, 1)->text(), QString());
  QCOMPARE(grid->item(2, 2)->text(), QString());
  QCOMPARE(line->text(), QString());
  QCOMPARE(text->toPlainText(), QString());
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::jutil_test)
#include "jutil_test.moc"
