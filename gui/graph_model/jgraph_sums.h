// The sums behind the graph windows' Monte Carlo means, kept while a run
// goes: for every sample (a multiple of Dt) and every variable that a
// window drawing means shows, the sum over trajectories, and when some
// window asks for them the sum of squares, the minimum and the maximum.
//
// A run adds trajectory after trajectory. The rows of a few trajectories
// wait in a buffer and are then added together, sample by sample: each
// running sum is loaded once, grows by every waiting trajectory in
// trajectory order, and is stored once. Extended-precision loads and
// stores being the dear part, that is about a third of the work of adding
// each trajectory on its own; since every sum still grows one trajectory
// at a time in trajectory order, the figures are those of
// add_carlo_sample to the last bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jgraph.h"
#include "jtypes.h"

namespace kav {

class carlo_sums {
 public:
  // Samples 1..samples of the given variables, cleared as
  // start_carlo_points clears them; square sums with `squares`, minima and
  // maxima with `extremes`.
  void start(std::span<const int32_t> vars, int32_t samples, bool squares, bool extremes);
  const std::vector<int32_t>& vars() const { return vars_; }
  int32_t samples() const { return samples_; }

  // Rows of the trajectory under way for samples first..first + count - 1,
  // one value per variable in the order of vars(). Each trajectory's rows
  // come in order from sample 1 to the last, trajectory after trajectory.
  void add(int32_t first, int32_t count, const real* rows);
  // Adds every row handed over so far, the trajectory under way included,
  // so that store shows them.
  void flush();

  // Samples 1..last of g's series (X, then its Y slots) into g's point
  // arrays, as flushed: the square sums when g is in 2 sigma mode, the
  // minima and maxima when in Min Max mode.
  void store(graph_data& g, int32_t last) const;

 private:
  real* waiting_row(int32_t trajectory, int32_t sample) {
    return waiting_.data() + (static_cast<size_t>(trajectory) * static_cast<size_t>(samples_) +
                              static_cast<size_t>(sample - 1)) * vars_.size();
  }
  void store_series(graph_data& g, int32_t slot, int32_t var, int32_t last) const;

  std::vector<real> block_;  // per sample: sums, then square sums, minima, maxima
  std::vector<int32_t> vars_;
  int32_t samples_ = 0;
  int32_t stride_ = 0;
  bool squares_ = false, extremes_ = false;

  // Rows not added yet: trajectories 0..complete_ - 1 of the buffer whole,
  // then samples 1..reached_ of the one under way. The first waiting
  // trajectory's samples 1..added_ were added by an earlier flush.
  std::vector<real> waiting_;
  int32_t capacity_ = 1;  // trajectories the buffer holds
  int32_t complete_ = 0;
  int32_t reached_ = 0;
  int32_t added_ = 0;
};

}  // namespace kav
