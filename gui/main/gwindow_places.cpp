/*
 * Stores each window's geometry under its key and, on restoring, picks a screen by the centre of
 * the saved rectangle, shrinks the rectangle to that screen's available area and then shifts it
 * inside.
 */
#include "gwindow_places.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace kav {

namespace {
QString settings_key(const QString& key) { return QStringLiteral("windows/") + key; }

// The area of the screen the rectangle's centre is on, or else of the
// primary screen.
QRect available_area(const QRect& place) {
  const QScreen* screen = QGuiApplication::screenAt(place.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : place;
}

int fit_start(int start, int length, int area_start, int area_length) {
  // std::clamp needs its upper bound at or above the lower, so length must already be cut to
  // area_length. In an area from 0 to 1920, a window 600 wide saved at 1500 starts at 1320.
  return std::clamp(start, area_start, area_start + area_length - length);
}
}  // namespace

QRect fit_on_screen(const QRect& saved, const QRect& available) {
  if (available.isEmpty()) return saved;
  const int width = std::min(saved.width(), available.width());
  const int height = std::min(saved.height(), available.height());
  return QRect(fit_start(saved.x(), width, available.x(), available.width()),
               fit_start(saved.y(), height, available.y(), available.height()), width, height);
}

void remember_place(QSettings& settings, const QString& key, const QWidget& window) {
  settings.setValue(settings_key(key), window.geometry());
}

bool restore_place(const QSettings& settings, const QString& key, QWidget& window) {
  const QRect saved = settings.value(settings_key(key)).toRect();
  // A missing key gives a null QRect, which is not valid.
  if (!saved.isValid()) return false;
  window.setGeometry(fit_on_screen(saved, available_area(saved)));
  return true;
}

}  // namespace kav
