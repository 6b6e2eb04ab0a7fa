/*
 * Writes the report that splits a difference in lambda into contributions, either between two
 * matrices or between two sets of parameter values of one matrix. Each write_ltre overload prints
 * its heading, builds an ltre_lines sink and lets drive_ltre call back with the results. Both
 * kinds of result end in the same two totals, so the sum can be compared with the actual
 * difference.
 */
#include "jltre_text.h"

#include <string>

#include "janalysis_text.h"
#include "jengine.h"
#include "jmatrix_ltre.h"
#include "jsymb.h"

namespace kav {

namespace {

constexpr int digits = 6;

class ltre_lines final : public ltre_sink {
 public:
  ltre_lines(engine& e, const analysis_text_style& style, const std::vector<ltre_parameter>& parameters)
      : e_(e), s_(style), parameters_(parameters) {}

  void entries(const ltre_entries& r) override {
    line("lambda reference = " + number(r.lambda_reference) + ", treatment = " + number(r.lambda_treatment) +
         ", mean matrix = " + number(r.lambda_mean));
    line("Contributions of the entries (non-zero):");
    // Column widths are 5, 4 and 14: entry (2, 1) prints 2 under i and 1 under j.
    line("    i   j  contribution");
    // Rows and columns are numbered from 1 to n inclusive, in the array as in the printout.
    for (int32_t i = 1; i <= r.n; ++i)
      for (int32_t j = 1; j <= r.n; ++j)
        if (r.contributions[i][j] != 0)
          line(right_aligned(std::to_string(i), 5) + right_aligned(std::to_string(j), 4) +
               s_.cell(r.contributions[i][j], 14, digits));
    totals(r.sum, r.difference);
  }

  void parameters(const ltre_parameters& r) override {
    line("Contributions of the parameters (at their midpoints, lambda = " + number(r.lambda_midpoint) + "):");
    for (size_t k = 0; k < r.contributions.size(); ++k) {
      // Results carry no parameter identity; position k ties them to the request, so both lists
      // must keep the same order.
      const ltre_parameter& p = parameters_[k];
      const std::string name = name_text(e_, e_.st.vars[p.var].name);
      line("  " + name + ": " + number(p.reference) + " -> " + number(p.treatment) + ", dlambda/d" + name + " = " +
           number(r.sensitivities[k]) + ", contribution = " + number(r.contributions[k]));
    }
    totals(r.sum, r.difference);
  }

 private:
  void totals(real sum, real difference) {
    line("Sum of contributions = " + number(sum));
    line("Actual difference = " + number(difference));
  }
  void line(const std::string& text) { e_.out->write_line(text); }
  std::string number(real x) const { return s_.figure(x, digits); }

  engine& e_;
  const analysis_text_style& s_;
  const std::vector<ltre_parameter>& parameters_;
};

std::string matrix_name(const engine& e, int32_t m) { return name_text(e, e.st.mats[m].name); }

}  // namespace

void write_ltre(engine& e, const analysis_text_style& style, int32_t m1, int32_t m2) {
  // Written before the drive, so the heading stands above the error line if the analysis fails.
  e.out->write_line("LTRE: matrix " + matrix_name(e, m1) + " (reference), matrix " + matrix_name(e, m2) +
                    " (treatment)");
  // The sink keeps a reference to this list, so it needs a named object that outlives the sink; a
  // temporary would dangle.
  const std::vector<ltre_parameter> none;
  ltre_lines lines(e, style, none);
  const analysis_status status = drive_ltre(e, m1, m2, lines);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

void write_ltre(engine& e, const analysis_text_style& style, int32_t m,
                const std::vector<ltre_parameter>& parameters) {
  e.out->write_line("LTRE: matrix " + matrix_name(e, m) + " at the reference, then the treatment values");
  // The same list goes to the sink and to the drive, which keeps names and results in step.
  ltre_lines lines(e, style, parameters);
  const analysis_status status = drive_ltre(e, m, parameters, lines);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

}  // namespace kav
