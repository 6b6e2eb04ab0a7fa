// What a Monte Carlo run keeps of every trajectory for the viability
// figures: per model, the smallest population over t = 0..T, the population
// at T, the step at which it first fell below the extinction threshold (0
// when it never did: censored at T) and whether it escaped. A few numbers a
// trajectory, so that 10^7 trajectories fit in a few hundred megabytes.
//
// The entries of trajectory j (1-based) and model m (1-based) sit at index
// (j - 1) * model_count + (m - 1) of every column, in trajectory order. A
// run's records are the same on any number of threads, and the records of
// runs over consecutive trajectory ranges join by appending the columns
// (`append`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jtypes.h"

namespace kav {

struct viability_records {
  int32_t steps = 0;         // T
  real extinction = 1;       // the run's extinction threshold
  real escape = 1e7L;        // the run's escape threshold
  int32_t model_count = 0;
  std::vector<std::string> model_names;  // by model, 0-based
  std::vector<real> initial;             // N(0) by model, 0-based
  // Columns, one entry per trajectory and model.
  std::vector<real> minimum;
  std::vector<real> final;
  std::vector<int32_t> first_below;
  std::vector<uint8_t> escaped;

  int32_t trajectories() const {
    return model_count > 0 ? static_cast<int32_t>(minimum.size() / static_cast<size_t>(model_count)) : 0;
  }
  size_t index(int32_t j, int32_t m) const {
    return static_cast<size_t>(j - 1) * static_cast<size_t>(model_count) + static_cast<size_t>(m - 1);
  }
  // Room for `trajectories` trajectories, every entry cleared.
  void allocate(int32_t trajectories);
  // Room for this many entries per column, before several appends.
  void reserve(size_t entries);
  // The trajectories of `later` after these (same models and settings).
  void append(const viability_records& later);
};

// Bytes a trajectory's entries take for each model.
inline constexpr size_t viability_bytes_per_entry = 2 * sizeof(real) + sizeof(int32_t) + sizeof(uint8_t);

// The most entries (trajectories times models) a run keeps: beyond, the
// run goes on without records.
inline constexpr int64_t max_viability_entries = 100'000'000;

}  // namespace kav
