// The viability command: arguments, checks, and the report lines.
#include "jcommand_viability.h"

#include "jcarlo.h"
#include "jnumber.h"
#include "jsyntax_text.h"

namespace kav {

namespace {

// Blanks go in front, so "25%" in a width of 12 gets nine of them. A text longer than the width
// comes back whole and shifts its row rather than being cut.
std::string padded(std::string_view text, int width) {
  // The sizes are unsigned, so they are compared before the subtraction: a text longer than the
  // width would otherwise ask for a huge number of blanks.
  std::string cell(text.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - text.size() : 0, ' ');
  return cell + std::string(text);
}

// The 10 here matches the headings padded to 10 in the risk and cumulative tables; change them
// together.
std::string probability_cell(real p) { return fixed_number_text(p, 4, 10); }

// "0.1230 [0.1040, 0.1450]": an estimate and its 95 % Wilson interval.
std::string with_interval(const wilson_interval& w) {
  return fixed_number_text(w.p, 4) + " [" + fixed_number_text(w.low, 4) + ", " + fixed_number_text(w.high, 4) + "]";
}

// A quantile that was not reached within the run is only known to lie beyond the last step: with
// 50 steps it reads "> 50".
std::string passage_text(const passage_quantile& q, int32_t steps) {
  return q.reached ? std::to_string(q.t) : "> " + std::to_string(steps);
}

// The five level headings are fixed, while the loop follows the size of the minimum quantiles and
// uses the same index for the final ones. Both must hold their values in the order of the
// headings, and the final ones must be at least as many.
void add_quantile_lines(const model_viability& v, std::vector<std::string>& lines) {
  std::string header = padded("", 12);
  for (const char* level : {"5%", "25%", "50%", "75%", "95%"}) header += padded(level, 12);
  lines.push_back(header);
  std::string minimum = padded("min N(t)", 12);
  std::string final = padded("N(T)", 12);
  for (size_t k = 0; k < v.minimum_quantiles.size(); ++k) {
    minimum += fixed_number_text(v.minimum_quantiles[k], 2, 12);
    final += fixed_number_text(v.final_quantiles[k], 2, 12);
  }
  lines.push_back(minimum);
  lines.push_back(final);
}

void add_risk_lines(const model_viability& v, std::vector<std::string>& lines) {
  lines.push_back("  Quasi-extinction risk [95% Wilson interval]:");
  lines.push_back(padded("x", 12) + padded("P(min<x)", 10) + padded("low", 10) + padded("high", 10) +
                  padded("P(N(T)<x)", 10) + padded("low", 10) + padded("high", 10));
  // The first three probabilities concern the minimum over the trajectory, the last three the size
  // at T, in the order of the headings above.
  for (const threshold_risk& r : v.risks)
    lines.push_back(fixed_number_text(r.threshold, 2, 12) + probability_cell(r.interval.p) +
                    probability_cell(r.interval.low) + probability_cell(r.interval.high) +
                    probability_cell(r.terminal.p) + probability_cell(r.terminal.low) +
                    probability_cell(r.terminal.high));
}

// At the steps of the Monte Carlo time course: at most 100 rows.
void add_cumulative_lines(const model_viability& v, std::vector<std::string>& lines) {
  lines.push_back("  Cumulative probability of extinction:");
  lines.push_back(padded("t", 12) + padded("P(t)", 10));
  const int32_t interval = course_interval(v.steps);
  // The product is taken in 64 bits so that it cannot overflow before the comparison; once it is
  // known to be at most v.steps, the 32-bit product below is in range. With an interval of 3 and
  // 10 steps the rows are t = 3, 6 and 9, and T itself has none.
  for (int32_t c = 1; c <= max_course_samples && static_cast<int64_t>(c) * interval <= v.steps; ++c) {
    const int32_t t = c * interval;
    lines.push_back(padded(std::to_string(t), 12) + probability_cell(cumulative_at(v, t)));
  }
}

// Passed to drive_viability, it turns the figures of a model into output lines, then hands the
// same figures on. It owns neither the engine nor the second sink, so both must outlive it.
class viability_text final : public viability_sink {
 public:
  viability_text(engine& e, viability_sink* also) : e_(e), also_(also) {}
  void viability_found(const model_viability& v) override {
    for (const std::string& line : viability_report_lines(v)) e_.out->write_line(line);
    if (also_ != nullptr) also_->viability_found(v);
  }

 private:
  engine& e_;
  viability_sink* also_;
};

// The run is checked before it is dereferenced, and the name before anything is written. Success
// prints nothing here; a failure prints the message of the status.
void write_records_file(command_session& session, const std::string& name) {
  engine& e = session.e;
  if (name.empty()) return interp_error(session, "file name expected");
  if (e.last_carlo == nullptr) return interp_error(session, "no Monte Carlo run");
  if (const std::string conflict = output_conflict(e, name); !conflict.empty())
    return interp_error(session, conflict);
  const analysis_status status = write_viability_records(*e.last_carlo, name);
  if (!status.ok) interp_error(session, status.message);
}

// The thresholds of «viability n [Min Max]»; false after a message.
bool read_thresholds(command_session& session, const std::vector<std::string>& items, viability_request& request) {
  if (!read_integer(items[0], request.count)) return refuse(session, "number of thresholds expected");
  if (request.count < 1) return refuse(session, "number of thresholds < 1");
  if (items.size() == 1) return true;
  // Min and Max come together or not at all: two items, or more than three, are refused.
  if (items.size() != 3) return refuse(session, "Min and Max values expected");
  if (!read_number(items[1], request.low) || !read_number(items[2], request.high))
    return refuse(session, "real value expected");
  // Equal bounds pass, unlike the range of the param command.
  if (request.low > request.high) return refuse(session, "Min > Max");
  request.has_range = true;
  return true;
}

}  // namespace

std::vector<std::string> viability_report_lines(const model_viability& v) {
  std::vector<std::string> lines;
  lines.push_back("Viability of model " + v.name + " (M = " + std::to_string(v.trajectories) +
                  "; T = " + std::to_string(v.steps) + "; extinction threshold = " +
                  fixed_number_text(v.extinction_threshold, 2) + ")");
  lines.push_back("  Probability of extinction [95% CI]: " + with_interval(v.extinction));
  lines.push_back("  Probability of escape [95% CI]: " + with_interval(v.escape));
  lines.push_back("  Expected minimum abundance [SE]: " + fixed_number_text(v.minimum_mean, 4) + " [" +
                  (v.has_minimum_se ? fixed_number_text(v.minimum_se, 4) : std::string("-")) + "]");
  add_quantile_lines(v, lines);
  lines.push_back("  Time to quasi-extinction (censored at T): 25% = " +
                  passage_text(v.passage_quartiles[0], v.steps) + "; median = " +
                  passage_text(v.passage_quartiles[1], v.steps) + "; 75% = " +
                  passage_text(v.passage_quartiles[2], v.steps));
  add_risk_lines(v, lines);
  add_cumulative_lines(v, lines);
  return lines;
}

void viability_command(command_session& session, std::string_view args) {
  viability_report_command(session, args, nullptr);
}

bool viability_report_command(command_session& session, std::string_view args, viability_sink* also) {
  std::vector<std::string> items;
  if (!args.empty() && !command_items(session, args, items)) return false;
  // Tested before the thresholds, where the word would be refused as no integer. The result is
  // false even when the records were written, since no report was.
  if (!items.empty() && items[0] == "file") {
    write_records_file(session, items.size() > 1 ? items[1] : "");
    return false;
  }
  viability_request request;
  if (!items.empty() && !read_thresholds(session, items, request)) return false;
  viability_text sink(session.e, also);
  const analysis_status status = drive_viability(session.e, request, sink);
  if (!status.ok) return refuse(session, status.message);
  return true;
}

}  // namespace kav
