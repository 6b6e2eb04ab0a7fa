// The command table of the console program kavc.
#pragma once

#include <span>

#include "jcommand.h"

namespace kav {

std::span<const command_entry> kavc_commands();

}  // namespace kav
