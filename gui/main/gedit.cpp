/*
 * Runs the model editor window: a tab per file, a find bar, menus, a toolbar and a three-part
 * status line. The text of the current page is mirrored in memo1 and its file name is passed to
 * the main window, on each tab change and, for the text, on each edit. Save, open and compile
 * commands go to the main window. Closing a page hides its tab instead of removing it, so code
 * that walks or uses pages must test visibility as well as the index. newpage takes its text from
 * memo1, which must be filled before the call.
 */
#include "gedit.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "gcode_edit.h"
#include "gfind_bar.h"
#include "gkav.h"
#include "gkav_images.h"
#include "jstatus_panel.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect editor_design(436, 74, 518, 616);
// Widths of the file name and cursor panels; the third panel, for messages, takes the rest of the
// bar.
constexpr int status_widths[2] = {300, 120};
// The name is kept on the editor widget itself, so it stays with its page whatever the tab's
// index.
const char* const file_property = "kav_file";  // a page editor's full file name
const QString modified_mark = QStringLiteral("*");
}  // namespace

tform_edit::tform_edit(tform_kav& main) : main_(main) {
  setWindowTitle(QStringLiteral("MODEL FILE"));
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PageControl1 = new QTabWidget(central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  column->addWidget(PageControl1, 1);
  // The bar gets a function rather than a page, so it can ask for whichever page is current at the
  // time of use.
  find_bar_ = new find_bar([this] { return active_page(); }, central);
  find_bar_->hide();
  column->addWidget(find_bar_);
  setCentralWidget(central);
  connect(find_bar_, &find_bar::message, this, &tform_edit::say);
  // Connected before the undo and redo actions exist, which works because an empty tab widget
  // sends no change; pages must not be added before create_actions has run.
  connect(PageControl1, &QTabWidget::currentChanged, this, &tform_edit::PageControl1Change);

  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = new QLabel(bar);
    status_panels_[static_cast<std::size_t>(i)] = panel;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i < 2) {
      panel->setFixedWidth(status_widths[i]);
      bar->addWidget(panel);
    } else {
      bar->addWidget(panel, 1);
    }
  }
  create_actions();
  place_window(*this, editor_design);
}

void tform_edit::create_actions() {
  const QStyle& look = *style();
  auto make = [this](const char* caption, const char* hint = nullptr) {
    auto* action = new QAction(QString::fromLatin1(caption), this);
    if (hint != nullptr) action->setToolTip(QString::fromLatin1(hint));
    return action;
  };
  QAction* file_new = make("New", "new model file");
  QAction* file_open = make("Open", "open model file");
  QAction* file_save = make("Save", "save model file");
  QAction* file_saveas = make("Save As");
  QAction* file_close = make("Close");
  QAction* file_compil = make("Compile", "compile model file");
  QAction* file_exit = make("Exit");
  QAction* edit_cut = make("Cut", "Cut");
  QAction* edit_copy = make("Copy", "Copy");
  QAction* edit_paste = make("Paste", "Paste");
  file_new->setIcon(kav_icon(kav_image::file_new, look));
  file_open->setIcon(kav_icon(kav_image::file_open, look));
  file_save->setIcon(kav_icon(kav_image::file_save, look));
  file_compil->setIcon(kav_icon(kav_image::compile, look));
  edit_cut->setIcon(kav_icon(kav_image::cut, look));
  edit_copy->setIcon(kav_icon(kav_image::copy, look));
  edit_paste->setIcon(kav_icon(kav_image::paste, look));
  edit_cut->setShortcut(QKeySequence::Cut);
  edit_copy->setShortcut(QKeySequence::Copy);
  edit_paste->setShortcut(QKeySequence::Paste);
  file_new->setShortcut(QKeySequence::New);
  file_open->setShortcut(QKeySequence::Open);
  file_save->setShortcut(QKeySequence::Save);
  // The main window's Compile takes the key in every window; this one only
  // shows it in the menu.
  file_compil->setShortcut(compile_key);
  file_compil->setShortcutContext(Qt::WidgetShortcut);

  connect(file_new, &QAction::triggered, this, [this] { main_.filenewExecute(); });
  connect(file_open, &QAction::triggered, this, [this] { main_.fileopenExecute(); });
  connect(file_save, &QAction::triggered, this, [this] { main_.filesaveExecute(); });
  connect(file_saveas, &QAction::triggered, this, [this] { main_.filesaveasExecute(); });
  connect(file_close, &QAction::triggered, this, &tform_edit::file_closeExecute);
  connect(file_compil, &QAction::triggered, this, &tform_edit::file_compilExecute);
  connect(file_exit, &QAction::triggered, this, &tform_edit::file_exitExecute);
  connect(edit_cut, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::cut); });
  connect(edit_copy, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::copy); });
  connect(edit_paste, &QAction::triggered, this, [] { clipboard_on_focus(clipboard_op::paste); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addActions({file_new, file_open});
  recent_menu_ = file->addMenu(QStringLiteral("Recent files"));
  recent_menu_->setObjectName(QStringLiteral("recent_files"));
  // The list is refilled each time the submenu is about to open, so it needs no update when a file
  // is opened or saved.
  connect(recent_menu_, &QMenu::aboutToShow, this, [this] { main_.fill_recent_menu(*recent_menu_); });
  file->addActions({file_save, file_saveas, file_close});
  file->addSeparator();
  file->addAction(file_compil);
  file->addSeparator();
  file->addAction(file_exit);
  create_edit_menu({edit_cut, edit_copy, edit_paste});

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  tools->addActions({file_new, file_open, file_save});
  tools->addSeparator();
  tools->addActions({edit_cut, edit_copy, edit_paste});
  tools->addSeparator();
  tools->addAction(file_compil);
}

void tform_edit::create_edit_menu(const QList<QAction*>& clipboard_actions) {
  edit_undo_ = new QAction(QStringLiteral("Undo"), this);
  edit_redo_ = new QAction(QStringLiteral("Redo"), this);
  edit_undo_->setShortcut(QKeySequence::Undo);
  // Ctrl+Shift+Z, and Ctrl+Y as well, whatever the desktop's habit.
  edit_redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  auto* edit_find = new QAction(QStringLiteral("Find / Replace"), this);
  auto* find_next = new QAction(QStringLiteral("Find next"), this);
  auto* find_previous = new QAction(QStringLiteral("Find previous"), this);
  edit_find->setShortcut(QKeySequence::Find);
  find_next->setShortcut(QKeySequence(Qt::Key_F3));
  find_previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  // The page is looked up when the action fires, not when it is connected, so one action serves
  // all tabs and does nothing when no page is active.
  connect(edit_undo_, &QAction::triggered, this, [this] {
    if (QPlainTextEdit* page = active_page()) page->undo();
  });
  connect(edit_redo_, &QAction::triggered, this, [this] {
    if (QPlainTextEdit* page = active_page()) page->redo();
  });
  connect(edit_find, &QAction::triggered, find_bar_, &find_bar::open_bar);
  connect(find_next, &QAction::triggered, find_bar_, &find_bar::find_next);
  connect(find_previous, &QAction::triggered, find_bar_, &find_bar::find_previous);
  // Needs both actions created; with no page yet it leaves them disabled.
  update_undo_actions();

  QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
  edit->addActions({edit_undo_, edit_redo_});
  edit->addSeparator();
  edit->addActions(clipboard_actions);
  edit->addSeparator();
  edit->addActions({edit_find, find_next, find_previous});
}

void tform_edit::newpage(const QString& name) {
  auto* page = new code_edit(PageControl1);
  // The text is loaded before any signal is connected, so filling the page does not count as an
  // edit and does not run memoChange.
  page->setPlainText(memo1);
  page->document()->setModified(false);
  // Must be set before addTab: the first tab added becomes current at once, and PageControl1Change
  // then reads the file name from this property.
  page->setProperty(file_property, name);
  connect(page, &QPlainTextEdit::textChanged, this, [this, page] { memoChange(page); });
  connect(page, &QPlainTextEdit::cursorPositionChanged, this, &tform_edit::show_cursor_place);
  connect(page, &QPlainTextEdit::undoAvailable, this, &tform_edit::update_undo_actions);
  connect(page, &QPlainTextEdit::redoAvailable, this, &tform_edit::update_undo_actions);
  // The index is looked up when the signal arrives, and the caption gains or loses its star as the
  // document's modified state flips.
  connect(page->document(), &QTextDocument::modificationChanged, this,
          [this, page] { update_tab_caption(PageControl1->indexOf(page)); });
  const int index = PageControl1->addTab(page, QFileInfo(name).fileName());
  PageControl1->setTabToolTip(index, name);
  // Making the new tab current runs PageControl1Change if it was not current already, which passes
  // the new file name to the main window.
  PageControl1->setCurrentIndex(index);
  status(name);
}

void tform_edit::update_tab_caption(int index) {
  // indexOf gives -1 for a page that is not in the tab widget, and there is then no caption to
  // change.
  if (index < 0) return;
  const QString name = QFileInfo(page_file(index)).fileName();
  PageControl1->setTabText(index, page_editor(index).document()->isModified() ? modified_mark + name : name);
}

QPlainTextEdit* tform_edit::active_page() const {
  return has_active_page() ? &page_editor(PageControl1->currentIndex()) : nullptr;
}

// Reads the state from the active page's document, so it must run after anything that changes
// which page is active, not just after edits.
void tform_edit::update_undo_actions() {
  const QPlainTextEdit* page = active_page();
  edit_undo_->setEnabled(page != nullptr && page->document()->isUndoAvailable());
  edit_redo_->setEnabled(page != nullptr && page->document()->isRedoAvailable());
}

void tform_edit::show_cursor_place() {
  // The cast holds because newpage adds code_edit pages only; a null page stays null and empties
  // the panel.
  const code_edit* page = static_cast<const code_edit*>(active_page());
  status_panels_[1]->setText(page == nullptr ? QString()
                                             : QStringLiteral("Line %1, col %2")
                                                   .arg(page->cursor_line())
                                                   .arg(page->cursor_column()));
}

void tform_edit::show_compile_error(int line, const QString& message) {
  if (isHidden()) show();
  raise();
  activateWindow();
  if (code_edit* page = static_cast<code_edit*>(active_page())) {
    page->mark_error_line(line);
    page->setFocus();
    line = page->error_line();
  }
  say(QStringLiteral("Line %1: %2").arg(line).arg(message));
}

void tform_edit::say(const QString& message) { set_stretch_panel_text(*status_panels_[2], message); }

QString tform_edit::message_text() const { return status_panels_[2]->text(); }

void tform_edit::status(const QString& name) { status_panels_[0]->setText(name); }

QString tform_edit::status_text() const { return status_panels_[0]->text(); }

// A valid index is not enough, since a closed page keeps its place in the tab widget with its tab
// hidden.
bool tform_edit::has_active_page() const {
  const int index = PageControl1->currentIndex();
  return index >= 0 && PageControl1->isTabVisible(index);
}

// The caller must pass an index within the tab count; there is no check here, and the widget is
// dereferenced directly.
code_edit& tform_edit::page_editor(int i) const { return *static_cast<code_edit*>(PageControl1->widget(i)); }

QString tform_edit::page_file(int i) const {
  return page_editor(i).property(file_property).toString();
}

void tform_edit::mark_active_saved() {
  // Clearing the flag also removes the star, through the modificationChanged connection made in
  // newpage.
  if (has_active_page()) page_editor(PageControl1->currentIndex()).document()->setModified(false);
}

void tform_edit::rename_active(const QString& name) {
  if (!has_active_page()) return;
  const int index = PageControl1->currentIndex();
  page_editor(index).setProperty(file_property, name);
  // A new name alone does not flip the modified state, so no signal would refresh the caption; it
  // is redone by hand after the property is set.
  update_tab_caption(index);
  PageControl1->setTabToolTip(index, name);
}

void tform_edit::memoChange(QPlainTextEdit* page) {
  // A change in a page that is not current must not overwrite memo1, which mirrors the current
  // page alone.
  if (PageControl1->currentWidget() != page) return;
  memo1 = page->toPlainText();
  status(page->property(file_property).toString());
}

void tform_edit::PageControl1Change(int index) {
  // These two come before the early return so that undo, redo and the cursor panel are also reset
  // when no page is left.
  update_undo_actions();
  show_cursor_place();
  if (index < 0 || !PageControl1->isTabVisible(index)) return;
  memo1 = page_editor(index).toPlainText();
  main_.set_model_file(page_file(index));
  status(page_file(index));
}

// True means the caller may go on, after a save or a No; false means stop, after Cancel or a
// failed save. The question and the save use the main window's file name while the text comes from
// the page at index, so that page must be the current one when this is called.
bool tform_edit::ask_to_save(int index) {
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, QStringLiteral("MODEL FILE"),
      QStringLiteral("Save file %1 ?").arg(main_.model_file()),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  // An untitled page has no file to write to yet, so the outcome of Save As becomes the answer.
  if (main_.model_file() == QLatin1String(untitled_name)) return main_.filesaveasExecute();
  if (!main_.save_text(main_.model_file(), page_editor(index).toPlainText())) return false;
  page_editor(index).document()->setModified(false);
  return true;
}

void tform_edit::file_closeExecute() {
  if (!has_active_page()) return;
  const int index = PageControl1->currentIndex();
  QPlainTextEdit& page = page_editor(index);
  if (page.document()->isModified() && !ask_to_save(index)) return;
  {
    // With the page's signals blocked, emptying it does not reach memoChange or the undo slots.
    // The document is a separate object and still reports its modified state, so the star goes
    // away. The block ends with this scope, before the tab is hidden.
    const QSignalBlocker quiet(page);
    page.clear();
    page.document()->setModified(false);
  }
  // Hiding the current tab can make another one current, and PageControl1Change then loads that
  // page into memo1.
  PageControl1->setTabVisible(index, false);
  update_undo_actions();
  // Asked again after the hiding: the mirrored text and the file name are cleared only when no
  // visible page took over.
  if (!has_active_page()) {
    memo1.clear();
    status(QString());
  }
}

void tform_edit::file_compilExecute() {
  main_.filecompileExecute();
  // The name is read after the compile call, so the panel shows the one the main window holds by
  // then.
  status(main_.model_file());
}

void tform_edit::file_exitExecute() { main_.fileexitExecute(); }

// Asks about each modified page in tab order and stops at the first refusal. With three modified
// pages and Cancel on the second, the first has already been dealt with, the third is never asked
// about, and the result is false.
bool tform_edit::close_pages() {
  for (int i = 0; i < PageControl1->count(); ++i) {
    if (!PageControl1->isTabVisible(i) || !page_editor(i).document()->isModified()) continue;
    PageControl1->setCurrentIndex(i);
    // Set explicitly because setCurrentIndex sends no signal when the page is already current, and
    // ask_to_save goes by the main window's name.
    main_.set_model_file(page_file(i));
    if (!ask_to_save(i)) return false;
  }
  return true;
}

void tform_edit::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  status(main_.model_file());
}

void tform_edit::closeEvent(QCloseEvent* event) {
  // An ignored close event leaves the window open, so it closes only once close_allowed_ is set.
  if (close_allowed_) event->accept();
  else event->ignore();
}

}  // namespace kav
