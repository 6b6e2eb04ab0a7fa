// kav's analysis commands (property, sensitivity, lyapunov) and kav's forms
// of their reports (the style of janalysis_text: printf forms, errors as
// message boxes "Properties - ", "Sensitivities - " through module_error),
// from the same drivers as kavc's. The argument checks are the shared ones
// (jcommand_analysis).
#pragma once

#include <string_view>

#include "janalysis_text.h"
#include "jcommand.h"

namespace kav {

inline constexpr std::string_view prefix_properties = "Properties - ";
inline constexpr std::string_view prefix_sensitivities = "Sensitivities - ";

extern const analysis_text_style kav_analysis_style;

struct kav_session;

void kav_property_command(kav_session& session, std::string_view args);
void kav_sensitivity_command(kav_session& session, std::string_view args);
void kav_lyapunov_command(kav_session& session, std::string_view args);

}  // namespace kav
