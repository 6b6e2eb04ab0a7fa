// The command table of the desktop program kav: the shared commands with
// kav's keys (q is the Lyapunov exponent, w selects a graph window), the
// graphics commands, and kav's own small commands (notext, tempo, the
// smiley lines).
#pragma once

#include <cstdint>
#include <span>

#include "jcommand.h"

namespace kav {

// The text interp list of kav holds at most this many variables.
inline constexpr int32_t kav_text_capacity = 10;

std::span<const command_entry> kav_commands();

}  // namespace kav
