// The pieces of one Monte Carlo trajectory: its start, its fates, its
// course samples, the observers' sampled values and its sums.
#include "jcarlo_trajectory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "jcarlo_parts.h"
#include "jengine.h"
#include "jeval_step.h"

namespace kav {

namespace {

// ln x for x > 0, else 0.
real ln0(real x) { return x > 0 ? std::log(x) : 0; }

// The seed of trajectory j: base + j - 1, kept inside the generator's
// positive range however large base and j are.
int32_t trajectory_seed(int32_t base, int32_t j) {
  // Subtracts 2^31 - 1 only when the seed is above it, so the wrap lands on 1 and not on 0: base
  // 2147483647 with j = 2 gives 2147483648, then 1.
  constexpr int64_t top = std::numeric_limits<int32_t>::max();
  int64_t seed = static_cast<int64_t>(base) + j - 1;
  while (seed > top) seed -= top;
  return static_cast<int32_t>(seed);
}
// The fates of a finished trajectory in the counts of the run.
void add_fates(const engine& e, const trajectory_state& trajectory, block_sums& block) {
  // A model can have both fates in one trajectory, since an escaped one may still go extinct; the
  // two counts are therefore independent.
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    if (trajectory.extinct[m]) ++block.models[m].extinct;
    if (trajectory.escaped[m]) ++block.models[m].escaped;
  }
}

// A model whose population was sound up to now and is not at step i.
void watch_population(real n, int32_t m, int32_t i, trajectory_state& trajectory) {
  if (trajectory.unsound[m] != population_kind::sound) return;
  // While the population stays sound this keeps storing `sound` with the current step, so
  // unsound_time means something only once the kind is no longer sound. After that the early
  // return keeps the first occurrence.
  trajectory.unsound[m] = kind_of_population(n);
  trajectory.unsound_time[m] = i;
}

// A trajectory whose population became unsound, in the block's counts.
void add_unsound(const engine& e, const trajectory_state& trajectory, block_sums& block) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    unsound_counts& u = block.models[m].unsound;
    switch (trajectory.unsound[m]) {
      case population_kind::sound: continue;
      case population_kind::subnormal: ++u.subnormal; break;
      case population_kind::infinite: ++u.infinite; break;
      case population_kind::nan: ++u.nan; break;
    }
    // Trajectories come in increasing order: only a strictly earlier time
    // makes a new first.
    const int32_t t = trajectory.unsound_time[m];
    // first_trajectory tells whether there is a first yet, because step 0 is a valid time. If
    // trajectories 35 and 140 both turn unsound at step 12, 35 stays.
    if (u.first_trajectory == 0 || t < u.first_time) {
      u.first_time = t;
      u.first_trajectory = trajectory.number;
    }
  }
}

// The samples of a finished trajectory in the time course, sample by sample.
void add_course(const engine& e, const trajectory_course& course, int32_t samples, block_sums& block) {
  for (int32_t c = 1; c <= samples; ++c)
    for (int32_t m = 1; m <= e.st.model_nb; ++m) {
      const course_point& point = course.points[c][m];
      course_sample& sample = block.models[m].course[c];
      sample.sum += point.pop;
      sample.sum2 += point.pop * point.pop;
      // An extinct trajectory still enters the overall sums with its population; only the alive
      // sums leave it out.
      if (point.extinct) {
        ++sample.extinct;
      } else {
        sample.alive_sum += point.pop;
        sample.alive_sum2 += point.pop * point.pop;
      }
    }
}

void add_final_values(const engine& e, const trajectory_state& trajectory, carlo_result& result) {
  // A variable belongs to no model, so model 1 decides whether the trajectory counts as alive;
  // without models each one does.
  const bool first_alive = e.st.model_nb < 1 || !trajectory.extinct[1];
  for (int32_t k = 1; k <= result.text_count; ++k) {
    final_value_sums& sums = result.block.text[k];
    const real x = e.st.vars[result.text[k].var].value;
    sums.sum += x;
    sums.sum2 += x * x;
    if (first_alive) {
      sums.alive_sum += x;
      sums.alive_sum2 += x * x;
    }
  }
}

// Class c's abundance: a matrix model's vector entry, a relation model's
// relation value.
real class_value(const engine& e, const model_record& model, int32_t c) {
  // A vector number of 0 marks a model without a vector, whose classes are read from its
  // relations.
  if (model.vector != 0) return e.st.vecs[model.vector].value[c];
  return e.st.rels[model.relations[c]].value;
}

void add_model_finals(const engine& e, const trajectory_state& trajectory, carlo_result& result) {
  const real steps = result.request.steps;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const model_record& model = e.st.models[m];
    model_sums& sums = result.block.models[m];
    const real n = model.pop;
    const real n0 = model.initial_pop;
    sums.final_pop += n;
    // Mean log growth per step. From 100 to 200 in 10 steps, h = ln 2 / 10 = 0.0693 and g = 1.072.
    // ln0 keeps a population of zero from turning the sums infinite, by taking its logarithm as 0.
    const real h = (ln0(n) - ln0(n0)) / steps;
    sums.log_rate += h;
    sums.log_rate2 += h * h;
    const real g = std::exp(h);
    sums.rate += g;
    sums.rate2 += g * g;
    if (trajectory.extinct[m]) {
      const real time = trajectory.extinction_time[m];
      sums.extinction_time += time;
      sums.extinction_time2 += time * time;
    } else {
      sums.alive_pop += n;
      sums.alive_pop2 += n * n;
      // A NaN taken as the first minimum or maximum would never be replaced, since comparisons
      // with it are false. alive_ranged thus counts the values that entered the range, which may
      // be fewer than the alive trajectories.
      if (!std::isnan(n)) {
        if (sums.alive_ranged == 0 || n < sums.alive_min) sums.alive_min = n;
        if (sums.alive_ranged == 0 || n > sums.alive_max) sums.alive_max = n;
        ++sums.alive_ranged;
      }
      const real step_sum = trajectory.step_sum[m];
      sums.alive_step_sum += step_sum;
      // step_sum is N(0) + ... + N(T), so this divides the sum over steps 1..T by the sum over
      // steps 0..T-1. For 100, 110, 121 it is (331 - 100) / (331 - 121) = 1.1. When the divisor
      // would be zero, 0 is used.
      const real j = step_sum != n ? (step_sum - n0) / (step_sum - n) : 0;
      sums.ratio_rate += j;
      sums.ratio_rate2 += j * j;
    }
    if (trajectory.escaped[m]) {
      const real time = trajectory.escape_time[m];
      sums.escape_time += time;
      sums.escape_time2 += time * time;
    }
    // Sums each class's share of the population, not its abundance, so that large populations do
    // not outweigh small ones. Extinct trajectories are left out; that includes a population of
    // exactly zero, which check_fates marks extinct.
    if (!trajectory.extinct[m])
      for (int32_t c = 1; c <= model.size; ++c) sums.structure[c] += class_value(e, model, c) / n;
  }
}

// The trajectory's few numbers in its slot of the records, when the run
// keeps them.
void add_records(const engine& e, const trajectory_state& trajectory, viability_records& records) {
  // Also the way out when no records are kept, as there is then no slot at all.
  if (records.trajectories() < trajectory.number) return;
  for (int32_t m = 1; m <= records.model_count && m <= e.st.model_nb; ++m) {
    const size_t k = records.index(trajectory.number, m);
    records.minimum[k] = trajectory.minimum[m];
    records.final[k] = e.st.models[m].pop;
    // 0 stands for a model that never went extinct.
    records.first_below[k] = trajectory.extinct[m] ? trajectory.extinction_time[m] : 0;
    records.escaped[k] = trajectory.escaped[m] ? 1 : 0;
  }
}
// The values the observers asked for at T, for a trajectory within their
// limit.
void add_final_rows(const engine& e, int32_t j, carlo_result& result) {
  for (final_rows& rows : result.finals) {
    if (j > rows.limit) continue;
    // A variable number outside the table gives 0 instead of being skipped, so that each row keeps
    // its full width.
    for (const int32_t v : rows.vars) rows.values.push_back(v >= 1 && v <= e.st.var_nb ? e.st.vars[v].value : 0);
  }
}

// The trajectory's line in every output file: written, or kept by a part
// for the merge to write in trajectory order.
void file_lines(engine& e, int32_t j) {
  // A part writes no output file here; the lines go to the segment of the current run, the last
  // one, which must have been appended before the first trajectory ends.
  if (e.split && e.split->mode == split_mode::part) {
    carlo_segment& segment = e.split->segments.back();
    for (auto& [file, line] : file_lines_of(e, j, true)) segment.file_lines.push_back({file, std::move(line)});
    return;
  }
  write_file_lines(e, j, true);
  flush_files(e);
}

// Empties the block for the next one but keeps the shapes of its tables, which add_rows and
// encode_block rely on.
void clear_block(block_sums& block) {
  block.models = {};
  for (final_value_sums& t : block.text) t = {};
  for (sampled_table& t : block.sampled) {
    std::fill(t.extinct.begin(), t.extinct.end(), 0);
    std::fill(t.cells.begin(), t.cells.end(), sampled_sums{});
  }
}

// The block ends with trajectory j: its sums join the run's, or a part's
// segment.
void close_block(engine& e, int32_t j, carlo_result& result) {
  // A block ends at a multiple of the block size or at the end of the share, where the last one
  // may be shorter. With blocks of 100 and a share ending at 250, blocks close at 100, 200 and
  // 250.
  if (j % result.block_size != 0 && j != result.share.last) return;
  // Blocks are numbered from 1 over the whole run: with a size of 100, trajectory 100 gives 99 /
  // 100 + 1 = 1 and trajectory 250 gives 3. Block 1 is copied into the run's sums, later ones are
  // added.
  const int32_t block = (j - 1) / result.block_size + 1;
  if (e.split && e.split->mode == split_mode::part) encode_block(e.split->segments.back(), result.block,
                                                                 e.split->segments.back().blocks);
  else add_block(result.block, block == 1, result);
  clear_block(result.block);
}

// Course rows are numbered from 1, so `extinct` has an unused slot 0, while the cells are packed
// without one.
sampled_table empty_table(int32_t width, int32_t rows) {
  sampled_table t;
  t.width = width;
  t.rows = rows;
  t.extinct.assign(static_cast<size_t>(rows) + 1, 0);
  t.cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(width), {});
  return t;
}

}  // namespace

// width_ is counted from vars_ because what.vars has been moved from by then; vars_ must therefore
// be declared before width_ in the class. The optional extra column holds the extinction flag.
trajectory_samples::trajectory_samples(carlo_observer* observer, carlo_sampling what, int32_t table)
    : observer_(observer),
      table_(table),
      interval_(what.interval),
      vars_(std::move(what.vars)),
      width_(vars_.size() + (what.extinction ? 1 : 0)),
      extinction_(what.extinction) {}

// Rewinds to sample 1 but keeps the buffer's memory for the next trajectory.
void trajectory_samples::start() {
  used_ = 0;
  first_ = 1;
  handed_ = 0;
}

// The values are copied as bytes: an extended-precision load and store
// would cost several times as much, at every sampled step.
void trajectory_samples::keep_row(const engine& e, const trajectory_state& trajectory) {
  // At least doubles, so that rows are rarely moved: with a width of 3 the buffer grows to 3, 6,
  // 12 reals.
  if (used_ + width_ > rows_.size()) rows_.resize(std::max(2 * rows_.size(), used_ + width_));
  real* row = rows_.data() + used_;
  static constexpr real zero = 0;
  for (size_t j = 0; j < vars_.size(); ++j) {
    const int32_t v = vars_[j];
    std::memcpy(row + j, v >= 1 && v <= e.st.var_nb ? &e.st.vars[v].value : &zero, sizeof(real));
  }
  // The flag is always the last column, where add_rows looks for it, and follows model 1 alone.
  if (extinction_) row[vars_.size()] = e.st.model_nb >= 1 && trajectory.extinct[1] ? 1 : 0;
  used_ += width_;
}

// `first` is the 1-based sample number of the first row, `from` its 0-based place in the buffer.
// The table's width leaves out the flag column, so the flag is never summed as a value.
void trajectory_samples::add_rows(sampled_table& table, int32_t first, size_t from, size_t count) const {
  const int32_t width = table.width;
  for (size_t n = 0; n < count; ++n) {
    const int32_t c = first + static_cast<int32_t>(n);
    // Sample numbers only grow from here, so the remaining rows would lie beyond the table too.
    if (c > table.rows) return;
    const real* row = rows_.data() + (from + n) * width_;
    // Without a flag column each row counts as alive.
    const bool extinct = extinction_ && row[width_ - 1] != 0;
    if (extinct) ++table.extinct[static_cast<size_t>(c)];
    for (int32_t k = 1; k <= width; ++k) {
      const real x = row[k - 1];
      sampled_sums& s = table.at(c, k);
      s.sum += x;
      s.sum2 += x * x;
      if (!extinct) {
        s.alive_sum += x;
        s.alive_sum2 += x * x;
      }
    }
  }
}

void trajectory_samples::hand_over(engine& e, carlo_result& result, int32_t trajectory, int32_t until, bool all) {
  const size_t width = width_;
  // Divides by the row width, which is never 0 for the samplers that samplers_of makes.
  const size_t rows = used_ / width;
  constexpr auto run = static_cast<size_t>(carlo_sample_run);
  while (handed_ < rows) {
    const size_t count = std::min(run, rows - handed_);
    const auto first = static_cast<int32_t>(static_cast<size_t>(first_) + handed_);
    const int64_t last_step = static_cast<int64_t>(first + static_cast<int32_t>(count) - 1) * interval_;
    // Unless `all` is set, only full runs go out, and only when their last sampled step is not
    // after `until`. With an interval of 5 and runs of 4, samples 1..4 wait until step 20 is
    // allowed. With `all`, a shorter last run goes out as well.
    if (!all && (count < run || last_step > until)) break;
    if (table_ >= 0)
      add_rows(result.block.sampled[static_cast<size_t>(table_)], first, handed_, count);
    else
      observer_->carlo_samples(e, trajectory, first, static_cast<int32_t>(count),
                               std::span<const real>(rows_).subspan(handed_ * width, count * width));
    handed_ += count;
  }
  // The buffer is reused only once it is fully handed over; first_ then moves on so that sample
  // numbers continue: after 8 rows from sample 1, the next row is sample 9.
  if (handed_ == rows) {
    first_ += static_cast<int32_t>(rows);
    used_ = 0;
    handed_ = 0;
  }
}

size_t trajectory_samples::bytes(int32_t steps) const {
  // The room one trajectory's rows need if none are handed over on the way: 100 steps at interval
  // 5 with 3 columns make 20 * 3 = 60 reals.
  return static_cast<size_t>(steps / interval_) * width_ * sizeof(real);
}

// Must run before samplers_of, which looks up the tables made here by their owner.
void prepare_sampling(carlo_result& result, carlo_observers observers) {
  result.sampled.clear();
  result.finals.clear();
  result.block.sampled.clear();
  for (carlo_observer* o : observers) {
    carlo_sampling what = o->sampling(result);
    if (what.sums && what.interval > 0 && !what.vars.empty()) {
      sampled_table t = empty_table(static_cast<int32_t>(what.vars.size()), course_row_count(result));
      t.owner = o;
      // Copied first and moved second, so that block and run hold equal tables at the same index;
      // add_block pairs them by that index.
      result.block.sampled.push_back(t);
      result.sampled.push_back(std::move(t));
    }
    if (!what.finals.empty() && what.finals_limit > 0) {
      final_rows rows;
      rows.owner = o;
      rows.width = static_cast<int32_t>(what.finals.size());
      rows.limit = what.finals_limit;
      rows.vars = std::move(what.finals);
      result.finals.push_back(std::move(rows));
    }
  }
}

std::vector<trajectory_samples> samplers_of(const carlo_result& result, carlo_observers observers) {
  std::vector<trajectory_samples> samplers;
  for (carlo_observer* o : observers) {
    carlo_sampling what = o->sampling(result);
    // Skips observers without a sampling interval or without a single column, which would make
    // rows of width 0.
    if (what.interval <= 0 || (what.vars.empty() && !what.extinction)) continue;
    int32_t table = -1;
    if (what.sums)
      for (size_t t = 0; t < result.sampled.size(); ++t)
        if (result.sampled[t].owner == o) table = static_cast<int32_t>(t);
    // Sums were asked for but prepare_sampling made no table, as when only the extinction flag is
    // sampled; there is nowhere to add the rows.
    if (what.sums && table < 0) continue;
    samplers.emplace_back(o, std::move(what), table);
  }
  return samplers;
}

void start_trajectory(engine& e, trajectory_state& trajectory, int32_t j) {
  // The seed depends only on the base seed and j, so a part can start at trajectory 101 and get
  // the same seed as a run that went through 1..100.
  e.rng.current_seed = trajectory_seed(e.rng.base_seed, j);
  reinitialise(e);
  trajectory = {};
  trajectory.number = j;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    // N(0) opens the sum; check_fates adds the later steps, and add_model_finals relies on both
    // ends being in it.
    trajectory.step_sum[m] = e.st.models[m].initial_pop;
    trajectory.minimum[m] = e.st.models[m].pop;
    watch_population(e.st.models[m].pop, m, 0, trajectory);
  }
}

// An escaped model can still go extinct; an extinct one is no longer
// examined.
void check_fates(const engine& e, const carlo_request& request, trajectory_state& trajectory,
                 int32_t i) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const real n = e.st.models[m].pop;
    // The minimum and the soundness follow the whole horizon, extinct or
    // not: N(T) enters the growth rates either way.
    if (n < trajectory.minimum[m]) trajectory.minimum[m] = n;
    watch_population(n, m, i, trajectory);
    if (trajectory.extinct[m]) continue;
    trajectory.step_sum[m] += n;
    // The test for 0 makes a vanished population extinct even with a threshold of 0, where n < 0
    // would not hold. A NaN fails these comparisons, so it changes no fate.
    if (n < request.extinction || n == 0) {
      trajectory.extinct[m] = true;
      trajectory.extinction_time[m] = i;
    } else if (!trajectory.escaped[m] && n > request.escape) {
      trajectory.escaped[m] = true;
      trajectory.escape_time[m] = i;
    }
  }
}

void sample_course(const engine& e, const trajectory_state& trajectory, int32_t interval,
                   int32_t i, trajectory_course& course) {
  // Keeps steps that are multiples of the interval: at interval 5, step 35 becomes sample 7. The
  // extinction flag is stored as it stands, so check_fates has to have run for step i first.
  if (i % interval != 0) return;
  const int32_t c = i / interval;
  if (c > max_course_samples) return;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) course.points[c][m] = {e.st.models[m].pop, trajectory.extinct[m]};
}

void finish_trajectory(engine& e, const trajectory_state& trajectory,
                       const trajectory_course& course, carlo_result& result,
                       carlo_observers observers) {
  const int32_t j = trajectory.number;
  // The add_ calls fill the open block and must come before close_block, which passes the block on
  // and clears it; a later addition would land in the next block.
  add_fates(e, trajectory, result.block);
  add_unsound(e, trajectory, result.block);
  add_course(e, course, course_row_count(result), result.block);
  add_final_values(e, trajectory, result);
  add_model_finals(e, trajectory, result);
  add_records(e, trajectory, result.records);
  add_final_rows(e, j, result);
  result.done = j;
  file_lines(e, j);
  close_block(e, j, result);
  // Observers come last, when this trajectory's sums, records and file lines are in place.
  for (carlo_observer* o : observers) o->trajectory_end(e, trajectory);
}

}  // namespace kav
