// The graph-settings dialog of kav: what it shows, every check in its order
// with its message, what Apply, OK and Cancel store in the graph window,
// the Y fields moving to the front, the colour buttons (with the colour
// dialog answered by the test), the exclusive monochrome boxes, and the
// fields kept or refilled when the dialog is activated again.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "box_closer.h"
#include "gedit.h"
#include "ggraph.h"
#include "ggraphset.h"
#include "gkav.h"
#include "jengine.h"
#include "jsyntax_text.h"

namespace kav::testing {

namespace {
// The tests below lean on these names. After compiling, juv and ad are the first two Ys of graph
// window 1, with X as t, and fec is the variable left free for a test to type as a new Y. Renaming
// one of them breaks the expected texts.
constexpr const char* leslie_model =
    "defmod pop(2)\nmat: a\nvec: w\n\ndefmat a(2)\n0, fec#\n0.5, 0.8\n\n"
    "defvec w(2)\njuv, ad\n\ndefvar fec = 1.2\n\ndefvar juv = 10\n\ndefvar ad = 5\n";

// Builds the state each test starts from: a new page, the model typed into it, then compiled. The
// compile has to come after the text, since variable names and default Ys depend on it. The
// dialogs, graph windows and settings used by a test are reached through this window, so the
// pointer must live until the test ends.
std::unique_ptr<tform_kav> compiled_window() {
  auto window = std::make_unique<tform_kav>(kav_arguments{});
  window->filenewExecute();
  window->editor().page_editor(0).setPlainText(QString::fromLatin1(leslie_model));
  window->filecompileExecute();
  return window;
}

// Replaces whatever the command line holds and sends Return to that widget, so the command takes
// the same path as one typed by the user. The tests read its effects straight after the call.
void type_line(tform_kav& window, const char* text) {
  window.command_line().setText(QString::fromLatin1(text));
  QTest::keyClick(&window.command_line(), Qt::Key_Return);
}

// Returns the dialog belonging to that graph window, already opened. Opening fills the fields from
// the stored settings, so commands whose result should be shown on opening must be typed before
// this call.
tform_graphset& settings_of(tform_kav& window, int32_t number = 1) {
  tform_graphset& dialog = window.graph_settings_dialog(window.graph_form(number));
  dialog.open_dialog();
  return dialog;
}

// Here button is the object name of the push button, not its caption; it must exist in the dialog,
// as the pointer found is used directly.
void click(QWidget& dialog, const char* button) {
  QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// The number returned is what the settings hold in x_var and y_vars; in y_vars a 0 marks a slot
// without variable.
int32_t var(tform_kav& window, const char* name) { return find_var_text(window.eng(), name); }

// Goes from name to variable to palette index to colour, so the tests compare with the palette
// itself and not with written-out numbers. The colour follows the variable, whichever Y slot shows
// it.
graph_colour palette_of(tform_kav& window, const char* name) {
  return palette_colour(palette_index_of(var(window, name)));
}

// Sets the dialog's fields from "object=text" items; a check box takes
// "1" or "0".
void set_fields(tform_graphset& dialog, const QStringList& items) {
  // An item is cut at its first equals sign: "xmin_edit=-1" gives the object name xmin_edit and
  // the text -1, while "xmax_edit=" gives an empty text, which clears the field. Spaces around the
  // text are kept, so the dialog's own trimming is tested.
  for (const QString& item : items) {
    const QString name = item.section(QLatin1Char('='), 0, 0);
    const QString text = item.section(QLatin1Char('='), 1);
    if (auto* edit = dialog.findChild<QLineEdit*>(name)) {
      edit->setText(text);
    } else {
      auto* box = dialog.findChild<QCheckBox*>(name);
      // On an unknown name this macro marks the test as failed and returns from set_fields only:
      // the remaining items are not set, but the calling test runs on.
      QVERIFY2(box != nullptr, qPrintable(name));
      // Any text but "1" clears the box. setChecked emits toggled but not clicked, which is why
      // the test of the exclusive boxes uses click() instead.
      box->setChecked(text == QLatin1String("1"));
    }
  }
}

// The settings a refused Apply must leave as they were.
struct settings_snapshot {
  int32_t x_var;
  // The Y arrays have one element more than there are slots because the slots are numbered from 1;
  // element 0 is copied and compared along with the others.
  std::array<int32_t, graph_y_slots + 1> y_vars;
  std::array<graph_colour, graph_y_slots + 1> y_colours;
  // The bound must match the list in the constructor: one more flag there does not compile until
  // it is raised. The order carries no meaning beyond being the same in both snapshots compared.
  bool flags[16];
  real scales[4];
  real delta;
  int32_t skip;

  // Copies the values out. A reference to the window's data would follow later changes, so
  // comparing before with after would then compare the data with itself.
  explicit settings_snapshot(const graph_data& g)
      : x_var(g.x_var), y_vars(g.y_vars), y_colours(g.y_colours),
        flags{g.line, g.border, g.grid, g.superimpose, g.black_white, g.white_black,
              g.x_scale.fixed, g.y_scale.fixed, g.distribution, g.include_zero, g.min_max,
              g.two_sigma, g.scatter, g.x_log, g.y_log, g.light},
        scales{g.x_scale.min, g.x_scale.max, g.y_scale.min, g.y_scale.max},
        delta(g.delta_distrib), skip(g.skip) {}
  // The reals are compared exactly, without tolerance: a refused Apply must not write them at all,
  // so even a bound rewritten from its rounded text counts as a change. The plain arrays need
  // std::equal, as == would compare their addresses.
  bool operator==(const settings_snapshot& o) const {
    return x_var == o.x_var && y_vars == o.y_vars && y_colours == o.y_colours &&
           std::equal(std::begin(flags), std::end(flags), std::begin(o.flags)) &&
           std::equal(std::begin(scales), std::end(scales), std::begin(o.scales)) &&
           delta == o.delta && skip == o.skip;
  }
};
}  // namespace

// Qt Test runs the private slots as tests, in the order declared, and pairs checks with
// checks_data by name, calling checks once for each row. Each test builds its own window, so none
// depends on what an earlier one stored.
class ggraphset_test final : public QObject {
  Q_OBJECT
 private slots:
  void shows_the_window_settings();
  void the_graphics_menu_opens_the_current_window_settings();
  void checks_data();
  void checks();
  void apply_stores_every_field_and_refreshes_the_status();
  void y3_alone_is_stored_as_y1();
  void the_picture_changes_with_the_next_one_drawn();
  void ok_closes_unless_apply_failed_and_cancel_stores_nothing();
  void the_monochrome_modes_exclude_each_other();
  void colour_buttons_take_the_colour_dialog_colour();
  void a_rounded_bound_left_as_shown_keeps_its_value();
  void activation_keeps_edits_unless_the_settings_changed();
  void log_axes_and_theme_round_trip_with_the_view_menu();
  void a_refused_apply_keeps_the_typed_fields_and_the_view();
  void the_view_commands_toggle_and_redraw();
};

// First the defaults after compiling, then the same dialog after commands have changed the window.
// fill() is called by hand for the second half because the dialog is already open and is not
// activated again here.
void ggraphset_test::shows_the_window_settings() {
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("GRAPHIC SETTINGS <1>"));
  QCOMPARE(dialog.vargraph_x_edit->text(), QStringLiteral("t"));
  QCOMPARE(dialog.vargraph_y_edit[1]->text(), QStringLiteral("juv"));
  QCOMPARE(dialog.vargraph_y_edit[2]->text(), QStringLiteral("ad"));
  QCOMPARE(dialog.vargraph_y_edit[3]->text(), QString());
  QCOMPARE(dialog.d_distrib_edit->text(), QStringLiteral("1.00"));
  QCOMPARE(dialog.xmin_edit->text(), QStringLiteral("0.00"));
  QCOMPARE(dialog.ymax_edit->text(), QStringLiteral("1.00"));
  QCOMPARE(dialog.skip_edit->text(), QStringLiteral("0"));
  QVERIFY(!dialog.bordoff_check->isChecked());
  QVERIFY(!dialog.lineoff_check->isChecked());
  QVERIFY(!dialog.distrib_check->isChecked());
  // The doubled ampersand is Qt's escape in a button text: the user sees Black&White, and no
  // shortcut letter is made.
  QCOMPARE(dialog.black_and_white_check->text(), QStringLiteral("Black&&White"));
  QCOMPARE(dialog.black_and_white_check->toolTip(), QStringLiteral("Black on white graphics"));
  QCOMPARE(dialog.distrib_check->toolTip(), QStringLiteral("Distribution mode on/off"));
  const graph_colour juv = palette_of(*window, "juv");
  QCOMPARE(dialog.button_colour(1), QColor(juv.r, juv.g, juv.b));
  // A slot without variable has no colour, which the dialog reports as an invalid QColor.
  QVERIFY(!dialog.button_colour(3).isValid());

  // The command replaces the whole list of Ys, so fec lands in slot 1 and slot 2, which held ad,
  // becomes empty.
  type_line(*window, "graph t fec");
  type_line(*window, "distrib 0.5");
  // Giving bounds also fixes the scale, hence the ticked box below. The fields show two decimals,
  // so 7.126 appears as 7.13.
  type_line(*window, "xscale -2 7.126");
  dialog.fill();
  QCOMPARE(dialog.vargraph_y_edit[1]->text(), QStringLiteral("fec"));
  QCOMPARE(dialog.vargraph_y_edit[2]->text(), QString());
  QVERIFY(dialog.distrib_check->isChecked());
  QCOMPARE(dialog.d_distrib_edit->text(), QStringLiteral("0.50"));
  QVERIFY(dialog.xscale_check->isChecked());
  QCOMPARE(dialog.xmin_edit->text(), QStringLiteral("-2.00"));
  QCOMPARE(dialog.xmax_edit->text(), QStringLiteral("7.13"));
}

// Window 3 is made current first, so an entry that always opened the settings of window 1 would
// fail on the title and on the visibility of dialog 3.
void ggraphset_test::the_graphics_menu_opens_the_current_window_settings() {
  auto window = compiled_window();
  type_line(*window, "window 3");
  QAction* entry = nullptr;
  // The entry is looked up by its texts, as a user would find it; the ampersand that marks the
  // shortcut letter is part of the menu's text.
  for (QAction* top : window->menuBar()->actions())
    if (top->text() == QLatin1String("&Graphics"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == QLatin1String("Settings")) entry = action;
  QVERIFY(entry != nullptr);
  entry->trigger();
  tform_graphset& dialog = window->graph_settings_dialog(window->graph_form(3));
  QVERIFY(dialog.isVisible());
  QCOMPARE(dialog.windowTitle(), QStringLiteral("GRAPHIC SETTINGS <3>"));
  // The window's own Settings action opens the same dialog.
  dialog.close();
  // The dialog was closed just before, so it can only be visible again if this action opened it.
  window->graph_form(3).graphsetExecute();
  QVERIFY(dialog.isVisible());
}

// Each row gives edits made on top of the default settings and the message expected, without its
// common prefix. Fields not named keep their defaults: X is t, Y1 juv, Y2 ad, and Skip 0. The rows
// with two wrong fields pin the order of the checks: X, the named Ys, Delta, X scale, Y scale, no
// Y at all, Skip.
void ggraphset_test::checks_data() {
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QString>("message");  // empty: accepted
  auto row = [](const char* name, QStringList fields, const char* message) {
    QTest::newRow(name) << fields
                        << (*message ? QStringLiteral("Graph Settings - ") + QString::fromLatin1(message)
                                     : QString());
  };
  // A lone blank counts as empty, so the message is "expected" and not "unknown".
  row("X empty", {"vargraph_x_edit= "}, "X-variable expected");
  row("X unknown", {"vargraph_x_edit=nobody"}, "X-variable unknown");
  // A name the language knows is not enough: exp is a function, and only a variable can be
  // plotted.
  row("X a function", {"vargraph_x_edit=exp"}, "X-variable unknown");
  row("Y1 unknown", {"vargraph_y1_edit=zz"}, "Y1-variable unknown");
  row("Y3 unknown", {"vargraph_y3_edit=zz"}, "Y3-variable unknown");
  row("Y4 unknown", {"vargraph_y4_edit=1"}, "Y4-variable unknown");
  row("Delta not a number", {"distrib_check=1", "d_distrib_edit=abc"}, "Delta_distrib: real value expected");
  // Two rules in one row: the exponent form is refused as a real value, and the Include 0 box
  // alone is enough to have Delta read.
  row("Delta with exponent, Include 0", {"distrib0_check=1", "d_distrib_edit=1e2"},
      "Delta_distrib: real value expected");
  row("Delta 0", {"distrib_check=1", "d_distrib_edit=0"}, "Delta_distrib: positive real value expected");
  row("Delta negative", {"distrib0_check=1", "d_distrib_edit=-0.5"},
      "Delta_distrib: positive real value expected");
  // With both distribution boxes clear the field is skipped, so even unreadable text there does
  // not stop the Apply.
  row("Delta unread without distributions", {"d_distrib_edit=abc"}, "");
  row("Xmin not a number", {"xscale_check=1", "xmin_edit=a"}, "Xmin: real value expected");
  row("Xmax empty", {"xscale_check=1", "xmax_edit="}, "Xmax: real value expected");
  row("Xmin = Xmax", {"xscale_check=1", "xmin_edit=2", "xmax_edit=2"}, "Xscale: Xmin >= Xmax");
  row("Xmin > Xmax", {"xscale_check=1", "xmin_edit=3", "xmax_edit=-2.5"}, "Xscale: Xmin >= Xmax");
  // The decimal mark is the point; a comma makes the text unreadable as a number.
  row("Ymin not a number", {"yscale_check=1", "ymin_edit=1,5"}, "Ymin: real value expected");
  row("Ymax not a number", {"yscale_check=1", "ymax_edit=x"}, "Ymax: real value expected");
  // The bounds are compared as numbers: "1" and "1.0" differ as text but are equal, and an equal
  // pair is refused.
  row("Ymin = Ymax", {"yscale_check=1", "ymin_edit=1", "ymax_edit=1.0"}, "Yscale: Ymin >= Ymax");
  row("bounds unread without a fixed scale", {"xmin_edit=a", "ymax_edit=b"}, "");
  row("no Y at all", {"vargraph_y1_edit=", "vargraph_y2_edit= "}, "Y-variable expected");
  row("Skip not a number", {"skip_edit=a"}, "Skip: integer expected");
  row("Skip not whole", {"skip_edit=1.5"}, "Skip: integer expected");
  row("Skip negative", {"skip_edit=-2"}, "Skip: non negative integer expected");
  row("the first failure: X before Y", {"vargraph_x_edit=", "vargraph_y1_edit=zz"}, "X-variable expected");
  row("the first failure: Y before Delta",
      {"vargraph_y2_edit=zz", "distrib_check=1", "d_distrib_edit=0"}, "Y2-variable unknown");
  row("the first failure: Delta before the scales",
      {"distrib_check=1", "d_distrib_edit=-1", "xscale_check=1", "xmin_edit=5"},
      "Delta_distrib: positive real value expected");
  row("the first failure: X scale before Y scale",
      {"xscale_check=1", "xmin_edit=5", "yscale_check=1", "ymin_edit=q"}, "Xscale: Xmin >= Xmax");
  // Names that are typed but unknown are reported before Delta, while the lack of any Y is only
  // noticed after the scales. So the unreadable Ymin is reported here, though both Y fields are
  // empty.
  row("the first failure: scales before no Y",
      {"vargraph_y1_edit=", "vargraph_y2_edit=", "yscale_check=1", "ymin_edit=q"},
      "Ymin: real value expected");
  row("the first failure: no Y before Skip", {"vargraph_y1_edit=", "vargraph_y2_edit=", "skip_edit=-1"},
      "Y-variable expected");
}

// Runs one row: the edits are made in the dialog only, then a single Apply must either store them
// without a box or store nothing and show one message.
void ggraphset_test::checks() {
  QFETCH(QStringList, fields);
  QFETCH(QString, message);
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  // Something to store besides the field under test.
  dialog.grid_check->setChecked(true);
  set_fields(dialog, fields);
  // Taken after the edits and just before Apply, so any difference found later comes from Apply
  // itself.
  const settings_snapshot before(window->graph_form(1).data());
  const bool stored = dialog.apply();
  if (message.isEmpty()) {
    QVERIFY(stored);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(window->graph_form(1).data().grid);
    return;
  }
  QVERIFY(!stored);
  // Comparing the whole list also proves that only one box appeared: the checks stop at the first
  // failure.
  QCOMPARE(boxes.texts, QStringList{message});
  // Nothing stored, not even the variables checked before the failure.
  QVERIFY(settings_snapshot(window->graph_form(1).data()) == before);
  QVERIFY(!window->graph_form(1).data().grid);
}

void ggraphset_test::apply_stores_every_field_and_refreshes_the_status() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  // Several reading rules are covered at once: JUV is found as juv whatever its case, the blanks
  // around fec are dropped, and ".5" is read as 0.5. Y1 is left empty so that ad and fec have to
  // move up from slots 2 and 3 to 1 and 2.
  set_fields(dialog, {"vargraph_x_edit=JUV", "vargraph_y1_edit=", "vargraph_y2_edit=ad",
                      "vargraph_y3_edit= fec ", "distrib_check=1", "distrib0_check=1",
                      "d_distrib_edit=0.25", "xscale_check=1", "xmin_edit=-1", "xmax_edit=10",
                      "yscale_check=1", "ymin_edit=.5", "ymax_edit=5.5", "bordoff_check=1",
                      "lineoff_check=1", "gplus_check=1", "grid_check=1",
                      "black_and_white_check=1", "minmax_check=1", "sigma_check=1",
                      "scatter_check=1", "regress_check=1", "skip_edit=3"});
  QVERIFY(dialog.apply());
  QVERIFY(boxes.texts.isEmpty());
  // A reference to the live settings, not a copy: after the second Apply below, the same g shows
  // what that one stored.
  const graph_data& g = window->graph_form(1).data();
  QCOMPARE(g.x_var, var(*window, "juv"));
  QCOMPARE(g.y_vars[1], var(*window, "ad"));
  QCOMPARE(g.y_vars[2], var(*window, "fec"));
  QCOMPARE(g.y_vars[3], 0);
  // Slot k keeps button k's colour: Y1 had juv's colour, Y2 ad's.
  QVERIFY(g.y_colours[1] == palette_of(*window, "juv"));
  QVERIFY(g.y_colours[2] == palette_of(*window, "ad"));
  QVERIFY(g.distribution && g.include_zero);
  QCOMPARE(static_cast<double>(g.delta_distrib), 0.25);
  QVERIFY(g.x_scale.fixed && g.y_scale.fixed);
  QCOMPARE(static_cast<double>(g.x_scale.min), -1.0);
  QCOMPARE(static_cast<double>(g.x_scale.max), 10.0);
  QCOMPARE(static_cast<double>(g.y_scale.min), 0.5);
  QCOMPARE(static_cast<double>(g.y_scale.max), 5.5);
  // The two "off" boxes are stored inverted: ticking bordoff_check and lineoff_check makes border
  // and line false. gplus_check is kept as superimpose, which the status line shows as "+".
  QVERIFY(!g.border && !g.line && g.superimpose && g.grid);
  QVERIFY(g.black_white && !g.white_black);
  QVERIFY(g.min_max && g.two_sigma && g.scatter && g.regression);
  QCOMPARE(g.skip, 3);
  // The moved names are shown, the empty Ys' buttons have no colour.
  QCOMPARE(dialog.vargraph_x_edit->text(), QStringLiteral("juv"));
  QCOMPARE(dialog.vargraph_y_edit[1]->text(), QStringLiteral("ad"));
  QCOMPARE(dialog.vargraph_y_edit[2]->text(), QStringLiteral("fec"));
  QCOMPARE(dialog.vargraph_y_edit[3]->text(), QString());
  QVERIFY(dialog.button_colour(2).isValid());
  QVERIFY(!dialog.button_colour(3).isValid());
  tform_graph& graph = window->graph_form(1);
  QCOMPARE(graph.status_panel(1), QStringLiteral("X: juv"));
  QCOMPARE(graph.status_panel(2), QStringLiteral("Y: ad fec"));
  QCOMPARE(graph.status_panel(3), QStringLiteral("Dist0 0.25"));
  QCOMPARE(graph.status_panel(5), QStringLiteral("+"));

  // Distributions off: the class width is neither read nor stored.
  set_fields(dialog, {"distrib_check=0", "distrib0_check=0", "d_distrib_edit=4"});
  QVERIFY(dialog.apply());
  QCOMPARE(static_cast<double>(g.delta_distrib), 0.25);
  QCOMPARE(graph.status_panel(3), QString());
}

// Two empty slots in front instead of one: fec typed in slot 3 moves straight to slot 1, and the
// dialog is refilled to match, so the name leaves field 3 as well.
void ggraphset_test::y3_alone_is_stored_as_y1() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  set_fields(dialog, {"vargraph_y1_edit=", "vargraph_y2_edit=", "vargraph_y3_edit=fec"});
  QVERIFY(dialog.apply());
  const graph_data& g = window->graph_form(1).data();
  QCOMPARE(g.y_vars[1], var(*window, "fec"));
  QCOMPARE(g.y_vars[2], 0);
  QCOMPARE(g.y_vars[3], 0);
  QCOMPARE(dialog.vargraph_y_edit[1]->text(), QStringLiteral("fec"));
  QCOMPARE(dialog.vargraph_y_edit[3]->text(), QString());
  QCOMPARE(window->graph_form(1).status_panel(2), QStringLiteral("Y: fec"));
}

void ggraphset_test::the_picture_changes_with_the_next_one_drawn() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graph& graph = window->graph_form(1);
  // The window is shown before the run so that there is a picture to compare with.
  graph.show_graph();
  type_line(*window, "run 20");
  const QImage before = graph.bitmap();
  // A point near the corner lies on the background, away from the curves, so its colour tells
  // which colour mode the picture was drawn in.
  const QPoint corner(2, 2);
  QCOMPARE(before.pixelColor(corner), QColor(0, 0, 80));
  tform_graphset& dialog = settings_of(*window);
  dialog.black_and_white_check->setChecked(true);
  QVERIFY(dialog.apply());
  // Stored now, drawn with the next picture.
  QCOMPARE(graph.bitmap(), before);
  type_line(*window, "run 20");
  QCOMPARE(graph.bitmap().pixelColor(corner), QColor(Qt::white));
  QVERIFY(boxes.texts.isEmpty());
}

// OK is Apply followed by closing, and the closing depends on Apply having succeeded. The steps go
// through a refused OK, a Cancel, a plain Apply that leaves the dialog open, and an OK that is
// accepted; Skip is stored as 0, 0, 5 and 6 in turn.
void ggraphset_test::ok_closes_unless_apply_failed_and_cancel_stores_nothing() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  const graph_data& g = window->graph_form(1).data();
  dialog.skip_edit->setText(QStringLiteral("x"));
  click(dialog, "button_ok");
  QVERIFY(dialog.isVisible());
  QCOMPARE(boxes.texts, QStringList{"Graph Settings - Skip: integer expected"});
  dialog.skip_edit->setText(QStringLiteral("5"));
  dialog.grid_check->setChecked(true);
  click(dialog, "button_cancel");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(g.skip, 0);
  QVERIFY(!g.grid);
  // Opened again: the stored settings, not the cancelled edits.
  dialog.open_dialog();
  QCOMPARE(dialog.skip_edit->text(), QStringLiteral("0"));
  QVERIFY(!dialog.grid_check->isChecked());
  dialog.skip_edit->setText(QStringLiteral("5"));
  click(dialog, "button_apply");
  QVERIFY(dialog.isVisible());
  QCOMPARE(g.skip, 5);
  dialog.skip_edit->setText(QStringLiteral("6"));
  click(dialog, "button_ok");
  QVERIFY(!dialog.isVisible());
  QCOMPARE(g.skip, 6);
}

// The boxes are clicked as a user would, in both directions, and the stored flags are checked
// after each change, since the pair must be exclusive in the window's settings too.
void ggraphset_test::the_monochrome_modes_exclude_each_other() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  QCheckBox& bw = *dialog.black_and_white_check;
  QCheckBox& wb = *dialog.white_and_black_check;
  bw.click();
  QVERIFY(bw.isChecked() && !wb.isChecked());
  wb.click();
  QVERIFY(wb.isChecked() && !bw.isChecked());
  QVERIFY(dialog.apply());
  const graph_data& g = window->graph_form(1).data();
  QVERIFY(g.white_black && !g.black_white);
  bw.click();
  QVERIFY(bw.isChecked() && !wb.isChecked());
  QVERIFY(dialog.apply());
  QVERIFY(g.black_white && !g.white_black);
  // Unchecking one leaves the other off.
  bw.click();
  QVERIFY(!bw.isChecked() && !wb.isChecked());
}

void ggraphset_test::colour_buttons_take_the_colour_dialog_colour() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  QList<QColor> offered;
  QColor answer(10, 20, 30);
  // Stands in for the colour dialog. The lambda holds references, so offered records the colour
  // each click starts from, and assigning to answer later changes what the next click gets.
  dialog.set_colour_chooser([&](const QColor& initial, QWidget*) {
    offered << initial;
    return answer;
  });
  QTest::mouseClick(dialog.color_y_button[2], Qt::LeftButton);
  const graph_colour ad = palette_of(*window, "ad");
  QCOMPARE(offered, QList<QColor>{QColor(ad.r, ad.g, ad.b)});
  QCOMPARE(dialog.button_colour(2), answer);
  // The colour dialog cancelled: the button keeps its colour.
  answer = QColor();
  QTest::mouseClick(dialog.color_y_button[2], Qt::LeftButton);
  QCOMPARE(dialog.button_colour(2), QColor(10, 20, 30));
  // A Y named beside a button without colour gets its palette colour.
  dialog.vargraph_y_edit[3]->setText(QStringLiteral("fec"));
  QVERIFY(dialog.apply());
  const graph_data& g = window->graph_form(1).data();
  // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
  QVERIFY((g.y_colours[2] == graph_colour{10, 20, 30}));
  QVERIFY(g.y_colours[3] == palette_of(*window, "fec"));
  QCOMPARE(dialog.button_colour(3), QColor(g.y_colours[3].r, g.y_colours[3].g, g.y_colours[3].b));
  // Chosen but cancelled: nothing stored.
  answer = QColor(200, 0, 0);
  // The new colour lives on the button until Apply; Cancel drops it, so slot 1 still has the
  // palette colour of juv.
  QTest::mouseClick(dialog.color_y_button[1], Qt::LeftButton);
  click(dialog, "button_cancel");
  QVERIFY(g.y_colours[1] == palette_of(*window, "juv"));
}

// Both bounds are shown as "0.00". If Apply read those texts, it would see 0 >= 0 and refuse the
// scale, or lose the small values. A field whose text is still the one shown must therefore stand
// for the stored number.
void ggraphset_test::a_rounded_bound_left_as_shown_keeps_its_value() {
  box_closer boxes;
  auto window = compiled_window();
  type_line(*window, "xscale 0.001 0.004");
  tform_graphset& dialog = settings_of(*window);
  QCOMPARE(dialog.xmin_edit->text(), QStringLiteral("0.00"));
  QCOMPARE(dialog.xmax_edit->text(), QStringLiteral("0.00"));
  QVERIFY(dialog.apply());
  const graph_data& g = window->graph_form(1).data();
  QCOMPARE(static_cast<double>(g.x_scale.min), 0.001);
  QCOMPARE(static_cast<double>(g.x_scale.max), 0.004);
  // Typed, the text is the value.
  dialog.xmax_edit->setText(QStringLiteral("0.01"));
  // Only Xmax was edited, so it becomes 0.01 while Xmin, still showing "0.00", stays 0.001: the
  // rule works field by field.
  QVERIFY(dialog.apply());
  QCOMPARE(static_cast<double>(g.x_scale.min), 0.001);
  QCOMPARE(static_cast<double>(g.x_scale.max), 0.01);
  QVERIFY(boxes.texts.isEmpty());
}

void ggraphset_test::activation_keeps_edits_unless_the_settings_changed() {
  auto window = compiled_window();
  tform_graphset& dialog = settings_of(*window);
  window->activateWindow();
  // The main window is made active first, so that activating the dialog below is a real change and
  // reaches its activation handling.
  QApplication::setActiveWindow(window.get());
  dialog.skip_edit->setText(QStringLiteral("7"));
  QApplication::setActiveWindow(&dialog);
  // Activation may arrive through the event loop, so the test waits for it instead of checking
  // once.
  QTRY_VERIFY(dialog.isActiveWindow());
  QCOMPARE(dialog.skip_edit->text(), QStringLiteral("7"));
  // A command changed the window's settings meanwhile: they are shown.
  QApplication::setActiveWindow(window.get());
  QTRY_VERIFY(!dialog.isActiveWindow());
  type_line(*window, "graph t fec");
  QApplication::setActiveWindow(&dialog);
  QTRY_VERIFY(dialog.isActiveWindow());
  // The refill covers the whole dialog: the typed 7 gives way to the stored 0, although the
  // command touched only the variables.
  QCOMPARE(dialog.skip_edit->text(), QStringLiteral("0"));
  QCOMPARE(dialog.vargraph_y_edit[1]->text(), QStringLiteral("fec"));
}

namespace {
// Finds an entry by its exact text, with the ampersand of its shortcut. The result is null if no
// entry matches, and the callers use it without a check, so the text must follow the menu.
QAction* view_action(tform_graph& graph, const char* text) {
  for (QAction* a : graph.view_menu().actions())
    if (a->text() == QString::fromLatin1(text)) return a;
  return nullptr;
}
}  // namespace

// Set in the dialog and applied: stored in the window, shown by its View
// menu and at once on the picture, and shown again when the dialog is
// reopened; a View menu change shows in the dialog when it is activated.
void ggraphset_test::log_axes_and_theme_round_trip_with_the_view_menu() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graph& graph = window->graph_form(1);
  graph.show_graph();
  type_line(*window, "run 20");
  tform_graphset& dialog = settings_of(*window);
  QVERIFY(!dialog.xlog_check->isChecked() && !dialog.ylog_check->isChecked() && !dialog.light_check->isChecked());
  QCOMPARE(dialog.xlog_check->text(), QStringLiteral("Log X axis"));
  QCOMPARE(dialog.light_check->text(), QStringLiteral("Light theme"));
  // The X axis is left linear on purpose of contrast: the checks below then show that the two log
  // settings are stored separately.
  set_fields(dialog, {"ylog_check=1", "light_check=1"});
  QVERIFY(dialog.apply());
  const graph_data& g = graph.data();
  QVERIFY(!g.x_log && g.y_log && g.light);
  QVERIFY(view_action(graph, "Log &Y axis")->isChecked());
  QVERIFY(!view_action(graph, "Log &X axis")->isChecked());
  QVERIFY(graph.light_theme_action().isChecked());
  // The last picture is drawn again light at once.
  QCOMPARE(graph.bitmap().pixelColor(2, 2), QColor(Qt::white));
  click(dialog, "button_ok");
  QVERIFY(!dialog.isVisible());
  dialog.open_dialog();
  QVERIFY(!dialog.xlog_check->isChecked() && dialog.ylog_check->isChecked() && dialog.light_check->isChecked());
  // The View menu changes the window's settings: the dialog shows them
  // when it is activated again.
  QApplication::setActiveWindow(window.get());
  QTRY_VERIFY(!dialog.isActiveWindow());
  // Each trigger flips one setting. From X off, Y on, light on, the two triggers lead to X on, Y
  // on, light off, which is what the dialog must show once activated.
  view_action(graph, "Log &X axis")->trigger();
  graph.light_theme_action().trigger();
  QApplication::setActiveWindow(&dialog);
  QTRY_VERIFY(dialog.isActiveWindow());
  QVERIFY(dialog.xlog_check->isChecked() && dialog.ylog_check->isChecked() && !dialog.light_check->isChecked());
  QVERIFY(boxes.texts.isEmpty());
}

// A bad value refuses the whole Apply: the window keeps its view, and the
// dialog keeps what the user typed and ticked, after the box too.
void ggraphset_test::a_refused_apply_keeps_the_typed_fields_and_the_view() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graph& graph = window->graph_form(1);
  tform_graphset& dialog = settings_of(*window);
  QApplication::setActiveWindow(&dialog);
  QTRY_VERIFY(dialog.isActiveWindow());
  // Two good edits are paired with one bad value, so storing field by field would leave the log
  // axis or the light theme changed.
  set_fields(dialog, {"xlog_check=1", "light_check=1", "yscale_check=1", "ymin_edit=abc"});
  click(dialog, "button_ok");
  QCOMPARE(boxes.texts, QStringList{"Graph Settings - Ymin: real value expected"});
  QVERIFY(dialog.isVisible());
  // The message box may have taken the activation. Coming back to the dialog must not refill it,
  // because the window's settings have not changed.
  QApplication::setActiveWindow(&dialog);
  QTRY_VERIFY(dialog.isActiveWindow());
  const graph_data& g = graph.data();
  QVERIFY(!g.x_log && !g.light && !g.y_scale.fixed);
  QVERIFY(!view_action(graph, "Log &X axis")->isChecked());
  QVERIFY(dialog.xlog_check->isChecked() && dialog.light_check->isChecked());
  QCOMPARE(dialog.ymin_edit->text(), QStringLiteral("abc"));
  // Mended, the same Apply stores them all.
  dialog.ymin_edit->setText(QStringLiteral("0.5"));
  QVERIFY(dialog.apply());
  QVERIFY(g.x_log && g.light && g.y_scale.fixed);
}

// xlog, ylog and light toggle, say so, and show the last picture again;
// the dialog shows the change.
void ggraphset_test::the_view_commands_toggle_and_redraw() {
  box_closer boxes;
  auto window = compiled_window();
  tform_graph& graph = window->graph_form(1);
  graph.show_graph();
  type_line(*window, "run 20");
  QCOMPARE(graph.bitmap().pixelColor(2, 2), QColor(0, 0, 80));
  // Counts the lines already there, so that mid() below keeps just what the four commands add: an
  // echo and an answer for each, eight lines in all.
  const qsizetype before = window->transcript().toPlainText().split(QLatin1Char('\n')).size();
  type_line(*window, "xlog");
  type_line(*window, "ylog");
  type_line(*window, "light");
  // The second xlog turns the axis off again, which shows that the command toggles and does not
  // just switch on.
  type_line(*window, "xlog");
  const QStringList said = window->transcript().toPlainText().split(QLatin1Char('\n')).mid(before);
  QCOMPARE(said, (QStringList{"> xlog", "Xlog ON (graphic window #1)", "> ylog", "Ylog ON (graphic window #1)",
                              "> light", "Light theme ON (graphic window #1)", "> xlog",
                              "Xlog OFF (graphic window #1)"}));
  const graph_data& g = graph.data();
  QVERIFY(!g.x_log && g.y_log && g.light);
  QVERIFY(view_action(graph, "Log &Y axis")->isChecked());
  // No run was made since the commands, so the white background comes from redrawing the last
  // picture.
  QCOMPARE(graph.bitmap().pixelColor(2, 2), QColor(Qt::white));
  tform_graphset& dialog = settings_of(*window);
  dialog.fill();
  QVERIFY(!dialog.xlog_check->isChecked() && dialog.ylog_check->isChecked() && dialog.light_check->isChecked());
  QVERIFY(boxes.texts.isEmpty());
}

}  // namespace kav::testing

// Supplies main(), which creates the QApplication the widgets need and then runs the test slots.
// The moc file is included after it because the class with Q_OBJECT is declared in this source and
// not in a header.
QTEST_MAIN(kav::testing::ggraphset_test)
#include "ggraphset_test.moc"
