// kavc's analysis commands: property, sensitivity and lyapunov, with the
// shared argument checks (jcommand_analysis) and kavc's reports (qmatrix).
#pragma once

#include <string_view>

#include "jcommand.h"

namespace kav {

void property_command(command_session& session, std::string_view args);
void sensitivity_command(command_session& session, std::string_view args);
void lyapunov_command(command_session& session, std::string_view args);

}  // namespace kav
