// What the windows of the main window (settings dialogs, viewers, the
// analysis dialogs) ask of it, so that they need not know the main window
// itself: the engine, the busy refusal, the models' initialisation, the
// error box, and the window that owns them.
//
// Everything runs on the one user-interface thread; a window that would
// touch the engine asks refuse_when_busy first, because a run may be in
// progress (it handles window events after every step).
#pragma once

#include <QString>

class QWidget;

namespace kav {

struct engine;

class window_port {
 public:
  virtual ~window_port() = default;

  // The window that owns the windows and dialogs (their Qt parent).
  virtual QWidget& owner_widget() = 0;
  virtual engine& eng() = 0;
  // True, after saying so in the status bar and the transcript, while a
  // command or a run is in progress.
  virtual bool refuse_when_busy() = 0;
  // Initialises the models and writes the Init line (a changed seed or
  // variable in a window).
  virtual void initialise_models() = 0;
  // The modal error box (a transcript line in batch mode): the whole text,
  // prefix included.
  virtual void error_box(const QString& text) = 0;
  // A new editor page holding a model's text that has no file yet (as
  // File > New gives), shown in front, ready to compile.
  virtual void open_model_text(const QString& text) = 0;
};

}  // namespace kav
