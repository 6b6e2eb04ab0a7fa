// What a script keeps of runs, parameter runs and Monte Carlo runs: the
// observers the engine's loops call, and the dictionaries of numpy arrays
// that the Python side turns into frames and result objects.
#pragma once

#include <memory>
#include <vector>

#include <pybind11/pybind11.h>

#include "jcarlo.h"
#include "jrun.h"

namespace kav {

// The time course of some variables: a row at the start of the run (of
// each value of a parameter run) and every `every` steps.
class course_recorder final : public run_observer {
 public:
  course_recorder(std::vector<int32_t> vars, int32_t every) : vars_(std::move(vars)), every_(every) {}

  void run_start(engine& e, const run_record& record) override;
  void run_step(engine& e, const run_record& record, int32_t) override;
  int32_t step_interval(const run_record&) override { return every_; }

  // t, the parameter's value (a parameter run), the rows of values.
  pybind11::dict to_dict() const;

 private:
  void record_row(const engine& e, const run_record& record);

  std::vector<int32_t> vars_;
  int32_t every_ = 1;
  std::vector<int32_t> times_;
  std::vector<real> parameter_;
  std::vector<real> values_;  // row after row
};

// The sums of a Monte Carlo run, kept at its end.
class carlo_recorder final : public carlo_observer {
 public:
  void carlo_end(engine& e, const carlo_result& result) override;

  // The report's figures of every model, its time course and the means of
  // the text interp list's variables at T; empty when the run was broken off.
  pybind11::dict to_dict(const engine& e) const;

 private:
  std::unique_ptr<carlo_result> result_;
  int32_t models_ = 0;
};

}  // namespace kav
