/*
 * Passes four population-dynamics commands on to shared overloads with kavc_analysis_style added;
 * this third argument is what selects the other overload, and without it each function would call
 * itself endlessly.
 */
#include "qinterp_dynamics.h"

#include "jcommand_dynamics.h"
#include "qmatrix.h"

namespace kav {

void transient_command(command_session& session, std::string_view args) {
  transient_command(session, args, kavc_analysis_style);
}

void lifetable_command(command_session& session, std::string_view args) {
  lifetable_command(session, args, kavc_analysis_style);
}

void ltre_command(command_session& session, std::string_view args) {
  ltre_command(session, args, kavc_analysis_style);
}

void small_noise_command(command_session& session, std::string_view args) {
  small_noise_command(session, args, kavc_analysis_style);
}

}  // namespace kav
