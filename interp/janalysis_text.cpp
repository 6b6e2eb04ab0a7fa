/*
 * Writes the results of the matrix and model analyses as text lines to the engine's output. The
 * write_ functions create a sink, hand it to a driver that does the computing, and the driver
 * calls the sink back with results to be formatted. Wording, widths and number formats that differ
 * between programs come from an analysis_text_style, so the code here fixes the order of the
 * lines. Long runs are enclosed in a framed_analysis, which tells the front when they start and
 * end. Sinks keep references to engine and style and must not outlive them.
 */
#include "janalysis_text.h"

#include <optional>

#include "jcommand.h"
#include "jcommand_analysis.h"
#include "jengine.h"
#include "jlyap.h"
#include "jmath_eigen.h"
#include "jmatrix.h"
#include "jmatrix_prop.h"
#include "jmatrix_sens.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

// The stochastic sensitivities that follow those of a changing matrix.
constexpr int32_t follow_up_steps = 100;
// Both values go to drive_lyapunov; the step count also appears in the status text, so the two
// stay in agreement.
constexpr int32_t lyapunov_steps = 1000;
constexpr int32_t lyapunov_lag = 100;

void line(engine& e, const std::string& text) { e.out->write_line(text); }

std::string index_text(int64_t k, int width) { return right_aligned(std::to_string(k), width); }

// A column cell of a table or grid: a value wider than its column still
// keeps one space from its left neighbour, so no two figures run together.
std::string column_cell(const analysis_text_style& s, real x, int width, int decimals) {
  // A text that fills its column has no leading blank left: "-12345.678" at width 10 becomes 11
  // characters, which shifts the rest of that row by one. An empty text becomes a single space.
  std::string text = s.cell(x, width, decimals);
  if (text.empty() || text[0] != ' ') text.insert(0, 1, ' ');
  return text;
}

// Writes what the properties driver hands over.
class properties_text final : public properties_sink {
 public:
  properties_text(engine& e, const analysis_text_style& style, int32_t m) : e_(e), s_(style), m_(m) {}

  void classified(const classification& c) override { write_classification(e_, m_, c); }

  // The table has one row per eigenvalue, numbered from 1: modulus, real part, imaginary part and
  // angle in degrees. The summary figures after it are taken from the driver's result, not
  // computed from the rows.
  void eigenvalues(const dominant_eigen& d) override {
    if (!s_.eigen_title.empty()) line(e_, std::string(s_.eigen_title));
    line(e_, std::string(s_.eigen_header));
    for (int32_t k = 1; k <= d.values.n; ++k) {
      const complex_real z = d.values.values[k];
      line(e_, index_text(k, 3) + column_cell(s_, modulus(z), 10, 6) + column_cell(s_, z.re, 10, 4) +
                   column_cell(s_, z.im, 10, 4) + column_cell(s_, argument_degrees(z), 10, 1));
    }
    line(e_, "Growth rate lambda = " + s_.figure(d.lambda, 6));
    line(e_, "Intrinsic rate of increase r = " + s_.figure(d.r, 4));
    line(e_, "Damping ratio rho = " + s_.figure(d.rho, 4));
    line(e_, "Period P = " + s_.figure(d.period, 4) + " (Rad)");
  }

  void vectors(const stable_vectors& sv) override {
    // Without usable vectors the whole block is left out, header included, so no empty table
    // appears.
    if (!sv.ok()) return;
    line(e_, std::string(s_.vectors_header));
    const int32_t n = e_.st.mats[m_].size;
    for (int32_t k = 1; k <= n; ++k)
      line(e_, index_text(k, 3) + std::string(s_.vectors_lead) + column_cell(s_, sv.v[k], 10, 4) +
                   std::string(s_.vectors_gap) + column_cell(s_, sv.w[k], 10, 4));
  }

  // The general kind may be reducible or lack an R0, so it has a writer of its own; other kinds
  // share the list of age-based figures.
  void demography_found(const demography& d) override {
    if (d.kind == demography_kind::general) write_general(d);
    else write_age(d);
  }

  void return_times_found(const return_times& rt) override {
    // A reducible matrix has no return times to list, so one line says so and the method ends.
    if (!rt.built) return line(e_, "Return times - matrix is reducible");
    line(e_, "Computation of return times:");
    const int w = s_.return_index_width;
    for (const return_time& t : rt.transitions) {
      const std::string a = std::to_string(t.index);
      // The frequency is the divisor, so zero has to be kept apart. A transition of frequency 0.25
      // gets Ta = 4 and 1/Ta = 0.25; an entry of frequency 0 is written with its target index and
      // stationary value instead.
      if (t.frequency != 0)
        line(e_, "   " + index_text(t.index, w) + "   " + index_text(t.from, w) + std::string(s_.return_arrow) +
                     index_text(t.to, w) + std::string(s_.return_ta_lead) + a + " = " +
                     s_.return_number(e_, 1 / t.frequency) + " " + "   1/Ta" + a + " = " +
                     s_.return_number(e_, t.frequency));
      else
        line(e_, index_text(t.index, w) + " i = " + index_text(t.to, w) +
                     " vp = " + s_.stationary_number(e_, t.stationary));
    }
    line(e_, "Return time TZ to set of transitions Z is given by 1/TZ = 1/Ta + 1/Tb + ... with a, b, ... in Z");
  }

 private:
  std::string figure_or_undefined(const std::optional<real>& x) const {
    return x ? s_.figure(*x, 4) : "undefined";
  }

  // A line "label value", or none for a missing value where the style
  // leaves such lines out.
  void optional_line(std::string_view label, const std::optional<real>& x) {
    // With omit_missing set, a missing value produces no line; otherwise the line is written with
    // the word "undefined".
    if (x || !s_.omit_missing) line(e_, std::string(label) + figure_or_undefined(x));
  }

  void write_age(const demography& d) {
    // The order of these pointers is a contract with the style: value k is printed behind
    // age_labels[k]. Moving one side without the other would put figures under wrong labels, and
    // more than ten labels would read past the array.
    const std::optional<real>* values[10] = {&d.r0, &d.t0, &d.tc,  &d.tbar,   &d.s,
                                             &d.e,  &d.h,  &d.phi, &d.sigma2, &d.gamma};
    for (size_t k = 0; k < s_.age_labels.size(); ++k)
      line(e_, std::string(s_.age_labels[k]) + figure_or_undefined(*values[k]));
    if (s_.max_progeny_line && d.kind == demography_kind::leslie)
      line(e_, " Age at max progeny = " + std::to_string(d.max_age) + ", MaxP = " + s_.figure(d.max_progeny, 4) +
                   ", MaxV = " + s_.figure(d.max_value, 4));
  }

  // Stops early in two cases: a reducible matrix gets a single line, and without marks nothing
  // follows the figure h, since the R0 part and the mean generation length depend on them.
  void write_general(const demography& d) {
    if (d.reducible) return line(e_, std::string(s_.reducible_line));
    // Label 6 is the one that write_age() pairs with h, the seventh entry of its list, so both
    // writers name this figure alike.
    optional_line(s_.age_labels[6], d.h);
    if (!d.has_marks) return;
    // Each failed computation of R0 has its own message. The last two outcomes write nothing, and
    // the generation length after the switch is still attempted in all cases.
    switch (d.r0_result) {
      case r0_outcome::found:
        line(e_, "Net reproductive rate R0 = " + figure_or_undefined(d.r0));
        line(e_, "R0 generation time T0 = " + figure_or_undefined(d.t0));
        break;
      case r0_outcome::no_convergence: line(e_, "R0 - convergence"); break;
      case r0_outcome::eigen_failure: line(e_, "R0 - Error in eigenvalue computation FN"); break;
      case r0_outcome::complex_dominant: line(e_, "R0 - No real dominant eigenvalue found"); break;
      case r0_outcome::not_positive:
      case r0_outcome::not_computed: break;
    }
    optional_line("Mean generation length T = ", d.tbar);
  }

  engine& e_;
  const analysis_text_style& s_;
  int32_t m_;
};

// Writes the n by n part of a matrix whose indices start at 1, one output line per row with four
// decimals. Through column_cell the figures stay apart even when one is wider than the given
// width.
void write_rows(engine& e, const analysis_text_style& s, int32_t n, const result_matrix& x, int width) {
  for (int32_t i = 1; i <= n; ++i) {
    std::string row;
    for (int32_t j = 1; j <= n; ++j) row += column_cell(s, x[i][j], width, 4);
    line(e, row);
  }
}

std::string variable_text(const engine& e, int32_t x) { return name_text(e, e.st.vars[x].name); }

// Here x_ chooses the report: 0 asks for the full matrices of sensitivities and elasticities,
// another value for the two totals with respect to that variable.
class sensitivities_text final : public sensitivity_sink {
 public:
  sensitivities_text(engine& e, const analysis_text_style& style, int32_t x) : e_(e), s_(style), x_(x) {}

  void lambda_found(const sensitivity_result& start) override {
    line(e_, std::string(s_.lambda_label) + s_.figure(start.lambda, 6));
  }

  void sensitivities(const sensitivity_result& r) override {
    // A result that was not computed holds nothing to print; the reason reaches the user through
    // the status that write_sensitivities() checks.
    if (!r.computed) return;
    if (x_ != 0) {
      const std::string name = variable_text(e_, x_);
      line(e_, "Sensitivity lambda to " + name + " = " + s_.figure(r.total, 4));
      line(e_, "Elasticity" + std::string(s_.elasticity_gap) + "lambda to " + name + " = " +
                   s_.figure(r.total_elasticity, 4));
      return;
    }
    line(e_, std::string(s_.variance_title));
    // The style decides which of two variance factors is printed, the one over positive entries or
    // the one over all entries. The figure is a multiplier of v, not a finished variance.
    line(e_, "  Var(lambda) =  " + s_.figure(s_.variance_of_positive ? r.var_factor_positive : r.var_factor_all, 4) +
                 "*v");
    line(e_, "Assuming a same coeff. of variation c on matrix entries:");
    line(e_, "   CV(lambda) =  " + s_.figure(r.cv_factor, 4) + "*c");
    line(e_, "Sensitivities:");
    write_rows(e_, s_, r.n, r.s, 10);
    line(e_, "Elasticities:");
    write_rows(e_, s_, r.n, r.el, 10);
  }

 private:
  engine& e_;
  const analysis_text_style& s_;
  int32_t x_;
};

// The means arrive at the end of the run; they are written once the
// program's frame around the run has closed (kav's elapsed time comes
// before them).
class stochastic_text final : public stochastic_sink {
 public:
  stochastic_text(engine& e, const analysis_text_style& style, int32_t x) : e_(e), s_(style), x_(x) {}

  // The result is copied because write() runs after the driver has returned.
  void stochastic(const stochastic_result& r) override { result_ = r; }

  void write(const analysis_status& status) const {
    // After a failure the message is the whole output, and result_ is not looked at, as it may
    // never have been filled.
    if (!status.ok) return line(e_, status.message);
    const stochastic_result& r = result_;
    // The step count comes from the result and not from the request, so the heading states what
    // the figures are based on.
    const std::string span = " (" + std::to_string(r.steps) + " time steps):";
    line(e_, "Stochastic sensitivities to lambda" + span);
    write_rows(e_, s_, r.n, r.s, s_.stochastic_sensitivity_width);
    line(e_, "Stochastic elasticities to lambda" + span);
    write_rows(e_, s_, r.n, r.el, 10);
    // Unlike the plain sensitivities, the matrices are written in either case; a variable adds its
    // two totals below them.
    if (x_ == 0) return;
    const std::string name = variable_text(e_, x_);
    line(e_, "Stochastic sensitivity lambda to " + name + " = " + s_.figure(r.total, 4));
    line(e_, "Stochastic elasticity" + std::string(s_.elasticity_gap) + "lambda to " + name + " = " +
                 s_.figure(r.total_elasticity, 4));
  }

 private:
  engine& e_;
  const analysis_text_style& s_;
  int32_t x_;
  stochastic_result result_;
};

class lyapunov_text final : public lyapunov_sink {
 public:
  lyapunov_text(engine& e, const analysis_text_style& style) : e_(e), s_(style) {}
  // Estimates are written as they arrive, inside the frame of write_lyapunov(), so a long run
  // shows its progress. The style's gap separates the two columns.
  void estimate(int32_t step, real lambda) override {
    line(e_, "   " + index_text(step, s_.lyapunov_step_width) + std::string(s_.lyapunov_gap) +
                 s_.cell(lambda, 10, s_.lyapunov_decimals));
  }

 private:
  engine& e_;
  const analysis_text_style& s_;
};

// A long analysis between the front's analysis_starting and
// analysis_finished (kav's status and elapsed time, kavc's flush).
class framed_analysis {
 public:
  // The constructor announces the run and the destructor reports its end, so the two calls stay
  // paired even if the driver leaves by an exception. Copying is ruled out because a copy would
  // report the end a second time.
  framed_analysis(engine& e, command_front& front, const std::string& status) : e_(e), front_(front) {
    front_.analysis_starting(e_, status);
  }
  ~framed_analysis() { front_.analysis_finished(e_); }
  framed_analysis(const framed_analysis&) = delete;
  framed_analysis& operator=(const framed_analysis&) = delete;

 private:
  engine& e_;
  command_front& front_;
};

}  // namespace

// Pads on the left and does not cut: "7" at width 3 becomes two spaces and "7", while "1234" is
// returned whole. The length test comes first because the subtraction is unsigned and would wrap
// around for a longer text.
std::string right_aligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

void write_properties(engine& e, const analysis_text_style& style, int32_t m) {
  properties_text sink(e, style, m);
  // The sink writes while the driver runs, so when the analysis fails the error line follows
  // whatever was already printed.
  const analysis_status status = drive_properties(e, m, sink);
  if (!status.ok) e.out->module_error(style.properties_prefix, status.message);
}

// With x equal to 0 the matrix entries are analysed, otherwise the variable x. The matrix name is
// written first, so that it heads the error line as well when the driver fails.
void write_sensitivities(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                         int32_t x) {
  line(e, "Matrix " + name_text(e, e.st.mats[m].name));
  sensitivities_text sink(e, style, x);
  const analysis_status status = drive_sensitivities(e, m, x, sink);
  if (!status.ok) e.out->module_error(style.sensitivities_prefix, status.message);
  // For a changing matrix a shorter stochastic run follows on its own. This step depends on the
  // class of the matrix, not on the status above.
  if (is_changing(classify(e, m))) write_stochastic(e, front, style, m, x, follow_up_steps);
}

void write_stochastic(engine& e, command_front& front, const analysis_text_style& style, int32_t m,
                      int32_t x, int32_t steps) {
  stochastic_text sink(e, style, x);
  analysis_status status;
  {
    // The inner block ends the frame before sink.write() is called; status is declared outside it
    // to survive. Without the block, the front's closing output would come after the results.
    const framed_analysis frame(e, front, "Stoc. sensitivities " + std::to_string(steps));
    status = drive_stochastic(e, m, x, steps, sink);
  }
  sink.write(status);
}

void write_lyapunov(engine& e, command_front& front, const analysis_text_style& style, int32_t model) {
  // Declared before the sink and alive until the function returns, so the estimates all fall
  // between the start and the end reported to the front.
  const framed_analysis frame(e, front, "Lyapunov " + std::to_string(lyapunov_steps));
  lyapunov_text sink(e, style);
  drive_lyapunov(e, model, lyapunov_steps, lyapunov_lag, sink);
}

}  // namespace kav
