// The model editor: pages, the source text, the file actions and the
// questions about unsaved changes.
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "box_closer.h"
#include "gedit.h"
#include "gkav.h"

namespace kav::testing {

namespace {
void write_file(const QString& name, const QByteArray& text) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Replaces a page's text as typing would (the page becomes modified).
void type_text(QPlainTextEdit& page, const QString& text) {
  page.selectAll();
  page.insertPlainText(text);
}

QByteArray read_file(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll();
}
}  // namespace

class gedit_test final : public QObject {
  Q_OBJECT
 private slots:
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

 private:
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
  boxes.answer_files({chosen});
  window.filesaveExecute();
  QCOMPARE(boxes.chosen_files, QStringList{chosen});
  QCOMPARE(read_file(chosen), QByteArray("defmod m(1)\n"));
  QCOMPARE(window.model_file(), chosen);
  QCOMPARE(editor.pages().tabText(0), QStringLiteral("first.kav"));
  QCOMPARE(editor.pages().tabToolTip(0), chosen);
  QCOMPARE(editor.status_text(), chosen);
  QVERIFY(!editor.page_editor(0).document()->isModified());

  // A named file is saved without a dialog.
  type_text(editor.page_editor(0), QStringLiteral("changed\n"));
  window.filesaveExecute();
  QCOMPARE(boxes.chosen_files.size(), 1);
  QCOMPARE(read_file(chosen), QByteArray("changed\n"));
  QVERIFY(boxes.texts.isEmpty());
}

void gedit_test::save_as_asks_before_overwriting_a_file() {
  const QString existing = path("old.kav");
  write_file(existing, "old text\n");
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  type_text(window.editor().page_editor(0), QStringLiteral("new text\n"));

  box_closer boxes;
  boxes.answer_files({existing, existing});
  boxes.answer_boxes({QMessageBox::No, QMessageBox::Yes});
  QVERIFY(!window.filesaveasExecute());
  QCOMPARE(read_file(existing), QByteArray("old text\n"));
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
  window.fileopenExecute();
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  QCOMPARE(editor.pages().count(), 2);
  QCOMPARE(editor.pages().currentIndex(), 1);
  QCOMPARE(window.model_file(), second);
  QCOMPARE(editor.source_text(), QStringLiteral("text two\n"));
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
  QTRY_VERIFY(window.editor().isActiveWindow());
  QCOMPARE(window.status_panel(0), QStringLiteral("one.kav"));
  QCOMPARE(window.editor().status_text(), first);
}

void gedit_test::typing_in_a_page_changes_the_source_text() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
  tform_edit& editor = window.editor();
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

  boxes.answer_boxes({QMessageBox::Cancel});
  editor.file_closeExecute();
  QVERIFY(editor.pages().isTabVisible(1));
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save file %1 ?").arg(second)});

  boxes.answer_boxes({QMessageBox::Yes});
  editor.file_closeExecute();
  QCOMPARE(read_file(second), QByteArray("changed two\n"));
  QVERIFY(!editor.pages().isTabVisible(1));
  QCOMPARE(editor.page_editor(1).toPlainText(), QString());
  QCOMPARE(editor.pages().count(), 2);  // a closed page stays, hidden
  QCOMPARE(editor.source_text(), QStringLiteral("text one\n"));
  QCOMPARE(window.model_file(), first);

  // Closing the last page leaves nothing to compile.
  editor.file_closeExecute();
  QVERIFY(!editor.has_active_page());
  QCOMPARE(editor.source_text(), QString());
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
  QVERIFY(!window.close());
  QVERIFY(window.isVisible());
  QVERIFY(window.editor().isVisible());
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Save file %1 ?").arg(first)});

  boxes.answer_boxes({QMessageBox::No});
  QVERIFY(window.close());
  QVERIFY(!window.editor().isVisible());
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
  boxes.answer_files({chosen});
  QVERIFY(window.close());
  QCOMPARE(boxes.texts, QStringList{"Save file untitled.kav ?"});
  QCOMPARE(read_file(chosen), QByteArray("untitled text\n"));
}

void gedit_test::the_editor_refuses_its_own_close_box() {
  tform_kav window{kav_arguments{}};
  window.filenewExecute();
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
  boxes.answer_files({good, bad});
  window.fileopenExecute();
  window.fileopenExecute();
  tform_edit& editor = window.editor();
  editor.file_compilExecute();
  QVERIFY(!window.compiled());
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Compile: 'defvar n = 3' ")));
  editor.pages().setCurrentIndex(0);
  editor.file_compilExecute();
  QVERIFY(window.compiled());
  QCOMPARE(window.status_panel(0), QStringLiteral("good.kav"));
  QCOMPARE(editor.status_text(), good);
}

}  // namespace kav::testing

QTEST_MAIN(kav::testing::gedit_test)
#include "gedit_test.moc"
