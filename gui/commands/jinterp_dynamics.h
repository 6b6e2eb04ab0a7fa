// kav's commands of the population-dynamics analyses beyond the
// properties: the shared checks, the reports in the transcript in kav's
// style.
#pragma once

#include <string_view>

namespace kav {

struct kav_session;

void kav_transient_command(kav_session& session, std::string_view args);
void kav_lifetable_command(kav_session& session, std::string_view args);
void kav_ltre_command(kav_session& session, std::string_view args);
void kav_small_noise_command(kav_session& session, std::string_view args);

}  // namespace kav
