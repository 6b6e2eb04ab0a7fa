#include "jinterp_dynamics.h"

#include "jcommand_dynamics.h"
#include "jinterp.h"
#include "jinterp_analysis.h"

namespace kav {

void kav_transient_command(kav_session& session, std::string_view args) {
  transient_command(session, args, kav_analysis_style);
}

void kav_lifetable_command(kav_session& session, std::string_view args) {
  lifetable_command(session, args, kav_analysis_style);
}

void kav_ltre_command(kav_session& session, std::string_view args) {
  ltre_command(session, args, kav_analysis_style);
}

void kav_small_noise_command(kav_session& session, std::string_view args) {
  small_noise_command(session, args, kav_analysis_style);
}

}  // namespace kav
