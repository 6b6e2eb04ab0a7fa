// The viability figures of a Monte Carlo run, computed from the few numbers
// it kept per trajectory (jviability_records.h), with no second run:
//
// - quasi-extinction risk for a range of thresholds x: the interval risk
//   P(min over t = 0..T of N(t) < x) and the terminal risk P(N(T) < x);
// - the cumulative probability of having fallen below the run's extinction
//   threshold by each step t;
// - the expected minimum abundance with its standard error, and the
//   5/25/50/75/95 % quantiles of the minimum and of N(T);
// - the quartiles of the time to quasi-extinction, trajectories that never
//   fell being censored at T;
// - 95 % Wilson intervals for every probability, the run's probabilities
//   of extinction and escape included.
//
// Definitions, so that another program can compute the same numbers:
// - Quantiles of abundances are linear interpolations between order
//   statistics: with the n values sorted x[0] <= ... <= x[n - 1] and
//   h = (n - 1) p, q(p) = x[floor h] + (h - floor h)(x[floor h + 1] - x[floor h]).
// - The time to quasi-extinction has every censoring at T, where the
//   Kaplan-Meier estimate is the empirical distribution: its p-quantile is
//   the smallest step t at which the fraction of trajectories fallen by t
//   reaches p, and "not reached" (beyond T) when that fraction stays below p.
// - The standard error of the mean minimum is s / sqrt(M), s the standard
//   deviation with divisor M - 1; none when M = 1.
// - Wilson interval of k successes in n with z = 1.959963984540054:
//   (p + z^2 / 2n -+ z sqrt(p (1 - p) / n + z^2 / 4n^2)) / (1 + z^2 / n), p = k / n.
//
// drive_viability hands the figures of each model to a sink, as the other
// analyses' drivers do (janalysis.h); viability_of computes one model's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "janalysis.h"
#include "jtypes.h"
#include "jviability_records.h"

namespace kav {

struct engine;

inline constexpr real wilson_z = 1.959963984540054L;

// k successes out of n, the estimate k / n and its 95 % Wilson interval.
struct wilson_interval {
  int64_t count = 0, total = 0;
  real p = 0, low = 0, high = 0;
};
wilson_interval wilson_of(int64_t count, int64_t total);

// The risks at one threshold.
struct threshold_risk {
  real threshold = 0;
  wilson_interval interval;  // P(min N(t) < x)
  wilson_interval terminal;  // P(N(T) < x)
};

// The levels of the abundance quantiles, in the order they are kept.
inline constexpr std::array<real, 5> quantile_levels = {0.05L, 0.25L, 0.5L, 0.75L, 0.95L};

// A quantile of the time to quasi-extinction: the step, or not reached by T.
struct passage_quantile {
  bool reached = false;
  int32_t t = 0;
};

// The cumulative probability of having fallen below the extinction
// threshold, from step t on (until the next step of the list).
struct passage_step {
  int32_t t = 0;
  real probability = 0;
};

struct model_viability {
  int32_t model = 0;  // 1-based
  std::string name;
  int32_t trajectories = 0;  // M
  int32_t steps = 0;         // T
  real extinction_threshold = 0;
  real initial = 0;          // N(0)
  wilson_interval extinction, escape;
  real minimum_mean = 0;
  bool has_minimum_se = false;
  real minimum_se = 0;
  std::array<real, 5> minimum_quantiles{};  // at quantile_levels
  std::array<real, 5> final_quantiles{};
  std::array<passage_quantile, 3> passage_quartiles{};  // 25, 50, 75 %
  std::vector<passage_step> cumulative;  // every step at which a trajectory fell first
  std::vector<threshold_risk> risks;
};

// The cumulative probability of having fallen by step t (0 before the first).
real cumulative_at(const model_viability& v, int32_t t);

// The thresholds of the risk curves: `count` values spread evenly from
// `low` to `high` (both included); when no range is given, from 0 to each
// model's N(0).
struct viability_request {
  int32_t count = 20;
  bool has_range = false;
  real low = 0, high = 0;
};

// `count` thresholds from low to high; one threshold is `low`.
std::vector<real> threshold_values(int32_t count, real low, real high);

// One model's figures from the records (at least one trajectory).
model_viability viability_of(const viability_records& records, int32_t model,
                             const std::vector<real>& thresholds);

class viability_sink : public analysis_sink {
 public:
  // The figures of one model, models in order.
  virtual void viability_found(const model_viability&) {}
};

// The figures of every model of the engine's last completed Monte Carlo
// run. Fails when there is none, when it kept no records (too many
// trajectories), or when the request is out of range (count < 1, low > high).
analysis_status drive_viability(const engine& e, const viability_request& request, viability_sink& sink);

// Writes the records as text: "#" lines with the run's settings, then a
// line per trajectory and model: trajectory, model, minimum, N(T), first
// step below the extinction threshold (0: never) and escaped (0 or 1),
// with every value to the full precision of a real. Failed with a message
// when the file cannot be written.
analysis_status write_viability_records(const viability_records& records, const std::string& path);

}  // namespace kav
