/*
 * Gives the shared property, sensitivity and lyapunov commands the wording and number formats of
 * kav. Each command here forwards its session and arguments together with a set of reports built
 * on kav_analysis_style. Property and lyapunov share one constant set, while sensitivity builds
 * its own on each call because its landscape callback needs the session's window.
 */
#include "jinterp_analysis.h"

#include <string>

#include "jcommand_analysis.h"
#include "jengine.h"
#include "jinterp.h"
#include "jinterp_series.h"
#include "jnumber.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// Here digits counts significant digits, not decimals: 1.23456 with 4 gives "1.235".
std::string figure(real x, int digits) { return printf_text("%1.*Lg", digits, x); }
// The stars take width first, then decimals: 3.14159 with 8 and 3 gives "3.142" padded on the left
// to 8 characters.
std::string table_cell(real x, int width, int decimals) { return printf_text("%*.*Lf", width, decimals, x); }
std::string shortest(const engine&, real x) { return shortest_real_text(x); }

// Property and lyapunov draw nothing; sensitivity adds the landscape in
// the session's window.
const analysis_reports kav_reports{kav_analysis_style};

}  // namespace

// Designated initialisers must follow the order in which the struct declares its fields. The
// strings in age_labels are matched by position alone.
const analysis_text_style kav_analysis_style{
    .properties_prefix = prefix_properties,
    .sensitivities_prefix = prefix_sensitivities,
    .figure = figure,
    .cell = table_cell,
    .eigen_title = "",
    .eigen_header = "      Modulus        Re        Im      Arg\xb0",
    .vectors_header = "     Reproductive value | Stable distribution",
    .vectors_lead = "     ",
    .vectors_gap = "         ",
    .age_labels = {"Net reproductive rate R0 = ", "R0 generation time T0 = ", "Cohort generation time Tc = ",
                   "Mean generation length T = ", " Demographic entropy S = ", " Demographic uncertainty E = ",
                   " Entropy rate H = ", " Reproductive potential Phi = ", " Entropic variance Sigma2 = ",
                   " Correlation index Gamma = "},
    .max_progeny_line = true,
    .reducible_line = "matrix is reducible",
    .omit_missing = true,
    .return_index_width = 0,
    .return_arrow = "->",
    .return_ta_lead = "    Ta",
    .return_number = format_real,
    .stationary_number = shortest,
    .lambda_label = "  Lambda = ",
    .elasticity_gap = " ",
    .variance_title = "Assuming a same variance v on non-zero matrix entries:",
    .variance_of_positive = true,
    .stochastic_sensitivity_width = 10,
    .lyapunov_step_width = 0,
    .lyapunov_gap = "",
    .lyapunov_decimals = 4,
};

void kav_property_command(kav_session& session, std::string_view args) {
  property_command(session, args, kav_reports);
}

void kav_sensitivity_command(kav_session& session, std::string_view args) {
  // Capturing session by reference holds because the reports are a temporary that lasts only for
  // the call below.
  const auto landscape = [&session](int32_t m, int32_t x, int32_t y) {
    kav_report_landscape(session.e, &session.window, m, x, y);
  };
  sensitivity_command(session, args, analysis_reports{kav_analysis_style, landscape});
}

void kav_lyapunov_command(kav_session& session, std::string_view args) {
  lyapunov_command(session, args, kav_reports);
}

}  // namespace kav
