// The sinks of the matrix analyses of population dynamics beyond the
// properties (transient indices, life table, LTRE, small-noise
// approximation) and of the viability figures of the last Monte Carlo run:
// each keeps what its driver hands over as a dictionary of 80-bit numpy
// arrays, taking Python's lock for the little it builds.
#pragma once

#include <pybind11/pybind11.h>

#include "jmatrix_lifetable.h"
#include "jmatrix_ltre.h"
#include "jmatrix_noise.h"
#include "jmatrix_transient.h"
#include "jviability.h"

namespace kav {

class transient_recorder final : public transient_sink {
 public:
  void lambda_found(real lambda) override;
  void bounds(const transient_bounds& b) override;
  void population_case(const transient_case& c) override;
  pybind11::dict take() { return std::move(result_); }

 private:
  pybind11::dict result_;
};

class life_table_recorder final : public life_table_sink {
 public:
  void table(const life_table& t) override;
  pybind11::dict take() { return std::move(result_); }

 private:
  pybind11::dict result_;
};

class ltre_recorder final : public ltre_sink {
 public:
  void entries(const ltre_entries& r) override;
  void parameters(const ltre_parameters& r) override;
  pybind11::dict take() { return std::move(result_); }

 private:
  pybind11::dict result_;
};

class small_noise_recorder final : public small_noise_sink {
 public:
  void simulated(const small_noise_result& r) override;
  pybind11::dict take() { return std::move(result_); }

 private:
  pybind11::dict result_;
};

class viability_recorder final : public viability_sink {
 public:
  void viability_found(const model_viability& v) override;
  pybind11::list take() { return std::move(models_); }

 private:
  pybind11::list models_;
};

}  // namespace kav
