// The text of a status-bar panel. A panel never cuts its text: a cut
// "Dt = 2000" reads "Dt = 200", a wrong number. Panels of a design width
// widen to their text (the design width stays the least); a panel that
// takes the rest of the bar shows its whole text as its tooltip too, for
// when the window is narrower than the text.
#pragma once

class QLabel;
class QString;

namespace kav {

// The panel shows `text` and is at least `design_width` pixels wide, and as
// wide as its text needs.
void set_panel_text(QLabel& panel, const QString& text, int design_width);

// The panel that stretches over the rest of the bar shows `text`, with the
// whole text as its tooltip.
void set_stretch_panel_text(QLabel& panel, const QString& text);

// The width the panel needs for `text`, frame and margins included.
int panel_width_for(const QLabel& panel, const QString& text);

}  // namespace kav
