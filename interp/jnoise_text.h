// The small-noise report as text lines, for both programs, in the
// program's analysis style: lambda of the mean matrix, the noise term, the
// approximation of log lambda_s and beside it the simulated one.
#pragma once

#include <cstdint>

namespace kav {

struct engine;
class command_front;
struct analysis_text_style;
struct small_noise_request;

// Framed by the front's analysis_starting and analysis_finished (the
// simulation is long); a failure is written as an error with the style's
// properties prefix.
void write_small_noise(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                       const small_noise_request& request);

}  // namespace kav
