// The port between kav's commands and its main window: what the commands,
// kav's front and its stop check ask of the window (status panels, window
// events, the break key, the transcript switch, the pictures of graph
// window 1, and through graph_windows the six graph windows). The main
// window implements it; the tests and the command fuzzer implement it with
// fakes. Nothing here knows Qt, nor the program that assembles the
// commands (jinterp).
#pragma once

#include <cstdint>
#include <string_view>

#include "jcorrel.h"
#include "jgraph.h"
#include "jlandscape.h"
#include "jmatrix_lifetable.h"
#include "jspectrum.h"
#include "jstop.h"

namespace kav {

struct engine;

// What kav's commands ask of the main window.
class kav_window : public graph_windows {
 public:
  // Run panel := text, and the transcript line "> " + text.
  virtual void status_run(std::string_view text) = 0;
  // Elapsed-time panel (and the batch output file).
  virtual void status_t_exec(int64_t ms) = 0;
  // Time panel: "t = " and the current time, unless the transcript is off.
  virtual void status_time() = 0;
  // Time panel: "traj = " and the trajectory, unless the transcript is off.
  virtual void status_traj(int32_t trajectory) = 0;
  // Handles the pending window events.
  virtual void procproc() = 0;
  // The progress of a long computation, reported after procproc at every
  // step it asks the stop check; the window shows it when it sees fit.
  virtual void status_progress(const progress& /*where*/) {}
  // True once after the break key: the flag is cleared by asking.
  virtual bool take_break() = 0;
  // The transcript switch of notext.
  virtual bool transcript_on() const = 0;
  virtual void set_transcript_on(bool on) = 0;

  // Graph window 1, where the spectrum, the correlation and the landscape
  // always draw (a window without graph windows draws nothing). Each
  // picture clears the plot first unless the window superimposes.
  virtual void draw_spectrum(const engine& /*e*/, int32_t /*variable*/, const spectrum_result& /*r*/) {}
  virtual void draw_correlation(const engine& /*e*/, int32_t /*x*/, int32_t /*y*/,
                                const correlation_result& /*r*/) {}
  // Before the landscape's search: its status, and the plot cleared unless
  // the window superimposes.
  virtual void landscape_starting(const engine& /*e*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void draw_landscape(const engine& /*e*/, const landscape_request& /*q*/,
                              const landscape_result& /*r*/) {}
  // l(x) and m(x) of a life table against age x.
  virtual void draw_life_table(const engine& /*e*/, const life_table& /*t*/) {}
};

}  // namespace kav
