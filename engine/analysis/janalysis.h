// The protocol between the analyses and the programs that present them.
//
// An analysis of several steps (the properties of a matrix, its
// sensitivities, the stochastic sensitivities, the Lyapunov exponent) is one
// driver: an engine function that runs the steps in their order, with
// their gates and failure rules, hands each result to a sink as it comes,
// and returns an analysis_status. A presenter (kavc's console lines, kav's
// transcript lines, kav's dialogs, a script binding) implements the sink and
// only formats what it receives; it never calls the steps itself.
//
// While a driver runs, every message an engine routine reports on its way
// ("Math - ", "Eval - ") reaches the sink too, in its place among the
// results (engine_message). By default it goes on to the program's text
// output as any engine message does, so a presenter that writes its results
// as lines gets them interleaved in the order they happened.
//
// Long drivers ask the engine's stop check between their steps (jstop.h);
// a stop ends them with the status their header describes.
#pragma once

#include <string>
#include <string_view>

#include "joutcome.h"
#include "joutput.h"

namespace kav {

struct engine;

// How a driver ended. A failure's message is the text without a module
// prefix: each presenter shows it with its own ("Error: Matrix - ",
// "Properties - " ...).
struct analysis_status {
  bool ok = true;
  std::string message;

  static analysis_status failed(std::string_view why) { return {false, std::string(why)}; }
};

class analysis_sink {
 public:
  virtual ~analysis_sink() = default;
  // A message an engine routine reported while the driver ran; `out` is
  // the program's text output. By default the message goes there.
  virtual void engine_message(text_output& out, std::string_view prefix, std::string_view message) {
    out.module_error(prefix, message);
  }
};

// For the lifetime of this object, the engine's messages go to the sink
// (and its lines to the program's output unchanged). Drivers hold one.
class sink_messages final : public output_tap {
 public:
  sink_messages(engine& e, analysis_sink& sink) : output_tap(e), sink_(sink) {}
  void module_error(std::string_view prefix, std::string_view message) override {
    sink_.engine_message(program_out(), prefix, message);
  }

 private:
  analysis_sink& sink_;
};

}  // namespace kav
