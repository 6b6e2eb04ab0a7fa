// What the main window keeps from one start of kav to the next, in kav's
// settings file: the places of its windows and the model files opened or
// saved last. A batch keeps nothing and reads nothing: what it does must
// not depend on, nor change, a person's settings.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "gedit.h"
#include "ggraph.h"
#include "gkav.h"
#include "grecent_files.h"
#include "gtext.h"
#include "gwindow_places.h"

namespace kav {

void tform_kav::open_settings(const QString& file) {
  if (file.isEmpty() || batch_mode_) return;
  settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
  recent_files_ = read_recent_files(*settings_);
  restore_window_places();
  if (model_named_) note_recent_file(model_file_);
}

std::vector<std::pair<QString, QWidget*>> tform_kav::placed_windows() {
  std::vector<std::pair<QString, QWidget*>> windows{{QStringLiteral("main"), this},
                                                    {QStringLiteral("editor"), editor_.get()}};
  for (int n = 1; n <= text_window_count; ++n)
    windows.emplace_back(QStringLiteral("text%1").arg(n), &text_window(n));
  for (int32_t n = 1; n <= graph_window_count; ++n)
    windows.emplace_back(QStringLiteral("graph%1").arg(n), &graph_form(n));
  return windows;
}

void tform_kav::restore_window_places() {
  if (!settings_) return;
  for (auto& [key, window] : placed_windows()) restore_place(*settings_, key, *window);
}

void tform_kav::remember_window_places() {
  if (!settings_) return;
  // The windows in use when kav closes; the place of one closed before
  // stays as an earlier session left it, and one never shown keeps its
  // design place and the cascade.
  for (auto& [key, window] : placed_windows())
    if (window->isVisible()) remember_place(*settings_, key, *window);
  settings_->sync();
}

void tform_kav::note_recent_file(const QString& name) {
  if (batch_mode_ || name == QLatin1String(untitled_name)) return;
  recent_files_ = with_recent_file(recent_files(), QFileInfo(name).absoluteFilePath());
  if (settings_) write_recent_files(*settings_, recent_files_);
}

QStringList tform_kav::recent_files() {
  // Another kav may have changed the list since: the settings have the say.
  if (settings_) recent_files_ = read_recent_files(*settings_);
  else recent_files_ = existing_files(recent_files_);
  return recent_files_;
}

void tform_kav::fill_recent_menu(QMenu& menu) {
  menu.clear();
  const QStringList files = recent_files();
  int n = 0;
  for (const QString& file : files) {
    QAction* action = menu.addAction(QStringLiteral("&%1 %2").arg(++n).arg(QFileInfo(file).fileName()));
    action->setToolTip(file);
    action->setStatusTip(file);
    connect(action, &QAction::triggered, this, [this, file] { open_model_file(file); });
  }
  if (files.isEmpty()) menu.addAction(QStringLiteral("(none)"))->setEnabled(false);
}

}  // namespace kav
