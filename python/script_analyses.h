// The sinks of the analysis drivers for a script: each keeps what its
// driver hands over as a dictionary of numpy arrays (80-bit reals), which
// the Python side turns into a result object. The engine's own messages
// during a driver go to the model's output as for any call.
#pragma once

#include <pybind11/pybind11.h>

#include "jmatrix_prop.h"
#include "jmatrix_sens.h"

namespace kav {

struct engine;

class properties_recorder final : public properties_sink {
 public:
  explicit properties_recorder(const engine& e, int32_t m);
  void classified(const classification& c) override;
  void eigenvalues(const dominant_eigen& d) override;
  void vectors(const stable_vectors& sv) override;
  void demography_found(const demography& d) override;
  void return_times_found(const return_times& rt) override;

  pybind11::dict take() { return std::move(result_); }

 private:
  int32_t n_ = 0;
  pybind11::dict result_;
};

class sensitivity_recorder final : public sensitivity_sink {
 public:
  void sensitivities(const sensitivity_result& r) override;
  pybind11::dict take() { return std::move(result_); }

 private:
  pybind11::dict result_;
};

}  // namespace kav
