// The model editor: pages, the source text, the file actions and the
// questions about unsaved changes; a compile error's line, find and
// replace, Undo and Redo, the modified mark and the keys.
#include <QAction>
#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "box_closer.h"
#include "gcode_edit.h"
#include "gedit.h"
#include "gfind_bar.h"
#include "gkav.h"

namespace kav::testing {

namespace {
// QVERIFY leaves only this helper when the file can't be opened, so the calling test runs on after
// the failure is recorded. The destructor of the file flushes and closes it, so the text is on
// disk once the call returns.
void write_file(const QString& name, const QByteArray& text) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Replaces a page's text as typing would (the page becomes modified).
void type_text(QPlainTextEdit& page, const QString& text) {
  // Selecting and inserting goes through the text cursor, so the page gets the modified flag and
  // an undo step. setPlainText would instead clear the undo history and leave the page unmodified,
  // and no question about saving would follow.
  page.selectAll();
  page.insertPlainText(text);
}

QByteArray read_file(const QString& name) {
  QFile file(name);
  // The marker keeps an absent file apart from an empty one when a test compares the result.
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll();
}
}  // namespace

// Qt Test runs each private slot as a test of its own, apart from init() and the slot ending in
// _data. Most tests build a main window, queue answers in a box_closer, trigger an action and then
// compare files, pages and recorded box texts. The answers have to be queued before the action,
// because the dialogs open while it is still running. The tests share nothing but the temporary
// directory, which is new each time.
class gedit_test final : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test and each data row. Assigning a new directory deletes the previous one
  // with its files, so several tests can use a name such as one.kav without seeing each other's
  // text.
  void init() { dir = std::make_unique<QTemporaryDir>(); }

  void the_editor_has_its_caption_and_status_panels();
  void new_gives_an_untitled_page_and_save_asks_for_a_name();
  void save_as_asks_before_overwriting_a_file();
  void switching_pages_changes_the_current_model_file();
  void opening_a_file_brings_the_editor_forward_and_names_it();
  void typing_in_a_page_changes_the_source_text();
  void close_asks_about_unsaved_changes_and_hides_the_page();
  void closing_the_program_asks_once_per_changed_page();
  void closing_the_program_saves_on_yes();
  void the_editor_refuses_its_own_close_box();
  void compile_takes_the_active_page();
  void a_compile_error_lands_on_its_line_with_one_box_data();
  void a_compile_error_lands_on_its_line_with_one_box();
  void an_edit_or_a_good_compilation_clears_the_error();
  void find_goes_both_ways_round_the_text_and_follows_the_case_switch();
  void replace_and_replace_all_are_undone_by_undo();
  void the_find_bar_opens_on_ctrl_f_with_the_selection();
  void undo_and_redo_follow_the_active_page();
  void a_tab_is_marked_while_its_page_is_unsaved();
  void the_keys_of_the_actions_are_set_and_do_not_clash();

 private:
  // Builds a name without creating the file. A test that needs the file to exist calls write_file
  // first; otherwise the name serves as a new save target, which raises no overwrite question.
  QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }
  std::unique_ptr<QTemporaryDir> dir;
};

void gedit_test::the_editor_has_its_caption_and_status_panels() {
  tform_kav window{kav_arguments{}};
  tform_edit& editor = window.editor();
  QCOMPARE(editor.windowTitle(), QStringLiteral("MODEL FILE"));
  QCOMPARE(editor.pages().count(), 0);
  QCOMPARE(editor.source_text(), QString());
  const QList<QLabel*> panels = editor.statusBar()->findChildren<QLabel*>();
  // A failed QCOMPARE returns from the test, so this check also protects the indexing below.
  QCOMPARE(panels.size(), 3);
  QCOMPARE(panels[0]->width(), 300);
  QCOMPARE(panels[1]->width(), 120);
}

void gedit_test::new_gives_an_untitled_page_and_save_asks_for_a_name() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  tform_edit& editor = window.editor();
  QVERIFY(editor.isVisible());
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("untitled.kav"));
  QCOMPARE(editor.status_text(), QStringLiteral("untitled.kav"));
  type_text(editor.page_editor(0), QStringLiteral("defmod m(1)\n"));
  QVERIFY(editor.page_editor(0).document()->isModified());

  box_closer boxes;
  const QString chosen = path("first.kav");
  // The page has no file yet, so saving opens a file dialog, and this queued name is what it gets.
  boxes.answer_files({chosen});
  window.filesaveExecute();
  QCOMPARE(boxes.chosen_files, QStringList{chosen});
  QCOMPARE(read_file(chosen), QByteArray("defmod m(1)\n"));
  // Saving under a new name has to reach several places: the main window's model file, the tab
  // with the bare name, and the tooltip and status text with the full path.
  QCOMPARE(window.model_file(), chosen);
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("first.kav"));
  QCOMPARE(editor.pages().tabToolTip(0), chosen);
  QCOMPARE(editor.status_text(), chosen);
  QVERIFY(!editor.page_editor(0).document()->isModified());

  // A named file is saved without a dialog.
  type_text(editor.page_editor(0), QStringLiteral("changed\n"));
  window.filesaveExecute();
  // The count is still 1 from the first save, which shows that no second dialog came up.
  QCOMPARE(boxes.chosen_files.size(), 1);
  QCOMPARE(read_file(chosen), QByteArray("changed\n"));
  // first.kav did not exist at the first save, and the second save wrote the page's own file, so
  // neither asked about overwriting.
  QVERIFY(boxes.texts.isEmpty());
}

void gedit_test::save_as_asks_before_overwriting_a_file() {
  const QString existing = path("old.kav");
  write_file(existing, "old text\n");
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  type_text(window.editor().page_editor(0), QStringLiteral("new text\n"));

  box_closer boxes;
  // Each Save As below uses up one file name and one box answer, so both lists hold two entries in
  // the order of the calls.
  boxes.answer_files({existing, existing});
  boxes.answer_boxes({QMessageBox::No, QMessageBox::Yes});
  QVERIFY(!window.filesaveasExecute());
  QCOMPARE(read_file(existing), QByteArray("old text\n"));
  // Answering No must leave the page under its old name as well as the file untouched; otherwise a
  // later plain Save would write over the file just refused.
  QCOMPARE(window.model_file(), QStringLiteral("untitled.kav"));
  QVERIFY(window.filesaveasExecute());
  QCOMPARE(read_file(existing), QByteArray("new text\n"));
  QCOMPARE(boxes.texts, QStringList(2, QStringLiteral("Overwrite file %1?").arg(existing)));
}

void gedit_test::switching_pages_changes_the_current_model_file() {
  const QString first = path("one.kav");
  const QString second = path("two.kav");
  write_file(first, "text one\n");
  write_file(second, "text two\n");
  tform_kav window{kav_arguments{}};
  box_closer boxes;
  boxes.answer_files({first, second});
  // The two calls take the queued names in order, so one.kav becomes page 0 and two.kav page 1,
  // and the page opened last is the current one.
  window.fileopenExecute();
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  QCOMPARE(editor.pages().count(), 2);
  QCOMPARE(editor.pages().currentIndex(), 1);
  QCOMPARE(window.model_file(), second);
  QCOMPARE(editor.source_text(), QStringLiteral("text two\n"));
  // Changing the index is all that happens here: the model file, source text and status text must
  // follow from the tab change itself.
  editor.pages().setCurrentIndex(0);
  QCOMPARE(window.model_file(), first);
  QCOMPARE(editor.source_text(), QStringLiteral("text one\n"));
  QCOMPARE(editor.status_text(), first);
}

void gedit_test::opening_a_file_brings_the_editor_forward_and_names_it() {
  const QString first = path("one.kav");
  write_file(first, "text one\n");
  tform_kav window{kav_arguments{}};
  window.show();
  box_closer boxes;
  boxes.answer_files({first});
  window.fileopenExecute();
  // The window system activates a window asynchronously, so the check is repeated until it holds
  // or times out.
  QTRY_VERIFY(window.editor().isActiveWindow());
  // The main window shows the bare file name, while the editor shows the full path.
  QCOMPARE(window.status_panel(0), QStringLiteral("one.kav"));
  QCOMPARE(window.editor().status_text(), first);
}

void gedit_test::typing_in_a_page_changes_the_source_text() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  tform_edit& editor = window.editor();
  // The key events go straight to the page widget, so the window needs no focus. The text must
  // reach source_text() without a save in between.
  QTest::keyClicks(&editor.page_editor(0), QStringLiteral("defmod"));
  QCOMPARE(editor.source_text(), QStringLiteral("defmod"));
}

void gedit_test::close_asks_about_unsaved_changes_and_hides_the_page() {
  const QString first = path("one.kav");
  const QString second = path("two.kav");
  write_file(first, "text one\n");
  write_file(second, "text two\n");
  tform_kav window{kav_arguments{}};
  box_closer boxes;
  boxes.answer_files({first, second});
  window.fileopenExecute();
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  type_text(editor.page_editor(1), QStringLiteral("changed two\n"));

  // Cancel has to leave the page open with its changes, since the second close below expects to be
  // asked again and to save the same text.
  boxes.answer_boxes({QMessageBox::Cancel});
  editor.file_closeExecute();
  QVERIFY(editor.pages().isTabVisible(1));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save file %1 ?").arg(second)});

  boxes.answer_boxes({QMessageBox::Yes});
  editor.file_closeExecute();
  QCOMPARE(read_file(second), QByteArray("changed two\n"));
  // The tab is hidden rather than removed, so the indexes of the other pages do not shift. For the
  // same reason pages().count() can't be used as the number of open pages.
  QVERIFY(!editor.pages().isTabVisible(1));
  QCOMPARE(editor.page_editor(1).toPlainText(), QString());
  QCOMPARE(editor.pages().count(), 2);  // a closed page stays, hidden
  // With page 1 closed, the remaining page becomes the active one, and the source text and model
  // file move to it.
  QCOMPARE(editor.source_text(), QStringLiteral("text one\n"));
  QCOMPARE(window.model_file(), first);

  // Closing the last page leaves nothing to compile.
  editor.file_closeExecute();
  // The tab widget still holds two hidden pages here, so has_active_page() is what tells that none
  // is open.
  QVERIFY(!editor.has_active_page());
  QCOMPARE(editor.source_text(), QString());
  // The first page was unchanged, so closing it added no question to the two asked about the
  // second.
  QCOMPARE(boxes.texts.size(), 2);
}

void gedit_test::closing_the_program_asks_once_per_changed_page() {
  const QString first = path("one.kav");
  write_file(first, "text one\n");
  tform_kav window{kav_arguments{}};
  window.show();
  box_closer boxes;
  boxes.answer_files({first});
  window.fileopenExecute();
  type_text(window.editor().page_editor(0), QStringLiteral("changed\n"));

  boxes.answer_boxes({QMessageBox::Cancel});
  // close() returns false when the close event is refused. Cancel must stop the whole shutdown,
  // leaving both windows up.
  QVERIFY(!window.close());
  QVERIFY(window.isVisible());
  QVERIFY(window.editor().isVisible());
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save file %1 ?").arg(first)});

  boxes.answer_boxes({QMessageBox::No});
  QVERIFY(window.close());
  QVERIFY(!window.editor().isVisible());
  // One question came from each of the two attempts. After No the program closes and the file
  // keeps its old text.
  QCOMPARE(boxes.texts.size(), 2);
  QCOMPARE(read_file(first), QByteArray("text one\n"));
}

void gedit_test::closing_the_program_saves_on_yes() {
  const QString chosen = path("saved.kav");
  tform_kav window{kav_arguments{}};
  window.show();
  window.filenewExecute();
  type_text(window.editor().page_editor(0), QStringLiteral("untitled text\n"));
  box_closer boxes;
  boxes.answer_boxes({QMessageBox::Yes});
  // Saving an untitled page on the way out needs both answers: Yes to the question, then a name
  // for the file dialog that follows it.
  boxes.answer_files({chosen});
  QVERIFY(window.close());
  QCOMPARE(boxes.texts, QStringList{"Save file untitled.kav ?"});
  QCOMPARE(read_file(chosen), QByteArray("untitled text\n"));
}

void gedit_test::the_editor_refuses_its_own_close_box() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  // A close request to the editor alone is refused and the window stays. It goes away with the
  // main window, as the closing tests check.
  QVERIFY(!window.editor().close());
  QVERIFY(window.editor().isVisible());
}

void gedit_test::compile_takes_the_active_page() {
  const QString good = path("good.kav");
  const QString bad = path("bad.kav");
  write_file(good, "defmod pop(1)\nmat: a\nvec: w\n\ndefmat a(1)\n2\n\ndefvec w(1)\nn\n\n"
                   "defvar n = 3\n");
  write_file(bad, "defvar n = 3\n");
  tform_kav window{kav_arguments{}};
  box_closer boxes;
  // bad.kav is opened last and is therefore active for the first compilation. It holds a variable
  // but no defmod, so that compilation fails.
  boxes.answer_files({good, bad});
  window.fileopenExecute();
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  editor.file_compilExecute();
  QVERIFY(!window.compiled());
  QCOMPARE(boxes.texts.size(), 1);
  // Only the start of the message is compared, so the wording after the quoted line is left open
  // here.
  QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Compile: 'defvar n = 3' ")));
  editor.pages().setCurrentIndex(0);
  // The same action now compiles good.kav, because nothing but the active page changed. The
  // failure before it must not keep this one from succeeding.
  editor.file_compilExecute();
  QVERIFY(window.compiled());
  QCOMPARE(window.status_panel(0), QStringLiteral("good.kav"));
  QCOMPARE(editor.status_text(), good);
}

namespace {
// Line 8 of pva.kav with its closing parenthesis missing, and line 25
// declaring juv a second time.
const char* const pva_text =
    "{ A population viability model\n{ with demographic stochasticity\n\ndefmod pop(2)\n"
    "rel: rjuv, radult\n\ndefrel rjuv\njuv = poissonf(adult, fec)\n\ndefrel radult\n"
    "adult = binomf(juv, sjuv) + binomf(adult, surv(adult))\n\n"
    "deffun surv(n) = smax / (1 + n / k)\n\ndefvar fec = 0.9\n\ndefvar sjuv = 0.4\n\n"
    "defvar smax = 0.85\n\ndefvar k = 200\n\ndefvar juv = 10\n\ndefvar adult = 25\n";

// Replaces every occurrence of the text, and returns the model unchanged if there is none, so the
// piece to replace should occur exactly once. The replacements used here contain no line break,
// which keeps the line numbers expected by the tests valid.
QString pva_with(const char* from, const char* to) {
  QString text = QString::fromLatin1(pva_text);
  text.replace(QString::fromLatin1(from), QString::fromLatin1(to));
  return text;
}

// Searches one level of the menu bar by exact text and returns null when the menu or the entry is
// missing. Callers have to check the result before using it.
QAction* editor_action(tform_edit& editor, const QString& menu, const QString& entry) {
  for (QAction* top : editor.menuBar()->actions()) {
    if (top->text() != menu || top->menu() == nullptr) continue;
    for (QAction* action : top->menu()->actions())
      if (action->text() == entry) return action;
  }
  return nullptr;
}
}  // namespace

// Qt Test pairs this slot with the test of the same name by its _data ending and runs that test
// once per row. The column names and types must match the QFETCH lines there.
void gedit_test::a_compile_error_lands_on_its_line_with_one_box_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("box");
  // The syntax message says what the compiler's box left empty.
  QTest::newRow("syntax") << pva_with("poissonf(adult, fec)", "poissonf(adult, fec") << 8
                          << "Line 8: Syntax - poissonf(adult,fec"
                          << "Compile: 'poissonf(adult,fec' \nSyntax - poissonf(adult,fec\n-> line number 8";
  QTest::newRow("compiler's message")
      << pva_with("defvar adult = 25", "defvar juv = 25") << 25 << "Line 25: variable already declared"
      << "Compile: 'juv' \nvariable already declared\n-> line number 25";
  // The quoted expression has lost its spaces: "200 +" in the source is reported as "200+".
  QTest::newRow("operator at the end") << pva_with("defvar k = 200", "defvar k = 200 +") << 21
                                       << "Line 21: Syntax - 200+"
                                       << "Compile: '200+' \nSyntax - 200+\n-> line number 21";
}

void gedit_test::a_compile_error_lands_on_its_line_with_one_box() {
  QFETCH(QString, text);
  QFETCH(int, line);
  QFETCH(QString, status);
  QFETCH(QString, box);
  tform_kav window{kav_arguments{}};
  window.show();
  window.filenewExecute();
  code_edit& page = window.editor().page_editor(0);
  page.setPlainText(text);
  page.moveCursor(QTextCursor::End);
  box_closer boxes;
  // The error box opens inside compile(), so the box_closer has to exist before this call to
  // answer it.
  QVERIFY(!window.compile());
  QCOMPARE(boxes.texts, QStringList{box});
  QCOMPARE(page.cursor_line(), line);
  QCOMPARE(page.cursor_column(), 1);
  QCOMPARE(page.error_line(), line);
  const QList<QTextEdit::ExtraSelection> marks = page.extraSelections();
  QCOMPARE(marks.size(), 1);
  QCOMPARE(marks[0].cursor.blockNumber() + 1, line);
  // This property stretches the mark across the width of the view instead of covering just the
  // selected characters.
  QVERIFY(marks[0].format.property(QTextFormat::FullWidthSelection).toBool());
  QCOMPARE(window.editor().message_text(), status);
  // The box belongs to the editor, in front, where the line is shown.
  QCOMPARE(boxes.parents.size(), 1);
  QCOMPARE(boxes.parents[0], &window.editor());
}

void gedit_test::an_edit_or_a_good_compilation_clears_the_error() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  code_edit& page = window.editor().page_editor(0);
  page.setPlainText(pva_with("defvar k = 200", "defvar k = 200 +"));
  box_closer boxes;
  QVERIFY(!window.compile());
  QCOMPARE(page.error_line(), 21);
  QTest::keyClick(&page, Qt::Key_End);
  QTest::keyClick(&page, Qt::Key_Backspace);
  // Zero stands for no error. The mark has to go at the edit, before any new compilation.
  QCOMPARE(page.error_line(), 0);
  QVERIFY(page.extraSelections().isEmpty());
  // The line still ends in " " after the "+" went: it compiles.
  QVERIFY(window.compile());
  QCOMPARE(window.editor().message_text(), QString());
  // The single box is from the failed compilation; the good one opens none.
  QCOMPARE(boxes.texts.size(), 1);
}

void gedit_test::find_goes_both_ways_round_the_text_and_follows_the_case_switch() {
  QPlainTextEdit page;
  page.setPlainText(QStringLiteral("Fec = 1\nfec2 = fec\n"));
  // Gives the start and the text of the selection together, since the same word occurs at several
  // positions. The first line takes 8 characters with its line break, so the matches start at 0, 8
  // and 8 + 7 = 15.
  auto selected = [&page] {
    const QTextCursor c = page.textCursor();
    return QStringLiteral("%1:%2").arg(c.selectionStart()).arg(c.selectedText());
  };
  find_request fec{QStringLiteral("fec"), false, false};
  QVERIFY(find_in_page(page, fec));
  QCOMPARE(selected(), QStringLiteral("0:Fec"));
  // The search goes on from the match already selected, so repeating the same request moves to the
  // next one.
  QVERIFY(find_in_page(page, fec));
  QCOMPARE(selected(), QStringLiteral("8:fec"));
  QVERIFY(find_in_page(page, fec));
  QCOMPARE(selected(), QStringLiteral("15:fec"));
  QVERIFY(find_in_page(page, fec));  // round the end
  QCOMPARE(selected(), QStringLiteral("0:Fec"));
  fec.backward = true;
  QVERIFY(find_in_page(page, fec));  // round the start
  QCOMPARE(selected(), QStringLiteral("15:fec"));
  QVERIFY(find_in_page(page, fec));
  QCOMPARE(selected(), QStringLiteral("8:fec"));
  find_request exact{QStringLiteral("Fec"), false, true};
  // The cursor is on the match at 8 and the only exact "Fec" is at 0, so this forward search has
  // to wrap to reach it.
  QVERIFY(find_in_page(page, exact));
  QCOMPARE(selected(), QStringLiteral("0:Fec"));
  QVERIFY(find_in_page(page, exact));  // the only one
  QCOMPARE(selected(), QStringLiteral("0:Fec"));
  QVERIFY(!find_in_page(page, find_request{QStringLiteral("FEC2"), false, true}));
  QCOMPARE(selected(), QStringLiteral("0:Fec"));  // not moved
}

void gedit_test::replace_and_replace_all_are_undone_by_undo() {
  QPlainTextEdit page;
  page.setPlainText(QStringLiteral("fec = 1\nFec2 = fec\n"));
  const find_request fec{QStringLiteral("fec"), false, false};
  // Nothing selected: Replace finds first, replaces, selects the next.
  QVERIFY(replace_in_page(page, fec, QStringLiteral("f")));
  QCOMPARE(page.toPlainText(), QStringLiteral("f = 1\nFec2 = fec\n"));
  QCOMPARE(page.textCursor().selectedText(), QStringLiteral("Fec"));
  page.undo();
  QCOMPARE(page.toPlainText(), QStringLiteral("fec = 1\nFec2 = fec\n"));
  // Replace all: every one, the replacement holding the text found, and
  // one Undo takes them all back.
  QCOMPARE(replace_all_in_page(page, fec, QStringLiteral("fecx")), 3);
  QCOMPARE(page.toPlainText(), QStringLiteral("fecx = 1\nfecx2 = fecx\n"));
  page.undo();
  QCOMPARE(page.toPlainText(), QStringLiteral("fec = 1\nFec2 = fec\n"));
  const find_request exact{QStringLiteral("fec"), false, true};
  // An empty replacement deletes the matches. With case respected "Fec2" stays, so the count is 2
  // and not 3.
  QCOMPARE(replace_all_in_page(page, exact, QString()), 2);
  QCOMPARE(page.toPlainText(), QStringLiteral(" = 1\nFec2 = \n"));
  QCOMPARE(replace_all_in_page(page, exact, QStringLiteral("x")), 0);
}

void gedit_test::the_find_bar_opens_on_ctrl_f_with_the_selection() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  tform_edit& editor = window.editor();
  editor.activateWindow();
  // Keyboard shortcuts of a window act while it is active, so Ctrl+F below depends on this wait.
  QVERIFY(QTest::qWaitForWindowActive(&editor));
  code_edit& page = editor.page_editor(0);
  page.setPlainText(QStringLiteral("defvar fec = 1\ndefvar s = fec\n"));
  QTextCursor cursor(page.document());
  // "defvar " takes 7 characters, so positions 7 to 10 cover "fec". KeepAnchor holds the start
  // while the end moves.
  cursor.setPosition(7);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  page.setTextCursor(cursor);
  page.setFocus();
  // isHidden() reports the bar's own state, whereas isVisible() would also depend on the windows
  // around it.
  QVERIFY(editor.finder().isHidden());
  QTest::keyClick(&page, Qt::Key_F, Qt::ControlModifier);
  QVERIFY(!editor.finder().isHidden());
  QCOMPARE(editor.finder().find_field().text(), QStringLiteral("fec"));
  editor.finder().find_next();
  // The first line is 15 characters long with its line break and "defvar s = " adds 11, so the
  // next "fec" starts at 26.
  QCOMPARE(page.textCursor().selectionStart(), 26);
  editor.finder().find_field().setText(QStringLiteral("nothing"));
  editor.finder().find_next();
  QCOMPARE(editor.message_text(), QStringLiteral("'nothing' not found"));
  editor.finder().find_field().setText(QStringLiteral("defvar"));
  editor.finder().replace_field().setText(QStringLiteral("DEFVAR"));
  editor.finder().replace_all();
  QCOMPARE(editor.message_text(), QStringLiteral("2 replaced"));
  QCOMPARE(page.toPlainText(), QStringLiteral("DEFVAR fec = 1\nDEFVAR s = fec\n"));
  QTest::keyClick(&editor.finder().find_field(), Qt::Key_Escape);
  QVERIFY(editor.finder().isHidden());
}

void gedit_test::undo_and_redo_follow_the_active_page() {
  const QString first = path("one.kav");
  write_file(first, "text one\n");
  tform_kav window{kav_arguments{}};
  box_closer boxes;
  boxes.answer_files({first});
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  QAction* undo = editor_action(editor, QStringLiteral("Edit"), QStringLiteral("Undo"));
  QAction* redo = editor_action(editor, QStringLiteral("Edit"), QStringLiteral("Redo"));
  // Comparing with the address of the editor's own action also rules out null, so the pointer can
  // be used below.
  QCOMPARE(undo, &editor.undo_action());
  QCOMPARE(redo, &editor.redo_action());
  // Loading a file must not count as an edit, or Undo could empty a page that was just opened.
  QVERIFY(!undo->isEnabled());
  QVERIFY(!redo->isEnabled());
  code_edit& page = editor.page_editor(0);
  page.moveCursor(QTextCursor::End);
  QTest::keyClicks(&page, QStringLiteral("more"));
  QVERIFY(undo->isEnabled());
  // Typing without a break is merged into one undo step, so a single Undo removes all four letters
  // and leaves nothing more to undo.
  undo->trigger();
  QCOMPARE(page.toPlainText(), QStringLiteral("text one\n"));
  QCOMPARE(editor.source_text(), QStringLiteral("text one\n"));
  QVERIFY(!undo->isEnabled());
  QVERIFY(redo->isEnabled());
  redo->trigger();
  QCOMPARE(editor.source_text(), QStringLiteral("text one\nmore"));
  // A new page has nothing to undo; back on the first, Undo is there again.
  window.filenewExecute();
  QVERIFY(!undo->isEnabled());
  editor.pages().setCurrentIndex(0);
  // Each page keeps its own history in its document; the two shared actions have to take their
  // enabled state from the page that becomes current.
  QVERIFY(undo->isEnabled());
}

void gedit_test::a_tab_is_marked_while_its_page_is_unsaved() {
  const QString first = path("one.kav");
  write_file(first, "text one\n");
  tform_kav window{kav_arguments{}};
  box_closer boxes;
  // The first name is for opening and the second for Save As. The plain Save in between writes to
  // one.kav and takes no answer.
  boxes.answer_files({first, path("two.kav")});
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("one.kav"));
  type_text(editor.page_editor(0), QStringLiteral("changed\n"));
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("*one.kav"));
  window.filesaveExecute();
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("one.kav"));
  // Undo back to the saved text clears the mark too.
  type_text(editor.page_editor(0), QStringLiteral("again\n"));
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("*one.kav"));
  // The document remembers the state at the last save, so undoing back to it clears the modified
  // flag, and the tab mark follows that flag.
  editor.page_editor(0).undo();
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("one.kav"));
  // Save As names the page afresh, unmarked.
  type_text(editor.page_editor(0), QStringLiteral("other\n"));
  // two.kav does not exist yet, so no overwrite question comes up and no box answer is queued.
  QVERIFY(window.filesaveasExecute());
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("two.kav"));
}

void gedit_test::the_keys_of_the_actions_are_set_and_do_not_clash() {
  tform_kav window{kav_arguments{}};
  tform_edit& editor = window.editor();
  // The standard keys resolve to the platform's own binding, while Compile and Redo are expected
  // to be the same keys everywhere.
  const std::pair<const char*, QKeySequence> editor_keys[] = {
      {"Open", QKeySequence::Open},      {"Save", QKeySequence::Save},
      {"Compile", QKeySequence(Qt::Key_F9)}, {"Find / Replace", QKeySequence::Find},
      {"Undo", QKeySequence::Undo},      {"Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}};
  for (const auto& [entry, key] : editor_keys) {
    bool found = false;
    for (const char* menu : {"File", "Edit"}) {
      if (QAction* action = editor_action(editor, QString::fromLatin1(menu), QString::fromLatin1(entry))) {
        QCOMPARE(action->shortcut(), key);
        found = true;
      }
    }
    // An entry found in neither menu fails here with its name; without the flag a missing action
    // would pass unnoticed.
    QVERIFY2(found, entry);
  }
  // No key starts two actions of one window, nor clashes with Compile's,
  // Run's and Monte Carlo's, which work from every window.
  QList<QKeySequence> application_keys;
  for (QAction* action : window.findChildren<QAction*>())
    if (action->shortcutContext() == Qt::ApplicationShortcut) application_keys << action->shortcuts();
  // The order of the actions in the object tree does not matter, so the keys are sorted before
  // comparing. A key registered twice makes the list longer and fails the comparison, as does a
  // new application-wide key not added to the list.
  std::sort(application_keys.begin(), application_keys.end());
  QCOMPARE(application_keys, (QList<QKeySequence>{QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F6),
                                                  QKeySequence(Qt::Key_F9)}));
  for (QWidget* owner : std::initializer_list<QWidget*>{&window, &editor}) {
    // Each window starts from the application-wide keys, so a window's own key may not repeat one
    // of them. The two windows may share a key such as Save, because the list starts anew for
    // each.
    QList<QKeySequence> seen = application_keys;
    for (QAction* action : owner->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
      // The editor's Compile shows the key the main window's takes.
      if (action->shortcutContext() != Qt::WindowShortcut) continue;
      // shortcuts() returns the alternative bindings too, so a clash on a second key of an action
      // is also caught.
      for (const QKeySequence& key : action->shortcuts()) {
        QVERIFY2(!seen.contains(key), qPrintable(key.toString()));
        seen << key;
      }
    }
  }
}

}  // namespace kav::testing

// Supplies main() with a QApplication and runs the tests. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kav::testing::gedit_test)
#include "gedit_test.moc"
