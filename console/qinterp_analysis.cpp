#include "qinterp_analysis.h"

#include "jcommand_analysis.h"
#include "qmatrix.h"

namespace kav {

namespace {
// kavc draws no landscape: «sens x y» stops after its checks.
const analysis_reports kavc_reports{kavc_analysis_style, nullptr};
}  // namespace

void property_command(command_session& session, std::string_view args) {
  property_command(session, args, kavc_reports);
}

void sensitivity_command(command_session& session, std::string_view args) {
  sensitivity_command(session, args, kavc_reports);
}

void lyapunov_command(command_session& session, std::string_view args) {
  lyapunov_command(session, args, kavc_reports);
}

}  // namespace kav
