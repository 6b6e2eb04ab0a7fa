// The properties dialog on a 1280 x 1024 screen (the offscreen platform's
// screen made that size before the application starts): every column of
// its two grids shows whole, with no horizontal scroll bar, for a matrix
// whose eigenvalues fill every column (complex pairs, an argument of three
// digits and a sign).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"
#include "gprop.h"

namespace kav::testing {

namespace {
// Four stages with a complex pair of subdominant eigenvalues.
constexpr const char* stage_model =
    "defmod pop(4)\nmat: a\nvec: n\n\n"
    "defmat a(4)\n0.1, 0, 2.7, 7.3\n0.45, 0.2, 0, 0\n0, 0.3, 0.35, 0\n0, 0, 0.25, 0.8\n\n"
    "defvec n(4)\nn1, n2, n3, n4\n\ndefvar n1 n2 n3 n4 = 10\n";
}  // namespace

class gprop_columns_test final : public QObject {
  Q_OBJECT
 private slots:
  void every_column_of_the_properties_grids_shows_whole();
};

void gprop_columns_test::every_column_of_the_properties_grids_shows_whole() {
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 1024));
  box_closer boxes;
  tform_kav window(kav_arguments{});
  window.filenewExecute();
  window.editor().page_editor(0).setPlainText(QString::fromLatin1(stage_model));
  window.filecompileExecute();
  window.show();
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == QStringLiteral("Matrix"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == QStringLiteral("Properties")) action->trigger();
  auto* prop = window.findChild<tform_prop*>();
  QVERIFY(prop != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(prop));
  for (const char* name : {"StringGrid_eigenval", "StringGrid_eigenvec"}) {
    auto* grid = prop->findChild<QTableWidget*>(QString::fromLatin1(name));
    QVERIFY(grid != nullptr);
    QCOMPARE(grid->rowCount(), 5);
    // The layouts take the filled cells in over a few events.
    QTRY_VERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1: columns %2 px, viewport %3 px")
                                .arg(QString::fromLatin1(name))
                                .arg(grid->horizontalHeader()->length())
                                .arg(grid->viewport()->width())));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    for (int col = 0; col < grid->columnCount(); ++col) {
      const QRect cell = grid->visualItemRect(grid->item(0, col));
      QVERIFY2(grid->viewport()->rect().contains(cell),
               qPrintable(QStringLiteral("%1 column %2 cut").arg(QString::fromLatin1(name)).arg(col)));
    }
  }
  QCOMPARE(boxes.texts, QStringList{});
}

}  // namespace kav::testing

// The offscreen platform takes its screen from a configuration file named
// in the platform's options, read when the application starts.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) return 2;
  file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
  QApplication app(argc, argv);
  kav::testing::gprop_columns_test test;
  return QTest::qExec(&test, argc, argv);
}

#include "gprop_columns_test.moc"
