// Text an engine wrote while it computed a trajectory, kept to be written
// later in trajectory order: by the calling thread for a worker's
// trajectory, or by the merge of a run split into parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "joutput.h"

namespace kav {

struct engine;

// A line, block or message, with the step it was written in (0: while the
// trajectory was set to time 0).
struct recorded_text {
  enum class kind : uint8_t { line, block, error, fatal };
  kind what = kind::line;
  int32_t step = 0;
  std::string prefix;
  std::string text;
  std::vector<std::string> lines;
};

// Thrown through the recording engine by a fatal error, which must not
// return; whoever writes the texts reports it in its place.
struct recorded_fatal {};

// A text_output that keeps everything in `into`.
class recording_output final : public text_output {
 public:
  int32_t step = 0;
  std::vector<recorded_text>* into = nullptr;

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  [[noreturn]] void fatal(std::string_view prefix, std::string_view message) override;
};

// Writes a kept text through the engine's output; a fatal error ends the
// program as it would have.
void write_recorded(engine& e, const recorded_text& r);

}  // namespace kav
