// kav's analysis commands (property, sensitivity, lyapunov) and the
// transcript lines they write, in kav's printf forms, from the same engine
// results that kavc prints. The argument checks are the shared ones
// (jcommand_analysis). The errors of the analyses are message boxes
// ("Properties - ", "Sensitivities - ") through module_error.
//
// The window (status bar, events, break key) may be absent: then the
// reports only write their lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "jcommand.h"
#include "jinterp.h"
#include "jmatrix_sens.h"

namespace kav {

inline constexpr std::string_view prefix_properties = "Properties - ";
inline constexpr std::string_view prefix_sensitivities = "Sensitivities - ";

// The properties analysis of matrix m as kav's command writes it.
void kav_report_properties(engine& e, int32_t m);

// Sensitivities of matrix m to its entries (x = 0) or to variable x, then,
// for a matrix that changes from step to step, its stochastic
// sensitivities over 100 steps.
void kav_report_sensitivity(engine& e, kav_window* window, int32_t m, int32_t x);

// Stochastic sensitivities over `steps` time steps (advances the model).
void kav_report_stochastic(engine& e, kav_window* window, int32_t m, int32_t x, int32_t steps);

// The stochastic sensitivities as kav runs them, for the command and the
// dialog alike: "Stoc. sensitivities " + steps in the status bar and the
// transcript, the window's events and the break key after every step, the
// time panel every 100 steps, the elapsed time at the end. A run that
// stopped clears the evaluation and math error flags and writes
// "Stochastic Sensitivities - Error at t = " + the time reached.
stochastic_result kav_run_stochastic(engine& e, kav_window* window, int32_t m, int32_t x,
                                     int32_t steps);

// Lyapunov exponent of a model over 1000 steps, a line every 100 steps.
void kav_report_lyapunov(engine& e, kav_window* window, int32_t model);

void kav_property_command(command_session& session, std::string_view args);
void kav_sensitivity_command(command_session& session, std::string_view args);
void kav_lyapunov_command(command_session& session, std::string_view args);

}  // namespace kav
