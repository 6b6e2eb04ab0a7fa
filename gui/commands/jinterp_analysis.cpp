#include "jinterp_analysis.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include "jcommand_analysis.h"
#include "jengine.h"
#include "jnumber.h"
#include "jinterp_series.h"
#include "jlyap.h"
#include "jmath_eigen.h"
#include "jmatrix.h"
#include "jmatrix_prop.h"
#include "jmatrix_sens.h"
#include "jrun.h"
#include "jsymb.h"
#include "jsyntax_print.h"

namespace kav {

namespace {

std::string g4(real x) { return printf_text("%1.4Lg", x); }
std::string g6(real x) { return printf_text("%1.6Lg", x); }
std::string f10(real x, int decimals) { return printf_text("%10.*Lf", decimals, x); }

std::string g4_or_undefined(const std::optional<real>& x) { return x ? g4(*x) : "undefined"; }

void line(engine& e, const std::string& text) { e.out->write_line(text); }


std::string time_text(const engine& e) { return std::to_string(current_time(e)); }

// ---- properties ------------------------------------------------------------

void properties_error(engine& e, const char* message) { e.out->module_error(prefix_properties, message); }


// The rows of the eigenvalue grid, each row's cells joined, then the four
// captions of the growth-rate labels.
void write_eigenvalues(engine& e, const dominant_eigen& d) {
  line(e, "     Modulus     | Re        | Im         | Arg\xb0");
  for (int32_t k = 1; k <= d.values.n; ++k) {
    const complex_real z = d.values.values[k];
    line(e, printf_text("%3d", k) + f10(modulus(z), 6) + f10(z.re, 4) + f10(z.im, 4) +
                f10(argument_degrees(z), 1));
  }
  line(e, "Growth rate lambda = " + g6(d.lambda));
  line(e, "Intrinsic rate of increase r = " + g4(d.r));
  line(e, "Damping ratio rho = " + g4(d.rho));
  line(e, "Period P = " + g4(d.period) + " (Rad)");
}

void write_vectors(engine& e, int32_t n, const stable_vectors& sv) {
  line(e, "     Reproductive value | Stable distribution");
  for (int32_t k = 1; k <= n; ++k)
    line(e, printf_text("%3d", k) + "     " + f10(sv.v[k], 4) + "         " + f10(sv.w[k], 4));
}

void write_age_demography(engine& e, const demography& d) {
  line(e, "Net reproductive rate R0 = " + g4_or_undefined(d.r0));
  line(e, "R0 generation time T0 = " + g4_or_undefined(d.t0));
  line(e, "Cohort generation time Tc = " + g4_or_undefined(d.tc));
  line(e, "Mean generation length T = " + g4_or_undefined(d.tbar));
  line(e, " Demographic entropy S = " + g4_or_undefined(d.s));
  line(e, " Demographic uncertainty E = " + g4_or_undefined(d.e));
  line(e, " Entropy rate H = " + g4_or_undefined(d.h));
  line(e, " Reproductive potential Phi = " + g4_or_undefined(d.phi));
  line(e, " Entropic variance Sigma2 = " + g4_or_undefined(d.sigma2));
  line(e, " Correlation index Gamma = " + g4_or_undefined(d.gamma));
  if (d.kind == demography_kind::leslie)
    line(e, " Age at max progeny = " + std::to_string(d.max_age) + ", MaxP = " + g4(d.max_progeny) +
                ", MaxV = " + g4(d.max_value));
}

// Only the captions that receive a value are written; the emptied ones
// give no line.
void write_general_demography(engine& e, const demography& d) {
  if (d.reducible) {
    line(e, "matrix is reducible");
    return;
  }
  if (d.h) line(e, " Entropy rate H = " + g4(*d.h));
  if (!d.has_marks) return;
  switch (d.r0_result) {
    case r0_outcome::found:
      line(e, "Net reproductive rate R0 = " + g4_or_undefined(d.r0));
      line(e, "R0 generation time T0 = " + g4_or_undefined(d.t0));
      break;
    case r0_outcome::no_convergence: line(e, "R0 - convergence"); break;
    case r0_outcome::eigen_failure: line(e, "R0 - Error in eigenvalue computation FN"); break;
    case r0_outcome::complex_dominant: line(e, "R0 - No real dominant eigenvalue found"); break;
    case r0_outcome::not_positive:
    case r0_outcome::not_computed: break;
  }
  if (d.tbar) line(e, "Mean generation length T = " + g4(*d.tbar));
}

void write_return_times(engine& e, const return_times& rt) {
  if (!rt.built) {
    line(e, "Return times - matrix is reducible");
    return;
  }
  line(e, "Computation of return times:");
  for (const return_time& t : rt.transitions) {
    const std::string a = std::to_string(t.index);
    if (t.frequency != 0)
      line(e, "   " + a + "   " + std::to_string(t.from) + "->" + std::to_string(t.to) + "    Ta" + a + " = " +
                  format_real(e, 1 / t.frequency) + " " + "   1/Ta" + a + " = " + format_real(e, t.frequency));
    else
      line(e, a + " i = " + std::to_string(t.to) + " vp = " + shortest_real_text(t.stationary));
  }
  line(e, "Return time TZ to set of transitions Z is given by 1/TZ = 1/Ta + 1/Tb + ... with a, b, ... in Z");
}

// ---- sensitivities -----------------------------------------------------------

void write_rows(engine& e, int32_t n, const result_matrix& x) {
  for (int32_t i = 1; i <= n; ++i) {
    std::string row;
    for (int32_t j = 1; j <= n; ++j) row += f10(x[i][j], 4);
    line(e, row);
  }
}

void write_entry_sensitivities(engine& e, const sensitivity_result& r) {
  line(e, "Assuming a same variance v on non-zero matrix entries:");
  line(e, "  Var(lambda) =  " + g4(r.var_factor_positive) + "*v");
  line(e, "Assuming a same coeff. of variation c on matrix entries:");
  line(e, "   CV(lambda) =  " + g4(r.cv_factor) + "*c");
  line(e, "Sensitivities:");
  write_rows(e, r.n, r.s);
  line(e, "Elasticities:");
  write_rows(e, r.n, r.el);
}

// The elapsed-time panel for a long analysis.
class analysis_timing {
 public:
  analysis_timing(kav_window* window, const std::string& status) : window_(window) {
    if (window_ != nullptr) window_->status_run(status);
  }
  ~analysis_timing() {
    if (window_ == nullptr) return;
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    window_->status_t_exec(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }
  analysis_timing(const analysis_timing&) = delete;
  analysis_timing& operator=(const analysis_timing&) = delete;

 private:
  kav_window* window_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// ---- Lyapunov ------------------------------------------------------------------

// After every step of a long analysis: the window's events, the break key,
// and the time panel every 100 steps.
class window_steps final : public stochastic_observer {
 public:
  window_steps(engine& e, kav_window* window) : e_(e), window_(window) {}
  bool stop_requested() override {
    if (window_ == nullptr) return false;
    window_->procproc();
    if (window_->take_break()) return true;
    if (current_time(e_) % 100 == 0) window_->status_time();
    return false;
  }

 private:
  engine& e_;
  kav_window* window_;
};

class lyapunov_lines final : public lyapunov_observer {
 public:
  lyapunov_lines(engine& e, kav_window* window) : e_(e), steps_(e, window) {}
  void report(int32_t step, real lambda) override {
    line(e_, "   " + std::to_string(step) + f10(lambda, 4));
  }
  bool stop_requested() override { return steps_.stop_requested(); }

 private:
  engine& e_;
  window_steps steps_;
};

kav_window* window_of(command_session& session) {
  auto* front = dynamic_cast<kav_front*>(&session.front);
  return front != nullptr ? &front->window() : nullptr;
}

void properties(command_session& session, int32_t m) { kav_report_properties(session.e, m); }
void sensitivity(command_session& session, int32_t m, int32_t x) {
  kav_report_sensitivity(session.e, window_of(session), m, x);
}
void lyapunov(command_session& session, int32_t model) {
  kav_report_lyapunov(session.e, window_of(session), model);
}

void landscape(command_session& session, int32_t m, int32_t x, int32_t y) {
  kav_report_landscape(session.e, window_of(session), m, x, y);
}

constexpr analysis_reports kav_reports{properties, sensitivity, lyapunov, landscape};

}  // namespace

void kav_report_properties(engine& e, int32_t m) {
  if (m == 0) return properties_error(e, "No matrix-type model");
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const classification c = classify(e, m);
  write_classification(e, m, c);
  const dominant_eigen d = analyse_eigenvalues(e, n, mat.value);
  // A dominant eigenvalue <= 0 is reported as kavc does: a silent stop
  // would leave the user without any result or reason.
  if (d.status != eigen_status::ok) return properties_error(e, eigen_status_message(d.status));
  write_eigenvalues(e, d);
  const stable_vectors sv = analyse_vectors(e, n, mat.value, d.lambda);
  if (sv.ok()) write_vectors(e, n, sv);
  if (!c.leslie && !c.extended_leslie && !sv.w_ok) return;
  const real_vector w = settled_distribution(n, sv.w, c.irreducible);
  // The general demography and the return times read the same chain.
  const markov_chain mc = sv.w_ok ? make_markov_chain(n, mat.value, d.lambda, w) : markov_chain{};
  const demography dem = analyse_demography(e, m, c, d.lambda, d.r, mc);
  if (dem.kind == demography_kind::general) write_general_demography(e, dem);
  else write_age_demography(e, dem);
  if (sv.w_ok) write_return_times(e, analyse_return_times(mc));
}

void kav_report_sensitivity(engine& e, kav_window* window, int32_t m, int32_t x) {
  line(e, "Matrix " + name_text(e, e.st.mats[m].name));
  const sensitivity_result r = analyse_sensitivities(
      e, m, x, [&e](const sensitivity_result& start) { line(e, "  Lambda = " + g6(start.lambda)); });
  if (r.status != eigen_status::ok) {
    e.out->module_error(prefix_sensitivities, eigen_status_message(r.status));
  } else {
    if (r.computed && x != 0) {
      const std::string name = name_text(e, e.st.vars[x].name);
      line(e, "Sensitivity lambda to " + name + " = " + g4(r.total));
      line(e, "Elasticity lambda to " + name + " = " + g4(r.total_elasticity));
    } else if (r.computed) {
      write_entry_sensitivities(e, r);
    }
  }
  if (is_changing(classify(e, m))) kav_report_stochastic(e, window, m, x, 100);
}

stochastic_result kav_run_stochastic(engine& e, kav_window* window, int32_t m, int32_t x,
                                     int32_t steps) {
  stochastic_result r;
  {
    const analysis_timing timing(window, "Stoc. sensitivities " + std::to_string(steps));
    window_steps watch(e, window);
    r = run_stochastic_sensitivities(e, m, x, steps, &watch);
  }
  if (!r.ok) {
    e.ev.error = false;
    e.math.error = false;
    line(e, "Stochastic Sensitivities - Error at t = " + time_text(e));
  }
  return r;
}

void kav_report_stochastic(engine& e, kav_window* window, int32_t m, int32_t x, int32_t steps) {
  const stochastic_result r = kav_run_stochastic(e, window, m, x, steps);
  if (!r.ok) return;
  const std::string span = " (" + std::to_string(steps) + " time steps):";
  line(e, "Stochastic sensitivities to lambda" + span);
  write_rows(e, r.n, r.s);
  line(e, "Stochastic elasticities to lambda" + span);
  write_rows(e, r.n, r.el);
  if (x == 0) return;
  const std::string name = name_text(e, e.st.vars[x].name);
  line(e, "Stochastic sensitivity lambda to " + name + " = " + g4(r.total));
  line(e, "Stochastic elasticity lambda to " + name + " = " + g4(r.total_elasticity));
}

void kav_report_lyapunov(engine& e, kav_window* window, int32_t model) {
  const analysis_timing timing(window, "Lyapunov " + std::to_string(1000));
  lyapunov_lines lines(e, window);
  lyapunov_estimate(e, model, 1000, 100, lines);
}

void kav_property_command(command_session& session, std::string_view args) {
  property_command(session, args, kav_reports);
}

void kav_sensitivity_command(command_session& session, std::string_view args) {
  sensitivity_command(session, args, kav_reports);
}

void kav_lyapunov_command(command_session& session, std::string_view args) {
  lyapunov_command(session, args, kav_reports);
}

}  // namespace kav
