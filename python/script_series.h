// The analyses of a script beyond properties and sensitivities, as
// dictionaries of 80-bit numpy arrays: those that step a model (spectrum,
// correlation, Lyapunov exponent, stochastic sensitivities, fitness
// landscape) and those of a stage matrix (multisite, ages, confidence
// intervals of lambda). Each is made, with Python's lock held, from the
// result the engine's call returned.
#pragma once

#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "jcorrel.h"
#include "jlandscape.h"
#include "jlyap.h"
#include "jmatrix_age.h"
#include "jmatrix_confint.h"
#include "jmatrix_multi.h"
#include "jmatrix_sens.h"
#include "jspectrum.h"

namespace kav {

pybind11::dict spectrum_dict(const spectrum_result& r);
pybind11::dict correlation_dict(const correlation_result& r);
pybind11::dict landscape_dict(const landscape_result& r);
pybind11::dict multisite_dict(const multisite_result& r);
pybind11::dict age_dict(const age_result& r);
pybind11::dict confint_dict(const confint_result& r);
pybind11::dict stochastic_dict(const stochastic_result& r);

// The Lyapunov driver's estimates, kept as they come.
class lyapunov_recorder final : public lyapunov_sink {
 public:
  void estimate(int32_t step, real lambda) override { estimates_.emplace_back(step, lambda); }
  pybind11::dict to_dict() const;

 private:
  std::vector<std::pair<int32_t, real>> estimates_;
};

// The stochastic sensitivities' driver's means, when the run went through.
class stochastic_recorder final : public stochastic_sink {
 public:
  void stochastic(const stochastic_result& r) override { result_ = r; }
  const stochastic_result& result() const { return result_; }

 private:
  stochastic_result result_;
};

}  // namespace kav
