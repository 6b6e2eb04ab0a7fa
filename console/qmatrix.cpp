/*
 * Gives the analysis reports their fixed-notation look through one table of labels, gaps and
 * number formatters, which report_properties hands to write_properties along with the engine and
 * the matrix. The formatters in the table all end in fixed_text, so non-finite values and the sign
 * of zero are handled in one place.
 */
#include "qmatrix.h"

#include <cmath>

#include "jnumber.h"

namespace kav {

namespace {

// 1:d, the form of the demographic and summary lines.
std::string fixed(real x, int decimals) { return fixed_text(x, 0, decimals); }
// The engine goes unused; the parameter is there to fit the signature of the style's return_number
// and stationary_number.
std::string fixed4(const engine&, real x) { return fixed(x, 4); }

}  // namespace

const analysis_text_style kavc_analysis_style{
    .properties_prefix = prefix_matrix,
    .sensitivities_prefix = prefix_matrix,
    .figure = fixed,
    .cell = fixed_text,
    .eigen_title = "Eigenvalues:",
    .eigen_header = "     Modulus     Re        Im           Arg",
    .vectors_header = "       Reproductive value  Stable age distribution",
    .vectors_lead = "",
    .vectors_gap = "          ",
    .age_labels = {"Net reproductive rate R0 = ", "Generation time T = ", "Cohort generation time Tc = ",
                   "Mean generation length Tbar = ", "Demographic entropy S = ",
                   "Demographic uncertainty E = ", "Entropy rate H = ", "Reproductive potential Phi = ",
                   "Entropic variance Sigma2 = ", "Correlation index Gamma = "},
    .max_progeny_line = false,
    .reducible_line = "Entropy rate - matrix is reducible",
    .omit_missing = false,
    .return_index_width = 4,
    .return_arrow = " -> ",
    .return_ta_lead = "   Ta",
    .return_number = fixed4,
    .stationary_number = fixed4,
    .lambda_label = "lambda = ",
    .elasticity_gap = "  ",
    .variance_title = "Assuming a same variance v on matrix entries:",
    .variance_of_positive = false,
    .stochastic_sensitivity_width = 8,
    .lyapunov_step_width = 5,
    .lyapunov_gap = " ",
    .lyapunov_decimals = 6,
};

std::string fixed_text(real x, int width, int decimals) {
  if (!std::isfinite(x)) return right_aligned("undefined", width);
  std::string text = fixed_number_text(x, decimals);
  // With no digit from 1 to 9 the shown value is zero: "-0.0000" becomes "0.0000", while "-0.0001"
  // keeps its sign. This must come before the alignment, since padding would put a space at
  // text[0] and hide the minus.
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return right_aligned(text, width);
}

void report_properties(engine& e, int32_t m) { write_properties(e, kavc_analysis_style, m); }

}  // namespace kav
