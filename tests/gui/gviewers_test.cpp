// The variables grid, the objects tree, the calculator and the About box
// of kav.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "box_closer.h"
#include "gabout.h"
#include "gcalc.h"
#include "gedit.h"
#include "gkav.h"
#include "gviewall.h"
#include "gviewvar.h"

namespace kav::testing {

namespace {
// Works kav's viewer windows by typing, clicking and triggering menu actions, then reads back the
// widgets and the engine state behind them. Apart from the About box check, each test compiles one
// of two small models into a main window of its own, so no values carry over between tests. The
// viewers are opened from that window and show what its engine holds. A box_closer created before
// the action collects the texts of message boxes, which lets a test require exactly one box or
// none.
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n\n"
    "defvar total = juv + ad\n\ndefvar b = 2\n";
// No model lists r4, so the objects tree has to place it apart from r1, r2 and r3. The variables
// x, y, z and w are computed by relations, while g is a plain parameter.
constexpr const char* two_relation_models =
    "defmod one(1)\nrel: r1\n\ndefmod two(2)\nrel: r2, r3\n\n"
    "defrel r1\nx = x * g\n\ndefrel r2\ny = y + 1\n\ndefrel r3\nz = z * half(z)\n\n"
    "defrel r4\nw = w + 1\n\n"
    "deffun half(u) = u / 2\n\ndefvar g = 1.1\n\ndefvar x = 1\n\ndefvar y = 2\n\ndefvar z = 3\n\n"
    "defvar w = 0\n";

// The text goes into page 0 after filenewExecute() and before filecompileExecute(). The empty
// kav_arguments name no model or command file, so the given text is the only input. The window is
// not shown here, and the caller owns it.
std::unique_ptr<tform_kav> compiled_window(const char* model = leslie_model) {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(model));
  window->filecompileExecute();
  return window;
}

// Setting the text replaces whatever the line held, so each call submits one command; the Return
// key press is what sends it.
void type_line(tform_kav& window, const char* text) {
  window.command_line().setText(QString::fromLatin1(text));
  QTest::keyClick(&window.command_line(), Qt::Key_Return);
}

tform_view_variables& variables_of(tform_kav& window) {
  window.view_variablesExecute();
  return *window.variables_window();
}

// Each cell of the column must already hold an item, because item() gives null for a cell that was
// never filled.
QStringList column(QTableWidget& grid, int c) {
  QStringList texts;
  for (int row = 0; row < grid.rowCount(); ++row) texts << grid.item(row, c)->text();
  return texts;
}

// The row counts in the order now displayed, so it goes stale once the order is switched. A name
// that matches no first-column text exactly gives -1.
int row_of(QTableWidget& grid, const char* name) {
  for (int row = 0; row < grid.rowCount(); ++row)
    if (grid.item(row, 0)->text() == QLatin1String(name)) return row;
  return -1;
}

// Edits the Expression cell of the variable's row as a user does: the cell
// editor opens, the text is typed, Return commits it.
void edit_expression(QTableWidget& grid, const char* name, const char* text) {
  const int row = row_of(grid, name);
  grid.setCurrentCell(row, 3);
  grid.editItem(grid.item(row, 3));
  // An item view parents its open cell editor to the viewport, and the default editor for text is
  // a line edit.
  auto* editor = grid.viewport()->findChild<QLineEdit*>();
  // QVERIFY leaves by a plain return, which is why this helper returns void. A failure ends only
  // the helper; the calling test runs on.
  QVERIFY(editor != nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QString::fromLatin1(text));
  QTest::keyClick(editor, Qt::Key_Return);
  // processEvents() handles what the commit queued but does not deliver deferred deletions, hence
  // the explicit call after it.
  QCoreApplication::processEvents();
  // The closed editor goes away, so that the next edit finds its own.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lists direct children only, in display order; deeper levels need a call on the child itself.
QStringList tree_texts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int k = 0; k < item->childCount(); ++k) texts << item->child(k)->text(0);
  return texts;
}
}  // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data is not a
// test: it fills the table of rows for the slot of the same name, which then runs once per row.
class gviewers_test final : public QObject {
  Q_OBJECT
 private slots:
  void the_grid_shows_every_variable_in_evaluation_order();
  void panel_two_switches_to_alphabetic_order();
  void only_expressions_below_the_first_row_can_be_edited();
  void editing_a_parameter_initialises_the_models();
  void a_relation_variable_takes_only_a_number();
  void a_syntax_error_changes_nothing();
  void another_key_drops_the_pending_change();
  void the_tree_holds_every_kind_of_node();
  void selecting_a_node_prints_its_objects_data();
  void selecting_a_node_prints_its_objects();
  void the_tree_is_rebuilt_by_a_compilation();
  void the_calculator_evaluates_with_the_current_values_data();
  void the_calculator_evaluates_with_the_current_values();
  void the_calculator_keeps_a_text_it_cannot_evaluate();
  void the_about_box_names_the_product();
  void the_variables_menu_opens_the_viewers();
};

// The time variable t heads the evaluation order, and total comes last because it needs juv and
// ad. The grid is filled again after the run so that its columns are read from the current engine
// state.
void gviewers_test::the_grid_shows_every_variable_in_evaluation_order() {
  auto window = compiled_window();
  tform_view_variables& view = variables_of(*window);
  QCOMPARE(view.windowTitle(), QStringLiteral("VARIABLES"));
  QTableWidget& grid = view.grid();
  QCOMPARE(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Initial value"));
  QCOMPARE(column(grid, 0), (QStringList{"t", "fec", "b", "juv", "ad", "total"}));
  QCOMPARE(column(grid, 3), (QStringList{"0", "1.2", "2", "10", "5", "juv + ad"}));
  type_line(*window, "run 1");
  view.fill();
  // One step gives juv = 1.2 * 5 = 6 and ad = 0.5 * 10 + 0.8 * 5 = 9. The total is 15 both before
  // (10 + 5) and after (6 + 9), so juv and ad are what tell the two columns apart.
  QCOMPARE(column(grid, 1), (QStringList{"0", "1.2", "2", "10", "5", "15"}));
  QCOMPARE(column(grid, 2), (QStringList{"1", "1.2", "2", "6", "9", "15"}));
  QCOMPARE(view.status_panel(0), QStringLiteral("Nb_var = 6"));
  QCOMPARE(view.status_panel(1), QString());
  QCOMPARE(view.status_panel(2), QStringLiteral("Evaluation order"));
}

void gviewers_test::panel_two_switches_to_alphabetic_order() {
  auto window = compiled_window();
  tform_view_variables& view = variables_of(*window);
  // The panel is picked by its position among the label children, so a label added before it would
  // shift the index; the text check that follows catches that.
  auto* panel = view.findChildren<QLabel*>().at(2);
  QCOMPARE(panel->text(), QStringLiteral("Evaluation order"));
  QTest::mouseClick(panel, Qt::LeftButton);
  QCOMPARE(view.status_panel(2), QStringLiteral("Alphabetic order"));
  QCOMPARE(column(view.grid(), 0), (QStringList{"ad", "b", "fec", "juv", "t", "total"}));
  QTest::mouseClick(panel, Qt::LeftButton);
  QCOMPARE(column(view.grid(), 0).first(), QStringLiteral("t"));
}

// Runs the same check in both orders, since the row of t depends on the order while the lock on
// the first row does not.
void gviewers_test::only_expressions_below_the_first_row_can_be_edited() {
  auto window = compiled_window();
  tform_view_variables& view = variables_of(*window);
  QTableWidget& grid = view.grid();
  for (int order = 0; order < 2; ++order) {
    for (int row = 0; row < grid.rowCount(); ++row)
      for (int c = 0; c < 4; ++c) {
        // In evaluation order t is row 0 and both conditions agree. In alphabetic order row 0 is
        // ad, which is locked by its position, and t sits in row 4, where only the name check
        // locks it.
        const bool editable = c == 3 && row > 0 && grid.item(row, 0)->text() != QLatin1String("t");
        QCOMPARE(bool(grid.item(row, c)->flags() & Qt::ItemIsEditable), editable);
      }
    view.switch_order();
  }
}

// The run moves the engine to step 3 first, so that a return to step 0 proves the edit initialised
// the models. The transcript is cleared after the run to leave only what the edit writes.
void gviewers_test::editing_a_parameter_initialises_the_models() {
  box_closer boxes;
  auto window = compiled_window();
  type_line(*window, "run 3");
  tform_view_variables& view = variables_of(*window);
  window->transcript().clear();
  edit_expression(view.grid(), "fec", "0.5");
  QVERIFY(boxes.texts.isEmpty());
  QCOMPARE(window->eng().ev.step, 0);
  const int row = row_of(view.grid(), "fec");
  QCOMPARE(view.grid().item(row, 1)->text(), QStringLiteral("0.5"));
  QCOMPARE(view.grid().item(row, 2)->text(), QStringLiteral("0.5"));
  QCOMPARE(view.grid().item(row, 3)->text(), QStringLiteral("0.5"));
  QCOMPARE(window->transcript().toPlainText(), QStringLiteral("> Init 1"));
  QCOMPARE(view.status_panel(1), QString());
  // An expression for a variable that no relation computes.
  edit_expression(view.grid(), "b", "fec*4");
  // With fec now 0.5, fec*4 gives 2, which was also the old value of b. The Expression column is
  // therefore what proves the edit was taken; it shows the expression in the engine's own spacing.
  QCOMPARE(view.grid().item(row_of(view.grid(), "b"), 2)->text(), QStringLiteral("2"));
  QCOMPARE(view.grid().item(row_of(view.grid(), "b"), 3)->text(), QStringLiteral("fec * 4"));
}

// Relation r1 computes x, so x accepts a starting number but no expression. The refused edit must
// put the old text back in the cell, and the number typed next must still go through.
void gviewers_test::a_relation_variable_takes_only_a_number() {
  box_closer boxes;
  auto window = compiled_window(two_relation_models);
  tform_view_variables& view = variables_of(*window);
  edit_expression(view.grid(), "x", "g*2");
  QCOMPARE(boxes.texts,
           QStringList{QStringLiteral("View Variables - relation-variable must be set to a real value")});
  QCOMPARE(view.grid().item(row_of(view.grid(), "x"), 3)->text(), QStringLiteral("1"));
  edit_expression(view.grid(), "x", "7");
  // The count is still 1 from the refused edit, so the second edit raised no box.
  QCOMPARE(boxes.texts.size(), 1);
  QCOMPARE(view.grid().item(row_of(view.grid(), "x"), 2)->text(), QStringLiteral("7"));
}

// Calls change_variable() directly to see its result, which is false when the text cannot be read.
void gviewers_test::a_syntax_error_changes_nothing() {
  box_closer boxes;
  auto window = compiled_window();
  tform_view_variables& view = variables_of(*window);
  // Index 0 is t, so index 1 is fec, the first variable that can be changed.
  const int32_t fec = variables_in_evaluation_order(window->eng())[1];
  QVERIFY(!view.change_variable(fec, "1+"));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY(boxes.texts.first().startsWith(QLatin1String("Syntax - ")));
  // The reader's flag must be down again, or the error would outlive the refused text. The refill
  // then shows the expression the engine still holds.
  QVERIFY(!window->eng().reader.syntax_error);
  view.fill();
  QCOMPARE(view.grid().item(row_of(view.grid(), "fec"), 3)->text(), QStringLiteral("1.2"));
}

// A changed cell is only pending until Return is pressed in the grid. Any fresh look at fec goes
// through row_of() because the grid may have been refilled.
void gviewers_test::another_key_drops_the_pending_change() {
  auto window = compiled_window();
  tform_view_variables& view = variables_of(*window);
  QTableWidget& grid = view.grid();
  const int row = row_of(grid, "fec");
  // Setting the item's text stands in for a committed cell editor. The panel shows the text
  // without its outer blanks.
  grid.item(row, 3)->setText(QStringLiteral(" 3 "));
  QCOMPARE(view.status_panel(1), QStringLiteral("Change: fec = 3"));
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  QCoreApplication::processEvents();
  QCOMPARE(view.pending_variable(), 0);
  QCOMPARE(view.status_panel(1), QString());
  // With nothing pending, this Return must not bring the dropped 3 back.
  QTest::keyClick(&grid, Qt::Key_Return);
  QCOMPARE(grid.item(row_of(grid, "fec"), 3)->text(), QStringLiteral("1.2"));
  // Set and then Return: applied.
  grid.item(row_of(grid, "fec"), 3)->setText(QStringLiteral("3"));
  QTest::keyClick(&grid, Qt::Key_Return);
  QCOMPARE(grid.item(row_of(grid, "fec"), 2)->text(), QStringLiteral("3"));
}

// Covers a model with relations, a model with a matrix and a vector, functions, relations outside
// the models, and variables.
void gviewers_test::the_tree_holds_every_kind_of_node() {
  auto window = compiled_window(two_relation_models);
  window->view_allExecute();
  QTreeWidget& tree = window->objects_window()->tree();
  QCOMPARE(window->objects_window()->windowTitle(), QStringLiteral("OBJECTS"));
  QStringList top;
  for (int k = 0; k < tree.topLevelItemCount(); ++k) top << tree.topLevelItem(k)->text(0);
  QCOMPARE(top, (QStringList{"one", "two", "Functions", "Other relations", "Variables"}));
  QCOMPARE(tree_texts(tree.topLevelItem(0)), QStringList{"Relations"});
  QCOMPARE(tree_texts(tree.topLevelItem(0)->child(0)), QStringList{"r1"});
  QCOMPARE(tree_texts(tree.topLevelItem(1)->child(0)), (QStringList{"r2", "r3"}));
  QCOMPARE(tree_texts(tree.topLevelItem(2)), QStringList{"half"});
  QCOMPARE(tree_texts(tree.topLevelItem(3)), QStringList{"r4"});
  QCOMPARE(tree_texts(tree.topLevelItem(4)).size(), window->eng().st.var_nb);
  QCOMPARE(tree.currentItem(), tree.topLevelItem(0));

  // A matrix model lists a and w directly, with no group node between. Without functions or free
  // relations those two groups are absent, so Variables follows the model at once.
  auto matrix_window = compiled_window();
  matrix_window->view_allExecute();
  QTreeWidget& matrix_tree = matrix_window->objects_window()->tree();
  QCOMPARE(tree_texts(matrix_tree.topLevelItem(0)), (QStringList{"a", "w"}));
  QCOMPARE(matrix_tree.topLevelItem(1)->text(0), QStringLiteral("Variables"));
}

void gviewers_test::selecting_a_node_prints_its_objects_data() {
  QTest::addColumn<QStringList>("path");
  QTest::addColumn<QString>("first_line");
  QTest::addColumn<int>("line_count");
  QTest::newRow("a model") << QStringList{"two"} << QString() << -1;
  QTest::newRow("relations of a model") << QStringList{"two", "Relations"} << QString() << 2;
  QTest::newRow("a relation") << QStringList{"two", "Relations", "r3"} << QString() << -1;
  QTest::newRow("functions") << QStringList{"Functions"} << QString() << -1;
  QTest::newRow("other relations") << QStringList{"Other relations"} << QString() << -1;
  QTest::newRow("variables") << QStringList{"Variables"} << QString() << -1;
  QTest::newRow("a variable") << QStringList{"Variables", "g"} << QString() << -1;
}

// Follows the path from the top level down, one text per level, then selects the node reached and
// compares the memo with the output of the view command.
void gviewers_test::selecting_a_node_prints_its_objects() {
  QFETCH(QStringList, path);
  auto window = compiled_window(two_relation_models);
  window->view_allExecute();
  tform_view_all& view = *window->objects_window();
  QTreeWidget& tree = view.tree();
  // Null stands for the tree's root: the first step searches the top-level items, later steps the
  // children of the node found before.
  QTreeWidgetItem* item = nullptr;
  for (const QString& step : path) {
    QTreeWidgetItem* parent = item;
    item = nullptr;
    const int count = parent == nullptr ? tree.topLevelItemCount() : parent->childCount();
    for (int k = 0; k < count; ++k) {
      QTreeWidgetItem* child = parent == nullptr ? tree.topLevelItem(k) : parent->child(k);
      if (child->text(0) == step) item = child;
    }
    QVERIFY(item != nullptr);
  }
  // The tree opens with its first node, model one, as the current item. No path in the table names
  // that node, so each row makes a real change of selection.
  tree.setCurrentItem(item);
  const QString shown = view.memo().toPlainText();
  QVERIFY(!shown.isEmpty());
  // The text is what the view command writes for the same objects.
  window->transcript().clear();
  const QString& last = path.last();
  // Group nodes have no name to give the view command, so their lines are looked up one by one in
  // the listing of a plain view. A named object must match exactly, after the echoed command line.
  if (last == QLatin1String("Variables") || last == QLatin1String("Functions") ||
      last == QLatin1String("Other relations") || last == QLatin1String("Relations")) {
    type_line(*window, "view");
    const QString listing = window->transcript().toPlainText();
    for (const QString& line : shown.split(QLatin1Char('\n'))) QVERIFY2(listing.contains(line), qPrintable(line));
  } else {
    type_line(*window, ("view " + last.toStdString()).c_str());
    QCOMPARE(window->transcript().toPlainText(),
             QStringLiteral("> view %1\n").arg(last) + shown);
  }
}

// The objects window stays open throughout, so both the compilation and the newvar command have to
// refresh the existing tree.
void gviewers_test::the_tree_is_rebuilt_by_a_compilation() {
  auto window = compiled_window(two_relation_models);
  window->view_allExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(leslie_model));
  window->filecompileExecute();
  QTreeWidget& tree = window->objects_window()->tree();
  QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("pop"));
  QCOMPARE(tree.topLevelItemCount(), 2);
  type_line(*window, "newvar extra 3");
  QCOMPARE(tree_texts(tree.topLevelItem(1)).last(), QStringLiteral("extra"));
}

// FEC * Juv is 1.2 * 10 = 12 and also shows that the input is lowered and stripped of blanks
// before it is echoed. Blanks alone leave nothing to evaluate.
void gviewers_test::the_calculator_evaluates_with_the_current_values_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("memo");
  QTest::newRow("arithmetic") << "2 * (3 + 4)" << QStringList{"2*(3+4)", "-> 14"};
  QTest::newRow("upper case and variables") << "FEC * Juv" << QStringList{"fec*juv", "-> 12"};
  QTest::newRow("a fraction") << "1/3" << QStringList{"1/3", "-> 0.333333333333333"};
  QTest::newRow("blanks only") << "   " << QStringList{};
}

void gviewers_test::the_calculator_evaluates_with_the_current_values() {
  QFETCH(QString, typed);
  QFETCH(QStringList, memo);
  box_closer boxes;
  auto window = compiled_window();
  window->view_calculatorExecute();
  tform_calc& calc = *window->calculator_window();
  QCOMPARE(calc.windowTitle(), QStringLiteral("CALCULATOR"));
  calc.edit().setText(typed);
  QTest::keyClick(&calc.edit(), Qt::Key_Return);
  QCOMPARE(calc.memo().toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), memo);
  // An evaluated text is cleared for the next entry, whereas blank input produces no memo line and
  // stays in place.
  QCOMPARE(calc.edit().text(), memo.isEmpty() ? typed : QString());
  QVERIFY(boxes.texts.isEmpty());
}

void gviewers_test::the_calculator_keeps_a_text_it_cannot_evaluate() {
  box_closer boxes;
  auto window = compiled_window();
  window->view_calculatorExecute();
  tform_calc& calc = *window->calculator_window();
  QApplication::setActiveWindow(&calc);
  // A window may become active only after some turns of the event loop, so this polls instead of
  // checking once.
  QTRY_VERIFY(calc.isActiveWindow());
  calc.edit().setText(QStringLiteral("2 *"));
  QTest::keyClick(&calc.edit(), Qt::Key_Return);
  QCOMPARE(boxes.texts.size(), 1);
  // The box belongs to the calculator, not to the main window.
  QCOMPARE(boxes.parents.value(0), static_cast<QWidget*>(&calc));
  QCOMPARE(calc.edit().text(), QStringLiteral("2 *"));
  QVERIFY(calc.memo().toPlainText().isEmpty());
  // Said in the calculator too, the failed text selected for the next entry.
  QVERIFY2(calc.error_text().startsWith(QStringLiteral("Syntax - ")), qPrintable(calc.error_text()));
  QCOMPARE(calc.edit().selectedText(), QStringLiteral("2 *"));
  // This text reads correctly and fails only in evaluation, so the message starts with Eval
  // instead of Syntax.
  calc.edit().setText(QStringLiteral("ln(-1)"));
  QTest::keyClick(&calc.edit(), Qt::Key_Return);
  QCOMPARE(calc.edit().text(), QStringLiteral("ln(-1)"));
  QVERIFY2(calc.error_text().startsWith(QStringLiteral("Eval - ")), qPrintable(calc.error_text()));
  QCOMPARE(calc.edit().selectedText(), QStringLiteral("ln(-1)"));
  QVERIFY(calc.memo().toPlainText().isEmpty());
  // The failed evaluation must not leave the engine's error flag raised for later work in the main
  // window.
  QVERIFY(!window->eng().ev.error);
  // Shown again: empty.
  calc.hide();
  window->view_calculatorExecute();
  QVERIFY(calc.edit().text().isEmpty());
}

void gviewers_test::the_about_box_names_the_product() {
  tform_about about(nullptr);
  QCOMPARE(about.windowTitle(), QStringLiteral("About KAV"));
  QCOMPARE(about.findChild<QLabel*>(QStringLiteral("ProductName"))->text(), QStringLiteral("Kavrenna"));
  QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Version"))->text(), QStringLiteral("Version 4.5"));
  QVERIFY(about.isModal());
  box_closer boxes;
  // exec() does not return until the dialog closes, so the click has to be scheduled beforehand;
  // it then runs inside the dialog's own event loop.
  QTimer::singleShot(50, &about, [&about] {
    QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton);
  });
  QCOMPARE(about.exec(), int(QDialog::Accepted));
}

void gviewers_test::the_variables_menu_opens_the_viewers() {
  auto window = compiled_window();
  QMenu* menu = nullptr;
  // The action text includes the ampersand that marks the shortcut letter, so the comparison needs
  // it too. The menu pointer stays null if no title matches.
  for (QAction* top : window->menuBar()->actions())
    if (top->text() == QLatin1String("&Variables")) menu = top->menu();
  QVERIFY(menu != nullptr);
  for (QAction* action : menu->actions()) action->trigger();
  QVERIFY(window->variables_window()->isVisible());
  QVERIFY(window->objects_window()->isVisible());
  QVERIFY(window->calculator_window()->isVisible());
}

}  // namespace kav::testing

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(kav::testing::gviewers_test)
#include "gviewers_test.moc"
