// kavc's commands of the population-dynamics analyses beyond the
// properties: the shared checks and reports in kavc's style.
#pragma once

#include <string_view>

#include "jcommand.h"

namespace kav {

void transient_command(command_session& session, std::string_view args);
void lifetable_command(command_session& session, std::string_view args);
void ltre_command(command_session& session, std::string_view args);
void small_noise_command(command_session& session, std::string_view args);

}  // namespace kav
