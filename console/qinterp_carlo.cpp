// kavc's view of a Monte Carlo run: the console table of the text interp
// list, the mean values at T, and for every model its report and its
// time-course table.
#include <string>

#include "jengine.h"
#include "qinterp_views.h"

namespace kav {

namespace {

// Ten characters, nine blanks and the dash, the same width as table_cell and course_cell give, so
// that a missing value doesn't shift the columns after it.
const std::string dash_cell = right_text("-", 10);

std::string var_name(const engine& e, int32_t var) { return name_text(e, e.st.vars[var].name); }

std::string se_cell(const estimate& est) { return est.has_se ? table_cell(est.se) : dash_cell; }

// " [0.1234]" or " [-]".
std::string bracket(const estimate& est, int32_t decimals) {
  return est.has_se ? " [" + fixed_text(est.se, decimals) + "]" : " [-]";
}

// "label: mean [se]" with the mean in `mean_decimals` and the error in
// `se_decimals` decimals.
std::string estimate_line(std::string_view label, const estimate& est, int32_t mean_decimals,
                          int32_t se_decimals) {
  return std::string(label) + fixed_text(est.mean, mean_decimals) + bracket(est, se_decimals);
}

// "%10.1f" for a time-course cell: one blank, 9 characters, 1 decimal.
std::string course_cell(real x) {
  // The blank is added apart from the padding, so a number that fills or exceeds its 9 characters
  // still stands clear of its neighbour. 12.34 gives six blanks and 12.3.
  std::string cell(1, ' ');
  cell += right_text(fixed_text(x, 1), 9);
  return cell;
}

}  // namespace

// The header and the first row are out before the first step.
void kavc_carlo_view::carlo_start(engine& e, const carlo_result& result) {
  start_table(e, result);
  front_.control().steps_starting();
}

// Fixes for the whole run what is sampled and written. sampling and carlo_end go by these members
// and don't look at the text switch or ready() again, so this must run before them.
void kavc_carlo_view::start_table(engine& e, const carlo_result& result) {
  interval_ = result.interval;
  var_count_ = result.text_count;
  // Copied with indexes from 1, as in result.text; slot 0 stays unused.
  for (int32_t k = 1; k <= var_count_; ++k) vars_[k] = result.text[k].var;
  sampling_ = scatter_.ready();
  // Done before the return below, because the scatter list also works while the text table is off.
  points_.clear();
  table_ = e.text.on;
  if (!table_) return;
  std::string header = right_text("t", 5) + right_text("pe(t)", 10);
  // The row for t = 0 is made from the current values, before any trajectory has run. The mean
  // over all and the starred mean are therefore the same number, and both errors are dashes. Each
  // variable takes four cells of 10, so two variables make a line of 15 + 80 = 95 characters.
  std::string start = right_int(0, 5) + right_text(fixed_text(0, 1), 10);
  for (int32_t k = 1; k <= var_count_; ++k) {
    const std::string name = var_name(e, vars_[k]);
    header += right_text(name, 10) + right_text("SE", 10) + right_text(name + "*", 10) +
              right_text("SE", 10);
    const std::string value = table_cell(e.st.vars[vars_[k]].value);
    start += value + dash_cell + value + dash_cell;
  }
  e.out->write_line(header);
  e.out->write_line(start);
}

// The run adds the table's values up itself, so that they come out the same
// however the run is split; the scatter list's X and last Y at T come as
// rows of the first trajectories.
carlo_sampling kavc_carlo_view::sampling(const carlo_result&) {
  carlo_sampling what;
  if (table_) {
    what.interval = interval_;
    // The shift by 1 skips the unused slot 0: with var_count_ = 2 this copies vars_[1] and
    // vars_[2]. The order matters, as write_table finds a variable's sums by the same k.
    what.vars.assign(vars_.begin() + 1, vars_.begin() + 1 + var_count_);
    what.extinction = true;
    what.sums = true;
  }
  if (sampling_) {
    // X first, then the last Y: record_points relies on this order and on there being two values
    // in a row.
    what.finals = {scatter_.x, scatter_.ys[scatter_.y_count]};
    what.finals_limit = max_scatter_points;
  }
  return what;
}

// The points go in first because write_report, called for each model below, computes the
// regression from them.
void kavc_carlo_view::carlo_end(engine& e, const carlo_result& result) {
  if (sampling_) record_points(result);
  if (table_) write_table(e, result);
  write_means(e, result);
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    write_report(e, result, m);
    write_course(e, result, m);
  }
}

void kavc_carlo_view::record_points(const carlo_result& result) {
  const final_rows* rows = result.finals_of(this);
  // Without rows of its own, or with rows that aren't pairs, the view records nothing.
  if (rows == nullptr || rows->width != 2) return;
  const size_t count = rows->values.size() / 2;
  // The values lie flat, X and Y in turn. Row i = 3 is read from places 6 and 7 and becomes point
  // 4; points count from 1 here, which is why write_report starts its regression at 1.
  for (size_t i = 0; i < count; ++i)
    points_.record(static_cast<int32_t>(i) + 1, rows->values[2 * i], rows->values[2 * i + 1]);
}

void kavc_carlo_view::write_table(engine& e, const carlo_result& result) const {
  const sampled_table* table = result.sampled_of(this);
  if (table == nullptr) return;
  // Held as a real so that the division below isn't an integer one: 25 extinct of 1000 gives
  // 0.0250, not 0.
  const real trajectories = result.request.trajectories;
  const int32_t rows = course_row_count(result);
  // Starts at 1 because start_table has already written the row for t = 0. The second bound keeps
  // the loop inside the rows that the table holds.
  for (int32_t c = 1; c <= rows && c <= table->rows; ++c) {
    const int32_t extinct = table->extinct[static_cast<size_t>(c)];
    const int32_t alive = result.request.trajectories - extinct;
    std::string line = right_int(static_cast<int64_t>(c) * interval_, 5) +
                       right_text(fixed_text(extinct / trajectories, 4), 10);
    for (int32_t k = 1; k <= var_count_; ++k) {
      const sampled_sums& s = table->at(c, k);
      // The first pair of cells averages over all trajectories, the starred pair below over those
      // not extinct at this step, each with its own sums and its own count.
      const estimate all = estimate_of(s.sum, s.sum2, trajectories, trajectories);
      line += table_cell(all.mean) + se_cell(all);
      // With no trajectory left there is nothing to divide by, so dashes fill both starred cells.
      // The continue skips to the next variable; the line is still written.
      if (alive < 1) {
        line += dash_cell + dash_cell;
        continue;
      }
      const estimate alive_est = estimate_of(s.alive_sum, s.alive_sum2, alive, alive);
      line += table_cell(alive_est.mean) + se_cell(alive_est);
    }
    e.out->write_line(line);
  }
}

void kavc_carlo_view::write_means(engine& e, const carlo_result& result) const {
  e.out->write_line("At t = " + std::to_string(result.request.steps) + ":");
  for (int32_t k = 1; k <= result.text_count; ++k)
    e.out->write_line(estimate_line("  " + var_name(e, result.text[k].var) + " = ",
                                    final_value_of(result, k).all, 4, 4));
  // The starred means form a second block after the plain ones, and it ends at the first variable
  // that has no living trajectory to average.
  for (int32_t k = 1; k <= result.text_count; ++k) {
    const final_value_report r = final_value_of(result, k);
    if (!r.any_alive) break;
    e.out->write_line(estimate_line("  " + var_name(e, result.text[k].var) + "* = ", r.alive, 4, 4));
  }
}

void kavc_carlo_view::write_report(engine& e, const carlo_result& result, int32_t model) const {
  const model_report r = report_of(e, result, model);
  text_output& out = *e.out;
  // The notice about an unsound population comes before the model's heading; write_rates later
  // makes the same test and puts dashes for the rates.
  if (!r.sound_rates()) out.write_line(unsound_population_line(e, result, model));
  out.write_line("Model " + name_text(e, e.st.models[model].name) + " (extinction threshold = " +
                 fixed_text(result.request.extinction, 2) + "; escape threshold = " +
                 fixed_text(result.request.escape, 2) + ")");
  if (r.alive > 0) {
    out.write_line("  Non extinct population size (pop*):");
    out.write_line("    min  = " + (r.has_range ? fixed_text(r.min, 2) : "-"));
    out.write_line("    max  = " + (r.has_range ? fixed_text(r.max, 2) : "-"));
    out.write_line("    mean = " + fixed_text(r.pop.mean, 2));
    if (r.pop.has_se) {
      out.write_line("      sigma = " + fixed_text(r.sigma, 4));
      out.write_line("      SE = " + fixed_text(r.pop.se, 4));
    }
  }
  // The points belong to the scatter list, not to a model, so each model's report repeats the same
  // line.
  if (sampling_) {
    // Counts the trajectories done, not those asked for, and stops at the limit given in sampling:
    // 500 done uses points 1 to 500, 250000 done uses 1 to 100000.
    const int32_t last = result.done < max_scatter_points ? result.done : max_scatter_points;
    out.write_line(points_.regression_text(1, last));
  }
  const model_sums& sums = result.models[model];
  out.write_line("  Probability of escape: " + fixed_text(r.escape_probability, 4));
  // The times are left out when no trajectory escaped, as a mean over the escaped ones would have
  // nothing to count; extinction is treated alike below.
  if (sums.escaped > 0) {
    out.write_line(estimate_line("  Mean escape time [SE]: ", r.escape_time, 4, 4));
    out.write_line(estimate_line("  Mean escape time over escape trajectories [SE]: ",
                                 r.escape_time_escaped, 4, 4));
  }
  out.write_line("  Probability of extinction: " + fixed_text(r.extinction_probability, 4));
  if (sums.extinct > 0) {
    out.write_line(estimate_line("  Mean extinction time [SE]: ", r.extinction_time, 4, 4));
    out.write_line(estimate_line("  Mean extinction time over extinct trajectories [SE]: ",
                                 r.extinction_time_extinct, 4, 4));
  }
  write_rates(e, r);
  if (r.alive > 0) {
    out.write_line("  Mean scaled population structure:");
    std::string line;
    // Classes count from 1, and each share takes 8 characters, so 0.5000 is preceded by two
    // blanks.
    for (int32_t c = 1; c <= r.classes; ++c) line += right_text(fixed_text(r.structure[c], 4), 8);
    out.write_line(line);
  }
}

// The growth rates, or "-" in their place when some trajectory's population
// became unsound: each of them is computed across it.
void kavc_carlo_view::write_rates(engine& e, const model_report& r) const {
  text_output& out = *e.out;
  if (!r.sound_rates()) {
    for (const std::string& line : unsound_rate_lines(r)) out.write_line(line);
    return;
  }
  out.write_line("  Stochastic growth rate: " + fixed_text(r.stochastic_rate, 6));
  out.write_line(estimate_line("      Logarithmic growth rate [SE]: ", r.log_rate, 6, 4));
  out.write_line(estimate_line("  Mean growth rate [SE]: ", r.rate, 6, 4));
  out.write_line("  Growth rate of the mean pop: " + fixed_text(r.rate_of_mean_pop, 6));
  // The second kind of growth rate is reported only when some trajectory is still alive at the
  // end, and its form for the mean population has a condition of its own.
  if (r.alive > 0) {
    out.write_line(estimate_line("  Mean growth rate2 [SE]: ", r.ratio_rate, 6, 6));
    if (r.has_ratio_rate_of_mean_pop)
      out.write_line("  Growth rate2 of the mean pop: " + fixed_text(r.ratio_rate_of_mean_pop, 6));
  }
}

// Takes its rows from the result and not from the view's cached state, so the time course is
// written even when the text list is off. The first row is sample 1, not t = 0.
void kavc_carlo_view::write_course(engine& e, const carlo_result& result, int32_t model) const {
  std::vector<std::string> block;
  block.push_back(right_text("t", 5) + right_text("pe(t)", 10) + right_text("pop(t)", 10) +
                  right_text("SE", 10) + right_text("pop*(t)", 10) + right_text("SE", 10));
  const int32_t rows = course_row_count(result);
  for (int32_t c = 1; c <= rows; ++c) {
    const course_row row = course_row_of(result, model, c);
    std::string line = right_int(row.t, 5) + right_text(fixed_text(row.extinct_fraction, 4), 10) +
                       course_cell(row.pop.mean) + (row.pop.has_se ? course_cell(row.pop.se) : dash_cell);
    if (!row.any_alive) line += dash_cell + dash_cell;
    else
      line += course_cell(row.alive_pop.mean) +
              (row.alive_pop.has_se ? course_cell(row.alive_pop.se) : dash_cell);
    block.push_back(line);
  }
  // The lines are collected first and handed over in one call, header included.
  e.out->write_block(block);
}

}  // namespace kav
