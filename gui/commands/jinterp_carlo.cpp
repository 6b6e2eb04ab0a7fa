// kav's Monte Carlo results: the mean values of the text interp list, each
// model's report and its time-course table, in kav's printf formats, from
// the figures that jcarlo computes for both programs.
#include <cstdarg>
#include <cstdio>

#include "jengine.h"
#include "jnumber.h"
#include "jinterp.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// "label %1.4f [%1.4f]" or "label %1.4f [-]", with the decimals given.
std::string estimate_line(const char* label, const estimate& value, int mean_decimals,
                          int se_decimals) {
  // The star takes the number of decimals, so one function serves times and rates. With 4 and 4, a
  // mean of 12.5 and an error of 0.25 give "12.5000 [0.2500]" after the label.
  std::string line = label + printf_text("%1.*Lf", mean_decimals, value.mean);
  if (value.has_se) return line + printf_text(" [%1.*Lf]", se_decimals, value.se);
  return line + " [-]";
}

// Unlike estimate_line, the mean is padded to 10 characters, so 12.5 is printed as three spaces
// and "12.5000".
std::string mean_line(const std::string& label, const estimate& value) {
  std::string line = label + printf_text("%10.4Lf", value.mean);
  if (value.has_se) return line + printf_text(" [%1.4Lf]", value.se);
  return line + " [-]";
}

// The growth rates, or "-" in their place when some trajectory's population
// became unsound: each of them is computed across it.
void add_rate_lines(const model_report& report, std::vector<std::string>& lines) {
  // The dashes replace the whole block, including the second growth rates, hence the early return.
  if (!report.sound_rates()) {
    const std::vector<std::string> dashes = unsound_rate_lines(report);
    lines.insert(lines.end(), dashes.begin(), dashes.end());
    return;
  }
  lines.push_back(printf_text("  Stochastic growth rate: %1.6Lf", report.stochastic_rate));
  lines.push_back(estimate_line("      Logarithmic growth rate [SE]: ", report.log_rate, 6, 4));
  lines.push_back(estimate_line("  Mean growth rate [SE]: ", report.rate, 6, 4));
  lines.push_back(printf_text("  Growth rate of the mean pop: %1.6Lf", report.rate_of_mean_pop));
  // The second set of rates is printed only when some trajectory is still alive at the end; the
  // one for the mean population also depends on its own flag.
  if (report.alive > 0) {
    lines.push_back(estimate_line("  Mean growth rate2 [SE]: ", report.ratio_rate, 6, 6));
    if (report.has_ratio_rate_of_mean_pop)
      lines.push_back(printf_text("  Growth rate2 of the mean pop: %1.6Lf", report.ratio_rate_of_mean_pop));
  }
}

}  // namespace

std::vector<std::string> carlo_mean_lines(const engine& e, const carlo_result& result) {
  std::vector<std::string> lines{"Mean value [SE]:"};
  // The text list is counted from 1, so the loop includes text_count itself.
  for (int32_t k = 1; k <= result.text_count; ++k) {
    const std::string name = name_text(e, e.st.vars[result.text[k].var].name);
    lines.push_back(mean_line(name + " = ", final_value_of(result, k).all));
  }
  lines.emplace_back("Mean value over non extinct trajectories [SE]:");
  for (int32_t k = 1; k <= result.text_count; ++k) {
    const final_value_report value = final_value_of(result, k);
    // Stops the list at the first variable without a living trajectory instead of skipping it. If
    // that is the first variable, the heading stands alone.
    if (!value.any_alive) break;
    const std::string name = name_text(e, e.st.vars[result.text[k].var].name);
    lines.push_back(mean_line(name + "* = ", value.alive));
  }
  return lines;
}

std::vector<std::string> carlo_report_lines(const engine& e, const carlo_result& result,
                                            int32_t model, const graph_data* regression) {
  // The report holds the derived figures, while sums gives the raw counts that decide below which
  // mean times are printed.
  const model_report report = report_of(e, result, model);
  const model_sums& sums = result.models[model];
  std::vector<std::string> lines;
  // Tests the same condition as add_rate_lines, so this line at the top goes with the dashes in
  // place of the rates further down.
  if (!report.sound_rates()) lines.push_back(unsound_population_line(e, result, model));
  // The three pieces make a single line: thresholds 1 and 1000 give "(extinction threshold = 1.00;
  // escape threshold = 1000.00)".
  lines.push_back("Model " + name_text(e, e.st.models[model].name) +
                  printf_text(" (extinction threshold = %1.2Lf;", result.request.extinction) +
                  printf_text(" escape threshold = %1.2Lf)", result.request.escape));
  if (report.alive > 0) {
    lines.emplace_back("  Non extinct population size (pop*):");
    // Without a range both bounds become "-", but their lines stay and the mean is still printed.
    lines.push_back(report.has_range ? printf_text("    min = %1.2Lf", report.min) : "    min = -");
    lines.push_back(report.has_range ? printf_text("    max = %1.2Lf", report.max) : "    max = -");
    lines.push_back(printf_text("    mean = %1.2Lf", report.pop.mean));
    // Sigma and SE appear together or not at all; here a missing error drops the lines rather than
    // printing "[-]".
    if (report.pop.has_se) {
      lines.push_back(printf_text("      sigma = %1.4Lf", report.sigma));
      lines.push_back(printf_text("      SE = %1.4Lf", report.pop.se));
    }
  }
  if (regression != nullptr)
    lines.push_back("  Regression: slope = " + format_real(e, regression->slope) +
                    " intercept = " + format_real(e, regression->intercept));
  lines.push_back(printf_text("  Probability of escape: %1.4Lf", report.escape_probability));
  // The probability is printed even when it is zero, but the mean times need at least one escaped
  // trajectory. Extinction below follows the same rule.
  if (sums.escaped > 0) {
    lines.push_back(estimate_line("  Mean escape time [SE]: ", report.escape_time, 4, 4));
    lines.push_back(estimate_line("  Mean escape time over escape trajectories [SE]: ",
                                  report.escape_time_escaped, 4, 4));
  }
  lines.push_back(printf_text("  Probability of extinction: %1.4Lf", report.extinction_probability));
  if (sums.extinct > 0) {
    lines.push_back(estimate_line("  Mean extinction time [SE]: ", report.extinction_time, 4, 4));
    lines.push_back(estimate_line("  Mean extinction time over extinct trajectories [SE]: ",
                                  report.extinction_time_extinct, 4, 4));
  }
  add_rate_lines(report, lines);
  if (report.alive > 0) {
    lines.emplace_back("  Mean scaled population structure:");
    std::string structure;
    // Classes are counted from 1 and joined on one line, 8 characters each: shares 0.25 and 0.75
    // give "  0.2500  0.7500".
    for (int32_t c = 1; c <= report.classes; ++c) structure += printf_text("%8.4Lf", report.structure[c]);
    lines.push_back(structure);
  }
  return lines;
}

std::vector<std::string> carlo_course_lines(const carlo_result& result, int32_t model) {
  std::vector<std::string> lines{
      printf_text("%10s%14s%10s%10s%10s%10s", "t", "pe(t)", "pop(t)", "SE", "pop*(t)", "SE")};
  // Rows are counted from 1, and each one is worked out on demand from the result for this model.
  const int32_t rows = course_row_count(result);
  for (int32_t c = 1; c <= rows; ++c) {
    const course_row row = course_row_of(result, model, c);
    std::string line = printf_text("%10d  %10.4Lf %10.1Lf ", row.t, row.extinct_fraction, row.pop.mean);
    // The dash is padded to the same 10 characters as the number it replaces, so a missing error
    // does not shift the columns after it.
    line += row.pop.has_se ? printf_text("%10.1Lf ", row.pop.se) : printf_text("%10s ", "-");
    // With no living trajectory at this time, the mean over the living has no value either, so
    // both of its columns get dashes.
    if (!row.any_alive) {
      line += printf_text("%10s %10s ", "-", "-");
    } else {
      line += printf_text("%10.1Lf ", row.alive_pop.mean);
      line += row.alive_pop.has_se ? printf_text("%10.1Lf ", row.alive_pop.se) : printf_text("%10s ", "-");
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kav
