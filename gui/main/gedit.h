// The model editor of kav (caption "MODEL FILE"): one page per open model
// file, each holding a plain-text editor. The source text memo1 always
// mirrors the active page; compilation reads it and Save writes it. The
// file actions are the main window's; the editor adds Close for a page and,
// when the program ends, asks about every page with unsaved changes.
//
// Pages are only added (New, Open) or hidden (Close): a hidden page stays
// in the page control, emptied and marked as saved. The editor window
// itself refuses to close until the main window lets it.
//
// A page shows line numbers; a tab's caption starts with "*" while its page
// has unsaved changes. A compile error marks its line on the active page,
// puts the cursor there and says the message in status panel 2, which
// also says what the find bar did; panel 1 shows the cursor's line and
// column. The Edit menu has Undo and Redo for the active page and opens
// the find-and-replace bar (Ctrl+F).
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>

#include "gcode_edit.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace kav {

class find_bar;
class tform_kav;

class tform_edit final : public QMainWindow {
  Q_OBJECT
 public:
  explicit tform_edit(tform_kav& main);

  const QString& source_text() const { return memo1; }
  void set_source_text(const QString& text) { memo1 = text; }

  // Adds a page for the file `name` holding the source text, marked as
  // saved, and makes it the active page.
  void newpage(const QString& name);
  // Status panel 0: a model file name with its folder.
  void status(const QString& name);
  QString status_text() const;

  // The active page, when one is shown.
  bool has_active_page() const;
  void mark_active_saved();
  // The active page now holds the file `name`: caption and hint follow.
  void rename_active(const QString& name);

  QTabWidget& pages() { return *PageControl1; }
  // The editor of page i.
  code_edit& page_editor(int i) const;
  // The full file name of page i.
  QString page_file(int i) const;

  // A compile error on line `line` of the active page: the line marked,
  // the cursor on it, the editor in front and `message` in panel 2.
  void show_compile_error(int line, const QString& message);
  // Status panel 2: what the last compilation or search said.
  void say(const QString& message);
  QString message_text() const;

  find_bar& finder() { return *find_bar_; }
  QAction& undo_action() { return *edit_undo_; }
  QAction& redo_action() { return *edit_redo_; }
  QMenu& recent_menu() { return *recent_menu_; }

  void file_closeExecute();
  void file_compilExecute();
  void file_exitExecute();

  // When the main window closes: asks about every page with unsaved
  // changes; false when the user cancelled (the program goes on).
  bool close_pages();
  // From now on the editor window may close.
  void allow_close() { close_allowed_ = true; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_actions();
  void create_edit_menu(const QList<QAction*>& clipboard_actions);
  void memoChange(QPlainTextEdit* page);
  void PageControl1Change(int index);
  // The caption of page i's tab: the file's name, after "*" while modified.
  void update_tab_caption(int index);
  void update_undo_actions();
  void show_cursor_place();
  QPlainTextEdit* active_page() const;
  // Asks "Save file ... ?"; saves on Yes. False on Cancel or a failed save.
  bool ask_to_save(int index);

  tform_kav& main_;
  QTabWidget* PageControl1 = nullptr;
  QString memo1;  // the source text: a mirror of the active page
  std::array<QLabel*, 3> status_panels_{};
  find_bar* find_bar_ = nullptr;
  QAction* edit_undo_ = nullptr;
  QAction* edit_redo_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  bool close_allowed_ = false;
};

}  // namespace kav
