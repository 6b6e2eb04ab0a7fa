// The multisite, age and confidence-interval dialogs: what they show, what
// their edits and grids accept and refuse, and their reset after a
// compilation. Offscreen platform; boxes answered by a box_closer. The
// figures are those of tests/tools/stage_analyses_reference.py, in the
// dialogs' printf forms.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "box_closer.h"
#include "gage.h"
#include "gconfint.h"
#include "gedit.h"
#include "gkav.h"
#include "gmulti.h"

namespace kav::testing {

namespace {
// Two sites of three ages with migration ("two sites with migration").
constexpr const char* multisite_model =
    "defmod pop(6)\nmat: a\nvec: n\n\n"
    "defmat a(6)\n"
    "0, 0.8, 1.2, 0, 0.1, 0.2\n"
    "0.5, 0, 0, 0.1, 0, 0\n"
    "0, 0.4, 0.6, 0, 0.05, 0.1\n"
    "0, 0.2, 0.3, 0, 0.5, 2\n"
    "0.05, 0, 0, 0.3, 0, 0\n"
    "0, 0.1, 0.05, 0, 0.6, 0.5\n\n"
    "defvec n(6)\nn1, n2, n3, n4, n5, n6\n\n"
    "defvar n1 n2 n3 n4 n5 n6 = 10\n";

// "Leslie, A(1,1) = 0.5" of the reference.
constexpr const char* leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0.5, 1.2, 2\n0.6, 0, 0\n0, 0.4, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar n1 n2 n3 = 10\n";

// The 2 x 2 stage matrix of the confidence intervals: lambda 1.33066.
constexpr const char* stage_model =
    "defmod pop(2)\nmat: a\nvec: n\n\n"
    "defmat a(2)\n0.2, f\ns, 0.8\n\n"
    "defvec n(2)\nn1, n2\n\n"
    "defvar f = 1.2\n\ndefvar s = base / 2\n\ndefvar base = 1\n\ndefvar other = 3\n\n"
    "defvar n1 n2 = 10\n";

// A 1 x 1 matrix: lambda = p(1).
constexpr const char* one_class_model =
    "defmod pop(1)\nmat: b\nvec: n\n\ndefmat b(1)\n0.5\n\ndefvec n(1)\nn1\n\ndefvar n1 = 10\n";

// Defined by a relation and without a matrix, so it compiles but gives the matrix dialogs nothing
// to analyse.
constexpr const char* relation_model =
    "defmod pop(1)\nrel: grow\n\ndefrel grow\nx = 2*x/(1+x)\n\ndefvar x = 0.2\n";

// The window is shown, unlike a window that is only compiled, because open waits for the dialogs
// to become active.
std::unique_ptr<tform_kav> compiled_window(const char* model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  window->show();
  return window;
}

// Compiles another model in the same window, so dialogs that are already open live through the
// change and their reset can be observed.
void recompile(tform_kav& window, const char* model) {
  window.editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window.filecompileExecute();
}

// The whole text has to match, since "Confidence interval" is also the beginning of "Confidence
// interval 2". The result is null for an unknown entry, and the callers trigger it without a test.
QAction* matrix_action(QMainWindow& window, const QString& entry) {
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == QStringLiteral("Matrix"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == entry) return action;
  return nullptr;
}

// Opens the dialog by its menu entry and waits until it is active.
template <typename Dialog>
Dialog& open(tform_kav& window, const char* entry) {
  matrix_action(window, QString::fromLatin1(entry))->trigger();
  // Searched by type among the window's children, so it can be found only after the menu entry has
  // created it.
  auto* dialog = window.findChild<Dialog*>();
  Q_ASSERT(dialog != nullptr);
  // The result is dropped on purpose: if the platform does not report activation within a second,
  // the test goes on and its own comparisons decide.
  static_cast<void>(QTest::qWaitForWindowActive(dialog, 1000));
  // Runs the event loop a little longer, so that work queued by the opening is done before a test
  // reads fields or boxes.
  QTest::qWait(20);
  return *dialog;
}

// Line edits are tried before labels, so one helper reads both. An unknown name gives a warning
// and a text that fails the comparison, where a null pointer would end the whole run.
QString text_of(QWidget& dialog, const char* name) {
  if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
  if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name))) return label->text();
  qWarning("no component %s", name);
  return QStringLiteral("<none>");
}

void type_into(QWidget& dialog, const char* name, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  Q_ASSERT(edit != nullptr);
  edit->setText(text);
  // Return makes the dialog take the text; setText alone only changes what is displayed.
  QTest::keyClick(edit, Qt::Key_Return);
}

// The returned grid belongs to the dialog; the name is its object name and is matched exactly.
QTableWidget& grid_of(QWidget& dialog, const char* name) {
  auto* grid = dialog.findChild<QTableWidget*>(QString::fromLatin1(name));
  Q_ASSERT(grid != nullptr);
  return *grid;
}

// The rows of a grid, cells joined with '|'.
QStringList grid_rows(QWidget& dialog, const char* name) {
  QTableWidget& grid = grid_of(dialog, name);
  QStringList rows;
  for (int row = 0; row < grid.rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid.columnCount(); ++col) {
      const QTableWidgetItem* item = grid.item(row, col);
      // A null item and an empty text both read as an empty string, so a cleared grid compares the
      // same either way.
      cells << (item != nullptr ? item->text() : QString());
    }
    // The fixed header row and column are included, so a row of n columns contains n - 1 bars.
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

QString cell(QWidget& dialog, const char* name, int row, int col) {
  const QTableWidgetItem* item = grid_of(dialog, name).item(row, col);
  return item != nullptr ? item->text() : QString();
}

// Types a text into a cell as the in-place editor would leave it.
void edit_cell(QWidget& dialog, const char* name, int row, int col, const QString& text) {
  // Changing an item's text makes the table emit its change signal, as the end of an in-place edit
  // does. The item must exist already, and the short wait lets queued reactions finish.
  grid_of(dialog, name).item(row, col)->setText(text);
  QTest::qWait(10);
}

QStringList single(const char* text) { return QStringList{QString::fromLatin1(text)}; }
}  // namespace

// Each test compiles its first model before it creates the box_closer, so boxes.texts starts empty
// and records what the dialogs raise. Windows are not shared between tests.
class gstage_dialogs_test final : public QObject {
  Q_OBJECT
 private slots:
  void the_matrix_menu_opens_the_dialogs_with_their_captions();
  void multisite_shows_the_age_by_site_life_cycle();
  void multisite_number_of_sites_is_checked_data();
  void multisite_number_of_sites_is_checked();
  void multisite_refuses_a_matrix_that_is_not_multisite();
  void multisite_example_model_is_analysed();
  void age_shows_the_twelve_figures_per_stage();
  void age_shows_undefined_where_a_stay_never_ends();
  void age_refuses_a_matrix_that_is_not_size_classified();
  void confint_shows_lambda_its_sigma_and_the_interval();
  void confint_z_is_checked_and_changes_the_interval();
  void confint_cells_are_edited_in_place();
  void confint2_reads_the_parameters_on_ok();
  void confint2_refuses_unknown_names_as_typed();
  void dialogs_refuse_unknown_matrix_names_data();
  void dialogs_refuse_unknown_matrix_names();
  void a_model_without_matrix_is_refused_by_every_dialog();
  void every_dialog_resets_after_a_compilation();
};

// The four dialogs are opened over one window and stay open together. The model suits the
// multisite dialog but not the age dialog, so exactly one box is expected from the four openings.
void gstage_dialogs_test::the_matrix_menu_opens_the_dialogs_with_their_captions() {
  auto window = compiled_window(multisite_model);
  box_closer boxes;
  QCOMPARE(open<tform_multi>(*window, "Multisite").windowTitle(), QStringLiteral("MULTISITE"));
  QCOMPARE(open<tform_age>(*window, "Age").windowTitle(), QStringLiteral("AGE"));
  QCOMPARE(open<tform_confint>(*window, "Confidence interval").windowTitle(),
           QStringLiteral("CONFIDENCE INTERVAL"));
  QCOMPARE(open<tform_confint2>(*window, "Confidence interval 2").windowTitle(),
           QStringLiteral("CONFIDENCE INTERVAL 2"));
  // The multisite matrix is not size classified: the age dialog says so.
  QCOMPARE(boxes.texts, single("Age - Matrix is not size classified"));
}

void gstage_dialogs_test::multisite_shows_the_age_by_site_life_cycle() {
  auto window = compiled_window(multisite_model);
  box_closer boxes;
  auto& multi = open<tform_multi>(*window, "Multisite");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(text_of(multi, "Edit_matrix"), QStringLiteral("a"));
  // Nobody typed this 2: on opening, the dialog finds by itself a number of sites that fits the 6
  // x 6 matrix.
  QCOMPARE(text_of(multi, "Edit_psite"), QStringLiteral("2"));
  // This matrix leaves the stable distribution below unchanged, which is a quick check of new
  // figures: 0.6931 * 0.4699 + 0.2721 * 0.5301 = 0.4699.
  QCOMPARE(grid_rows(multi, "StringGrid_renew"),
           (QStringList{"|1|2", "1|    0.6931|    0.2721", "2|    0.4195|    0.6281"}));
  QCOMPARE(grid_rows(multi, "StringGrid_v0_w0"),
           (QStringList{"|Rep. Value|Stable Dist.", "1|  1.165941|    0.4699", "2|  0.852894|    0.5301"}));
  QCOMPARE(grid_rows(multi, "StringGrid_r0"),
           (QStringList{"|1|2", "1|    1.1205|    0.4769", "2|    0.7251|    1.0492"}));
  QCOMPARE(grid_rows(multi, "StringGrid_tbar"),
           (QStringList{"|1|2", "1|    2.2543|    1.0247", "2|    1.5627|    2.2264"}));
  // The row of age 1 repeats the stable distribution by site, 0.4699 and 0.5301; in the next grid
  // it repeats the reproductive values, rounded to four decimals.
  QCOMPARE(grid_rows(multi, "StringGrid_ws"),
           (QStringList{"Age\\Site|1|2", "1|    0.4699|    0.5301", "2|    0.2509|    0.1590",
                        "3|    0.2350|    0.2041"}));
  QCOMPARE(grid_rows(multi, "StringGrid_vs"),
           (QStringList{"Age\\Site|1|2", "1|    1.1659|    0.8529", "2|    2.4313|    2.4528",
                        "3|    3.3413|    3.5088"}));
  // Row i, column j is the stable share of site i times the reproductive value of site j: 0.4699 *
  // 1.165941 = 0.5479 and 0.4699 * 0.852894 = 0.4008.
  QCOMPARE(grid_rows(multi, "StringGrid_longterm"),
           (QStringList{"|1|2", "1|    0.5479|    0.4008", "2|    0.6180|    0.4521"}));
  // The total is the dominant eigenvalue of the StringGrid_r0 matrix, not a sum of its cells:
  // trace 2.1697 and determinant 0.8298 give (2.1697 + 1.1783) / 2 = 1.674.
  QCOMPARE(text_of(multi, "Edit_r0_tot"), QStringLiteral("     1.674"));
  // Agrees with ln(1.674) / ln(1.14783), about 3.74, where 1.14783 is the lambda that the age
  // dialog shows for this same matrix.
  QCOMPARE(text_of(multi, "Edit_tr0"), QStringLiteral("     3.736"));
  // The StringGrid_tbar cells weighted by the reproductive value of their row and the stable share
  // of their column: 1.165941 * 1.6025 + 0.852894 * 1.9145 = 3.501.
  QCOMPARE(text_of(multi, "Edit_tbar_tot"), QStringLiteral("     3.501"));
}

// The rows follow the stages of the check: an integer, then a positive one, then a possible
// division of the matrix, and last the structure of the matrix itself.
void gstage_dialogs_test::multisite_number_of_sites_is_checked_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  QTest::newRow("not a number") << "two" << "Multisite - Number of sites: integer expected";
  // Must be refused and not cut to 2, which would be a valid number of sites here.
  QTest::newRow("a real") << "2.5" << "Multisite - Number of sites: integer expected";
  QTest::newRow("zero") << "0" << "Multisite - Number of sites: positive integer expected";
  QTest::newRow("negative") << "-2" << "Multisite - Number of sites: positive integer expected";
  // Six sites in a matrix of 6 classes leave 6 / 6 = 1 age per site, below the minimum of 2.
  QTest::newRow("one age per site") << "6"
                                    << "Multisite - Number of sites: 1 to 10 sites of at least 2 ages expected";
  QTest::newRow("more than ten") << "11"
                                 << "Multisite - Number of sites: 1 to 10 sites of at least 2 ages expected";
  // Three sites of two ages pass the range check, so it is the pattern of the matrix entries that
  // refuses them.
  QTest::newRow("not multisite") << "3" << "Multisite - Matrix is not multisite for 3 sites";
  // One site of six ages is within the range as well, but the migration entries do not fit a
  // single life cycle.
  QTest::newRow("one site with migration") << "1" << "Multisite - Matrix is not multisite for 1 sites";
}

void gstage_dialogs_test::multisite_number_of_sites_is_checked() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  auto window = compiled_window(multisite_model);
  box_closer boxes;
  auto& multi = open<tform_multi>(*window, "Multisite");
  type_into(multi, "Edit_psite", typed);
  QCOMPARE(boxes.texts, QStringList{message});
  // A refusal puts back the last accepted number, and the figures for two sites remain on display,
  // so field, state and grids still agree.
  QCOMPARE(text_of(multi, "Edit_psite"), QStringLiteral("2"));
  QCOMPARE(multi.sites(), 2);
  QCOMPARE(cell(multi, "StringGrid_renew", 1, 1), QStringLiteral("    0.6931"));
}

void gstage_dialogs_test::multisite_refuses_a_matrix_that_is_not_multisite() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& multi = open<tform_multi>(*window, "Multisite");
  QCOMPARE(boxes.texts, single("Multisite - Matrix is not multisite"));
  // Three classes cannot be split into several sites of at least two ages. The search on opening
  // does not fall back on a single site, so the count stays 0 until the user types 1.
  QCOMPARE(multi.sites(), 0);
  // One site of three ages: the matrix is a Leslie matrix, which is the
  // scalar life cycle.
  type_into(multi, "Edit_psite", QStringLiteral("1"));
  // Still the one box from the opening: typing 1 has raised no second one.
  QCOMPARE(boxes.texts, single("Multisite - Matrix is not multisite"));
  QCOMPARE(multi.sites(), 1);
  // With one site the renewal matrix shrinks to a single cell, which is 1 because its dominant
  // eigenvalue is 1.
  QCOMPARE(grid_rows(multi, "StringGrid_renew"), (QStringList{"|1", "1|    1.0000"}));
  // A header row and three ages.
  QCOMPARE(grid_rows(multi, "StringGrid_ws").size(), 4);
}

void gstage_dialogs_test::multisite_example_model_is_analysed() {
  // The model comes from a file named in the arguments, not from text put into the editor. The
  // directory is a string macro set by the build, joined to the file name as adjacent literals.
  auto window = std::make_unique<tform_kav>(kav_arguments{KAV_EXAMPLES_DIR "/multisite.kav", "", ""});
  window->show();
  QTest::qWait(20);
  window->filecompileExecute();
  // Stops here if the example does not compile, since the dialog's figures would then say nothing
  // about the example.
  QVERIFY(window->compiled());
  box_closer boxes;
  auto& multi = open<tform_multi>(*window, "Multisite");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(text_of(multi, "Edit_psite"), QStringLiteral("2"));
  QCOMPARE(grid_rows(multi, "StringGrid_ws").size(), 4);
  // Only the presence of a result is checked, so the example's figures may change without breaking
  // this test.
  QVERIFY(!text_of(multi, "Edit_r0_tot").isEmpty());
}

void gstage_dialogs_test::age_shows_the_twelve_figures_per_stage() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& age = open<tform_age>(*window, "Age");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(text_of(age, "edit_mat"), QStringLiteral("a"));
  // This lambda enters the third pair of columns. Stage 1 has a stay of 0.5, so its first mean is
  // 1 / (1 - 0.5) = 2, while the third divides the stay by lambda: 1 / (1 - 0.5 / 1.32051) =
  // 1.6094.
  QCOMPARE(text_of(age, "edit_lambda"), QStringLiteral("   1.32051"));
  // The last pair is the sum of the fourth and fifth pairs, for means and variances alike: in
  // stage 2, 3 + 1.4 = 4.4 and 2 + 0.24 = 2.24.
  QCOMPARE(grid_rows(age, "StringGrid1"),
           (QStringList{
               "Stage|Mean|Variance|Mean|Variance|Mean|Variance|Mean|Variance|Mean|Variance|Mean|Variance",
               "1|    2.0000|    2.0000|    2.0000|    2.0000|    1.6094|    0.9807|    1.0000|    0.0000|"
               "    3.6800|    2.0096|    4.6800|    2.0096",
               "2|    1.0000|    0.0000|    3.0000|    2.0000|    2.6094|    0.9807|    3.0000|    2.0000|"
               "    1.4000|    0.2400|    4.4000|    2.2400",
               "3|    1.0000|    0.0000|    4.0000|    2.0000|    3.6094|    0.9807|    4.0000|    2.0000|"
               "    1.0000|    0.0000|    5.0000|    2.0000"}));
  // The panels are listed in the order of the six Mean and Variance pairs, and they are what tells
  // the repeated column headers apart.
  const char* panels[6][2] = {{"panel_x", "Time spent in stage"},  {"panel_a", "Age in stage"},
                              {"panel_b", "Age at stable dist"},   {"panel_c", "Age from first stage"},
                              {"panel_w", "Remaining life span"},  {"panel_l", "Total conditional life span"}};
  for (const auto& p : panels) QCOMPARE(text_of(age, p[0]), QString::fromLatin1(p[1]));
}

void gstage_dialogs_test::age_shows_undefined_where_a_stay_never_ends() {
  auto window = compiled_window(one_class_model);
  box_closer boxes;
  auto& age = open<tform_age>(*window, "Age");
  QCOMPARE(boxes.texts, QStringList{});
  // The matrix is the single entry 0.5, so lambda is 0.5 too. The third pair then needs 1 / (1 -
  // 0.5 / 0.5), a division by zero, and shows "undefined"; the other pairs do not divide by lambda
  // and stay finite.
  QCOMPARE(grid_rows(age, "StringGrid1").value(1),
           QStringLiteral("1|    2.0000|    2.0000|    2.0000|    2.0000|undefined|undefined|    1.0000|    0.0000|"
                          "    2.0000|    2.0000|    3.0000|    2.0000"));
}

void gstage_dialogs_test::age_refuses_a_matrix_that_is_not_size_classified() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& age = open<tform_age>(*window, "Age");
  const QStringList before = grid_rows(age, "StringGrid1");
  // The compilation empties the open dialog without raising a box, so the name has to be typed
  // again to start an analysis of the new matrix.
  recompile(*window, multisite_model);
  type_into(age, "edit_mat", QStringLiteral("A"));
  QCOMPARE(boxes.texts, single("Age - Matrix is not size classified"));
  // Lambda exists for this matrix even though the age figures do not, so it is shown despite the
  // refusal.
  QCOMPARE(text_of(age, "edit_lambda"), QStringLiteral("   1.14783"));
  // The new matrix has six classes, but a refused matrix must not resize the grid: it keeps the
  // header and three stages of the earlier model.
  QCOMPARE(grid_rows(age, "StringGrid1").size(), before.size());
}

void gstage_dialogs_test::confint_shows_lambda_its_sigma_and_the_interval() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint>(*window, "Confidence interval");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(text_of(ci, "Edit_mat"), QStringLiteral("a"));
  // The dialog proposes 0.1 for each entry here because none of them is zero; a zero entry would
  // get 0, as the reset test shows.
  QCOMPARE(grid_rows(ci, "stringgrid_sigma"),
           (QStringList{"|1|2", "1|    0.1000|    0.1000", "2|    0.1000|    0.1000"}));
  // With s = 1 / 2 the matrix is 0.2, 1.2 / 0.5, 0.8, so its trace is 1 and its determinant -0.44,
  // and lambda = (1 + sqrt(2.76)) / 2 = 1.33066.
  QCOMPARE(text_of(ci, "label_lambda"), QStringLiteral("lambda = 1.33066"));
  // The root of the summed squares of sigma times sensitivity. The sensitivities are 0.3194,
  // 0.3010, 0.7223 and 0.6806, whose squares add up to 1.1775, so the result is 0.1 * sqrt(1.1775)
  // = 0.1085.
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =   0.108514"));
  QCOMPARE(text_of(ci, "label_lambda_plus"), QStringLiteral("Lambda + z*sigma =    1.43918"));
  QCOMPARE(text_of(ci, "label_lambda_moins"), QStringLiteral("Lambda - z*sigma =    1.22215"));
  QCOMPARE(text_of(ci, "edit_z_alpha"), QStringLiteral("1"));
  QCOMPARE(text_of(ci, "label_confidence"), QStringLiteral("---> with 68% confidence"));
}

void gstage_dialogs_test::confint_z_is_checked_and_changes_the_interval() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint>(*window, "Confidence interval");
  // Sigma_lambda itself does not depend on z; only the half width does, here 3 * 0.108514 =
  // 0.32554 on both sides of 1.33066.
  type_into(ci, "edit_z_alpha", QStringLiteral("3"));
  QCOMPARE(text_of(ci, "label_lambda_plus"), QStringLiteral("Lambda + z*sigma =    1.65621"));
  QCOMPARE(text_of(ci, "label_lambda_moins"), QStringLiteral("Lambda - z*sigma =    1.00512"));
  QCOMPARE(text_of(ci, "label_confidence"), QStringLiteral("---> with 99.73% confidence"));
  type_into(ci, "edit_z_alpha", QStringLiteral("1.96"));
  QCOMPARE(text_of(ci, "label_confidence"), QStringLiteral("---> with 95% confidence"));
  // Zero is a valid z: the interval shrinks to lambda and the confidence to 0%, without a box.
  type_into(ci, "edit_z_alpha", QStringLiteral("0"));
  QCOMPARE(text_of(ci, "label_lambda_plus"), QStringLiteral("Lambda + z*sigma =    1.33066"));
  QCOMPARE(text_of(ci, "label_confidence"), QStringLiteral("---> with 0% confidence"));
  QCOMPARE(boxes.texts, QStringList{});
  // A decimal comma is not accepted as a number. The field and z() both return to the last
  // accepted value, the 0 entered just before.
  type_into(ci, "edit_z_alpha", QStringLiteral("1,5"));
  QCOMPARE(boxes.texts, single("Confidence Interval - Parameter z: number expected"));
  QCOMPARE(text_of(ci, "edit_z_alpha"), QStringLiteral("0"));
  QCOMPARE(ci.z(), 0.0L);
}

void gstage_dialogs_test::confint_cells_are_edited_in_place() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint>(*window, "Confidence interval");
  // The fixed cells cannot be edited or selected.
  QVERIFY(!(grid_of(ci, "stringgrid_sigma").item(0, 1)->flags() & Qt::ItemIsEditable));
  QVERIFY(grid_of(ci, "stringgrid_sigma").item(1, 1)->flags() & Qt::ItemIsEditable);
  edit_cell(ci, "stringgrid_sigma", 1, 1, QStringLiteral("0.05"));
  edit_cell(ci, "stringgrid_sigma", 1, 2, QStringLiteral("0.3"));
  edit_cell(ci, "stringgrid_sigma", 2, 1, QStringLiteral("0.02"));
  QCOMPARE(boxes.texts, QStringList{});
  // sigmas() is indexed from 1, like the grid whose row 0 and column 0 are headers, so [2][1] is
  // the cell edited last. The comparison also shows that an edit counts at once, without an OK
  // button.
  QCOMPARE(ci.sigmas()[2][1], 0.02L);
  // "unequal entries" of the reference: sigma_lambda 0.115099.
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =   0.115099"));
  edit_cell(ci, "stringgrid_sigma", 2, 2, QStringLiteral("abc"));
  QCOMPARE(boxes.texts, single("Confidence Interval - Sigma: number expected"));
  // The cell returns in the grid's own number format, not as the plain text 0.1.
  QCOMPARE(cell(ci, "stringgrid_sigma", 2, 2), QStringLiteral("    0.1000"));
  QCOMPARE(ci.sigmas()[2][2], 0.1L);
  // All zero: both bounds are lambda.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) edit_cell(ci, "stringgrid_sigma", i, j, QStringLiteral("0"));
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =          0"));
  QCOMPARE(text_of(ci, "label_lambda_moins"), QStringLiteral("Lambda - z*sigma =    1.33066"));
}

void gstage_dialogs_test::confint2_reads_the_parameters_on_ok() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint2>(*window, "Confidence interval 2");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(grid_rows(ci, "stringgrid_dempar").value(0).section(QLatin1Char('|'), 0, 3), QStringLiteral("|1|2|3"));
  QCOMPARE(cell(ci, "stringgrid_dempar", 1, 0), QStringLiteral("Name"));
  QCOMPARE(cell(ci, "stringgrid_dempar", 3, 0), QStringLiteral("Sigma"));
  // Row 2 holds the values, which the dialog takes from the model, so the user can edit names and
  // sigmas but not this row.
  QVERIFY(!(grid_of(ci, "stringgrid_dempar").item(2, 1)->flags() & Qt::ItemIsEditable));
  // No parameter: sigma_lambda is 0.
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =          0"));
  // A parameter in column 3 and one nothing depends on in column 5.
  edit_cell(ci, "stringgrid_dempar", 1, 3, QStringLiteral("f"));
  // Columns 1, 2 and 4 stay empty, to show that parameters need not be adjacent or start in the
  // first column.
  edit_cell(ci, "stringgrid_dempar", 3, 3, QStringLiteral("0.2"));
  edit_cell(ci, "stringgrid_dempar", 1, 5, QStringLiteral("other"));
  edit_cell(ci, "stringgrid_dempar", 3, 5, QStringLiteral("4"));
  ci.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  QCOMPARE(boxes.texts, QStringList{});
  // Empty columns are skipped, which leaves two parameters. In the rows below, two bars from the
  // text and 18 added ones make 21 columns: the row label and 20 places for parameters.
  QCOMPARE(ci.parameters().size(), std::size_t{2});
  // Rewritten compactly, with the current values.
  QCOMPARE(grid_rows(ci, "stringgrid_dempar").mid(1, 3),
           (QStringList{"Name|f|other" + QString(18, QLatin1Char('|')),
                        "Value|1.2|3" + QString(18, QLatin1Char('|')),
                        "Sigma|0.2|4" + QString(18, QLatin1Char('|'))}));
  // f stands only at (1, 2), whose sensitivity is 0.30096, so it contributes 0.2 * 0.30096 =
  // 0.0602. The matrix does not use other, so it adds nothing in spite of its sigma of 4.
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =  0.0601929"));
  QCOMPARE(text_of(ci, "label_lambda_plus"), QStringLiteral("Lambda + z*sigma =    1.39086"));
  QCOMPARE(text_of(ci, "label_lambda_moins"), QStringLiteral("Lambda - z*sigma =    1.27047"));
}

void gstage_dialogs_test::confint2_refuses_unknown_names_as_typed() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint2>(*window, "Confidence interval 2");
  edit_cell(ci, "stringgrid_dempar", 1, 1, QStringLiteral("f"));
  edit_cell(ci, "stringgrid_dempar", 3, 1, QStringLiteral("0.2"));
  ci.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  // The model has f but not F, and this dialog compares parameter names as typed, whereas the
  // matrix name fields fold their text.
  edit_cell(ci, "stringgrid_dempar", 1, 2, QStringLiteral("F"));
  edit_cell(ci, "stringgrid_dempar", 3, 2, QStringLiteral("0.1"));
  ci.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  QCOMPARE(boxes.texts, single("Confidence Interval 2 - unknown variable name"));
  // The refused OK leaves the list accepted before it, with f alone, in force.
  QCOMPARE(ci.parameters().size(), std::size_t{1});
  edit_cell(ci, "stringgrid_dempar", 1, 2, QStringLiteral("base"));
  // The name is now valid, so the check gets as far as the sigma and the second box reports a
  // different fault.
  edit_cell(ci, "stringgrid_dempar", 3, 2, QStringLiteral("x"));
  ci.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  QCOMPARE(boxes.texts.value(1), QStringLiteral("Confidence Interval 2 - Sigma: number expected"));
  QCOMPARE(ci.parameters().size(), std::size_t{1});
  edit_cell(ci, "stringgrid_dempar", 3, 2, QStringLiteral("0.1"));
  ci.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  // The count is unchanged, so this OK was accepted. base acts through s with the factor 1 / 2:
  // 0.1 * 0.7223 / 2 = 0.0361, which combines with the 0.0602 of f as a root of squares.
  QCOMPARE(boxes.texts.size(), 2);
  // f with 0.2 and base (s = base / 2) with 0.1: the reference's 0.0701964.
  QCOMPARE(text_of(ci, "label_sigma_lambda"), QStringLiteral("Sigma_lambda =  0.0701964"));
}

void gstage_dialogs_test::dialogs_refuse_unknown_matrix_names_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("dialog");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("message");
  QTest::newRow("multisite") << "Multisite" << "tform_multi" << "Edit_matrix" << "Multisite - Unknown matrix name";
  // Object names are matched with their case, so the capital T here and the differing spellings of
  // the edit names have to stay as the dialogs set them.
  QTest::newRow("age") << "Age" << "Tform_age" << "edit_mat" << "Age - unknown matrix name";
  QTest::newRow("confint") << "Confidence interval" << "tform_confint" << "Edit_mat"
                           << "Confidence Interval - Matrix: unknown matrix name";
  QTest::newRow("confint2") << "Confidence interval 2" << "tform_confint2" << "Edit_mat"
                            << "Confidence Interval 2 - Matrix: unknown matrix name";
}

void gstage_dialogs_test::dialogs_refuse_unknown_matrix_names() {
  QFETCH(QString, entry);
  QFETCH(QString, dialog);
  QFETCH(QString, edit);
  QFETCH(QString, message);
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  // The dialog is known here only by its object name from the data row, so the template open,
  // which needs a type, cannot be used.
  matrix_action(*window, entry)->trigger();
  QTest::qWait(50);
  boxes.texts.clear();  // the multisite dialog finds no sites in a Leslie matrix
  QWidget* found = window->findChild<QWidget*>(dialog);
  QVERIFY(found != nullptr);
  // Holds the bytes for the rest of the test; constData() of a temporary would dangle after its
  // statement.
  const QByteArray edit_name = edit.toLatin1();
  // n exists in the model, so this shows that a known name is not enough: it has to name a matrix.
  type_into(*found, edit_name.constData(), QStringLiteral("n"));  // a vector
  QCOMPARE(boxes.texts.value(0), message);
  QCOMPARE(text_of(*found, edit_name.constData()), QStringLiteral("a"));
  // Names are folded and trimmed.
  type_into(*found, edit_name.constData(), QStringLiteral("  A "));
  QCOMPARE(text_of(*found, edit_name.constData()), QStringLiteral("a"));
}

void gstage_dialogs_test::a_model_without_matrix_is_refused_by_every_dialog() {
  // The dialogs still open for such a model; each raises its own refusal once, and the texts are
  // compared in the order of opening.
  auto window = compiled_window(relation_model);
  box_closer boxes;
  open<tform_multi>(*window, "Multisite");
  open<tform_age>(*window, "Age");
  open<tform_confint>(*window, "Confidence interval");
  open<tform_confint2>(*window, "Confidence interval 2");
  QCOMPARE(boxes.texts, (QStringList{"Multisite - No matrix-type model", "Age - No matrix-type model",
                                     "Confidence Interval - No matrix-type model",
                                     "Confidence Interval 2 - No matrix-type model"}));
}

void gstage_dialogs_test::every_dialog_resets_after_a_compilation() {
  auto window = compiled_window(stage_model);
  box_closer boxes;
  auto& ci = open<tform_confint>(*window, "Confidence interval");
  type_into(ci, "edit_z_alpha", QStringLiteral("3"));
  edit_cell(ci, "stringgrid_sigma", 1, 1, QStringLiteral("0.5"));
  auto& ci2 = open<tform_confint2>(*window, "Confidence interval 2");
  edit_cell(ci2, "stringgrid_dempar", 1, 1, QStringLiteral("f"));
  edit_cell(ci2, "stringgrid_dempar", 3, 1, QStringLiteral("0.2"));
  // Accepts f as a parameter, so the list is not empty before the compilation and its clearing can
  // be seen.
  ci2.findChild<QPushButton*>(QStringLiteral("button_ok"))->click();
  auto& multi = open<tform_multi>(*window, "Multisite");
  auto& age = open<tform_age>(*window, "Age");
  // Goes from a 2 x 2 to a 6 x 6 matrix with all four dialogs open, so their state has to fit the
  // new model and not the one they were opened for.
  recompile(*window, multisite_model);
  // Edits and grid cells emptied, headers kept; state back to the defaults.
  QCOMPARE(ci.z(), 1.0L);
  // The first matrix of the new model is selected again; as with sigmas(), the count starts at 1.
  QCOMPARE(ci.current_matrix(), 1);
  QCOMPARE(ci.sigmas()[1][1], 0.0L);  // the new matrix's (1, 1) is 0
  QCOMPARE(ci.sigmas()[1][2], 0.1L);
  // The field is empty while z() is already back at 1: the reset separates the state, which holds
  // defaults, from the display, which stays blank until the next analysis.
  QCOMPARE(text_of(ci, "edit_z_alpha"), QString());
  QCOMPARE(text_of(ci, "Edit_mat"), QString());
  QCOMPARE(text_of(ci, "label_lambda"), QStringLiteral("Lambda"));
  QCOMPARE(cell(ci, "stringgrid_sigma", 1, 1), QString());
  QCOMPARE(cell(ci, "stringgrid_sigma", 0, 1), QStringLiteral("1"));
  QCOMPARE(ci2.parameters().size(), std::size_t{0});
  QCOMPARE(cell(ci2, "stringgrid_dempar", 1, 1), QString());
  // The number of sites already suits the new matrix, although the grids and totals of the dialog
  // are blank.
  QCOMPARE(multi.sites(), 2);
  QCOMPARE(cell(multi, "StringGrid_renew", 1, 1), QString());
  QCOMPARE(text_of(multi, "Edit_r0_tot"), QString());
  QCOMPARE(cell(age, "StringGrid1", 1, 1), QString());
  QCOMPARE(cell(age, "StringGrid1", 0, 1), QStringLiteral("Mean"));
  QCOMPARE(age.current_matrix(), 1);
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::gstage_dialogs_test)
#include "gstage_dialogs_test.moc"
