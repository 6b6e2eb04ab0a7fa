// The model files opened or saved last, newest first, for the File menus'
// "Recent files": kept in kav's settings, at most eight, a file named once;
// a file that no longer exists is dropped when the list is read.
#pragma once

#include <QStringList>

class QSettings;

namespace kav {

inline constexpr int recent_files_max = 8;

// The list with `file` first, named once, cut to recent_files_max.
QStringList with_recent_file(QStringList files, const QString& file);

// The files of the list that still exist, in order.
QStringList existing_files(const QStringList& files);

// The list as kept in the settings, without the files that are gone (and
// kept so).
QStringList read_recent_files(QSettings& settings);
void write_recent_files(QSettings& settings, const QStringList& files);

}  // namespace kav
