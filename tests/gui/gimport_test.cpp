// File > Import table of kav: the window of a published table's rows, a
// row opened as a model in the editor, and a file that cannot be read.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "box_closer.h"
#include "gedit.h"
#include "gimport.h"
#include "gkav.h"
#include "jcompadre.h"
#include "jcompadre_model.h"
#include "jcsv.h"

namespace kav::testing {

namespace {
// A readable matrix, one with an NA entry in A, and a row whose matA is
// not square (set aside).
constexpr const char* small_table =
    "\"MatrixID\",\"SpeciesAccepted\",\"MatrixDimension\",\"matA\",\"matU\",\"matF\",\"MatrixSplit\"\n"
    "\"7\",\"Primula veris\",2,\"[0 1.5 0.5 0.8]\",\"[0 0 0.5 0.8]\",\"[0 1.5 0 0]\",\"Divided\"\n"
    "\"8\",\"Rara avis\",2,\"[0 NA 0.5 0.8]\",\"[0 0 0.5 0.8]\",\"[0 1.5 0 0]\",\"Divided\"\n"
    "\"9\",\"Broken row\",2,\"[0 1.5 0.5]\",NA,NA,\"Divided\"\n";

// Reads the cell items of one column, top to bottom. Each row must hold an item in column c,
// because item() gives null for a cell that was not set and the text is read straight from it.
QStringList column(QTableWidget& grid, int c) {
  QStringList texts;
  for (int row = 0; row < grid.rowCount(); ++row) texts << grid.item(row, c)->text();
  return texts;
}

// Finds an entry of the File menu by its exact text, so the ampersand in the menu's title and the
// dots at the end of an entry's name count. Gives nullptr when no entry matches, which the caller
// has to check before it triggers anything.
QAction* file_menu_action(tform_kav& window, const QString& text) {
  for (QAction* menu : window.menuBar()->actions())
    if (menu->text() == QStringLiteral("&File"))
      for (QAction* a : menu->menu()->actions())
        if (a->text() == text) return a;
  return nullptr;
}
}  // namespace

// Qt Test runs the private slots as tests, with init() before each one. The helpers below the
// slots are not run as tests, since they are plain private functions.
class gimport_test final : public QObject {
  Q_OBJECT
 private slots:
  // Each test starts from a fresh directory with its own small.csv. The file is closed, and so
  // flushed, when the local QFile goes out of scope, before the test reads it.
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    QFile file(path("small.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(small_table);
  }
  void the_menu_shows_the_rows_and_the_rows_set_aside();
  void opening_a_row_gives_the_editor_the_model_file_text();
  void a_matrix_with_na_entries_has_no_model();
  void a_file_that_cannot_be_read_gives_the_message();
  void every_matrix_of_a_sample_is_listed();

 private:
  QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }
  // kav with the small table imported through File > Import table...
  std::unique_ptr<tform_kav> imported(box_closer& boxes, const QString& file) {
    // The file answer is queued before the trigger, because the import asks for its file while
    // trigger() runs. When trigger() returns, the callers look at the import window at once.
    auto window = std::make_unique<tform_kav>(kav_arguments{});
    boxes.answer_files({file});
    QAction* import = file_menu_action(*window, QStringLiteral("Import table..."));
    if (import != nullptr) import->trigger();
    return window;
  }
  // Replaced by init() for each test. Destroying the old QTemporaryDir also removes its files, so
  // nothing carries over between tests.
  std::unique_ptr<QTemporaryDir> dir;
};

// Follows the three rows of small_table: 7 and 8 reach the grid, 9 goes to the error text. The
// status panel counts all three, hence 2 of 3.
void gimport_test::the_menu_shows_the_rows_and_the_rows_set_aside() {
  box_closer boxes;
  auto window = imported(boxes, path("small.csv"));
  tform_import_table* view = window->import_window();
  QVERIFY(view != nullptr);
  QVERIFY(view->isVisible());
  QCOMPARE(view->windowTitle(), QStringLiteral("IMPORT TABLE"));
  QTableWidget& grid = view->grid();
  QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("MatrixID"));
  QCOMPARE(column(grid, 0), (QStringList{"7", "8"}));
  QCOMPARE(column(grid, 1), (QStringList{"Primula veris", "Rara avis"}));
  QCOMPARE(column(grid, 2), (QStringList{"2", "2"}));
  // lambda of [[0, 1.5], [0.5, 0.8]]: (0.8 + sqrt(0.64 + 3)) / 2 = 1.3539392.
  QCOMPARE(column(grid, 3), (QStringList{"1.35394", ""}));
  // Row 8 stays in the grid although its A has an NA entry. Its growth rate cell is empty and the
  // remark stands in column 4, while row 7 has a rate and no remark.
  QCOMPARE(column(grid, 4), (QStringList{"", "NA entries"}));
  QCOMPARE(column(grid, 5).value(1), QStringLiteral("NA entries"));
  QVERIFY(view->errors().isVisible());
  QCOMPARE(view->errors().toPlainText(),
           QStringLiteral("Error: Import - row 3 (line 4): matA: 3 entries, not a square matrix"));
  QCOMPARE(view->status_panel(1), QStringLiteral("2 of 3 rows read from ") + path("small.csv"));
  QVERIFY(boxes.texts.isEmpty());
}

// Compares the editor's text with the text built directly from the same file through
// read_csv_file, compadre_from_csv and compadre_model_text, then compiles it to show that the text
// is a valid model.
void gimport_test::opening_a_row_gives_the_editor_the_model_file_text() {
  box_closer boxes;
  auto window = imported(boxes, path("small.csv"));
  tform_import_table& view = *window->import_window();
  // Open acts on the current row, so the cell is set before the click. Row 0 of the grid matches
  // matrices.at(0) below.
  view.grid().setCurrentCell(0, 1);
  QTest::mouseClick(&view.open_button(), Qt::LeftButton);
  // The text kavc --models writes for this row.
  csv_table csv;
  std::string problem;
  QVERIFY(read_csv_file(path("small.csv").toStdString(), csv, problem));
  const std::string expected = compadre_model_text(compadre_from_csv(csv).matrices.at(0));
  QCOMPARE(window->editor().source_text(), QString::fromLatin1(expected.c_str()));
  // The # follows 1.5, the one entry that matF holds as nonzero in the table. The other entries of
  // A come from matU and carry no mark.
  QVERIFY(window->editor().source_text().contains(QStringLiteral("0, 1.5#\n0.5, 0.8\n")));
  QVERIFY(window->editor().isVisible());
  QCOMPARE(window->model_file(), QStringLiteral("untitled.kav"));
  window->filecompileExecute();
  QVERIFY(window->compiled());
  QVERIFY(boxes.texts.isEmpty());
}

void gimport_test::a_matrix_with_na_entries_has_no_model() {
  box_closer boxes;
  auto window = imported(boxes, path("small.csv"));
  tform_import_table& view = *window->import_window();
  // Taken before the row is opened, so the last check can show that the refusal added no page to
  // the editor.
  const int pages = window->editor().pages().count();
  QApplication::setActiveWindow(&view);
  // The import window must be active before the row is opened, as the test then expects the
  // message box to have this window as its parent.
  QTRY_VERIFY(view.isActiveWindow());
  // A double-click on the row opens it as Open does.
  emit view.grid().cellDoubleClicked(1, 0);
  // The grid counts rows from 0 and the message from 1, so the double-click on grid row 1 is
  // reported as row 2.
  QCOMPARE(boxes.texts, (QStringList{"Import - row 2: NA entries in matA, no model file"}));
  QCOMPARE(boxes.parents.value(0), static_cast<QWidget*>(&view));
  QCOMPARE(window->editor().pages().count(), pages);
}

// Tries two kinds of failure: a path that does not exist gives "cannot open", and a directory
// gives "cannot read". Both call import_table directly, so no file dialog has to be answered.
void gimport_test::a_file_that_cannot_be_read_gives_the_message() {
  box_closer boxes;
  const QString missing = path("missing.csv");
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->import_table(missing);
  window->import_table(dir->path());
  QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Import - cannot open ") + missing,
                                     QStringLiteral("Import - cannot read ") + dir->path()}));
  // Either state will do: no import window made at all, or one that is not shown.
  QVERIFY(window->import_window() == nullptr || !window->import_window()->isVisible());
}

void gimport_test::every_matrix_of_a_sample_is_listed() {
  box_closer boxes;
  const QString sample = QStringLiteral(KAV_TEST_DATA_DIR "/compadre/comadre_sample.csv");
  auto window = imported(boxes, sample);
  tform_import_table& view = *window->import_window();
  csv_table csv;
  std::string problem;
  QVERIFY(read_csv_file(sample.toStdString(), csv, problem));
  const compadre_table table = compadre_from_csv(csv);
  // The expected count comes from parsing the same sample with the table code, so the test holds
  // no fixed number and still works when the sample grows or shrinks. The sample must keep at
  // least one readable matrix, since front() and row 0 are used next.
  QCOMPARE(view.grid().rowCount(), static_cast<int>(table.matrices.size()));
  QCOMPARE(view.grid().item(0, 0)->text(), QString::fromUtf8(table.matrices.front().id.c_str()));
  view.open_row(0);
  window->filecompileExecute();
  QVERIFY(window->compiled());
}

}  // namespace kav::testing

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kav::testing::gimport_test)
#include "gimport_test.moc"
