// kav's spectrum, correlation and fitness landscape, as its commands and
// dialogs run them: the status line, the picture in graph window 1, the
// elapsed time (the window events and the break key come through the
// engine's stop check, as in every long computation). The
// numbers come from the engine (jspectrum, jcorrel, jlandscape); kavc has
// none of these pictures (its «sens x y» only checks the matrix).
//
// The window may be absent (a dialog's caller without one): then the
// analyses run to the end and only write their lines. The commands always
// have theirs.
#pragma once

#include <cstdint>
#include <string_view>

#include "jcorrel.h"
#include "jkav_window.h"
#include "jlandscape.h"
#include "jspectrum.h"
#include "jtypes.h"

namespace kav {

inline constexpr std::string_view prefix_spectrum = "Spectrum - ";
inline constexpr std::string_view prefix_correlation = "Correlation - ";
inline constexpr std::string_view prefix_landscape = "Landscape - ";

// The spectrum of variable v over m values; writes "Spectral exponent = ".
spectrum_result kav_run_spectrum(engine& e, kav_window* window, int32_t v, int32_t m);

// The covariances of x and y over `lags` lags from `steps` steps.
correlation_result kav_run_correlation(engine& e, kav_window* window, int32_t x, int32_t y, int32_t lags,
                                       int32_t steps);

// The landscape; at the end (after the first eigenvalues) the models are
// initialised again and the Init line written.
landscape_result kav_run_landscape(engine& e, kav_window* window, const landscape_request& q);

// The range the command gives a variable of current value v: v/2 to 3v/2,
// or 0 to 1 when v is 0.
struct value_range {
  real min = 0;
  real max = 1;
};
value_range landscape_range(real v);

// «sens x y» and «sens a x y» once the checks passed: the landscape of
// matrix m around the current values of x and y.
void kav_report_landscape(engine& e, kav_window* window, int32_t m, int32_t x, int32_t y);

// «spectrum x»: 1024 values. «correl x y», «correl x»: 100 lags, 400 steps.
struct kav_session;
void kav_spectrum_command(kav_session& session, std::string_view args);
void kav_correlation_command(kav_session& session, std::string_view args);

}  // namespace kav
