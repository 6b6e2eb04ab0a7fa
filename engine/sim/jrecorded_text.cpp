/*
 * Turns calls on a text output into a list of records, each stamped with the current step, and
 * later replays them one at a time through an engine's real output. The owner must point into at a
 * live list before the first write and keep step up to date, since the recorder only appends.
 */
#include "jrecorded_text.h"

#include "jengine.h"

namespace kav {

void recording_output::write_line(std::string_view line) {
  into->push_back({recorded_text::kind::line, step, {}, std::string(line), {}});
}

void recording_output::write_block(const std::vector<std::string>& lines) {
  into->push_back({recorded_text::kind::block, step, {}, {}, lines});
}

void recording_output::module_error(std::string_view prefix, std::string_view message) {
  into->push_back({recorded_text::kind::error, step, std::string(prefix), std::string(message), {}});
}

void recording_output::fatal(std::string_view prefix, std::string_view message) {
  into->push_back({recorded_text::kind::fatal, step, std::string(prefix), std::string(message), {}});
  // The record is stored before the throw, so it outlives the unwinding and can be replayed.
  throw recorded_fatal{};
}

void write_recorded(engine& e, const recorded_text& r) {
  switch (r.what) {
    case recorded_text::kind::line: e.out->write_line(r.text); break;
    case recorded_text::kind::block: e.out->write_block(r.lines); break;
    case recorded_text::kind::error: e.out->module_error(r.prefix, r.text); break;
    case recorded_text::kind::fatal: fatal_error(e, r.prefix, r.text);
  }
}

}  // namespace kav
