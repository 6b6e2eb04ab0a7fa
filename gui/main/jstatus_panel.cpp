#include "jstatus_panel.h"

#include <QLabel>
#include <QString>
#include <algorithm>

namespace kav {

namespace {
// Room on either side of the text inside the sunken frame.
constexpr int text_padding = 6;
}  // namespace

int panel_width_for(const QLabel& panel, const QString& text) {
  return panel.fontMetrics().horizontalAdvance(text) + 2 * panel.frameWidth() + 2 * panel.margin() +
         text_padding;
}

void set_panel_text(QLabel& panel, const QString& text, int design_width) {
  panel.setText(text);
  const int width = std::max(design_width, panel_width_for(panel, text));
  panel.setMinimumWidth(width);
  panel.setMaximumWidth(width);
}

void set_stretch_panel_text(QLabel& panel, const QString& text) {
  panel.setText(text);
  panel.setToolTip(text);
}

}  // namespace kav
