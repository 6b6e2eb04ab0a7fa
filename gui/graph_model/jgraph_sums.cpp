#include "jgraph_sums.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kav {

namespace {

// The buffer of waiting rows holds at most this many trajectories, and at
// most about this many bytes; beyond some 8 trajectories waiting, adding
// them together gains little more.
constexpr int32_t most_waiting = 16;
constexpr size_t waiting_bytes = size_t{4} << 20;

size_t at(int32_t i) { return static_cast<size_t>(i); }

// Adds rows of `count` trajectories, `apart` values from one trajectory's
// row to the next one's, to one sample of the block: each running sum,
// square sum, minimum and maximum is loaded once and stored once. A
// minimum or maximum changes only when a value passes it, as std::min and
// std::max would keep it.
template <bool squares, bool extremes>
void add_to_sample(real* __restrict sample, const real* __restrict rows, size_t apart,
                   int32_t count, size_t width) {
  real* square = sample + width;
  real* low = square + (squares ? width : 0);
  real* high = low + width;
  for (size_t j = 0; j < width; ++j) {
    real sum = sample[j];
    real square_sum = squares ? square[j] : 0;
    real min = extremes ? low[j] : 0, max = extremes ? high[j] : 0;
    const real* value = rows + j;
    for (int32_t t = 0; t < count; ++t, value += apart) {
      const real v = *value;
      sum += v;
      if constexpr (squares) square_sum += v * v;
      if constexpr (extremes) {
        if (v < min) min = v;
        if (max < v) max = v;
      }
    }
    sample[j] = sum;
    if constexpr (squares) square[j] = square_sum;
    if constexpr (extremes) {
      low[j] = min;
      high[j] = max;
    }
  }
}

using sample_adder = void (*)(real*, const real*, size_t, int32_t, size_t);

sample_adder adder_for(bool squares, bool extremes) {
  if (squares) return extremes ? add_to_sample<true, true> : add_to_sample<true, false>;
  return extremes ? add_to_sample<false, true> : add_to_sample<false, false>;
}

}  // namespace

void carlo_sums::start(std::span<const int32_t> vars, int32_t samples, bool squares, bool extremes) {
  vars_.assign(vars.begin(), vars.end());
  samples_ = std::clamp(samples, 0, graph_max_points);
  squares_ = squares;
  extremes_ = extremes;
  const auto width = static_cast<int32_t>(vars_.size());
  stride_ = width * (1 + (squares_ ? 1 : 0) + (extremes_ ? 2 : 0));
  block_.assign(at(samples_ + 1) * at(stride_), real{0});
  if (extremes_) {
    const real largest = std::numeric_limits<real>::max();
    const int32_t low = width * (squares_ ? 2 : 1);
    for (int32_t k = 0; k <= samples_; ++k) {
      real* sample = block_.data() + at(k) * at(stride_);
      std::fill_n(sample + low, width, largest);
      std::fill_n(sample + low + width, width, -largest);
    }
  }
  const size_t trajectory_bytes = std::max<size_t>(at(samples_) * vars_.size() * sizeof(real), 1);
  capacity_ = static_cast<int32_t>(std::clamp<size_t>(waiting_bytes / trajectory_bytes, 1, most_waiting));
  waiting_.assign(at(capacity_) * at(samples_) * vars_.size(), real{0});
  complete_ = reached_ = added_ = 0;
}

void carlo_sums::add(int32_t first, int32_t count, const real* rows) {
  if (vars_.empty() || first < 1 || first > samples_) return;
  count = std::min(count, samples_ - first + 1);
  std::memcpy(waiting_row(complete_, first), rows, at(count) * vars_.size() * sizeof(real));
  reached_ = first + count - 1;
  if (reached_ < samples_) return;
  reached_ = 0;
  if (++complete_ == capacity_) flush();
}

// Sample k gathers waiting trajectories t_begin..t_end - 1: the first one
// unless an earlier flush added it already, the one under way when it has
// reached k.
void carlo_sums::flush() {
  const int32_t under_way = reached_ > 0 ? 1 : 0;
  if (complete_ + under_way == 0) return;
  const size_t width = vars_.size();
  const size_t apart = at(samples_) * width;
  const sample_adder add_to = adder_for(squares_, extremes_);
  for (int32_t k = 1; k <= samples_; ++k) {
    const int32_t t_begin = k <= added_ ? 1 : 0;
    const int32_t t_end = k <= reached_ ? complete_ + under_way : complete_;
    if (t_end > t_begin)
      add_to(block_.data() + at(k) * at(stride_), waiting_row(t_begin, k), apart, t_end - t_begin, width);
  }
  // The trajectory under way goes on in the buffer's first place, its
  // samples so far added.
  added_ = reached_;
  complete_ = 0;
}

void carlo_sums::store(graph_data& g, int32_t last) const {
  last = std::min(last, samples_);
  store_series(g, 0, g.x_var, last);
  for (int32_t s = 1; s <= graph_y_slots; ++s)
    if (g.y_vars[s] != 0) store_series(g, s, g.y_vars[s], last);
}

void carlo_sums::store_series(graph_data& g, int32_t slot, int32_t var, int32_t last) const {
  const auto column = std::find(vars_.begin(), vars_.end(), var);
  if (column == vars_.end()) return;
  const size_t width = vars_.size();
  const auto j = static_cast<size_t>(column - vars_.begin());
  graph_points& p = g.points;
  std::vector<real>& sum = slot == 0 ? p.x : p.y[slot];
  std::vector<real>& square = slot == 0 ? p.x_spread : p.y_spread[slot];
  std::vector<real>& low = slot == 0 ? p.x_min : p.y_min[slot];
  std::vector<real>& high = slot == 0 ? p.x_max : p.y_max[slot];
  const bool squares = squares_ && g.two_sigma;
  const bool extremes = extremes_ && g.min_max;
  for (int32_t k = 1; k <= last; ++k) {
    const real* sample = block_.data() + at(k) * at(stride_) + j;
    sum[at(k)] = sample[0];
    sample += width;
    if (squares_) {
      if (squares) square[at(k)] = sample[0];
      sample += width;
    }
    if (extremes) {
      low[at(k)] = sample[0];
      high[at(k)] = sample[width];
    }
  }
}

}  // namespace kav
