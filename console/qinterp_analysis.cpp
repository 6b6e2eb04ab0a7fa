#include "qinterp_analysis.h"

#include "jcommand_analysis.h"
#include "qinterp.h"
#include "qmatrix.h"

namespace kav {

namespace {

void properties(command_session& session, int32_t m) { report_properties(session.e, m); }
void sensitivity(command_session& session, int32_t m, int32_t x) { report_sensitivity(session.e, m, x); }
void lyapunov(command_session& session, int32_t model) {
  report_lyapunov(session.e, model, &static_cast<kavc_front&>(session.front).control());
}

constexpr analysis_reports kavc_reports{properties, sensitivity, lyapunov, nullptr};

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
