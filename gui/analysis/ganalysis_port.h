// What an analysis dialog asks of the main window, besides what every
// window does (window_port): whether the engine is busy and the model
// compiled, the engine-work guard, registration for the reset after each
// compilation, the Init action, graph window 1's first variable, and the
// status panels and graph window 1 as the commands see them (kav_window),
// where the dialogs' runs show their status and draw.
#pragma once

#include <cstdint>

#include "gwindow_port.h"

namespace kav {

class kav_window;
class tform_analysis;

class analysis_port : public window_port {
 public:
  // A command or a run works on the engine.
  virtual bool busy() const = 0;
  // The last compilation succeeded.
  virtual bool compiled() const = 0;
  // Each dialog registers itself when it is created; it is reset after
  // every successful compilation (ganalysis.h).
  virtual void add_analysis_dialog(tform_analysis& dialog) = 0;
  // Engine work started by a dialog: false, after the refusal, while
  // other work is in progress; else the main window is busy (the break key
  // works) until end_engine_work.
  virtual bool begin_engine_work() = 0;
  virtual void end_engine_work() = 0;
  // The Init action of the Run menu (refused while busy).
  virtual void run_initExecute() = 0;
  // The first Y variable of graph window 1, which the spectrum and
  // correlation dialogs start from after a compilation (0 for none).
  virtual int32_t first_graph_variable() = 0;
  // The status panels and graph window 1, as the commands see them.
  virtual kav_window& status_window() = 0;
};

}  // namespace kav
