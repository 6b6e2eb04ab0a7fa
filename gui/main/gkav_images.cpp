/*
 * Maps each action's image to a QIcon, either asked of the given style or painted on the spot. The
 * painted ones share one helper, which prepares a transparent pixmap and a dark pen and then runs
 * the picture's own lambda on it. Nothing is cached, so every call for a painted image makes a new
 * pixmap. QPixmap needs the application object to exist first.
 */
#include "gkav_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace kav {

namespace {
// The pictures below use fixed pixel coordinates within this square: another size would crop them
// or leave a margin, not scale them.
constexpr int icon_size = 32;

// Draws on a transparent square with a dark pen; `draw` paints the picture.
template <typename Draw>
QIcon drawn_icon(Draw draw) {
  QPixmap pixmap(icon_size, icon_size);
  // A new pixmap's contents are undefined, so it is cleared before painting starts.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  draw(painter);
  return QIcon(pixmap);
}

QIcon cut_icon() {
  return drawn_icon([](QPainter& p) {
    p.drawLine(10, 4, 20, 22);
    p.drawLine(22, 4, 12, 22);
    p.drawEllipse(QPointF(9, 25), 4, 4);
    p.drawEllipse(QPointF(23, 25), 4, 4);
  });
}

QIcon copy_icon() {
  return drawn_icon([](QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(5, 4, 14, 18);
    // Drawn second, its white fill hides the first sheet's corner where they overlap (x 13 to 19,
    // y 10 to 22).
    p.drawRect(13, 10, 14, 18);
  });
}

QIcon paste_icon() {
  return drawn_icon([](QPainter& p) {
    p.setBrush(QColor(205, 170, 110));
    p.drawRect(6, 6, 18, 22);
    p.setBrush(Qt::white);
    p.drawRect(11, 3, 8, 6);
    p.drawRect(14, 14, 14, 14);
  });
}

QIcon compile_icon() {
  return drawn_icon([](QPainter& p) {
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(6, 3, 20, 26);
    // Changed only after the sheet is drawn, so that its outline keeps the dark pen.
    p.setPen(QPen(QColor(0, 120, 0), 3));
    p.drawPolyline(QPolygon({QPoint(10, 17), QPoint(15, 23), QPoint(24, 9)}));
  });
}

QIcon montecarlo_icon() {
  return drawn_icon([](QPainter& p) {
    const QColor colours[] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 140, 0)};
    const int rises[][4] = {{20, 16, 18, 10}, {22, 20, 14, 16}, {24, 22, 24, 20}};
    for (int k = 0; k < 3; ++k) {
      p.setPen(QPen(colours[k], 2));
      // y grows downwards and the last height is raised by 6: the first curve runs through y 26,
      // 20, 16, 18 and 4.
      p.drawPolyline(QPolygon({QPoint(3, 26), QPoint(11, rises[k][0]), QPoint(18, rises[k][1]),
                               QPoint(24, rises[k][2]), QPoint(29, rises[k][3] - 6)}));
    }
  });
}

QIcon graph_icon() {
  return drawn_icon([](QPainter& p) {
    p.drawLine(4, 3, 4, 28);
    p.drawLine(4, 28, 29, 28);
    p.setPen(QPen(QColor(0, 0, 200), 2));
    p.drawPolyline(QPolygon({QPoint(5, 24), QPoint(11, 14), QPoint(17, 19), QPoint(23, 8),
                             QPoint(29, 12)}));
  });
}

QIcon text_icon() {
  return drawn_icon([](QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(5, 3, 22, 26);
    // Three lines, at y 9, 14 and 19; the next, 24, is past the limit.
    for (int y = 9; y <= 23; y += 5) p.drawLine(9, y, 23, y);
  });
}
}  // namespace

QIcon kav_icon(kav_image which, const QStyle& style) {
  switch (which) {
    case kav_image::file_new: return style.standardIcon(QStyle::SP_FileIcon);
    case kav_image::file_open: return style.standardIcon(QStyle::SP_DialogOpenButton);
    case kav_image::file_save: return style.standardIcon(QStyle::SP_DialogSaveButton);
    case kav_image::cut: return cut_icon();
    case kav_image::copy: return copy_icon();
    case kav_image::paste: return paste_icon();
    case kav_image::compile: return compile_icon();
    case kav_image::init: return style.standardIcon(QStyle::SP_MediaSkipBackward);
    case kav_image::run: return style.standardIcon(QStyle::SP_MediaPlay);
    case kav_image::montecarlo: return montecarlo_icon();
    case kav_image::properties: return style.standardIcon(QStyle::SP_FileDialogInfoView);
    case kav_image::variables: return style.standardIcon(QStyle::SP_FileDialogDetailedView);
    case kav_image::text: return text_icon();
    case kav_image::graph: return graph_icon();
  }
  // Reached only by a value outside the enumeration; the icon is then null.
  return QIcon();
}

}  // namespace kav
