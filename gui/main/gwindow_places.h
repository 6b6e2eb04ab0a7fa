// Where kav's windows stand from one start to the next: the geometry of
// each window is kept under a key of its own in kav's settings when the
// program closes, and given back when the windows are made. A place saved
// on a screen that has gone, or larger than the screen now, is brought
// back onto the screen.
#pragma once

#include <QRect>
#include <QString>

class QSettings;
class QWidget;

namespace kav {

// `saved` within `available`: no larger than it, and moved (the least) so
// that the whole window is on it.
QRect fit_on_screen(const QRect& saved, const QRect& available);

// The window's geometry, kept as windows/<key>.
void remember_place(QSettings& settings, const QString& key, const QWidget& window);

// The geometry kept as windows/<key>, fitted to the screen it is nearest
// to; false, the window left where it is, when there is none.
bool restore_place(const QSettings& settings, const QString& key, QWidget& window);

}  // namespace kav
