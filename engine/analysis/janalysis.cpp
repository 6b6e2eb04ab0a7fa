/*
 * Puts a sink wrapper in place of the engine's output, restoring the earlier one on destruction.
 */
#include "janalysis.h"

#include "jengine.h"

namespace kav {

sink_messages::sink_messages(engine& e, analysis_sink& sink) : e_(e), sink_(sink), saved_(*e.out) {
  e_.out = this;
}

sink_messages::~sink_messages() { e_.out = &saved_; }

}  // namespace kav
