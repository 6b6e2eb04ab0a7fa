// What kav keeps from one start to the next: window places (fitted onto
// the screen) and the recent model files. Every test uses a settings file
// of its own in a temporary folder, never the user's.
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "box_closer.h"
#include "gedit.h"
#include "ggraph.h"
#include "gkav.h"
#include "grecent_files.h"
#include "gtext.h"
#include "gwindow_places.h"

namespace kav::testing {

namespace {
// Writes a one-line model. The text is fixed because the menu test at the end compares the
// editor's source with the same string.
void write_file(const QString& name) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("defmod m(1)\n");
}

// Emits aboutToShow by hand, because no menu is popped up here and entries refilled on opening
// would otherwise be read in an earlier state.
QStringList menu_texts(QMenu& menu) {
  emit menu.aboutToShow();
  QStringList texts;
  for (QAction* action : menu.actions()) texts << action->text();
  return texts;
}
}  // namespace

class gremember_test final : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function and each data row. The assignment deletes the
  // previous folder with its kav.ini, so a test starts without settings left by another.
  void init() { dir = std::make_unique<QTemporaryDir>(); }

  void a_place_is_fitted_onto_the_screen_data();
  void a_place_is_fitted_onto_the_screen();
  void window_places_come_back_at_the_next_start();
  void a_place_off_the_screen_comes_back_onto_it();
  void without_a_settings_file_nothing_is_kept();
  void a_batch_neither_reads_nor_writes_the_settings();
  void the_recent_list_puts_the_newest_first_once_and_keeps_eight();
  void recent_files_gone_are_dropped();
  void the_file_menus_list_and_open_the_recent_files();

 private:
  QString path(const QString& name) const { return dir->filePath(name); }
  // Windows built on this path within one test share the file, which is how a second window sees
  // what the first one kept.
  QString settings_file() const { return path(QStringLiteral("kav.ini")); }
  // Null until init() has run, and path() dereferences it.
  std::unique_ptr<QTemporaryDir> dir;
};

void gremember_test::a_place_is_fitted_onto_the_screen_data() {
  QTest::addColumn<QRect>("saved");
  QTest::addColumn<QRect>("fitted");
  // The screen's area here is (0, 0) to (799, 599), or the area from
  // (100, 50) of size 800 x 600.
  QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
  // Size and y stay as saved; x becomes 800 - 300 = 500, the largest that keeps the whole width on
  // the screen.
  QTest::newRow("off to the right") << QRect(2000, 20, 300, 200) << QRect(500, 20, 300, 200);
  QTest::newRow("off up and left") << QRect(-500, -40, 300, 200) << QRect(0, 0, 300, 200);
  // The rectangle would end at y = 700, past 600, so it moves up to 600 - 200 = 400 and is not
  // cut.
  QTest::newRow("half below") << QRect(10, 500, 300, 200) << QRect(10, 400, 300, 200);
  // Moving alone cannot fit this one: the size is cut to 800 x 600, which leaves the origin as its
  // place.
  QTest::newRow("larger than the screen") << QRect(-10, 30, 1000, 900) << QRect(0, 0, 800, 600);
}

// The second comparison catches a fit that uses the area's size but not its origin: "half below"
// is then saved at (110, 550) and must come out at (110, 450).
void gremember_test::a_place_is_fitted_onto_the_screen() {
  QFETCH(QRect, saved);
  QFETCH(QRect, fitted);
  QCOMPARE(fit_on_screen(saved, QRect(0, 0, 800, 600)), fitted);
  // On a screen that does not start at the origin, the same moved with it.
  QCOMPARE(fit_on_screen(saved.translated(100, 50), QRect(100, 50, 800, 600)), fitted.translated(100, 50));
}

void gremember_test::window_places_come_back_at_the_next_start() {
  // The four rectangles differ, so a place given back to the wrong window shows up.
  const QRect main_place(30, 40, 420, 500);
  const QRect editor_place(300, 60, 400, 380);
  const QRect text_place(250, 200, 360, 240);
  const QRect graph_place(100, 120, 350, 330);
  {
    // The inner block destroys this window before the second one is built, as between two runs of
    // kav.
    tform_kav first(kav_arguments{}, settings_file());
    first.show();
    first.setGeometry(main_place);
    first.editor().show();
    first.editor().setGeometry(editor_place);
    first.text_window(3).show();
    first.text_window(3).setGeometry(text_place);
    first.graph_form(2).show();
    first.graph_form(2).setGeometry(graph_place);
    // Moved, but closed before kav: its place is not kept.
    first.text_window(4).show();
    first.text_window(4).setGeometry(text_place);
    first.text_window(4).hide();
    QVERIFY(first.close());  // closing keeps the places
  }
  QVERIFY(QFile::exists(path(QStringLiteral("kav.ini"))));
  tform_kav second(kav_arguments{}, settings_file());
  QCOMPARE(second.geometry(), main_place);
  QCOMPARE(second.editor().geometry(), editor_place);
  QCOMPARE(second.text_window(3).geometry(), text_place);
  QCOMPARE(second.graph_form(2).geometry(), graph_place);
  // Windows not shown keep their cascade.
  QCOMPARE(second.text_window(2).pos() - second.text_window(1).pos(), QPoint(24, 24));
  // Window 4 was moved to (250, 200) but hidden before the close. A step of exactly 24 to window
  // 5, which was not shown at all, proves that window 4 is back in the cascade.
  QCOMPARE(second.text_window(5).pos() - second.text_window(4).pos(), QPoint(24, 24));
}

void gremember_test::a_place_off_the_screen_comes_back_onto_it() {
  {
    QSettings settings(path(QStringLiteral("kav.ini")), QSettings::IniFormat);
    // Plants a place no window saved. The end of the block destroys the QSettings, which flushes
    // the value to disk before the window below reads it.
    settings.setValue(QStringLiteral("windows/editor"), QRect(5000, -3000, 400, 380));
  }
  tform_kav window(kav_arguments{}, settings_file());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY(area.contains(window.editor().geometry()));
  QCOMPARE(window.editor().size(), QSize(400, 380));
  // x = 5000 lies past the right edge and y = -3000 above the top, so the editor ends in the top
  // right corner with its size unchanged.
  QCOMPARE(window.editor().geometry().right(), area.right());
  QCOMPARE(window.editor().geometry().top(), area.top());
}

void gremember_test::without_a_settings_file_nothing_is_kept() {
  // geometry() returns a reference into a temporary window that is gone after this statement, so
  // the rectangle has to be copied.
  const QRect design_place = tform_kav(kav_arguments{}).editor().geometry();
  {
    tform_kav first{kav_arguments{}};
    first.show();
    first.editor().show();
    first.editor().setGeometry(QRect(300, 60, 400, 380));
    QVERIFY(first.close());
  }
  tform_kav second{kav_arguments{}};
  QCOMPARE(second.editor().geometry(), design_place);
}

void gremember_test::a_batch_neither_reads_nor_writes_the_settings() {
  const QString commands = path(QStringLiteral("commands.txt"));
  QFile file(commands);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("init\n");
  file.close();
  {
    QSettings settings(path(QStringLiteral("kav.ini")), QSettings::IniFormat);
    // Seeds a recognisable place: if the batch window took it, the geometry check below would
    // fail.
    settings.setValue(QStringLiteral("windows/main"), QRect(31, 41, 401, 501));
  }
  kav_arguments args;
  args.commands = commands.toStdString();
  tform_kav window(args, settings_file());
  QVERIFY(window.batch_mode());
  QVERIFY(window.geometry() != QRect(31, 41, 401, 501));
  // Called directly, so the test does not depend on how a batch ends. It must leave the file as it
  // was, which a fresh QSettings then confirms.
  window.remember_window_places();
  QSettings settings(path(QStringLiteral("kav.ini")), QSettings::IniFormat);
  // The seeded key must still be alone: neither other windows nor recent files may have been
  // added.
  QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("windows/main")});
  QCOMPARE(settings.value(QStringLiteral("windows/main")).toRect(), QRect(31, 41, 401, 501));
}

void gremember_test::the_recent_list_puts_the_newest_first_once_and_keeps_eight() {
  QStringList list;
  // Each name goes to the front. The ninth pushes out 1 and the tenth pushes out 2, which leaves
  // 10 down to 3, eight names.
  for (int i = 1; i <= 10; ++i) list = with_recent_file(list, QStringLiteral("/m/%1.kav").arg(i));
  QCOMPARE(list.size(), recent_files_max);
  QCOMPARE(list.first(), QStringLiteral("/m/10.kav"));
  QCOMPARE(list.last(), QStringLiteral("/m/3.kav"));
  // A file opened again moves to the front, named once.
  list = with_recent_file(list, QStringLiteral("/m/5.kav"));
  QCOMPARE(list.size(), recent_files_max);
  // Moving 5 up adds no name, so nothing drops off the end: 5, 10, 9, 8, 7, 6, 4, 3.
  QCOMPARE(list.mid(0, 3), (QStringList{"/m/5.kav", "/m/10.kav", "/m/9.kav"}));
  QCOMPARE(list.count(QStringLiteral("/m/5.kav")), 1);
  QCOMPARE(list.last(), QStringLiteral("/m/3.kav"));
}

void gremember_test::recent_files_gone_are_dropped() {
  const QString a = path(QStringLiteral("a.kav"));
  const QString b = path(QStringLiteral("b.kav"));
  write_file(a);
  write_file(b);
  // The folder exists too but is dropped, since an entry must be a file; the order of the others
  // is kept.
  QCOMPARE(existing_files({a, path(QStringLiteral("gone.kav")), b, dir->path()}), (QStringList{a, b}));
  QSettings settings(path(QStringLiteral("kav.ini")), QSettings::IniFormat);
  write_recent_files(settings, {b, a});
  QVERIFY(QFile::remove(b));
  // Reading does the dropping: b was still there when the list was written.
  QCOMPARE(read_recent_files(settings), QStringList{a});
  // And kept so.
  QCOMPARE(settings.value(QStringLiteral("recent_files")).toStringList(), QStringList{a});
}

void gremember_test::the_file_menus_list_and_open_the_recent_files() {
  const QString a = path(QStringLiteral("a.kav"));
  const QString b = path(QStringLiteral("b.kav"));
  write_file(a);
  write_file(b);
  {
    tform_kav first(kav_arguments{}, settings_file());
    QCOMPARE(menu_texts(first.editor().recent_menu()), QStringList{"(none)"});
    box_closer boxes;
    // The answers are used in order, one per file dialog, so a is opened first and b, the newer,
    // heads the list.
    boxes.answer_files({a, b});
    first.fileopenExecute();
    first.fileopenExecute();
    QCOMPARE(first.recent_files(), (QStringList{b, a}));
  }
  // The next start has them, in both File menus.
  tform_kav second(kav_arguments{}, settings_file());
  // The first window was destroyed without a call to close(), so the list must reach the settings
  // without one, unlike the window places above.
  QCOMPARE(second.recent_files(), (QStringList{b, a}));
  QMenu* main_menu = second.findChild<QMenu*>(QStringLiteral("recent_files"));
  QVERIFY(main_menu != nullptr);
  // Entries show the file name without its folder, after a number that serves as the menu's
  // keyboard mnemonic.
  QCOMPARE(menu_texts(*main_menu), (QStringList{"&1 b.kav", "&2 a.kav"}));
  QCOMPARE(menu_texts(second.editor().recent_menu()), (QStringList{"&1 b.kav", "&2 a.kav"}));
  // An entry opens its file, which comes first.
  second.editor().recent_menu().actions().at(1)->trigger();
  QCOMPARE(second.model_file(), a);
  QCOMPARE(second.editor().source_text(), QStringLiteral("defmod m(1)\n"));
  // Opening a from the menu goes through the same list rule as the file dialog: it moves up and is
  // not listed twice.
  QCOMPARE(second.recent_files(), (QStringList{a, b}));
  // A file gone is left out of the menu.
  QVERIFY(QFile::remove(b));
  QCOMPARE(menu_texts(*main_menu), QStringList{"&1 a.kav"});
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::gremember_test)
#include "gremember_test.moc"
