// The spectrum, correlation, landscape and Lyapunov dialogs: each entry
// check as a table (the box, the edit back at its last valid value, nothing
// run), then a run from each dialog. Offscreen platform; boxes answered by
// a box_closer.
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "box_closer.h"
#include "gcorrel.h"
#include "gedit.h"
#include "gkav.h"
#include "glandscape.h"
#include "glyap.h"
#include "gspectrum.h"
#include "jengine.h"
#include "jrun.h"
#include "jsymb.h"
#include "jeval_step.h"

namespace kav::testing {

namespace {
constexpr const char* leslie_model =
    "defmod pop(3)\nmat: a\nvec: n\n\n"
    "defmat a(3)\n0, fec, 3\n0.5, 0, 0\n0, s2, 0\n\n"
    "defvec n(3)\nn1, n2, n3\n\n"
    "defvar fec = 4\n\ndefvar s2 = 0.25\n\ndefvar n1 n2 n3 = 10\n";

// The sin(t) term makes the first row change with time, which the landscape must refuse. The
// variable s is not in the matrix; it gives the Y axis a valid name.
constexpr const char* seasonal_model =
    "defmod pop(2)\nmat: a\nvec: n\n\n"
    "defmat a(2)\n0, fec*(1+0.5*sin(t))\n0.5, 0.8\n\n"
    "defvec n(2)\nn1, n2\n\ndefvar fec = 1.2\n\ndefvar s = 1\n\ndefvar n1 n2 = 10\n";

// Enters the model through the editor and compiles it, as a user would. The caller owns the
// window, and the dialogs found in it live only as long as it does.
std::unique_ptr<tform_kav> compiled_window(const char* model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  return window;
}

// Finds the dialog by its type among the window's children, so no menu entry has to be triggered
// first.
template <typename Dialog>
Dialog& dialog_of(tform_kav& window) {
  auto* dialog = window.findChild<Dialog*>();
  Q_ASSERT(dialog != nullptr);
  return *dialog;
}

// Looks the edit up by its object name, so renaming a widget in a dialog breaks these tests at run
// time, not at compile time.
QLineEdit& edit_of(QWidget& dialog, const char* name) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  Q_ASSERT(edit != nullptr);
  return *edit;
}

// Whole steps, so that times compare exactly with integer literals.
long long model_time(tform_kav& window) { return static_cast<long long>(current_time(window.eng())); }

// Empty lines are skipped, so last() is the last line with text even when the transcript ends in a
// newline.
QStringList transcript_lines(tform_kav& window) {
  return window.transcript().toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One refused entry: the texts typed into the edits, the box, and the text
// the refused edit shows afterwards.
struct refusal {
  // One text per edit, in the order of the edits list given to check_refusals, which indexes this
  // by that list's size; a shorter row would be read past its end.
  std::vector<const char*> entries;
  const char* box;
  const char* edit;
  // The last valid value, in the dialog's own format, not the text typed.
  const char* shown;
};

// Types the entries (in the order of `edits`), runs the check, and
// compares the box and the edit; the model must not move.
template <typename Dialog>
void check_refusals(tform_kav& window, Dialog& dialog, const std::vector<const char*>& edits,
                    const std::vector<refusal>& cases, void (Dialog::*click)()) {
  for (const refusal& c : cases) {
    // A new box_closer for each case, so its texts hold this case's box alone and a second box
    // would fail the comparison.
    box_closer boxes;
    // Fills in the whole set of edits each time, so a case does not depend on what the one before
    // left in them.
    for (size_t k = 0; k < edits.size(); ++k) edit_of(dialog, edits[k]).setText(QString::fromLatin1(c.entries[k]));
    // Read before the click, so the check holds whatever time the model is at.
    const long long before = model_time(window);
    (dialog.*click)();
    QCOMPARE(boxes.texts, QStringList{QString::fromLatin1(c.box)});
    QCOMPARE(edit_of(dialog, c.edit).text(), QString::fromLatin1(c.shown));
    QCOMPARE(model_time(window), before);
  }
}
}  // namespace

class gseries_test final : public QObject {
  Q_OBJECT
 private slots:
  void spectrum_checks_and_runs();
  void correlation_checks_and_runs();
  void landscape_checks_and_runs();
  void landscape_refuses_a_changing_matrix();
  void lyapunov_checks_runs_and_appends();
};

void gseries_test::spectrum_checks_and_runs() {
  auto window = compiled_window(leslie_model);
  auto& spec = dialog_of<tform_spec>(*window);
  QCOMPARE(spec.windowTitle(), QStringLiteral("SPECTRUM"));
  QCOMPARE(edit_of(spec, "edit_var").text(), QStringLiteral("n1"));
  // The number of values follows from the exponent: the default 10 gives 2^10 = 1024.
  QCOMPARE(edit_of(spec, "edit_nb_val").text(), QStringLiteral("1024"));
  const std::vector<const char*> edits = {"edit_var", "edit_expo"};
  // The name a is known to the model but is a matrix, so it is refused like a name that does not
  // exist. The exponents 14 and 1 lie just outside the range of 2 to 13.
  check_refusals<tform_spec>(*window, spec, edits,
                             {
                                 {{"nosuch", "10"}, "Spectrum - unknown variable name", "edit_var", "n1"},
                                 {{"a", "10"}, "Spectrum - unknown variable name", "edit_var", "n1"},
                                 {{"n2", "ten"}, "Spectrum - Number of values 2^: integer expected", "edit_expo", "10"},
                                 {{"n2", "14"}, "Spectrum - Number of values 2^: 2 <= exponent <= 13", "edit_expo", "10"},
                                 {{"n2", "1"}, "Spectrum - Number of values 2^: 2 <= exponent <= 13", "edit_expo", "10"},
                             },
                             &tform_spec::button_runClick);
  box_closer boxes;
  // Blanks around the name and capitals are accepted; the edit then shows the name as the model
  // has it, n2.
  edit_of(spec, "edit_var").setText(QStringLiteral(" N2 "));
  // The smallest exponent allowed: 2^2 = 4 values. The state before the first step supplies one of
  // them, so the run takes 3 steps.
  edit_of(spec, "edit_expo").setText(QStringLiteral("2"));
  spec.button_runClick();
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(edit_of(spec, "edit_var").text(), QStringLiteral("n2"));
  QCOMPARE(edit_of(spec, "edit_nb_val").text(), QStringLiteral("4"));
  QCOMPARE(model_time(*window), 3LL);  // m - 1 steps, no initialisation
  QVERIFY(transcript_lines(*window).last().startsWith(QStringLiteral("Spectral exponent = ")));
  // A second run goes on from where the first stopped, 3 + 3 = 6; going back to 0 takes the init
  // button.
  spec.button_runClick();
  QCOMPARE(model_time(*window), 6LL);
  spec.button_initClick();
  QCOMPARE(model_time(*window), 0LL);
}

void gseries_test::correlation_checks_and_runs() {
  auto window = compiled_window(leslie_model);
  auto& correl = dialog_of<tform_correl>(*window);
  QCOMPARE(correl.windowTitle(), QStringLiteral("CORRELATION"));
  QCOMPARE(edit_of(correl, "edit_x1").text(), QStringLiteral("n1"));
  QCOMPARE(edit_of(correl, "edit_x2").text(), QStringLiteral("n1"));
  const std::vector<const char*> edits = {"edit_x1", "edit_x2", "edit_nb_cycle", "edit_nb_val"};
  const char* less = "Correlation - Number of values: must be less than number of time steps";
  // The limits are strict: 100 values for 100 steps are refused, and so are 10000 values even with
  // 20000 steps. "4OO" has the letter O, and "-5" fails as not an integer, while 0 gets the box
  // about positive integers.
  check_refusals<tform_correl>(
      *window, correl, edits,
      {
          {{"nosuch", "n2", "400", "100"}, "Correlation - unknown variable name", "edit_x1", "n1"},
          {{"n2", "nosuch", "400", "100"}, "Correlation - unknown variable name", "edit_x2", "n1"},
          {{"n2", "n3", "4OO", "100"}, "Correlation - Number of time steps: integer expected", "edit_nb_cycle", "400"},
          {{"n2", "n3", "400", "-5"}, "Correlation - Number of values: integer expected", "edit_nb_val", "100"},
          {{"n2", "n3", "100", "100"}, less, "edit_nb_val", "100"},
          {{"n2", "n3", "20000", "10000"}, "Correlation - Number of values: must be less than 10000", "edit_nb_val",
           "100"},
          {{"n2", "n3", "400", "0"}, "Correlation - Number of values: positive integer expected", "edit_nb_val", "100"},
      },
      &tform_correl::button_runClick);
  box_closer boxes;
  edit_of(correl, "edit_x1").setText(QStringLiteral("n2"));
  edit_of(correl, "edit_x2").setText(QStringLiteral("n3"));
  edit_of(correl, "edit_nb_cycle").setText(QStringLiteral("50"));
  edit_of(correl, "edit_nb_val").setText(QStringLiteral("10"));
  // The run takes the 50 time steps entered; the 10 values become the number of lags.
  correl.button_runClick();
  QCOMPARE(boxes.texts, QStringList{});
  QCOMPARE(model_time(*window), 50LL);
  QCOMPARE(correl.lags(), 10);
  // Compares with the engine's own index for n3, which shows that the second edit, and not the
  // first, was used.
  QCOMPARE(correl.second_variable(), resolve(window->eng(), "n3").index);
}

void gseries_test::landscape_checks_and_runs() {
  auto window = compiled_window(leslie_model);
  auto& land = dialog_of<tform_landscape>(*window);
  QCOMPARE(land.windowTitle(), QStringLiteral("FITNESS LANDSCAPE"));
  QCOMPARE(edit_of(land, "edit_mat").text(), QStringLiteral("a"));
  const std::vector<const char*> edits = {"edit_mat", "edit_x", "edit_y", "edit_xmin"};
  // n is a vector and pop the model, so neither will do as a variable. X and Y go back to empty
  // because they have had no valid value yet, while Xmin goes back to a formatted zero.
  check_refusals<tform_landscape>(
      *window, land, edits,
      {
          {{"nosuch", "fec", "s2", ""}, "Landscape - Unknown matrix name", "edit_mat", "a"},
          {{"a", "n", "s2", ""}, "Landscape - Variable X: unknown variable name", "edit_x", ""},
          {{"a", "fec", "pop", ""}, "Landscape - Variable Y: unknown variable name", "edit_y", ""},
          {{"a", "fec", "s2", "two"}, "Landscape - Xmin: real number expected", "edit_xmin", "      0.00"},
      },
      &tform_landscape::button_execClick);
  box_closer boxes;
  // Empty limits are filled in from the variable's present value, from half of it to one and a
  // half times it: fec = 4 gives 2 to 6, and s2 = 0.25 gives 0.125 to 0.375.
  for (const char* name : {"edit_xmin", "edit_xmax", "edit_ymin", "edit_ymax"}) edit_of(land, name).clear();
  edit_of(land, "edit_x").setText(QStringLiteral("fec"));
  edit_of(land, "edit_y").setText(QStringLiteral("s2"));
  // Moves the model off time 0, so that the check for 0 after the run proves a new initialisation.
  for (int k = 0; k < 3; ++k) advance_step(window->eng());
  land.button_execClick();
  QCOMPARE(boxes.texts, QStringList{});
  // The dominant eigenvalue at the present fec and s2, the exact 1.5 of leslie_model.
  QCOMPARE(edit_of(land, "edit_lambda").text(), QStringLiteral("  1.500000"));
  QCOMPARE(edit_of(land, "edit_xmin").text(), QStringLiteral("      2.00"));
  QCOMPARE(edit_of(land, "edit_xmax").text(), QStringLiteral("      6.00"));
  // 0.125 and 0.375 written with two decimals, and read back so.
  QCOMPARE(edit_of(land, "edit_ymin").text(), QStringLiteral("      0.12"));
  QVERIFY(std::fabs(land.request().y_min - 0.12L) < 1e-15L);
  // The upper limit is rounded from 0.375 to 0.38 in the edit, and the request holds that rounded
  // number.
  QVERIFY(std::fabs(land.request().y_max - 0.38L) < 1e-15L);
  QVERIFY(!edit_of(land, "edit_lambdamin").text().isEmpty());
  QVERIFY(!edit_of(land, "edit_lambdamax").text().isEmpty());
  // The model is initialised again, and fec and s2 have their values back.
  QCOMPARE(model_time(*window), 0LL);
  QCOMPARE(transcript_lines(*window).last(), QStringLiteral("> Init 1"));
}

void gseries_test::landscape_refuses_a_changing_matrix() {
  auto window = compiled_window(seasonal_model);
  auto& land = dialog_of<tform_landscape>(*window);
  box_closer boxes;
  edit_of(land, "edit_x").setText(QStringLiteral("fec"));
  edit_of(land, "edit_y").setText(QStringLiteral("s"));
  // One step, so that the final check can tell a model left alone (time 1) from one initialised
  // again (time 0).
  advance_step(window->eng());
  land.button_execClick();
  // Both variable names are valid, so the entries pass and the refusal comes from the matrix
  // itself.
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Landscape - matrix is time-dependent")});
  // A completed run fills this edit, as the test above shows; empty means that no landscape was
  // computed.
  QVERIFY(edit_of(land, "edit_lambdamin").text().isEmpty());
  QCOMPARE(model_time(*window), 1LL);
}

void gseries_test::lyapunov_checks_runs_and_appends() {
  auto window = compiled_window(leslie_model);
  auto& lyap = dialog_of<tform_lyap>(*window);
  QCOMPARE(lyap.windowTitle(), QStringLiteral("LYAPUNOV EXPONENT"));
  QCOMPARE(edit_of(lyap, "edit_modele").text(), QStringLiteral("pop"));
  const std::vector<const char*> edits = {"edit_modele", "edit_nb_cyc", "edit_tlag"};
  // The name a is refused because a matrix is not a model. "1e3" is refused although it equals
  // 1000: the number of steps must be written as an integer.
  check_refusals<tform_lyap>(
      *window, lyap, edits,
      {
          {{"a", "1000", "100"}, "Lyapunov - Unknown model name", "edit_modele", "pop"},
          {{"pop", "1e3", "100"}, "Lyapunov - Number of time steps: integer expected", "edit_nb_cyc", "1000"},
          {{"pop", "0", "100"}, "Lyapunov - Number of time steps: positive integer expected", "edit_nb_cyc", "1000"},
          {{"pop", "1000", "x"}, "Lyapunov - Time lag: integer expected", "edit_tlag", "100"},
          {{"pop", "1000", "0"}, "Lyapunov - Time lag: positive integer expected", "edit_tlag", "100"},
      },
      &tform_lyap::button_runClick);
  box_closer boxes;
  edit_of(lyap, "edit_modele").setText(QStringLiteral("pop"));
  edit_of(lyap, "edit_nb_cyc").setText(QStringLiteral("1000"));
  edit_of(lyap, "edit_tlag").setText(QStringLiteral("100"));
  lyap.button_runClick();
  // 1000 steps at a lag of 100 give 10 rows, and the heading is row 0 of the table itself, hence
  // 11.
  QCOMPARE(lyap.table().rowCount(), 11);
  QCOMPARE(lyap.table().item(0, 1)->text(), QStringLiteral("Lyapunov"));
  QCOMPARE(lyap.table().item(1, 0)->text(), QStringLiteral("100"));
  lyap.button_runClick();
  QCOMPARE(lyap.table().rowCount(), 21);
  // The second run adds its 10 rows below the first ones and goes on in time, so its first row,
  // row 11, stands at 1000 + 100.
  QCOMPARE(lyap.table().item(11, 0)->text(), QStringLiteral("1100"));
  lyap.button_initClick();
  // Initialising clears the results of both runs but keeps the heading row.
  QCOMPARE(lyap.table().rowCount(), 1);
  QCOMPARE(model_time(*window), 0LL);
  QCOMPARE(boxes.texts, QStringList{});
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::gseries_test)
#include "gseries_test.moc"
