#include "jspectrum.h"

#include <cmath>
#include <span>

#include "jengine.h"
#include "jeval_step.h"
#include "jmath_fft.h"
#include "jmath_matrix.h"

namespace kav {

namespace {

real guarded_ln(real x) { return x > 0 ? std::log(x) : 0; }

// The data window W(j) = 1 - |(j - 1 - (m - 0.5)) / (m + 0.5)|: zero at
// j = 0, rising by 1 / (m + 0.5) per value.
real window_weight(int32_t j, int32_t m) {
  const real mr = m;
  return 1 - std::fabs((j - 1 - (mr - 0.5L)) / (mr + 0.5L));
}

// S, the sum of W(j)^2 over j = 1..2m, which normalises the powers.
real window_square_sum(int32_t m) {
  real s = 0;
  for (int32_t j = 1; j <= 2 * m; ++j) s += window_weight(j, m) * window_weight(j, m);
  return s;
}

// Squared moduli folded into m bands: P[0] = |X0|^2 and
// P[k] = |X[k]|^2 + |X[2m - k]|^2 = 2 |X[k]|^2 (the series is real), each
// divided by 2m S.
void fold_powers(spectrum_result& r, const std::vector<real>& x) {
  const int32_t m = r.m;
  const auto square = [&x](int32_t k) { return x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]; };
  const real scale = 2 * static_cast<real>(m) * window_square_sum(m);
  r.power[0] = square(0) / scale;
  for (int32_t k = 1; k < m; ++k) r.power[k] = 2 * square(k) / scale;
}

// The windowed series, padded with m zeros, through a 2m-point transform.
void transform(spectrum_result& r) {
  const int32_t m = r.m;
  std::vector<real> weighted(static_cast<size_t>(m));
  for (int32_t h = 0; h < m; ++h) weighted[h] = window_weight(h, m) * r.series[h];
  fold_powers(r, real_fft(weighted, 2 * static_cast<size_t>(m), 1));
}

void plot_points(spectrum_result& r) {
  const int32_t m = r.m;
  const real ln10 = std::log(10.0L);
  for (int32_t k = 0; k < m; ++k) {
    r.frequency[k] = static_cast<real>(k) / (2 * static_cast<real>(m));
    r.log_power[k] = guarded_ln(r.power[k]) / ln10;
  }
  r.exponent = spectral_exponent(r);
}

}  // namespace

real spectral_exponent(const spectrum_result& r) {
  std::vector<real> lx, ly;
  for (int32_t k = 1; k < r.m; ++k) {
    lx.push_back(std::log(r.frequency[k]));
    ly.push_back(guarded_ln(r.power[k]));
  }
  return linear_regression(lx, ly).slope;
}

void spectrum_of_series(spectrum_result& r) {
  const auto m = static_cast<size_t>(r.m);
  r.series.resize(m, 0);
  r.power.assign(m, 0);
  r.frequency.assign(m, 0);
  r.log_power.assign(m, 0);
  // After a stop the powers stay 0: the picture is a flat line.
  if (r.completed) transform(r);
  plot_points(r);
}

spectrum_result power_spectrum(engine& e, int32_t v, int32_t m) {
  spectrum_result r;
  r.m = m;
  r.series.assign(static_cast<size_t>(m), 0);
  r.series[0] = e.st.vars[v].value;
  r.completed = true;
  for (int32_t h = 1; h < m; ++h) {
    advance_step(e);
    r.series[h] = e.st.vars[v].value;
    if (stop_requested(e, {progress_unit::time_steps, h, m - 1})) {
      r.completed = false;
      break;
    }
  }
  spectrum_of_series(r);
  return r;
}

}  // namespace kav
