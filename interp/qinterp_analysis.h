// kavc's analysis commands: property, sensitivity and lyapunov. Each reads
// and checks its arguments, then hands over to kavc's reports (qmatrix).
#pragma once

#include <string_view>

#include "jcommand.h"

namespace kav {

// «prop [matrix]»: the properties of the matrix, or of the first model's.
void property_command(command_session& session, std::string_view args);

// «sens», «sens x», «sens a», «sens a x», «sens x y», «sens a x y».
void sensitivity_command(command_session& session, std::string_view args);

// «lyap [model]»: the Lyapunov exponent over 1000 steps, every 100 steps.
void lyapunov_command(command_session& session, std::string_view args);

}  // namespace kav
