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

#include "gkav.h"
#include "gkav_images.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect editor_design(436, 74, 518, 616);
constexpr int status_widths[2] = {300, 120};
const char* const file_property = "kav_file";  // a page editor's full file name
}  // namespace

tform_edit::tform_edit(tform_kav& main) : main_(main) {
  setWindowTitle(QStringLiteral("MODEL FILE"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  setCentralWidget(PageControl1);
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
  file->addActions({file_new, file_open, file_save, file_saveas, file_close});
  file->addSeparator();
  file->addAction(file_compil);
  file->addSeparator();
  file->addAction(file_exit);
  menuBar()->addMenu(QStringLiteral("Edit"))->addActions({edit_cut, edit_copy, edit_paste});

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setMovable(false);
  tools->setIconSize(QSize(20, 20));
  tools->addActions({file_new, file_open, file_save});
  tools->addSeparator();
  tools->addActions({edit_cut, edit_copy, edit_paste});
  tools->addSeparator();
  tools->addAction(file_compil);
}

void tform_edit::newpage(const QString& name) {
  auto* page = new QPlainTextEdit(PageControl1);
  page->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  page->setFont(fixed);
  page->setPlainText(memo1);
  page->document()->setModified(false);
  page->setProperty(file_property, name);
  connect(page, &QPlainTextEdit::textChanged, this, [this, page] { memoChange(page); });
  const int index = PageControl1->addTab(page, QFileInfo(name).fileName());
  PageControl1->setTabToolTip(index, name);
  PageControl1->setCurrentIndex(index);
  status(name);
}

void tform_edit::status(const QString& name) { status_panels_[0]->setText(name); }

QString tform_edit::status_text() const { return status_panels_[0]->text(); }

bool tform_edit::has_active_page() const {
  const int index = PageControl1->currentIndex();
  return index >= 0 && PageControl1->isTabVisible(index);
}

QPlainTextEdit& tform_edit::page_editor(int i) const {
  return *static_cast<QPlainTextEdit*>(PageControl1->widget(i));
}

QString tform_edit::page_file(int i) const {
  return page_editor(i).property(file_property).toString();
}

void tform_edit::mark_active_saved() {
  if (has_active_page()) page_editor(PageControl1->currentIndex()).document()->setModified(false);
}

void tform_edit::rename_active(const QString& name) {
  if (!has_active_page()) return;
  const int index = PageControl1->currentIndex();
  page_editor(index).setProperty(file_property, name);
  PageControl1->setTabText(index, QFileInfo(name).fileName());
  PageControl1->setTabToolTip(index, name);
}

void tform_edit::memoChange(QPlainTextEdit* page) {
  if (PageControl1->currentWidget() != page) return;
  memo1 = page->toPlainText();
  status(page->property(file_property).toString());
}

void tform_edit::PageControl1Change(int index) {
  if (index < 0 || !PageControl1->isTabVisible(index)) return;
  memo1 = page_editor(index).toPlainText();
  main_.set_model_file(page_file(index));
  status(page_file(index));
}

bool tform_edit::ask_to_save(int index) {
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, QStringLiteral("MODEL FILE"),
      QStringLiteral("Save file %1 ?").arg(main_.model_file()),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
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
    const QSignalBlocker quiet(page);
    page.clear();
    page.document()->setModified(false);
  }
  PageControl1->setTabVisible(index, false);
  if (!has_active_page()) {
    memo1.clear();
    status(QString());
  }
}

void tform_edit::file_compilExecute() {
  main_.filecompileExecute();
  status(main_.model_file());
}

void tform_edit::file_exitExecute() { main_.fileexitExecute(); }

bool tform_edit::close_pages() {
  for (int i = 0; i < PageControl1->count(); ++i) {
    if (!PageControl1->isTabVisible(i) || !page_editor(i).document()->isModified()) continue;
    PageControl1->setCurrentIndex(i);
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
  if (close_allowed_) event->accept();
  else event->ignore();
}

}  // namespace kav
