/*
 * Keeps the recent files as one string list in the settings; reading drops vanished files, cuts
 * the list to its limit and writes it back only if that changed it.
 */
#include "grecent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace kav {

namespace {
const QString recent_key = QStringLiteral("recent_files");
}  // namespace

QStringList with_recent_file(QStringList files, const QString& file) {
  // Removing first moves a reopened file to the front: A, B, C with C gives C, A, B.
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > recent_files_max) files.removeLast();
  return files;
}

QStringList existing_files(const QStringList& files) {
  QStringList kept;
  for (const QString& file : files)
    if (QFileInfo(file).isFile()) kept << file;
  return kept;
}

QStringList read_recent_files(QSettings& settings) {
  const QStringList kept = settings.value(recent_key).toStringList();
  QStringList files = existing_files(kept);
  while (files.size() > recent_files_max) files.removeLast();
  if (files != kept) write_recent_files(settings, files);
  return files;
}

void write_recent_files(QSettings& settings, const QStringList& files) {
  settings.setValue(recent_key, files);
}

}  // namespace kav
