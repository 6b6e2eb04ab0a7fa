#include "qmatrix.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "jcommand_analysis.h"
#include "jengine.h"
#include "jnumber.h"
#include "jmath_eigen.h"
#include "jeval.h"
#include "jlyap.h"
#include "jmatrix.h"
#include "jmatrix_prop.h"
#include "jmatrix_sens.h"
#include "qinterp.h"

namespace kav {

namespace {

// ---- number forms ----------------------------------------------------------

std::string pad_left(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string int_text(int64_t k, int width) { return pad_left(std::to_string(k), width); }

// 1:d, the form of the demographic and summary lines.
std::string fixed(real x, int decimals) { return fixed_text(x, 0, decimals); }

std::string fixed_or_undefined(const std::optional<real>& x, int decimals) {
  return x ? fixed(*x, decimals) : "undefined";
}

void line(engine& e, const std::string& text) { e.out->write_line(text); }

void matrix_error(engine& e, const char* message) { report_error(e, prefix_matrix, message); }

// The model's current time, a whole number of steps.
std::string time_text(const engine& e) { return fixed_text(e.st.vars[e.st.time_var].value, 0, 0); }


// ---- properties ------------------------------------------------------------


void write_eigenvalues(engine& e, const dominant_eigen& d) {
  line(e, "Eigenvalues:");
  line(e, "     Modulus     Re        Im           Arg");
  for (int32_t k = 1; k <= d.values.n; ++k) {
    const complex_real z = d.values.values[k];
    line(e, int_text(k, 3) + fixed_text(modulus(z), 10, 6) + fixed_text(z.re, 10, 4) +
                fixed_text(z.im, 10, 4) + fixed_text(argument_degrees(z), 10, 1));
  }
  line(e, "Growth rate lambda = " + fixed(d.lambda, 6));
  line(e, "Intrinsic rate of increase r = " + fixed(d.r, 4));
  line(e, "Damping ratio rho = " + fixed(d.rho, 4));
  line(e, "Period P = " + fixed(d.period, 4) + " (Rad)");
}

void write_vectors(engine& e, int32_t n, const stable_vectors& sv) {
  line(e, "       Reproductive value  Stable age distribution");
  for (int32_t k = 1; k <= n; ++k)
    line(e, int_text(k, 3) + fixed_text(sv.v[k], 10, 4) + "          " + fixed_text(sv.w[k], 10, 4));
}

void write_age_demography(engine& e, const demography& d) {
  line(e, "Net reproductive rate R0 = " + fixed_or_undefined(d.r0, 4));
  line(e, "Generation time T = " + fixed_or_undefined(d.t0, 4));
  line(e, "Cohort generation time Tc = " + fixed_or_undefined(d.tc, 4));
  line(e, "Mean generation length Tbar = " + fixed_or_undefined(d.tbar, 4));
  line(e, "Demographic entropy S = " + fixed_or_undefined(d.s, 4));
  line(e, "Demographic uncertainty E = " + fixed_or_undefined(d.e, 4));
  line(e, "Entropy rate H = " + fixed_or_undefined(d.h, 4));
  line(e, "Reproductive potential Phi = " + fixed_or_undefined(d.phi, 4));
  line(e, "Entropic variance Sigma2 = " + fixed_or_undefined(d.sigma2, 4));
  line(e, "Correlation index Gamma = " + fixed_or_undefined(d.gamma, 4));
}

void write_general_demography(engine& e, const demography& d) {
  if (d.reducible) {
    line(e, "Entropy rate - matrix is reducible");
    return;
  }
  line(e, "Entropy rate H = " + fixed_or_undefined(d.h, 4));
  if (!d.has_marks) return;
  switch (d.r0_result) {
    case r0_outcome::found:
      line(e, "Net reproductive rate R0 = " + fixed_or_undefined(d.r0, 4));
      line(e, "R0 generation time T0 = " + fixed_or_undefined(d.t0, 4));
      break;
    case r0_outcome::no_convergence: line(e, "R0 - convergence"); break;
    case r0_outcome::eigen_failure: line(e, "R0 - Error in eigenvalue computation FN"); break;
    case r0_outcome::complex_dominant: line(e, "R0 - No real dominant eigenvalue found"); break;
    case r0_outcome::not_positive:
    case r0_outcome::not_computed: break;
  }
  line(e, "Mean generation length T = " + fixed_or_undefined(d.tbar, 4));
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
      line(e, "   " + int_text(t.index, 4) + "   " + int_text(t.from, 4) + " -> " + int_text(t.to, 4) +
                  "   Ta" + a + " = " + fixed(1 / t.frequency, 4) + " " + "   1/Ta" + a + " = " +
                  fixed(t.frequency, 4));
    else
      line(e, int_text(t.index, 4) + " i = " + int_text(t.to, 4) + " vp = " + fixed(t.stationary, 4));
  }
  line(e, "Return time TZ to set of transitions Z is given by 1/TZ = 1/Ta + 1/Tb + ... with a, b, ... in Z");
}

void write_demography(engine& e, int32_t m, const classification& c, const dominant_eigen& d,
                      const markov_chain& mc) {
  const demography dem = analyse_demography(e, m, c, d.lambda, d.r, mc);
  if (dem.kind == demography_kind::general) write_general_demography(e, dem);
  else write_age_demography(e, dem);
}

// ---- sensitivities -----------------------------------------------------------

void write_rows(engine& e, int32_t n, const result_matrix& x, int width) {
  for (int32_t i = 1; i <= n; ++i) {
    std::string row;
    for (int32_t j = 1; j <= n; ++j) row += fixed_text(x[i][j], width, 4);
    line(e, row);
  }
}

void write_entry_sensitivities(engine& e, const sensitivity_result& r) {
  line(e, "Assuming a same variance v on matrix entries:");
  line(e, "  Var(lambda) =  " + fixed(r.var_factor_all, 4) + "*v");
  line(e, "Assuming a same coeff. of variation c on matrix entries:");
  line(e, "   CV(lambda) =  " + fixed(r.cv_factor, 4) + "*c");
  line(e, "Sensitivities:");
  write_rows(e, r.n, r.s, 10);
  line(e, "Elasticities:");
  write_rows(e, r.n, r.el, 10);
}

// ---- Lyapunov ------------------------------------------------------------------

class lyapunov_lines final : public lyapunov_observer {
 public:
  lyapunov_lines(engine& e, command_control* control) : e_(e), control_(control) {}
  void report(int32_t step, real lambda) override {
    line(e_, "   " + int_text(step, 5) + " " + fixed_text(lambda, 10, 6));
  }
  bool stop_requested() override { return control_ != nullptr && control_->break_requested(); }

 private:
  engine& e_;
  command_control* control_;
};

}  // namespace

std::string fixed_text(real x, int width, int decimals) {
  if (!std::isfinite(x)) return pad_left("undefined", width);
  std::string text = fixed_number_text(x, decimals);
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return pad_left(text, width);
}

void report_properties(engine& e, int32_t m) {
  if (m == 0) {
    matrix_error(e, "No matrix-type model");
    return;
  }
  const matrix_record& mat = e.st.mats[m];
  const int32_t n = mat.size;
  const classification c = classify(e, m);
  write_classification(e, m, c);
  const dominant_eigen d = analyse_eigenvalues(e, n, mat.value);
  if (d.status != eigen_status::ok) {
    matrix_error(e, eigen_status_message(d.status));
    return;
  }
  write_eigenvalues(e, d);
  const stable_vectors sv = analyse_vectors(e, n, mat.value, d.lambda);
  if (sv.ok()) write_vectors(e, n, sv);
  // Leslie and extended Leslie quantities come from the age schedule alone;
  // the general ones and the return times need the stable distribution.
  if (!c.leslie && !c.extended_leslie && !sv.w_ok) return;
  const real_vector w = settled_distribution(n, sv.w, c.irreducible);
  // The general demography and the return times read the same chain.
  const markov_chain mc = sv.w_ok ? make_markov_chain(n, mat.value, d.lambda, w) : markov_chain{};
  write_demography(e, m, c, d, mc);
  if (sv.w_ok) write_return_times(e, analyse_return_times(mc));
}

}  // namespace kav

namespace kav {

void report_sensitivity(engine& e, int32_t m, int32_t x) {
  line(e, "Matrix " + name_text(e, e.st.mats[m].name));
  const sensitivity_result r = analyse_sensitivities(
      e, m, x, [&e](const sensitivity_result& start) { line(e, "lambda = " + fixed(start.lambda, 6)); });
  if (r.status != eigen_status::ok) {
    matrix_error(e, eigen_status_message(r.status));
  } else {
    if (r.computed && x != 0) {
      const std::string name = name_text(e, e.st.vars[x].name);
      line(e, "Sensitivity lambda to " + name + " = " + fixed(r.total, 4));
      line(e, "Elasticity  lambda to " + name + " = " + fixed(r.total_elasticity, 4));
    } else if (r.computed) {
      write_entry_sensitivities(e, r);
    }
  }
  if (is_changing(classify(e, m))) report_stochastic(e, m, x, 100);
}

void report_stochastic(engine& e, int32_t m, int32_t x, int32_t steps) {
  const stochastic_result r = run_stochastic_sensitivities(e, m, x, steps);
  if (!r.ok) {
    e.ev.error = false;
    e.math.error = false;
    line(e, "Stochastic Sensitivities - Error at t = " + time_text(e));
    return;
  }
  const std::string span = " (" + std::to_string(steps) + " time steps):";
  line(e, "Stochastic sensitivities to lambda" + span);
  write_rows(e, r.n, r.s, 8);
  line(e, "Stochastic elasticities to lambda" + span);
  write_rows(e, r.n, r.el, 10);
  if (x == 0) return;
  const std::string name = name_text(e, e.st.vars[x].name);
  line(e, "Stochastic sensitivity lambda to " + name + " = " + fixed(r.total, 4));
  line(e, "Stochastic elasticity  lambda to " + name + " = " + fixed(r.total_elasticity, 4));
}

void report_lyapunov(engine& e, int32_t model, command_control* control) {
  if (control != nullptr) control->steps_starting();
  lyapunov_lines lines(e, control);
  lyapunov_estimate(e, model, 1000, 100, lines);
}

}  // namespace kav
