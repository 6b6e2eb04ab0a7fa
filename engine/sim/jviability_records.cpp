// The per-trajectory records of a Monte Carlo run.
#include "jviability_records.h"

namespace kav {

void viability_records::allocate(int32_t trajectories) {
  // model_count must be set before this call. Both factors widen before multiplying, so 10^9
  // trajectories of 3 models give 3 * 10^9 entries without int32_t overflow.
  const size_t entries = static_cast<size_t>(trajectories) * static_cast<size_t>(model_count);
  minimum.assign(entries, 0);
  final.assign(entries, 0);
  first_below.assign(entries, 0);
  escaped.assign(entries, 0);
}

// Changes capacity only: trajectories() still counts from minimum.size().
void viability_records::reserve(size_t entries) {
  minimum.reserve(entries);
  final.reserve(entries);
  first_below.reserve(entries);
  escaped.reserve(entries);
}

// Settings and model_count stay those of this object; nothing here compares them with later's.
void viability_records::append(const viability_records& later) {
  minimum.insert(minimum.end(), later.minimum.begin(), later.minimum.end());
  final.insert(final.end(), later.final.begin(), later.final.end());
  first_below.insert(first_below.end(), later.first_below.begin(), later.first_below.end());
  escaped.insert(escaped.end(), later.escaped.begin(), later.escaped.end());
}

}  // namespace kav
