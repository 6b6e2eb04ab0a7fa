// The properties, sensitivities and stochastic sensitivities dialogs, and
// the reset of every analysis dialog after a compilation. Offscreen
// platform; boxes answered by a box_closer. The figures are those of
// tests/tools/matrix_reference.py (leslie3, in kav's printf forms).
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"
#include "gprop.h"
#include "gsensib.h"
#include "gstocsensib.h"
#include "jengine.h"
#include "jrun.h"

namespace kav::testing {

namespace {
// leslie3 of the reference script: lambda 1.5, w (0.72, 0.24, 0.04).
constexpr const char* leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, fec, 3\n0.5, 0, 0\n0, 0.25, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar fec = 4\n\ndefvar n1 n2 n3 = 10\n";

// Two models; the second matrix is a 1 x 1 matrix (2).
constexpr const char* two_matrix_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, fec, 3\n0.5, 0, 0\n0, 0.25, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defmod other(1)\nmat: b\nvec: m\n\ndefmat b(1)\n2\n\ndefvec m(1)\nm1\n\n"
    "defvar fec = 4\n\ndefvar n1 n2 n3 m1 = 10\n";

// One relation and no matrix: the model with which the tests provoke the "No matrix-type model"
// boxes.
constexpr const char* relation_model =
    "defmod pop(1)\nrel: grow\n\ndefrel grow\nx = 2*x/(1+x)\n\ndefvar x = 0.2\n";

// A matrix whose entries draw at every step.
constexpr const char* random_model =
    "defmod pop(2)\nmat: a\nvec: n\n\n"
    "defmat a(2)\n0, 2\nrand(0.5), 0.4\n\n"
    "defvec n(2)\nn1, n2\n\ndefvar n1 n2 = 10\n";

// Puts the model into the first page of a new file, compiles it and only then shows the window.
// The tests create their box_closer after the first call, so the model given here has to compile
// without a box.
std::unique_ptr<tform_kav> compiled_window(const char* model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  window->show();
  return window;
}

// Compiles another model in the same window, so that dialogs already open live through the
// compilation and their reset can be observed.
void recompile(tform_kav& window, const char* model) {
  window.editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window.filecompileExecute();
}

// The first entry of the Matrix menu with exactly this text, or null when there is none. The
// callers use the result at once, so the entry must be spelled as the menu spells it.
QAction* matrix_action(QMainWindow& window, const QString& entry) {
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == QStringLiteral("Matrix"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == entry) return action;
  return nullptr;
}

// Looks the dialog up by its type among the window's children, open or not; the last test reads a
// hidden dialog this way.
template <typename Dialog>
Dialog& dialog_of(tform_kav& window) {
  auto* dialog = window.findChild<Dialog*>();
  Q_ASSERT(dialog != nullptr);
  return *dialog;
}

// Opens the dialog by its menu entry and waits until it is active.
template <typename Dialog>
Dialog& open(tform_kav& window, const char* entry) {
  matrix_action(window, QString::fromLatin1(entry))->trigger();
  Dialog& dialog = dialog_of<Dialog>(window);
  // A dialog that shows an error box on activation is not active after it.
  static_cast<void>(QTest::qWaitForWindowActive(&dialog, 1000));
  // Leaves room for several ticks of the box_closer's 5 ms timer, so that a box raised by the
  // activation is answered before the caller compares anything.
  QTest::qWait(20);
  return dialog;
}

// Activates another window, then the dialog again.
void reactivate(tform_kav& window, QWidget& dialog) {
  // The dialogs work on being activated, and a window that is already active gets no new
  // activation; the main window has to take it first. A wait that fails gives only a warning, and
  // the comparisons after it decide the test.
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) qWarning("main window not active");
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) qWarning("dialog not active");
  QTest::qWait(20);
}

QString text_of(QWidget& dialog, const char* name) {
  if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
  if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name))) return label->text();
  qWarning("no component %s", name);
  return QStringLiteral("<none>");
}

QLineEdit& edit_of(QWidget& dialog, const char* name) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  Q_ASSERT(edit != nullptr);
  return *edit;
}

// setText alone does not finish an edit; the Return key does, and the dialog then takes the name.
// The stochastic dialog's edits are filled with setText only, since its run button reads them.
void type_into(QWidget& dialog, const char* name, const QString& text) {
  QLineEdit& edit = edit_of(dialog, name);
  edit.setText(text);
  QTest::keyClick(&edit, Qt::Key_Return);
}

// The rows of a grid, cells joined with '|'.
QStringList grid_rows(QWidget& dialog, const char* name) {
  auto* grid = dialog.findChild<QTableWidget*>(QString::fromLatin1(name));
  Q_ASSERT(grid != nullptr);
  QStringList rows;
  // The captions are ordinary cells in row 0 and column 0, so a 3 x 3 matrix gives four rows, the
  // first being "|1|2|3".
  for (int row = 0; row < grid->rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid->columnCount(); ++col) {
      // A cell that was never filled has no item and reads as empty. A grid of one blank cell thus
      // gives a list with one empty string, which is how the tests recognise an empty grid.
      const QTableWidgetItem* item = grid->item(row, col);
      cells << (item != nullptr ? item->text() : QString());
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

long long model_time(tform_kav& window) {
  return static_cast<long long>(current_time(window.eng()));
}

const QStringList leslie_sensitivities = {
    "|1|2|3",
    "1|    0.4737|    0.1579|    0.0263",
    "2|    1.4211|    0.4737|    0.0789",
    "3|    0.9474|    0.3158|    0.0526"};
// Each sensitivity times its matrix entry over lambda: entry (2, 1) is 1.4211 * 0.5 / 1.5 =
// 0.4737. Zero entries give 0, and the four others add up to 1 but for rounding.
const QStringList leslie_elasticities = {
    "|1|2|3",
    "1|    0.0000|    0.4211|    0.0526",
    "2|    0.4737|    0.0000|    0.0000",
    "3|    0.0000|    0.0526|    0.0000"};
}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads it with QFETCH. Each test compiles a
// window of its own, so no model state passes from one to the next.
class ganalysis_test final : public QObject {
  Q_OBJECT
 private slots:
  void the_matrix_menu_opens_the_dialogs_with_their_captions();
  void properties_show_classification_eigenvalues_vectors_and_demography();
  void properties_of_a_general_matrix_show_only_its_quantities();
  void properties_refuse_a_model_without_matrix();
  void properties_eigenvalue_failures_keep_the_previous_figures_data();
  void properties_eigenvalue_failures_keep_the_previous_figures();
  void properties_select_a_matrix_by_name();
  void an_error_box_is_not_shown_again_until_the_model_moves();
  void activation_recomputes_after_the_model_moved();
  void every_dialog_resets_after_a_compilation();
  void sensitivities_to_entries_and_to_a_variable();
  void sensitivities_refuse_unknown_names();
  void stochastic_sensitivities_of_a_constant_matrix_are_the_deterministic_ones();
  void stochastic_edits_are_checked_in_order_data();
  void stochastic_edits_are_checked_in_order();
  void stochastic_init_brings_the_model_back();
  void stochastic_run_stops_on_the_break_key();
  void a_dialog_does_not_open_while_a_run_goes();
};

void ganalysis_test::the_matrix_menu_opens_the_dialogs_with_their_captions() {
  auto window = compiled_window(leslie_model);
  // Present even where no box is expected: an unexpected one is closed and recorded, and the
  // comparison of the texts fails, where otherwise the test would hang on it.
  box_closer boxes;
  QCOMPARE(open<tform_prop>(*window, "Properties").windowTitle(), QStringLiteral("MATRIX PROPERTIES"));
  QCOMPARE(open<tform_sensib>(*window, "Sensitivities").windowTitle(), QStringLiteral("SENSITIVITIES"));
  QCOMPARE(open<tform_stocsensib>(*window, "Stochastic sensitivities").windowTitle(),
           QStringLiteral("STOCHASTIC SENSITIVITIES"));
  QCOMPARE(boxes.texts, QStringList{});
}

void ganalysis_test::properties_show_classification_eigenvalues_vectors_and_demography() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(text_of(prop, "Edit_matrix"), QStringLiteral("a"));
  // The figures can be checked by hand. R0 = 0.5 * 4 + 0.5 * 0.25 * 3 = 2.375, and T0 = ln 2.375 /
  // ln 1.5 = 2.133. Tc weighs the ages 2 and 3 by the two terms of R0, (2 * 2 + 3 * 0.375) / 2.375
  // = 2.158. Tb divides the terms by lambda to the power of the age, 2 * 2 / 2.25 + 3 * 0.375 /
  // 3.375 = 2.111.
  const std::pair<const char*, const char*> labels[] = {
      {"Label_timedep", "Time dependent -> NO"},
      {"Label_vecdep", "Vector dependent -> NO"},
      {"Label_random", "Random -> NO"},
      {"Label_nonneg", "Non negative -> YES"},
      {"Label_pos", "Positive -> NO"},
      {"label_prim", "Primitive -> YES"},
      {"Label_irr", "Irreducible -> YES"},
      {"Label_leslie", "Leslie -> YES"},
      {"Label_leslie2", "Extended Leslie -> NO"},
      {"Label_sizeclass", "Size classified -> NO"},
      {"Label_multi", "Multisite -> NO"},
      {"edit_lambda", "       1.5"},
      {"label_growth_rate", "Growth rate lambda = 1.5"},
      {"label_r", "Intrinsic rate of increase r = 0.4055"},
      {"label_rho", "Damping ratio rho = 1.146"},
      {"label_p", "Period P = 2 (Rad)"},
      {"label_r0", "Net reproductive rate R0 = 2.375"},
      {"label_t0", "R0 generation time T0 = 2.133"},
      {"label_tc", "Cohort generation time Tc = 2.158"},
      {"label_tb", "Mean generation length T = 2.111"},
      {"label_s", "Demographic entropy S = 0.3488"},
      {"label_e", "Demographic uncertainty E = 0.5071"},
      {"label_h", "Entropy rate H = 0.1652"},
      {"label_phi", "Reproductive potential Phi = 0.2402"},
      {"label_sigma2", "Entropic variance Sigma2 = 0.1714"},
      {"label_gamma", "Correlation index Gamma = 0.3831"}};
  // The entropies hang together as well: the discounted terms 8/9 and 1/9 give S = 0.3488, H is S
  // / T = 0.3488 / 2.111 = 0.1652, and Phi is r - H = 0.2402 before rounding of the parts.
  for (auto [name, caption] : labels) QCOMPARE(text_of(prop, name), QString::fromLatin1(caption));
  // The characteristic equation x^3 - 2x - 0.375 = 0 has the roots 1.5, -0.191 and -1.309. The
  // dominant one comes first, but the rest are not sorted by modulus. The damping ratio is 1.5 /
  // 1.309 = 1.146. The degree sign is a Latin-1 byte, hence fromLatin1.
  const QStringList values = {
      QString::fromLatin1("|Modulus|Re|Im|Arg \xb0"),
      "  1|  1.500000|    1.5000|    0.0000|       0.0",
      "  2|  0.190983|   -0.1910|    0.0000|     180.0",
      "  3|  1.309017|   -1.3090|    0.0000|     180.0"};
  QCOMPARE(grid_rows(prop, "StringGrid_eigenval"), values);
  // Both vectors are scaled to the sum 1. The stable distribution follows down the subdiagonal:
  // 0.5 * 0.72 / 1.5 = 0.24, then 0.25 * 0.24 / 1.5 = 0.04.
  const QStringList vectors = {"|Rep. Value|Stable Dist.", "  1|    0.1667|    0.7200",
                               "  2|    0.5000|    0.2400", "  3|    0.3333|    0.0400"};
  QCOMPARE(grid_rows(prop, "StringGrid_eigenvec"), vectors);
}

void ganalysis_test::properties_of_a_general_matrix_show_only_its_quantities() {
  // stage3 of the reference script, without marks: only H.
  auto window = compiled_window(
      "defmod plant(3)\nmat: a\nvec: n\n\ndefmat a(3)\n0, 1, 3\n0.5, 0.3, 0.1\n0, 0.4, 0.8\n\n"
      "defvec n(3)\nn1, n2, n3\n\ndefvar n1 n2 n3 = 1\n");
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  // The diagonal entries 0.3 and 0.8 alone rule out the Leslie form, which has non-zero entries
  // only in the first row and on the subdiagonal.
  QCOMPARE(text_of(prop, "Label_leslie"), QStringLiteral("Leslie -> NO"));
  // A quantity that does not apply leaves its label wholly empty, without even the caption. After
  // a compilation, by contrast, the labels show their bare captions.
  for (const char* name : {"label_r0", "label_t0", "label_tc", "label_tb", "label_s", "label_e",
                           "label_phi", "label_sigma2", "label_gamma"})
    QCOMPARE(text_of(prop, name), QString());
  QVERIFY(text_of(prop, "label_h").startsWith(QStringLiteral("Entropy rate H = ")));
}

void ganalysis_test::properties_refuse_a_model_without_matrix() {
  auto window = compiled_window(relation_model);
  box_closer boxes;
  open<tform_prop>(*window, "Properties");
  // Gives a second box the time to appear and be recorded; the list has to hold exactly one text.
  QTest::qWait(20);
  QCOMPARE(boxes.texts, QStringList{"Properties - No matrix-type model"});
}

void ganalysis_test::properties_eigenvalue_failures_keep_the_previous_figures_data() {
  QTest::addColumn<QString>("matrix");
  QTest::addColumn<QString>("message");
  // The matrix (0 -1 / 1 0) has the eigenvalues i and -i, both of modulus 1 and neither real. The
  // diagonal matrix of the next row has -2 and -1: its dominant eigenvalue is real, but not
  // positive.
  QTest::newRow("complex pair") << "0, -1\n1, 0" << "Properties - No real dominant eigenvalue found";
  QTest::newRow("negative") << "-2, 0\n0, -1" << "Properties - Dominant eigenvalue <= 0";
}

// A second matrix fails; the first matrix's figures stay on show below its
// classification.
void ganalysis_test::properties_eigenvalue_failures_keep_the_previous_figures() {
  QFETCH(QString, matrix);
  QFETCH(QString, message);
  // The sound matrix a comes first, so that opening the dialog fills in figures which the failure
  // on b can leave standing. The bytes are kept in a named variable because compiled_window gets a
  // pointer into them.
  const QByteArray model =
      ("defmod pop(3)\nmat: a\nvec: n\n\ndefmat a(3)\n0, fec, 3\n0.5, 0, 0\n0, 0.25, 0\n\n"
       "defvec n(3)\nn1, n2, n3\n\ndefmod bad(2)\nmat: b\nvec: m\n\ndefmat b(2)\n" +
       matrix + "\n\ndefvec m(2)\nm1, m2\n\ndefvar fec = 4\n\ndefvar n1 n2 n3 m1 m2 = 1\n")
          .toLatin1();
  auto window = compiled_window(model.constData());
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  type_into(prop, "Edit_matrix", QStringLiteral("b"));
  QCOMPARE(boxes.texts, QStringList{message});
  // The failure does not undo the selection: b stays the current matrix, and its classification is
  // shown.
  QCOMPARE(prop.current_matrix(), 2);
  QCOMPARE(text_of(prop, "Edit_matrix"), QStringLiteral("b"));
  QCOMPARE(text_of(prop, "Label_nonneg"), QStringLiteral("Non negative -> NO"));
  QCOMPARE(text_of(prop, "Label_leslie"), QString());
  // Lambda and the eigenvalues are still those of a: 1.5, and one caption row with three
  // eigenvalues. The 2 x 2 matrix b would give three rows.
  QCOMPARE(text_of(prop, "edit_lambda"), QStringLiteral("       1.5"));
  QCOMPARE(grid_rows(prop, "StringGrid_eigenval").size(), 4);
}

void ganalysis_test::properties_select_a_matrix_by_name() {
  auto window = compiled_window(two_matrix_model);
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  QCOMPARE(prop.current_matrix(), 1);
  // Blanks around the name and its case do not matter; the edit then shows the name as the model
  // has it.
  type_into(prop, "Edit_matrix", QStringLiteral("  B "));
  QCOMPARE(prop.current_matrix(), 2);
  QCOMPARE(text_of(prop, "Edit_matrix"), QStringLiteral("b"));
  QCOMPARE(text_of(prop, "edit_lambda"), QStringLiteral("         2"));
  QCOMPARE(grid_rows(prop, "StringGrid_eigenval").size(), 2);
  QCOMPARE(grid_rows(prop, "StringGrid_eigenvec"),
           (QStringList{"|Rep. Value|Stable Dist.", "  1|    1.0000|    1.0000"}));
  // A name that is no matrix: the box, and the current name again.
  type_into(prop, "Edit_matrix", QStringLiteral("fec"));
  QCOMPARE(boxes.texts, QStringList{"Properties - unknown matrix name"});
  QCOMPARE(prop.current_matrix(), 2);
  QCOMPARE(text_of(prop, "Edit_matrix"), QStringLiteral("b"));
}

// The box takes the activation and gives it back: the same analysis of
// the same model would show the same box again, for ever.
void ganalysis_test::an_error_box_is_not_shown_again_until_the_model_moves() {
  auto window = compiled_window(relation_model);
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  // Ten ticks of the box_closer's timer: enough for a repeated box to show itself before the count
  // is compared.
  QTest::qWait(50);
  reactivate(*window, prop);
  QCOMPARE(boxes.texts, QStringList{"Properties - No matrix-type model"});
  // Running moves the model on, so the next activation is a new analysis and may report the same
  // error once more.
  window->run_runExecute();
  reactivate(*window, prop);
  QCOMPARE(boxes.texts.size(), 2);
}

void ganalysis_test::activation_recomputes_after_the_model_moved() {
  // lambda of (0 2 / x 0) is sqrt(2 x); x falls with time.
  auto window = compiled_window(
      "defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\n0, 2\nx, 0\n\ndefvec n(2)\nn1, n2\n\n"
      "defvar x = 2/(1+t)\n\ndefvar n1 n2 = 1\n");
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  // At t = 0, x is 2 and lambda is sqrt(2 * 2) = 2.
  QCOMPARE(text_of(prop, "edit_lambda"), QStringLiteral("         2"));
  window->command_line().setText(QStringLiteral("run 3 1"));
  QTest::keyClick(&window->command_line(), Qt::Key_Return);
  // The expected value is taken from the engine's matrix and not worked out from t, so the test
  // does not depend on the time at which the matrix was last evaluated. The indices are 1-based:
  // first matrix, row 2, column 1.
  const long double x = window->eng().st.mats[1].value[2][1];
  // Without a change of x the comparison below would hold even for a dialog that had not
  // recomputed.
  QVERIFY(x < 2);
  reactivate(*window, prop);
  QCOMPARE(text_of(prop, "edit_lambda"), QString::asprintf("%10.6g", std::sqrt(2 * static_cast<double>(x))));
  QCOMPARE(boxes.texts, QStringList{});
}

void ganalysis_test::every_dialog_resets_after_a_compilation() {
  auto window = compiled_window(two_matrix_model);
  box_closer boxes;
  auto& prop = open<tform_prop>(*window, "Properties");
  // Each dialog is first moved away from its starting state, to matrix b, variable fec or 7 steps,
  // since a reset of untouched values could not be seen.
  type_into(prop, "Edit_matrix", QStringLiteral("b"));
  auto& sens = open<tform_sensib>(*window, "Sensitivities");
  type_into(sens, "Edit_sens_x", QStringLiteral("fec"));
  auto& stoc = open<tform_stocsensib>(*window, "Stochastic sensitivities");
  edit_of(stoc, "edit_nb_cyc").setText(QStringLiteral("7"));
  stoc.button_runClick();
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(stoc.time_steps(), 7);

  // The new model has its matrix second in the table, first among models.
  recompile(*window,
            "defmod other(1)\nmat: c\nvec: m\n\ndefmat c(1)\n3\n\ndefvec m(1)\nm1\n\ndefvar m1 = 1\n");
  // The compilation itself resets the dialogs, before any of them is activated again. Variable 0
  // means that none is chosen, and 100 is the starting number of steps.
  QCOMPARE(prop.current_matrix(), 1);
  QCOMPARE(sens.current_matrix(), 1);
  QCOMPARE(sens.current_variable(), 0);
  QCOMPARE(stoc.current_matrix(), 1);
  QCOMPARE(stoc.current_variable(), 0);
  QCOMPARE(stoc.time_steps(), 100);
  for (QWidget* dialog : {static_cast<QWidget*>(&prop), static_cast<QWidget*>(&sens),
                          static_cast<QWidget*>(&stoc)})
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
  // Only the caption row is left here, while the sensitivity grid shrinks to one blank cell.
  QCOMPARE(grid_rows(prop, "StringGrid_eigenval"), QStringList{QString::fromLatin1("|Modulus|Re|Im|Arg \xb0")});
  QCOMPARE(grid_rows(sens, "StringGrid_sens"), QStringList{""});
  QCOMPARE(text_of(prop, "Label_leslie"), QStringLiteral("Leslie"));
  QCOMPARE(text_of(prop, "label_r0"), QStringLiteral("Net reproductive rate R0"));
  // The next activation shows the new model.
  reactivate(*window, prop);
  QCOMPARE(text_of(prop, "Edit_matrix"), QStringLiteral("c"));
  QCOMPARE(text_of(prop, "edit_lambda"), QStringLiteral("         3"));
}

void ganalysis_test::sensitivities_to_entries_and_to_a_variable() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& sens = open<tform_sensib>(*window, "Sensitivities");
  QCOMPARE(text_of(sens, "Edit_mat"), QStringLiteral("a"));
  QCOMPARE(text_of(sens, "Edit_lambda"), QStringLiteral("1.5"));
  QCOMPARE(grid_rows(sens, "StringGrid_sens"), leslie_sensitivities);
  QCOMPARE(grid_rows(sens, "StringGrid_elas"), leslie_elasticities);
  QCOMPARE(text_of(sens, "Edit_sens_x_tot"), QString());

  // fec is entry (1, 2): d lambda / d fec = S(1, 2), elasticity 4 S(1, 2) / 1.5.
  type_into(sens, "Edit_sens_x", QStringLiteral(" FEC"));
  // The predefined variables take the first numbers, so fec, the first variable the model defines,
  // has the number just after them.
  QCOMPARE(sens.current_variable(), 1 + window->eng().st.var_nb_predef);
  QCOMPARE(text_of(sens, "Edit_sens_x"), QStringLiteral("fec"));
  QCOMPARE(text_of(sens, "Edit_sens_x_tot"), QStringLiteral("    0.1579"));
  QCOMPARE(text_of(sens, "Edit_elas_x_tot"), QStringLiteral("    0.4211"));
  // Each cell is the sensitivity to the entry times the entry's derivative by fec. Only entry (1,
  // 2) contains fec, with derivative 1, so it keeps its 0.1579 and makes up the whole total; the
  // others are 0.
  const QStringList contributions = {"|1|2|3", "1|    0.0000|    0.1579|    0.0000",
                                     "2|    0.0000|    0.0000|    0.0000",
                                     "3|    0.0000|    0.0000|    0.0000"};
  QCOMPARE(grid_rows(sens, "StringGrid_sens"), contributions);
  // Index 0 is the caption row, so index 1 is the first row of the matrix.
  QCOMPARE(grid_rows(sens, "StringGrid_elas")[1], QStringLiteral("1|    0.0000|    0.4211|    0.0000"));

  // Empty: the entries again.
  type_into(sens, "Edit_sens_x", QString());
  QCOMPARE(sens.current_variable(), 0);
  QCOMPARE(text_of(sens, "Edit_sens_x_tot"), QString());
  QCOMPARE(grid_rows(sens, "StringGrid_sens"), leslie_sensitivities);
  QCOMPARE(boxes.texts, QStringList{});
}

void ganalysis_test::sensitivities_refuse_unknown_names() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& sens = open<tform_sensib>(*window, "Sensitivities");
  type_into(sens, "Edit_sens_x", QStringLiteral("fec"));
  // Both names exist in the model but are of the wrong kind: fec is a variable and a is a matrix.
  // Each is refused, and its edit goes back to the last name taken, which for the variable is fec
  // and not empty.
  type_into(sens, "Edit_mat", QStringLiteral("fec"));
  type_into(sens, "Edit_sens_x", QStringLiteral("a"));
  QCOMPARE(boxes.texts, (QStringList{"Sensitivities - Matrix: unknown matrix name",
                                     "Sensitivities - Variable: unknown variable name"}));
  QCOMPARE(text_of(sens, "Edit_mat"), QStringLiteral("a"));
  QCOMPARE(text_of(sens, "Edit_sens_x"), QStringLiteral("fec"));
  QCOMPARE(sens.current_matrix(), 1);

  // The same box_closer serves the second window, because it looks for the modal widget of the
  // whole application; only its record has to be emptied.
  boxes.texts.clear();
  auto other = compiled_window(relation_model);
  auto& none = open<tform_sensib>(*other, "Sensitivities");
  QTest::qWait(20);
  QCOMPARE(boxes.texts, QStringList{"Sensitivities - No matrix-type model"});
  QCOMPARE(text_of(none, "Edit_mat"), QString());
}

// Each step's matrix is the same: the means are the deterministic S and E,
// the mean lambda lambda itself; the model stands T steps later.
void ganalysis_test::stochastic_sensitivities_of_a_constant_matrix_are_the_deterministic_ones() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& stoc = open<tform_stocsensib>(*window, "Stochastic sensitivities");
  QCOMPARE(text_of(stoc, "Edit_mat"), QStringLiteral("a"));
  QCOMPARE(text_of(stoc, "Edit_sens_x"), QString());
  QCOMPARE(text_of(stoc, "edit_nb_cyc"), QStringLiteral("100"));
  // Activation computes nothing.
  QCOMPARE(grid_rows(stoc, "StringGrid_sens"), QStringList{""});
  // Emptied so that the comparison below sees just the line which the run writes.
  window->transcript().clear();
  edit_of(stoc, "edit_nb_cyc").setText(QStringLiteral("20"));
  // Clicks the real button, so the link from the button to its handler is tested as well; other
  // runs call the handler directly.
  stoc.findChild<QPushButton*>(QStringLiteral("button_run"))->click();
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(grid_rows(stoc, "StringGrid_sens"), leslie_sensitivities);
  QCOMPARE(grid_rows(stoc, "StringGrid_elas"), leslie_elasticities);
  QCOMPARE(text_of(stoc, "Edit_lambda_moy"), QStringLiteral("       1.5"));
  QCOMPARE(text_of(stoc, "Edit_sens_x_tot"), QString());
  QCOMPARE(model_time(*window), 20);
  QCOMPARE(window->transcript().toPlainText(), QStringLiteral("> Stoc. sensitivities 20"));
  QCOMPARE(window->status_panel(1), QStringLiteral("Stoc. sensitivities 20"));

  edit_of(stoc, "Edit_sens_x").setText(QStringLiteral("fec"));
  stoc.button_runClick();
  QCOMPARE(text_of(stoc, "Edit_sens_x_tot"), QStringLiteral("    0.1579"));
  QCOMPARE(text_of(stoc, "Edit_elas_x_tot"), QStringLiteral("    0.4211"));
  // The second run goes on from where the first one ended, 20 + 20 steps, and does not start again
  // from time 0.
  QCOMPARE(model_time(*window), 40);
}

void ganalysis_test::stochastic_edits_are_checked_in_order_data() {
  QTest::addColumn<QString>("matrix");
  QTest::addColumn<QString>("variable");
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("variable_after");  // 0 none, 1 fec
  QTest::addColumn<int>("steps_after");
  // The variable is valid here, yet none is chosen afterwards: the matrix is checked first, and
  // its refusal ends the reading of the edits.
  QTest::newRow("unknown matrix") << "fec" << "fec" << "5"
                                  << "Stochastic sensitivities - Unknown matrix name" << 0 << 100;
  QTest::newRow("unknown variable") << "a" << "a" << "5"
                                    << "Stochastic sensitivities - Unknown variable name" << 0 << 100;
  // The variable comes before the steps, so fec is taken although the run is refused.
  QTest::newRow("not an integer") << "a" << "fec" << "2.5"
                                  << "Stochastic sensitivities - Number of time steps: integer expected"
                                  << 1 << 100;
  QTest::newRow("words") << "a" << "" << "ten"
                         << "Stochastic sensitivities - Number of time steps: integer expected" << 0
                         << 100;
  QTest::newRow("zero") << "a" << "fec" << "0"
                        << "Stochastic sensitivities - Number of time steps: positive integer expected"
                        << 1 << 100;
  QTest::newRow("negative") << "a" << "" << "-5"
                            << "Stochastic sensitivities - Number of time steps: positive integer expected"
                            << 0 << 100;
  // An empty message stands for a run that is accepted; blanks around all three entries and the
  // case of the names are ignored.
  QTest::newRow("valid") << " A " << " Fec " << " 3 " << "" << 1 << 3;
}

// A refused edit shows its previous value again; the edits before it are
// taken, and nothing runs.
void ganalysis_test::stochastic_edits_are_checked_in_order() {
  QFETCH(QString, matrix);
  QFETCH(QString, variable);
  QFETCH(QString, steps);
  QFETCH(QString, message);
  QFETCH(int, variable_after);
  QFETCH(int, steps_after);
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  auto& stoc = open<tform_stocsensib>(*window, "Stochastic sensitivities");
  edit_of(stoc, "Edit_mat").setText(matrix);
  edit_of(stoc, "Edit_sens_x").setText(variable);
  edit_of(stoc, "edit_nb_cyc").setText(steps);
  stoc.button_runClick();
  QCOMPARE(boxes.texts, message.isEmpty() ? QStringList{} : QStringList{message});
  const int32_t fec = window->eng().st.var_nb_predef + 1;
  QCOMPARE(stoc.current_variable(), variable_after == 1 ? fec : 0);
  QCOMPARE(stoc.time_steps(), steps_after);
  // The model's time shows whether anything ran: 3 steps for the valid row, 0 for each refusal.
  QCOMPARE(model_time(*window), message.isEmpty() ? 3 : 0);
  // The message tells which edit was refused, and that edit must show its starting value again.
  // For an unknown variable neither this check nor the next applies; the variable chosen is
  // compared above.
  if (message.contains(QStringLiteral("time steps")))
    QCOMPARE(text_of(stoc, "edit_nb_cyc"), QStringLiteral("100"));
  if (message.contains(QStringLiteral("matrix")))
    QCOMPARE(text_of(stoc, "Edit_mat"), QStringLiteral("a"));
  if (message.isEmpty()) {
    QCOMPARE(text_of(stoc, "Edit_mat"), QStringLiteral("a"));
    QCOMPARE(text_of(stoc, "Edit_sens_x"), QStringLiteral("fec"));
    QCOMPARE(text_of(stoc, "edit_nb_cyc"), QStringLiteral("3"));
  }
}

void ganalysis_test::stochastic_init_brings_the_model_back() {
  // The matrix draws at every step, so the mean lambda depends on the random numbers, and equal
  // figures mean equal draws. With a constant matrix this test would prove nothing.
  auto window = compiled_window(random_model);
  box_closer boxes;
  auto& stoc = open<tform_stocsensib>(*window, "Stochastic sensitivities");
  stoc.button_runClick();
  QCOMPARE(model_time(*window), 100);
  const QString first = text_of(stoc, "Edit_lambda_moy");
  stoc.findChild<QPushButton*>(QStringLiteral("button_init"))->click();
  QCOMPARE(model_time(*window), 0);
  QCOMPARE(window->status_panel(1), QStringLiteral("Init 1"));
  // The same draws and the same start vectors: the same figures.
  stoc.button_runClick();
  // Compares the texts shown, so the figures are equal to the digits on display.
  QCOMPARE(text_of(stoc, "Edit_lambda_moy"), first);
  QCOMPARE(boxes.texts, QStringList{});
}

void ganalysis_test::stochastic_run_stops_on_the_break_key() {
  auto window = compiled_window(random_model);
  box_closer boxes;
  auto& stoc = open<tform_stocsensib>(*window, "Stochastic sensitivities");
  // Far more steps than can finish during the test, so the run ends only by the break.
  edit_of(stoc, "edit_nb_cyc").setText(QStringLiteral("100000000"));
  // Set before the run because button_runClick returns only when the run is over. The timer fires
  // once the run lets events through, and the key press then reaches the window in the middle of
  // it.
  QTimer::singleShot(0, window.get(), [&window] {
    QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  });
  window->transcript().clear();
  stoc.button_runClick();
  const long long reached = model_time(*window);
  // The lower bound shows that the run had started, the upper one that it was cut short.
  QVERIFY(reached >= 1 && reached < 100000000);
  const QStringList lines = window->transcript().toPlainText().split(QLatin1Char('\n'));
  // "> Stopped" follows the output of the run it stopped.
  QCOMPARE(lines.last(), QStringLiteral("> Stopped"));
  // The line before the last reports the very time at which the model now stands.
  QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("Stochastic Sensitivities - Error at t = %1").arg(reached));
  // A run that was broken off shows no mean, not even one over the steps it made, and the window
  // is free for the next command.
  QCOMPARE(text_of(stoc, "Edit_lambda_moy"), QString());
  QVERIFY(!window->busy());
}

void ganalysis_test::a_dialog_does_not_open_while_a_run_goes() {
  auto window = compiled_window(leslie_model);
  box_closer boxes;
  // Both timers are set before the command because the key click that starts the run returns only
  // after its end. One tries the menu entry while the run goes, the other breaks the run so that
  // the test can finish.
  QTimer::singleShot(0, window.get(), [&window] {
    matrix_action(*window, QStringLiteral("Properties"))->trigger();
  });
  QTimer::singleShot(0, window.get(), [&window] {
    QTest::keyPress(&window->command_line(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
  });
  window->command_line().setText(QStringLiteral("run 100000000"));
  QTest::keyClick(&window->command_line(), Qt::Key_Return);
  // The refusal is written to the transcript and not shown in a box, which would hold up the run.
  QCOMPARE(boxes.texts, QStringList{});
  QVERIFY(window->transcript().toPlainText().contains(
      QStringLiteral("Commands - a run is in progress (Ctrl-Alt breaks it)")));
  // The dialog exists as a child of the window from the start, so it is its being hidden that
  // shows the refusal.
  QVERIFY(dialog_of<tform_prop>(*window).isHidden());
}

}  // namespace kav::testing

// Supplies a main that creates the QApplication and runs the slots. The moc file is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(kav::testing::ganalysis_test)
#include "ganalysis_test.moc"
