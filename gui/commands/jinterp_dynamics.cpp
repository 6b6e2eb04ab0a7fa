/*
 * Hands four analysis commands to the handlers they share through jcommand_dynamics.h, each with
 * kav_analysis_style; only the life table also passes a drawing callback.
 */
#include "jinterp_dynamics.h"

#include "jcommand_dynamics.h"
#include "jinterp.h"
#include "jinterp_analysis.h"

namespace kav {

void kav_transient_command(kav_session& session, std::string_view args) {
  transient_command(session, args, kav_analysis_style);
}

// The table's lines in the transcript, l(x) and m(x) in graph window 1.
void kav_lifetable_command(kav_session& session, std::string_view args) {
  // The lambda holds session by reference, so it must not be kept beyond this command.
  const auto drawn = [&session](const life_table& t) { session.window.draw_life_table(session.e, t); };
  lifetable_command(session, args, kav_analysis_style, drawn);
}

void kav_ltre_command(kav_session& session, std::string_view args) {
  ltre_command(session, args, kav_analysis_style);
}

void kav_small_noise_command(kav_session& session, std::string_view args) {
  small_noise_command(session, args, kav_analysis_style);
}

}  // namespace kav
