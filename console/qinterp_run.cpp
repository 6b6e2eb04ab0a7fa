// kavc's view of a run: the text table of the text interp list (or its
// one-line summary when text output is off), and the scatter list's
// regression line; and the number forms of kavc's tables.
#include <cmath>
#include <cstdio>
#include <span>

#include "jengine.h"
#include "jmath_matrix.h"
#include "jsyntax_print.h"
#include "qinterp_views.h"

namespace kav {

namespace {

// The largest 32-bit signed integer. The test below is strict, so this value itself is already
// written with 1 decimal.
constexpr real largest_plain_integer = 2147483647.0L;

// The order of the tests matters: integers go first, so 0 gets no decimals and never reaches the
// test for tiny values. 12.5 gets 1 decimal, 2.5 gets 2, 0.25 gets 4 and 0.00005 gets 9. A NaN
// fails each comparison and ends at 4.
int decimals_of(real x) {
  const real magnitude = std::fabs(x);
  if (magnitude < largest_plain_integer && x == std::trunc(x)) return 0;
  if (magnitude > 10) return 1;
  if (magnitude > 1) return 2;
  if (magnitude <= 0.0001L) return 9;
  return 4;
}

void write_header(engine& e) {
  std::string line = right_text("t", 5);
  for (int32_t k = 1; k <= e.text.count; ++k)
    line += right_text(name_text(e, e.st.vars[e.text.vars[k]].name), 10);
  e.out->write_line(line);
}

void write_row(engine& e) {
  std::string line = right_int(current_time(e), 5);
  for (int32_t k = 1; k <= e.text.count; ++k) line += table_cell(e.st.vars[e.text.vars[k]].value);
  e.out->write_line(line);
}

// "t = 10 x = 2.5 y = 3": the final state when no table was written.
void write_summary(engine& e) {
  std::string line = "t = " + std::to_string(current_time(e));
  for (int32_t k = 1; k <= e.text.count; ++k) {
    const variable_record& var = e.st.vars[e.text.vars[k]];
    // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict on
    // `" " + std::string`.
    line += ' ';
    line += name_text(e, var.name);
    line += " = ";
    line += format_real(e, var.value);
  }
  e.out->write_line(line);
}

}  // namespace

std::string right_text(std::string_view text, int width) {
  std::string line;
  // The test also guards the subtraction, which is unsigned and would wrap round for a text longer
  // than the width.
  if (static_cast<int>(text.size()) < width) line.assign(width - text.size(), ' ');
  line += text;
  return line;
}

std::string right_int(int64_t value, int width) { return right_text(std::to_string(value), width); }

std::string table_cell(real x) {
  std::string cell(1, ' ');
  cell += right_text(fixed_text(x, decimals_of(x)), 9);
  return cell;
}

void scatter_points::record(int32_t i, real x, real y) {
  if (i < 0 || i > max_scatter_points) return;
  // Both arrays get their full 100001 slots at the first point and keep them, since clear only
  // resets the count.
  if (xs_.empty()) {
    xs_.resize(max_scatter_points + 1);
    ys_.resize(max_scatter_points + 1);
  }
  xs_[i] = x;
  ys_[i] = y;
  // One past the highest index recorded, not the number of calls: a first point at index 1 makes
  // it 2, with slot 0 never written.
  if (i + 1 > count_) count_ = i + 1;
}

std::string scatter_points::regression_text(int32_t first, int32_t last) const {
  regression_line line;
  // A range that is empty or goes beyond the recorded points skips the fit, and the line is
  // written from a default regression_line.
  if (last >= first && last < count_) {
    const size_t n = static_cast<size_t>(last - first + 1);
    line = linear_regression(std::span<const real>(xs_.data() + first, n),
                             std::span<const real>(ys_.data() + first, n));
  }
  return "  Regression: slope = " + fixed_text(line.slope, 4) + " intercept = " +
         fixed_text(line.intercept, 4);
}

real scatter_x(const engine& e, const scatter_list& scatter) { return e.st.vars[scatter.x].value; }

real scatter_y(const engine& e, const scatter_list& scatter) {
  return e.st.vars[scatter.ys[scatter.y_count]].value;
}

// The header and the first row are out before the first step.
void kavc_run_view::run_start(engine& e, const run_record& r) {
  start_table(e, r);
  front_.control().steps_starting();
}

void kavc_run_view::start_table(engine& e, const run_record& r) {
  // Cleared before the return, so a parameter run after a sampled one doesn't write a regression
  // from old points.
  sampling_ = false;
  if (r.parameter) return;
  if (e.text.on) {
    write_header(e);
    write_row(e);
  }
  sampling_ = scatter_.ready();
  if (!sampling_) return;
  point_count_ = 0;
  // Rounds up so that the points fit: 100000 steps give 1, 250000 give 3 and thus 83333 points. A
  // run of 0 steps gets 1, as run_step divides by it.
  point_step_ = r.steps > 0 ? (r.steps + max_scatter_points - 1) / max_scatter_points : 1;
  points_.clear();
  // Point 0 is the state before the first step; point_count_ doesn't include it.
  points_.record(0, scatter_x(e, scatter_), scatter_y(e, scatter_));
}

void kavc_run_view::run_step(engine& e, const run_record& r, int32_t i) {
  if (r.parameter) return;
  if (sampling_ && i % point_step_ == 0) {
    ++point_count_;
    if (point_count_ <= max_scatter_points)
      points_.record(point_count_, scatter_x(e, scatter_), scatter_y(e, scatter_));
  }
  if (e.text.on && i % r.interval == 0) write_row(e);
}

void kavc_run_view::run_end(engine& e, const run_record& r) {
  // Needs a point beyond the starting one, which then joins the fit as index 0.
  if (sampling_ && point_count_ > 0) {
    const int32_t last = point_count_ < max_scatter_points ? point_count_ : max_scatter_points;
    e.out->write_line(points_.regression_text(0, last));
  }
  // Covers the runs for which no table was written.
  if (r.parameter || !e.text.on) write_summary(e);
}

}  // namespace kav
