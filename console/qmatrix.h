// kavc's reports of the matrix and time-series analyses: each runs the
// engine's analysis and writes its results as console lines, in the fixed
// forms of kavc (numbers in fixed notation, "w:d" right-aligned in w
// characters with d decimals). Errors of the analyses are lines
// "Error: Matrix - " + message.
//
// No report prints a negative zero: a value that shows as zero at its
// number of decimals is written without a sign. A quantity that cannot be
// formed is written as "undefined".
#pragma once

#include <cstdint>
#include <string>

#include "jtypes.h"

namespace kav {

struct engine;
class command_control;

// The properties analysis of matrix m (0: "No matrix-type model").
void report_properties(engine& e, int32_t m);

// Sensitivities of matrix m to its entries (x = 0) or to variable x; when
// the matrix changes from step to step (random, time dependent or vector
// dependent) followed by its stochastic sensitivities over 100 steps.
void report_sensitivity(engine& e, int32_t m, int32_t x);

// Stochastic sensitivities over `steps` time steps (advances the model).
void report_stochastic(engine& e, int32_t m, int32_t x, int32_t steps);

// Lyapunov exponent of a model over 1000 steps, a line every 100 steps.
// The control, when given, may break the estimate off after any step.
void report_lyapunov(engine& e, int32_t model, command_control* control = nullptr);

// x in fixed notation with `decimals` decimals, right-aligned in at least
// `width` characters; never "-0.00..", "undefined" when not finite.
std::string fixed_text(real x, int width, int decimals);

}  // namespace kav
