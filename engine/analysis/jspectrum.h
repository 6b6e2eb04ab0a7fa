// The power spectrum of one variable's trajectory. From the current state
// the model runs m - 1 steps to collect m values; the series, weighted by a
// rising triangular window and padded with m zeros, goes through a 2m-point
// Fourier transform whose squared moduli are folded into m frequency bands
// from 0 to one half cycle per step. The slope of ln(power) against
// ln(frequency), the zero frequency left out, is the spectral exponent.
//
// The model is not re-initialised: it stays m - 1 steps further on, its
// statistics and histories updated as in any run.
#pragma once

#include <cstdint>
#include <vector>

#include "jtypes.h"

namespace kav {

struct engine;

struct spectrum_result {
  int32_t m = 0;
  bool completed = false;      // false when the stop check ended the collection
  std::vector<real> series;    // the m values collected
  std::vector<real> power;     // P[0..m-1], each divided by 2m S; all 0 after a stop
  std::vector<real> frequency; // x_k = k / (2m)
  std::vector<real> log_power; // y_k = ln0(P[k]) / ln 10
  real exponent = 0;           // slope of ln0 P[k] against ln x_k, k = 1..m-1
};

// Spectrum of variable v over m values (m a power of 2, at least 4).
// The engine's stop check is asked after every step of the collection.
spectrum_result power_spectrum(engine& e, int32_t v, int32_t m);

// The steps after the collection, from a series of m values (m a power of
// 2, at least 2): window, transform, powers, plot points and exponent.
void spectrum_of_series(spectrum_result& r);

// The slope of ln0 P[k] against ln x_k over k = 1..m-1.
real spectral_exponent(const spectrum_result& r);

}  // namespace kav
