// "Copy as CSV" / "Save as CSV..." of the analysis grids and text windows,
// and the analysis dialogs sized to their content below the main window's
// menu bar. Offscreen platform; boxes answered by a box_closer. The
// properties figures are those of tests/tools/matrix_reference.py
// (leslie3: lambda 1.5, w (0.72, 0.24, 0.04), v (1/6, 1/2, 1/3)).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "box_closer.h"
#include "ganalysis.h"
#include "gcsv_export.h"
#include "gedit.h"
#include "gkav.h"
#include "gprop.h"
#include "gtext.h"
#include "jcsv.h"
#include "jutil.h"

namespace kav::testing {

namespace {
// The matrix has characteristic polynomial L^3 - 2L - 0.375, which factors into (L - 1.5)(L^2 +
// 1.5L + 0.25). Its eigenvalues therefore have closed forms, and the expected figures don't rest
// on another numeric solver. Changing an entry or fec invalidates the expected arrays in the
// properties test.
constexpr const char* leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, fec, 3\n0.5, 0, 0\n0, 0.25, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar fec = 4\n\ndefvar n1 n2 n3 = 10\n";

// x(t) = x(t-1) / 3: values whose last bits a short form would lose.
constexpr const char* third_model = "defmod pop(1)\nrel: shrink\n\ndefrel shrink\nx = x/3\n\ndefvar x = 1\n";

// The model goes into the first page of a new file and is compiled from there, so no file on disk
// is needed. The caller owns the window; references to its dialogs and text windows last no longer
// than the returned pointer.
std::unique_ptr<tform_kav> compiled_window(const char* model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  window->show();
  return window;
}

tform_prop& open_properties(tform_kav& window) {
  // Goes through the menu as a user would. The title is compared before menu() is used, so a
  // top-level entry without a submenu is never dereferenced unless it is called Matrix.
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == QStringLiteral("Matrix"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == QStringLiteral("Properties")) action->trigger();
  auto* prop = window.findChild<tform_prop*>();
  Q_ASSERT(prop != nullptr);
  // The result is dropped on purpose: a dialog that doesn't become active within a second does not
  // fail the test here. The short wait after it lets pending events run before sizes and cells are
  // read.
  static_cast<void>(QTest::qWaitForWindowActive(prop, 1000));
  QTest::qWait(20);
  return *prop;
}

// Finds the grid by its object name, so renaming a grid in the dialog breaks these tests at run
// time, not at compile time.
QTableWidget& grid_of(QWidget& dialog, const char* name) {
  auto* grid = dialog.findChild<QTableWidget*>(QString::fromLatin1(name));
  Q_ASSERT(grid != nullptr);
  return *grid;
}

// strtold keeps the extended precision; strtod would round to 53 bits and hide or cause
// differences in the last digits.
real field_value(const csv_field& f) { return std::strtold(f.text.c_str(), nullptr); }

// Ten bytes hold the whole x87 extended value; the rest of its storage is padding with arbitrary
// content and must stay out of the comparison.
bool same_bits(real a, real b) { return std::memcmp(&a, &b, 10) == 0; }

// Within a few units of the 64-bit significand of `exact`.
bool near_80(real x, real exact) { return std::fabs(x - exact) <= 8 * 0x1p-63L * std::fmax(1.0L, std::fabs(exact)); }
}  // namespace

class gexport_test final : public QObject {
  Q_OBJECT
 private slots:
  void a_grid_exports_values_whole_text_quoted_and_undefined_empty();
  void the_grid_context_menu_copies_the_csv();
  void properties_grids_export_their_values_at_full_precision();
  void a_text_window_exports_every_row_at_full_precision();
  void the_text_window_file_menu_has_the_csv_entries();
  // Qt Test runs the slot with the _data suffix first, then calls the slot of the same name once
  // per row, so the two names must change together.
  void fitted_geometry_cases_data();
  void fitted_geometry_cases();
  void properties_opens_at_its_content_size_below_the_menu_bar();
};

void gexport_test::a_grid_exports_values_whole_text_quoted_and_undefined_empty() {
  QWidget parent;
  QTableWidget* grid = make_grid(&parent, "StringGrid_test", 4, 60, 20);
  // The first name becomes the header of column 0, whose top cell stays unset here.
  set_grid_export(*grid, "Stage", "test");
  size_grid(*grid, 3, 4);
  set_cell(*grid, 0, 1, QStringLiteral("Name, first"));
  // The degree sign is one Latin-1 byte here and must leave as the two UTF-8 bytes C2 B0.
  set_cell(*grid, 0, 2, QString::fromLatin1("Arg \xb0"));
  set_cell(*grid, 0, 3, QStringLiteral("say \"x\""));
  set_index_cell(*grid, 1, 0, 1);
  set_cell(*grid, 1, 1, QStringLiteral("  juv  "));
  // The shown text has four digits, but the export must use the value passed beside it, with the
  // 21 digits a 64-bit significand needs to survive a round trip.
  set_number_cell(*grid, 1, 2, QStringLiteral("0.3333"), 1.0L / 3);
  set_missing_cell(*grid, 1, 3, QStringLiteral("undefined"));
  set_cell(*grid, 2, 0, QStringLiteral("  2"));       // a typed label is a number
  // The line feed inside the quotes stays a bare LF, while records end in CR LF.
  set_cell(*grid, 2, 1, QStringLiteral("two\nlines"));
  set_cell(*grid, 2, 2, QStringLiteral("  0.2500"));  // a typed value too
  // A number cell set to text again is text.
  set_number_cell(*grid, 2, 3, QStringLiteral("5"), 5);
  // If the 5 stored by the call above outlived this one, the export would give 5 instead of the
  // quoted text.
  set_cell(*grid, 2, 3, QStringLiteral("n/a"));
  QCOMPARE(QString::fromStdString(grid_csv_text(*grid)),
           QString::fromUtf8("\"Stage\",\"Name, first\",\"Arg \xc2\xb0\",\"say \"\"x\"\"\"\r\n"
                       "1,\"juv\",0.333333333333333333342,\r\n"
                       "2,\"two\nlines\",0.25,\"n/a\"\r\n"));
}

void gexport_test::the_grid_context_menu_copies_the_csv() {
  QWidget parent;
  QTableWidget* grid = make_grid(&parent, "StringGrid_test", 2, 60, 20);
  // With this policy Qt builds the context menu from the widget's own actions, so the list checked
  // below is the menu itself.
  QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList entries;
  for (QAction* action : grid->actions()) entries << action->text();
  QCOMPARE(entries, (QStringList{"Copy as CSV", "Save as CSV..."}));
  size_grid(*grid, 2, 2);
  set_cell(*grid, 0, 1, QStringLiteral("v"));
  set_number_cell(*grid, 1, 1, QStringLiteral("2"), 2);
  set_index_cell(*grid, 1, 0, 1);
  grid->actions().constFirst()->trigger();
  // The corner reads "row" because no header name was set with set_grid_export and the cell is
  // empty.
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"row\",\"v\"\r\n1,2\r\n"));
}

void gexport_test::properties_grids_export_their_values_at_full_precision() {
  auto window = compiled_window(leslie_model);
  // Must exist before the dialog is opened, so that a message box raised on the way is answered
  // and recorded instead of blocking the test.
  box_closer boxes;
  tform_prop& prop = open_properties(*window);
  QCOMPARE(boxes.texts, QStringList{});

  const csv_table values = read_csv(grid_csv_text(grid_of(prop, "StringGrid_eigenval")));
  QCOMPARE(values.header, (std::vector<std::string>{"Eigenvalue", "Modulus", "Re", "Im", "Arg \xc2\xb0"}));
  QCOMPARE(values.records.size(), std::size_t{3});
  // Eigenvalues 3/2 and -(3 -+ sqrt 5)/4, in the grid's order.
  const real s5 = std::sqrt(5.0L);
  // The order is by falling real part, about 1.5, -0.19, -1.31, not by modulus, which would put
  // the last one second.
  const real re[3] = {1.5L, -(3 - s5) / 4, -(3 + s5) / 4};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::vector<csv_field>& f = values.records[k].fields;
    for (const csv_field& field : f) QVERIFY(!field.quoted);
    QCOMPARE(f[0].text, std::to_string(k + 1));
    QVERIFY2(near_80(field_value(f[2]), re[k]), f[2].text.c_str());
    QVERIFY2(near_80(field_value(f[1]), std::fabs(re[k])), f[1].text.c_str());
    // The eigenvalues are all real. The bound equals the one near_80 gives for an expected 0: 8 *
    // 2^-63 = 2^-60.
    QVERIFY(std::fabs(field_value(f[3])) <= 0x1p-60L);
  }

  const csv_table vectors = read_csv(grid_csv_text(grid_of(prop, "StringGrid_eigenvec")));
  QCOMPARE(vectors.header, (std::vector<std::string>{"Stage", "Rep. Value", "Stable Dist."}));
  // Both vectors are scaled to sum to 1: v is 1 : 3 : 2 over 6, and w is 18 : 6 : 1 over 25.
  const real v[3] = {1.0L / 6, 1.0L / 2, 1.0L / 3};
  const real w[3] = {0.72L, 0.24L, 0.04L};
  QCOMPARE(vectors.records.size(), std::size_t{3});
  for (std::size_t k = 0; k < 3; ++k) {
    const std::vector<csv_field>& f = vectors.records[k].fields;
    QVERIFY2(near_80(field_value(f[1]), v[k]), f[1].text.c_str());
    QVERIFY2(near_80(field_value(f[2]), w[k]), f[2].text.c_str());
  }
}

void gexport_test::a_text_window_exports_every_row_at_full_precision() {
  auto window = compiled_window(third_model);
  box_closer boxes;
  tform_text& text = window->text_window(1);
  // A step of 2 over "run 6" gives rows at t = 0, 2, 4 and 6, hence the four records expected
  // below.
  text.set_dt_text(2);
  text.show_window();
  window->command_line().setText(QStringLiteral("run 6"));
  QTest::keyClick(&window->command_line(), Qt::Key_Return);
  const csv_table table = read_csv(text.csv_text());
  QCOMPARE(table.header.size(), std::size_t{2});
  QCOMPARE(table.header[1], std::string("x"));
  QCOMPARE(table.records.size(), std::size_t{4});
  real x = 1;
  for (std::size_t row = 0; row < 4; ++row) {
    const std::vector<csv_field>& f = table.records[row].fields;
    QCOMPARE(f[0].text, std::to_string(2 * row));
    QVERIFY2(same_bits(field_value(f[1]), x), f[1].text.c_str());
    // Two separate divisions repeat the model's two steps with their roundings; a single x / 9
    // could differ in the last bit and fail same_bits.
    x = x / 3;
    x = x / 3;
  }
  QCOMPARE(boxes.texts, QStringList{});
}

void gexport_test::the_text_window_file_menu_has_the_csv_entries() {
  auto window = compiled_window(third_model);
  tform_text& text = window->text_window(1);
  QStringList entries;
  // Separators are skipped because they would add empty strings to the list; the order of the
  // remaining entries is checked too.
  for (QAction* top : text.menuBar()->actions())
    if (top->text() == QStringLiteral("File"))
      for (QAction* action : top->menu()->actions())
        if (!action->isSeparator()) entries << action->text();
  QCOMPARE(entries, (QStringList{"Save", "Copy as CSV", "Save as CSV...", "Exit"}));
  QCOMPARE(text.grid().contextMenuPolicy(), Qt::ActionsContextMenu);
}

void gexport_test::fitted_geometry_cases_data() {
  QTest::addColumn<QSize>("hint");
  QTest::addColumn<QRect>("design");
  QTest::addColumn<int>("menu_bottom");
  QTest::addColumn<QRect>("expected");
  // Screen 1280 x 1024 throughout.
  QTest::newRow("content size at the design's place")
      << QSize(700, 400) << QRect(25, 300, 1250, 400) << 40 << QRect(25, 300, 700, 400);
  // The design's top of 0 is above the bar's bottom, so the top becomes 40.
  QTest::newRow("below the menu bar, not over it")
      << QSize(700, 400) << QRect(25, 0, 1250, 400) << 40 << QRect(25, 40, 700, 400);
  // 900 + 700 passes the right edge at 1280, so the left becomes 1280 - 700 = 580.
  QTest::newRow("moved in from the right edge")
      << QSize(700, 400) << QRect(900, 100, 300, 400) << 40 << QRect(580, 100, 700, 400);
  // 800 + 600 passes 1024, so the top becomes 1024 - 600 = 424, still under the bar.
  QTest::newRow("moved up to fit, never above the bar")
      << QSize(500, 600) << QRect(0, 800, 300, 200) << 40 << QRect(0, 424, 500, 600);
  // Only 1024 - 40 = 984 pixels remain below the bar, which becomes the height.
  QTest::newRow("too tall: cut to the space below the bar")
      << QSize(500, 3000) << QRect(0, 100, 300, 200) << 40 << QRect(0, 40, 500, 984);
  QTest::newRow("too wide: the screen's width")
      << QSize(3000, 200) << QRect(100, 100, 300, 200) << 40 << QRect(0, 100, 1280, 200);
  // A bar ending at 900 would leave 124 pixels; the top limit stops at 1024 / 2 = 512, and the
  // height of 400 fits uncut.
  QTest::newRow("a menu bar low on the screen leaves half of it")
      << QSize(500, 400) << QRect(0, 100, 300, 200) << 900 << QRect(0, 512, 500, 400);
}

void gexport_test::fitted_geometry_cases() {
  QFETCH(QSize, hint);
  QFETCH(QRect, design);
  QFETCH(int, menu_bottom);
  QFETCH(QRect, expected);
  // The screen is passed in as a plain rectangle, so these cases don't depend on the real screen's
  // size.
  QCOMPARE(fitted_geometry(hint, design, QRect(0, 0, 1280, 1024), menu_bottom), expected);
}

void gexport_test::properties_opens_at_its_content_size_below_the_menu_bar() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  tform_prop& prop = open_properties(*window);
  const QWidget* bar = window->menuBar();
  // This is the first pixel row below the bar in global coordinates, so a dialog whose frame
  // starts exactly there passes.
  const int bar_bottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
  QVERIFY2(prop.frameGeometry().top() >= bar_bottom,
           qPrintable(QStringLiteral("top %1, menu bar bottom %2").arg(prop.frameGeometry().top()).arg(bar_bottom)));
  const QRect screen = prop.screen()->availableGeometry();
  // Within the screen, except that no window gets narrower than its
  // layout's minimum (the offscreen screen is 800 pixels wide).
  const QRect inside(prop.frameGeometry().topLeft(),
                     QSize(std::min(prop.width(), screen.width()), prop.frameGeometry().height()));
  QVERIFY2(screen.contains(inside),
           qPrintable(QStringLiteral("%1 %2 %3 %4 in %5 x %6")
                          .arg(prop.frameGeometry().left()).arg(prop.frameGeometry().top())
                          .arg(prop.frameGeometry().width()).arg(prop.frameGeometry().height())
                          .arg(screen.width()).arg(screen.height())));
  // No wider than its content asks.
  QVERIFY(prop.width() <= std::max(prop.sizeHint().width(), prop.minimumSizeHint().width()));
  QCOMPARE(boxes.texts, QStringList{});
}

}  // namespace kav::testing

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(kav::testing::gexport_test)
#include "gexport_test.moc"
