// kavc's views of runs and Monte Carlo runs, and the number forms of its
// tables. A view is an observer of the run loop; it writes through the
// engine's text output.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jcarlo.h"
#include "jrun.h"
#include "qinterp.h"

namespace kav {

// text right-aligned in width characters (never cut).
std::string right_text(std::string_view text, int width);
std::string right_int(int64_t value, int width);

// A value of kavc's tables: one blank, then the value right-aligned in 9
// characters with no decimals when it is an integer below 2147483647 in
// magnitude, else 1 decimal above 10, 2 above 1, 9 at or below 0.0001, 4
// otherwise.
std::string table_cell(real x);

// The points of the scatter list and their regression line.
class scatter_points {
 public:
  void clear() { count_ = 0; }
  // Records (x, y) as point i (0..max_scatter_points); others are dropped.
  void record(int32_t i, real x, real y);
  // Points first..last recorded; "  Regression: slope = ... intercept = ...".
  std::string regression_text(int32_t first, int32_t last) const;

 private:
  int32_t count_ = 0;
  std::vector<real> xs_, ys_;
};

// The values a scatter list records: X and the last Y.
real scatter_x(const engine& e, const scatter_list& scatter);
real scatter_y(const engine& e, const scatter_list& scatter);

// A run's text table and scatter list; the output is flushed once the
// header is written.
class kavc_run_view final : public run_observer {
 public:
  explicit kavc_run_view(kavc_front& front) : front_(front), scatter_(front.scatter()) {}
  void run_start(engine& e, const run_record& r) override;
  void run_step(engine& e, const run_record& r, int32_t i) override;
  void run_end(engine& e, const run_record& r) override;

 private:
  void start_table(engine& e, const run_record& r);
  kavc_front& front_;
  const scatter_list& scatter_;
  bool sampling_ = false;   // the scatter list records this run
  int32_t point_step_ = 1;  // steps between two points
  int32_t point_count_ = 0;
  scatter_points points_;
};

// A Monte Carlo run's table, means and reports; the output is flushed once
// the header is written.
class kavc_carlo_view final : public carlo_observer {
 public:
  explicit kavc_carlo_view(kavc_front& front) : front_(front), scatter_(front.scatter()) {}
  void carlo_start(engine& e, const carlo_result& result) override;
  // The table's variables and the first model's fate at its sampling
  // steps, added up by the run, when the table is written; the scatter
  // list's values at T when it is on.
  carlo_sampling sampling(const carlo_result& result) override;
  void carlo_end(engine& e, const carlo_result& result) override;

 private:
  void start_table(engine& e, const carlo_result& result);
  void record_points(const carlo_result& result);
  void write_table(engine& e, const carlo_result& result) const;
  void write_means(engine& e, const carlo_result& result) const;
  void write_report(engine& e, const carlo_result& result, int32_t model) const;
  void write_rates(engine& e, const model_report& r) const;
  void write_course(engine& e, const carlo_result& result, int32_t model) const;

  kavc_front& front_;
  const scatter_list& scatter_;
  bool table_ = false;      // the text list is on: the console table is written
  int32_t interval_ = 1;    // steps between two samples
  int32_t var_count_ = 0;
  std::array<int32_t, max_text_vars + 1> vars_{};
  bool sampling_ = false;
  scatter_points points_;
};

}  // namespace kav
