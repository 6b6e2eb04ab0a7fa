// Window utilities shared by every window of kav: the elapsed-time text of
// the status bar, the clipboard actions, the rule that scales a window's design geometry to the
// screen, and clear_window, which empties a dialog's grids and edits when
// the dialog resets itself after a compilation.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

class QWidget;

namespace kav {

// "850 ms", "59 s", "1 mn 1 s", "1 h 2 mn": the largest units that fit.
std::string format_elapsed(int64_t ms);

// The time a computation has left, as the progress bar says it: "< 1 s
// left" under a second, else the elapsed-time form of the nearest whole
// second and " left" ("1 mn 5 s left").
std::string remaining_text(int64_t ms);

// The windows are designed for a 1024 x 768 screen. On a screen at least
// 1024 pixels wide, left and width scale with the screen's width and top
// and height with its height, rounded to the nearest pixel; narrower
// screens keep the design geometry.
QRect scale_to_screen(const QRect& design, const QSize& screen);

// Places a top-level window at its design geometry scaled to the screen it
// is on.
void place_window(QWidget& window, const QRect& design);

// Where a window sized to its content goes: `hint` (its layout's size)
// capped by the screen's available area, its left edge at the design's
// left when it fits there (else moved in), its top at the design's top but
// never above `keep_clear_to`, the bottom of the main window's menu bar,
// which it must not cover (a menu bar in the lower half of the screen
// leaves the lower half free); a window too tall for the space below is
// cut to it (its grids scroll).
QRect fitted_geometry(const QSize& hint, const QRect& design, const QRect& available, int keep_clear_to);

// Sizes a window to its content and places it by fitted_geometry: the
// design geometry scaled to the screen, below the menu bar of `main` (a
// main window; its top when it has no menu bar).
void fit_window(QWidget& window, const QRect& design, const QWidget& main);
// The same for a window already placed (`where`, screen coordinates) that
// should take `size`.
void fit_window_to(QWidget& window, const QSize& size, const QRect& where, const QWidget& main);

// The standard Cut, Copy and Paste actions: they act on the text control
// that has the keyboard focus, if any.
enum class clipboard_op { cut, copy, paste };
void clipboard_on_focus(clipboard_op op);

// Empties every grid of the window (all but its first row and column) and
// every one-line and multi-line edit.
void clear_window(QWidget& window);

}  // namespace kav
