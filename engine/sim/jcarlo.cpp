// Monte Carlo runs: the trajectory loop, its sums and the report figures.
#include "jcarlo.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "jcarlo_parallel.h"
#include "jcarlo_parts.h"
#include "jcarlo_trajectory.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jrecorded_text.h"

namespace kav {

namespace {

// ln x for x > 0, else 0.
real ln0(real x) { return x > 0 ? std::log(x) : 0; }

void notify_start(engine& e, carlo_observers observers, const carlo_result& result) {
  for (carlo_observer* o : observers) o->carlo_start(e, result);
}

// The records' settings and their room: a slot per trajectory and model.
// A run too large to keep them, or whose room cannot be had, keeps none.
void prepare_records(const engine& e, const carlo_request& request, viability_records& records) {
  // The push_back calls below count on empty lists, which clear_result provides by resetting the
  // whole result first. Model m, counted from 1, lands at position m - 1.
  records.steps = request.steps;
  records.extinction = request.extinction;
  records.escape = request.escape;
  records.model_count = e.st.model_nb;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    records.model_names.push_back(name_text(e, e.st.models[m].name));
    records.initial.push_back(e.st.models[m].initial_pop);
  }
  // The product is formed in 64 bits, because trajectories times models can exceed the 32-bit
  // range before it is compared with the limit.
  if (static_cast<int64_t>(request.trajectories) * e.st.model_nb > max_viability_entries) return;
  try {
    records.allocate(request.trajectories);
  } catch (const std::bad_alloc&) {
    // Running out of memory here costs only the records: the exception ends at this point and the
    // run goes on with its sums.
    records.allocate(0);
  }
}

void clear_result(const engine& e, const carlo_request& request, carlo_result& result) {
  result = {};
  result.request = request;
  result.interval = course_interval(request.steps);
  result.text_count = e.text.count;
  for (int32_t k = 1; k <= e.text.count; ++k) result.text[k].var = e.text.vars[k];
  prepare_records(e, request, result.records);
  result.block_size = carlo_block_size(request.trajectories);
  // The share is an inclusive range and covers the whole run by default; only a part of a split
  // run narrows it. A merge keeps the full range.
  result.share = {1, request.trajectories};
  if (e.split && e.split->mode == split_mode::part)
    result.share = part_share(request.trajectories, e.split->part, e.split->parts);
}

// One trajectory; false when the engine's stop check broke the run off. The
// course samples wait in `course` until the trajectory ends; the observers'
// samples go to them in whole runs, as on several threads.
bool run_trajectory(engine& e, int32_t j, carlo_result& result, trajectory_course& course,
                    carlo_observers observers, std::vector<trajectory_samples>& samplers) {
  trajectory_state trajectory;
  start_trajectory(e, trajectory, j);
  for (trajectory_samples& s : samplers) s.start();
  for (carlo_observer* o : observers) o->trajectory_start(e, trajectory);
  for (loop_count step = 1; step <= result.request.steps; ++step) {
    const auto i = static_cast<int32_t>(step);
    // The order matters: the fates are checked on the population this step has just produced, and
    // the course is sampled after that with the updated trajectory state.
    advance_step(e);
    check_fates(e, result.request, trajectory, i);
    sample_course(e, trajectory, result.interval, i, course);
    const bool last = i == result.request.steps;
    for (trajectory_samples& s : samplers)
      if (s.record(e, trajectory, i) || last) s.hand_over(e, result, j, i, last);
    // A stopped trajectory returns before finish_trajectory, so the course samples still waiting
    // for it are not passed on.
    if (stop_requested(e, {progress_unit::trajectories, j, result.request.trajectories})) return false;
  }
  finish_trajectory(e, trajectory, course, result, observers);
  return true;
}

// The share's slice of the records and the observers' final rows, into the
// part's segment.
void keep_share_rows(const carlo_result& result, carlo_segment& segment) {
  const viability_records& all = result.records;
  viability_records& slice = segment.records;
  slice.steps = all.steps;
  slice.extinction = all.extinction;
  slice.escape = all.escape;
  slice.model_count = all.model_count;
  slice.model_names = all.model_names;
  slice.initial = all.initial;
  // An empty share has last below first and would give no valid range, so it leaves the slice's
  // arrays empty.
  if (segment.records_kept && result.share.last >= result.share.first) {
    const auto from = static_cast<std::ptrdiff_t>(all.index(result.share.first, 1));
    // The end is the first entry of the trajectory after the share, so the half-open range takes
    // in every model of the last trajectory. For a share 4..6 it runs from index(4, 1) up to, but
    // not including, index(7, 1). This relies on the records being laid out trajectory by
    // trajectory.
    const auto to = static_cast<std::ptrdiff_t>(all.index(result.share.last + 1, 1));
    slice.minimum.assign(all.minimum.begin() + from, all.minimum.begin() + to);
    slice.final.assign(all.final.begin() + from, all.final.begin() + to);
    slice.first_below.assign(all.first_below.begin() + from, all.first_below.begin() + to);
    slice.escaped.assign(all.escaped.begin() + from, all.escaped.begin() + to);
  }
  for (size_t t = 0; t < result.finals.size() && t < segment.final_values.size(); ++t)
    segment.final_values[t] = result.finals[t].values;
}

// Trajectories change current_seed, so the base seed is put back before reinitialise reseeds the
// generator. The next run then starts from the same state as this one did.
void back_to_base_seed(engine& e) {
  e.rng.current_seed = e.rng.base_seed;
  reinitialise(e);
}


// Computes the trajectories of the result's share; false when the stop
// check broke the run off.
bool compute_share(engine& e, carlo_result& result, carlo_observers observers) {
  if (carlo_thread_count(e, result, observers) > 1)
    return parallel_trajectories(e, result, observers, carlo_thread_count(e, result, observers));
  auto course = std::make_unique<trajectory_course>();
  std::vector<trajectory_samples> samplers = samplers_of(result, observers);
  bool completed = true;
  // completed is part of the loop condition, so the first trajectory that is broken off also ends
  // the share.
  for (loop_count j = result.share.first; j <= result.share.last && completed; ++j)
    completed = run_trajectory(e, static_cast<int32_t>(j), result, *course, observers, samplers);
  return completed;
}

// A part's share: its blocks' sums, texts, file lines and rows go to a new
// segment of the split; nothing is shown (the merge shows the whole run).
bool compute_part(engine& e, carlo_result& result, carlo_observers observers) {
  carlo_split& split = *e.split;
  split.segments.push_back(segment_of(e, result));
  // This reference points into the split's list of segments, so nothing may append to that list
  // while the share is being computed.
  carlo_segment& segment = split.segments.back();
  part_blocks(result.request.trajectories, split.part, split.parts, segment.first_block, segment.last_block);
  recording_output recorder;
  recorder.into = &segment.texts;
  text_output* shown = e.out;
  // The recorder is a local object, so e.out must be set back on each way out of this function,
  // exceptions included; otherwise it would point to a dead object.
  e.out = &recorder;
  bool completed = false;
  try {
    completed = compute_share(e, result, observers);
  } catch (const recorded_fatal&) {
    e.out = shown;
    write_recorded(e, segment.texts.back());
  } catch (...) {
    e.out = shown;
    throw;
  }
  e.out = shown;
  segment.completed = completed;
  keep_share_rows(result, segment);
  return completed;
}

// A merge: the run's parts, put together, in place of its trajectories.
bool take_merged(engine& e, carlo_result& result) {
  carlo_split& split = *e.split;
  // Describes the run about to be made, so that a stored segment is accepted only if same_run
  // finds that it belongs to this run.
  const carlo_segment expected = segment_of(e, result);
  if (split.next >= split.segments.size() || !same_run(split.segments[split.next], expected)) {
    e.out->module_error(prefix_interp, "the parts hold no such Monte Carlo run");
    return false;
  }
  // Segments are used up in order, one per Monte Carlo run, so a merge must issue its runs in the
  // same sequence as the parts did. A mismatch above returns before next moves on.
  const carlo_segment& merged = split.segments[split.next++];
  // The recorded texts and file lines are replayed through the ordinary output routines, as the
  // parts only stored them.
  for (const recorded_text& text : merged.texts) write_recorded(e, text);
  for (const file_line_text& line : merged.file_lines)
    if (line.file >= 1 && line.file <= e.st.fic_nb) write_output(e, e.st.files[line.file], line.line);
  if (!add_encoded_blocks(merged, result)) {
    e.out->module_error(prefix_interp, "the parts hold no such Monte Carlo run");
    return false;
  }
  if (merged.records_kept) {
    result.records.minimum = merged.records.minimum;
    result.records.final = merged.records.final;
    result.records.first_below = merged.records.first_below;
    result.records.escaped = merged.records.escaped;
  }
  for (size_t t = 0; t < result.finals.size() && t < merged.final_values.size(); ++t)
    result.finals[t].values = merged.final_values[t];
  // No trajectory is computed in a merge, so the count of finished ones is set directly to that of
  // the whole run.
  result.done = result.request.trajectories;
  return true;
}

}  // namespace

// Runs the trajectories in one of three ways: directly, as one part of a split, or by taking
// merged parts. The reinitialise at the start and the return to the base seed at the end frame all
// three, so a run that was stopped also leaves the engine reset.
bool monte_carlo(engine& e, const carlo_request& request, carlo_observers observers) {
  reinitialise(e);
  // The last run's records go before this run's are made, so that the two
  // never take room together.
  e.last_carlo.reset();
  auto result = std::make_unique<carlo_result>();
  clear_result(e, request, *result);
  notify_start(e, observers, *result);
  prepare_sampling(*result, observers);
  // Without a split this value has no effect, since the tests below look at e.split first.
  const split_mode mode = e.split ? e.split->mode : split_mode::part;
  bool completed = false;
  if (!e.split) completed = compute_share(e, *result, observers);
  else if (mode == split_mode::part) completed = compute_part(e, *result, observers);
  else completed = take_merged(e, *result);
  flush_files(e);
  // A completed part holds only its share, so it neither calls carlo_end nor sets last_carlo,
  // which stays empty after the reset above.
  if (completed && !(e.split && mode == split_mode::part)) {
    for (carlo_observer* o : observers) o->carlo_end(e, *result);
    // The records are moved out of the result, so this has to come after the carlo_end calls,
    // which receive the result with its records still in place.
    e.last_carlo = std::make_shared<const viability_records>(std::move(result->records));
  }
  back_to_base_seed(e);
  return completed;
}

// The pointer returned leads into this result and must not outlive it. It is null when the
// observer owns no sampled table.
const sampled_table* carlo_result::sampled_of(const carlo_observer* owner) const {
  for (const sampled_table& t : sampled)
    if (t.owner == owner) return &t;
  return nullptr;
}

const final_rows* carlo_result::finals_of(const carlo_observer* owner) const {
  for (const final_rows& f : finals)
    if (f.owner == owner) return &f;
  return nullptr;
}

// Turns a sum and a sum of squares into a mean and its standard error. For the values 2 and 4 the
// sums are 6 and 20: with n = 2 the mean is 3, the variance 20 / 2 - 9 = 1, and a divisor of 2
// gives an error of about 0.71. Callers must see to it that n is not zero.
estimate estimate_of(real sum, real sum2, real n, real se_divisor) {
  estimate est;
  est.mean = sum / n;
  const real variance = sum2 / n - est.mean * est.mean;
  // Rounding can bring the variance of nearly equal values just below zero, and NaN sums fail this
  // test too. Neither case gets a standard error.
  if (variance >= 0) {
    est.has_se = true;
    est.se = std::sqrt(variance / se_divisor);
  }
  return est;
}

model_report report_of(const engine& e, const carlo_result& result, int32_t model) {
  const model_sums& sums = result.models[model];
  const real trajectories = result.request.trajectories;
  const real steps = result.request.steps;
  model_report r;
  r.alive = result.request.trajectories - sums.extinct;
  const real alive = r.alive;
  // The figures below divide by the number of surviving trajectories, so they are formed only when
  // there is at least one.
  if (r.alive > 0) {
    r.has_range = sums.alive_ranged > 0;
    r.min = sums.alive_min;
    r.max = sums.alive_max;
    r.pop = estimate_of(sums.alive_pop, sums.alive_pop2, alive, alive);
    // This is the same variance as in estimate_of, without the division by the count. has_se has
    // already shown that it is not negative, so the root is defined.
    if (r.pop.has_se) r.sigma = std::sqrt(sums.alive_pop2 / alive - r.pop.mean * r.pop.mean);
  }
  r.escape_probability = sums.escaped / trajectories;
  if (sums.escaped > 0) {
    // The same sums are divided in two ways. With 10 trajectories, 4 of them escaped and a time
    // sum of 40, this mean is 4, while the mean over the escaped ones is 10. The extinction times
    // below follow the same pattern.
    r.escape_time = estimate_of(sums.escape_time, sums.escape_time2, trajectories, trajectories);
    // A mean over the n_esc escaped trajectories: its error divides by n_esc.
    r.escape_time_escaped =
        estimate_of(sums.escape_time, sums.escape_time2, sums.escaped, sums.escaped);
  }
  r.extinction_probability = sums.extinct / trajectories;
  if (sums.extinct > 0) {
    r.extinction_time =
        estimate_of(sums.extinction_time, sums.extinction_time2, trajectories, trajectories);
    r.extinction_time_extinct =
        estimate_of(sums.extinction_time, sums.extinction_time2, sums.extinct, sums.extinct);
  }
  r.log_rate = estimate_of(sums.log_rate, sums.log_rate2, trajectories, trajectories);
  r.stochastic_rate = std::exp(r.log_rate.mean);
  r.rate = estimate_of(sums.rate, sums.rate2, trajectories, trajectories);
  const real n0 = e.st.models[model].initial_pop;
  // The constant rate that leads from n0 to the mean final population: from 100 to 400 in 2 steps
  // it is exp(ln 4 / 2) = 2. ln0 keeps the result finite when a population is 0 by counting its
  // logarithm as 0.
  r.rate_of_mean_pop = std::exp((ln0(sums.final_pop / trajectories) - ln0(n0)) / steps);
  if (r.alive > 0) {
    r.ratio_rate = estimate_of(sums.ratio_rate, sums.ratio_rate2, alive, alive);
    // The step sum less the final populations is the divisor, and less the initial ones the
    // numerator. For one survivor with n0 = 100, a step sum of 700 and a final population of 400,
    // the rate is 600 / 300 = 2. The test keeps out a zero divisor.
    const real spread = sums.alive_step_sum - sums.alive_pop;
    if (spread > 0) {
      r.has_ratio_rate_of_mean_pop = true;
      r.ratio_rate_of_mean_pop = (sums.alive_step_sum - alive * n0) / spread;
    }
    r.classes = e.st.models[model].size;
    for (int32_t c = 1; c <= r.classes; ++c) r.structure[c] = sums.structure[c] / alive;
  }
  r.unsound = sums.unsound;
  return r;
}

std::string unsound_population_line(const engine& e, const carlo_result& result, int32_t model) {
  const unsound_counts& u = result.models[model].unsound;
  if (u.total() == 0) return {};
  // The kinds seen, in a fixed order: "subnormal", "subnormal or infinite",
  // "subnormal, infinite or NaN".
  std::vector<const char*> kinds;
  if (u.subnormal > 0) kinds.push_back(population_kind_text(population_kind::subnormal));
  if (u.infinite > 0) kinds.push_back(population_kind_text(population_kind::infinite));
  if (u.nan > 0) kinds.push_back(population_kind_text(population_kind::nan));
  // front needs at least one kind in the list; the early return on a zero total provides it, as
  // long as total counts just these three kinds.
  std::string became = kinds.front();
  for (size_t k = 1; k < kinds.size(); ++k)
    became += (k + 1 == kinds.size() ? " or " : ", ") + std::string(kinds[k]);
  const char* label = e.program == program_kind::kavc ? "Model " : "MODEL ";
  return label + name_text(e, e.st.models[model].name) + " -> pop became " + became + " in " +
         std::to_string(u.total()) + " of " + std::to_string(result.request.trajectories) +
         " trajectories (first at [t = " + std::to_string(u.first_time) + "] in trajectory " +
         std::to_string(u.first_trajectory) + ")";
}

// Gives the labels of the growth rates with a dash in place of each figure. The last two depend on
// survivors, just as report_of computes the ratio rates only when some trajectory is alive.
std::vector<std::string> unsound_rate_lines(const model_report& report) {
  std::vector<std::string> lines;
  for (const char* label : {"  Stochastic growth rate: ", "      Logarithmic growth rate [SE]: ",
                            "  Mean growth rate [SE]: ", "  Growth rate of the mean pop: "})
    lines.push_back(std::string(label) + "-");
  if (report.alive > 0)
    for (const char* label : {"  Mean growth rate2 [SE]: ", "  Growth rate2 of the mean pop: "})
      lines.push_back(std::string(label) + "-");
  return lines;
}

course_row course_row_of(const carlo_result& result, int32_t model, int32_t sample) {
  const course_sample& s = result.models[model].course[sample];
  const real trajectories = result.request.trajectories;
  course_row row;
  // Samples are interval steps apart, so sample 3 with an interval of 10 stands for t = 30.
  row.t = sample * result.interval;
  row.extinct_fraction = s.extinct / trajectories;
  row.pop = estimate_of(s.sum, s.sum2, trajectories, trajectories);
  // Counts the trajectories alive at this sample's time, not at the end of the run, so the divisor
  // can differ from row to row.
  const int32_t alive = result.request.trajectories - s.extinct;
  row.any_alive = alive >= 1;
  if (row.any_alive) row.alive_pop = estimate_of(s.alive_sum, s.alive_sum2, alive, alive);
  return row;
}

final_value_report final_value_of(const carlo_result& result, int32_t item) {
  const final_value_sums& sums = result.text[item];
  const real trajectories = result.request.trajectories;
  final_value_report r;
  r.all = estimate_of(sums.sum, sums.sum2, trajectories, trajectories);
  // Survival is judged by model 1 alone, whatever the number of models, so the item's alive sums
  // must be gathered by the same criterion for the mean to hold.
  const int32_t alive = result.request.trajectories - (result.models[1].extinct);
  r.any_alive = alive > 0;
  if (r.any_alive) r.alive = estimate_of(sums.alive_sum, sums.alive_sum2, alive, alive);
  return r;
}

}  // namespace kav
