// The images of the main window's actions, shared by the editor's toolbar
// and menus: Qt's standard icons where one fits, simple drawn ones
// otherwise.
#pragma once

#include <QIcon>

class QStyle;

namespace kav {

enum class kav_image {
  file_new, file_open, file_save, cut, copy, paste, compile, init, run, montecarlo,
  properties, variables, text, graph
};

QIcon kav_icon(kav_image which, const QStyle& style);

}  // namespace kav
